#pragma once
// Upper atmosphere at the satellite: exospheric temperature from the monthly solar flux and a diurnal
// bulge, and the air density interpolated in altitude and temperature in the density table.
// Data files, read anew on every call from the program folder:
//   "flux_solaire.txt": 15-byte records, one per month from January 1991 (characters 9-15 the flux);
//   "densite.txt": one line per altitude, increasing (characters 1-4 altitude [km], 6-13, 15-22, 24-31
//   the density [10 kg/m3] at 500 K, 1000 K and 2000 K).

#include <QString>

inline const QString atm_solar_flux_file = QStringLiteral("flux_solaire.txt");
inline const QString atm_density_file = QStringLiteral("densite.txt");

// Monthly solar flux of the sine law [1e-22 W m-2 Hz-1] at day count jj: 135 + 65 sin(2 pi (jj - 17712) / 36525).
double compute_atm_solar_flux_sine(const double& jj);

// Reads the flux of month (year, month) from the record file at path; false (flux unchanged) when the
// month lies outside 1991..2007, the file is missing or too short, or the text is not a number.
bool read_atm_solar_flux(const QString& path, int year, int month, double& flux);

// Monthly solar flux at day count jj: the record of "flux_solaire.txt" for 1991..2007, the sine law
// otherwise and whenever the record cannot be read.
double compute_atm_solar_flux(const double& jj);

// Exospheric temperature [K] of the diurnal bulge for a flux [1e-22 W m-2 Hz-1], the geodetic latitude
// lat [rad], the Sun's declination decl [rad], the Sun's hour angle at the satellite ha [rad] and the
// altitude alt [km].
double compute_atm_exo_temperature_kernel(const double& flux, const double& lat, const double& decl,
                                          const double& ha, const double& alt);

// Exospheric temperature [K] at day count jj, east longitude lon [rad], geodetic latitude lat [rad] and
// altitude alt [km], with the Sun at sun_pos of the orbit state.
double compute_atm_exo_temperature(const double& jj, const double& lon, const double& lat, const double& alt);

// Density [10 kg/m3] at exospheric temperature t [K] and altitude alt [km] from the table file at path:
// 3.43e-6 below 100 km, 0 from 2500 km; 0 when the file is missing or a needed line is not readable.
double lookup_atm_density_in(const QString& path, const double& t, const double& alt);

// The same from "densite.txt" in the program folder.
double lookup_atm_density(const double& t, const double& alt);
