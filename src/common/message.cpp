/*
 * Keeps one process-wide handler in a function-local static that is created on first use. Every
 * show_message call goes through a copy of it, and a default answer is returned when no handler is
 * installed.
 */
#include "common/message.h"

#include <utility>

namespace {
message_handler& current_handler()
{
    static message_handler h;
    return h;
}
}  // namespace

msg_result show_message(const QString& text, msg_icon icon, msg_buttons buttons, const QString& title,
                        msg_default default_button)
{
    const QString shown_title = title.isEmpty() ? app_title : title;
    // Copy: a handler may install another one while it runs.
    message_handler h = current_handler();
    if (!h) {
        return (buttons == msg_buttons::yes_no || buttons == msg_buttons::yes_no_cancel) ? msg_result::yes
                                                                                        : msg_result::ok;
    }
    return h(text, icon, buttons, shown_title, default_button);
}

message_handler set_message_handler(message_handler h)
{
    // std::exchange stores h and hands back the previous handler in one step.
    return std::exchange(current_handler(), std::move(h));
}
