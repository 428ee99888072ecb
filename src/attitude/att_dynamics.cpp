#include "attitude/att_dynamics.h"

int16_t solve_att_motion(const double[3], const double[3], double[3], double[3]) { return -1; }

void integrate_att_step(const double&, const double&) {}
