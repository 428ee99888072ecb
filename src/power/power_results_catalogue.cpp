/*
 * Builds the power results of the current step for export. pow_exp_mode picks one of three layouts
 * from the panel geometry, and pow_exp_captions gives the matching headings. fill_pow_exp_numbers
 * fills a table of numbers with format patterns: rows 0..14 are shared by all layouts, the later
 * rows depend on the layout, and only elements a mask asks for are written. fill_pow_exp_values
 * then turns those numbers into text. All values are read from the current global state and the
 * flux functions.
 */
#include "power/power_results_catalogue.h"

#include "common/constants.h"
#include "common/format.h"
#include "common/math_angles.h"
#include "common/message.h"
#include "common/sim_control.h"
#include "power/power.h"
#include "power/power_env.h"
#include "power/power_pointing.h"
#include "power/power_records.h"
#include "power/power_thermal_ext.h"

namespace {

// One heading per shared row 0..14, in the order fill_pow_exp_numbers writes them.
const QStringList common_captions = {
    QStringLiteral("Batterie Courant (A)"),
    QStringLiteral("Batterie Taux de charge"),
    QStringLiteral("Batterie Tension (V)"),
    QStringLiteral("Batterie Temps de Décharge (mn)"),
    QStringLiteral("Batterie Temps de Charge (mn)"),
    QStringLiteral("Dissipation Bat/CU (W)"),
    QStringLiteral("Dissipation GS/CU (W)"),
    QStringLiteral("Dissipation CU (W)"),
    QStringLiteral("Dissipation recharge batterie (W)"),
    QStringLiteral("Dissipation totale (W)"),
    QStringLiteral("Puissance batterie (W)"),
    QStringLiteral("Puissance GS (W)"),
    QStringLiteral("Puissance disponible (W)"),
    QStringLiteral("Puissance excédente (W)"),
    QStringLiteral("Puissance utile (W)"),
};

// Headings of rows 15..35 of the external-panel layout; the six face temperatures are nodes 2..7,
// taken in list order.
const QStringList external_captions = {
    QStringLiteral("Angle d'incidence Solaire (°)"),
    QStringLiteral("Angle d'incidence Albedo (°)"),
    QStringLiteral("Rendement cellules"),
    QStringLiteral("Flux Albedo Incident (W/m²)"),
    QStringLiteral("Flux infrarouge Incident (W/m²)"),
    QStringLiteral("Flux Solaire Incident (W/m²)"),
    QStringLiteral("Flux Total (W/m²)"),
    QStringLiteral("Flux Total Effectif (W/m²)"),
    QStringLiteral("Flux Optimal (W/m²)"),
    QStringLiteral("Flux Optimal Effectif. (W/m²)"),
    QStringLiteral("Orientation de MAX Flux (°)"),
    QStringLiteral("Orientation de MAX Flux Effectif (°)"),
    QStringLiteral("Orientation Courante (°)"),
    QStringLiteral("Température Face Y (°C)"),
    QStringLiteral("Température Face Z (°C)"),
    QStringLiteral("Température Face -Y (°C)"),
    QStringLiteral("Température Face -Z (°C)"),
    QStringLiteral("Température Face Supérieure (°C)"),
    QStringLiteral("Température Face Inférieure (°C)"),
    QStringLiteral("Température Noeud Intérieur (°C)"),
    QStringLiteral("Température Panneaux (°C)"),
};

const QStringList cylinder_captions = {
    QStringLiteral("Rendement max"),
    QStringLiteral("Rendement min"),
    QStringLiteral("Flux Albedo Incident max (W/m²)"),
    QStringLiteral("Flux infrarouge Incident max (W/m²)"),
    QStringLiteral("Flux Solaire Incident max (W/m²)"),
    QStringLiteral("Température Face Supérieure (°C)"),
    QStringLiteral("Température Face Inférieure (°C)"),
    QStringLiteral("Température Noeud Intérieur (°C)"),
    QStringLiteral("Température Panneaux max (°C)"),
    QStringLiteral("Température Panneaux min (°C)"),
};

// Headings of rows 15..27 of the prism layout; rows 15..24 are written once per face, in column p.
const QStringList prism_captions = {
    QStringLiteral("Angle d'incidence solaire (°)"),
    QStringLiteral("Angle d'incidence albedo (°)"),
    QStringLiteral("Rendement cellules"),
    QStringLiteral("Flux albedo (W/m²)"),
    QStringLiteral("Flux infrarouge (W/m²)"),
    QStringLiteral("Flux solaire (W/m²)"),
    QStringLiteral("Flux total (W/m²)"),
    QStringLiteral("Flux total effectif (W/m²)"),
    QStringLiteral("Puissance (W)"),
    QStringLiteral("Température panneaux (°C)"),
    QStringLiteral("Température face supérieure (°C)"),
    QStringLiteral("Température face inférieure (°C)"),
    QStringLiteral("Température noeud Intérieur (°C)"),
};

// shown keeps a pointer to its pattern, so a pattern must outlive the table. These namespace
// constants do; a temporary QString would not.
const QString p3 = QStringLiteral("0.000");
const QString p2 = QStringLiteral("0.00");
const QString p1 = QStringLiteral("0.0");
const QString general;  // the general conversion

shown_number shown(double value, const QString& pattern)
{
    return shown_number{value, &pattern};
}

double celsius(int node)
{
    return g_pow_state.th_node_temp[node] - th_kelvin;
}

// Whether element (i, p) is to be written.
struct wanted_set {
    // A null mask wants every element; otherwise bit p of row i's mask selects column p.
    const exp_value_mask_t* mask;
    bool operator()(int i, int p) const
    {
        return mask == nullptr || ((*mask)[static_cast<size_t>(i)] >> p & 1u) != 0;
    }
};

// Incidences, fluxes and efficiency of one surface of normal (theta, phi), items 16..23 of the external
// panels and prism faces (the infrared item sits among them). inc, when given, holds the surface's
// incidences in the present environment.
void write_surface(exp_number_table_t& t, const wanted_set& w, int first, int p, double theta, double phi,
                   float eff, const surface_incidence* inc = nullptr)
{
    // When inc is given, the incidence angles and the Sun flux reuse the step's stored incidences.
    // The albedo, infrared and both total flux rows are always recomputed from theta and phi.
    if (w(first + 0, p)) {
        // The Sun incidence angle comes formed outside eclipse only.
        const double a = inc == nullptr                  ? compute_sun_incidence_angle(theta, phi)
                         : g_env_state.env_eclipse == 0 ? inc->sun_angle
                                                        : math_arccos_var(inc->sun_cos);
        t[first + 0][p] = shown(a * rad_to_deg, p3);
    }
    if (w(first + 1, p)) {
        const double a = inc != nullptr ? inc->earth_angle : compute_earth_incidence_angle(theta, phi);
        t[first + 1][p] = shown(a * rad_to_deg, p3);
    }
    if (w(first + 2, p)) {
        t[first + 2][p] = shown(eff, p3);
    }
    if (w(first + 3, p)) {
        t[first + 3][p] = shown(compute_pan_flux_albedo(theta, phi), p2);
    }
    if (w(first + 4, p)) {
        t[first + 4][p] = shown(compute_pan_flux_ir(theta, phi), p2);
    }
    if (w(first + 5, p)) {
        t[first + 5][p] = shown(inc != nullptr ? compute_pan_flux_sun_cos(*inc) : compute_pan_flux_sun_cos(theta, phi), p2);
    }
    if (w(first + 6, p)) {
        t[first + 6][p] = shown(compute_pan_flux_absorbed_solar(theta, phi), p2);
    }
    if (w(first + 7, p)) {
        t[first + 7][p] = shown(compute_pan_flux_sun_albedo(theta, phi), p2);
    }
}

}  // namespace

// Layout 1 is external panels (pan_external == -1), 2 a cylinder with body-mounted panels, and 3
// every other case, including any pan_external value other than -1 or 0.
int16_t pow_exp_mode()
{
    const pan_geometry_rec& g = g_pan_geometry;
    if (g.pan_external == -1) {
        return 1;
    }
    if (g.pan_external == 0 && g.pan_body_shape == 2) {
        return 2;
    }
    return 3;
}

QStringList pow_exp_captions(int16_t mode)
{
    // "--" takes entry 0, so heading k + 1 names row k of the number table.
    QStringList list{QStringLiteral("--")};
    list += common_captions;
    list += mode == 1 ? external_captions : (mode == 2 ? cylinder_captions : prism_captions);
    return list;
}

bool pow_exp_item_per_face(int32_t k)
{
    // k counts headings, so 16..25 are rows 15..24, the rows fill_pow_exp_numbers writes once per
    // prism face.
    return g_pan_geometry.pan_external == 0 && g_pan_geometry.pan_body_shape < 2 && k >= 16 && k <= 25;
}

bool pow_exp_face_text(int32_t value, int16_t face_count, QString& text)
{
    static const char* const square[4] = {"1 (+X)", "2 (+Y)", "3 (-X)", "4 (-Y)"};
    // Four faces get axis labels; any other count only accepts and numbers values 1..6.
    if (face_count == 4) {
        if (value < 1 || value > 4) {
            return false;
        }
        text = QString::fromLatin1(square[value - 1]);
        return true;
    }
    if (value < 1 || value > 6) {
        return false;
    }
    text = QString::number(value);
    return true;
}

void find_sector_extremes(const double (&temp)[39], int& imax, int& imin)
{
    imax = 0;
    imin = 0;
    // Scans sectors 0..35 only. On ties, the maximum moves to the later sector while the minimum
    // keeps the earlier one. The else cannot miss a minimum, because a value at or above the
    // current maximum is not below the current minimum.
    for (int n = 0; n <= 35; ++n) {
        if (temp[n] >= temp[imax]) {
            imax = n;
        } else if (temp[n] < temp[imin]) {
            imin = n;
        }
    }
}

void fill_pow_exp_numbers(exp_number_table_t& t, const exp_value_mask_t* wanted, const pow_step_surfaces* step)
{
    const wanted_set w{wanted};
    const pow_state_rec& s = g_pow_state;
    const bat_rec& b = g_bat;
    // Element (i, p) takes the text of f() when it is wanted.
    auto put = [&](int i, int p, auto&& f) {
        if (w(i, p)) {
            t[static_cast<size_t>(i)][static_cast<size_t>(p)] = f();
        }
    };

    // Battery current: positive while charging, negative while discharging.
    put(0, 0, [&] {
        // bat_power > 0 means discharging, so the per-cell current is negated before being scaled
        // by the parallel strings.
        return shown(b.bat_cells_parallel * (s.bat_power > 0 ? -s.bat_cell_current : s.bat_cell_current),
                             p3);
    });
    put(1, 0, [&] { return shown(s.bat_soc, p2); });
    put(2, 0, [&] { return shown(b.bat_cells_series * s.bat_cell_voltage, p3); });
    // Discharge time less one step, in minutes.
    put(3, 0, [&] {
        // Widened so the subtraction cannot overflow. For example, 600 s with a 60 s step gives
        // 540 s, shown as 9.0 min; anything up to one step shows 0.
        const int64_t discharge = static_cast<int64_t>(s.bat_discharge_time) - g_sim_control.sim_step;
        return shown(discharge > 0 ? static_cast<double>(discharge) / 60.0 : 0.0, p1);
    });
    put(4, 0, [&] { return shown(s.bat_charge_time / 60.0, p1); });
    put(5, 0, [&] { return shown(s.pow_diss_bat_cu, p2); });
    put(6, 0, [&] { return shown(s.pow_diss_gs_cu, p2); });
    put(7, 0, [&] { return shown(s.pow_diss_cu, p2); });
    put(8, 0, [&] { return shown(s.pow_diss_bat_charge, p2); });
    put(9, 0, [&] { return shown(s.pow_diss_total, p2); });
    put(10, 0, [&] { return shown(s.bat_power, p2); });
    put(11, 0, [&] { return shown(s.pow_array_power, p2); });
    put(12, 0, [&] { return shown(s.pow_useful_power + s.pow_excess_power, p2); });
    put(13, 0, [&] { return shown(s.pow_excess_power, p2); });
    put(14, 0, [&] { return shown(s.pow_useful_power, p2); });

    const int16_t mode = pow_exp_mode();
    if (mode == 1) {
        // The current angle and the target (no) are copied before row 26 can change the target.
        // Row 25 is written before row 26, so it also shows the earlier target.
        const double n = s.pan_ext_angle;
        const double no = s.pan_ext_angle_target;
        const surface_incidence* front = step != nullptr && step->has_front ? &step->front : nullptr;
        write_surface(t, w, 15, 0, n, pi, s.pow_cell_eff[0], front);
        put(23, 0, [&] { return shown(compute_pan_flux_absorbed_solar(no, pi), p2); });
        put(24, 0, [&] { return shown(compute_pan_flux_sun_albedo(no, pi), p2); });
        put(25, 0, [&] { return shown(s.pan_ext_angle_target * rad_to_deg, general); });
        // With zero albedo or solar flux, search_pan_max_flux_angle runs
        // compute_pan_optimal_angle, which sets pan_ext_angle_target.
        put(26, 0, [&] { return shown(search_pan_max_flux_angle() * rad_to_deg, general); });
        put(27, 0, [&] { return shown(s.pan_ext_angle * rad_to_deg, p3); });
        for (int k = 0; k < 6; ++k) {
            put(28 + k, 0, [&] { return shown(celsius(2 + k), p2); });
        }
        put(34, 0, [&] { return shown(celsius(8), p2); });
        put(35, 0, [&] { return shown(celsius(0), p2); });
    } else if (mode == 2) {
        int imax = 0;
        int imin = 0;
        // imax and imin are the hottest and coldest sectors. Row 15 takes the coldest sector's
        // efficiency and row 16 the hottest's.
        find_sector_extremes(s.th_node_temp, imax, imin);
        const env_state_rec& e = g_env_state;
        put(15, 0, [&] { return shown(s.pow_cell_eff[imin], p3); });
        put(16, 0, [&] { return shown(s.pow_cell_eff[imax], p3); });
        // A surface at elevation 0 and at the Earth's or Sun's azimuth faces that body head on,
        // which gives the "max" fluxes of the headings.
        put(17, 0, [&] { return shown(compute_pan_flux_albedo(0.0, e.env_earth_az), p2); });
        put(18, 0, [&] { return shown(compute_pan_flux_ir(0.0, e.env_earth_az), p2); });
        put(19, 0, [&] { return shown(compute_pan_flux_sun_cos(0.0, e.env_sun_az), p2); });
        put(20, 0, [&] { return shown(celsius(36), p2); });
        put(21, 0, [&] { return shown(celsius(37), p2); });
        put(22, 0, [&] { return shown(celsius(38), p2); });
        put(23, 0, [&] { return shown(celsius(imax), p2); });
        put(24, 0, [&] { return shown(celsius(imin), p2); });
    } else {
        const pan_geometry_rec& g = g_pan_geometry;
        // Clamped to 0..6, so a negative or oversized count still keeps columns within six faces.
        const int faces = g.pan_body_face_count < 0 ? 0 : (g.pan_body_face_count > 6 ? 6 : g.pan_body_face_count);
        for (int p = 0; p < faces; ++p) {
            // Stored incidences are used only when the step recorded at least p + 1 faces.
            const surface_incidence* face = step != nullptr && p < step->faces ? &step->face[p] : nullptr;
            write_surface(t, w, 15, p, g.pan_face_elevation[p], g.pan_face_azimuth[p], s.pow_cell_eff[p], face);
            put(23, p, [&] { return shown(s.pow_panel_power[p], p2); });
            put(24, p, [&] { return shown(celsius(p), p2); });
        }
        // In this layout, nodes 8, 9 and 10 follow the face nodes and hold the upper face, the
        // lower face and the internal node.
        put(25, 0, [&] { return shown(celsius(8), p2); });
        put(26, 0, [&] { return shown(celsius(9), p2); });
        put(27, 0, [&] { return shown(celsius(10), p2); });
    }
}

void fill_pow_exp_values(exp_value_table_t& table, const exp_value_mask_t* wanted, const pow_step_surfaces* step)
{
    // Value-initialised, so elements left unwritten keep a null pattern, are skipped below and
    // leave their table entries untouched.
    exp_number_table_t numbers{};
    fill_pow_exp_numbers(numbers, wanted, step);
    const number_locale_batch same_locale;
    for (size_t i = 0; i < numbers.size(); ++i) {
        for (size_t p = 0; p < numbers[i].size(); ++p) {
            if (numbers[i][p].pattern != nullptr) {
                table[i][p] = shown_text(numbers[i][p]);
            }
        }
    }
}

bool pow_exp_start_allowed()
{
    // Strictly after: a start on th_date_init itself is refused.
    if (g_sim_control.sim_date_start > static_cast<double>(g_thex.th_date_init)) {
        return true;
    }
    show_message(QStringLiteral("Attention, la date initiale des panneaux (données thermiques) est "
                                "postérieure à la date courante"),
                 msg_icon::none, msg_buttons::ok);
    return false;
}

void pow_exp_prepare_run()
{
    // The two timers are zeroed after init_pow_state, so they start at zero whatever that call
    // leaves in them.
    init_pow_state();
    g_pow_state.bat_discharge_time = 0;
    g_pow_state.bat_charge_time = 0;
}
