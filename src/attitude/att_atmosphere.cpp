#include "attitude/att_atmosphere.h"

#include "common/constants.h"
#include "common/math_angles.h"
#include "common/message.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

constexpr int flux_first_year = 1991;
constexpr int flux_last_year = 2007;
constexpr int flux_records = (flux_last_year - flux_first_year + 1) * 12;
constexpr int flux_record_len = 15;              // [byte]
constexpr double density_below_table = 3.43e-6;  // [10 kg/m3] value taken under 100 km
constexpr double table_floor_alt = 100.0;        // [km]
constexpr double table_ceiling_alt = 2500.0;     // [km]
constexpr double kp_index = 0.0;                 // [-] planetary geomagnetic index, held quiet
// Least time between two looks at a data file's size and modification time during a run.
constexpr std::chrono::milliseconds recheck_period{500};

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

bool parse_density_row(QByteArray line, atm_density_row& row)
{
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return field_value(line, 0, 4, row.alt) && field_value(line, 5, 8, row.rho[0]) &&
           field_value(line, 14, 8, row.rho[1]) && field_value(line, 23, 8, row.rho[2]);
}

// Size and modification time of a file; a missing file has exists false.
struct file_stamp {
    bool exists = false;
    std::uintmax_t size = 0;                  // [byte]
    std::filesystem::file_time_type mtime{};  // modification time
    bool operator==(const file_stamp&) const = default;
};

file_stamp stamp_of(const QString& path)
{
    const std::filesystem::path p(QFile::encodeName(path).toStdString());
    std::error_code ec;
    file_stamp s;
    if (!std::filesystem::is_regular_file(p, ec) || ec) return s;
    s.size = std::filesystem::file_size(p, ec);
    if (ec) return file_stamp{};
    s.mtime = std::filesystem::last_write_time(p, ec);
    if (ec) return file_stamp{};
    s.exists = true;
    return s;
}

// The table of one data file, read at its first use and read again when the file's size or
// modification time has changed. The file is looked at again on a change of folder, at the start of
// a run, and otherwise at most once per recheck_period, so that a step costs no file access.
template <class Table>
class data_file_cache {
public:
    using loader_fn = bool (*)(const QString&, Table&);
    explicit data_file_cache(loader_fn load) : load_(load) {}

    // Table of the file name in folder; nullptr when the file is refused.
    const Table* get(const QString& folder, const QString& name)
    {
        if (!same_text(folder, folder_) || !same_text(name, name_)) {
            folder_ = folder;
            name_ = name;
            path_ = folder + QLatin1Char('/') + name;
            read(std::chrono::steady_clock::now(), stamp_of(path_));
        } else if (stale_ || --clock_countdown_ <= 0) {
            // The clock itself is read only every clock_calls uses.
            clock_countdown_ = clock_calls;
            const auto now = std::chrono::steady_clock::now();
            if (stale_ || now - checked_ >= recheck_period) {
                const file_stamp s = stamp_of(path_);
                if (!valid_ || !(s == stamp_)) {
                    read(now, s);
                }
                checked_ = now;
                stale_ = false;
            }
        }
        return valid_ ? &table_ : nullptr;
    }

    // Table of the file at path (folder and name split at the last '/').
    const Table* get(const QString& path)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return get(QStringLiteral("."), path);
        return get(path.left(slash), path.mid(slash + 1));
    }

    void mark_stale() { stale_ = true; }

private:
    // Equal texts; a copy of the same string is recognised without comparing its characters.
    static bool same_text(const QString& a, const QString& b)
    {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }

    void read(std::chrono::steady_clock::time_point now, const file_stamp& s)
    {
        Table t;
        valid_ = s.exists && load_(path_, t);
        table_ = valid_ ? std::move(t) : Table{};
        stamp_ = s;
        checked_ = now;
        stale_ = false;
    }

    loader_fn load_;
    QString folder_, name_, path_;
    file_stamp stamp_;
    std::chrono::steady_clock::time_point checked_{};
    static constexpr int clock_calls = 32;
    int clock_countdown_ = clock_calls;
    bool stale_ = false;
    bool valid_ = false;
    Table table_;
};

data_file_cache<atm_flux_table>& flux_cache()
{
    static data_file_cache<atm_flux_table> cache(load_atm_solar_flux_table);
    return cache;
}

data_file_cache<atm_density_table>& density_cache()
{
    static data_file_cache<atm_density_table> cache(load_atm_density_table);
    return cache;
}

QString g_fault_file;          // first data file found unusable since the last clear
bool g_fault_reported = false;  // its message was shown

void note_data_fault(const QString& name)
{
    if (g_fault_file.isEmpty()) g_fault_file = name;
}

} // namespace

bool load_atm_solar_flux_table(const QString& path, atm_flux_table& table)
{
    QByteArray bytes;
    if (!read_regular_file(path, static_cast<qint64>(flux_records) * flux_record_len, bytes)) return false;
    if (bytes.size() < static_cast<qsizetype>(flux_records) * flux_record_len) return false;
    atm_flux_table t(flux_records, 0.0);
    for (int r = 0; r < flux_records; ++r) {
        const QByteArray rec = bytes.mid(static_cast<qsizetype>(r) * flux_record_len, flux_record_len);
        double& f = t[static_cast<size_t>(r)];
        if (!field_value(rec, 8, 7, f) || !(f >= atm_flux_min && f <= atm_flux_max)) return false;
    }
    table = std::move(t);
    return true;
}

bool load_atm_density_table(const QString& path, atm_density_table& table)
{
    QByteArray bytes;
    if (!read_whole_regular_file(path, atm_density_file_max_bytes, bytes)) return false;
    atm_density_table t;
    bool blank_seen = false;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.trimmed().isEmpty()) {
            blank_seen = true;
            continue;
        }
        atm_density_row row;
        if (blank_seen || !parse_density_row(line, row)) return false;
        if (!t.empty() && !(row.alt > t.back().alt)) return false;
        for (int c = 0; c < 3; ++c) {
            // Above 0, and thinner than the line below: the air thins with height at every temperature.
            if (!(row.rho[c] > 0) || (!t.empty() && !(row.rho[c] < t.back().rho[c]))) return false;
        }
        t.push_back(row);
    }
    if (t.empty() || !(t.front().alt <= atm_table_bottom_alt) || !(t.back().alt >= atm_table_top_alt)) return false;
    table = std::move(t);
    return true;
}

const QString& atm_data_fault()
{
    return g_fault_file;
}

void clear_atm_data_fault()
{
    g_fault_file.clear();
    g_fault_reported = false;
    flux_cache().mark_stale();
    density_cache().mark_stale();
}

bool report_atm_data_fault()
{
    if (g_fault_file.isEmpty()) return false;
    if (!g_fault_reported) {
        g_fault_reported = true;
        show_message(atm_data_fault_text + g_fault_file, msg_icon::critical);
    }
    return true;
}

double compute_atm_solar_flux_sine(const double& jj)
{
    // Eleven-year-like solar cycle of period 36525 days about a mean flux of 135.
    return 135 + 65 * std::sin(2 * pi * (jj - 17712) / 36525);
}

bool read_atm_solar_flux(const QString& path, int year, int month, double& flux)
{
    if (year < flux_first_year || year > flux_last_year || month < 1 || month > 12) return false;
    const atm_flux_table* t = flux_cache().get(path);
    if (t == nullptr) return false;
    flux = (*t)[static_cast<size_t>((year - flux_first_year) * 12 + month - 1)];
    return true;
}

double compute_atm_solar_flux(const double& jj)
{
    int16_t year = 0;
    int16_t month = 0;
    conv_jj_to_year_month(jj, year, month);
    return compute_atm_solar_flux(jj, year, month);
}

double compute_atm_solar_flux(const double& jj, const int16_t& year, const int16_t& month)
{
    if (year < flux_first_year || year > flux_last_year || month < 1 || month > 12) {
        return compute_atm_solar_flux_sine(jj);
    }
    const atm_flux_table* t = flux_cache().get(app_base_path, atm_solar_flux_file);
    if (t == nullptr) {
        note_data_fault(atm_solar_flux_file);
        return compute_atm_solar_flux_sine(jj);
    }
    return (*t)[static_cast<size_t>((year - flux_first_year) * 12 + month - 1)];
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
    if (!(std::fabs(tau) < two_pi)) tau = std::fmod(tau, two_pi);  // fmod leaves a smaller tau as it is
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
    return compute_atm_exo_temperature(held_orb_date_env(jj), lon, lat, alt);
}

double compute_atm_exo_temperature(const orb_date_env& env, const double& lon, const double& lat,
                                   const double& alt)
{
    // Sun's right ascension and declination from its position, hour angle at the satellite from its
    // right ascension lon + Greenwich sidereal angle.
    const double* s = env.sun_pos;
    const double rho = std::sqrt(s[1] * s[1] + s[0] * s[0]);
    const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const double ra = (rho > 0) ? math_atan2(s[1] / rho, s[0] / rho) : 0.0;
    const double decl = (len > 0) ? math_arcsin(std::clamp(s[2] / len, -1.0, 1.0)) : 0.0;
    const double ha = lon + env.sidereal - ra;
    return compute_atm_exo_temperature_kernel(compute_atm_solar_flux(env.t, env.year, env.month), lat, decl, ha,
                                              alt);
}

double lookup_atm_density_in(const atm_density_table& table, const double& t, const double& alt)
{
    // Linear interpolation in altitude between the first two neighbouring rows around alt (the last
    // two rows when none are around it), then linearly in temperature between the 500/1000 K or
    // 1000/2000 K columns (extrapolated beyond them).
    if (!std::isfinite(t) || !std::isfinite(alt)) return 0.0;
    if (alt < table_floor_alt) return density_below_table;
    if (alt >= table_ceiling_alt) return 0.0;
    const size_t n = table.size();
    if (n == 0) return 0.0;

    const int ca = (t <= 1000) ? 0 : 1;
    const int cb = ca + 1;
    // Rows i - 1 and i: the first pair around alt, the last pair when none is. With increasing
    // altitudes that is the first row from the second on whose altitude is not below alt.
    size_t i = n - 1;
    if (n > 1 && alt >= table[0].alt) {
        const auto it = std::lower_bound(table.begin() + 1, table.end(), alt,
                                         [](const atm_density_row& r, double a) { return r.alt < a; });
        if (it != table.end()) i = static_cast<size_t>(it - table.begin());
    }
    const atm_density_row& lo = (n > 1) ? table[i - 1] : table[0];
    double ra = lo.rho[ca], rb = lo.rho[cb];
    if (n > 1 && table[i].alt != lo.alt) {
        const atm_density_row& hi = table[i];
        const double k = (alt - lo.alt) / (hi.alt - lo.alt);
        ra = lo.rho[ca] + (hi.rho[ca] - lo.rho[ca]) * k;
        rb = lo.rho[cb] + (hi.rho[cb] - lo.rho[cb]) * k;
    }
    double rho = (t <= 1000) ? ra + (rb - ra) * (t - 500) / 500 : ra + (rb - ra) * (t - 1000) / 1000;
    // Far below 500 K or above 2000 K the straight line can cross zero: the end column holds there.
    if (!(rho > 0)) rho = (t <= 1000) ? ra : rb;
    return std::isfinite(rho) ? rho : 0.0;
}

double lookup_atm_density_in(const QString& path, const double& t, const double& alt)
{
    const atm_density_table* table = density_cache().get(path);
    if (table == nullptr) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        note_data_fault(path.mid(slash + 1));
        return 0.0;
    }
    return lookup_atm_density_in(*table, t, alt);
}

double lookup_atm_density(const double& t, const double& alt)
{
    const atm_density_table* table = density_cache().get(app_base_path, atm_density_file);
    if (table == nullptr) {
        note_data_fault(atm_density_file);
        return 0.0;
    }
    return lookup_atm_density_in(*table, t, alt);
}
