#pragma once
// Orbit elements as the orbit window edits and shows them: the two views of the orbit's size (mean
// motion and semi-major axis), the epoch as a day count, the apogee and perigee altitudes, the period,
// and the plain reading of a typed number that some element fields use.

#include "orbit/orb_records.h"

#include <QString>

// Semi-major axis [km] of the mean motion n [rev/day], Kepler's third law a = (mu / w^2)^(1/3) with
// w = 2 pi n / 86400 [rad/s].
double orb_semi_major_axis_from_mean_motion(const double& n);

// Mean motion [rev/day] of the semi-major axis a [km]: n = sqrt(mu / a^3) x 86400 / (2 pi).
double orb_mean_motion_from_semi_major_axis(const double& a);

// Day count of the epoch: 1 January 00:00 of orb_epoch_year + orb_epoch_day - 1.
double orb_epoch_day_count(const orb_rec& orb);

// Altitudes above the equatorial radius 6378.137 km of the apogee (1 + e) a and perigee (1 - e) a [km].
double orb_apogee_altitude(const orb_rec& orb);
double orb_perigee_altitude(const orb_rec& orb);

// Period 1 / n [days]; 0 when the mean motion is 0.
double orb_period_days(const double& n);

// Text of a period [days]: whole days "00", two blanks, the fraction of a day as "hh:mm:ss" to the
// nearest second.
QString orb_period_text(const double& period_days);

// Plain reading of a typed number: the number at the start of the text (optional sign, digits with at
// most one "." whatever the locale, optional exponent introduced by E or D), blanks anywhere ignored,
// reading stopped at the first character that cannot continue the number; 0 when the text does not
// begin with a number. Never fails; a number too large for a double reads as +-infinity.
double read_plain_number(const QString& text);
