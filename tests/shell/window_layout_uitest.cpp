// Every window of the program, at its default size (and, when it can be resized, at its minimum
// size), on each of its tabs, in the C and the French locales: with its frame it fits a 1366 x 768
// screen under a panel of 40 pixels (1366 x 700); every visible caption, button,
// group-box title, header section, tab, check box, list item and field showing a stored value shows
// its whole text, and no visible control lies partly outside its parent. Grid cells and text the
// user types are out of scope. A fault names the window, the control and its text. Screenshots of
// every window and tab go to the build's screenshot folder.
#include "attitude/att_conf_window.h"
#include "attitude/att_exp_data_window.h"
#include "attitude/att_records.h"
#include "attitude/att_sim_window.h"
#include "common/chart_axis_gui.h"
#include "common/file_chooser_gui.h"
#include "common/message_box_gui.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/power_records.h"
#include "power/power_sim_all_window.h"
#include "power_conf/power_conf_window.h"
#include "shell/frm_first_window.h"
#include "shell/menu_window.h"
#include "support/message_capture.h"
#include "support/shot_path.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Path of object names from the window down to w; a control without a name is shown by its class.
QString control_name(const QWidget* w)
{
    QStringList parts;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            parts.prepend(p->objectName());
        } else if (p == w) {
            parts.prepend(QString::fromLatin1(p->metaObject()->className()));
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Size the last text_fits() needed and had, for the fault reports.
QString last_sizes;

// The whole of `text`, drawn with `fm` and `flags` in `avail`, fits in it.
bool text_fits(const QFontMetrics& fm, const QRect& avail, int flags, const QString& text)
{
    const int h_flags = flags & ~(Qt::AlignVertical_Mask | Qt::AlignHorizontal_Mask);
    const QRect need = fm.boundingRect(QRect(0, 0, avail.width(), 1 << 20), h_flags | Qt::AlignLeft | Qt::AlignTop, text);
    last_sizes = QStringLiteral("(needs %1 x %2, has %3 x %4)")
                     .arg(need.width())
                     .arg(need.height())
                     .arg(avail.width())
                     .arg(avail.height());
    return need.width() <= avail.width() && need.height() <= avail.height();
}

QString without_mnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

class layout_checker {
public:
    QStringList faults;

    void check_window(QWidget* top, const QString& where)
    {
        where_ = where;
        const QList<QWidget*> all = top->findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!w->isVisible() || w->isWindow() || skipped(w)) {
                continue;
            }
            check_inside_parent(w);
            check_text(w);
        }
    }

private:
    QString where_;

    void fault(const QWidget* w, const QString& text, const char* what)
    {
        faults << QStringLiteral("%1: %2 \"%3\" %4 %5").arg(where_, control_name(w), text, QLatin1String(what), last_sizes);
        last_sizes.clear();
    }

    // Inner parts of composite controls, and what scrolls inside a viewport.
    static bool skipped(const QWidget* w)
    {
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            if (qobject_cast<const QAbstractItemView*>(p) && p != w->parentWidget()) {
                return true;
            }
            if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) {
                return true;
            }
        }
        const QWidget* parent = w->parentWidget();
        if (parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
            parent == static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport()) {
            return true;
        }
        return false;
    }

    void check_inside_parent(const QWidget* w)
    {
        const QWidget* parent = w->parentWidget();
        if (!parent) {
            return;
        }
        // The battery window's chart strip is wider than its frame and scrolls inside it.
        if (parent->objectName() == QLatin1String("pict_contain") && w->objectName() == QLatin1String("pict_graphs")) {
            return;
        }
        if (!parent->rect().contains(w->geometry())) {
            const QRect g = w->geometry();
            faults << QStringLiteral("%1: %2 at (%3, %4, %5 x %6) lies partly outside %7 (%8 x %9)")
                          .arg(where_, control_name(w))
                          .arg(g.x())
                          .arg(g.y())
                          .arg(g.width())
                          .arg(g.height())
                          .arg(control_name(parent))
                          .arg(parent->width())
                          .arg(parent->height());
        }
    }

    void check_text(QWidget* w)
    {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            check_label(l);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            check_button(b);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            check_group(g);
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            check_tabs(t);
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            check_header(h);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            check_combo(c);
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
            check_spin_text(d, d->text());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            check_field(e);
        } else if (auto* v = qobject_cast<QChartView*>(w)) {
            check_chart(v);
        }
    }

    // A chart's axes write their numbers as the fields do (no "." under a locale whose decimal
    // separator is a comma, no group separator), and the chart shows every text whole (Qt Charts cuts
    // a text that has no room to "...").
    void check_chart(QChartView* v)
    {
        const QChar decimal = QLocale().decimalPoint().front();
        for (QAbstractAxis* a : v->chart()->axes()) {
            auto* axis = qobject_cast<number_axis*>(a);
            if (!axis) {
                faults << QStringLiteral("%1: %2 has an axis without the program's number labels").arg(where_, control_name(v));
                continue;
            }
            for (const QString& label : axis->tick_labels()) {
                QString digits = label;
                digits.remove(QRegularExpression(QStringLiteral("^-|E[+-]\\d+$")));
                digits.remove(decimal);
                bool whole = false;
                digits.toLongLong(&whole);
                if (!whole) {
                    faults << QStringLiteral("%1: %2 axis label \"%3\" is not written as the fields write numbers")
                                  .arg(where_, control_name(v), label);
                }
            }
        }
        for (QGraphicsItem* item : v->scene()->items()) {
            if (auto* t = dynamic_cast<QGraphicsTextItem*>(item); t && t->isVisible()) {
                if (t->toPlainText().contains(QLatin1String("..."))) {
                    faults << QStringLiteral("%1: %2 text \"%3\" is cut").arg(where_, control_name(v), t->toPlainText());
                }
            }
        }
    }

    void check_label(const QLabel* l)
    {
        const QString text = l->text();
        if (text.isEmpty() || !l->pixmap().isNull()) {
            return;
        }
        // The rectangle QLabel draws its text in: contents less margin and indent.
        QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0) {
            indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
        }
        if (indent > 0) {
            const Qt::Alignment a = l->alignment();
            if (a & Qt::AlignLeft) r.setLeft(r.left() + indent);
            if (a & Qt::AlignRight) r.setRight(r.right() - indent);
            if (a & Qt::AlignTop) r.setTop(r.top() + indent);
            if (a & Qt::AlignBottom) r.setBottom(r.bottom() - indent);
        }
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        bool fits = true;
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            if (l->wordWrap()) {
                doc.setTextWidth(r.width());
            }
            fits = doc.idealWidth() <= r.width() + 0.5 && doc.size().height() <= r.height() + 0.5;
        } else {
            // A word-wrapped label: its height for its width.
            const int flags = Qt::TextExpandTabs | (l->wordWrap() ? Qt::TextWordWrap : 0);
            fits = text_fits(l->fontMetrics(), r, flags, text);
        }
        if (!fits) {
            fault(l, text, "is cut");
        }
    }

    void check_button(QAbstractButton* b)
    {
        if (qobject_cast<QToolButton*>(b)) {
            return;  // tool bar keys show icons; tab bar arrows are not captions
        }
        const QString text = without_mnemonic(b->text());
        if (text.isEmpty()) {
            return;
        }
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(b)) {
            element = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<QRadioButton*>(b)) {
            element = QStyle::SE_RadioButtonContents;
        }
        QRect r = b->style()->subElementRect(element, &opt, b);
        if (!b->icon().isNull()) {
            r.setLeft(r.left() + b->iconSize().width() + 4);
        }
        if (!text_fits(b->fontMetrics(), r, Qt::TextShowMnemonic, text)) {
            fault(b, text, "is cut");
        }
    }

    void check_group(QGroupBox* g)
    {
        if (g->title().isEmpty()) {
            return;
        }
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = Qt::Alignment(g->alignment());
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable()) {
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        }
        if (g->isFlat()) {
            opt.features |= QStyleOptionFrame::Flat;
        }
        // Blanks at the end of a title show nothing: the title is whole when its printing
        // characters lie within the box.
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const QRect shown = label.intersected(g->rect());
        QString printed = without_mnemonic(g->title());
        while (printed.endsWith(QLatin1Char(' '))) {
            printed.chop(1);
        }
        const int need = g->fontMetrics().horizontalAdvance(printed);
        const int text_left = label.left();
        if (shown.left() > text_left || shown.right() + 1 < text_left + need ||
            shown.height() < g->fontMetrics().height()) {
            last_sizes = QStringLiteral("(needs %1, has %2)").arg(need).arg(shown.right() + 1 - text_left);
            fault(g, g->title(), "title is cut");
        }
    }

    void check_tabs(QTabBar* t)
    {
        const int hspace = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i)) {
                continue;
            }
            const QString text = without_mnemonic(t->tabText(i));
            const QRect r = t->tabRect(i);
            const int need = t->fontMetrics().horizontalAdvance(text) + hspace;
            if (r.width() < need || !t->rect().contains(r)) {
                last_sizes = QStringLiteral("(needs %1, has %2 at %3 in %4)").arg(need).arg(r.width()).arg(r.x()).arg(t->width());
                fault(t, text, "tab is cut");
            }
        }
    }

    void check_header(QHeaderView* h)
    {
        QAbstractItemModel* m = h->model();
        if (!m) {
            return;
        }
        const int n = h->orientation() == Qt::Horizontal ? m->columnCount() : m->rowCount();
        for (int s = 0; s < n && s < 64; ++s) {
            if (h->isSectionHidden(s)) {
                continue;
            }
            const QString text = m->headerData(s, h->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty()) {
                continue;
            }
            QStyleOptionHeader opt;
            opt.initFrom(h);
            opt.section = s;
            opt.text = text;
            opt.orientation = h->orientation();
            opt.textAlignment = h->defaultAlignment();
            opt.rect = h->orientation() == Qt::Horizontal ? QRect(0, 0, h->sectionSize(s), h->height())
                                                          : QRect(0, 0, h->width(), h->sectionSize(s));
            const QRect r = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
            QFont f = h->font();
            const QVariant font_role = m->headerData(s, h->orientation(), Qt::FontRole);
            if (font_role.canConvert<QFont>()) {
                f = qvariant_cast<QFont>(font_role).resolve(f);
            }
            const int flags = (h->defaultAlignment() & Qt::TextWordWrap) ? Qt::TextWordWrap : 0;
            if (!text_fits(QFontMetrics(f), r, flags, text)) {
                fault(h, text, "header section is cut");
            }
        }
    }

    // The field of a list shows any of its items whole.
    void check_combo(QComboBox* c)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            if (!text_fits(c->fontMetrics(), r, 0, text)) {
                fault(c, text, "list item is cut");
            }
        }
    }

    void check_spin_text(QAbstractSpinBox* s, const QString& text)
    {
        QStyleOptionSpinBox opt;
        opt.initFrom(s);
        opt.frame = s->hasFrame();
        opt.buttonSymbols = s->buttonSymbols();
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        if (s->buttonSymbols() != QAbstractSpinBox::NoButtons) {
            opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        }
        const QRect field = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
        // A date-time edit with a calendar pop-up draws a drop-down arrow in place of the spin
        // buttons; the text field is what its inner line edit has.
        QRect r = field;
        if (auto* inner = s->findChild<QLineEdit*>()) {
            r = inner->geometry();
            r.setWidth(inner->width() - 4);  // QLineEdit's horizontal margin on each side
        }
        if (!text_fits(s->fontMetrics(), r, 0, text)) {
            fault(s, text, "value is cut");
        }
    }

    // A field shows its whole value (typed text is out of scope: the checks run on stored values).
    void check_field(const QLineEdit* e)
    {
        const QString text = e->displayText();
        if (text.isEmpty()) {
            return;
        }
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        const QMargins m = e->textMargins();
        r = r.marginsRemoved(m);
        r.adjust(2, 0, -2, 0);  // QLineEdit's horizontal margin on each side
        if (e->fontMetrics().horizontalAdvance(text) > r.width()) {
            last_sizes = QStringLiteral("(needs %1, has %2)").arg(e->fontMetrics().horizontalAdvance(text)).arg(r.width());
            fault(e, text, "value is cut");
        }
    }
};

void settle(QWidget* w)
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(5);
    }
    Q_UNUSED(w);
}

// The room of a window on a 1366 x 768 screen with a panel of 40 pixels, its frame included.
constexpr int room_width = 1366;
constexpr int room_height = 700;

// The size of a window with its frame. The test display has no window manager: a usual frame, borders
// of 4 pixels and a title bar of 30, is added to the window's own size.
QSize outer_size(const QWidget* w)
{
    const QSize frame = w->frameGeometry().size();
    return frame != w->size() ? frame : w->size() + QSize(8, 34);
}

QString locale_tag()
{
    return QLocale().name().startsWith(QLatin1String("fr")) ? QStringLiteral("fr") : QStringLiteral("C");
}

}  // namespace

class window_layout_uitest : public QObject {
    Q_OBJECT

private:
    message_capture messages;
    layout_checker checker;

    // Checks the window as it stands, saves its screenshot, then (when it can be resized) checks it
    // again at its minimum size and puts its size back.
    // The window with its frame fits the room of a 1366 x 768 screen. The main window spans the width
    // of its screen (the test's is wider): its width must fit at its minimum size.
    void check_room(QWidget* w, const QString& where, bool at_minimum)
    {
        const QSize outer = outer_size(w);
        const bool spans_screen = w->objectName() == QLatin1String("menu") && !at_minimum;
        if ((!spans_screen && outer.width() > room_width) || outer.height() > room_height) {
            checker.faults << QStringLiteral("%1: with its frame %2 x %3, more than %4 x %5")
                                  .arg(where)
                                  .arg(outer.width())
                                  .arg(outer.height())
                                  .arg(room_width)
                                  .arg(room_height);
        }
    }

    void check(QWidget* w, const QString& what)
    {
        settle(w);
        const QString where = QStringLiteral("%1 [%2, %3 x %4, %5]")
                                  .arg(w->objectName(), what)
                                  .arg(w->width())
                                  .arg(w->height())
                                  .arg(locale_tag());
        check_room(w, where, false);
        checker.check_window(w, where);
        if (locale_tag() == QLatin1String("fr")) {
            QString file = QStringLiteral("layout_%1_%2.png").arg(w->objectName(), what);
            file.replace(QLatin1Char(' '), QLatin1Char('_'));
            w->grab().save(shot_path(file));
        }
        if (w->minimumSize() != w->maximumSize()) {
            const QSize normal = w->size();
            w->resize(1, 1);
            settle(w);
            const QString small = QStringLiteral("%1 [%2, minimum %3 x %4, %5]")
                                      .arg(w->objectName(), what)
                                      .arg(w->width())
                                      .arg(w->height())
                                      .arg(locale_tag());
            QVERIFY2(w->width() > 1 && w->height() > 1, qPrintable(small + QStringLiteral(": no minimum size")));
            check_room(w, small, true);
            checker.check_window(w, small);
            if (locale_tag() == QLatin1String("fr")) {
                QString file = QStringLiteral("layout_%1_%2_min.png").arg(w->objectName(), what);
                file.replace(QLatin1Char(' '), QLatin1Char('_'));
                w->grab().save(shot_path(file));
            }
            w->resize(normal);
            settle(w);
        }
    }

    template <class W>
    W* open()
    {
        W* w = window_instance<W>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w)) {
            qWarning("window not exposed");
        }
        return w;
    }

    // Puts every quantity of the list into a column header, six at a time, and checks the window
    // with each set of headings.
    void check_headings(QWidget* w)
    {
        auto* list = w->findChild<QComboBox*>(QStringLiteral("list_var"));
        QVERIFY(list);
        for (int k = 1; k < list->count(); ++k) {
            list->setCurrentIndex(k);
            const int column = (k - 1) % 6;
            auto* head = w->findChild<QLabel*>(QStringLiteral("lab_col_%1").arg(column));
            QVERIFY(head);
            QTest::mouseClick(head, Qt::LeftButton);
            if (column == 5 || k == list->count() - 1) {
                check(w, QStringLiteral("headings %1").arg(k));
            }
        }
    }

    // Runs the computation with the headings in place, then checks the filled table and chart.
    void check_after_run(QWidget* w)
    {
        auto* run = w->findChild<QPushButton*>(QStringLiteral("cmd_saisir"));
        QVERIFY(run);
        w->findChild<QRadioButton*>(QStringLiteral("opt_view_0"))->setChecked(true);
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(run->isEnabled(), 60000);
        check(w, QStringLiteral("table after run"));
        w->findChild<QRadioButton*>(QStringLiteral("opt_view_1"))->setChecked(true);
        check(w, QStringLiteral("chart after run"));
    }

    void report()
    {
        const QStringList faults = checker.faults;
        checker.faults.clear();
        for (const QString& f : faults) {
            qWarning("%s", qPrintable(f));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 layout faults").arg(faults.size())));
    }

    void all_windows()
    {
        {
            auto* w = open<frmFirst>();
            check(w, QStringLiteral("start"));
            unload_window<frmFirst>();
        }
        {
            auto* w = open<menu>();
            check(w, QStringLiteral("strip"));
        }
        {
            auto* w = open<orbito_conf>();
            for (int t = 0; t < w->Onglet_orbite->count(); ++t) {
                w->Onglet_orbite->setCurrentIndex(t);
                check(w, QStringLiteral("tab %1").arg(t));
            }
            unload_window<orbito_conf>();
        }
        for (const bool external : {false, true}) {
            g_pan_geometry.pan_external = external ? -1 : 0;
            unload_window<power_conf>();
            auto* w = open<power_conf>();
            for (int t = 0; t < w->Onglet_power->count(); ++t) {
                if (external && t != 0 && t != 2) {
                    continue;  // the panel option changes the geometry and thermal tabs only
                }
                w->Onglet_power->setCurrentIndex(t);
                if (t == 3) {
                    for (int s = 0; s < w->bat_onglet_batterie->count(); ++s) {
                        w->bat_onglet_batterie->setCurrentIndex(s);
                        check(w, QStringLiteral("tab 3.%1").arg(s));
                    }
                } else {
                    check(w, QStringLiteral("tab %1%2").arg(t).arg(external ? QStringLiteral(" external") : QString()));
                }
                if (t == 0 && !external) {
                    // The other body shapes show their own sketch and size caption.
                    auto* shapes = w->findChild<QComboBox*>(QStringLiteral("pan_list_conf"));
                    QVERIFY(shapes);
                    for (int k = 1; k < shapes->count(); ++k) {
                        shapes->setCurrentIndex(k);
                        check(w, QStringLiteral("tab 0 shape %1").arg(k));
                    }
                    shapes->setCurrentIndex(0);
                }
            }
            unload_window<power_conf>();
        }
        set_model_defaults();
        {
            auto* w = window_instance<power_sim_all>();
            w->Timer_sim_pwr->stop();
            w->timer_icon_bat->stop();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            check(w, QStringLiteral("live"));
            unload_window<power_sim_all>();
        }
        for (const bool prism : {false, true}) {
            // Panels on the faces of a hexagonal prism: one column per face.
            g_pan_geometry.pan_external = prism ? 0 : -1;
            g_pan_geometry.pan_body_shape = prism ? 1 : 0;
            auto* w = open<power_exp_pan>();
            const QString config = prism ? QStringLiteral(" prism") : QString();
            check(w, QStringLiteral("table") + config);
            for (const char* mode : {"cmd_puissance", "cmd_temperature", "cmd_flux"}) {
                QTest::mouseClick(w->template findChild<QPushButton*>(QString::fromLatin1(mode)), Qt::LeftButton);
                check(w, QString::fromLatin1(mode) + config);
            }
            w->template findChild<QRadioButton*>(QStringLiteral("opt_view_1"))->setChecked(true);
            check(w, QStringLiteral("chart") + config);
            unload_window<power_exp_pan>();
        }
        set_model_defaults();
        {
            auto* w = open<power_exp_bat>();
            check(w, QStringLiteral("chart"));
            unload_window<power_exp_bat>();
        }
        {
            auto* w = open<power_exp_data>();
            check(w, QStringLiteral("table"));
            check_headings(w);
            check_after_run(w);
            w->template findChild<QRadioButton*>(QStringLiteral("opt_view_1"))->setChecked(true);
            check(w, QStringLiteral("chart"));
            unload_window<power_exp_data>();
        }
        {
            auto* w = open<att_conf>();
            for (int t = 0; t < w->Onglet_att->count(); ++t) {
                w->Onglet_att->setCurrentIndex(t);
                check(w, QStringLiteral("tab %1").arg(t));
            }
            unload_window<att_conf>();
        }
        {
            auto* w = open<att_exp_data>();
            check(w, QStringLiteral("table"));
            check_headings(w);
            check_after_run(w);
            w->template findChild<QRadioButton*>(QStringLiteral("opt_view_1"))->setChecked(true);
            check(w, QStringLiteral("chart"));
            unload_window<att_exp_data>();
        }
        {
            auto* w = open<att_sim>();
            check(w, QStringLiteral("run"));
            unload_window<att_sim>();
        }
        unload_window<menu>();
    }

private slots:
    void initTestCase()
    {
        install_qt_french_translator();
        install_activation_tracker();
        messages.start();
    }

    void init() { set_model_defaults(); }

    void every_window_in_the_c_locale()
    {
        QLocale::setDefault(QLocale::c());
        all_windows();
        report();
    }

    void every_window_in_french()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        all_windows();
        report();
    }

    // The main window on a screen of 1366 pixels, with an energy and an attitude project of 60 capitals
    // each saved and opened again through the file menu: every control lies within the window, and every
    // caption shows whole, a project's name shortened in its middle when the two do not fit together, its
    // whole caption then in the frame's tooltip; the fixed captions stay as they are.
    void main_window_with_two_long_project_names()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString energy_name = QStringLiteral("MISSION-GEO-20KW-100V-2X40M2-ECLIPSE-V3-PANNEAUX-DEPLOYES-RE");
        const QString attitude_name = QStringLiteral("ATTITUDE-GEO-ROUES-4X-MAGNETOCOUPLEURS-3X-POINTAGE-NADIR-V12");
        QCOMPARE(energy_name.size(), 60);
        QCOMPARE(attitude_name.size(), 60);
        QStringList answers = {dir.filePath(energy_name + QStringLiteral(".pwr")),
                               dir.filePath(attitude_name + QStringLiteral(".att")),
                               dir.filePath(energy_name + QStringLiteral(".pwr")),
                               dir.filePath(attitude_name + QStringLiteral(".att"))};
        const file_chooser before = set_file_chooser(
            [&answers](const file_dialog_request&) { return answers.isEmpty() ? QString() : answers.takeFirst(); });

        auto* w = open<menu>();
        // A window of 1366 pixels with its frame.
        w->resize(room_width - (outer_size(w).width() - w->width()), w->height());
        settle(w);
        for (const char* command : {"mn_fichier_enregsous", "mn_attfich_enregsous", "mn_fichier_ouvrir",
                                    "mn_attfich_ouvrir"}) {
            auto* item = w->findChild<QAction*>(QString::fromLatin1(command));
            QVERIFY(item);
            item->trigger();
        }
        set_file_chooser(before);
        QVERIFY(answers.isEmpty());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
        settle(w);

        const QString where = QStringLiteral("menu [two names of 60 characters, %1 px]").arg(outer_size(w).width());
        QVERIFY2(outer_size(w).width() <= room_width, qPrintable(where));
        checker.check_window(w, where);
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->isVisible() && !c->isWindow()) {
                const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
                if (r.right() >= w->width()) {
                    checker.faults << QStringLiteral("%1: %2 ends at %3 px").arg(where, control_name(c)).arg(r.right() + 1);
                }
            }
        }
        const struct {
            QGroupBox* frame;
            QString prefix;
            QString name;
        } named[] = {{w->frm_power, QStringLiteral("Energie ("), energy_name},
                     {w->frm_att, QStringLiteral("Contrôle d'attitude ("), attitude_name}};
        for (const auto& n : named) {
            const QString whole = n.prefix + n.name + QLatin1Char(')');
            const QString title = n.frame->title();
            QVERIFY2(title.startsWith(n.prefix) && title.endsWith(QLatin1Char(')')), qPrintable(title));
            if (title != whole) {
                // Shortened in its middle: its beginning and end are the name's, the whole caption in the tooltip.
                const qsizetype mark = title.indexOf(QChar(0x2026));
                QVERIFY2(mark > n.prefix.size() && mark < title.size() - 2, qPrintable(title));
                QVERIFY2(whole.startsWith(title.left(mark)) && whole.endsWith(title.mid(mark + 1)), qPrintable(title));
                QCOMPARE(n.frame->toolTip(), whole);
            }
        }
        QCOMPARE(w->frm_orbito->title(), QStringLiteral("Orbito"));
        QCOMPARE(w->fraSimulation->title(), QStringLiteral("Contrôle simulation"));
        w->grab().save(shot_path(QStringLiteral("layout_menu_two_long_names.png")));
        unload_window<menu>();
        report();
    }
};

QTEST_MAIN(window_layout_uitest)
#include "window_layout_uitest.moc"
