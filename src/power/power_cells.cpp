#include "power/power_cells.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "power/power_env.h"
#include "power/power_records.h"

namespace {

constexpr int cylinder_sectors = 36;
constexpr int face_table_size = 10;

// Working voltage of the array: the regulated bus, or the battery string on an unregulated bus (V).
double array_voltage()
{
    if (g_gst.gst_regulated != 0)
        return g_gst.gst_bus_voltage;
    return g_bat.bat_cells_series * g_pow_state.bat_cell_voltage;
}

// compute_cel_diode_fit of n cells at the temperatures T[i] into f[i], one stage over all the cells
// before the next: the cells' chains of divisions, logarithms and exponentials are independent and
// overlap in the processor.
void cel_diode_fits(int n, const double T[], bool eol, cel_diode_fit f[])
{
    const cel_rec& c = g_cel;
    for (int i = 0; i < n; ++i) {
        const double dt = T[i] - 273.15 - c.cel_temp_ref;
        cel_diode_fit& fi = f[i];
        fi = cel_diode_fit{};
        fi.voc = c.cel_voc + dt * c.cel_dvoc_dt;
        fi.vmp = c.cel_vmp + dt * c.cel_dvmp_dt;
        fi.imp = c.cel_imp + dt * c.cel_dimp_dt;
        fi.isc = c.cel_isc + dt * c.cel_disc_dt;
        if (eol) {
            fi.voc = fi.voc * c.cel_voc_ratio;
            fi.vmp = fi.vmp * c.cel_vmp_ratio;
            fi.imp = fi.imp * c.cel_imp_ratio;
            fi.isc = fi.isc * c.cel_isc_ratio;
        }
        // Cell data the diode fit cannot represent: no knee between short and open circuit.
        fi.valid = fi.isc > fi.imp && fi.voc > fi.vmp;
    }
    for (int i = 0; i < n; ++i) {
        if (f[i].valid)
            f[i].vt = (f[i].voc - f[i].vmp) / std::log(f[i].isc / (f[i].isc - f[i].imp));
    }
    for (int i = 0; i < n; ++i) {
        if (f[i].valid)
            f[i].i0 = f[i].isc / (std::exp(f[i].voc / f[i].vt) - 1.0);
    }
}

}  // namespace

cel_diode_fit compute_cel_diode_fit(double T, bool eol)
{
    // Cell data at T, then the one-diode fit: Vt = (Voc - Vmp) / ln(Isc / (Isc - Imp)),
    // I0 = Isc / (exp(Voc / Vt) - 1).
    cel_diode_fit f;
    cel_diode_fits(1, &T, eol, &f);
    return f;
}

double compute_cel_array_current(const cel_diode_fit& f, double v)
{
    // I(V) = Np (Isc - I0 (exp(V / (Ns Vt)) - 1)) up to the open-circuit voltage of the strings, 0 above.
    const double ns = g_cel.cel_nb_series;
    if (v > ns * f.voc)
        return 0.0;
    return g_cel.cel_nb_parallel * (f.isc - f.i0 * (std::exp(v / f.vt / ns) - 1.0));
}

namespace {

// Efficiency through the fit f at the working voltage v (V); no cells, a zero area or a zero current
// at maximum power leave no finite value: 0 then.
double efficiency_of_fit(const cel_diode_fit& f, double v)
{
    // No cells, a zero area or a zero current at maximum power leave no finite value: 0 then. The array
    // delivers power between short circuit and open circuit only: a battery curve can give a cell
    // voltage at or below zero (the start rate of 1e-6 C with a large rate coefficient), at which the
    // cells would take power instead.
    if (!f.valid || !(v > 0.0))
        return 0.0;
    const cel_rec& c = g_cel;
    const double current = compute_cel_array_current(f, v);
    const double eff = v * current * 10000.0 / solar_constant / c.cel_surface / c.cel_nb_parallel / c.cel_nb_series;
    return std::isfinite(eff) ? eff : 0.0;
}

// pow_cell_eff(i) = compute_cel_efficiency(th_node_temp(i)) for i < n, the fits of all the nodes first
// and then their currents: the chains of logarithms, exponentials and divisions of different nodes are
// independent, and taken stage by stage they overlap in the processor.
void update_cell_efficiencies(int n)
{
    pow_state_rec& s = g_pow_state;
    cel_diode_fit fit[cylinder_sectors];
    cel_diode_fits(n, s.th_node_temp, cel_eol != 0, fit);
    const double v = array_voltage();
    for (int i = 0; i < n; ++i)
        s.pow_cell_eff[i] = static_cast<float>(efficiency_of_fit(fit[i], v));
}

}  // namespace

double compute_cel_efficiency(double T)
{
    // One-diode model fitted on (Isc, Imp, Vmp, Voc) at the cell temperature; efficiency =
    // V I / (1368 W/m2 x cell area of the string set), V the array's working voltage.
    return efficiency_of_fit(compute_cel_diode_fit(T, cel_eol != 0), array_voltage());
}

void update_pow_ext_panels(double phi, const pow_flux_terms& terms)
{
    const surface_azimuth panel = phi == pi ? terms.panel_azimuth : make_surface_azimuth(phi);
    update_pow_ext_panels(make_surface_incidence(make_surface_elevation(g_pow_state.pan_ext_angle), panel), terms);
}

void update_pow_ext_panels(const surface_incidence& front, const pow_flux_terms& terms)
{
    // Power of one panel = usable flux x efficiency x cell area; the array has two identical panels.
    const cel_rec& c = g_cel;
    pow_state_rec& s = g_pow_state;
    const float area = static_cast<float>(c.cel_nb_parallel * c.cel_nb_series * c.cel_surface / 10000.0);
    s.pow_cell_eff[0] = static_cast<float>(compute_cel_efficiency(s.th_node_temp[0]));
    const double flux = compute_pan_flux_sun_albedo(front, terms);
    s.pow_panel_power[0] = flux * s.pow_cell_eff[0] * area;
    s.pow_array_power = 2.0 * s.pow_panel_power[0];
}

void update_pow_faces(const body_surfaces& surfaces, const pow_flux_terms& terms)
{
    // Each lateral face carries the whole cell set: power = efficiency x usable flux x cell area.
    const cel_rec& c = g_cel;
    pow_state_rec& s = g_pow_state;
    s.pow_array_power = 0.0;
    const double area = c.cel_nb_parallel * c.cel_nb_series * c.cel_surface / 10000.0;
    const int faces = std::clamp<int>(surfaces.lateral, 0, face_table_size);
    update_cell_efficiencies(faces);
    for (int i = 0; i < faces; ++i) {
        const double flux = compute_pan_flux_sun_albedo(surfaces.side[i], terms);
        s.pow_panel_power[i] = s.pow_cell_eff[i] * flux * area;
        s.pow_array_power += s.pow_panel_power[i];
    }
}

void update_pow_faces(const double azimuths[10], const double elevations[10], const pow_flux_terms& terms)
{
    update_pow_faces(make_prism_surfaces(azimuths, elevations, g_pan_geometry.pan_body_face_count), terms);
}

void update_pow_cylinder(const body_surfaces& surfaces, const pow_flux_terms& terms)
{
    // 36 sectors of 10 degrees, normals in the body XY plane at 5, 15, ..., 355 degrees; sector area
    // taken as the width times 10 degrees in radians.
    pow_state_rec& s = g_pow_state;
    const double area = g_pan_geometry.pan_body_width * 0.17453292519943278;
    s.pow_array_power = 0.0;
    update_cell_efficiencies(cylinder_sectors);
    for (int i = 0; i < cylinder_sectors; ++i) {
        const double flux = compute_pan_flux_sun_albedo(surfaces.side[i], terms);
        s.pow_panel_power[i] = flux * s.pow_cell_eff[i] * area;
        s.pow_array_power += s.pow_panel_power[i];
    }
}

void update_pow_cylinder(const pow_flux_terms& terms)
{
    update_pow_cylinder(make_cylinder_surfaces(), terms);
}
