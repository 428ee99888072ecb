#include "power/power_env.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_records.h"

namespace {

// Earth radius of the power models' eclipse, view factor and angular radius (km).
constexpr double earth_radius_km = 6378.137;
// Altitude (km) the view-factor fit takes at or below the surface, where its logarithm has no value.
constexpr double view_factor_surface_altitude_km = 1.0;

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

// Horizontal part sqrt(1 - z^2) of a unit vector, 0 when |z| >= 1.
double horizontal_part(double z) { return std::fabs(z) < 1.0 ? std::sqrt(1.0 - z * z) : 0.0; }

// Parabola a i^2 + b i + c of the cell response between the divergence and maximum incidences.
struct response_parabola {
    double i_div, i_max, a, b, c;
    bool valid;  // false when the maximum incidence does not exceed the divergence incidence
};

response_parabola make_response_parabola(float div_deg, float max_deg)
{
    response_parabola p{};
    p.i_div = div_deg * deg_to_rad;
    p.i_max = max_deg * deg_to_rad;
    const double s = std::sin(p.i_div);
    const double k = std::cos(p.i_div);
    const double w = p.i_max - p.i_div;
    p.valid = w > 0.0;
    if (p.valid) {
        p.a = (s * w - k) / (w * w);
        p.b = -s - 2.0 * p.a * p.i_div;
        p.c = -p.a * p.i_max * p.i_max - p.i_max * p.b;
    }
    return p;
}

// The parabola depends on the two incidences of the cell record only: it is formed again when one of
// them changes.
const response_parabola& cell_response_parabola()
{
    static float div_deg = 0.0f;
    static float max_deg = 0.0f;
    static bool formed = false;
    static response_parabola p{};
    const float d = g_cel.cel_incidence_div;
    const float m = g_cel.cel_incidence_max;
    if (!formed || std::bit_cast<uint32_t>(d) != std::bit_cast<uint32_t>(div_deg) ||
        std::bit_cast<uint32_t>(m) != std::bit_cast<uint32_t>(max_deg)) {
        p = make_response_parabola(d, m);
        div_deg = d;
        max_deg = m;
        formed = true;
    }
    return p;
}

// Angle between the normal of elevation sine st and cosine ct and azimuth phi, and a direction given
// by its z, horizontal part and azimuth.
inline double incidence_sc(double st, double ct, double phi, double z, double h, double az)
{
    return math_arccos_var(st * z + h * ct * std::cos(az - phi));
}

// Angle between the normal (theta, phi) and a direction given by its z, horizontal part and azimuth.
double incidence(double theta, double phi, double z, double h, double az)
{
    return incidence_sc(std::sin(theta), std::cos(theta), phi, z, h, az);
}

// Sine and cosine of normal elevations, kept by slot: the models ask for the few elevations of their
// surfaces (panel angle, its back, the body faces) several times in a step.
class elevation_trig {
public:
    void get(double theta, double& st, double& ct)
    {
        const uint64_t k = std::bit_cast<uint64_t>(theta);
        slot& s = slots_[(k * 0x9E3779B97F4A7C15ULL) >> 61];
        if (!s.formed || s.theta != k) {
            s.st = std::sin(theta);
            s.ct = std::cos(theta);
            s.theta = k;
            s.formed = true;
        }
        st = s.st;
        ct = s.ct;
    }

private:
    struct slot {
        uint64_t theta = 0;
        double st = 0.0;
        double ct = 0.0;
        bool formed = false;
    };
    slot slots_[8];
};

elevation_trig g_elevation_trig;

// cos(az - phi) of a direction azimuth az and a normal azimuth phi, kept by slot for the few normal
// azimuths of the models' surfaces (the direction azimuths change from step to step, the Earth's
// seldom).
class direction_cosines {
public:
    double get(double az, double phi)
    {
        const uint64_t ka = std::bit_cast<uint64_t>(az);
        const uint64_t kp = std::bit_cast<uint64_t>(phi);
        slot& s = slots_[(kp >> 50) & 7];
        if (s.formed && s.az == ka && s.phi == kp)
            return s.value;
        s.value = std::cos(az - phi);
        s.az = ka;
        s.phi = kp;
        s.formed = true;
        return s.value;
    }

private:
    struct slot {
        uint64_t az = 0;
        uint64_t phi = 0;
        double value = 0.0;
        bool formed = false;
    };
    slot slots_[8];
};

direction_cosines g_sun_cosines;
direction_cosines g_earth_cosines;

// Sun and Earth incidences of one surface normal. The Sun incidence and its cosine are formed when
// first asked for: in eclipse, or with the Sun well behind the surface, the cosine-law flux is 0
// whatever they are.
struct normal_incidences {
    double cos_sun;    // [-] st z + h ct cos(az - phi) of the Sun direction, the cosine i_sun is taken of
    double i_earth;    // [rad] angle between the normal and the nadir direction
    double i_sun;      // [rad] angle between the normal and the Sun direction, once formed
    double cos_i_sun;  // [-] cos(i_sun), once formed
    bool i_sun_formed;
    bool cos_i_sun_formed;

    double sun_incidence()
    {
        if (!i_sun_formed) {
            i_sun = math_arccos_var(cos_sun);
            i_sun_formed = true;
        }
        return i_sun;
    }
    double cos_sun_incidence()
    {
        if (!cos_i_sun_formed) {
            cos_i_sun = std::cos(sun_incidence());
            cos_i_sun_formed = true;
        }
        return cos_i_sun;
    }
};

// The incidences of the last two normals, with the directions they were taken against. The panel
// normals are met several times in a step (pointing, array power, thermal model) while the directions
// stay the same.
class incidence_memo {
public:
    // The kept incidences of the normal against the present directions, or nullptr.
    normal_incidences* find(double st, double ct, double phi)
    {
        const env_state_rec& e = g_env_state;
        const uint64_t ks = std::bit_cast<uint64_t>(st);
        const uint64_t kc = std::bit_cast<uint64_t>(ct);
        const uint64_t kp = std::bit_cast<uint64_t>(phi);
        for (int n = 0; n < 2; ++n) {
            entry& m = entries_[n];
            if (m.formed && m.st == ks && m.ct == kc && m.phi == kp && same_directions(m, e))
                return &m.value;
        }
        return nullptr;
    }

    normal_incidences& get(double st, double ct, double phi)
    {
        normal_incidences* found = find(st, ct, phi);
        if (found != nullptr)
            return *found;
        const env_state_rec& e = g_env_state;
        normal_incidences v{};
        v.cos_sun = st * e.env_sun_z + e.env_sun_h * ct * g_sun_cosines.get(e.env_sun_az, phi);
        v.i_earth =
            math_arccos_var(st * e.env_earth_z + e.env_earth_h * ct * g_earth_cosines.get(e.env_earth_az, phi));
        return keep(st, ct, phi, v);
    }

    // Keeps v as the incidences of the normal against the present directions.
    normal_incidences& keep(double st, double ct, double phi, const normal_incidences& v)
    {
        const env_state_rec& e = g_env_state;
        entry& m = entries_[next_];
        next_ = 1 - next_;
        m.st = std::bit_cast<uint64_t>(st);
        m.ct = std::bit_cast<uint64_t>(ct);
        m.phi = std::bit_cast<uint64_t>(phi);
        m.dir[0] = e.env_sun_z;
        m.dir[1] = e.env_sun_h;
        m.dir[2] = e.env_sun_az;
        m.dir[3] = e.env_earth_z;
        m.dir[4] = e.env_earth_h;
        m.dir[5] = e.env_earth_az;
        m.formed = true;
        m.value = v;
        return m.value;
    }

private:
    struct entry {
        uint64_t st = 0, ct = 0, phi = 0;
        double dir[6] = {};  // sun z, h, az, earth z, h, az as taken
        normal_incidences value{};
        bool formed = false;
    };

    static bool same_directions(const entry& m, const env_state_rec& e)
    {
        const uint64_t d = (std::bit_cast<uint64_t>(m.dir[0]) ^ std::bit_cast<uint64_t>(e.env_sun_z)) |
                           (std::bit_cast<uint64_t>(m.dir[1]) ^ std::bit_cast<uint64_t>(e.env_sun_h)) |
                           (std::bit_cast<uint64_t>(m.dir[2]) ^ std::bit_cast<uint64_t>(e.env_sun_az)) |
                           (std::bit_cast<uint64_t>(m.dir[3]) ^ std::bit_cast<uint64_t>(e.env_earth_z)) |
                           (std::bit_cast<uint64_t>(m.dir[4]) ^ std::bit_cast<uint64_t>(e.env_earth_h)) |
                           (std::bit_cast<uint64_t>(m.dir[5]) ^ std::bit_cast<uint64_t>(e.env_earth_az));
        return d == 0;
    }

    entry entries_[2];
    int next_ = 0;
};

incidence_memo g_incidences;

// Direct solar flux by the cosine law, c the cosine of the Sun incidence; 0 in eclipse.
double sun_cos_flux_from_cos(double c)
{
    const env_state_rec& e = g_env_state;
    if (e.env_eclipse != 0 || c <= 0.0)
        return 0.0;
    return e.env_solar_flux * c;
}

// Terms of the Earth view factor that depend on the satellite position only: the Earth angular
// radius rho, the scale K(rho) and ln(altitude). Formed again when the position changes.
struct view_factor_terms {
    double rho;   // [rad] Earth angular radius
    double k;     // [-] scale K(rho)
    double ln_h;  // [ln km] logarithm of the altitude
};

const view_factor_terms& earth_view_factor_terms()
{
    static uint64_t pos_bits[3] = {};
    static bool formed = false;
    static view_factor_terms v{};
    const double* pos = g_orb_state.orb_pos;
    const uint64_t b0 = std::bit_cast<uint64_t>(pos[0]);
    const uint64_t b1 = std::bit_cast<uint64_t>(pos[1]);
    const uint64_t b2 = std::bit_cast<uint64_t>(pos[2]);
    if (formed && b0 == pos_bits[0] && b1 == pos_bits[1] && b2 == pos_bits[2])
        return v;
    const double r = mat_norm(pos);
    v.rho = finite_or_zero(math_arcsin_var(earth_radius_km / r));
    v.k = (0.664 + 0.521 * v.rho - 0.203 * v.rho * v.rho) * std::sin(v.rho) * std::sin(v.rho);
    double h = r - earth_radius_km;
    if (!(h > 0.0))
        h = view_factor_surface_altitude_km;
    v.ln_h = std::log(h);
    pos_bits[0] = b0;
    pos_bits[1] = b1;
    pos_bits[2] = b2;
    formed = true;
    return v;
}

}  // namespace

namespace {

// Inertial -> orbit-plane rotation of the present elements (node, inclination and the epoch that refers
// the node to 1950), formed again when one of them changes.
const orb_inertial_to_plane_rot& plane_rotation()
{
    static uint64_t key[4] = {};
    static bool formed = false;
    static orb_inertial_to_plane_rot r{};
    const uint64_t k0 = std::bit_cast<uint64_t>(g_orb.orb_raan);
    const uint64_t k1 = std::bit_cast<uint64_t>(g_orb.orb_inclination);
    const uint64_t k2 = std::bit_cast<uint64_t>(g_orb.orb_epoch_day);
    const uint64_t k3 = static_cast<uint64_t>(g_orb.orb_epoch_year);
    if (!formed || k0 != key[0] || k1 != key[1] || k2 != key[2] || k3 != key[3]) {
        r = prepare_orb_inertial_to_plane(g_orb.orb_raan, g_orb.orb_inclination);
        key[0] = k0;
        key[1] = k1;
        key[2] = k2;
        key[3] = k3;
        formed = true;
    }
    return r;
}

// Local -> body rotation of the pointing angles [deg], formed again when one of them changes.
const att_to_body_rot& body_rotation(double yaw_deg, double pitch_deg, double roll_deg)
{
    static uint64_t key[3] = {};
    static bool formed = false;
    static att_to_body_rot r{};
    const uint64_t k0 = std::bit_cast<uint64_t>(yaw_deg);
    const uint64_t k1 = std::bit_cast<uint64_t>(pitch_deg);
    const uint64_t k2 = std::bit_cast<uint64_t>(roll_deg);
    if (!formed || k0 != key[0] || k1 != key[1] || k2 != key[2]) {
        r = prepare_att_to_body(yaw_deg, pitch_deg, roll_deg);
        key[0] = k0;
        key[1] = k1;
        key[2] = k2;
        formed = true;
    }
    return r;
}

}  // namespace

void update_pow_environment(double t)
{
    // Satellite and Sun seen in body axes; eclipse by the Earth's disk of radius 6378.137 km; albedo
    // weighted by the phase factor sqrt(cos^3(0.9 psi)), psi the Sun-Earth-satellite angle.
    update_orb_sat_sun_eclipse(t);

    g_att_point.att_pitch_cur_deg = g_att_point.att_pitch_deg;
    g_att_point.att_roll_cur_deg = g_att_point.att_roll_deg;
    double yaw = (t - g_sim_control.sim_date_start) * g_att_point.att_spin_rate * 360.0 * 1440.0 +
                 g_att_point.att_yaw0_deg;
    if (yaw >= 360.0)
        yaw -= 360.0;
    if (yaw < 0.0)
        yaw += 360.0;
    g_att_point.att_yaw_cur_deg = finite_or_zero(yaw);

    const double* pos = g_orb_state.orb_pos;
    const double* sun = g_orb_state.sun_pos;
    const double yaw_deg = g_att_point.att_yaw_cur_deg;
    const double pitch_deg = g_att_point.att_pitch_cur_deg;
    const double roll_deg = g_att_point.att_roll_cur_deg;

    const orb_inertial_to_plane_rot& to_plane = plane_rotation();
    const att_to_body_rot& to_body = body_rotation(yaw_deg, pitch_deg, roll_deg);
    double px, py, pz;  // satellite in orbit-plane axes
    apply_orb_inertial_to_plane(to_plane, pos[0], pos[1], pos[2], px, py, pz);
    const orb_plane_to_local_rot to_local = prepare_orb_plane_to_local(px, py);
    double l1, l2, l3;
    double a[3], b[3];  // satellite and Sun from the Earth's centre, body axes
    apply_orb_plane_to_local(to_local, px, py, pz, l1, l2, l3);
    apply_att_to_body(to_body, l1, l2, l3, a[0], a[1], a[2]);
    double sx, sy, sz;
    apply_orb_inertial_to_plane(to_plane, sun[0], sun[1], sun[2], sx, sy, sz);
    apply_orb_plane_to_local(to_local, sx, sy, sz, l1, l2, l3);
    apply_att_to_body(to_body, l1, l2, l3, b[0], b[1], b[2]);

    const double r = mat_norm(a);
    const double big_d = mat_norm(b);
    env_state_rec& env = g_env_state;
    env.env_earth_ang_radius = finite_or_zero(math_arcsin_var(earth_radius_km / r));
    const double cos_psi = (mat_dot(a, b) / big_d) / r;
    env.env_cos_sun_earth_sat = finite_or_zero(cos_psi);

    double c = std::cos(0.9 * math_arccos_var(env.env_cos_sun_earth_sat));
    if (c < 0.0)
        c = 0.0;
    const double phase = std::sqrt(c * c * c);

    for (int k = 0; k < 3; ++k) {
        b[k] = b[k] - a[k];
        a[k] = -a[k] / r;
    }
    const double d = mat_norm(b);
    for (int k = 0; k < 3; ++k)
        b[k] = b[k] / d;

    env.env_solar_flux = static_cast<float>(finite_or_zero(compute_solar_flux_at_distance(d)));
    // Calendar fields are truncated, so the month depends on the whole day of t only: the calendar
    // conversion runs again when the day changes.
    static uint64_t month_day = 0;
    static bool month_formed = false;
    static int month = 1;
    const uint64_t day = std::bit_cast<uint64_t>(std::floor(t));
    if (!month_formed || day != month_day) {
        date_rec rec;
        conv_jj_to_date(t, rec);
        month = (rec.month >= 1 && rec.month <= 12) ? rec.month : 1;
        month_day = day;
        month_formed = true;
    }
    env.env_albedo_current = g_env.env_albedo_month[month - 1];
    env.env_ir_current = g_env.env_ir_month[month - 1];
    env.env_albedo_flux =
        finite_or_zero(compute_solar_flux_at_distance(big_d) * env.env_albedo_current * phase);
    env.env_ir_flux = env.env_ir_current;
    env.env_cos_sun_nadir = finite_or_zero(mat_dot(a, b));
    env.env_eclipse = (std::cos(env.env_earth_ang_radius) < env.env_cos_sun_nadir) ? -1 : 0;

    env.env_sun_z = finite_or_zero(b[2]);
    env.env_earth_z = finite_or_zero(a[2]);
    env.env_sun_az = finite_or_zero(math_atan2(b[1], b[0]));
    env.env_earth_az = finite_or_zero(math_atan2(a[1], a[0]));
    env.env_sun_h = horizontal_part(env.env_sun_z);
    env.env_earth_h = horizontal_part(env.env_earth_z);
}

double compute_sun_incidence_angle(double theta, double phi)
{
    const env_state_rec& e = g_env_state;
    return incidence(theta, phi, e.env_sun_z, e.env_sun_h, e.env_sun_az);
}

double compute_earth_incidence_angle(double theta, double phi)
{
    const env_state_rec& e = g_env_state;
    return incidence(theta, phi, e.env_earth_z, e.env_earth_h, e.env_earth_az);
}

namespace {

// Cell response at the incidence i; cos_i, when given, is cos(i).
double cell_response(double i, const double* cos_i)
{
    const response_parabola& p = cell_response_parabola();
    double r;
    if (i <= p.i_div)
        r = cos_i != nullptr ? *cos_i : std::cos(i);
    else if (p.valid && i < p.i_max)
        r = p.a * i * i + p.b * i + p.c;
    else
        r = 0.0;
    return r < 0.0 ? 0.0 : r;
}

}  // namespace

double compute_cel_angular_response(double i)
{
    // Cosine law up to the divergence incidence, then a parabola tangent to it falling to 0 at the
    // maximum incidence.
    return cell_response(i, nullptr);
}

double compute_cel_angular_response_deriv(double theta, double phi, int16_t sun)
{
    // d R / d theta = dR/di * di/dcos(i) * dcos(i)/dtheta, with dcos(i)/dtheta = G below.
    const env_state_rec& e = g_env_state;
    const double z = sun ? e.env_sun_z : e.env_earth_z;
    const double h = sun ? e.env_sun_h : e.env_earth_h;
    const double az = sun ? e.env_sun_az : e.env_earth_az;
    const double i = incidence(theta, phi, z, h, az);
    const double g = std::cos(theta) * z - h * std::sin(theta) * std::cos(az - phi);
    const response_parabola& p = cell_response_parabola();
    if (i <= p.i_div)
        return g;
    if (p.valid && i < p.i_max) {
        const double s = std::sin(i);
        return s != 0.0 ? -(2.0 * p.a * i + p.b) * g / s : 0.0;
    }
    return 0.0;
}

double compute_pan_flux_sun_albedo(double theta, double phi)
{
    // Flux converted by the cells: direct Sun and albedo, each weighted by the cell angular response.
    const env_state_rec& e = g_env_state;
    double st;
    double ct;
    g_elevation_trig.get(theta, st, ct);
    normal_incidences& n = g_incidences.get(st, ct, phi);
    double solar = 0.0;
    if (e.env_eclipse == 0) {
        const double i = n.sun_incidence();
        double rs;
        if (i <= cell_response_parabola().i_div) {
            const double c = n.cos_sun_incidence();
            rs = cell_response(i, &c);
        } else {
            rs = cell_response(i, nullptr);
        }
        solar = rs <= 0.0 ? 0.0 : e.env_solar_flux * rs;
    }
    const double re = cell_response(n.i_earth, nullptr);
    const double albedo = re <= 0.0 ? 0.0 : e.env_albedo_flux * re;
    return solar + albedo;
}

double compute_pan_flux_sun_cos(double theta, double phi)
{
    // Direct solar flux on the surface, cosine law.
    return sun_cos_flux_from_cos(std::cos(compute_sun_incidence_angle(theta, phi)));
}

double compute_pan_flux_albedo(double theta, double phi)
{
    // Albedo flux on the surface: albedo flux times the Earth view factor.
    const double a = compute_earth_incidence_angle(theta, phi) * 180.0 / pi;
    return g_env_state.env_albedo_flux * compute_earth_view_factor(a);
}

double compute_pan_flux_absorbed_solar(double theta, double phi)
{
    double solar = 0.0;
    double ir = 0.0;
    compute_pan_fluxes_absorbed_ir(theta, phi, solar, ir);
    return solar;
}

double compute_pan_flux_ir(double theta, double phi)
{
    // Earth infrared flux on the surface: Earth flux times the Earth view factor.
    const double a = compute_earth_incidence_angle(theta, phi) * 180.0 / pi;
    return g_env_state.env_ir_flux * compute_earth_view_factor(a);
}

void compute_pan_fluxes_absorbed_ir(double theta, double phi, double& solar, double& ir)
{
    double st;
    double ct;
    g_elevation_trig.get(theta, st, ct);
    // Albedo and Earth infrared through one Earth view factor; direct Sun by the cosine law.
    normal_incidences& n = g_incidences.get(st, ct, phi);
    const double a = n.i_earth * 180.0 / pi;
    const double view = compute_earth_view_factor(a);
    const double albedo = g_env_state.env_albedo_flux * view;
    // In eclipse the cosine law gives 0. Below a cosine of -1e-12 the incidence exceeds pi/2 by more
    // than the 2e-15 the arc cosine's pi/2 falls short of it, so its cosine is negative: 0 as well.
    double sun = 0.0;
    if (g_env_state.env_eclipse == 0 && !(n.cos_sun <= -1e-12))
        sun = sun_cos_flux_from_cos(n.cos_sun_incidence());
    solar = sun + albedo;
    ir = g_env_state.env_ir_flux * view;
}

float compute_solar_flux_at_distance(double d)
{
    // Inverse-square law: L / (4 pi d^2), d converted from km to m.
    return static_cast<float>(g_env.env_solar_luminosity / 4.0 / pi / d / d / 1000000.0);
}

namespace {

double view_factor_from(const view_factor_terms& v, double a)
{
    const double k = v.k;
    const double ln_h = v.ln_h;
    double f;
    if (a < 90.0)
        f = k * (1.0 - 0.0031 * a - (0.0668 / 90.0) * a * ln_h);
    else
        f = k * ((2.395 - 0.02345 * a + 5.367e-05 * a * a) - ln_h * (0.1091 - 0.000215 * a - 2.833e-06 * a * a));
    if (!(f >= 0.001))
        return 0.0;
    return std::isfinite(f) ? f : 0.0;
}

}  // namespace

double compute_earth_view_factor(double a)
{
    // Empirical fit of the view factor of a spherical Earth from a flat plate tilted by a from nadir,
    // scaled by K(rho) = (0.664 + 0.521 rho - 0.203 rho^2) sin^2 rho, with a correction in ln(altitude).
    const view_factor_terms& v = earth_view_factor_terms();
    g_env_state.env_earth_ang_radius = v.rho;
    return view_factor_from(v, a);
}

namespace {

void fluxes_absorbed_ir_n(int n, const double theta[], const double phi[], double solar[], double ir[],
                          bool keep)
{
    // The surfaces are taken eight at a time, each stage for all of them before the next, so that the
    // independent arc cosines and cosines of different surfaces follow one another.
    const env_state_rec& e = g_env_state;
    const view_factor_terms& v = earth_view_factor_terms();
    const bool sunlit = e.env_eclipse == 0;
    for (int k0 = 0; k0 < n; k0 += 8) {
        const int m = n - k0 < 8 ? n - k0 : 8;
        const double* th = theta + k0;
        const double* ph = phi + k0;
        normal_incidences* kept[8];
        double sin_t[8];
        double cos_t[8];
        double x_sun[8];
        double x_earth[8];
        double i_earth[8];
        double cos_i_sun[8];
        bool sun_used[8];
        for (int j = 0; j < m; ++j) {
            double st;
            double ct;
            g_elevation_trig.get(th[j], st, ct);
            sin_t[j] = st;
            cos_t[j] = ct;
            kept[j] = g_incidences.find(st, ct, ph[j]);
            if (kept[j] != nullptr) {
                x_sun[j] = kept[j]->cos_sun;
            } else {
                x_sun[j] = st * e.env_sun_z + e.env_sun_h * ct * g_sun_cosines.get(e.env_sun_az, ph[j]);
                x_earth[j] = st * e.env_earth_z + e.env_earth_h * ct * g_earth_cosines.get(e.env_earth_az, ph[j]);
            }
            // Same test as compute_pan_fluxes_absorbed_ir: otherwise the cosine-law flux is 0.
            sun_used[j] = sunlit && !(x_sun[j] <= -1e-12);
        }
        for (int j = 0; j < m; ++j) {
            i_earth[j] = kept[j] != nullptr ? kept[j]->i_earth : math_arccos_var(x_earth[j]);
        }
        double i_sun[8];
        for (int j = 0; j < m; ++j) {
            if (sun_used[j] && kept[j] == nullptr)
                i_sun[j] = math_arccos_var(x_sun[j]);
        }
        for (int j = 0; j < m; ++j) {
            if (sun_used[j])
                cos_i_sun[j] = kept[j] != nullptr ? kept[j]->cos_sun_incidence() : std::cos(i_sun[j]);
        }
        for (int j = 0; j < m; ++j) {
            const double a = i_earth[j] * 180.0 / pi;
            const double view = view_factor_from(v, a);
            const double albedo = e.env_albedo_flux * view;
            const double sun = sun_used[j] ? sun_cos_flux_from_cos(cos_i_sun[j]) : 0.0;
            solar[k0 + j] = sun + albedo;
            ir[k0 + j] = e.env_ir_flux * view;
        }
        if (keep) {
            for (int j = 0; j < m; ++j) {
                if (kept[j] != nullptr)
                    continue;
                normal_incidences w{};
                w.cos_sun = x_sun[j];
                w.i_earth = i_earth[j];
                if (sun_used[j]) {
                    w.i_sun = i_sun[j];
                    w.cos_i_sun = cos_i_sun[j];
                    w.i_sun_formed = true;
                    w.cos_i_sun_formed = true;
                }
                g_incidences.keep(sin_t[j], cos_t[j], ph[j], w);
            }
        }
    }
    if (n > 0)
        g_env_state.env_earth_ang_radius = v.rho;
}

}  // namespace

void compute_pan_fluxes_absorbed_ir_n(int n, const double theta[], const double phi[], double solar[],
                                      double ir[])
{
    fluxes_absorbed_ir_n(n, theta, phi, solar, ir, false);
}

void compute_pan_flux_absorbed_solar_2(const double theta[2], const double phi[2], double solar[2])
{
    double ir[2];
    fluxes_absorbed_ir_n(2, theta, phi, solar, ir, true);
}

double compute_pan_azimuth_cosine(double phi, int16_t sun)
{
    const env_state_rec& e = g_env_state;
    return sun != 0 ? g_sun_cosines.get(e.env_sun_az, phi) : g_earth_cosines.get(e.env_earth_az, phi);
}
