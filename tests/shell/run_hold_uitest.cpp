// What a batch run holds. While a results run goes on, a control of another window (or of a file dialog one
// of them opens) is refused with the run's message if and only if acting on it when no run goes on changes
// the project or the clock. The walk opens every window from the main window's menus as a user does and acts
// on every control they hold (fields, lists, option buttons, check boxes, sliders and scroll bars, date
// pickers, buttons, tabs, views, labels, the main window's commands): during a run, once it has written its
// second row, then with no run from the same state, comparing the project's records and the clock before
// and after (a run the act starts counts as taking the clock). Nothing an act does during the run may reach
// the project or the clock. Each file dialog an act opens is walked too (its folder list, file types, views,
// buttons) before it is answered, and none of its controls is ever refused. The walk is made from the
// start-up project with the power results running, and with the torques running, the panels on the body's
// faces and a satellite with wheels and dampers.

#include "attitude/att_conf_window.h"
#include "attitude/att_exp_data_window.h"
#include "attitude/att_file.h"
#include "attitude/att_records.h"
#include "common/file_chooser_gui.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "power/power_sim_all_window.h"
#include "power/sim_clock.h"
#include "power_conf/power_conf_window.h"
#include "results/results_mechanics_gui.h"
#include "results/results_window_gui.h"
#include "shell/menu_window.h"
#include "support/message_capture.h"
#include "support/typing.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- what a run holds

// The project and the clock as a run takes them: every parameter record (the pointing without the angles
// each power step writes, which are the step's state), the end-of-life option, and the clock's span, step
// and real-time mode. The live simulation's state and current date are its own run's, not the span a
// batch run takes; setting the live simulation running starts a run, which counts as a change.
struct held_state {
    QByteArray records;
    double start = 0.0;
    double end = 0.0;
    int32_t step = 0;
    int16_t realtime = 0;
    bool live_running = false;
};

template <class T>
void append_bytes(QByteArray& b, const T& v)
{
    b.append(reinterpret_cast<const char*>(&v), static_cast<qsizetype>(sizeof v));
}

held_state project_now()
{
    held_state s;
    append_bytes(s.records, g_orb);
    append_bytes(s.records, g_cel);
    append_bytes(s.records, g_thex);
    append_bytes(s.records, g_thbd);
    append_bytes(s.records, g_env);
    append_bytes(s.records, g_gst);
    append_bytes(s.records, g_bat);
    append_bytes(s.records, g_pan_geometry);
    append_bytes(s.records, cel_eol);
    append_bytes(s.records, g_att);
    append_bytes(s.records, g_att_ctl);
    QByteArray point;
    append_bytes(point, g_att_point);
    for (const size_t at : {offsetof(att_point_rec, att_yaw_cur_deg), offsetof(att_point_rec, att_pitch_cur_deg),
                            offsetof(att_point_rec, att_roll_cur_deg)}) {
        point.replace(static_cast<qsizetype>(at), sizeof(double), QByteArray(sizeof(double), '\0'));
    }
    s.records += point;
    s.start = g_sim_control.sim_date_start;
    s.end = g_sim_control.sim_date_end;
    s.step = g_sim_control.sim_step;
    s.realtime = g_sim_control.sim_realtime;
    s.live_running = g_sim_control.sim_state == 2;
    return s;
}

bool changed(const held_state& a, const held_state& b)
{
    return a.records != b.records || a.start != b.start || a.end != b.end || a.step != b.step ||
           a.realtime != b.realtime || (!a.live_running && b.live_running);
}

// ---------------------------------------------------------------- the windows

// A window the user opens from the main window, by its menu command (the main window itself has none).
struct window_entry {
    QString name;
    const char* command;
    std::function<QWidget*()> existing;
};

template <class W>
std::function<QWidget*()> existing_of()
{
    return [] { return static_cast<QWidget*>(existing_window<W>()); };
}

// Walked in this order: the main window last, so that the clock it sets stays the start-up one meanwhile.
std::vector<window_entry> program_windows()
{
    return {
        {QStringLiteral("orbito_conf"), "mn_sim_car", existing_of<orbito_conf>()},
        {QStringLiteral("power_conf"), "mn_conf_pow_pan", existing_of<power_conf>()},
        {QStringLiteral("att_conf"), "mn_conf_att_masses", existing_of<att_conf>()},
        {QStringLiteral("power_sim_all"), "mn_sim_pow_com", existing_of<power_sim_all>()},
        {QStringLiteral("power_exp_bat"), "mn_exp_pow_bat", existing_of<power_exp_bat>()},
        {QStringLiteral("power_exp_data"), "mn_exp_pow_data", existing_of<power_exp_data>()},
        {QStringLiteral("power_exp_pan"), "mn_sim_pow_gs", existing_of<power_exp_pan>()},
        {QStringLiteral("att_exp_data"), "mn_exp_att_data", existing_of<att_exp_data>()},
        {QStringLiteral("menu"), nullptr, existing_of<menu>()},
    };
}

int window_index(const QString& name)
{
    const auto windows = program_windows();
    for (int i = 0; i < int(windows.size()); ++i) {
        if (windows[size_t(i)].name == name) {
            return i;
        }
    }
    return -1;
}

void unload_program_windows()
{
    unload_window<orbito_conf>();
    unload_window<power_conf>();
    unload_window<att_conf>();
    unload_window<power_sim_all>();
    unload_window<power_exp_bat>();
    unload_window<power_exp_data>();
    unload_window<power_exp_pan>();
    unload_window<att_exp_data>();
    unload_window<menu>();
}

// ---------------------------------------------------------------- controls and acts

enum class act_kind {
    field,       // a text typed in a field, which is then left (Tab)
    copy,        // Ctrl+C
    pick,        // the next (or previous) item of a list, by a key
    click,       // a click
    slide,       // a page of a slider or scroll bar, by a key
    step_date,   // a date picker's date stepped (key Up or Down)
    click_text,  // a click in a date picker's text
    tab,         // a click on the next tab
    command,     // a menu command
};

const char* act_name(act_kind k)
{
    switch (k) {
    case act_kind::field: return "typed";
    case act_kind::copy: return "copied";
    case act_kind::pick: return "item picked";
    case act_kind::click: return "clicked";
    case act_kind::slide: return "slid";
    case act_kind::step_date: return "date stepped";
    case act_kind::click_text: return "clicked in its text";
    case act_kind::tab: return "tab clicked";
    case act_kind::command: return "command";
    }
    return "";
}

// One step of a control's path from its window: class, name and rank among its siblings of both.
QString segment_of(const QObject* o)
{
    int rank = 0;
    if (const QObject* parent = o->parent()) {
        for (const QObject* c : parent->children()) {
            if (c == o) {
                break;
            }
            if (c->metaObject() == o->metaObject() && c->objectName() == o->objectName()) {
                ++rank;
            }
        }
    }
    return QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(':') + o->objectName() +
           QLatin1Char('#') + QString::number(rank);
}

QStringList path_of(const QObject* o, const QObject* top)
{
    QStringList path;
    for (; o && o != top; o = o->parent()) {
        path.prepend(segment_of(o));
    }
    return path;
}

QObject* resolve(QObject* top, const QStringList& path)
{
    QObject* o = top;
    for (const QString& step : path) {
        QObject* next = nullptr;
        for (QObject* c : o->children()) {
            if (segment_of(c) == step) {
                next = c;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        o = next;
    }
    return o;
}

// The names along a control's path (those it has), then, for a control without a name, its kind and its
// caption or tip: what the failures call it.
QString readable(const QString& window, const QWidget* w, const QStringList& path, act_kind kind)
{
    QStringList names{window};
    for (const QString& s : path) {
        const QString name = s.section(QLatin1Char(':'), 1).section(QLatin1Char('#'), 0, 0);
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            names << name;
        }
    }
    if (w->objectName().isEmpty()) {
        QString caption;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            caption = b->text().isEmpty() ? b->toolTip() : b->text();
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            caption = l->text().left(30);
        }
        names << QString::fromLatin1(w->metaObject()->className()) +
                     (caption.isEmpty() ? QString() : QLatin1Char('[') + caption + QLatin1Char(']'));
    }
    return names.join(QLatin1Char('/')) + QStringLiteral(" (") + QLatin1String(act_name(kind)) + QLatin1Char(')');
}

template <class T>
bool lies_in(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const T*>(p)) {
            return true;
        }
    }
    return false;
}

// What a user acts on in `w`, and how.
std::vector<act_kind> acts_on(const QWidget* w)
{
    if (lies_in<QAbstractSpinBox>(w) || lies_in<QComboBox>(w) || lies_in<QTabBar>(w)) {
        return {};  // a part of a control
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        return {e->isReadOnly() ? act_kind::copy : act_kind::field};
    }
    if (qobject_cast<const QComboBox*>(w)) {
        return {act_kind::pick};
    }
    if (qobject_cast<const QAbstractSpinBox*>(w)) {
        // Stepped first, while the day is the section its keys step.
        return {act_kind::step_date, act_kind::click_text, act_kind::copy};
    }
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
        qobject_cast<const QOpenGLWidget*>(w)) {
        return {act_kind::click};
    }
    if (qobject_cast<const QAbstractSlider*>(w)) {
        return {act_kind::slide};
    }
    if (qobject_cast<const QTabBar*>(w)) {
        return {act_kind::tab};
    }
    if (qobject_cast<const QAbstractItemView*>(w)) {
        return {act_kind::click, act_kind::copy};
    }
    return {};
}

struct control_act {
    int window = 0;     // index in program_windows()
    QStringList path;   // from the window (a menu command: its name)
    act_kind kind = act_kind::click;
    QString name;       // for the failures
};

// What an act keeps for the act that takes it back.
struct act_memory {
    QString shown;             // a field's text before the act
    QString typed;             // the text typed in it: the first that changes the project with no run
    Qt::Key key = Qt::Key_unknown; // the key of the act
    QStringList chosen_before; // the option button chosen before a click on another one of its group
    int tab = -1;              // the tab current before the act
    bool undoable = false;     // the act can be taken back
};

QPoint centre_of(const QWidget* w)
{
    return w->rect().center();
}

}  // namespace

class run_hold_uitest : public QObject {
    Q_OBJECT

    message_capture messages;
    std::unique_ptr<QTemporaryDir> folder;  // the walk's files, one folder per start
    QString start_files[3];  // the project as saved at the start: energy, attitude, orbit
    QString other_files[3];  // the same project with other values
    QString next_save;       // the answer of the next save dialog (empty: a new file of the walk)
    QString next_open;       // the answer of the next open dialog (empty: as answer_for says)
    int saves = 0;
    bool walking = false;            // dialogs are walked before they are answered
    QStringList wrong;               // every disagreement found
    std::map<QString, bool> held;    // every control walked and whether a run refused it
    std::map<QString, bool> changes; // and whether its act changes the project or the clock
    QPointer<results_window> running;
    int probe_generation = 0;
    bool took_clock = false;
    QStringList said_with_no_run;  // the messages of the last act with no run

    // ------------------------------------------------------------ answers of the file dialogs

    class dialog_watch : public QObject {
    public:
        explicit dialog_watch(run_hold_uitest* t) : QObject(t), t_(t) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::Show) {
                if (auto* d = qobject_cast<QFileDialog*>(watched)) {
                    // Once the dialog's own event loop runs.
                    QTimer::singleShot(0, d, [this, d] { t_->walk_and_answer(d); });
                }
            }
            return false;
        }

    private:
        run_hold_uitest* t_;
    };

    int run_messages() const
    {
        int n = 0;
        for (const captured_message& m : messages) {
            n += m.text == run_going_text() ? 1 : 0;
        }
        return n;
    }

    static QString extension_of(const QFileDialog* d)
    {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        return pattern.match(d->selectedNameFilter()).captured(1).toLower();
    }

    // An open takes the project's other file, or its start file when the other one is open; a save writes
    // a new file in the walk's folder.
    QString answer_for(const QFileDialog* d)
    {
        const QString ext = extension_of(d);
        if (d->acceptMode() == QFileDialog::AcceptSave) {
            if (!next_save.isEmpty()) {
                return std::exchange(next_save, QString());
            }
            return folder->filePath(QStringLiteral("walk_%1.%2").arg(++saves).arg(ext));
        }
        if (!next_open.isEmpty()) {
            return std::exchange(next_open, QString());
        }
        const int kind = ext == QLatin1String("pwr") ? 0 : ext == QLatin1String("att") ? 1 : 2;
        const QString current = kind == 0 ? pow_file_name : kind == 1 ? att_file_name : orb_file_name;
        return current == other_files[kind] ? start_files[kind] : other_files[kind];
    }

    // A file dialog: during the walk each of its controls acted on, never refused and changing nothing,
    // then the dialog answered as a user answers it, by a path in its name box and its Save or Open button.
    void walk_and_answer(QFileDialog* d)
    {
        if (!d->isVisible()) {
            return;
        }
        const QString title = QStringLiteral("dialog \"") + d->windowTitle() + QLatin1Char('"');
        // The answer as the dialog is asked (the walk may pick another file type).
        const QString answer = answer_for(d);
        if (walking) {
            QList<QWidget*> controls;
            // The new folder first, while the dialog shows the walk's folder.
            if (auto* b = d->findChild<QWidget*>(QStringLiteral("newFolderButton"));
                b && d->directory().absolutePath().startsWith(folder->path())) {
                controls << b;
            }
            for (QWidget* w : d->findChildren<QWidget*>()) {
                const bool answer_button = lies_in<QDialogButtonBox>(w);
                if (w->window() == d && !answer_button && !controls.contains(w) &&
                    w->objectName() != QLatin1String("newFolderButton") && !acts_on(w).empty() &&
                    !qobject_cast<QLabel*>(w)) {
                    controls << w;
                }
            }
            for (QWidget* w : controls) {
                if (!d->isVisible()) {
                    break;
                }
                if (!w->isVisible() || !w->isEnabled()) {
                    continue;
                }
                const QString name = title + QLatin1Char('/') +
                                     (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                : w->objectName()) +
                                     (sim_project_holder() ? QStringLiteral(" during a run") : QString());
                const held_state before = project_now();
                const int refusals = run_messages();
                if (auto* combo = qobject_cast<QComboBox*>(w)) {
                    QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
                } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
                    QTest::keyClick(slider, Qt::Key_PageDown);
                } else if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLineEdit*>(w)) {
                    // A view's or the name box's text copied (a click in a view would choose its file).
                    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
                } else {
                    QTest::mouseClick(w, Qt::LeftButton, {}, centre_of(w));
                }
                held[name] = run_messages() > refusals;
                changes[name] = changed(before, project_now());
                if (held[name]) {
                    wrong << name + QStringLiteral(": refused during a run");
                }
                if (changes[name]) {
                    wrong << name + QStringLiteral(": changed the project");
                }
            }
        }
        auto* name_box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!d->isVisible() || !name_box) {
            wrong << title + QStringLiteral(": closed before its answer");
            return;
        }
        // Put in the name box, which has the focus as when a user types there (so the file the dialog showed
        // chosen is no longer), whole: no completion list opens over the dialog.
        if (!activate(d)) {
            wrong << title + QStringLiteral(": could not be made active");
        }
        name_box->setFocus(Qt::MouseFocusReason);
        name_box->setText(answer);
        auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* take = nullptr;
        for (QAbstractButton* b : buttons ? buttons->buttons() : QList<QAbstractButton*>()) {
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                take = qobject_cast<QPushButton*>(b);
            }
        }
        if (!take) {
            wrong << title + QStringLiteral(": no button to take its answer");
            d->reject();
            return;
        }
        QTest::mouseClick(take, Qt::LeftButton);
        if (d->isVisible()) {
            wrong << title + QStringLiteral(": did not take its answer ") + answer;
            d->reject();
        }
    }

    // ------------------------------------------------------------ windows and controls

    static QAction* command(const char* name)
    {
        return window_instance<menu>()->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Every window of the walk open, as the main window's commands open them.
    static void open_windows()
    {
        for (const window_entry& e : program_windows()) {
            QWidget* w = e.existing();
            if ((!w || !w->isVisible()) && e.command) {
                command(e.command)->trigger();
            }
        }
    }

    static QWidget* window_of(int index)
    {
        return program_windows()[size_t(index)].existing();
    }

    // The control of an act, its tabs made current by a click on each, as the user reaches it; nullptr
    // when it cannot be reached (hidden or disabled where it is).
    static QWidget* reach(const control_act& a)
    {
        QWidget* window = window_of(a.window);
        if (!window || a.kind == act_kind::command) {
            return window;
        }
        auto* c = qobject_cast<QWidget*>(resolve(window, a.path));
        if (!c) {
            return nullptr;
        }
        std::vector<std::pair<QTabWidget*, int>> tabs;
        for (QWidget* p = c; p && p != window; p = p->parentWidget()) {
            QWidget* stack = p->parentWidget();
            auto* t = stack && qobject_cast<QStackedWidget*>(stack) ? qobject_cast<QTabWidget*>(stack->parentWidget())
                                                                    : nullptr;
            if (t) {
                tabs.insert(tabs.begin(), {t, t->indexOf(p)});
            }
        }
        for (const auto& [t, i] : tabs) {
            if (t->currentIndex() != i) {
                QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(i).center());
            }
        }
        return c->isVisible() && c->isEnabled() ? c : nullptr;
    }

    static std::vector<control_act> acts_of_windows(int running_index)
    {
        std::vector<control_act> acts;
        const auto windows = program_windows();
        for (int i = 0; i < int(windows.size()); ++i) {
            if (i == running_index) {
                continue;  // the running window's own controls act as at any other time
            }
            QWidget* window = windows[size_t(i)].existing();
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (w->window() != window) {
                    continue;
                }
                for (const act_kind k : acts_on(w)) {
                    const QStringList path = path_of(w, window);
                    acts.push_back({i, path, k, readable(windows[size_t(i)].name, w, path, k)});
                }
            }
            if (auto* m = qobject_cast<menu*>(window)) {
                // The menu commands, but "Quitter", which ends the program.
                for (QAction* a : m->menuBar()->findChildren<QAction*>()) {
                    if (a->objectName().startsWith(QLatin1String("mn_")) && !a->isSeparator() && !a->menu() &&
                        a->objectName() != QLatin1String("mn_fichier_quit")) {
                        acts.push_back({i, {a->objectName()}, act_kind::command,
                                        QStringLiteral("menu/") + a->objectName() + QStringLiteral(" (command)")});
                    }
                }
            }
        }
        return acts;
    }

    // ------------------------------------------------------------ acting

    static bool activate(QWidget* window)
    {
        if (QApplication::activeWindow() == window) {
            return true;
        }
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // A text typed in a field, which is then left with Tab. False when the field could not take the focus.
    static bool type_and_leave(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        if (!box->hasFocus()) {
            return false;
        }
        type_text(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        return true;
    }

    // Texts tried in a field until one changes the project (or none does): small changes of its number
    // first, so that a value near the start-up one stays within the rules between fields.
    static QStringList candidates(const QString& shown)
    {
        // A number in the fields' locale, or with "." where a field reads a plain number.
        double v = 0.0;
        bool plain = false;
        if (!parse_locale_number(shown, v)) {
            v = QLocale::c().toDouble(shown, &plain);
            if (!plain) {
                return {QStringLiteral("essai")};
            }
        }
        QStringList texts;
        for (const double c : {v * 1.01, v * 0.99, v + 1.0, v - 1.0, v * 1.1, v * 0.9, v * 2.0, v / 2.0, 1.0, 0.5,
                               2.0, 0.0, 10.0, 0.1, 100.0, -1.0}) {
            const QString t = plain ? QString::number(c, 'g', 12) : general_text(c);
            if (t != shown && !texts.contains(t)) {
                texts << t;
            }
        }
        return texts;
    }

    static QRadioButton* chosen_option_beside(QAbstractButton* b)
    {
        for (QWidget* w : b->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            auto* r = qobject_cast<QRadioButton*>(w);
            if (r && r != b && r->autoExclusive() && r->isChecked()) {
                return r;
            }
        }
        return nullptr;
    }

    // The act (forward) or the act that takes it back, on control c of a. Returns false when the act could
    // not be made (a field that cannot take the focus).
    bool perform(const control_act& a, QWidget* c, bool forward, act_memory& m)
    {
        switch (a.kind) {
        case act_kind::field: {
            auto* box = static_cast<QLineEdit*>(c);
            if (!forward) {
                return type_and_leave(box, m.shown);
            }
            if (!m.typed.isEmpty()) {
                return type_and_leave(box, m.typed);
            }
            m.shown = box->text();
            m.undoable = true;
            // Texts tried until one changes the project (a text refused with a message changes nothing).
            for (const QString& text : candidates(m.shown)) {
                const held_state before = project_now();
                if (!type_and_leave(box, text)) {
                    return false;
                }
                m.typed = text;
                if (changed(before, project_now())) {
                    break;
                }
            }
            return true;
        }
        case act_kind::copy:
            QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
            return true;
        case act_kind::pick: {
            auto* list = static_cast<QComboBox*>(c);
            if (!forward) {
                QTest::keyClick(list, m.key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down);
                return true;
            }
            m.undoable = true;
            m.key = list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up;
            const int before = list->currentIndex();
            QTest::keyClick(list, m.key);
            if (list->currentIndex() == before && list->count() > 1) {
                // Refused by the window (a rule between fields): the other way.
                m.key = m.key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down;
                QTest::keyClick(list, m.key);
            }
            return true;
        }
        case act_kind::click: {
            if (const auto* view = qobject_cast<QAbstractItemView*>(c)) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre_of(view->viewport()));
                return true;
            }
            auto* b = qobject_cast<QAbstractButton*>(c);
            if (forward && b && b->isCheckable()) {
                m.undoable = true;
                if (QRadioButton* other = b->isChecked() ? nullptr : chosen_option_beside(b)) {
                    m.chosen_before = path_of(other, window_of(a.window));
                }
            }
            QWidget* target = c;
            if (!forward && !m.chosen_before.isEmpty()) {
                // An option taken back: the one chosen before is clicked again.
                target = qobject_cast<QWidget*>(resolve(window_of(a.window), m.chosen_before));
                if (!target) {
                    return false;
                }
            }
            QTest::mouseClick(target, Qt::LeftButton, {}, centre_of(target));
            return true;
        }
        case act_kind::slide: {
            auto* s = static_cast<QAbstractSlider*>(c);
            if (forward) {
                m.undoable = true;
                m.key = Qt::Key_PageUp;
                const int before = s->value();
                QTest::keyClick(s, m.key);
                if (s->value() == before) {
                    m.key = Qt::Key_PageDown;
                    QTest::keyClick(s, m.key);
                }
            } else {
                QTest::keyClick(s, m.key == Qt::Key_PageUp ? Qt::Key_PageDown : Qt::Key_PageUp);
            }
            return true;
        }
        case act_kind::step_date: {
            auto* picker = static_cast<QAbstractSpinBox*>(c);
            if (forward) {
                m.undoable = true;
                m.key = Qt::Key_Up;
                QTest::keyClick(picker, m.key);
            } else {
                QTest::keyClick(picker, m.key == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up);
            }
            return true;
        }
        case act_kind::click_text: {
            auto* text = c->findChild<QLineEdit*>();
            if (!text) {
                return false;
            }
            QTest::mouseClick(text, Qt::LeftButton, {}, centre_of(text));
            return true;
        }
        case act_kind::tab: {
            auto* bar = static_cast<QTabBar*>(c);
            if (forward) {
                m.undoable = true;
                m.tab = bar->currentIndex();
            }
            const int to = forward ? (bar->currentIndex() + 1) % bar->count() : m.tab;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(to).center());
            return true;
        }
        case act_kind::command:
            if (QAction* action = command(a.path.constFirst().toLatin1().constData())) {
                action->trigger();
                return true;
            }
            return false;
        }
        return false;
    }

    // Posted before an act with no run: it runs at the first pass of the event loop inside the act, which a
    // run the act started takes at its first step, or right after the act.
    void post_clock_probe()
    {
        const int generation = ++probe_generation;
        took_clock = false;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == probe_generation && sim_owner() != nullptr) {
                took_clock = true;
            }
        });
    }

    // The control of a reached again, its window made active for a field; nullptr (a failure noted) when
    // it cannot be.
    QWidget* reach_again(const control_act& a)
    {
        open_windows();
        QWidget* c = reach(a);
        if (!c) {
            wrong << a.name + QStringLiteral(": cannot be reached again after its act");
        } else if (a.kind == act_kind::field && !activate(c->window())) {
            wrong << a.name + QStringLiteral(": its window could not be made active");
            c = nullptr;
        }
        return c;
    }

    // The act (or the one taking it back) with no run: whether it changed the project or the clock, or
    // started a run of its own.
    std::optional<bool> with_no_run(const control_act& a, QWidget* c, bool forward, act_memory& memory)
    {
        messages.clear();
        const held_state before = project_now();
        post_clock_probe();
        const bool acted = perform(a, c, forward, memory);
        QCoreApplication::processEvents();
        ++probe_generation;
        if (!acted) {
            wrong << a.name + QStringLiteral(": could not be acted on");
            return std::nullopt;
        }
        if (run_messages() > 0) {
            wrong << a.name + QStringLiteral(": refused with no run going");
        }
        said_with_no_run.clear();
        for (const captured_message& m : messages) {
            said_with_no_run << m.text;
        }
        return changed(before, project_now()) || took_clock;
    }

    struct during_run {
        bool refused = false;          // the run's message was shown
        bool reached_project = false;  // the project or the clock changed all the same
    };

    // The act (or the one taking it back) during a run of the running window, once it has written its
    // second row; the run is then interrupted.
    std::optional<during_run> in_a_run(const control_act& a, QWidget* c, bool forward, act_memory& memory)
    {
        bool reached = false;
        bool acted = false;
        during_run seen;
        at_batch_row(2, [&] {
            reached = true;
            messages.clear();
            const held_state before = project_now();
            acted = perform(a, c, forward, memory);
            seen.refused = run_messages() > 0;
            seen.reached_project = changed(before, project_now());
            if (running) {
                QTest::mouseClick(running->findChild<QPushButton*>(QStringLiteral("cmd_stopcalcul")), Qt::LeftButton);
            }
        });
        QTest::mouseClick(running->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
        messages.clear();
        if (!reached || !acted) {
            wrong << a.name + QStringLiteral(": not acted on during the run");
            return std::nullopt;
        }
        return seen;
    }

    // One act walked: made during a run, once the run has written its second row, then with no run from
    // the same state (the run having refused it, or let it change nothing of the project), to see whether
    // it changes the project or the clock, which is when the run must refuse it; then taken back, when the
    // user can take it back, so that the walk goes on from the start-up project. A text is first found with
    // no run (the first that changes the project, else one the field takes) and typed back over, so that
    // the run sees the same field and the same text.
    void walk(const control_act& a)
    {
        open_windows();
        QWidget* c = reach(a);
        if (!c) {
            return;  // not reachable in this state of the windows (hidden, or disabled)
        }
        if (a.kind == act_kind::field && !activate(c->window())) {
            wrong << a.name + QStringLiteral(": its window could not be made active");
            return;
        }
        act_memory memory;
        std::optional<bool> act_changes;
        std::optional<during_run> run;
        if (a.kind == act_kind::field) {
            act_changes = with_no_run(a, c, true, memory);
            if (act_changes && (c = reach_again(a))) {
                perform(a, c, false, memory);
            }
            c = act_changes ? reach_again(a) : nullptr;
            run = c ? in_a_run(a, c, true, memory) : std::nullopt;
        } else {
            run = in_a_run(a, c, true, memory);
            c = run ? reach_again(a) : nullptr;
            act_changes = c ? with_no_run(a, c, true, memory) : std::nullopt;
            if (act_changes && memory.undoable && (c = reach_again(a))) {
                perform(a, c, false, memory);
            }
        }
        messages.clear();
        if (!act_changes || !run) {
            return;
        }
        held[a.name] = run->refused;
        changes[a.name] = *act_changes;
        if (run->refused && !*act_changes) {
            const QString said = said_with_no_run.join(QStringLiteral(" / "));
            wrong << a.name + QStringLiteral(": refused during a run, though it changes nothing of the project") +
                         (said.isEmpty() ? QString() : QStringLiteral(" (with no run: ") + said + QLatin1Char(')'));
        } else if (!run->refused && *act_changes) {
            wrong << a.name + QStringLiteral(": let through during a run, though it changes the project or the clock");
        }
        if (run->reached_project) {
            wrong << a.name + QStringLiteral(": reached the project during a run");
        }
    }

    // ------------------------------------------------------------ start

    // The program as a user starts it: the main window, its span taken two days longer with the end date's
    // day stepped up twice (so that a start date stepped a day on stays before it), a satellite with wheels
    // and dampers opened when asked, the project saved as it stands, every window opened and each results
    // window given a column; the panels put on the body's faces when asked.
    void start_program(bool panels_on_faces, bool wheels_and_dampers)
    {
        unload_program_windows();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        set_model_defaults();
        pow_file_name.clear();
        att_file_name.clear();
        orb_file_name.clear();
        menu* m = window_instance<menu>();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        auto* end = m->findChild<QDateTimeEdit*>(QStringLiteral("txt_date_fin"));
        const double end_before = g_sim_control.sim_date_end;
        QTest::keyClick(end, Qt::Key_Up);
        QTest::keyClick(end, Qt::Key_Up);
        QCOMPARE(g_sim_control.sim_date_end, end_before + 2.0);

        if (wheels_and_dampers) {
            // An attitude project with three wheels (0.01 kg m2) and three dampers (0.1 kg at 0.1 m,
            // 1 N s/m, 1 N/m).
            const att_rec kept = g_att;
            for (int i = 0; i < 3; ++i) {
                g_att.att_wheel_inertia[i] = 0.01;
                g_att.att_damp_mass[i] = 0.1;
                g_att.att_damp_dist[i] = 0.1;
                g_att.att_damp_c[i] = 1.0;
                g_att.att_damp_k[i] = 1.0;
            }
            const QString path = folder->filePath(QStringLiteral("roues.att"));
            QVERIFY(write_att_file(path));
            g_att = kept;
            next_open = path;
            command("mn_attfich_ouvrir")->trigger();
            QCOMPARE(att_file_name, path);
            QCOMPARE(g_att.att_wheel_inertia[1], 0.01);
        }

        start_files[0] = folder->filePath(QStringLiteral("depart.pwr"));
        start_files[1] = folder->filePath(QStringLiteral("depart.att"));
        start_files[2] = folder->filePath(QStringLiteral("depart.orb"));
        next_save = start_files[0];
        command("mn_fichier_enregsous")->trigger();
        next_save = start_files[1];
        command("mn_attfich_enregsous")->trigger();
        open_windows();
        next_save = start_files[2];
        QTest::mouseClick(window_instance<orbito_conf>()->findChild<QPushButton*>(QStringLiteral("orb_enre")),
                          Qt::LeftButton);
        QCOMPARE(pow_file_name, start_files[0]);
        QCOMPARE(att_file_name, start_files[1]);
        QCOMPARE(orb_file_name, start_files[2]);

        // The same project with other values: a recharge coefficient, the pitch and body mass, the mean
        // anomaly.
        other_files[0] = folder->filePath(QStringLiteral("autre.pwr"));
        other_files[1] = folder->filePath(QStringLiteral("autre.att"));
        other_files[2] = folder->filePath(QStringLiteral("autre.orb"));
        const gst_rec gst = g_gst;
        g_gst.bat_recharge_coef *= 1.1f;
        QVERIFY(write_pow_file(other_files[0]));
        g_gst = gst;
        const att_rec att = g_att;
        const att_point_rec point = g_att_point;
        g_att_point.att_pitch_deg += 30.0;
        g_att.att_mass_body *= 2.0;
        QVERIFY(write_att_file(other_files[1]));
        g_att = att;
        g_att_point = point;
        orb_rec orbit = g_orb;
        orbit.orb_mean_anomaly = std::fmod(orbit.orb_mean_anomaly + 90.0, 360.0);
        QVERIFY(write_orb_file(other_files[2], orbit));

        if (panels_on_faces) {
            power_conf* conf = window_instance<power_conf>();
            const control_act faces{window_index(QStringLiteral("power_conf")),
                                    path_of(conf->findChild<QWidget*>(QStringLiteral("pan_opt_pan_1")), conf),
                                    act_kind::click, QString()};
            QWidget* option = reach(faces);
            QVERIFY(option);
            QTest::mouseClick(option, Qt::LeftButton, {}, centre_of(option));
            QCOMPARE(g_pan_geometry.pan_external, int16_t(0));
        }

        // A column in each results window: the battery power, the magnetic torque, the panels' power.
        auto* data = window_instance<power_exp_data>();
        data->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(11);
        QTest::mouseClick(data->findChild<QLabel*>(QStringLiteral("lab_col_0")), Qt::LeftButton);
        auto* torques = window_instance<att_exp_data>();
        torques->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(1);
        QTest::mouseClick(torques->findChild<QLabel*>(QStringLiteral("lab_col_0")), Qt::LeftButton);
        QTest::mouseClick(window_instance<power_exp_pan>()->findChild<QPushButton*>(QStringLiteral("cmd_puissance")),
                          Qt::LeftButton);
        messages.clear();
    }

private slots:
    void initTestCase()
    {
        use_french_locale();
        install_activation_tracker();
        messages.start();
        // The program's own file dialogs, answered by the walk.
        set_file_chooser({});
        orbito_conf::set_orb_file_chooser({});
        qApp->installEventFilter(new dialog_watch(this));
    }

    void cleanupTestCase()
    {
        unload_program_windows();
    }

    void a_held_list_opens_to_be_read_during_a_run()
    {
        // During a run, the main window's step list and end date are held, yet opening them to read them
        // changes nothing: the list's pop-up opens by a click and by F4 and closes with Escape, the end
        // date's calendar opens by a click on its arrow, without a message. Only an item taken in the
        // pop-up (a click on another step) is refused, and the list keeps its step.
        start_program(false, false);
        auto* data = window_instance<power_exp_data>();
        menu* m = window_instance<menu>();
        auto* step = m->findChild<QComboBox*>(QStringLiteral("cmb_pas"));
        auto* end = m->findChild<QDateTimeEdit*>(QStringLiteral("txt_date_fin"));
        QVERIFY(step && end && end->calendarPopup());
        const int step_shown = step->currentIndex();
        const int32_t step_before = g_sim_control.sim_step;
        const double end_before = g_sim_control.sim_date_end;
        bool reached = false;
        bool list_open = false;
        bool list_open_by_key = false;
        bool calendar_open = false;
        int said_opening = -1;
        int said_picking = -1;
        at_batch_row(2, [&] {
            reached = true;
            messages.clear();
            QTest::mouseClick(step, Qt::LeftButton);
            list_open = step->view()->isVisible();
            QTest::keyClick(step->view(), Qt::Key_Escape);
            QTest::keyClick(step, Qt::Key_F4);
            list_open_by_key = step->view()->isVisible();
            QTest::keyClick(step->view(), Qt::Key_Escape);
            QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 6, end->height() / 2));
            calendar_open = end->calendarWidget()->isVisible();
            QTest::keyClick(end->calendarWidget(), Qt::Key_Escape);
            said_opening = run_messages();
            QTest::mouseClick(step, Qt::LeftButton);
            const int other = (step_shown + 1) % step->count();
            QTest::mouseClick(step->view()->viewport(), Qt::LeftButton, {},
                              step->view()->visualRect(step->model()->index(other, 0)).center());
            said_picking = run_messages();
            step->hidePopup();
            QTest::mouseClick(data->findChild<QPushButton*>(QStringLiteral("cmd_stopcalcul")), Qt::LeftButton);
        });
        QTest::mouseClick(data->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
        QVERIFY(reached);
        QVERIFY(list_open && list_open_by_key && calendar_open);
        QCOMPARE(said_opening, 0);
        QCOMPARE(said_picking, 1);
        QCOMPARE(step->currentIndex(), step_shown);
        QCOMPARE(g_sim_control.sim_step, step_before);
        QCOMPARE(g_sim_control.sim_date_end, end_before);
    }

    void a_run_holds_what_would_reach_it_and_nothing_else_data()
    {
        QTest::addColumn<QString>("running_window");
        QTest::addColumn<bool>("panels_on_faces");
        QTest::addColumn<bool>("wheels_and_dampers");
        QTest::newRow("power data running, start-up project") << QStringLiteral("power_exp_data") << false << false;
        QTest::newRow("torques running, panels on the faces, wheels and dampers")
            << QStringLiteral("att_exp_data") << true << true;
    }
    void a_run_holds_what_would_reach_it_and_nothing_else()
    {
        QFETCH(QString, running_window);
        QFETCH(bool, panels_on_faces);
        QFETCH(bool, wheels_and_dampers);
        wrong.clear();
        start_program(panels_on_faces, wheels_and_dampers);
        if (QTest::currentTestFailed()) {
            for (const QString& w : wrong) {
                qWarning().noquote() << w;
            }
            return;
        }
        held.clear();
        changes.clear();
        const int running_index = window_index(running_window);
        running = qobject_cast<results_window*>(window_of(running_index));
        QVERIFY(running);

        walking = true;
        const std::vector<control_act> acts = acts_of_windows(running_index);
        for (const control_act& a : acts) {
            walk(a);
            QVERIFY2(running, qPrintable(a.name + QStringLiteral(" closed the running window")));
        }
        walking = false;
        for (const QString& w : wrong) {
            qWarning().noquote() << w;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" disagreements above")));

        // The walk reached the controls that tell the rule, and found of each what a user expects: the
        // step list, the real-time box, a date stepped, an orbit element typed, the pointing list, the boom
        // axis and opening a project write the clock or the project, and so do the body's shape with panels
        // on its faces and the wheel and damper boxes unchecked over wheels and dampers; the save dialogs'
        // folder list, file types and list and detail views, saving under another name, the month lists,
        // the axis lists, a face or group list, a chart's option, the battery cycle's chart scroll bar and
        // fields, and a click or a copy in a date picker do not; nor do the body's shape with external panels
        // and the wheel and damper boxes checked over none.
        const QString clock = QStringLiteral("menu/support_menu/fraSimulation/");
        const QString thermal = QStringLiteral("power_conf/Onglet_power/power_conf_thermal_tab/");
        const QString save_as = QStringLiteral("dialog \"Enregistrer la configuration du système énergie\"/");
        const std::vector<std::pair<QString, bool>> expected = {
            {clock + QStringLiteral("cmb_pas (item picked)"), true},
            {clock + QStringLiteral("chk_RealTime (clicked)"), true},
            {clock + QStringLiteral("txt_date_debut (date stepped)"), true},
            {clock + QStringLiteral("txt_date_fin (date stepped)"), true},
            {clock + QStringLiteral("txt_date_debut (clicked in its text)"), false},
            {clock + QStringLiteral("txt_date_fin (copied)"), false},
            {QStringLiteral("orbito_conf/Onglet_orbite/frm_orb/norad_anomalie (typed)"), true},
            {QStringLiteral("orbito_conf/Onglet_orbite/frm_att/orbito_pointing_tab/cmb_pointage (item picked)"), true},
            {QStringLiteral("att_conf/Onglet_att/att_conf_masses_tab/scroll_axe_grad (slid)"), true},
            {QStringLiteral("menu/mn_fichier_ouvrir (command)"), true},
            {QStringLiteral("orbito_conf/Onglet_orbite/orbito_env_tab/env_list_months_alb (item picked)"), false},
            {QStringLiteral("orbito_conf/Onglet_orbite/orbito_env_tab/env_list_months_ir (item picked)"), false},
            {QStringLiteral("att_conf/Onglet_att/att_conf_control_tab/cmb_axes (item picked)"), false},
            {QStringLiteral("att_conf/Onglet_att/att_conf_control_tab/cmb_axe_roue (item picked)"), false},
            {QStringLiteral("power_conf/Onglet_power/power_conf_cells_tab/cel_opt_puiss (clicked)"), false},
            {thermal + (panels_on_faces
                            ? QStringLiteral("thbd_frm/z_thbd_frm_int/thbd_list_cond (item picked)")
                            : QStringLiteral("thex_frm/z_thex_frm_body/z_thex_frm_faces/thex_list_cubeface (item picked)")),
             false},
            {QStringLiteral("power_exp_bat/pict_contain/scroll_graphs (slid)"), false},
            // Unchecked, the box clears the wheels there are; checked, it only opens their fields.
            {QStringLiteral("att_conf/Onglet_att/att_conf_actuators_tab/chk_roue (clicked)"), wheels_and_dampers},
            {QStringLiteral("att_conf/Onglet_att/att_conf_actuators_tab/chk_damp (clicked)"), wheels_and_dampers},
            {QStringLiteral("power_conf/Onglet_power/power_conf_geometry_tab/z_frm_body/pan_list_conf (item picked)"),
             panels_on_faces},
            {QStringLiteral("power_exp_bat/Frame3/txt_tecl (typed)"), false},
            {QStringLiteral("menu/mn_fichier_enregsous (command)"), false},
            {save_as + QStringLiteral("lookInCombo during a run"), false},
            {save_as + QStringLiteral("fileTypeCombo during a run"), false},
            {save_as + QStringLiteral("listModeButton during a run"), false},
            {save_as + QStringLiteral("detailModeButton during a run"), false},
            {QStringLiteral("dialog \"Save As\"/lookInCombo during a run"), false},  // the orbit's save
            {QStringLiteral("dialog \"Enregistrement des résultats\"/lookInCombo during a run"), false},
        };
        QStringList missing;
        for (const auto& [name, is_held] : expected) {
            const auto found = held.find(name);
            if (found == held.end()) {
                missing << name + QStringLiteral(": not walked");
            } else if (found->second != is_held) {
                missing << name + (is_held ? QStringLiteral(": free") : QStringLiteral(": held"));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(run_hold_uitest)
#include "run_hold_uitest.moc"
