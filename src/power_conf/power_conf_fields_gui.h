#pragma once
// Fields of the power configuration whose values enter the rules between parameters (thermal
// stability, cell efficiency, panel cells, absorptivity ageing): the field commits as bind_field
// commits it, and a commit that makes the parameters break a rule is taken back whole (the coupled
// values with it) with the rule's message, the field showing its value again with the focus. A value
// refused outside its range is refused with a range whose values every rule accepts.

#include "common/field_commit_widget.h"
#include "common/message.h"
#include "power/power_domains.h"

#include <cmath>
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

// An end of a field's range that its domain or another field gives.
inline pow_span_end span_end(double value, bool inclusive)
{
    pow_span_end end;
    end.value = value;
    end.inclusive = inclusive;
    return end;
}

// The values of the parameter `member` (a member of the parameters in force) that every rule between
// parameters accepts, between the ends its domain and the other fields give (see pow_rules_span).
inline pow_span accepted_span(const float* member, const pow_span_end& lo, const pow_span_end& hi)
{
    return pow_rules_span(current_pow_params(), [member](pow_params& q) -> float& { return *pow_member_in(q, member); },
                          lo, hi);
}

// The line after a refused range whose end a rule between parameters sets: that rule's message with the
// parameter `member` at `at` (the value refused brought into the domain) when the rule refuses it there, else
// at the first value past the end.
inline QString rule_end_note(const pow_span_end& end, const float* member, float at)
{
    pow_params q = current_pow_params();
    *pow_member_in(q, member) = at;
    QString text = end.text;
    for (const pow_rule_fault& f : pow_rules_faults(q)) {
        if (f.rule == end.rule) {
            text = f.text;
            break;
        }
    }
    return QStringLiteral("La borne ") + general_text(static_cast<float>(end.value)) +
           QStringLiteral(" est celle d'une règle entre paramètres :") + QChar(13) + text;
}

// v brought into the range between two ends: the nearest single the range holds.
inline float into_span(float v, const pow_span_end& lo, const pow_span_end& hi)
{
    const auto lo_f = static_cast<float>(lo.value);
    const auto hi_f = static_cast<float>(hi.value);
    if (v < lo_f || (v == lo_f && !lo.inclusive)) {
        return lo.inclusive ? lo_f : std::nextafter(lo_f, hi_f);
    }
    if (v > hi_f || (v == hi_f && !hi.inclusive)) {
        return hi.inclusive ? hi_f : std::nextafter(hi_f, lo_f);
    }
    return v;
}

// The check of a parameter's domain for a field of a parameter the rules read: a value outside the domain
// is refused with the values every rule accepts within it, and the line of the rule that sets the end it
// passed. For a parameter each rule reads one way (a demand, an efficiency, a current, a mass, a specific
// heat, an initial temperature), so that those values form one range.
inline field_check<float> in_domain_within_rules(const num_domain& d, std::function<float*()> target)
{
    return [d, target](field_ctrl& ctrl, float value, float current) -> double {
        if (d.contains(value)) {
            return value;
        }
        const auto bound = [&d](double b) { return d.single ? loose_num(static_cast<float>(b)) : loose_num(b); };
        const float* member = target();
        if (!member) {
            return check_domain(ctrl, value, d, current);
        }
        const pow_span_end lo = span_end(d.vmin, d.incl_min);
        const pow_span_end hi = span_end(d.vmax, d.incl_max);
        const pow_span s = accepted_span(member, lo, hi);
        const pow_span_end& passed = value < s.lo.value ? s.lo : s.hi;
        const auto end_text = [&bound](const pow_span_end& e) {
            return e.rule != 0 ? loose_num(static_cast<float>(e.value)) : bound(e.value);
        };
        return check_range(ctrl, value, end_text(s.hi), s.hi.inclusive, end_text(s.lo), s.lo.inclusive, current,
                           passed.rule != 0 ? rule_end_note(passed, member, into_span(value, lo, hi)) : QString());
    };
}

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
