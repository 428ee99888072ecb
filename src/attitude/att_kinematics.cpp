#include "attitude/att_kinematics.h"

double reduce_att_iner_angle(const double& y) { return y; }
double reduce_att_local_angle(const double& y) { return y; }
double choose_att_nearest_angle(const double& y, const double&) { return y; }
double compute_att_seam_rate(const double&, const double&, const double&) { return 0.0; }
void advance_att_kinematics(const double&, const double&) {}
