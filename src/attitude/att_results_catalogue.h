#pragma once
// Quantities the attitude results window can tabulate: the four disturbance torques and their sum,
// each as its magnitude or one body-axis component, and the value texts of one evaluated step.

#include "attitude/att_records.h"
#include "common/format.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Number of torque quantities (list items after "--").
constexpr int att_exp_quantities = 5;

// Value texts of the last sampled step: [quantity = list index - 1][axis 0 magnitude, 1..3 X, Y, Z].
using att_value_table_t = std::array<std::array<QString, 4>, att_exp_quantities>;

// Magnitudes of the torque vectors of one step, in the order of the list.
struct att_exp_norms {
    double norm_srp = 0.0;   // [mN m] solar radiation pressure torque
    double norm_aero = 0.0;  // [mN m] aerodynamic torque
    double norm_mag = 0.0;   // [mN m] magnetic torque
    double norm_grav = 0.0;  // [mN m] gravity-gradient torque
    double norm_tot = 0.0;   // [mN m] total torque
};

// The quantity list: "--", then solar radiation, aerodynamic, magnetic, gravity gradient, total.
QStringList att_exp_captions();

// Axis name of the axis selector value: 0 "Total", 1 "X", 2 "Y", 3 "Z"; empty otherwise.
QString att_exp_axis_text(int32_t axis);

// Elements a sampling writes: bit a of wanted[q] asks for (quantity q, axis a).
using att_value_mask_t = std::array<uint8_t, att_exp_quantities>;

// The numbers of fill_att_exp_values, each with its pattern, into a table of numbers.
using att_number_table_t = std::array<std::array<shown_number, 4>, att_exp_quantities>;
att_exp_norms fill_att_exp_numbers(const att_torque_rec& torques, att_number_table_t& table,
                                   const att_value_mask_t* wanted = nullptr);

// Writes the texts ("0.000E+00", in mN m) of the magnitude and of the three body-axis components of
// each torque of `torques` (N m) into the table, and returns the magnitudes. With `wanted`, only the
// texts it asks for are written (the shown columns); the others keep theirs.
att_exp_norms fill_att_exp_values(const att_torque_rec& torques, att_value_table_t& table,
                                  const att_value_mask_t* wanted = nullptr);

// End-of-run chart bounds: a range that holds 0 and is symmetric when it crosses 0, each non-zero
// bound rounded away from zero to 2, 5 or 10 times a power of ten, kept in single precision.
void round_att_chart_bounds(double& vmax, double& vmin);
