#include "common/run_hold_gui.h"

#include "common/message.h"
#include "power/sim_clock.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

QString run_going_text()
{
    return QStringLiteral("Un calcul est en cours : rien ne peut être modifié ni lancé avant sa fin. Pour "
                          "l'arrêter, cliquez sur « Interrompre » dans la fenêtre du calcul.");
}

namespace {

void tell_run_going()
{
    show_message(run_going_text(), msg_icon::exclamation, msg_buttons::ok);
}

// The choice control that `w` is or lies in, up to its window: a list, a date picker, a check box or
// option button, a slider or a scroll bar of its own (not one of a view's scroll bars); else nullptr.
QWidget* choice_of(QWidget* w)
{
    for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(p)) {
            return nullptr;
        }
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) {
            return p;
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
        case QEvent::Wheel:
            break;
        case QEvent::KeyPress:
            if (moves_the_focus_only(static_cast<QKeyEvent*>(e))) {
                return false;
            }
            break;
        default:
            return false;
        }
        QWidget* choice = choice_of(static_cast<QWidget*>(watched));
        return choice && refused_during_run(choice);
    }
};

}  // namespace

bool refused_during_run(const QWidget* control)
{
    const void* holder = sim_project_holder();
    if (holder == nullptr) {
        return false;
    }
    // The running window's own controls, and those of the dialogs and lists it opens (its exports' file
    // dialog), whose parents lead to it.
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
