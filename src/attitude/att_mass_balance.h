#pragma once
// Mass balance of the spacecraft: central body, gravity-gradient boom tip masses and damper masses.

struct att_rec;

// Totals of one attitude model: total mass and total inertia tensor about the body axes.
// Mass: body mass + each boom tip mass once + each damper mass twice. Inertia: body tensor, plus the
// parallel-axis shift S g g of the centre-of-mass offset with S = body mass + twice the boom masses,
// plus 2 b p^2 for each boom tip and 2 m l^2 for each damper about the two axes normal to its own;
// products of inertia take only the centre-of-mass shift, with a plus sign. Also copies att_cm into
// att_cm_copy. Reads and writes only the given record.
void compute_att_mass_totals(att_rec& att);

// Mass balance of the program's attitude model g_att, then the face centres from the new centre of mass.
void calc_att_mass_balance();
