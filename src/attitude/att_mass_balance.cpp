/*
 * Derives an attitude model's total mass and total inertia from its body, boom tip and damper
 * masses. The global variant then rebuilds the face centres from the same att_cm.
 */
#include "attitude/att_mass_balance.h"

#include "attitude/att_global.h"
#include "attitude/att_records.h"

void compute_att_mass_totals(att_rec& att)
{
    const double* b = att.att_boom_mass;
    const double* p = att.att_boom_pos;
    const double* m = att.att_damp_mass;
    const double* l = att.att_damp_dist;
    const double* g = att.att_cm;
    const double(&j)[3][3] = att.att_inertia_body;
    double(&tot)[3][3] = att.att_inertia_total;

    att.att_mass_total = att.att_mass_body + b[0] + b[1] + b[2] + 2 * m[0] + 2 * m[1] + 2 * m[2];
    // Weight of the centre-of-mass shift. For example, a 10 kg body with 1 kg boom tips gives s =
    // 16 kg, while the total mass above counts those tips once: 13 kg plus the dampers.
    const double s = att.att_mass_body + 2 * (b[0] + b[1] + b[2]);

    tot[0][0] = j[0][0] + s * (g[1] * g[1] + g[2] * g[2]) + 2 * b[1] * p[1] * p[1] + 2 * b[2] * p[2] * p[2] +
                2 * m[1] * l[1] * l[1] + 2 * m[2] * l[2] * l[2];
    tot[1][1] = j[1][1] + s * (g[0] * g[0] + g[2] * g[2]) + 2 * b[0] * p[0] * p[0] + 2 * b[2] * p[2] * p[2] +
                2 * m[0] * l[0] * l[0] + 2 * m[2] * l[2] * l[2];
    tot[2][2] = j[2][2] + s * (g[0] * g[0] + g[1] * g[1]) + 2 * b[0] * p[0] * p[0] + 2 * b[1] * p[1] * p[1] +
                2 * m[0] * l[0] * l[0] + 2 * m[1] * l[1] * l[1];

    tot[0][1] = j[0][1] + s * g[0] * g[1];
    tot[0][2] = j[0][2] + s * g[0] * g[2];
    tot[1][2] = j[1][2] + s * g[1] * g[2];
    // The lower triangle mirrors the upper one, so only the upper entries of the body tensor are
    // ever read.
    tot[1][0] = tot[0][1];
    tot[2][0] = tot[0][2];
    tot[2][1] = tot[1][2];

    for (int i = 0; i < 3; ++i) {
        att.att_cm_copy[i] = g[i];
    }
}

void calc_att_mass_balance()
{
    compute_att_mass_totals(g_att);
    compute_att_face_centers();
}
