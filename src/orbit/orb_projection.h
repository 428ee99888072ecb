#pragma once
// Frame changes between the inertial frame, the Earth-fixed frame, the orbit plane, the local orbital
// frame and the body frame. No state of its own: results follow g_orb, g_orb_state (orb_pos,
// orb_mean_anomaly_now) and the current pointing angles of g_att_point.
//
// Frames:
// - inertial: z along the pole, x toward the equinox of 1950;
// - Earth-fixed: inertial turned about z by the Greenwich sidereal angle;
// - orbit plane: x toward the ascending node, z along the orbit normal;
// - local orbital, vector form (x, y, z separate arguments): 1 along-track, 2 orbit normal, 3 radial
//   outward; the frame of the power model, the 3D view and the torques;
// - local orbital, matrix form (3-vectors): 1 orbit normal, 2 minus along-track, 3 radial outward; the
//   frame of the Sun pointing and of the inertial angle conversion;
// - body: from the local frame by yaw psi about z, pitch theta about the new y, roll phi about the new
//   x: v_body = Rx(phi) Ry(theta) Rz(psi) v_local.
// Euler-angle arrays hold (phi, theta, psi) in radians in that order.
// Outputs must not share storage with inputs unless an argument is named in and out.

// Greenwich sidereal angle at date t [rad], in [0, 2 pi], measured from the x axis of the inertial frame.
double compute_orb_sidereal_angle(const double& t);

// Inertial (x, y, z) -> Earth-fixed (xe, ye, ze) at date t.
void rotate_orb_to_earth_fixed(const double& t, const double& x, const double& y, const double& z,
                               double& xe, double& ye, double& ze);
// Earth-fixed (x, y, z) -> inertial (xi, yi, zi) at date t.
void rotate_orb_to_inertial(const double& t, const double& x, const double& y, const double& z,
                            double& xi, double& yi, double& zi);
// The two turns with the sine s and cosine c of the sidereal angle given.
void rotate_orb_to_earth_fixed(const double& s, const double& c, const double& x, const double& y, const double& z,
                               double& xe, double& ye, double& ze);
void rotate_orb_to_inertial(const double& s, const double& c, const double& x, const double& y, const double& z,
                            double& xi, double& yi, double& zi);
// Earth-fixed position [km] -> longitude [rad], geodetic latitude [rad], altitude above WGS-84 [km].
// At the Earth's centre only the longitude is written.
void conv_orb_earth_fixed_to_geodetic(const double& x, const double& y, const double& z, double& lon,
                                      double& lat, double& alt);

// ---- Matrix form (3-vectors, in and out) ----

// v from inertial to orbit-plane components (node and inclination of g_orb, node as entered).
void rotate_orb_inertial_to_plane_mat(double v[3]);
// v from orbit-plane to matrix-form local components at the current mean anomaly.
void rotate_orb_plane_to_local_mat(double v[3]);
// The two Euler-angle sets, relative to the matrix-form local frame, of the attitude whose angles
// relative to the inertial frame are ang: sol1 with its middle angle in [-pi/2, pi/2], sol2 the other.
void conv_att_iner_to_local_angles(const double ang[3], double sol1[3], double sol2[3]);

// ---- Vector form (separate components) ----

// Vector (a, b, c) in plane axes -> vector-form local components (along-track, normal, radial) at the
// satellite position (x, y, z) in plane axes (z not read).
void rotate_orb_plane_to_local_vec(const double& x, const double& y, const double& z, const double& a,
                                   const double& b, const double& c, double& o1, double& o2, double& o3);
// Local components (along-track, normal, radial) -> plane components at that position.
void rotate_orb_local_to_plane_vec(const double& x, const double& y, const double& z, const double& a,
                                   const double& b, const double& c, double& o1, double& o2, double& o3);
// Local (x, y, z) -> body components; a0 yaw, a1 pitch, a2 roll in degrees.
void rotate_att_to_body(const double& a0, const double& a1, const double& a2, const double& x,
                        const double& y, const double& z, double& xb, double& yb, double& zb);
// Body (xb, yb, zb) -> local components (the transpose of rotate_att_to_body).
void rotate_att_from_body(const double& a0, const double& a1, const double& a2, const double& xb,
                          const double& yb, const double& zb, double& x, double& y, double& z);
// Inertial -> plane components; raan and incl in degrees, the node referred to 1950.
void rotate_orb_inertial_to_plane_vec(const double& raan, const double& incl, const double& x,
                                      const double& y, const double& z, double& xo, double& yo, double& zo);
// Plane -> inertial components (the transpose of rotate_orb_inertial_to_plane_vec).
void rotate_orb_plane_to_inertial_vec(const double& raan, const double& incl, const double& xo,
                                      const double& yo, const double& zo, double& x, double& y, double& z);
// Inertial -> body components at the current orbit position and pointing angles.
void rotate_orb_inertial_to_body_vec(const double& x, const double& y, const double& z, double& xb,
                                     double& yb, double& zb);
// Body -> inertial components (the inverse chain).
void rotate_orb_body_to_inertial_vec(const double& xb, const double& yb, const double& zb, double& x,
                                     double& y, double& z);

// ---- Vector form, rotation prepared once for several vectors (the same operations as above) ----

// Factors of rotate_orb_inertial_to_plane_vec for (raan, incl) [deg], the node referred to 1950.
struct orb_inertial_to_plane_rot {
    double co, so;  // [-] cosine and sine of the node
    double ci, si;  // [-] cosine and sine of the inclination
};
orb_inertial_to_plane_rot prepare_orb_inertial_to_plane(const double& raan, const double& incl);
// rotate_orb_inertial_to_plane_vec with prepared factors.
inline void apply_orb_inertial_to_plane(const orb_inertial_to_plane_rot& r, const double& x, const double& y,
                                        const double& z, double& xo, double& yo, double& zo)
{
    const double co = r.co, so = r.so, ci = r.ci, si = r.si;
    const double r1 = co * x + so * y;
    const double r2 = -ci * so * x + ci * co * y + si * z;
    const double r3 = si * so * x - si * co * y + ci * z;
    xo = r1;
    yo = r2;
    zo = r3;
}

// Factors of rotate_orb_plane_to_local_vec at the satellite position (x, y) in plane axes.
struct orb_plane_to_local_rot {
    double cu, su;  // [-] cosine and sine of the in-plane angle of the position
};
orb_plane_to_local_rot prepare_orb_plane_to_local(const double& x, const double& y);
// rotate_orb_plane_to_local_vec with prepared factors.
inline void apply_orb_plane_to_local(const orb_plane_to_local_rot& r, const double& a, const double& b,
                                     const double& c, double& o1, double& o2, double& o3)
{
    const double cu = r.cu, su = r.su;
    const double r1 = -su * a + cu * b;
    const double r2 = c;
    const double r3 = cu * a + su * b;
    o1 = r1;
    o2 = r2;
    o3 = r3;
}

// Matrix of rotate_att_to_body for a0 yaw, a1 pitch, a2 roll [deg].
struct att_to_body_rot {
    double m[3][3];  // [-] local -> body, [row][column]
};
att_to_body_rot prepare_att_to_body(const double& a0, const double& a1, const double& a2);
// rotate_att_to_body with a prepared matrix.
inline void apply_att_to_body(const att_to_body_rot& r, const double& x, const double& y, const double& z,
                              double& xb, double& yb, double& zb)
{
    const double v[3] = {x, y, z};
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = r.m[i][0] * v[0] + r.m[i][1] * v[1] + r.m[i][2] * v[2];
    xb = o[0];
    yb = o[1];
    zb = o[2];
}

// The body rotation a run's driver keeps while the pointing angles stay the same: formed again when
// yaw, pitch or roll [deg] differs from the angles it was formed from (compared by value, the sign of
// a zero included, so that the kept matrix is the one prepare_att_to_body gives for the angles).
class att_to_body_keeper {
public:
    const att_to_body_rot& current(const double& a0, const double& a1, const double& a2);

private:
    att_to_body_rot rot_{};
    double angles_[3] = {};  // [deg] yaw, pitch, roll the matrix was formed from
    bool formed_ = false;
};
