#pragma once
// Values for the randomised damaged-file tests: a double drawn around the stored one, at the edges
// of the domains, over the whole exponent range or from raw bits (NaN and infinities included).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>

inline bool all_finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) {
            return false;
        }
    }
    return true;
}

// Half the draws scale the current value by a factor in [-1, 3); a fifth pick one of the edges
// (with a random sign when signed_edges); a fifth a power of ten in [1e-300, 1e300) of either sign;
// the rest raw bit patterns.
inline double random_double(std::mt19937& rng, double current, std::span<const double> edges, bool signed_edges)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double pick = unit(rng);
    if (pick < 0.5) {
        return current * (unit(rng) * 4.0 - 1.0);
    }
    if (pick < 0.7) {
        const double e = edges[rng() % edges.size()];
        return signed_edges ? e * (rng() % 2 ? 1.0 : -1.0) : e;
    }
    if (pick < 0.9) {
        return std::pow(10.0, unit(rng) * 600.0 - 300.0) * (rng() % 2 ? 1.0 : -1.0);
    }
    uint64_t bits = (static_cast<uint64_t>(rng()) << 32) | rng();
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

#include <cstdlib>
#include <string>

// The randomised tests run a short form in every build and a long one launched by hand with
// VESKAN_FUZZ_LONG=1 (more files, longer runs). VESKAN_FUZZ_SHARD=i/n runs the files k with
// k % n == i only (the same draws as the whole run), so that a long run can be spread over processes.
inline bool fuzz_long_run()
{
    const char* v = std::getenv("VESKAN_FUZZ_LONG");
    return v != nullptr && std::string(v) == "1";
}

inline bool fuzz_in_shard(int k)
{
    const char* v = std::getenv("VESKAN_FUZZ_SHARD");
    if (v == nullptr) {
        return true;
    }
    const std::string s(v);
    const auto slash = s.find('/');
    if (slash == std::string::npos) {
        return true;
    }
    const int i = std::atoi(s.substr(0, slash).c_str());
    const int n = std::atoi(s.substr(slash + 1).c_str());
    return n <= 1 || k % n == i;
}
