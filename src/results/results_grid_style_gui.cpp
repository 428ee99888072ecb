/*
 * Draws column 0 of a results grid as vertical header sections: a delegate set on that column
 * paints each cell through the widget's style, with the cell's display text centred.
 */
#include "results/results_grid_style_gui.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Paints a cell as a header section with the cell's text centred: a fixed column, never shown as
// selected.
class header_style_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The item option's selected and focus states are not copied into the header option, so
        // the cell never looks selected.
        QStyleOptionHeader h;
        h.rect = option.rect;
        h.palette = option.palette;
        h.fontMetrics = option.fontMetrics;
        h.direction = option.direction;
        h.state = QStyle::State_Enabled | QStyle::State_Raised;
        h.orientation = Qt::Vertical;
        h.position = QStyleOptionHeader::Middle;
        h.section = index.row();
        h.text = index.data(Qt::DisplayRole).toString();
        h.textAlignment = Qt::AlignCenter;
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // Saving and restoring keeps the font set here out of the view's later painting.
        painter->save();
        painter->setFont(option.font);
        style->drawControl(QStyle::CE_Header, &h, painter, w);
        painter->restore();
    }
};

}  // namespace

void show_date_column_as_header(QTableView* view)
{
    // The view is the delegate's parent, so the delegate is deleted with it.
    view->setItemDelegateForColumn(0, new header_style_delegate(view));
}
