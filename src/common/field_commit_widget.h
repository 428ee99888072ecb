#pragma once
// Qt side of the field commit protocol: a QLineEdit (or any widget with a text) seen as a field_ctrl,
// the commit of a typed text when its field loses the focus (and on Enter where the window wants it) or
// its window closes, and the one call that builds a field's binding to a record member: conversion,
// domain check with its message (or a silent limiter), the stored value shown again, then the window's
// own follow-up.

#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <type_traits>

class QLabel;

// A text widget (QLineEdit, QTextEdit, QComboBox...) as a field_ctrl: set_text writes its "text" (or
// "plainText"/"currentText") property, set_focus gives it the keyboard focus.
class line_edit_ctrl : public field_ctrl {
public:
    explicit line_edit_ctrl(QWidget* w) : w_(w) {}
    void set_text(const QString& text) override;
    void set_focus() override;
    QWidget* widget() const { return w_; }

private:
    QPointer<QWidget> w_;
};

// The same, noting whether a helper refused the field's text (a refusal gives the focus back to the field).
class checked_line_edit_ctrl : public line_edit_ctrl {
public:
    using line_edit_ctrl::line_edit_ctrl;
    void set_focus() override
    {
        refused = true;
        line_edit_ctrl::set_focus();
    }
    bool refused = false;
};

// Calls commit when field loses the focus (focus moves inside the program; window deactivation and
// popups are ignored) and, when enter_commits, on Enter/Return, but only when the field's text differs
// from the text last shown in it (the text code last wrote: a refresh, the commit's own redisplay):
// passing through a field, Enter on it or closing its window with its shown text commits nothing, so a
// display pattern, a unit conversion or a derived value never writes back. on_leave, when given, runs at
// each of those moments whether the text changed or not (what leaving the field does besides committing).
// While a batch run holds the project, a changed text of a field the run holds (common/run_hold_gui.h) is
// refused with the one message there and the field shows again what it showed.
// While a commit runs (and any message box it opens), further commits of any field are ignored; when a
// commit has moved the focus back to its field (a refused value), the focus is given back to that field
// after the box has closed. The filter is a child of field and ends with it.
// The window of a field that has had the focus commits that field when it is asked to close: a refused
// value (its message shown, the previous value back in the field, the focus in it) cancels the close.
void commit_on_focus_out(QWidget* field, std::function<void()> commit, bool enter_commits,
                         std::function<void()> on_leave = {});

// True while a commit started by commit_on_focus_out is running.
bool field_commit_in_progress();

// True when the text of a field bound by commit_on_focus_out differs from the text last shown in it (what
// the user typed and has not committed yet); true for any other widget.
bool field_text_changed(const QWidget* field);

// Commits the field being edited in window (its focus widget, when bound by commit_on_focus_out) as leaving
// it would. False when that commit refused the value: its message was shown, the field shows its previous
// value again and holds the focus.
bool commit_edited_field(QWidget* window);

// Before a command that reads or writes the project (a save, quitting with a save, a run): commits the
// field being edited in every open window, each with its own checks and messages, as leaving it would (a
// field whose text was not changed commits nothing and its leaving does nothing). False at the first
// refusal: its message was shown, the field shows its previous value again and holds the focus, its window
// brought forward without counting as the user's activation of it; the command is then cancelled.
bool commit_edited_fields();

class QAbstractButton;
// A button whose command commits the field being edited first (closing its window, "Quitter", "OK", a save,
// a run): a click leaves the focus in that field, so that the command commits it with its checks and a
// refused value cancels the command (Tab still reaches the button).
void commits_edited_field(QAbstractButton* button);

// ---- Building ----

// A text box named name; placed at geom, or left to a layout when geom is null.
QLineEdit* make_box(QWidget* parent, const QString& name, const QRect& geom = QRect());
// A text box named name for a layout, at most max_width pixels wide.
QLineEdit* make_box(QWidget* parent, const QString& name, int max_width);

class QGridLayout;
// A captioned text box in a grid: the caption at (row, col), the box named name beside it, at most
// max_width pixels wide.
QLineEdit* add_box(QGridLayout* grid, int row, int col, const QString& name, const QString& caption, int max_width);

struct label_opts {
    QString name{};           // objectName; none when empty
    Qt::Alignment align = {}; // none: the label's own (left, vertically centred)
    bool wrap = false;        // word wrap
};
// A caption at geom.
QLabel* make_label(QWidget* parent, const QString& text, const QRect& geom, const label_opts& opts = {});

// ---- Binding with messages: conversion, check, store, show ----

enum class enter_key { ignored, commits };

// The type a member's text is converted to: singles and doubles as themselves, integers as 32-bit.
template <class T>
using field_conv_t = std::conditional_t<std::is_integral_v<T>, int32_t, T>;

// Check of a converted value against the stored one (current): returns the value to store, or, after its
// message (which puts current back in the field and gives it the focus), current.
template <class T>
using field_check = std::function<double(field_ctrl& ctrl, field_conv_t<T> value, T current)>;

// The bound check of a parameter's domain, with its message.
template <class T>
field_check<T> in_domain(const num_domain& d)
{
    return [d](field_ctrl& ctrl, field_conv_t<T> value, T current) { return check_domain(ctrl, value, d, current); };
}

// check applied to the value as a file will hold it: form (a value's text in the file, read back) turns the
// converted value into that value before the check, and the value the check keeps (a moved one included)
// is stored in that form too. So whatever the field accepts is what the file gives back.
inline field_check<float> stored_as(float (*form)(float), field_check<float> check)
{
    return [form, check = std::move(check)](field_ctrl& ctrl, float value, float current) -> double {
        const float v = form(value);
        return form(static_cast<float>(check ? check(ctrl, v, current) : v));
    };
}

namespace field_detail {
template <class T>
field_conv_t<T> convert(field_ctrl& ctrl, const QString& text, T def)
{
    if constexpr (std::is_same_v<T, float>) {
        return conv_sng(ctrl, text, def);
    } else if constexpr (std::is_same_v<T, double>) {
        return conv_dbl(ctrl, text, def);
    } else {
        return conv_lng(ctrl, text, static_cast<int32_t>(def));
    }
}
template <class T>
QString shown(T v, const QString& pattern)
{
    if (!pattern.isEmpty()) {
        return format_number(static_cast<double>(v), pattern);
    }
    if constexpr (std::is_integral_v<T>) {
        return general_text(static_cast<double>(v));
    } else {
        return general_text(v);
    }
}
}  // namespace field_detail

// One commit of box into var: the text converted with the stored value as fallback ("Type de donnée non
// valide"), checked (no check: any number of the type), stored, shown again (general text, or pattern),
// then after runs (a chart, a derived value, a coupled field). What bind_field runs; also for a window
// that commits a field itself.
template <class T>
void commit_field(QLineEdit* box, T& var, const std::type_identity_t<field_check<T>>& check,
                  const std::function<void()>& after = {}, const QString& pattern = QString())
{
    line_edit_ctrl ctrl(box);
    const field_conv_t<T> v = field_detail::convert(ctrl, box->text(), var);
    var = static_cast<T>(check ? check(ctrl, v, var) : v);
    box->setText(field_detail::shown(var, pattern));
    if (after) {
        after();
    }
}

// Binds box to the member target returns at each commit (nullptr: nothing to commit): commit_field on
// focus loss, and on Enter where asked. The field writes the project: a batch run holds it.
template <class T>
void bind_field(QLineEdit* box, std::type_identity_t<std::function<T*()>> target,
                std::type_identity_t<field_check<T>> check, enter_key enter,
                std::function<void()> after = {}, const QString& pattern = QString())
{
    holds_the_project(box);
    commit_on_focus_out(
        box,
        [box, target, check, after, pattern] {
            if (T* var = target()) {
                commit_field<T>(box, *var, check, after, pattern);
            }
        },
        enter == enter_key::commits);
}

template <class T>
void bind_field(QLineEdit* box, T& var, std::type_identity_t<field_check<T>> check, enter_key enter,
                std::function<void()> after = {},
                const QString& pattern = QString())
{
    bind_field<T>(box, std::function<T*()>([&var] { return &var; }), std::move(check), enter, std::move(after),
                  pattern);
}

// ---- Silent binding: no message, the value limited or kept ----

struct silent_rule {
    const num_domain* domain = nullptr;   // the member's domain, a constant (none: any number)
    std::function<num_domain()> bounds{}; // or bounds that depend on other members, taken at each commit
    bool limit = true;                    // a number outside: limited into the domain, an open bound giving the
                                          // nearest double inside it (else the stored value stays)
    bool bad_text_limits_stored = false;  // a text that is not a number: the stored value, limited, is stored
                                          // again (else the stored value stays as it is)
    double to_stored = 1.0;               // stored = typed * to_stored
    double to_shown = 1.0;                // shown = stored * to_shown
    QString pattern{};                    // display pattern of the shown value; empty: the general text
    std::function<void()> after{};        // runs after the commit (the mass balance, a coupled member)
};

// One silent commit of box into var (what bind_silent runs; also for a window that commits a field itself).
// bind_silent binds box to a member as bind_field does, and marks it as writing the project too.
void commit_silent(QLineEdit* box, double& var, const silent_rule& rule);
void bind_silent(QLineEdit* box, std::function<double*()> target, silent_rule rule, enter_key enter);
void bind_silent(QLineEdit* box, double& var, silent_rule rule, enter_key enter);

class QDateTimeEdit;
// Limits a date picker (in UTC) to the dates whose day counts lie in day_count_domain.
void limit_to_day_counts(QDateTimeEdit* picker);
