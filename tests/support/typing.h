#pragma once
// Typing into a text field as the user does: the field's text selected and replaced by the typed one.
// Unlike setText (what the program's own display does), the field then holds a typed text, which its
// commit takes when the field is left if it differs from the text the field last showed.
#include <QLineEdit>
#include <QString>

inline void type_text(QLineEdit* box, const QString& text)
{
    box->selectAll();
    box->insert(text);
}
