#include "common/chart_axis_gui.h"

#include "common/format.h"

#include <algorithm>
#include <cmath>

namespace {

// 1, 2, 5 or 10 times the power of ten at or below x: the nearest (round_up false) or the next at
// or above x (round_up true).
double nice_number(double x, bool round_up)
{
    const double z = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / z;
    double n = 10.0;
    if (round_up) {
        n = q <= 1.0 ? 1.0 : (q <= 2.0 ? 2.0 : (q <= 5.0 ? 5.0 : 10.0));
    } else {
        n = q < 1.5 ? 1.0 : (q < 3.0 ? 2.0 : (q < 7.0 ? 5.0 : 10.0));
    }
    return n * z;
}

}  // namespace

void nice_axis_range(double& lo, double& hi, int& intervals)
{
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    if (hi < lo) {
        std::swap(lo, hi);
    }
    if (!(hi - lo > 0.0)) {
        lo -= 0.5;
        hi += 0.5;
    }
    const int wanted = std::max(intervals, 1);
    const double step = nice_number(nice_number(hi - lo, true) / wanted, false);
    const double first = std::floor(lo / step);
    const double last = std::ceil(hi / step);
    intervals = std::max(1, static_cast<int>(std::nearbyint(last - first)));
    lo = first * step;
    hi = last * step;
}

QString tick_pattern(double step, double magnitude)
{
    step = std::fabs(step);
    magnitude = std::fabs(magnitude);
    if (!std::isfinite(step) || !(step > 0.0)) {
        return QStringLiteral("0");
    }
    // Digits after the decimal separator that a multiple of the step needs: a step of 1, 2 or 5 times
    // 10^-d needs d; any other step at most 9.
    auto decimals_of = [](double v) {
        int d = 0;
        while (d < 9 && std::fabs(v * std::pow(10.0, d) - std::nearbyint(v * std::pow(10.0, d))) >
                            1e-6 * v * std::pow(10.0, d)) {
            ++d;
        }
        return d;
    };
    if (step >= 1e6 || step < 1e-4) {
        // Exponent form with the digits that tell the ticks apart: the step's own digits below the
        // leading digit of the largest tick.
        const double lead = std::floor(std::log10(std::max(magnitude, step)));
        const double power = std::pow(10.0, std::floor(std::log10(step)));
        const int d = std::clamp(static_cast<int>(lead - std::floor(std::log10(step))) + decimals_of(step / power), 0, 9);
        return (d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, QLatin1Char('0'))) +
               QStringLiteral("E+00");
    }
    const int d = decimals_of(step);
    return d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, QLatin1Char('0'));
}

number_axis::number_axis(QObject* parent) : QCategoryAxis(parent)
{
    setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
}

void number_axis::set_ticks(double min, double max, int intervals, const QString& pattern)
{
    for (const QString& label : categoriesLabels()) {
        remove(label);
    }
    intervals = std::max(intervals, 1);
    const QString shown =
        pattern.isEmpty() ? tick_pattern((max - min) / intervals, std::max(std::fabs(min), std::fabs(max))) : pattern;
    setRange(min, max);
    setStartValue(min);
    // The first category has no width: its label stands on the lowest value.
    for (int i = 0; i <= intervals; ++i) {
        const double v = i == intervals ? max : min + (max - min) * i / intervals;
        append(format_number(v, shown), v);
    }
}

void number_axis::fit(double lo, double hi, int intervals)
{
    nice_axis_range(lo, hi, intervals);
    set_ticks(lo, hi, intervals);
}
