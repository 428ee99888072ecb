#pragma once
// Qt side of the field commit protocol: a QLineEdit (or any widget with a text) seen as a field_ctrl,
// and the commit of a field when it loses the focus (and on Enter where the window wants it).

#include "common/utilitaires.h"

#include <QPointer>
#include <QWidget>
#include <functional>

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

// Calls commit when field loses the focus (focus moves inside the program; window deactivation and
// popups are ignored) and, when enter_commits, on Enter/Return. While a commit runs (and any message box
// it opens), further commits of any field are ignored; when a commit has moved the focus back to its
// field (a refused value), the focus is given back to that field after the box has closed.
// The filter is a child of field and ends with it.
void commit_on_focus_out(QWidget* field, std::function<void()> commit, bool enter_commits);

// True while a commit started by commit_on_focus_out is running.
bool field_commit_in_progress();

class QDateTimeEdit;
// Limits a date picker (in UTC) to the dates whose day counts lie in day_count_domain.
void limit_to_day_counts(QDateTimeEdit* picker);
