/*
 * Builds what the attitude results window shows for the disturbance torques: the quantity
 * captions, the axis names, and the values of one step. For each of the four torques and their
 * sum, it gives the magnitude and the X, Y, Z components, converted from N m to mN m.
 * fill_att_exp_numbers computes numbers that all share one pattern. fill_att_exp_values formats
 * those numbers into texts and writes only the cells the numbers step filled. Chart bounds go
 * through the shared rounding and are then narrowed to float.
 */
#include "attitude/att_results_catalogue.h"

#include "common/format.h"
#include "common/matrices.h"
#include "results/results_chart_bounds.h"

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
    // Static, so the pattern address held by each shown_number stays valid after this function
    // returns.
    static const QString pattern = QStringLiteral("0.000E+00");
    // Quantity q of the catalogue from its vector: its magnitude, returned, and its wanted elements.
    auto quantity = [&table, wanted](size_t q, const double (&vector)[3]) {
        // Scaling comes before the norm so that the magnitude is also in mN m; for example, 0.002
        // N m on one axis gives a norm of 2.
        const double v[3] = {vector[0] * shown_per_newton_metre, vector[1] * shown_per_newton_metre,
                             vector[2] * shown_per_newton_metre};
        const double norm = mat_norm(v);
        auto& row = table[q];
        // A null mask asks for all four cells. Bit 0 is the magnitude and bits 1 to 3 are X, Y, Z.
        // For example, a mask value of 5 (bits 0 and 2) writes only the magnitude and Y.
        const unsigned axes = wanted == nullptr ? 0xFu : (*wanted)[q];
        if ((axes & 1u) != 0) {
            row[0] = shown_number{norm, &pattern};
        }
        if ((axes & 2u) != 0) {
            row[1] = shown_number{v[0], &pattern};
        }
        if ((axes & 4u) != 0) {
            row[2] = shown_number{v[1], &pattern};
        }
        if ((axes & 8u) != 0) {
            row[3] = shown_number{v[2], &pattern};
        }
        return norm;
    };
    att_exp_norms out;
    // Indices 0 to 4 follow the caption list after "--", so a list index minus one selects the
    // row.
    out.norm_srp = quantity(0, torques.att_torque_srp);
    out.norm_aero = quantity(1, torques.att_torque_aero);
    out.norm_mag = quantity(2, torques.att_torque_mag);
    out.norm_grav = quantity(3, torques.att_torque_grav);
    out.norm_tot = quantity(4, torques.ctot);
    return out;
}

att_exp_norms fill_att_exp_values(const att_torque_rec& torques, att_value_table_t& table,
                                  const att_value_mask_t* wanted)
{
    // Value-initialised, so a cell the mask left out has no pattern, and the test below skips it;
    // the table keeps its earlier text there.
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
    // The bounds stay doubles but hold only single-precision values after rounding.
    vmax = static_cast<float>(vmax);
    vmin = static_cast<float>(vmin);
}
