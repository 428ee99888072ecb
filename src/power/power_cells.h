#pragma once
// Solar cell efficiency (one-diode fit of the I-V characteristic at the array's working voltage) and
// the electrical power of the three array layouts: external panels, prism faces, cylinder sectors.
// Writes pow_cell_eff, pow_panel_power and pow_array_power of g_pow_state. The array functions take the
// flux terms of the step (power_env.h).

#include "power/power_env.h"

// One-diode fit of one cell at the temperature T (K), with the end-of-life factors when eol.
struct cel_diode_fit {
    double isc, imp, voc, vmp;  // [A, A, V, V] cell data at T
    double vt;                  // [V] diode voltage factor (Voc - Vmp) / ln(Isc / (Isc - Imp))
    double i0;                  // [A] saturation current Isc / (exp(Voc / Vt) - 1)
    bool valid;                 // false when Isc <= Imp or Voc <= Vmp: no fit
};
cel_diode_fit compute_cel_diode_fit(double T, bool eol);
// Current (A) of the cel_nb_series x cel_nb_parallel array at the voltage v (V) through a valid fit;
// 0 above the strings' open-circuit voltage.
double compute_cel_array_current(const cel_diode_fit& f, double v);

// Efficiency of the cells at the temperature T (K): electrical power per m2 of cell over 1368 W/m2,
// at the bus voltage (regulated) or the battery voltage (unregulated). End-of-life factors when cel_eol.
double compute_cel_efficiency(double T);

// Power of one external panel at pan_ext_angle with the normal azimuth phi (rad); the array is two panels.
void update_pow_ext_panels(double phi, const pow_flux_terms& terms = current_pow_flux_terms());
// The same with the front's incidences formed by the step's driver (for the array power and the thermal
// model).
void update_pow_ext_panels(const surface_incidence& front, const pow_flux_terms& terms);

// Power of the pan_body_face_count lateral faces of a prism, face i with the normal (elevations[i],
// azimuths[i]) (rad; tables of 10 faces).
void update_pow_faces(const double azimuths[10], const double elevations[10],
                      const pow_flux_terms& terms = current_pow_flux_terms());
// The same with the faces' incidences of the step (make_prism_surfaces).
void update_pow_faces(const body_surfaces& surfaces, const pow_flux_terms& terms);

// Power of the 36 sectors of a cylinder (10 degrees each, normals in the body XY plane).
void update_pow_cylinder(const pow_flux_terms& terms = current_pow_flux_terms());
// The same with the sectors' incidences of the step (make_cylinder_surfaces).
void update_pow_cylinder(const body_surfaces& surfaces, const pow_flux_terms& terms);
