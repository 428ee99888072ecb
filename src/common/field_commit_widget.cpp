/*
 * Carries out the field commit protocol for Qt widgets. line_edit_ctrl writes text into whatever
 * text widget it wraps and gives the focus back to it, asking again once the current focus move is
 * over. A focus_commit_filter, a child of each bound field, runs the field's commit when the focus
 * leaves it or Enter is pressed, and only when the text differs from the last text code wrote. Two
 * file-level flags let a check's refusal, made by giving the focus back, reach the running commit.
 * Windows whose fields gain the focus get a close_guard that commits before closing; the remaining
 * helpers build boxes and labels and bind a box silently to a double.
 */
#include "common/field_commit_widget.h"

#include "common/run_hold_gui.h"
#include "common/window_registry_gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <utility>

// Each text widget class sets its text with its own call; any other widget gets its "text"
// property written by name.
void line_edit_ctrl::set_text(const QString& text)
{
    QWidget* w = w_.data();
    // A widget destroyed since the control was made reads as null through the QPointer and is
    // skipped.
    if (!w) {
        return;
    }
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        le->setText(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        cb->setEditText(text);
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        te->setPlainText(text);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        pe->setPlainText(text);
    } else {
        w->setProperty("text", text);
    }
}

namespace {

// Set only while focus_commit_filter::run is running; any run started meanwhile returns at once,
// so a message box opened by a commit cannot start a second commit.
bool g_commit_running = false;
bool g_refused = false;  // the running commit refused its value (a check gave the focus back to its field)

// Brings up the tab of every strip that holds `field` (a page shown by some other choice is left alone).
void show_page_of(QWidget* field)
{
    // Walks from the field up to its window; a QStackedWidget whose parent is a QTabWidget is a
    // tab strip's page stack, so the ancestor just below it is the page to bring up.
    for (QWidget* page = field; page && !page->isWindow(); page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) {
            tabs->setCurrentWidget(page);
        }
    }
}

}  // namespace

void line_edit_ctrl::set_focus()
{
    QWidget* w = w_.data();
    if (!w) {
        return;
    }
    // Giving the focus back during a commit is how a check refuses its value; run reads this flag
    // once the commit has returned.
    if (g_commit_running) {
        g_refused = true;
    }
    w->setFocus(Qt::OtherFocusReason);
    // A refusal found while the focus was leaving for another field: take it back once that move is over.
    // A field hidden by the move (another tab chosen) is shown again on its own tab first.
    QPointer<QWidget> target(w);
    // Queued, so it runs after the focus move that started the commit has ended; done at once,
    // that move would take the focus away again.
    QMetaObject::invokeMethod(
        w,
        [target] {
            // Nothing to do if the field was destroyed or its window closed in the meantime.
            if (!target || !target->window()->isVisible()) {
                return;
            }
            if (!target->isVisible()) {
                show_page_of(target);
            }
            if (target->isVisible() && !target->hasFocus()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

namespace {

// Commits the edited field of its window when the window is asked to close; a refusal cancels the close.
class close_guard : public QObject {
public:
    // Parented to the window, so it ends with the window and guard_close_of finds it among the
    // window's children.
    explicit close_guard(QWidget* window) : QObject(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the close of the watched window itself counts; returning true with the event
        // ignored keeps the window open.
        if (event->type() == QEvent::Close && watched == parent()) {
            if (!commit_edited_field(static_cast<QWidget*>(watched))) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void guard_close_of(QWidget* window)
{
    if (!window) {
        return;
    }
    // Every focus-in calls this, so a guard already among the window's children stops a second one
    // being installed.
    for (QObject* c : window->children()) {
        if (dynamic_cast<close_guard*>(c)) {
            return;
        }
    }
    window->installEventFilter(new close_guard(window));
}

class focus_commit_filter : public QObject {
public:
    focus_commit_filter(QWidget* field, std::function<void()> commit, bool enter_commits,
                        std::function<void()> on_leave)
        : QObject(field), commit_(std::move(commit)), on_leave_(std::move(on_leave)), enter_commits_(enter_commits)
    {
        // The shown text: whatever code writes (setText leaves the field unmodified); the user's typing
        // marks the field modified and leaves it as it was.
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit_ = edit;
            shown_ = edit->text();
            QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
                if (edit_ && !edit_->isModified()) {
                    shown_ = text;
                }
            });
        }
    }

    bool text_changed() const
    {
        // A field that is not a QLineEdit, or one destroyed, counts as always changed, so its
        // commit runs at every leave.
        return !edit_ || edit_->text() != shown_;
    }

    // Runs the commit when the text changed, then on_leave; false when the commit refused its value.
    bool run()
    {
        // Reached again from a focus move inside a commit (a message box taking the focus):
        // reported as accepted and nothing runs.
        if (g_commit_running) {
            return true;
        }
        const bool changed = text_changed();
        // Nothing to run: neither a changed text with a commit nor an on_leave.
        if ((!changed || !commit_) && !on_leave_) {
            return true;
        }
        g_commit_running = true;
        g_refused = false;
        if (changed && commit_ && refused_during_run(static_cast<QWidget*>(parent()))) {
            // A batch run holds the project: the field shows again what it showed and nothing is
            // committed nor left.
            if (edit_) {
                edit_->setText(shown_);
            }
            g_commit_running = false;
            return false;
        }
        // Keep the functions alive even if the field goes away during a message box.
        const std::function<void()> commit = commit_;
        const std::function<void()> on_leave = on_leave_;
        // self tells whether the filter, a child of the field, still exists after commit(); shown_
        // is only touched if it does.
        const QPointer<focus_commit_filter> self(this);
        if (changed && commit) {
            commit();
        }
        if (self && edit_) {
            // The commit's own redisplay becomes the shown text, so leaving the field again
            // without typing commits nothing.
            shown_ = edit_->text();
        }
        if (on_leave) {
            on_leave();
        }
        // A check that refused gave the focus back through set_focus during commit() or on_leave,
        // which set g_refused; both flags are then cleared for the next run.
        const bool accepted = !g_refused;
        g_commit_running = false;
        g_refused = false;
        return accepted;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            guard_close_of(static_cast<QWidget*>(watched)->window());
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Losing the focus to a window deactivation or a popup is not leaving the field, so
            // nothing commits.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                run();
            }
        } else if (event->type() == QEvent::KeyPress && enter_commits_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                run();
            }
        }
        // The event always goes on to the field: the filter never consumes focus or key events.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> commit_;
    std::function<void()> on_leave_;
    bool enter_commits_;
    QPointer<QLineEdit> edit_;
    QString shown_;
};

// dynamic_cast is used because focus_commit_filter has no Q_OBJECT macro, so qobject_cast cannot
// recognise it; the first matching child is returned.
focus_commit_filter* filter_of(const QWidget* field)
{
    if (!field) {
        return nullptr;
    }
    for (QObject* c : field->children()) {
        if (auto* f = dynamic_cast<focus_commit_filter*>(c)) {
            return f;
        }
    }
    return nullptr;
}

}  // namespace

void commit_on_focus_out(QWidget* field, std::function<void()> commit, bool enter_commits,
                         std::function<void()> on_leave)
{
    if (!field) {
        return;
    }
    field->installEventFilter(new focus_commit_filter(field, std::move(commit), enter_commits, std::move(on_leave)));
}

bool field_commit_in_progress()
{
    return g_commit_running;
}

bool field_text_changed(const QWidget* field)
{
    const focus_commit_filter* f = filter_of(field);
    return !f || f->text_changed();
}

bool commit_edited_field(QWidget* window)
{
    if (!window) {
        return true;
    }
    focus_commit_filter* f = filter_of(window->focusWidget());
    // A focus widget with no filter, or no focus widget, leaves nothing to commit and counts as
    // accepted.
    return !f || f->run();
}

bool commit_edited_fields()
{
    // The active window first: its field is the one the user was typing in last.
    QList<QWidget*> windows;
    if (QWidget* active = QApplication::activeWindow()) {
        windows.append(active);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !windows.contains(w)) {
            windows.append(w);
        }
    }
    // Each window is held through a QPointer: a commit's message box or on_leave may delete a
    // window further down the list.
    for (const QPointer<QWidget> window : windows) {
        if (!window) {
            continue;
        }
        focus_commit_filter* f = filter_of(window->focusWidget());
        // Only fields with changed text run here, so on_leave of an untouched field does not fire,
        // unlike in commit_edited_field.
        if (f && f->text_changed() && !f->run()) {
            activate_quietly(window);
            return false;
        }
    }
    return true;
}

void commits_edited_field(QAbstractButton* button)
{
    // Tab focus only: a click does not take the focus, so the edited field keeps it until the
    // button's command commits it.
    button->setFocusPolicy(Qt::TabFocus);
}

void limit_to_day_counts(QDateTimeEdit* picker)
{
    date_rec lo;
    date_rec hi;
    // The last date allowed is the day count one below the upper bound, taken up to its last
    // second.
    conv_jj_to_date(day_count_domain.vmin, lo);
    conv_jj_to_date(day_count_domain.vmax - 1.0, hi);
    picker->setDateTimeRange(QDateTime(QDate(lo.year, lo.month, lo.day), QTime(0, 0), Qt::UTC),
                             QDateTime(QDate(hi.year, hi.month, hi.day), QTime(23, 59, 59), Qt::UTC));
}

QLineEdit* make_box(QWidget* parent, const QString& name, const QRect& geom)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // A null rect leaves the placement to a layout.
    if (!geom.isNull()) {
        e->setGeometry(geom);
    }
    return e;
}

QLineEdit* make_box(QWidget* parent, const QString& name, int max_width)
{
    QLineEdit* e = make_box(parent, name);
    e->setMaximumWidth(max_width);
    return e;
}

QLineEdit* add_box(QGridLayout* grid, int row, int col, const QString& name, const QString& caption, int max_width)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    QLineEdit* box = make_box(grid->parentWidget(), name, max_width);
    grid->addWidget(label, row, col);
    grid->addWidget(box, row, col + 1);
    return box;
}

QLabel* make_label(QWidget* parent, const QString& text, const QRect& geom, const label_opts& opts)
{
    auto* l = new QLabel(text, parent);
    if (!opts.name.isEmpty()) {
        l->setObjectName(opts.name);
    }
    l->setGeometry(geom);
    if (opts.align) {
        l->setAlignment(opts.align);
    }
    if (opts.wrap) {
        l->setWordWrap(true);
    }
    return l;
}

void commit_silent(QLineEdit* box, double& var, const silent_rule& rule)
{
    // Bounds from rule.bounds when set, recomputed at each commit; else rule.domain; else any
    // finite number.
    const num_domain d = rule.bounds ? rule.bounds() : rule.domain ? *rule.domain : dom_any();
    double v = 0.0;
    const bool number = parse_locale_number(box->text(), v);
    // Worked case: limit true, domain [0, 10], to_stored 0.001, typed 5000 gives v = 5, stored;
    // typed 20000 gives v = 20, clamped to 10. With limit false, 20 fails contains and var keeps
    // its value.
    if (number || rule.bad_text_limits_stored) {
        // A text that is not a number reaches here only with bad_text_limits_stored: the stored
        // value goes through the same limit again.
        v = number ? v * rule.to_stored : var;
        if (rule.limit) {
            var = clamp(v, d.clamp_min(), d.clamp_max());
        } else if (d.contains(v)) {
            var = v;
        }
    }
    // The field shows what is stored, whatever was typed.
    box->setText(format_number(rule.to_shown * var, rule.pattern));
    if (rule.after) {
        rule.after();
    }
}

void bind_silent(QLineEdit* box, std::function<double*()> target, silent_rule rule, enter_key enter)
{
    holds_the_project(box);
    commit_on_focus_out(
        box,
        [box, target, rule] {
            // target is asked at each commit; a null pointer commits nothing and the box keeps its
            // typed text.
            if (double* var = target()) {
                commit_silent(box, *var, rule);
            }
        },
        enter == enter_key::commits);
}

void bind_silent(QLineEdit* box, double& var, silent_rule rule, enter_key enter)
{
    // var is captured by reference, so it must outlive the box's binding.
    bind_silent(box, std::function<double*()>([&var] { return &var; }), std::move(rule), enter);
}
