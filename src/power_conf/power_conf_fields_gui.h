#pragma once
// Fields of the power configuration whose values enter the rules between parameters (thermal
// stability, cell efficiency, panel cells, absorptivity ageing): the field commits as bind_field
// commits it, and a commit that makes the parameters break a rule is taken back whole (the coupled
// values with it) with the rule's message, the field showing its value again with the focus.

#include "common/field_commit_widget.h"
#include "common/message.h"
#include "power/power_domains.h"

template <class T>
void bind_field_in_rules(QLineEdit* box, std::type_identity_t<std::function<T*()>> target,
                         std::type_identity_t<field_check<T>> check, enter_key enter, std::function<void()> after = {},
                         const QString& pattern = QString())
{
    commit_on_focus_out(
        box,
        [box, target, check, after, pattern] {
            T* var = target();
            if (!var) {
                return;
            }
            const QString broken = pow_change_within_rules([&] { commit_field<T>(box, *var, check, after, pattern); });
            if (broken.isEmpty()) {
                return;
            }
            show_message(broken, msg_icon::exclamation);
            line_edit_ctrl ctrl(box);
            ctrl.set_text(field_detail::shown(*var, pattern));
            ctrl.set_focus();
            if (after) {
                after();
            }
        },
        enter == enter_key::commits);
}

template <class T>
void bind_field_in_rules(QLineEdit* box, T& var, std::type_identity_t<field_check<T>> check, enter_key enter,
                         std::function<void()> after = {}, const QString& pattern = QString())
{
    bind_field_in_rules<T>(box, std::function<T*()>([&var] { return &var; }), std::move(check), enter,
                           std::move(after), pattern);
}
