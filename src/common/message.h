#pragma once
// The one message-box function of the program. Core code calls show_message(); the GUI installs a
// handler that shows a modal box, tests install their own to capture the text and answer it.

#include <QString>
#include <functional>

enum class msg_icon { none, critical, exclamation, question, information };
enum class msg_buttons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class msg_result { ok, cancel, yes, no };
// The button that Enter presses, counted in the order the box shows them (Yes, No, Cancel; OK, Cancel).
enum class msg_default { first, second, third };

using message_handler = std::function<msg_result(const QString& text, msg_icon icon, msg_buttons buttons,
                                                 const QString& title, msg_default default_button)>;

// Title of every box shown without a title of its own.
inline const QString app_title = QStringLiteral("VESKAN");

// The words of a project writer (energy, attitude) that could not write its file; the reason, naming the
// file, follows on the next line.
inline const QString project_write_failure =
    QStringLiteral("Erreur d'écriture.") + QChar(13) + QStringLiteral(" Impossible d'enregistrer la configuration !!");

// Shows a message through the installed handler; an empty title becomes the application title.
// default_button names the button Enter presses (a number beyond the box's buttons means the first).
// Without a handler nothing is shown and the answer is ok (yes for yes/no boxes).
msg_result show_message(const QString& text, msg_icon icon = msg_icon::none,
                        msg_buttons buttons = msg_buttons::ok, const QString& title = QString(),
                        msg_default default_button = msg_default::first);

// Installs h (an empty function removes the handler); returns the handler it replaces.
message_handler set_message_handler(message_handler h);
