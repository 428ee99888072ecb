#pragma once
// Domain of one model parameter: the values a field accepts and a project file may bring in.
// Bounds are absent when infinite; each present bound is inclusive or not. A domain may also ask
// for whole numbers or for one value of a list. Every domain holds finite numbers only.

#include <cmath>
#include <limits>

struct num_domain {
    static constexpr double none = std::numeric_limits<double>::infinity();

    double vmin = -none;
    bool incl_min = true;
    double vmax = none;
    bool incl_max = true;
    bool single = false;               // bounds typed as singles: their texts keep 7 digits
    bool whole = false;                // whole numbers only
    const double* allowed = nullptr;   // when set, the value is one of allowed[0 .. allowed_count - 1]
    int allowed_count = 0;

    constexpr bool has_min() const { return vmin != -none; }
    constexpr bool has_max() const { return vmax != none; }

    bool contains(double v) const
    {
        if (!std::isfinite(v) || v < vmin || v > vmax || (v == vmin && !incl_min) || (v == vmax && !incl_max)) {
            return false;
        }
        if (whole && v != std::floor(v)) {
            return false;
        }
        if (allowed) {
            for (int i = 0; i < allowed_count; ++i) {
                if (allowed[i] == v) {
                    return true;
                }
            }
            return false;
        }
        return true;
    }
    // Limits of a silent limiter into the domain: a bound, or the nearest double inside an open bound.
    double clamp_min() const { return incl_min ? vmin : std::nextafter(vmin, none); }
    double clamp_max() const { return incl_max ? vmax : std::nextafter(vmax, -none); }
};

constexpr num_domain dom_range(double vmin, bool incl_min, double vmax, bool incl_max)
{
    num_domain d;
    d.vmin = vmin;
    d.incl_min = incl_min;
    d.vmax = vmax;
    d.incl_max = incl_max;
    return d;
}
constexpr num_domain dom_min(double vmin, bool incl)
{
    return dom_range(vmin, incl, num_domain::none, true);
}
constexpr num_domain dom_any()
{
    return num_domain{};
}
// Bounds typed as singles (0.05f): compared at the single's exact value and shown in 7 digits.
constexpr num_domain dom_single_range(float vmin, bool incl_min, float vmax, bool incl_max)
{
    num_domain d = dom_range(vmin, incl_min, vmax, incl_max);
    d.single = true;
    return d;
}
constexpr num_domain dom_whole(double vmin, bool incl_min, double vmax, bool incl_max)
{
    num_domain d = dom_range(vmin, incl_min, vmax, incl_max);
    d.whole = true;
    return d;
}
template <int N>
constexpr num_domain dom_list(const double (&values)[N])
{
    num_domain d;
    d.allowed = values;
    d.allowed_count = N;
    return d;
}
