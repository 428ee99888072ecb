#pragma once
// Constants shared by the models. The results of the models are built on these exact doubles (a
// 15-digit pi and its own degree factor), so each value stays as it is written here.

inline constexpr double pi = 3.14159265358979;                 // [rad] half turn, 15-digit literal
inline constexpr double two_pi = 6.28318530717958;             // [rad] full turn
inline constexpr double half_pi = 3.14159265358979 / 2;        // [rad] quarter turn
inline constexpr double three_half_pi = 9.42477796076937 / 2;  // [rad] three quarter turns
inline constexpr double deg_to_rad = 0.017453292519943278;     // [rad/deg] degree factor
inline constexpr double rad_to_deg = 57.29577951308238;        // [deg/rad] inverse of the degree factor
inline constexpr double pi_over_6 = pi / 6;                    // [rad] a twelfth of a turn: one month of a yearly sine

inline constexpr double seconds_per_day = 86400.0;             // [s] one day
inline constexpr double earth_equatorial_radius = 6378.137;    // [km] WGS-84 equatorial radius of the Earth
inline constexpr double solar_constant = 1368.0;               // [W/m2] solar flux the cell efficiencies are referred to
