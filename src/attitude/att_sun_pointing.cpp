#include "attitude/att_sun_pointing.h"

#include "attitude/att_defin_attitude.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/math_angles.h"
#include "common/matrices.h"
#include "orbit/orb_projection.h"
#include "orbit/orb_records.h"
#include "orbit/orb_trajecto.h"

#include <cmath>

void compute_att_angle_about_x(const double v[3], double& angle)
{
    const double y_axis[3] = {0.0, 1.0, 0.0};
    const double z_axis[3] = {0.0, 0.0, 1.0};
    const double minus_z_axis[3] = {0.0, 0.0, -1.0};
    const double d1 = mat_dot(v, y_axis);
    const double d2 = mat_dot(v, z_axis);
    if (d1 > 0.0 && d2 < 0.0) {
        angle = half_pi - math_arccos(d1);
    } else if (d1 < 0.0 && d2 < 0.0) {
        angle = two_pi - math_arccos(mat_dot(v, minus_z_axis));
    } else if (d1 < 0.0 && d2 > 0.0) {
        angle = math_arccos(d2) + pi;
    } else if (d1 > 0.0 && d2 > 0.0) {
        angle = half_pi + math_arccos(d1);
    }
}

void compute_att_sun_pointing(const double& jj)
{
    // Sun direction from the satellite in the local orbital frame (x orbit normal, y minus along-track,
    // z radial): A its angle about x from the y-z components, B its angle from the orbit normal; each
    // face has its own combination of these two angles.
    double* yd = g_att_state.yd;
    yd[0] = 0.0;
    yd[1] = 0.0;
    yd[2] = 0.0;
    conv_att_euler_to_quaternion();

    compute_sun_position(jj);

    double s[3];
    for (int k = 0; k < 3; ++k) s[k] = g_orb_state.sun_pos[k] - g_orb_state.orb_pos[k];
    const double sn = mat_norm(s);
    if (!(sn > 0.0) || !std::isfinite(sn)) return;
    for (int k = 0; k < 3; ++k) s[k] /= sn;
    rotate_orb_inertial_to_plane_mat(s);
    rotate_orb_plane_to_local_mat(s);

    const double x_axis[3] = {1.0, 0.0, 0.0};
    double c[3];
    mat_cross(s, x_axis, c);
    const double cn = mat_norm(c);
    double a = 0.0;
    if (cn > 0.0) {  // a Sun along the orbit normal has no angle about x: A stays 0
        for (int k = 0; k < 3; ++k) c[k] /= cn;
        compute_att_angle_about_x(c, a);
    }
    const double b = math_arccos(mat_dot(s, x_axis));

    const double a_deg = a * rad_to_deg;
    const double b_deg = b * rad_to_deg;
    switch (g_att_point.att_sun_face) {
    case 1:
        yd[0] = a_deg;
        yd[1] = b_deg;
        yd[2] = 0.0;
        break;
    case 2:
        yd[0] = a_deg;
        yd[1] = b_deg + 270;
        yd[2] = 0.0;
        break;
    case 3:
        yd[0] = math_modulo(a_deg + 270, 360);
        yd[1] = 0.0;
        yd[2] = 90 - b_deg;
        break;
    case 4:
        yd[0] = a_deg;
        yd[1] = b_deg + 180;
        yd[2] = 0.0;
        break;
    case 5:
        yd[0] = a_deg;
        yd[1] = b_deg + 90;
        yd[2] = 0.0;
        break;
    case 6:
        yd[0] = math_modulo(a_deg + 270, 360);
        yd[1] = 0.0;
        yd[2] = 270 - b_deg;
        break;
    default:
        return;
    }
    conv_att_euler_to_quaternion();
}
