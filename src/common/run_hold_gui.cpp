#include "common/run_hold_gui.h"

#include "common/message.h"
#include "power/sim_clock.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

QString run_going_text()
{
    return QStringLiteral("Un calcul est en cours : rien ne peut être modifié ni lancé avant sa fin. Pour "
                          "l'arrêter, cliquez sur « Interrompre » dans la fenêtre du calcul.");
}

namespace {

// The mark's property and its values.
constexpr const char* hold_mark = "veskan_run_hold";
enum hold : int {
    free_control = 0,    // writes nothing of the project or the clock
    held_control = 1,    // writes them: its changes are stopped
    held_by_handler = 2, // writes them in some states: its handler asks where it would write
};

void tell_run_going()
{
    show_message(run_going_text(), msg_icon::exclamation, msg_buttons::ok);
}

// A pop-up window of a control (a list's items, a date picker's calendar), which belongs to that control.
bool is_popup(const QWidget* w)
{
    return w->windowType() == Qt::Popup && w->parentWidget() != nullptr;
}

// The mark that decides for `control`: the nearest one up its parents within its window (a pop-up being
// part of the control that opened it); none is free.
hold mark_of(const QWidget* control)
{
    for (const QWidget* w = control; w;) {
        if (const QVariant mark = w->property(hold_mark); mark.isValid()) {
            return static_cast<hold>(mark.toInt());
        }
        if (w->isWindow() && !is_popup(w)) {
            return free_control;  // a window of its own (a dialog, a message box) has only its own marks
        }
        w = w->parentWidget();
    }
    return free_control;
}

// The value control that `w` is or lies in, up to its window: a list, a date picker or spin box, a
// check box or option button, a slider or a scroll bar of its own (not one of a view's scroll bars);
// else nullptr. A pop-up counts as the control that opened it.
QWidget* choice_of(QWidget* w)
{
    if (QWidget* top = w->window(); is_popup(top)) {
        return choice_of(top->parentWidget());
    }
    for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) {
            return p;
        }
        if (qobject_cast<QAbstractScrollArea*>(p)) {
            return nullptr;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(p); b && b->isCheckable()) {
            return p;
        }
        if (qobject_cast<QAbstractSlider*>(p)) {
            // A view's scroll bar sits in a container of its scroll area.
            const QWidget* above = p->parentWidget();
            return above && qobject_cast<QAbstractScrollArea*>(above->parentWidget()) ? nullptr : p;
        }
    }
    return nullptr;
}

bool moves_the_focus_only(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// A key of a date picker that changes nothing: moving in its text, selecting it, copying it.
bool reads_the_text_only(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll);
    }
}

// A key that opens a list's or a date picker's pop-up, which changes nothing by itself.
bool opens_the_popup(const QKeyEvent* e)
{
    return e->key() == Qt::Key_F4 ||
           ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up));
}

// Whether event `e` in the pop-up `popup` of the value control `choice` would change the choice. A list's
// pop-up takes an item at the button's release or with Enter or Space; moving in it and scrolling it do
// not. A date picker's calendar sets the date as soon as another day is selected, by a press or a key.
// Escape and a press outside the pop-up close it.
bool would_change_in_popup(const QWidget* choice, const QWidget* popup, QEvent* e)
{
    const bool list = qobject_cast<const QComboBox*>(choice) != nullptr;
    switch (e->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape) {
            return false;
        }
        return !list || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
               key == Qt::Key_Select;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const QPoint at = static_cast<const QMouseEvent*>(e)->globalPosition().toPoint();
        if (!popup->geometry().contains(at)) {
            return false;
        }
        return list ? e->type() != QEvent::MouseButtonPress : e->type() != QEvent::MouseButtonRelease;
    }
    case QEvent::Wheel:
        return !list;
    default:
        return false;
    }
}

// Whether event `e` on `watched`, which lies in the value control `choice`, would change the choice.
bool would_change(const QWidget* choice, const QObject* watched, QEvent* e)
{
    const QWidget* top = static_cast<const QWidget*>(watched)->window();
    if (choice->window() != top) {
        return would_change_in_popup(choice, top, e);
    }
    const auto* key = e->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(e) : nullptr;
    if (key && moves_the_focus_only(key)) {
        return false;
    }
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(choice);
    const auto* picker = qobject_cast<const QDateTimeEdit*>(choice);
    const bool has_popup = qobject_cast<const QComboBox*>(choice) || (picker && picker->calendarPopup());
    switch (e->type()) {
    case QEvent::KeyPress:
        if (has_popup && (opens_the_popup(key) || (!spin && key->key() == Qt::Key_Space))) {
            return false;
        }
        return !(spin && reads_the_text_only(key));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (has_popup && watched == choice) {
            return false;  // a list, or a date picker's arrow: the pop-up opens
        }
        if (spin) {
            // In its text (its line edit), not on its arrows.
            return !(qobject_cast<const QLineEdit*>(watched) && watched->parent() == choice);
        }
        if (const auto* b = qobject_cast<const QAbstractButton*>(choice)) {
            return !(b->autoExclusive() && b->isChecked());  // the option already chosen
        }
        return true;
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

class run_choice_filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (sim_project_holder() == nullptr || !watched->isWidgetType()) {
            return false;
        }
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        QWidget* choice = choice_of(static_cast<QWidget*>(watched));
        return choice && mark_of(choice) == held_control && would_change(choice, watched, e) &&
               refused_during_run(choice);
    }
};

}  // namespace

void holds_the_project(QWidget* part)
{
    part->setProperty(hold_mark, int(held_control));
}

void leaves_the_project(QWidget* control)
{
    control->setProperty(hold_mark, int(free_control));
}

void asks_before_writing(QWidget* control)
{
    control->setProperty(hold_mark, int(held_by_handler));
}

bool held_during_runs(const QWidget* control)
{
    return mark_of(control) != free_control;
}

bool refused_during_run(const QWidget* control)
{
    const void* holder = sim_project_holder();
    if (holder == nullptr || (control && !held_during_runs(control))) {
        return false;
    }
    // The running window's own controls, and those of the dialogs and lists it opens, whose parents lead
    // to it.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (static_cast<const void*>(w) == holder) {
            return false;
        }
    }
    tell_run_going();
    return true;
}

bool sim_clock_free_for(const void* who)
{
    if (!sim_owned_by_other(who)) {
        return true;
    }
    tell_run_going();
    return false;
}

void hold_choices_during_runs()
{
    static bool installed = false;
    if (installed || !qApp) {
        return;
    }
    installed = true;
    qApp->installEventFilter(new run_choice_filter(qApp));
}
