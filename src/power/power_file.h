#pragma once
// Energy project file ("*.pwr"): every power parameter, the environment tables and the simulation
// dates and step, as 279 text lines in a fixed order. Bytes are Latin-1, lines end in CR LF, numbers
// use "." whatever the user's locale. Comment lines start with "!"; a value line holds its value in
// columns 1 to 15 and, for most of them, a label from column 16 that only a human reader uses.

#include <QString>

// Writes the current power parameters and clock span to path (beside it first, then renamed over it,
// so a failed save keeps the previous file). On failure shows "Erreur d'écriture." and returns false;
// a parameter that is not a finite number, or a target that is not a regular file or is larger than
// any project (max_project_file_bytes), fails the save the same way, before anything is written.
bool write_pow_file(const QString& path);

// Reads path into the power parameters, the face tables derived from the body shape, and the start
// date, end date and step of the clock. All or nothing: when the file cannot be opened (a FIFO, a
// device or a folder cannot), is larger than any project, a line is missing or a value does not
// convert (or the step is not positive), a critical message is shown, nothing changes and false is
// returned.
bool read_pow_file(const QString& path);

// The single a value line of the file gives back for v: v itself when its shortest text fits the 14
// characters the reader takes (sign included), else v rounded to the digits that fit; -0 reads as 0.
// What the configuration fields store, so that what a field accepts is what the file holds.
float pow_file_value(float v);

// The solar luminosity as the file keeps it: five significant digits ("0.0000E+00").
double pow_file_luminosity(double v);
