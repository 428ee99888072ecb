#pragma once
// Fields of the power configuration whose values enter the rules between parameters (thermal
// stability, cell efficiency, panel cells, absorptivity ageing): the field commits as bind_field
// commits it, and a commit that makes the parameters break a rule is taken back whole (the coupled
// values with it) with the rule's message, the field showing its value again with the focus.

#include "common/field_commit_widget.h"
#include "common/message.h"
#include "power/power_domains.h"

#include <memory>
#include <vector>

namespace fields_in_rules_detail {
// The parameters as a commit found them, from its check to its follow-up.
struct commit_start {
    bool taken = false;
    pow_params params;
    std::vector<pow_rule_fault> faults;
};
}  // namespace fields_in_rules_detail

template <class T>
void bind_field_in_rules(QLineEdit* box, std::type_identity_t<std::function<T*()>> target,
                         std::type_identity_t<field_check<T>> check, enter_key enter, std::function<void()> after = {},
                         const QString& pattern = QString())
{
    const auto start = std::make_shared<fields_in_rules_detail::commit_start>();
    field_check<T> checked = [start, check](field_ctrl& ctrl, field_conv_t<T> value, T current) -> double {
        start->params = current_pow_params();
        start->faults = pow_rules_faults(start->params);
        start->taken = true;
        return check ? check(ctrl, value, current) : value;
    };
    std::function<void()> then = [start, box, target, after, pattern] {
        if (after) {
            after();
        }
        if (!start->taken) {
            return;
        }
        start->taken = false;
        QString broken;
        if (!pow_rules_added(start->faults, pow_rules_faults(current_pow_params()), &broken)) {
            return;
        }
        restore_pow_params(start->params);
        show_message(broken, msg_icon::exclamation);
        line_edit_ctrl ctrl(box);
        if (T* var = target()) {
            ctrl.set_text(field_detail::shown(*var, pattern));
        }
        ctrl.set_focus();
        if (after) {
            after();
        }
    };
    bind_field<T>(box, std::move(target), std::move(checked), enter, std::move(then), pattern);
}

template <class T>
void bind_field_in_rules(QLineEdit* box, T& var, std::type_identity_t<field_check<T>> check, enter_key enter,
                         std::function<void()> after = {}, const QString& pattern = QString())
{
    bind_field_in_rules<T>(box, std::function<T*()>([&var] { return &var; }), std::move(check), enter,
                           std::move(after), pattern);
}
