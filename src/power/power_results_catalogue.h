#pragma once
// Quantities the power results window can tabulate: the variable list by panel configuration and
// the formatted values of one power step, table element (quantity index, panel).

#include "common/format.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Formatted values of the last sampled step: [quantity index = list index - 1][panel 0..5].
using exp_value_table_t = std::array<std::array<QString, 6>, 50>;

// List mode of the current panel configuration: 1 external panels, 2 cylinder, 3 prism faces.
int16_t pow_exp_mode();

// The variable list of a mode: "--", the 15 common items, then the mode's items.
QStringList pow_exp_captions(int16_t mode);

// True when list index k of the current configuration is a per-face quantity (prism faces, 16..25).
bool pow_exp_item_per_face(int32_t k);

// Face text of the face selector value (1-based): "1 (+X)" .. "4 (-Y)" with four faces, "1" .. "6"
// otherwise; false (text untouched) for any other value.
bool pow_exp_face_text(int32_t value, int16_t face_count, QString& text);

// Elements a sampling writes: bit p of wanted[i] asks for element (quantity index i, panel p).
using exp_value_mask_t = std::array<uint8_t, 50>;

// The numbers of the current power state, each with the pattern it is shown with, as
// fill_pow_exp_values writes their texts: only the elements of the configuration (and, with `wanted`,
// those it asks for) are written, the others are kept.
// With `step`, the surfaces formed by the step that left the present state (run_pow_step's result): the
// external panels' incidences are taken from it rather than formed again.
using exp_number_table_t = std::array<std::array<shown_number, 6>, 50>;
struct pow_step_surfaces;
void fill_pow_exp_numbers(exp_number_table_t& table, const exp_value_mask_t* wanted = nullptr,
                          const pow_step_surfaces* step = nullptr);

// Writes the values of the current power state into the table for the current configuration (the
// common items, then those of the mode); other elements keep their texts. The power step is not run.
// With `wanted`, only the elements it asks for are computed and written (the shown columns).
void fill_pow_exp_values(exp_value_table_t& table, const exp_value_mask_t* wanted = nullptr,
                         const pow_step_surfaces* step = nullptr);

// Start of a power batch run: false, after telling the user, when the simulation starts no later than
// the panels' thermal data; true otherwise.
bool pow_exp_start_allowed();

// Power state of a batch run from its start: the state reset, both battery times at 0.
void pow_exp_prepare_run();

// Indices of the hottest (last of equal maxima) and coldest (first of equal minima) of the 36
// cylinder sector nodes.
void find_sector_extremes(const double (&temp)[39], int& imax, int& imin);
