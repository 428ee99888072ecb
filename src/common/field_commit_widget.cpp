#include "common/field_commit_widget.h"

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
#include <QTextEdit>

#include <utility>

void line_edit_ctrl::set_text(const QString& text)
{
    QWidget* w = w_.data();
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

void line_edit_ctrl::set_focus()
{
    QWidget* w = w_.data();
    if (!w) {
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
    // A refusal found while the focus was leaving for another field: take it back once that move is over.
    QPointer<QWidget> target(w);
    QMetaObject::invokeMethod(
        w,
        [target] {
            if (target && target->isVisible() && !target->hasFocus()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

namespace {

bool g_commit_running = false;

class focus_commit_filter : public QObject {
public:
    focus_commit_filter(QWidget* field, std::function<void()> commit, bool enter_commits)
        : QObject(field), commit_(std::move(commit)), enter_commits_(enter_commits)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                run();
            }
        } else if (event->type() == QEvent::KeyPress && enter_commits_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                run();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (g_commit_running || !commit_) {
            return;
        }
        g_commit_running = true;
        // Keep the function alive even if the field goes away during a message box.
        const std::function<void()> commit = commit_;
        commit();
        g_commit_running = false;
    }

    std::function<void()> commit_;
    bool enter_commits_;
};

}  // namespace

void commit_on_focus_out(QWidget* field, std::function<void()> commit, bool enter_commits)
{
    if (!field) {
        return;
    }
    field->installEventFilter(new focus_commit_filter(field, std::move(commit), enter_commits));
}

bool field_commit_in_progress()
{
    return g_commit_running;
}

void limit_to_day_counts(QDateTimeEdit* picker)
{
    date_rec lo;
    date_rec hi;
    conv_jj_to_date(day_count_domain.vmin, lo);
    conv_jj_to_date(day_count_domain.vmax - 1.0, hi);
    picker->setDateTimeRange(QDateTime(QDate(lo.year, lo.month, lo.day), QTime(0, 0), Qt::UTC),
                             QDateTime(QDate(hi.year, hi.month, hi.day), QTime(23, 59, 59), Qt::UTC));
}

QLineEdit* make_box(QWidget* parent, const QString& name, const QRect& geom)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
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
    const num_domain d = rule.bounds ? rule.bounds() : rule.domain ? *rule.domain : dom_any();
    double v = 0.0;
    const bool number = parse_locale_number(box->text(), v);
    if (number || rule.bad_text_limits_stored) {
        v = number ? v * rule.to_stored : var;
        if (rule.limit) {
            var = clamp(v, d.vmin, d.vmax);
        } else if (d.contains(v)) {
            var = v;
        }
    }
    if (rule.shown == silent_rule::show::stored || (rule.shown == silent_rule::show::stored_on_bad_text && !number)) {
        box->setText(format_number(rule.to_shown * var, rule.pattern));
    }
    if (rule.after) {
        rule.after();
    }
}

void bind_silent(QLineEdit* box, std::function<double*()> target, silent_rule rule, enter_key enter)
{
    commit_on_focus_out(
        box,
        [box, target, rule] {
            if (double* var = target()) {
                commit_silent(box, *var, rule);
            }
        },
        enter == enter_key::commits);
}

void bind_silent(QLineEdit* box, double& var, silent_rule rule, enter_key enter)
{
    bind_silent(box, std::function<double*()>([&var] { return &var; }), std::move(rule), enter);
}
