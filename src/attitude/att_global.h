#pragma once
// Body face geometry and the initial state of the attitude time simulation.

// Face centres relative to the centre of mass: every face centre is -att_cm, moved by half the body
// dimension along the face's own outward axis. Writes all six rows of g_att.att_face_pos.
void compute_att_face_centers();

// Initial state of the attitude simulation from the configured model: body rates from att_rate_init,
// inertial and local-frame angles from the pointing, their kinematic rates, wheel rates, dampers at
// rest, torquer commands cleared and the actual dipole reset to the residual dipole.
void init_att_sim_state();
