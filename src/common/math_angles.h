#pragma once
// Scalar helpers of the models: fractional part, square, value comparison, real modulo and the two families of inverse
// trigonometric functions (module math; orb_frac and orb_atan2_var belong to the orbit code but live
// here with their siblings). Angles in radians. The two families differ at the edges of their domains
// and are not interchangeable: each caller uses its own member.

#include "common/constants.h"

#include <cmath>
#include <cstdint>
#include <limits>

// x minus the largest whole number not above x, in [0, 1).
double orb_frac(const double& x);

// x * x.
double math_square(const double& x);

// The same value, the sign of a zero included (a NaN is never the same): how a value a driver keeps from
// step to step compares the inputs it was formed from with those of the step.
template <class T>
inline bool same_value(T kept, T now)
{
    return kept == now && std::signbit(kept) == std::signbit(now);
}

// Real modulo for m > 0: [0, m) for x > 0, (0, m] for x < 0 (-360 mod 360 is 360), 0 for x = 0.
double math_modulo(const double& x, const double& m);

// First family.
// Angle of (x, y) in (-pi/2, 3pi/2]; an exact x = 0 gives pi/2 for y > 0, 3pi/2 for y <= 0.
inline double math_atan2(const double& y, const double& x)
{
    if (x > 0) {
        return std::atan(y / x);
    }
    if (x < 0) {
        return std::atan(y / x) + pi;
    }
    return (y > 0) ? half_pi : three_half_pi;
}

// Arc cosine in (0, pi) for -1 < x < 1; +-1 and beyond give 0 or pi (never NaN).
double math_arccos(const double& x);
// Arc sine in [-pi/2, pi/2] for -1 <= x <= 1; beyond, +-pi/2 (never NaN).
double math_arcsin(const double& x);

// Second family.
// Angle of (x, y) in (-pi, pi]; |x| <= 1e-10 counts as zero: +pi/2 for y >= 0, -pi/2 for y < 0.
double orb_atan2_var(const double& y, const double& x);
// Arc cosine in [0, pi]: exactly 1 gives 0, exactly -1 gives pi, up to about 1 + 5e-11 in magnitude
// still defined; beyond, 0 or pi (never NaN).
inline double math_arccos_var(const double& x)
{
    if (x == 1.0) {
        return 0.0;
    }
    if (x == -1.0) {
        return pi;
    }
    const double s = 1.0000000001 - x * x;
    if (!(s > 0.0)) {
        return (x > 0) ? 0.0 : pi;
    }
    return half_pi + std::atan(-x / std::sqrt(s));
}

// a = math_arccos_var(x) and b = math_arccos_var(-x), the angles of a direction with a surface normal
// and with the opposite normal, for one arc tangent: inside the domain they are pi/2 + t and pi/2 - t
// (the arc tangent is odd).
inline void math_arccos_var_pair(const double& x, double& a, double& b)
{
    if (x == 1.0 || x == -1.0) {
        a = math_arccos_var(x);
        b = math_arccos_var(-x);
        return;
    }
    const double s = 1.0000000001 - x * x;
    if (!(s > 0.0)) {
        a = (x > 0) ? 0.0 : pi;
        b = (-x > 0) ? 0.0 : pi;
        return;
    }
    const double t = std::atan(-x / std::sqrt(s));
    a = half_pi + t;
    b = half_pi - t;
}

// Arc sine in (-pi/2, pi/2) for -1 < x < 1; +-1 and beyond give +-pi/2 (never NaN).
inline double math_arcsin_var(const double& x)
{
    if (x >= 1.0) {
        return half_pi;
    }
    if (x <= -1.0) {
        return -half_pi;
    }
    return std::atan(x / std::sqrt(1.0 - x * x));
}
