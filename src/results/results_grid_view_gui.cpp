#include "results/results_grid_view_gui.h"

#include "results/results_grid_style_gui.h"
#include "results/results_grid_model_gui.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int row_height = 18;  // [px] height of every row of the grid

// The grid's rows the view is handed: rows() rows from the grid's row top() on.
class results_grid_page : public QAbstractTableModel {
public:
    results_grid_page(results_grid_model* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : grid_->columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return index.isValid() ? grid_->data(grid_->index(top_ + index.row(), index.column()), role) : QVariant();
    }

    int top() const { return top_; }
    int rows() const { return rows_; }

    // The grid's rows from `top` on, as many as `room` (fewer at the grid's end).
    void show_rows(int top, int room)
    {
        top = std::max(top, 0);
        const int rows = std::clamp(grid_->rowCount() - top, 0, std::max(room, 0));
        const bool moved = top != top_;
        top_ = top;
        if (rows > rows_) {
            beginInsertRows(QModelIndex(), rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        } else if (rows < rows_) {
            beginRemoveRows(QModelIndex(), rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
        }
        if (moved && rows_ > 0) {
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        }
    }

    // The grid emptied: its first rows.
    void show_first_rows(int room)
    {
        beginResetModel();
        top_ = 0;
        rows_ = std::clamp(grid_->rowCount(), 0, std::max(room, 0));
        endResetModel();
    }

    // Cells of the grid changed: those of them handed to the view are told to it.
    void grid_changed(const QModelIndex& top_left, const QModelIndex& bottom_right, const QList<int>& roles)
    {
        const int first = std::max(top_left.row(), top_);
        const int last = std::min(bottom_right.row(), top_ + rows_ - 1);
        if (first <= last) {
            emit dataChanged(index(first - top_, top_left.column()), index(last - top_, bottom_right.column()),
                             roles);
        }
    }

private:
    results_grid_model* grid_;
    int top_ = 0;   // [row] the grid's row shown first
    int rows_ = 0;  // [count] rows handed to the view
};

// The table view of the page. Its vertical scroll bar counts the grid's rows: its value is the
// grid's row shown first. The table view's own steps that read that bar as a row of its model (its
// layout and geometry, a scroll to a cell) run with the bar at 0, where the page's first row is at
// the top of the view.
class results_grid_view : public QTableView {
public:
    results_grid_view(QWidget* parent, results_grid_model* grid)
        : QTableView(parent), grid_(grid), page_(new results_grid_page(grid, this))
    {
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(row_height);
        setVerticalScrollMode(ScrollPerItem);
        setModel(page_);
        connect(grid, &QAbstractItemModel::dataChanged, page_, &results_grid_page::grid_changed);
        connect(grid, &QAbstractItemModel::rowsInserted, this, [this] { rows_counted(); });
        connect(grid, &QAbstractItemModel::rowsRemoved, this, [this] { rows_counted(); });
        connect(grid, &QAbstractItemModel::modelReset, this, [this] { grid_emptied(); });
    }

protected:
    void updateGeometries() override
    {
        as_page([this] { QTableView::updateGeometries(); });
    }

    void doItemsLayout() override
    {
        as_page([this] { QTableView::doItemsLayout(); });
    }

    void scrollContentsBy(int dx, int dy) override
    {
        if (dx != 0) {
            QTableView::scrollContentsBy(dx, 0);
        }
        if (dy != 0 && !in_table_step_) {
            show_from(verticalScrollBar()->value());
        }
    }

    // Across, as the table view scrolls; down, the grid's row of the cell is brought into view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        if (!index.isValid() || following_) {
            return;
        }
        const int row = page_->top() + index.row();
        as_page([this, &index, hint] { QTableView::scrollTo(index, hint); });
        show_row(row, hint);
    }

    // The moves up and down go through all the grid's rows; the others stay in the current row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const int rows = grid_->rowCount();
        note_cells();
        if (current_.row < 0 || rows == 0) {
            return QTableView::moveCursor(action, modifiers);
        }
        const int last_col = grid_->columnCount() - 1;
        cell to = current_;
        switch (action) {
        case MoveUp:
            --to.row;
            break;
        case MoveDown:
            ++to.row;
            break;
        case MovePageUp:
            to.row -= full_rows();
            break;
        case MovePageDown:
            to.row += full_rows();
            break;
        case MoveHome:
        case MoveEnd:
            to.col = action == MoveHome ? 0 : last_col;
            if ((modifiers & Qt::ControlModifier) != 0) {
                to.row = action == MoveHome ? 0 : rows - 1;
            }
            break;
        case MoveNext:
            if (++to.col > last_col) {
                to.col = 0;
                ++to.row;
            }
            break;
        case MovePrevious:
            if (--to.col < 0) {
                to.col = last_col;
                --to.row;
            }
            break;
        case MoveLeft:
        case MoveRight:
            to.col = std::clamp(to.col + (action == MoveLeft ? -1 : 1), 0, last_col);
            break;
        }
        to.row = std::clamp(to.row, 0, rows - 1);
        show_row(to.row, EnsureVisible);
        return page_index(to);
    }

private:
    struct cell {
        int row = -1;  // [row] of the grid; -1 none
        int col = 0;
    };
    cell grid_cell(const QModelIndex& index) const
    {
        return index.isValid() ? cell{page_->top() + index.row(), index.column()} : cell{};
    }
    QModelIndex page_index(const cell& c) const
    {
        const int r = c.row - page_->top();
        return c.row >= 0 && r >= 0 && r < page_->rows() ? page_->index(r, c.col) : QModelIndex();
    }

    // [count] Rows the view shows whole (at least one), and rows it shows at all.
    int full_rows() const { return std::max(viewport()->height() / row_height, 1); }
    int room() const { return (viewport()->height() + row_height - 1) / row_height; }

    // The scroll bar over the grid's rows: the last position shows the grid's last row whole.
    void count_bar()
    {
        QScrollBar* bar = verticalScrollBar();
        bar->setRange(0, std::max(grid_->rowCount() - full_rows(), 0));
        bar->setPageStep(full_rows());
        bar->setSingleStep(1);
    }

    template <class F>
    void as_page(const F& table_step)
    {
        QScrollBar* bar = verticalScrollBar();
        const int top = page_->top();
        {
            const QScopedValueRollback<bool> table(in_table_step_, true);
            bar->setValue(0);
            table_step();
        }
        count_bar();
        bar->setValue(top);
        show_from(bar->value());
    }

    // The grid's cells of the current and the selected cell, as the page shows them now; one the
    // page does not show is kept as it was.
    void note_cells()
    {
        const QItemSelectionModel* selection = selectionModel();
        if (following_ || selection == nullptr) {
            return;
        }
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() || page_index(current_).isValid()) {
            current_ = grid_cell(current);
        }
        const QModelIndexList chosen = selection->selectedIndexes();
        if (!chosen.isEmpty() || page_index(chosen_).isValid()) {
            chosen_ = chosen.isEmpty() ? cell{} : grid_cell(chosen.first());
        }
    }

    // The grid's rows from `top` on; the current and the selected cell stay on their rows.
    void show_from(int top)
    {
        note_cells();
        // Also when the table view, told of the page's rows, comes back here.
        const QScopedValueRollback<bool> follow(following_, true);
        page_->show_rows(top, room());
        if (QItemSelectionModel* selection = selectionModel()) {
            selection->setCurrentIndex(page_index(current_), QItemSelectionModel::NoUpdate);
            const QModelIndex chosen = page_index(chosen_);
            if (chosen.isValid()) {
                selection->select(chosen, QItemSelectionModel::ClearAndSelect);
            } else {
                selection->clearSelection();
            }
        }
    }

    // Scrolls so that the grid's row `row` is shown whole, where `hint` puts it.
    void show_row(int row, ScrollHint hint)
    {
        const int top = page_->top();
        const int full = full_rows();
        int to = top;
        switch (hint) {
        case EnsureVisible:
            to = row < top ? row : (row >= top + full ? row - full + 1 : top);
            break;
        case PositionAtTop:
            to = row;
            break;
        case PositionAtBottom:
            to = row - full + 1;
            break;
        case PositionAtCenter:
            to = row - full / 2;
            break;
        }
        verticalScrollBar()->setValue(to);
    }

    void rows_counted()
    {
        count_bar();
        show_from(verticalScrollBar()->value());
    }

    void grid_emptied()
    {
        current_ = chosen_ = cell{};
        {
            const QScopedValueRollback<bool> follow(following_, true);
            page_->show_first_rows(room());
        }
        count_bar();
        verticalScrollBar()->setValue(0);
    }

    results_grid_model* grid_;
    results_grid_page* page_;
    cell current_;                // the current cell
    cell chosen_;                 // the selected cell
    bool following_ = false;      // the page moves: its current and selected cells are set again
    bool in_table_step_ = false;  // the table view's own step runs with the scroll bar at 0
};

}  // namespace

QTableView* make_results_grid(QWidget* parent, results_grid_model* model, int date_width, int value_width)
{
    auto* view = new results_grid_view(parent, model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTextElideMode(Qt::ElideNone);
    QFont f = view->font();
    f.setPixelSize(11);
    view->setFont(f);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setColumnWidth(0, date_width);
    for (int c = 1; c <= results_grid_model::value_columns; ++c) {
        view->setColumnWidth(c, value_width);
    }
    show_date_column_as_header(view);
    return view;
}
