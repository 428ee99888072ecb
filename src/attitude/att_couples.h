#pragma once
// Disturbance torques on the body.

#include "orbit/orb_date_env.h"
#include "orbit/orb_projection.h"

// Inertial-to-body rotation at the current orb_pos, orbit plane and pointing angles, prepared once for
// the vectors of one evaluation: the same operations as rotate_orb_inertial_to_body_vec.
struct att_body_frame {
    orb_inertial_to_plane_rot plane;  // inertial -> orbit plane
    orb_plane_to_local_rot local;     // orbit plane -> local orbital frame at orb_pos
    att_to_body_rot body;             // local orbital frame -> body (yaw, pitch, roll)
};
att_body_frame prepare_att_body_frame();
// The same with the turn to the orbit plane given (an orbit frame's).
att_body_frame prepare_att_body_frame(const orb_inertial_to_plane_rot& plane);
// The same with the turn to the body given (a driver's, kept while the pointing angles stay).
att_body_frame prepare_att_body_frame(const orb_inertial_to_plane_rot& plane, const att_to_body_rot& body);
// Inertial components (x, y, z) -> body components.
inline void apply_att_body_frame(const att_body_frame& f, const double& x, const double& y, const double& z,
                                 double& xb, double& yb, double& zb)
{
    double px, py, pz, l1, l2, l3;
    apply_orb_inertial_to_plane(f.plane, x, y, z, px, py, pz);
    apply_orb_plane_to_local(f.local, px, py, pz, l1, l2, l3);
    apply_att_to_body(f.body, l1, l2, l3, xb, yb, zb);
}

// Gauss coefficients of the geomagnetic field model at date jj [nT], index k = n (n + 1) / 2 + m for
// degree n = 1..6 and order m = 0..n (index 0 unused, 0): value + rate * t, t = jj / 365 - 45 years.
void compute_att_geomag_coefficients(const double& jj, double g[28], double h[28]);

// Geomagnetic field [T, Earth-fixed frame] at date jj, geocentric distance r [km], east longitude lon
// [rad] and geodetic latitude lat [rad]. Zero when r is not a positive distance.
void compute_att_geomag_field(const double& jj, const double& r, const double& lon, const double& lat,
                              double b_ecef[3]);

// Magnetic torque [N m, body frame] of the dipole att_dip_actual in the geomagnetic field at the ground
// point orb_ground_point and distance |orb_pos| left by the last orbit computation. Rewrites
// att_dip_actual = att_mtq_cmd * att_dip_mtq + att_dip_res and att_field_ecef.
void compute_att_magnetic_torque(const double& jj, double torque[3]);
// The same at the date's environment env with the body frame of its orbit state prepared by the caller.
void compute_att_magnetic_torque(const orb_date_env& env, const att_body_frame& frame, double torque[3]);

// ---- Aerodynamic, gravity-gradient and solar-radiation torques ----

// Rotation factor [-] of the upper atmosphere relative to the Earth at altitude alt [km].
double compute_att_atm_rotation_factor(const double& alt);

// Free-molecular aerodynamic torque [N m, body frame] on the box with dimensions dims [m], face normals
// normal [-], face centres face_pos [m] and accommodation coefficients sigma_n, sigma_t, for the
// velocity v_body [km/s, body frame] relative to the air of density rho [10 kg/m3].
void compute_att_aero_torque_body(const double v_body[3], const double& rho, const double dims[3],
                                  const double normal[6][3], const double face_pos[6][3],
                                  const double sigma_n[6], const double sigma_t[6], double torque[3]);

// Gravity-gradient torque [N m, body frame] for the unit direction u_body [-, body frame] from the
// Earth's centre to the satellite at distance r [km] and the inertia tensor inertia [kg m2].
void compute_att_gravity_torque_body(const double u_body[3], const double& r, const double inertia[3][3],
                                     double torque[3]);

// Solar radiation pressure torque [N m, body frame] on the box for the unit Sun direction s_body
// [-, body frame] and the optical coefficients cr (reflection) and cd (diffusion) per face.
void compute_att_solar_torque_body(const double s_body[3], const double dims[3], const double normal[6][3],
                                   const double face_pos[6][3], const double cr[6], const double cd[6],
                                   double torque[3]);

// Aerodynamic torque [N m, body frame] at day count jj with the orbit state and ground point as left.
// A data file of the atmosphere that cannot be used is noted as the data fault; the torque is then 0.
void compute_att_aero_torque(const double& jj, double torque[3]);
// Gravity-gradient torque [N m, body frame] at the current orb_pos.
void compute_att_gravity_torque(double torque[3]);
// Solar radiation pressure torque [N m, body frame] at day count jj; zero in eclipse.
void compute_att_solar_torque(const double& jj, double torque[3]);
// The same three at the date's environment env (the Sun, sidereal angle, calendar and eclipse flag of
// its date) with the body frame of its orbit state prepared by the caller.
void compute_att_aero_torque(const orb_date_env& env, const att_body_frame& frame, double torque[3]);
void compute_att_gravity_torque(const att_body_frame& frame, double torque[3]);
void compute_att_solar_torque(const orb_date_env& env, const att_body_frame& frame, double torque[3]);

// The four torques at day count jj with the orbit state, ground point and eclipse flag as left, into
// g_att_torque, and their sum ctot.
void compute_att_total_torque(const double& jj);
// The same at the environment env of the step's date, already applied to the orbit state with the
// ground point, and the orbit frame f of the elements, both formed by the step's driver.
void compute_att_total_torque(const orb_date_env& env, const orb_frame& f);
