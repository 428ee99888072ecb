#pragma once
// An independent transcription of the power step, for tests: the environment of a date in body axes,
// the incidence of a surface given by its elevation and azimuth, the cell response, the Earth view
// factor, the external-panel pointing and drive, the cell efficiency and array power, the three
// thermal models and the energy management, each written from its equations in their own form and
// order (angle form of the incidences, a surface and the back of a panel given by their angles, the
// cosine law on the cosine of the incidence, the view factor in degrees).
//
// It keeps its own state (node temperatures, battery, panel drive) and reads the parameters from the
// global records, as the user's path left them. From the program it calls only what lies below the
// power models: the orbit, Sun and eclipse at a date and the frame rotations (update_orb_sat_sun_eclipse,
// rotate_orb_inertial_to_plane_vec, rotate_orb_plane_to_local_vec, rotate_att_to_body), the angle and
// vector helpers (math_atan2, math_arccos_var, math_arcsin_var, mat_norm, mat_dot), the calendar
// (conv_jj_to_date) and the battery cell model (voltage curves, capacity factors, current solvers).
// The face tables of a prism it derives itself from the body shape.
//
// update_orb_sat_sun_eclipse writes the orbit state and the eclipse flag of the program; a test that
// runs the program's step beside this one reads the program's results first and puts its environment
// record back after step().

#include "attitude/att_records.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"
#include "power/power_bat.h"
#include "power/power_domains.h"
#include "power/power_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pow_tr {

constexpr double pi = 3.14159265358979;
constexpr double half_pi = 3.14159265358979 / 2;
constexpr double three_half_pi = 9.42477796076937 / 2;
constexpr double deg = 0.017453292519943278;  // [rad/deg]
constexpr double sigma = 5.67e-08;            // [W/(m2 K4)]
constexpr double kelvin = 273.15;
constexpr double earth_radius = 6378.137;     // [km]
constexpr double undefined_target = 999.0;    // [rad] no useful Sun for the panel drive
constexpr double min_rate = 1e-06;            // [1/h] start of a run; start of a solver after a zero current
constexpr double bat_temp_floor = -50.0;      // [degC] coldest battery temperature the curves are taken at
constexpr double bat_temp_top = 50.0;         // [degC] warmest battery temperature the curves are taken at

enum class layout { external, prism, cylinder };
enum class regime { full, charging, discharging };

inline const char* regime_name(regime r)
{
    return r == regime::full ? "full" : (r == regime::charging ? "charging" : "discharging");
}

inline double sgn(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// Fourth power of a temperature.
inline double pow4(double t) { return (t * t) * (t * t); }

// A flat surface: elevation theta above the body XY plane, azimuth phi from +X towards +Y [rad].
struct surface {
    double theta;
    double phi;
};

// Environment of the date in body axes.
struct environment {
    double yaw = 0.0, pitch = 0.0, roll = 0.0;  // [deg] attitude at the date
    double earth_ang_radius = 0.0;              // [rad]
    double cos_sun_earth_sat = 0.0;
    float solar_flux = 0.0f;                    // [W/m2]
    float albedo_current = 0.0f;
    float ir_current = 0.0f;                    // [W/m2]
    double albedo_flux = 0.0;                   // [W/m2]
    double ir_flux = 0.0;                       // [W/m2]
    double cos_sun_nadir = 0.0;
    bool eclipse = false;
    double sun_az = 0.0, earth_az = 0.0;        // [rad]
    double sun_z = 0.0, earth_z = 0.0;
    double sun_h = 0.0, earth_h = 0.0;
};

class power_transcription {
public:
    // ---- state ----
    environment env;
    double node[39] = {};                 // [K]
    double th_temp_internal = 0.0;        // [degC] battery temperature
    double soc = 0.0;
    double current = 0.0;                 // [A] cell current
    double voltage = 0.0;                 // [V] cell voltage
    double bat_power = 0.0;               // [W]
    int32_t charge_time = 0, discharge_time = 0;  // [s]
    double pan_angle = 0.0, pan_target = 0.0;     // [rad]
    int32_t lag_counter = -1;             // [s]
    bool moving = false;

    // ---- results of the last step ----
    float cell_eff[36] = {};
    double panel_power[36] = {};          // [W]
    double array_power = 0.0;             // [W]
    double pa = 0.0;                      // [W] array power reaching the users
    regime last_regime = regime::full;
    double diss_gs_cu = 0.0, diss_bat_cu = 0.0, diss_bat_charge = 0.0;
    double excess_power = 0.0, useful_power = 0.0, diss_cu = 0.0, diss_total = 0.0;  // [W]

    // ---- the program's singles of the step, for the rounding ties ----
    // Values the equations round to a single (the solar flux, the cell efficiencies). Two computations
    // that agree within 1e-9 can still round to two neighbouring singles when they lie at the midpoint
    // between them, and the step after takes that 6e-8 apart. Where such a tie occurs and the program's
    // single (given here before step()) is the neighbour, the transcription takes it; ties counts them.
    const float* program_solar_flux = nullptr;
    const float* program_cell_eff = nullptr;  // 36 values
    int ties = 0;

    float single_of(double x, const float* program)
    {
        const float f = static_cast<float>(x);
        if (program == nullptr || *program == f || std::nextafter(f, *program) != *program) {
            return f;
        }
        const double mid = (static_cast<double>(f) + *program) / 2;
        if (std::fabs(x - mid) > 1e-9 * std::fabs(x)) {
            return f;
        }
        ++ties;
        return *program;
    }

    // ---- configuration ----
    layout lay = layout::external;
    int face_count = 0;
    double face_azimuth[10] = {};         // [rad]
    double face_elevation[10] = {};       // [rad]

    // Face tables of a prism from the body shape: n = 4 (square) or 6 (hexagon) faces, face i at the
    // azimuth i x (361 \ n) whole degrees, elevation 0. A cylinder has none.
    void derive_face_tables()
    {
        const int16_t shape = g_pan_geometry.pan_body_shape;
        face_count = shape == 0 ? 4 : (shape == 1 ? 6 : 0);
        for (int i = 0; i < face_count; ++i) {
            const int16_t step_deg = static_cast<int16_t>(361 / face_count);
            face_azimuth[i] = static_cast<int16_t>(i * step_deg) * deg;
            face_elevation[i] = 0.0;
        }
    }

    // Start of a run. The values a run does not reset (panel target, battery temperature, powers,
    // times) are taken from the program's state as the run begins.
    void init()
    {
        const pan_geometry_rec& geo = g_pan_geometry;
        lay = geo.pan_external != 0 ? layout::external : (geo.pan_body_shape == 2 ? layout::cylinder : layout::prism);
        derive_face_tables();
        const pow_state_rec& st = g_pow_state;
        pan_target = st.pan_ext_angle_target;
        th_temp_internal = st.th_temp_internal;
        bat_power = st.bat_power;
        charge_time = st.bat_charge_time;
        discharge_time = st.bat_discharge_time;
        std::copy(st.th_node_temp, st.th_node_temp + 39, node);
        array_power = st.pow_array_power;

        const double cnom = g_bat.bat_capacity_nom;
        soc = g_gst.bat_charge_init / 100.0;
        current = cnom * 1e-06;
        voltage = compute_bat_voltage_charge(1e-06, std::clamp<double>(g_thbd.thbd_int_temp_init, bat_temp_floor, bat_temp_top),
                                             soc);
        if (lay == layout::external) {
            pan_angle = geo.pan_ext_angle_init * deg;
            moving = false;
            lag_counter = -1;
            node[0] = g_thex.thex_temp_init[0] + kelvin;
            for (int k = 2; k <= 8; ++k) {
                node[k] = g_thex.thex_temp_init[k] + kelvin;
            }
        } else if (lay == layout::cylinder) {
            for (int k = 0; k <= 35; ++k) {
                node[k] = g_thbd.thbd_temp_init[0] + kelvin;
            }
            node[36] = g_thbd.thbd_temp_init[1] + kelvin;
            node[37] = g_thbd.thbd_temp_init[2] + kelvin;
            node[38] = g_thbd.thbd_int_temp_init + kelvin;
        } else {
            for (int k = 0; k < face_count; ++k) {
                node[k] = g_thbd.thbd_temp_init[0] + kelvin;
            }
            node[8] = g_thbd.thbd_temp_init[1] + kelvin;
            node[9] = g_thbd.thbd_temp_init[2] + kelvin;
            node[10] = g_thbd.thbd_int_temp_init + kelvin;
        }
    }

    // Takes the program's state after a step (a step whose battery regime went the other way on a
    // boundary that rounding decides), so that the steps after it are compared from the same state.
    void adopt(const pow_state_rec& st)
    {
        std::copy(st.th_node_temp, st.th_node_temp + 39, node);
        th_temp_internal = st.th_temp_internal;
        soc = st.bat_soc;
        current = st.bat_cell_current;
        voltage = st.bat_cell_voltage;
        bat_power = st.bat_power;
        charge_time = st.bat_charge_time;
        discharge_time = st.bat_discharge_time;
        pan_angle = st.pan_ext_angle;
        pan_target = st.pan_ext_angle_target;
        lag_counter = st.pan_ext_lag_counter;
        moving = st.pan_ext_moving != 0;
    }

    // One step at the date t [day count] over sim_step seconds.
    void step(double t)
    {
        const int32_t dt = g_sim_control.sim_step;
        update_environment(t);
        if (lay == layout::external) {
            optimal_angle();
            rotate_panels(dt);
            ext_panels_power(pi);
            management(dt);
            ext_thermal(t, dt, pi);
        } else if (lay == layout::cylinder) {
            cylinder_power();
            management(dt);
            cylinder_thermal(t, dt);
        } else {
            faces_power();
            management(dt);
            faces_thermal(t, dt);
        }
    }

    // The surfaces of the configuration, as the thermal model lists them: external panels front, back
    // and the six body faces; prism faces, upper and lower ends; cylinder sectors, upper and lower ends.
    std::vector<surface> surfaces() const
    {
        std::vector<surface> s;
        if (lay == layout::external) {
            s.push_back({pan_angle, pi});
            s.push_back({pan_angle + pi, pi});
            for (const surface& f : external_body_faces) {
                s.push_back(f);
            }
        } else if (lay == layout::cylinder) {
            for (int i = 0; i <= 35; ++i) {
                s.push_back({0.0, (10 * i + 5) * deg});
            }
            s.push_back({half_pi, 0.0});
            s.push_back({-half_pi, 0.0});
        } else {
            for (int i = 0; i < face_count; ++i) {
                s.push_back({face_elevation[i], face_azimuth[i]});
            }
            s.push_back({half_pi, 0.0});
            s.push_back({-half_pi, 0.0});
        }
        return s;
    }

    // Node of each surface of surfaces() (the panel front and back share node 0).
    std::vector<int> surface_nodes() const
    {
        std::vector<int> n;
        if (lay == layout::external) {
            n = {0, 0, 2, 3, 4, 5, 6, 7};
        } else if (lay == layout::cylinder) {
            for (int i = 0; i <= 37; ++i) {
                n.push_back(i);
            }
        } else {
            for (int i = 0; i < face_count; ++i) {
                n.push_back(i);
            }
            n.push_back(8);
            n.push_back(9);
        }
        return n;
    }

    // Thermal nodes of the configuration (the inside node last).
    std::vector<int> nodes() const
    {
        std::vector<int> n;
        if (lay == layout::external) {
            n = {0, 2, 3, 4, 5, 6, 7, 8};
        } else if (lay == layout::cylinder) {
            for (int i = 0; i <= 38; ++i) {
                n.push_back(i);
            }
        } else {
            for (int i = 0; i < face_count; ++i) {
                n.push_back(i);
            }
            n.push_back(8);
            n.push_back(9);
            n.push_back(10);
        }
        return n;
    }

    // Panels, faces or sectors that carry cells.
    int cell_sets() const { return lay == layout::external ? 1 : (lay == layout::cylinder ? 36 : face_count); }

    // ---- incidence, cell response, view factor and fluxes of a surface ----

    // Angle between the normal (theta, phi) and the direction of z component z, horizontal part h and
    // azimuth az [rad].
    static double incidence(double theta, double phi, double z, double h, double az)
    {
        return math_arccos_var(std::sin(theta) * z + h * std::cos(theta) * std::cos(az - phi));
    }
    double sun_incidence(double theta, double phi) const
    {
        return incidence(theta, phi, env.sun_z, env.sun_h, env.sun_az);
    }
    double earth_incidence(double theta, double phi) const
    {
        return incidence(theta, phi, env.earth_z, env.earth_h, env.earth_az);
    }

    // Cell response at the incidence i [rad]: cos i up to the divergence incidence, then the parabola
    // with the value and slope of the cosine there and 0 at the maximum incidence; 0 beyond.
    static double cell_response(double i)
    {
        const double i_div = g_cel.cel_incidence_div * deg;
        const double i_max = g_cel.cel_incidence_max * deg;
        const double s = std::sin(i_div);
        const double k = std::cos(i_div);
        const double w = i_max - i_div;
        const double a = (s * w - k) / (w * w);
        const double b = -s - 2 * a * i_div;
        const double c = -a * (i_max * i_max) - i_max * b;
        double r;
        if (i <= i_div) {
            r = std::cos(i);
        } else if (i < i_max) {
            r = a * (i * i) + b * i + c;
        } else {
            r = 0.0;
        }
        return r < 0.0 ? 0.0 : r;
    }

    // Earth view factor for a normal at a degrees from nadir, at the present satellite radius.
    double view_factor(double a)
    {
        const double* p = g_orb_state.orb_pos;
        const double r = mat_norm(p);
        const double rho = math_arcsin_var(earth_radius / r);
        env.earth_ang_radius = rho;
        const double s = std::sin(rho);
        const double k = (0.664 + 0.521 * rho - 0.203 * (rho * rho)) * (s * s);
        const double ln_h = std::log(r - earth_radius);
        double f;
        if (a < 90.0) {
            f = k * (1.0 - 0.0031 * a - (0.0668 / 90.0) * a * ln_h);
        } else {
            f = k * ((2.395 - 0.02345 * a + 5.367e-05 * (a * a)) - ln_h * (0.1091 - 0.000215 * a - 2.833e-06 * (a * a)));
        }
        return f < 0.001 ? 0.0 : f;
    }
    // Earth incidence of the normal in degrees, as the view factor takes it.
    double earth_incidence_deg(double theta, double phi) const { return earth_incidence(theta, phi) * 180.0 / pi; }

    double flux_sun_albedo(double theta, double phi) const
    {
        const double rs = cell_response(sun_incidence(theta, phi));
        const double solar = (env.eclipse || rs <= 0.0) ? 0.0 : env.solar_flux * rs;
        const double re = cell_response(earth_incidence(theta, phi));
        const double albedo = re <= 0.0 ? 0.0 : env.albedo_flux * re;
        return solar + albedo;
    }
    double flux_sun_cos(double theta, double phi) const
    {
        const double c = std::cos(sun_incidence(theta, phi));
        return (env.eclipse || c <= 0.0) ? 0.0 : env.solar_flux * c;
    }
    double flux_albedo(double theta, double phi)
    {
        return env.albedo_flux * view_factor(earth_incidence_deg(theta, phi));
    }
    double flux_absorbed_solar(double theta, double phi)
    {
        const double albedo = flux_albedo(theta, phi);
        return flux_sun_cos(theta, phi) + albedo;
    }
    double flux_ir(double theta, double phi) { return env.ir_flux * view_factor(earth_incidence_deg(theta, phi)); }

    // ---- environment ----

    // Solar flux at d km from the Sun [W/m2], before its rounding to a single.
    static double solar_flux_exact(double d) { return g_env.env_solar_luminosity / 4 / pi / d / d / 1000000; }
    static float solar_flux_at(double d) { return static_cast<float>(solar_flux_exact(d)); }

    void update_environment(double t)
    {
        update_orb_sat_sun_eclipse(t);
        const att_point_rec& ap = g_att_point;
        env.pitch = ap.att_pitch_deg;
        env.roll = ap.att_roll_deg;
        env.yaw = (t - g_sim_control.sim_date_start) * ap.att_spin_rate * 360 * 1440 + ap.att_yaw0_deg;
        if (env.yaw >= 360) {
            env.yaw -= 360;
        }
        if (env.yaw < 0) {
            env.yaw += 360;
        }

        // Satellite A and Sun B from the Earth's centre in body axes: inertial -> orbit plane -> local
        // orbital frame at the satellite -> body.
        const double* pos = g_orb_state.orb_pos;
        const double* sun = g_orb_state.sun_pos;
        double px, py, pz, l1, l2, l3, sx, sy, sz;
        double a[3], b[3];
        rotate_orb_inertial_to_plane_vec(g_orb.orb_raan, g_orb.orb_inclination, pos[0], pos[1], pos[2], px, py, pz);
        rotate_orb_plane_to_local_vec(px, py, pz, px, py, pz, l1, l2, l3);
        rotate_att_to_body(env.yaw, env.pitch, env.roll, l1, l2, l3, a[0], a[1], a[2]);
        rotate_orb_inertial_to_plane_vec(g_orb.orb_raan, g_orb.orb_inclination, sun[0], sun[1], sun[2], sx, sy, sz);
        rotate_orb_plane_to_local_vec(px, py, pz, sx, sy, sz, l1, l2, l3);
        rotate_att_to_body(env.yaw, env.pitch, env.roll, l1, l2, l3, b[0], b[1], b[2]);

        const double r = mat_norm(a);
        const double big_d = mat_norm(b);
        env.earth_ang_radius = math_arcsin_var(earth_radius / r);
        env.cos_sun_earth_sat = (mat_dot(a, b) / big_d) / r;
        const double psi = math_arccos_var(env.cos_sun_earth_sat);
        double c = std::cos(0.9 * psi);
        if (c < 0) {
            c = 0;
        }
        const double factor = std::sqrt(c * c * c);
        for (int k = 0; k < 3; ++k) {
            b[k] = b[k] - a[k];
            a[k] = -a[k] / r;
        }
        const double d = mat_norm(b);
        for (int k = 0; k < 3; ++k) {
            b[k] = b[k] / d;
        }
        env.solar_flux = single_of(solar_flux_exact(d), program_solar_flux);
        date_rec date;
        conv_jj_to_date(t, date);
        env.albedo_current = g_env.env_albedo_month[date.month - 1];
        env.ir_current = g_env.env_ir_month[date.month - 1];
        env.albedo_flux = solar_flux_at(big_d) * env.albedo_current * factor;
        env.ir_flux = env.ir_current;
        env.cos_sun_nadir = mat_dot(a, b);
        env.eclipse = std::cos(env.earth_ang_radius) < env.cos_sun_nadir;
        env.sun_z = b[2];
        env.earth_z = a[2];
        env.sun_az = math_atan2(b[1], b[0]);
        env.earth_az = math_atan2(a[1], a[0]);
        env.sun_h = std::fabs(env.sun_z) < 1 ? std::sqrt(1 - env.sun_z * env.sun_z) : 0.0;
        env.earth_h = std::fabs(env.earth_z) < 1 ? std::sqrt(1 - env.earth_z * env.earth_z) : 0.0;
    }

    // ---- external panel pointing ----

    void optimal_angle()
    {
        const double cs = std::cos(env.sun_az - pi);
        const double ce = std::cos(env.earth_az - pi);
        if (env.albedo_flux > 0) {
            double q = env.solar_flux / env.albedo_flux;
            if (env.eclipse) {
                q = 0;
            }
            double target = math_atan2((q * env.sun_z + env.earth_z) / (env.sun_h * q * cs + env.earth_h * ce), 1);
            target = flip(target);
            pan_target = target;
            return;
        }
        if (env.albedo_flux < 0) {
            return;
        }
        double target;
        if (std::fabs(env.sun_z) < 0.001 && std::fabs(env.sun_az - pi) < 0.001) {
            pan_target = undefined_target;
            return;
        }
        if (std::fabs(env.sun_h) < 0.001) {
            target = pi / 2;
        } else {
            target = math_atan2(env.sun_z / (env.sun_h * cs), 1);
        }
        target = flip(target);
        if (flux_sun_albedo(target, pi) == 0 || env.eclipse) {
            target = undefined_target;
        }
        pan_target = target;
    }

    // The back of the panel, at target + pi, absorbs more than its front: turn the panel over.
    double flip(double target)
    {
        if (flux_absorbed_solar(target + pi, pi) > flux_absorbed_solar(target, pi)) {
            target = target - sgn(target) * pi;
        }
        return target;
    }

    void rotate_panels(int32_t dt)
    {
        const pan_geometry_rec& g = g_pan_geometry;
        double delta = pan_target - pan_angle;
        if (pan_target == undefined_target || g.pan_ext_fixed != 0 || delta == 0) {
            return;
        }
        const double gap = g.pan_ext_gap * deg;
        double rot;
        if (std::fabs(delta) > gap && !moving && lag_counter < 0) {
            lag_counter = g.pan_ext_lag;
            rot = dt - g.pan_ext_lag;
        } else {
            rot = dt - lag_counter;
            lag_counter = lag_counter >= 0 ? lag_counter - dt : -1;
        }
        if (rot < 0) {
            rot = 0;
        }
        if (rot > dt) {
            rot = dt;
        }
        double direction;
        if (std::fabs(delta) <= pi) {
            direction = sgn(delta);
        } else {
            direction = -sgn(delta);
            delta = delta - 2 * pi * sgn(delta);
        }
        if (!((std::fabs(delta) > gap && rot > 0) || moving)) {
            return;
        }
        const double s = g.pan_ext_omega * deg * rot;
        if (s < std::fabs(delta)) {
            pan_angle = pan_angle + s * direction;
            moving = true;
        } else {
            pan_angle = pan_target;
            moving = false;
        }
        if (std::fabs(pan_angle) > pi) {
            pan_angle = pan_angle - 2 * pi * sgn(pan_angle);
        }
    }

    // ---- cell efficiency and array power ----

    // Efficiency of the cells at the temperature T [K] and the array's working voltage.
    double efficiency(double T) const
    {
        const cel_rec& c = g_cel;
        const double dT = T - 273.15 - c.cel_temp_ref;
        double voc = c.cel_voc + dT * c.cel_dvoc_dt;
        double vmp = c.cel_vmp + dT * c.cel_dvmp_dt;
        double imp = c.cel_imp + dT * c.cel_dimp_dt;
        double isc = c.cel_isc + dT * c.cel_disc_dt;
        if (cel_eol != 0) {
            voc = voc * c.cel_voc_ratio;
            vmp = vmp * c.cel_vmp_ratio;
            imp = imp * c.cel_imp_ratio;
            isc = isc * c.cel_isc_ratio;
        }
        const double v = g_gst.gst_regulated != 0 ? static_cast<double>(g_gst.gst_bus_voltage)
                                                  : g_bat.bat_cells_series * voltage;
        const double ns = c.cel_nb_series;
        const double np = c.cel_nb_parallel;
        double i = 0.0;
        if (!(v > ns * voc)) {
            const double vt = (voc - vmp) / std::log(isc / (isc - imp));
            const double i0 = isc / (std::exp(voc / vt) - 1);
            i = np * (isc - i0 * (std::exp(v / vt / ns) - 1));
        }
        return v * i * 10000 / 1368 / c.cel_surface / np / ns;
    }

    void ext_panels_power(double phi)
    {
        const cel_rec& c = g_cel;
        const float area = static_cast<float>(c.cel_nb_parallel * c.cel_nb_series * c.cel_surface / 10000.0);
        cell_eff[0] = single_of(efficiency(node[0]), program_eff(0));
        panel_power[0] = flux_sun_albedo(pan_angle, phi) * cell_eff[0] * area;
        array_power = 2 * panel_power[0];
    }

    void faces_power()
    {
        const cel_rec& c = g_cel;
        array_power = 0;
        const double area = c.cel_nb_parallel * c.cel_nb_series * c.cel_surface / 10000.0;
        for (int i = 0; i < face_count; ++i) {
            cell_eff[i] = single_of(efficiency(node[i]), program_eff(i));
            const double flux = flux_sun_albedo(face_elevation[i], face_azimuth[i]);
            panel_power[i] = cell_eff[i] * flux * area;
            array_power += panel_power[i];
        }
    }

    void cylinder_power()
    {
        const double area = g_pan_geometry.pan_body_width * 0.17453292519943278;
        array_power = 0;
        for (int i = 0; i <= 35; ++i) {
            const double azimuth = (10 * i + 5) * deg;
            cell_eff[i] = single_of(efficiency(node[i]), program_eff(i));
            const double flux = flux_sun_albedo(0, azimuth);
            panel_power[i] = flux * cell_eff[i] * area;
            array_power += panel_power[i];
        }
    }

    // ---- energy management ----

    static double start_rate(double i) { return i > 0 ? i : min_rate; }

    void management(int32_t dt)
    {
        const gst_rec& gst = g_gst;
        const bat_rec& bat = g_bat;
        const int k = env.eclipse ? 1 : 0;
        const double demand = gst.gst_power_demand[k];
        const double cnom = bat.bat_capacity_nom;
        const double ns = bat.bat_cells_series;
        const double np = bat.bat_cells_parallel;
        // The curves at the battery's temperature within -50 to 50 degC, and at rates from 1e-6 per hour
        // to the maximum charge current over Cnom (charge) and to a cell's share of the larger demand at
        // half the voltage of discharge point 3 (discharge); the capacity law at the battery's own temperature.
        const double T = std::clamp(th_temp_internal, bat_temp_floor, bat_temp_top);
        const double largest = std::max(gst.gst_power_demand[0], gst.gst_power_demand[1]);
        const bat_rate_span charge_span{min_rate, std::max(gst.bat_charge_imax / cnom, min_rate)};
        const bat_rate_span discharge_span{
            min_rate, std::max(largest / ns / (gst.gst_eff_bat_cu / 100.0) / np / (0.5 * bat.bat_dch_pt3[3]) / cnom, min_rate)};
        // No current, or less than the smallest rate, reads the curve at the smallest rate.
        const auto rate = [cnom](double i) { return i / cnom > min_rate ? i / cnom : min_rate; };
        const int32_t sim_step = g_sim_control.sim_step;

        diss_bat_charge = 0;
        diss_bat_cu = 0;
        diss_gs_cu = (1 - gst.gst_eff_gs_cu / 100.0) * array_power;
        pa = gst.gst_eff_gs_cu * array_power / 100.0;
        // The previous step's current moves the state of charge in the direction it flowed then.
        const bool was_discharging = bat_power > 0;
        const auto after_charge = [&] { return soc + dt * current / (gst.bat_recharge_coef * 3600.0 * cnom); };
        const auto after_discharge = [&] {
            const double f_t = compute_bat_cap_factor_temp(th_temp_internal);
            const double f_i = compute_bat_cap_factor_current(current / cnom);
            return soc - dt * current / (f_i * f_t * 3600.0 * cnom);
        };
        if (static_cast<float>(pa) >= gst.gst_power_demand[k]) {
            // Full: at 1 after a step that gave no power (a discharge is counted first, below).
            if (soc >= 1 && !was_discharging) {
                last_regime = regime::full;
                current = gst.bat_trickle_current;
                bat_power = 0;
                charge_time = 0;
                discharge_time = 0;
            } else {
                last_regime = regime::charging;
                const double pc = (pa - demand) / ns / np;
                const double s = was_discharging ? after_discharge() : after_charge();
                charge_time += sim_step;
                if (s >= 1) {
                    soc = 1;
                    charge_time = 0;
                } else {
                    soc = std::max(s, 0.0);
                }
                current = cnom * solve_bat_current_charge_at_power(soc, pc / cnom, start_rate(current / cnom), T,
                                                                   charge_span);
                if (static_cast<float>(current) > gst.bat_charge_imax) {
                    current = gst.bat_charge_imax;
                }
                voltage = compute_bat_voltage_charge(rate(current), T, soc);
                if (static_cast<float>(voltage) > gst.bat_charge_vmax) {
                    voltage = gst.bat_charge_vmax;
                    current = cnom * solve_bat_current_charge_at_voltage(soc, gst.bat_charge_vmax,
                                                                         start_rate(current / cnom), T, charge_span);
                }
                bat_power = -ns * np * current * voltage;
                discharge_time = 0;
                diss_bat_charge = std::fabs((gst.bat_recharge_coef - 1) * bat_power / gst.bat_recharge_coef);
            }
        } else {
            last_regime = regime::discharging;
            soc = was_discharging ? after_discharge() : std::min(after_charge(), 1.0);
            const double pd = (demand - pa) / ns / (gst.gst_eff_bat_cu / 100.0) / np;
            current = cnom * solve_bat_current_discharge_at_power(soc, pd / cnom, start_rate(current / cnom), T,
                                                                  discharge_span);
            voltage = compute_bat_voltage_discharge(rate(current), T, soc);
            bat_power = ns * np * current * voltage;
            discharge_time += sim_step;
            if (soc <= 0) {
                soc = 0;
            }
            diss_bat_cu = (1 - gst.gst_eff_bat_cu / 100.0) * bat_power;
        }

        if (bat_power > 0) {
            excess_power = gst.gst_eff_bat_cu * bat_power / 100.0 + pa - demand;
        } else {
            excess_power = pa + bat_power - demand;
        }
        useful_power = excess_power < 0 ? demand + excess_power : demand;
        diss_cu = gst.gst_power_dissip_pct[k] * useful_power / 100.0;
        diss_total = diss_bat_cu + diss_bat_charge + diss_gs_cu + diss_cu;
        if (excess_power > 0) {
            diss_total += excess_power;
        }
    }

    // ---- thermal models ----

    // Absorptivity at the date t of a coating drifting from a0 to a_lim, 99 % of the way in t99 hours.
    static double absorptivity(float t, float a0, float a_lim, int32_t t99)
    {
        const double r = static_cast<double>(a0) / a_lim;
        const double k = -std::log(100 * (1 - r)) / t99;
        return a_lim * (1 - (1 - r) * std::exp(k * (t - static_cast<double>(g_thex.th_date_init)) * 24));
    }

    // Nine nodes: panels (front and back at the panel angle and its opposite), six body faces, inside.
    void ext_thermal(double t, int32_t dt, double phi)
    {
        const thex_rec& p = g_thex;
        const surface normal[8] = {{pan_angle, phi},
                                   {pan_angle + pi, phi},
                                   external_body_faces[0],
                                   external_body_faces[1],
                                   external_body_faces[2],
                                   external_body_faces[3],
                                   external_body_faces[4],
                                   external_body_faces[5]};
        double alpha[8], s[8], e[8];
        for (int k = 0; k < 8; ++k) {
            alpha[k] = absorptivity(static_cast<float>(t), p.thex_alpha_init[k], p.thex_alpha_lim[k], p.thex_t99[k]);
        }
        for (int k = 0; k < 8; ++k) {
            s[k] = flux_absorbed_solar(normal[k].theta, normal[k].phi);
            e[k] = flux_ir(normal[k].theta, normal[k].phi);
        }
        double eps[8];
        for (int k = 0; k < 8; ++k) {
            eps[k] = p.thex_epsilon[k];
        }
        double* T = node;
        for (int32_t sub = 0; sub < dt; ++sub) {
            double dT[9] = {};
            const double q0 = eps[0] * e[0] + s[0] * alpha[0] - eps[0] * sigma * pow4(T[0]) + s[1] * alpha[1] +
                              eps[1] * e[1] - eps[1] * sigma * pow4(T[0]) - panel_power[0] / p.thex_panel_area;
            dT[0] = q0 / (static_cast<double>(p.thex_mass[0]) * p.thex_cspec[0]);
            for (int i = 2; i <= 7; ++i) {
                const int k = i - 2;
                const double qi = eps[i] * e[i] + s[i] * alpha[i] - eps[i] * sigma * pow4(T[i]) +
                                  (T[8] - T[i]) * p.thex_cond[k] + p.thex_rad[k] * sigma * (pow4(T[8]) - pow4(T[i]));
                dT[i] = qi / (static_cast<double>(p.thex_cspec[i]) * p.thex_mass[i]);
            }
            double q8 = 0;
            for (int i = 2; i <= 7; ++i) {
                q8 -= (T[8] - T[i]) * p.thex_cond[i - 2] + p.thex_rad[i - 2] * sigma * (pow4(T[8]) - pow4(T[i]));
            }
            dT[8] = (p.thex_body_face_area * q8 + diss_total) / (static_cast<double>(p.thex_cspec[8]) * p.thex_mass[8]);
            T[0] += dT[0];
            for (int i = 2; i <= 8; ++i) {
                T[i] += dT[i];
            }
        }
        th_temp_internal = T[8] - 273.15;
    }

    // Heat balance of an outer node of group g at Tj, inside node at tint [W/m2].
    static double outer_q(int g, double alpha, double s, double e, double tj, double tint)
    {
        const thbd_rec& p = g_thbd;
        return p.thbd_epsilon[g] * e + s * alpha - p.thbd_epsilon[g] * sigma * pow4(tj) + (tint - tj) * p.thbd_cond[g] +
               p.thbd_rad[g] * sigma * (pow4(tint) - pow4(tj));
    }

    void group_absorptivities(double t, double alpha[3]) const
    {
        const thbd_rec& p = g_thbd;
        for (int g = 0; g < 3; ++g) {
            alpha[g] = absorptivity(static_cast<float>(t), p.thbd_alpha_init[g], p.thbd_alpha_lim[g], p.thbd_t99[g]);
        }
    }

    void cylinder_thermal(double t, int32_t dt)
    {
        const thbd_rec& p = g_thbd;
        const double width = g_pan_geometry.pan_body_width;
        const double a_l = width * 0.17453292519943278;
        const double a_e = 3.14159265358979 * width * width / 4;
        double alpha[3];
        group_absorptivities(t, alpha);
        const int32_t n = dt > 300 ? dt / 300 : 1;
        const int32_t count = dt / n;
        double* T = node;
        // The fluxes of each surface, the same in every sub-step (the environment is that of the date).
        double s[38], e[38];
        for (int i = 0; i <= 35; ++i) {
            const double az = (10 * i + 5) * 0.017453292519943278;
            s[i] = flux_absorbed_solar(0, az);
            e[i] = flux_ir(0, az);
        }
        s[36] = flux_absorbed_solar(half_pi, 0);
        e[36] = flux_ir(half_pi, 0);
        s[37] = flux_absorbed_solar(-half_pi, 0);
        e[37] = flux_ir(-half_pi, 0);
        for (int32_t sub = 0; sub < count; ++sub) {
            double R[39];
            for (int i = 0; i <= 35; ++i) {
                R[i] = outer_q(0, alpha[0], s[i], e[i], T[i], T[38]);
            }
            for (int i = 0; i <= 35; ++i) {
                const double prev = T[i == 0 ? 35 : i - 1];
                const double next = T[i == 35 ? 0 : i + 1];
                R[i] = R[i] - (2 * T[i] - prev - next) * p.thbd_cond_cyl / a_l;
                R[i] = R[i] / (static_cast<double>(p.thbd_cspec[0]) * p.thbd_mass[0]) * n;
            }
            R[36] = outer_q(1, alpha[1], s[36], e[36], T[36], T[38]) /
                    (static_cast<double>(p.thbd_cspec[1]) * p.thbd_mass[1]) * n;
            R[37] = outer_q(2, alpha[2], s[37], e[37], T[37], T[38]) /
                    (static_cast<double>(p.thbd_cspec[2]) * p.thbd_mass[2]) * n;
            double r38 = diss_total;
            for (int i = 0; i <= 35; ++i) {
                r38 -= (T[38] - T[i]) * p.thbd_cond[0] * a_l + p.thbd_rad[0] * sigma * (pow4(T[38]) - pow4(T[i])) * a_l;
            }
            r38 = r38 - ((T[38] - T[37]) * p.thbd_cond[2] + (T[38] - T[36]) * p.thbd_cond[1]) * a_e -
                  a_e * sigma * p.thbd_rad[1] * (pow4(T[38]) - pow4(T[36])) -
                  a_e * sigma * p.thbd_rad[2] * (pow4(T[38]) - pow4(T[37]));
            R[38] = r38 / (static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass) * n;
            for (int k = 0; k <= 38; ++k) {
                T[k] += R[k];
            }
        }
        th_temp_internal = T[38] - 273.15;
    }

    void faces_thermal(double t, int32_t dt)
    {
        const thbd_rec& p = g_thbd;
        const pan_geometry_rec& g = g_pan_geometry;
        const double width = g.pan_body_width;
        double a_l = 0.0;
        double a_e = 0.0;
        if (g.pan_body_shape == 0) {
            a_l = width * g.pan_body_height;
            a_e = width * width;
        } else if (g.pan_body_shape == 1) {
            const double n = face_count;
            a_l = width * g.pan_body_height;
            a_e = n * width * width / 4 / std::tan(3.14159265358979 / n);
        }
        double alpha[3];
        group_absorptivities(t, alpha);
        double s[10], e[10];
        for (int i = 0; i < face_count; ++i) {
            s[i] = flux_absorbed_solar(face_elevation[i], face_azimuth[i]);
            e[i] = flux_ir(face_elevation[i], face_azimuth[i]);
        }
        s[8] = flux_absorbed_solar(half_pi, 0);
        e[8] = flux_ir(half_pi, 0);
        s[9] = flux_absorbed_solar(-half_pi, 0);
        e[9] = flux_ir(-half_pi, 0);
        double* T = node;
        for (int32_t sub = 0; sub < dt; ++sub) {
            double R[11] = {};
            for (int i = 0; i < face_count; ++i) {
                R[i] = outer_q(0, alpha[0], s[i], e[i], T[i], T[10]) /
                       (static_cast<double>(p.thbd_mass[0]) * p.thbd_cspec[0]);
            }
            R[8] = outer_q(1, alpha[1], s[8], e[8], T[8], T[10]) / (static_cast<double>(p.thbd_cspec[1]) * p.thbd_mass[1]);
            R[9] = outer_q(2, alpha[2], s[9], e[9], T[9], T[10]) / (static_cast<double>(p.thbd_cspec[2]) * p.thbd_mass[2]);
            double c = 0;
            for (int i = 0; i < face_count; ++i) {
                c -= (T[10] - T[i]) * p.thbd_cond[0] + p.thbd_rad[0] * sigma * (pow4(T[10]) - pow4(T[i]));
            }
            double r10 = a_l * c - ((T[10] - T[9]) * p.thbd_cond[2] + (T[10] - T[8]) * p.thbd_cond[1]) * a_e -
                         a_e * sigma * (p.thbd_rad[1] * (pow4(T[10]) - pow4(T[8])) + p.thbd_rad[2] * (pow4(T[10]) - pow4(T[9])));
            R[10] = (diss_total + r10) / (static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass);
            for (int i = 0; i < face_count; ++i) {
                T[i] += R[i];
            }
            T[8] += R[8];
            T[9] += R[9];
            T[10] += R[10];
        }
        th_temp_internal = 20.0;
    }

private:
    const float* program_eff(int i) const { return program_cell_eff != nullptr ? program_cell_eff + i : nullptr; }

    // The six body faces of the external-panel model: +X, +Y, -X, -Y, +Z, -Z.
    static constexpr surface external_body_faces[6] = {{0, 0}, {0, half_pi}, {0, pi}, {0, three_half_pi}, {half_pi, 0}, {-half_pi, 0}};
};

}  // namespace pow_tr
