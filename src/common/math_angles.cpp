/*
 * Out-of-line scalar helpers: the fractional part, the square, a real modulo whose negative branch
 * lifts x into (0, m], and quadrant-aware or domain-clamped inverse trigonometric functions built
 * from std::atan alone.
 */
#include "common/math_angles.h"

#include "common/constants.h"

#include <cmath>

double orb_frac(const double& x)
{
    return x - std::floor(x);
}

double math_square(const double& x)
{
    return x * x;
}

double math_modulo(const double& x, const double& m)
{
    if (x > 0) {
        return x - std::floor(std::fabs(x) / m) * m;
    }
    if (x < 0) {
        // Adds back whole multiples of m: x = -30, m = 360 gives 360 - 30 + 0 = 330, and x = -360
        // gives 360 - 360 + 360 = 360.
        return m + x + std::floor(std::fabs(x) / m) * m;
    }
    return 0.0;
}

double orb_atan2_var(const double& y, const double& x)
{
    if (std::fabs(x) > 1e-10) {
        if (x >= 0) {
            return std::atan(y / x);
        }
        return (y >= 0) ? std::atan(y / x) + pi : std::atan(y / x) - pi;
    }
    return (y >= 0) ? half_pi : -half_pi;
}

double math_arccos(const double& x)
{
    // Outside the open interval the formula has no value: the nearest end of the range stands in.
    if (x >= 1.0) {
        return 0.0;
    }
    if (x <= -1.0) {
        return pi;
    }
    return half_pi + std::atan(-x / std::sqrt(1.0 - x * x));
}

double math_arcsin(const double& x)
{
    if (x == -1.0) {
        return -half_pi;
    }
    if (x == 1.0) {
        return half_pi;
    }
    if (x > 1.0) {
        return half_pi;
    }
    if (x < -1.0) {
        return -half_pi;
    }
    return std::atan(x / std::sqrt(1.0 - x * x));
}

