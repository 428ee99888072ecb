#include "attitude/att_results_catalogue.h"

#include "common/format.h"
#include "common/matrices.h"
#include "results/results_export.h"

namespace {

// The torques are held in N m and shown in mN m.
constexpr double shown_per_newton_metre = 1000.0;

}  // namespace

QStringList att_exp_captions()
{
    return {QStringLiteral("--"),
            QStringLiteral("Couple radiation solaire (mN)"),
            QStringLiteral("Couple frottement atmosphérique (mN)"),
            QStringLiteral("Couple magnétique (mN)"),
            QStringLiteral("Couple gradient de gravité (mN)"),
            QStringLiteral("Couple total (mN)")};
}

QString att_exp_axis_text(int32_t axis)
{
    switch (axis) {
    case 0:
        return QStringLiteral("Total");
    case 1:
        return QStringLiteral("X");
    case 2:
        return QStringLiteral("Y");
    case 3:
        return QStringLiteral("Z");
    default:
        return QString();
    }
}

att_exp_norms fill_att_exp_numbers(const att_torque_rec& torques, att_number_table_t& table,
                                   const att_value_mask_t* wanted)
{
    static const QString pattern = QStringLiteral("0.000E+00");
    const double* const vectors[att_exp_quantities] = {torques.att_torque_srp, torques.att_torque_aero,
                                                       torques.att_torque_mag, torques.att_torque_grav,
                                                       torques.ctot};
    double norms[att_exp_quantities] = {};
    for (int q = 0; q < att_exp_quantities; ++q) {
        double v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = vectors[q][k] * shown_per_newton_metre;
        }
        norms[q] = mat_norm(v);
        auto& row = table[static_cast<size_t>(q)];
        const unsigned axes = wanted == nullptr ? 0xFu : (*wanted)[static_cast<size_t>(q)];
        if ((axes & 1u) != 0) {
            row[0] = shown_number{norms[q], &pattern};
        }
        for (int k = 0; k < 3; ++k) {
            if ((axes >> (k + 1) & 1u) != 0) {
                row[static_cast<size_t>(k + 1)] = shown_number{v[k], &pattern};
            }
        }
    }
    att_exp_norms out;
    out.norm_srp = norms[0];
    out.norm_aero = norms[1];
    out.norm_mag = norms[2];
    out.norm_grav = norms[3];
    out.norm_tot = norms[4];
    return out;
}

att_exp_norms fill_att_exp_values(const att_torque_rec& torques, att_value_table_t& table,
                                  const att_value_mask_t* wanted)
{
    att_number_table_t numbers{};
    const att_exp_norms norms = fill_att_exp_numbers(torques, numbers, wanted);
    const number_locale_batch same_locale;
    for (size_t q = 0; q < numbers.size(); ++q) {
        for (size_t a = 0; a < numbers[q].size(); ++a) {
            if (numbers[q][a].pattern != nullptr) {
                table[q][a] = shown_text(numbers[q][a]);
            }
        }
    }
    return norms;
}

void round_att_chart_bounds(double& vmax, double& vmin)
{
    round_chart_bounds(vmax, vmin);
    vmax = static_cast<float>(vmax);
    vmin = static_cast<float>(vmin);
}
