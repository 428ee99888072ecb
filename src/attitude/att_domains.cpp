/*
 * Checks a saved attitude project against the att_dom domains and returns one flag. Every scalar
 * and array element is tested with num_domain::contains and the results are ANDed. Two rules that
 * link fields are added: the body inertia must be exactly symmetric, and the centre of mass and
 * its copy must lie within half the box dimension on each axis.
 */
#include "attitude/att_domains.h"

#include <cmath>

bool att_rec_in_domain(const att_rec& a)
{
    using namespace att_dom;
    bool ok = true;
    // Once ok is false, the && short-circuit skips every later contains call, so the first refused
    // field ends the checking.
    const auto in = [&ok](double v, const num_domain& d) { ok = ok && d.contains(v); };
    const auto all = [&in](const auto& values, int n, const num_domain& d) {
        for (int i = 0; i < n; ++i) {
            in(values[i], d);
        }
    };

    in(a.att_mass_body, body_mass);
    in(a.att_mass_total, mass_total);
    for (int i = 0; i < 3; ++i) {
        in(a.att_body_dims[i], body_dim);
        for (int j = 0; j < 3; ++j) {
            in(a.att_inertia_body[i][j], body_inertia);
            in(a.att_inertia_total[i][j], inertia_total);
            // This is exact equality, so terms that differ only by rounding fail. A NaN term also
            // fails, since NaN never compares equal.
            ok = ok && a.att_inertia_body[i][j] == a.att_inertia_body[j][i];
        }
        // The centre of mass stays inside the box (a NaN dimension has been refused above).
        const double half = a.att_body_dims[i] / 2;
        // A NaN centre coordinate fails too, because any comparison with NaN is false.
        ok = ok && std::fabs(a.att_cm[i]) <= half && std::fabs(a.att_cm_copy[i]) <= half;
        // The boom position may be signed and only its magnitude is bounded, so -500 and 500 both
        // pass.
        in(std::fabs(a.att_boom_pos[i]), boom_dist);
    }
    all(a.att_boom_mass, 3, boom_mass);
    all(a.att_rate_init, 3, rate_init);
    all(a.att_dip_actual, 3, dip_actual);
    all(a.att_dip_res, 3, dipole);
    all(a.att_dip_mtq, 3, dipole);
    all(a.att_mtq_cmd, 3, command);
    all(a.att_jet_torque, 3, jet_torque);
    all(a.att_cmd_unused, 3, command);
    all(a.att_wheel_inertia, 3, wheel_inertia);
    all(a.att_wheel_rate, 3, wheel_rate);
    all(a.att_damp_mass, 3, damp_mass);
    all(a.att_damp_dist, 3, damp_dist);
    all(a.att_damp_c, 3, damp_c);
    all(a.att_damp_k, 3, damp_k);
    all(a.att_face_sigma_n, 6, face_coef);
    all(a.att_face_sigma_t, 6, face_coef);
    all(a.att_face_cr, 6, face_coef);
    all(a.att_face_cd, 6, face_coef);
    return ok;
}
