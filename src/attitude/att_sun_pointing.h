#pragma once
// Attitude angles that turn a chosen body face toward the Sun.

// Angle about the X axis of the unit vector v projected on the Y-Z plane, measured from -Z toward +Y,
// in (0, 2 pi) [rad]. When v's Y or Z component is exactly 0 the angle keeps its value on entry.
void compute_att_angle_about_x(const double v[3], double& angle);

// Writes g_att_state.yd(0) roll, yd(1) yaw, yd(2) pitch [deg], relative to the matrix-form local
// orbital frame, that point the face g_att_point.att_sun_face (1 +X, 2 +Y, 3 +Z, 4 -X, 5 -Y, 6 -Z) at
// the Sun at date jj, from the satellite position of the last orbit computation (the orbit is not
// propagated here). Any other face leaves the three angles at 0. The angles are not reduced to a range.
void compute_att_sun_pointing(const double& jj);
