#pragma once
// Captures the program's messages in a test: while started, every box the program shows is recorded
// in this list and answered, without a window; stop() (or the end of the capture) puts the replaced
// handler back.
#include "common/message.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct captured_message {
    QString text;
    msg_icon icon;
    msg_buttons buttons;
    QString title;  // as handed to the handler: the application title for a box without its own
    msg_default default_button = msg_default::first;  // the button Enter presses
};

class message_capture : public QList<captured_message> {
public:
    QList<msg_result> answers;                // answers given in order; ok once the list is empty
    std::optional<msg_buttons> answered_kind;  // when set, only boxes of this kind take an answer
    std::function<void(const captured_message&)> on_message;  // runs while the box is "open"

    message_capture() = default;
    message_capture(const message_capture&) = delete;
    message_capture& operator=(const message_capture&) = delete;
    ~message_capture() { stop(); }

    void start()
    {
        if (started_) {
            return;
        }
        previous_ = set_message_handler([this](const QString& text, msg_icon icon, msg_buttons buttons,
                                               const QString& title, msg_default default_button) {
            append({text, icon, buttons, title, default_button});
            if (on_message) {
                on_message(last());
            }
            const bool takes_answer = !answered_kind || *answered_kind == buttons;
            return (takes_answer && !answers.isEmpty()) ? answers.takeFirst() : msg_result::ok;
        });
        started_ = true;
    }

    void stop()
    {
        if (started_) {
            set_message_handler(previous_);
            previous_ = nullptr;
            started_ = false;
        }
    }

private:
    message_handler previous_;
    bool started_ = false;
};
