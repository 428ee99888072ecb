#include "power/power_thermal_body.h"

#include "power/power_env.h"
#include "power/power_records.h"
#include "power/power_thermal_ext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi_lit = 3.14159265358979;
constexpr double deg_to_rad = 0.017453292519943278;
constexpr double sector_angle = 0.17453292519943278;  // [rad] 10 degrees

// Absorptivities of the three outer groups at date t.
void group_absorptivities(const double& t, double alpha[3])
{
    const thbd_rec& p = g_thbd;
    for (int g = 0; g < 3; ++g) {
        alpha[g] = compute_th_absorptivity_aging(static_cast<float>(t), p.thbd_alpha_init[g], p.thbd_alpha_lim[g],
                                                 p.thbd_t99[g]);
    }
}

// Net heat flux into an outer node of group g [W/m2]: absorbed Sun and Earth infrared, own emission,
// conduction and radiation exchanged with the inside node.
inline double outer_heat(int g, double alpha, double solar, double ir, double tj, double tint, double tint4)
{
    const thbd_rec& p = g_thbd;
    const double eps = p.thbd_epsilon[g];
    return eps * ir + solar * alpha - eps * th_sigma * th_pow4(tj) + (tint - tj) * p.thbd_cond[g]
        + p.thbd_rad[g] * th_sigma * (tint4 - th_pow4(tj));
}

}  // namespace

void compute_th_body_areas(double& lateral_area, double& end_area)
{
    const pan_geometry_rec& g = g_pan_geometry;
    const double width = g.pan_body_width;
    switch (g.pan_body_shape) {
    case 2:
        lateral_area = width * sector_angle;
        end_area = pi_lit * width * width / 4.0;
        break;
    case 0:
        lateral_area = width * g.pan_body_height;
        end_area = width * width;
        break;
    case 1: {
        const double n = g.pan_body_face_count;
        lateral_area = width * g.pan_body_height;
        end_area = n * width * width / 4.0 / std::tan(pi_lit / n);
        break;
    }
    default:
        lateral_area = 0.0;
        end_area = 0.0;
        break;
    }
}

void compute_th_cylinder_substeps(int32_t dt, int32_t& length, int32_t& count)
{
    length = dt > 300 ? dt / 300 : 1;
    count = dt / length;
}

void step_th_cylinder_nodes(const double alpha[3], const double solar[38], const double ir[38], int32_t dt)
{
    // 36 sectors coupled around the ring and to the inside node, two end faces, one inside node that
    // receives the on-board dissipation; explicit Euler, at most 300 sub-steps per call.
    double* temp = g_pow_state.th_node_temp;
    const thbd_rec& p = g_thbd;
    double a_l = 0.0;
    double a_e = 0.0;
    {
        const double width = g_pan_geometry.pan_body_width;
        a_l = width * sector_angle;
        a_e = pi_lit * width * width / 4.0;
    }
    int32_t n = 1;
    int32_t count = 0;
    compute_th_cylinder_substeps(dt, n, count);

    const double cap_lat = static_cast<double>(p.thbd_cspec[0]) * p.thbd_mass[0];
    const double cap_up = static_cast<double>(p.thbd_cspec[1]) * p.thbd_mass[1];
    const double cap_low = static_cast<double>(p.thbd_cspec[2]) * p.thbd_mass[2];
    const double cap_int = static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass;
    const double ring = p.thbd_cond_cyl / a_l;
    const double diss = g_pow_state.pow_diss_total;

    for (int32_t s = 0; s < count; ++s) {
        double rate[39];
        const double tint = temp[th_cyl_inside];
        const double tint4 = th_pow4(tint);
        double sum_lat = 0.0;
        for (int i = 0; i < th_cyl_sectors; ++i) {
            const double ti = temp[i];
            const double prev = temp[(i + th_cyl_sectors - 1) % th_cyl_sectors];
            const double next = temp[(i + 1) % th_cyl_sectors];
            double r = outer_heat(0, alpha[0], solar[i], ir[i], ti, tint, tint4);
            r = r - (2.0 * ti - prev - next) * ring;
            rate[i] = r / cap_lat * n;
            sum_lat += (tint - ti) * p.thbd_cond[0] * a_l + p.thbd_rad[0] * th_sigma * (tint4 - th_pow4(ti)) * a_l;
        }
        const double t36 = temp[th_cyl_upper];
        const double t37 = temp[th_cyl_lower];
        rate[th_cyl_upper] = outer_heat(1, alpha[1], solar[th_cyl_upper], ir[th_cyl_upper], t36, tint, tint4)
            / cap_up * n;
        rate[th_cyl_lower] = outer_heat(2, alpha[2], solar[th_cyl_lower], ir[th_cyl_lower], t37, tint, tint4)
            / cap_low * n;
        double r38 = diss - sum_lat - ((tint - t37) * p.thbd_cond[2] + (tint - t36) * p.thbd_cond[1]) * a_e
            - a_e * th_sigma * p.thbd_rad[1] * (tint4 - th_pow4(t36))
            - a_e * th_sigma * p.thbd_rad[2] * (tint4 - th_pow4(t37));
        rate[th_cyl_inside] = r38 / cap_int * n;

        for (int k = 0; k <= th_cyl_inside; ++k) {
            th_apply_rate(temp[k], rate[k]);
        }
    }
    g_pow_state.th_temp_internal = temp[th_cyl_inside] - th_kelvin;
}

void step_th_faces_nodes(const double alpha[3], const double solar[10], const double ir[10], int face_count,
                         int32_t dt)
{
    // Lateral faces and two end faces coupled to one inside node that receives the on-board
    // dissipation; explicit Euler with a 1 s sub-step. The battery is taken at a fixed 20 degC.
    double* temp = g_pow_state.th_node_temp;
    const thbd_rec& p = g_thbd;
    const int n = std::clamp(face_count, 0, th_prism_upper);
    double a_l = 0.0;
    double a_e = 0.0;
    compute_th_body_areas(a_l, a_e);

    const double cap_lat = static_cast<double>(p.thbd_mass[0]) * p.thbd_cspec[0];
    const double cap_up = static_cast<double>(p.thbd_cspec[1]) * p.thbd_mass[1];
    const double cap_low = static_cast<double>(p.thbd_cspec[2]) * p.thbd_mass[2];
    const double cap_int = static_cast<double>(p.thbd_int_cspec) * p.thbd_int_mass;
    const double diss = g_pow_state.pow_diss_total;

    for (int32_t s = 0; s < dt; ++s) {
        double rate[th_prism_upper] = {};
        const double tint = temp[th_prism_inside];
        const double tint4 = th_pow4(tint);
        double sum_lat = 0.0;
        for (int i = 0; i < n; ++i) {
            const double ti = temp[i];
            rate[i] = outer_heat(0, alpha[0], solar[i], ir[i], ti, tint, tint4) / cap_lat;
            sum_lat += (tint - ti) * p.thbd_cond[0] + p.thbd_rad[0] * th_sigma * (tint4 - th_pow4(ti));
        }
        const double t8 = temp[th_prism_upper];
        const double t9 = temp[th_prism_lower];
        const double r8 = outer_heat(1, alpha[1], solar[th_prism_upper], ir[th_prism_upper], t8, tint, tint4) / cap_up;
        const double r9 = outer_heat(2, alpha[2], solar[th_prism_lower], ir[th_prism_lower], t9, tint, tint4) / cap_low;
        const double c = -sum_lat;
        double r10 = a_l * c - ((tint - t9) * p.thbd_cond[2] + (tint - t8) * p.thbd_cond[1]) * a_e
            - a_e * th_sigma * (p.thbd_rad[1] * (tint4 - th_pow4(t8)) + p.thbd_rad[2] * (tint4 - th_pow4(t9)));
        r10 = (diss + r10) / cap_int;

        for (int i = 0; i < n; ++i) {
            th_apply_rate(temp[i], rate[i]);
        }
        th_apply_rate(temp[th_prism_upper], r8);
        th_apply_rate(temp[th_prism_lower], r9);
        th_apply_rate(temp[th_prism_inside], r10);
    }
    g_pow_state.th_temp_internal = 20.0;
}

void update_th_cylinder(const double& t, int32_t dt)
{
    double alpha[3];
    group_absorptivities(t, alpha);
    // The environment does not change within a call, so the fluxes of each surface are taken once.
    double solar[38];
    double ir[38];
    for (int i = 0; i < th_cyl_sectors; ++i) {
        const double az = (10 * i + 5) * deg_to_rad;
        solar[i] = compute_pan_flux_absorbed_solar(0.0, az);
        ir[i] = compute_pan_flux_ir(0.0, az);
    }
    solar[th_cyl_upper] = compute_pan_flux_absorbed_solar(pi_lit / 2.0, 0.0);
    ir[th_cyl_upper] = compute_pan_flux_ir(pi_lit / 2.0, 0.0);
    solar[th_cyl_lower] = compute_pan_flux_absorbed_solar(-pi_lit / 2.0, 0.0);
    ir[th_cyl_lower] = compute_pan_flux_ir(-pi_lit / 2.0, 0.0);
    step_th_cylinder_nodes(alpha, solar, ir, dt);
}

void update_th_faces(const double& t, int32_t dt, const double azimuths[], const double elevations[])
{
    double alpha[3];
    group_absorptivities(t, alpha);
    const int n = std::clamp<int>(g_pan_geometry.pan_body_face_count, 0, th_prism_upper);
    double solar[10] = {};
    double ir[10] = {};
    for (int i = 0; i < n; ++i) {
        solar[i] = compute_pan_flux_absorbed_solar(elevations[i], azimuths[i]);
        ir[i] = compute_pan_flux_ir(elevations[i], azimuths[i]);
    }
    solar[th_prism_upper] = compute_pan_flux_absorbed_solar(pi_lit / 2.0, 0.0);
    ir[th_prism_upper] = compute_pan_flux_ir(pi_lit / 2.0, 0.0);
    solar[th_prism_lower] = compute_pan_flux_absorbed_solar(-pi_lit / 2.0, 0.0);
    ir[th_prism_lower] = compute_pan_flux_ir(-pi_lit / 2.0, 0.0);
    step_th_faces_nodes(alpha, solar, ir, n, dt);
}
