#pragma once
// Upper atmosphere at the satellite: exospheric temperature from the monthly solar flux and a diurnal
// bulge, and the air density interpolated in altitude and temperature in the density table.
// Data files in the program folder, each read once and read again when its size or modification
// time changes:
//   "flux_solaire.txt": 15-byte records, one per month from January 1991 to December 2007
//   (characters 9-15 the flux);
//   "densite.txt": one line per altitude, increasing (characters 1-4 altitude [km], 6-13, 15-22, 24-31
//   the density [10 kg/m3] at 500 K, 1000 K and 2000 K).
// A file that is missing, unreadable, damaged or holding values outside the ranges below is refused
// whole; a computation that needs it notes the file as the data fault of the run (atm_data_fault) and
// goes on with a neutral value. With accepted files the exospheric temperature stays within the
// table's 500 K .. 2000 K and the density at any date is above 0 from 100 km up to 2500 km.

#include "orbit/orb_date_env.h"

#include <QString>
#include <QtGlobal>

#include <vector>

inline const QString atm_solar_flux_file = QStringLiteral("flux_solaire.txt");
inline const QString atm_density_file = QStringLiteral("densite.txt");

// Text of the message that reports a data file a run needs and cannot use; the file's name follows it.
inline const QString atm_data_fault_text = QStringLiteral("Fichier de données illisible ou non valable : ");

// ---- Data files

// Range of an accepted monthly flux [1e-22 W m-2 Hz-1]: the monthly means of the observed record with
// a margin, and narrow enough that the night minimum 379 + 3.24 F stays at or above 500 K and the
// bulge's peak 1.3 (379 + 3.24 F) + 0.03 at or below 2000 K.
constexpr double atm_flux_min = 50.0;
constexpr double atm_flux_max = 350.0;

// Altitudes [km] an accepted density table reaches at least: from its first line down to 100 km (below,
// a constant serves) and from its last line up to 2500 km (above, no air), so it is never extrapolated.
constexpr double atm_table_bottom_alt = 100.0;
constexpr double atm_table_top_alt = 2500.0;

// [bytes] Largest density table read (the shipped one holds 1632 bytes); a larger file is refused
// without being read.
constexpr qint64 atm_density_file_max_bytes = 1024 * 1024;

// Monthly fluxes [1e-22 W m-2 Hz-1] of the flux file, element 0 = January 1991.
using atm_flux_table = std::vector<double>;

// One line of the density table.
struct atm_density_row {
    double alt = 0.0;    // [km]
    double rho[3] = {};  // [10 kg/m3] at 500 K, 1000 K, 2000 K
};
using atm_density_table = std::vector<atm_density_row>;

// Reads the flux file at path (its 204 records of 1991..2007, nothing after them): false (table
// unchanged) when it is not a regular file, cannot be read, holds fewer than the 204 records, or a
// record's flux is not a number within [atm_flux_min, atm_flux_max].
bool load_atm_solar_flux_table(const QString& path, atm_flux_table& table);

// Reads the whole density table at path: false (table unchanged) when it is not a regular file, is
// larger than atm_density_file_max_bytes, cannot be read, a line does not hold the four numbers,
// altitudes do not increase from line to line, the lines do not reach from atm_table_bottom_alt to
// atm_table_top_alt, a density is not greater than 0, or a column's density does not decrease from
// line to line. Blank lines are allowed only at the end.
bool load_atm_density_table(const QString& path, atm_density_table& table);

// Name of the first data file that a computation since the last clear_atm_data_fault() needed and
// could not use; empty when there was none.
const QString& atm_data_fault();

// Starts a run: forgets the data fault and has the next use of each data file look at the file again.
void clear_atm_data_fault();

// True when a data fault was noted since the last clear_atm_data_fault(); the first call after the
// fault shows the critical message atm_data_fault_text followed by the file's name, later calls
// show nothing. A run calls it after each step and stops when it returns true.
bool report_atm_data_fault();

// ---- Solar flux and exospheric temperature

// Monthly solar flux of the sine law [1e-22 W m-2 Hz-1] at day count jj: 135 + 65 sin(2 pi (jj - 17712) / 36525).
double compute_atm_solar_flux_sine(const double& jj);

// Reads the flux of month (year, month) from the flux file at path; false (flux unchanged) when the
// month lies outside 1991..2007 or the file is refused.
bool read_atm_solar_flux(const QString& path, int year, int month, double& flux);

// Monthly solar flux at day count jj: the record of "flux_solaire.txt" for 1991..2007, the sine law
// otherwise. A refused file is noted as the data fault (the sine law is returned then).
double compute_atm_solar_flux(const double& jj);
// The same for the calendar year and month of jj given.
double compute_atm_solar_flux(const double& jj, const int16_t& year, const int16_t& month);

// Exospheric temperature [K] of the diurnal bulge for a flux [1e-22 W m-2 Hz-1], the geodetic latitude
// lat [rad], the Sun's declination decl [rad], the Sun's hour angle at the satellite ha [rad] and the
// altitude alt [km].
double compute_atm_exo_temperature_kernel(const double& flux, const double& lat, const double& decl,
                                          const double& ha, const double& alt);

// Exospheric temperature [K] at day count jj, east longitude lon [rad], geodetic latitude lat [rad] and
// altitude alt [km], with the Sun at sun_pos of the orbit state.
double compute_atm_exo_temperature(const double& jj, const double& lon, const double& lat, const double& alt);
// The same with the Sun, sidereal angle and calendar of the date's environment env.
double compute_atm_exo_temperature(const orb_date_env& env, const double& lon, const double& lat,
                                   const double& alt);

// ---- Density

// Density [10 kg/m3] at exospheric temperature t [K] and altitude alt [km] in a table of increasing
// altitudes (as load_atm_density_table gives it): 3.43e-6 below 100 km, 0 from 2500 km; an empty
// table gives 0. Beyond 500 K and 2000 K the columns' straight line is extrapolated while it stays
// above 0; where it would not, the density of the 500 K or 2000 K column is returned, so an accepted
// table never gives a density <= 0 below 2500 km.
double lookup_atm_density_in(const atm_density_table& table, const double& t, const double& alt);

// The same from the table file at path; 0 when the file is refused, which is noted as the data fault.
double lookup_atm_density_in(const QString& path, const double& t, const double& alt);

// The same from "densite.txt" in the program folder.
double lookup_atm_density(const double& t, const double& alt);
