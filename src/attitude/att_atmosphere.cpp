#include "attitude/att_atmosphere.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

constexpr int flux_first_year = 1991;
constexpr int flux_last_year = 2007;
constexpr int flux_record_len = 15;           // [byte]
constexpr double density_below_table = 3.43e-6;  // [10 kg/m3] value taken under 100 km
constexpr double table_floor_alt = 100.0;     // [km]
constexpr double table_ceiling_alt = 2500.0;  // [km]
constexpr double kp_index = 0.0;              // [-] planetary geomagnetic index, held quiet

QString data_path(const QString& name) { return app_base_path + QLatin1Char('/') + name; }

// Decimal number of the characters [from, from + len) of a line, blanks around it allowed.
bool field_value(const QByteArray& line, int from, int len, double& v)
{
    if (line.size() <= from) return false;
    bool ok = false;
    const double x = line.mid(from, len).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(x)) return false;
    v = x;
    return true;
}

struct density_row {
    double alt = 0.0;      // [km]
    double rho[3] = {};    // [10 kg/m3] at 500 K, 1000 K, 2000 K
};

bool parse_density_row(QByteArray line, density_row& row)
{
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return field_value(line, 0, 4, row.alt) && field_value(line, 5, 8, row.rho[0]) &&
           field_value(line, 14, 8, row.rho[1]) && field_value(line, 23, 8, row.rho[2]);
}

} // namespace

double compute_atm_solar_flux_sine(const double& jj)
{
    // Eleven-year-like solar cycle of period 36525 days about a mean flux of 135.
    return 135 + 65 * std::sin(2 * pi * (jj - 17712) / 36525);
}

bool read_atm_solar_flux(const QString& path, int year, int month, double& flux)
{
    if (year < flux_first_year || year > flux_last_year || month < 1 || month > 12) return false;
    const qint64 rec = static_cast<qint64>(year - flux_first_year) * 12 + month;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() < rec * flux_record_len || !f.seek((rec - 1) * flux_record_len)) return false;
    const QByteArray r = f.read(flux_record_len);
    if (r.size() != flux_record_len) return false;
    return field_value(r, 8, 7, flux);
}

double compute_atm_solar_flux(const double& jj)
{
    date_rec d;
    conv_jj_to_date(jj, d);
    double flux = 0.0;
    if (read_atm_solar_flux(data_path(atm_solar_flux_file), d.year, d.month, flux)) return flux;
    return compute_atm_solar_flux_sine(jj);
}

double compute_atm_exo_temperature_kernel(const double& flux, const double& lat, const double& decl,
                                          const double& ha, const double& alt)
{
    // Jacchia diurnal bulge: night minimum Tc = 379 + 3.24 F, raised towards the bulge centre
    // (lagging the Sun by 37 deg) by Tl = Tc (1 + R sin^m theta)(1 + R (cos^m eta - sin^m theta)
    // / (1 + R sin^m theta) cos^n(tau / 2)), R = 0.3, m = 2.2, n = 3, plus the geomagnetic term.
    constexpr double r_amp = 0.3, m_exp = 2.2, n_exp = 3.0;
    const double eta = std::fabs(lat - decl) / 2;
    const double theta = std::fabs(lat + decl) / 2;
    double tau = ha - 0.6457718232379013 + 0.10471975511965967 * std::sin(ha + 0.750491578357561);
    tau = std::fmod(tau, two_pi);
    if (tau > pi) tau -= two_pi;
    if (tau <= -pi) tau += two_pi;

    const double tc = 379 + 3.24 * flux;
    const double sin_m = std::pow(std::max(0.0, std::sin(theta)), m_exp);
    const double cos_m = std::pow(std::max(0.0, std::cos(eta)), m_exp);
    const double cos_n = std::pow(std::max(0.0, std::cos(tau / 2)), n_exp);
    const double tl = tc * (1 + r_amp * sin_m) * (1 + r_amp * (cos_m - sin_m) / (1 + r_amp * sin_m) * cos_n);
    if (alt < 200) return tl + 14 * kp_index + 0.02 * std::exp(kp_index);
    return tl + 28 * kp_index + 0.03 * std::exp(kp_index);
}

double compute_atm_exo_temperature(const double& jj, const double& lon, const double& lat, const double& alt)
{
    // Sun's right ascension and declination from sun_pos, hour angle at the satellite from its
    // right ascension lon + Greenwich sidereal angle.
    const double* s = g_orb_state.sun_pos;
    const double rho = std::sqrt(s[1] * s[1] + s[0] * s[0]);
    const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const double ra = (rho > 0) ? math_atan2(s[1] / rho, s[0] / rho) : 0.0;
    const double decl = (len > 0) ? math_arcsin(std::clamp(s[2] / len, -1.0, 1.0)) : 0.0;
    const double ha = lon + compute_orb_sidereal_angle(jj) - ra;
    return compute_atm_exo_temperature_kernel(compute_atm_solar_flux(jj), lat, decl, ha, alt);
}

double lookup_atm_density_in(const QString& path, const double& t, const double& alt)
{
    // Linear interpolation in altitude between the two table rows around alt, then linearly in
    // temperature between the 500/1000 K or 1000/2000 K columns (extrapolated beyond them).
    if (!std::isfinite(t) || !std::isfinite(alt)) return 0.0;
    if (alt < table_floor_alt) return density_below_table;
    if (alt >= table_ceiling_alt) return 0.0;

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0.0;
    density_row lo, hi;
    if (!parse_density_row(f.readLine(), lo)) return 0.0;
    const int ca = (t <= 1000) ? 0 : 1;
    const int cb = ca + 1;
    bool have_hi = false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.trimmed().isEmpty()) break;
        density_row row;
        if (!parse_density_row(line, row)) return 0.0;
        if (have_hi) lo = hi;
        hi = row;
        have_hi = true;
        if (lo.alt <= alt && alt <= hi.alt) break;
    }
    double ra = lo.rho[ca], rb = lo.rho[cb];
    if (have_hi && hi.alt != lo.alt) {
        const double k = (alt - lo.alt) / (hi.alt - lo.alt);
        ra = lo.rho[ca] + (hi.rho[ca] - lo.rho[ca]) * k;
        rb = lo.rho[cb] + (hi.rho[cb] - lo.rho[cb]) * k;
    }
    const double rho = (t <= 1000) ? ra + (rb - ra) * (t - 500) / 500 : ra + (rb - ra) * (t - 1000) / 1000;
    return std::isfinite(rho) ? rho : 0.0;
}

double lookup_atm_density(const double& t, const double& alt)
{
    return lookup_atm_density_in(data_path(atm_density_file), t, alt);
}
