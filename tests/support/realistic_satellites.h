#pragma once
// Real spacecraft as a user sets them up, one row each: the actions in the power configuration window
// and the orbit window, and the step picked in the main window's list. Each row is a working design (its
// array covers its demand over an orbit and its battery never empties). The window tests type the rows;
// a model test sets the same project up from the energy project and orbit files the row's values make.
//
// The designs' figures (sources in the comments of the rows):
// - Triple-junction GaInP/GaAs/Ge cells of the 30 % class, at 28 degC under AM0 (1367 W/m2), beginning
//   of life, as their data sheets give them per cm2 (e.g. AZUR SPACE 3G30C: Jsc 17.2 mA/cm2, Jmp
//   16.7 mA/cm2, Voc 2.70 V, Vmp 2.41 V, 29.5 %; temperature gradients of some -6.2 mV/K for Voc,
//   -6.7 mV/K for Vmp, +0.010 and +0.006 mA/(cm2 K) for Isc and Imp), on the standard 30.18-cm2 cell
//   (4 x 8 cm, cropped corners) or on 80-cm2
//   large-area cells; under their cover glass they follow the cosine to some 60 degrees and give
//   nothing past some 85 degrees (the "Kelly cosine"). A string's cells in series put its
//   maximum-power voltage near the regulated bus at the panels' working temperature (60 to 80 degC).
// - Coatings: cells under cover glass absorb 0.91 (0.93 aged) and emit 0.85; white paint 0.2 to 0.35,
//   optical solar reflectors 0.1 to 0.2, both emitting 0.8 to 0.85.
// - Specific heats: aluminium 900 J/(kg K), carbon-fibre skins and honeycomb 800 to 1,000, Kapton
//   1,090, the cells some 330: panels of 800 to 1,000 J/(kg K).
// - Areal masses of solar arrays: rigid panels (carbon skins on aluminium honeycomb, cells, cover glass)
//   1.5 to 3 kg/m2, flexible blankets 0.5 to 1 kg/m2. Every outer node's mass is typed as an areal mass
//   (the models divide a balance per m2 by it): panels and body faces, and the node groups of a body
//   with cells on its faces; the inside node's is a mass.
// - Cubesats: side panels (cells on a printed board, some 90 g on a 10 x 30 cm side) some 3 kg/m2,
//   aluminium end plates (some 20 g on 10 x 10 cm) some 2 kg/m2; a 1U of some 1.3 kg.
// - Batteries: lithium-ion cells of 3.6 V (the preset's curves): 50-Ah space cells (Saft VES180 class)
//   and 2.6-Ah 18650 cells for cubesats; nickel-cadmium (the start-up battery) for the start-up bodies.
// - Orbits: sun-synchronous inclination cos i = -(a / 12,352 km)^3.5 (98.19 deg at 700 km, 97.9 deg at
//   630 km); mean motion n = sqrt(mu / a^3) with mu = 398,600 km3/s2 (14.58 rev/day at 7,078 km);
//   geostationary: one revolution per sidereal day (1.00273791 rev/day).
// The orbit is a two-body one: a sun-synchronous plane stays where it is in space, so over a year the
// Sun's angle to it swings from 0 to some 60 degrees (the node of 157.5 degrees, a 10:30 descending node
// at the start, keeps it below 60.4 degrees), and the arrays are sized for that.

#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "orbit/orb_date_env.h"
#include "orbit/orb_elements.h"
#include "orbit/orb_records.h"
#include "power/power.h"
#include "power/power_domains.h"
#include "power/power_presets.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "results/results_batch_loop.h"
#include "support/parameter_members.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

namespace realistic {

// A user's action on a control: a text typed into a box (element: the array element, face or group the
// box then shows, as support/parameter_members.h numbers them), or, without a text, a choice: item
// `element` of a list, or a click on an option button. Texts are written with ".", typed with the
// locale's decimal separator.
struct action {
    QString control;
    int element = 0;
    QString text;
};

struct satellite {
    QString name;
    std::vector<action> power;  // the power configuration window, in this order
    std::vector<action> orbit;  // the orbit window: elements and pointing
    int32_t step = 0;           // [s] the main window's step list
};

inline action typed(const char* box, double v, int element = 0)
{
    return {QString::fromLatin1(box), element, QString::number(v, 'g', 12)};
}
inline action choice(const char* control, int item = 0)
{
    return {QString::fromLatin1(control), item, QString()};
}

using actions = std::vector<action>;

// The actions of the lists, one list after the other.
inline actions join(std::initializer_list<actions> lists)
{
    actions a;
    for (const actions& l : lists) {
        a.insert(a.end(), l.begin(), l.end());
    }
    return a;
}

// The same value in the boxes of the six body faces (external panels), or of the three node groups of
// a body with cells on its faces: lateral faces, upper and lower end faces.
inline actions faces(const char* box, double v)
{
    actions a;
    for (int i = 0; i < 6; ++i) {
        a.push_back(typed(box, v, i));
    }
    return a;
}
inline actions groups(const char* box, double lateral, double upper, double lower)
{
    return {typed(box, lateral, 0), typed(box, upper, 1), typed(box, lower, 2)};
}

// Triple-junction cells of `cm2` (data sheet per cm2, see the head of the file), chosen as "Autre", with
// their angular response, ns in series and np strings. The list passes "Silicium" on its way to "Autre"
// (1 A / 0.95 A, 0.54 V / 0.45 V), and the tab keeps a short-circuit or open-circuit value above its
// maximum-power value: the value moving away from the other one of its pair is typed first.
inline actions triple_junction(double cm2, int ns, int np)
{
    const action isc = typed("cel_txt_isc", 0.0172 * cm2);
    const action imp = typed("cel_txt_imp", 0.0167 * cm2);
    return join({{choice("cel_cmb_type", 2), typed("cel_txt_surf", cm2), typed("cel_txt_voc", 2.70),
                  typed("cel_txt_vmp", 2.41)},
                 0.0172 * cm2 > 1.0 ? actions{isc, imp} : actions{imp, isc},
                 {typed("cel_txt_disc", 1e-5 * cm2), typed("cel_txt_dimp", 6e-6 * cm2), typed("cel_txt_dvoc", -0.0062),
                  typed("cel_txt_dvmp", -0.0067), typed("cel_txt_tref", 28), typed("cel_txt_tetad", 60),
                  typed("cel_txt_tetam", 85), typed("cel_txt_ns", ns), typed("cel_txt_np", np)}});
}

// A regulated bus at `volts`, the lithium-ion preset of ns x np cells of `ah`, the users' demand by day
// and in eclipse, all of it dissipated on board but `dissipated` %, a charge current of at most imax
// per cell and no trickle current.
inline actions lithium_bus(double volts, int ns, int np, double ah, double day_w, double eclipse_w, double dissipated,
                    double imax)
{
    return {choice("bat_cmb_type", 2),         typed("bat_txt_ns", ns),
            typed("bat_txt_np", np),           typed("bat_txt_c", ah),
            choice("gst_opt_regul_0"),         typed("gst_txt_Vregul", volts),
            typed("gst_txt_pdem_%1", day_w, 0), typed("gst_txt_pdem_%1", eclipse_w, 1),
            typed("gst_txt_diss_%1", dissipated, 0), typed("gst_txt_diss_%1", dissipated, 1),
            typed("gst_txt_ichmax", imax),     typed("gst_txt_cour_ent", 0)};
}

// The orbit window's elements: inclination, node [deg] and mean motion [rev/day] (the axis follows),
// and the roll [deg] of the pointing; a circular orbit from the start-up epoch.
inline actions orbit(double inclination, double node, double mean_motion, double roll = 0)
{
    actions a = {typed("norad_inclinaison", inclination), typed("norad_ascension", node),
                 typed("norad_moy_mvt", mean_motion)};
    if (roll != 0) {
        a.push_back(typed("txt_attx", roll));
    }
    return a;
}

// External panels: the thermal model of two panels and a cubic body (the start-up configuration).
// Panels of `area` m2 and `kg_m2` at `cspec`, cells (front) and white paint (back); body faces of
// `face_m2` at `face_kg_m2`, absorbing `face_alpha0` (`face_alpha` aged) and emitting `face_eps`, coupled
// to the inside node (`inside_kg`) by `cond` and `rad`.
inline actions external_thermal(double area, double kg_m2, double cspec, double face_m2, double face_kg_m2,
                         double face_alpha0, double face_alpha, double face_eps, double cond, double rad,
                         double inside_kg)
{
    return join({{typed("thex_txt_aire", area), typed("thex_txt_mass", kg_m2), typed("thex_txt_cspec", cspec),
                  typed("thex_txt_alfa1_0", 0.93), typed("thex_txt_alfa0_0", 0.91), typed("thex_txt_epsi_0", 0.85),
                  typed("thex_txt_alfa1_1", 0.35), typed("thex_txt_alfa0_1", 0.2), typed("thex_txt_epsi_1", 0.85),
                  typed("thex_txt_caire", face_m2), typed("thex_txt_cimass", inside_kg), typed("thex_txt_cicspec", 900)},
                 faces("thex_txt_cmass", face_kg_m2), faces("thex_txt_ccspec", 900), faces("thex_txt_calfa0", face_alpha0),
                 faces("thex_txt_calfa1", face_alpha), faces("thex_txt_cepsi", face_eps), faces("thex_txt_ccond", cond),
                 faces("thex_txt_crad", rad)});
}

// Cells on the body: the option "Panneaux sur les faces" and the shape (0 square prism, 1 hexagonal
// prism, 2 cylinder).
inline actions body(int shape)
{
    return {choice("pan_opt_pan_1"), choice("pan_list_conf", shape)};
}

// The thermal model of a body with cells on its faces: its height and width [m]; for each node group
// (lateral faces, upper end face, lower end face) its areal mass [kg/m2], absorptivity (initial, aged) and
// emissivity, and its conductive [W/(m2 K)] and radiative couplings with the inside; the inside's mass
// [kg]; every node at 900 J/(kg K).
struct node_groups {
    double lateral, upper, lower;
};
struct body_nodes {
    double height, width;
    node_groups mass, alpha0, alpha, eps, cond, rad;
    double inside_kg;
};
inline actions body_thermal(const body_nodes& b)
{
    const auto each = [](const char* box, const node_groups& v) { return groups(box, v.lateral, v.upper, v.lower); };
    return join({{typed("pan_txt_h", b.height), typed("pan_txt_s", b.width)}, each("thbd_txt_fmass_%1", b.mass),
                 each("thbd_txt_fcspec_%1", {900, 900, 900}), each("thbd_txt_falfa1_%1", b.alpha),
                 each("thbd_txt_falfa0_%1", b.alpha0), each("thbd_txt_fepsi_%1", b.eps),
                 {typed("thbd_txt_imass", b.inside_kg), typed("thbd_txt_icspec", 900)}, each("thbd_txt_cond", b.cond),
                 each("thbd_txt_rad", b.rad)});
}

inline std::vector<satellite> satellites()
{
    std::vector<satellite> t;

    // The start-up project with its cells on the cylinder (0.4 m across, 0.8 m high, nadir-pointed, 800-km
    // equatorial orbit), at every step of the step list. Its start-up thermal model stays (a shell of
    // 5 kg/m2, end faces of 2 kg/m2, a 40-kg inside), but for the
    // lateral surface's couplings with the inside, 0.01 W/(m2 K) and 0.005 at start-up: 0.1 W/K between
    // the equipment and the shell would hold the battery above 100 degC; 0.1 W/(m2 K) and 0.05 keep it at
    // 25 to 65 degC. Its 16-cm2 AsGa cells (start-up preset, 0.86 V at maximum power), 20 in series, charge
    // the ten nickel-cadmium cells (12 to 15 V) of the unregulated bus; 25 strings cover 80 % of the 1-m2
    // shell. The lateral surface is edge-on to the Sun around noon: 20 W by day and night, the charge
    // limited to 2 A (C/5, about the discharge current): a step counts the current of the step before it
    // into the state of charge, which steps of 30 min and more on this 100-min orbit put a step behind.
    // Year: 154-390 K up to 300 s (136-398 K at 3,600 s), charge 0.90-1 up to 300 s (0.34-1 at 3,600 s).
    for (const double step : pow_dom::step_values) {
        t.push_back({QStringLiteral("start-up cylinder, %1 s").arg(step),
                     join({body(2),
                           {typed("thbd_txt_cond", 0.1, 0), typed("thbd_txt_rad", 0.05, 0), typed("cel_txt_ns", 20),
                            typed("cel_txt_np", 25), typed("gst_txt_ichmax", 2), typed("gst_txt_pdem_%1", 20, 0),
                            typed("gst_txt_pdem_%1", 20, 1)}}),
                     {}, static_cast<int32_t>(step)});
    }

    // External panels of flexible (0.5, 1 kg/m2) and rigid (2, 2.5 kg/m2) arrays at 800 and 1,000 J/(kg K):
    // the start-up project (two 0.5-m2 panels, 1-m2 body faces, 800-km equatorial orbit) with 20 x 13 of its
    // AsGa cells on each panel (83 % of it) charging its nickel-cadmium battery, and the body faces coupled to
    // the inside by 0.5 W/(m2 K) (0.01 at start-up would hold the inside above 170 degC). Year: 173-335 K
    // (the panels 173 K at 0.5 kg/m2, 185 K at 2.5 kg/m2 and 1,000 J/(kg K)), charge 0.64-1.
    for (const double kg_m2 : {0.5, 1.0, 2.0, 2.5}) {
        for (const double cspec : {800.0, 1000.0}) {
            t.push_back({QStringLiteral("external panels of %1 kg/m2 at %2 J/(kg K)").arg(kg_m2).arg(cspec),
                         join({{typed("thex_txt_mass", kg_m2), typed("thex_txt_cspec", cspec)},
                               faces("thex_txt_ccond", 0.5), {typed("cel_txt_ns", 20), typed("cel_txt_np", 13)}}),
                         {}, 60});
        }
    }

    // A SPOT/Pleiades-class Earth-observation satellite of 1 t: sun-synchronous at 700 km (98.19 deg,
    // 14.58 rev/day), node at 157.5 deg (10:30 descending node at the start); two 10-m2 rigid wings of
    // 2.5 kg/m2 at 900 J/(kg K); 13 x 70 cells of 80 cm2 per wing (7.3 m2) on a 28-V regulated bus; 1.5 kW by
    // day, 1.1 kW in eclipse (no imaging), 90 % of it dissipated on board; 8 x 2 lithium-ion cells of 50 Ah
    // (2.9 kWh, a quarter of it for the longest eclipse), charged at C/2 at most. Body: faces of 4 m2 (about
    // 2 x 2 x 3 m), 8 kg/m2 of honeycomb panel, white paint, 2 W/(m2 K) and 0.5 to the 750-kg inside. Year:
    // 185-341 K, charge 0.49-1.
    t.push_back({QStringLiteral("1-t Earth-observation satellite, sun-synchronous"),
                 join({external_thermal(10, 2.5, 900, 4, 8, 0.2, 0.35, 0.85, 2, 0.5, 750), triple_junction(80, 13, 70),
                       lithium_bus(28, 8, 2, 50, 1500, 1100, 90, 25)}),
                 orbit(98.19, 157.5, 14.58), 60});

    // A geostationary platform of the Eurostar E3000 / SSL-1300 class: two 40-m2 rigid wings of 2.2 kg/m2
    // at 900 J/(kg K), each with 46 x 95 cells of 80 cm2 (35 m2) on a 100-V regulated bus; 20 kW by day and
    // in eclipse, 65 % of it dissipated on board (the rest leaves as radio power); 28 x 8 lithium-ion cells
    // of 50 Ah (40 kWh, 66 % depth of discharge in the 72-min eclipses), charged at C/5 at most. Body:
    // faces of 12 m2, 15 kg/m2, covered with optical solar reflectors, heat pipes (20 W/(m2 K)) and 0.8 to the
    // 2-t inside. The run starts at the March equinox, in the eclipse season. Year: 118.5-315 K (the wings at
    // the end of the longest eclipses), charge 0.32-1.
    t.push_back({QStringLiteral("geostationary platform, 20 kW"),
                 join({external_thermal(40, 2.2, 900, 12, 15, 0.1, 0.2, 0.8, 20, 0.8, 2000), triple_junction(80, 46, 95),
                       lithium_bus(100, 28, 8, 50, 20000, 20000, 65, 10)}),
                 orbit(0, 0, 1.00273791), 300});

    // A space station power module on a 160-V regulated bus (the station's primary voltage): the
    // geostationary platform's wings and body on the station's orbit (51.6 deg, 15.5 rev/day), each wing
    // with 72 x 60 cells of 80 cm2 (34.6 m2; 72 x 2.3 V at maximum power, some 165 V); 8 kW by day and in
    // eclipse, 65 % dissipated on board; 44 x 8 lithium-ion cells of 50 Ah (160 V, 63 kWh), charged at C/5
    // at most. Year: 188-339 K, charge 0.82-1.
    t.push_back({QStringLiteral("station power module, 160 V"),
                 join({external_thermal(40, 2.2, 900, 12, 15, 0.1, 0.2, 0.8, 20, 0.8, 2000), triple_junction(80, 72, 60),
                       lithium_bus(160, 44, 8, 50, 8000, 8000, 65, 10)}),
                 orbit(51.6, 0, 15.5), 60});

    // A 3U cubesat: a 0.1 x 0.3 m square prism, its long axis across the orbit plane (roll 90 deg), on the
    // space station's orbit (51.6 deg, 15.5 rev/day). Seven 30.18-cm2 cells on each long face (70 % of it),
    // held at 15 V; 4 W by day, 3 W in eclipse; 2 x 2 lithium-ion 18650 cells of 2.6 Ah, charged at C/2 at
    // most. Side panels of 3 kg/m2, end plates of 2 kg/m2, the inside 3.3 kg; aluminium frame couplings of
    // 5 W/(m2 K) and 0.3. Year: 256-364 K, charge 0.95-1.
    const body_nodes cubesat_nodes = {.height = 0.3, .width = 0.1, .mass = {3, 2, 2}, .alpha0 = {0.88, 0.4, 0.4},
                                      .alpha = {0.9, 0.5, 0.5}, .eps = {0.85, 0.8, 0.8}, .cond = {5, 5, 5},
                                      .rad = {0.3, 0.3, 0.3}, .inside_kg = 3.3};
    t.push_back({QStringLiteral("3U cubesat"),
                 join({body(0), body_thermal(cubesat_nodes), triple_junction(30.18, 7, 1),
                       lithium_bus(15, 2, 2, 2.6, 4, 3, 100, 1.3)}),
                 orbit(51.6, 0, 15.5, 90), 60});

    // A 1U cubesat (a 10-cm cube) on the same orbit, at every step of the step list: the 3U's panels and
    // end plates (3 and 2 kg/m2) on a 0.1 x 0.1 m square prism, a 1.1-kg inside; two 30.18-cm2 cells in
    // series on each side (60 % of it), held at 4.3 V (the 3U's 2.15 V per cell); 1 W by day, 0.8 W in
    // eclipse; two lithium-ion 18650 cells of 2.6 Ah in series, charged at C/2 at most. Year: 246-362 K up to
    // 300 s (228-362 K at 3,600 s), charge 0.97-1 up to 600 s (0.92-1 at 3,600 s).
    body_nodes cube_nodes = cubesat_nodes;
    cube_nodes.height = 0.1;
    cube_nodes.inside_kg = 1.1;
    for (const double step : pow_dom::step_values) {
        t.push_back({QStringLiteral("1U cubesat, %1 s").arg(step),
                     join({body(0), body_thermal(cube_nodes), triple_junction(30.18, 2, 1),
                           lithium_bus(4.3, 2, 1, 2.6, 1, 0.8, 100, 1.3)}),
                     orbit(51.6, 0, 15.5, 90), static_cast<int32_t>(step)});
    }

    // A 100-kg microsatellite: a hexagonal prism of 0.35-m sides (0.61 m across), 0.7 m high, sun-synchronous
    // at 630 km (97.9 deg, 14.8 rev/day, node at 157.5 deg); 13 x 5 cells of 30.18 cm2 on each side (80 % of
    // it) on a 28-V bus; 50 W by day, 40 W in eclipse; 8 lithium-ion cells of 10 Ah, charged at C/2 at most.
    // Side panels of 6 kg/m2 (honeycomb and cells, 8.8 kg in all), end faces of 1.5 kg/m2 (thin aluminium
    // sheets, 0.5 kg each) painted white as radiators (2 W/(m2 K), 0.5), 91-kg inside.
    // Year: 236-381 K, charge 0.68-1.
    t.push_back({QStringLiteral("100-kg microsatellite, hexagonal prism"),
                 join({body(1),
                       body_thermal({.height = 0.7, .width = 0.35, .mass = {6, 1.5, 1.5}, .alpha0 = {0.9, 0.2, 0.2},
                                     .alpha = {0.92, 0.35, 0.35}, .eps = {0.85, 0.85, 0.85}, .cond = {1, 2, 2},
                                     .rad = {0.3, 0.5, 0.5}, .inside_kg = 91}),
                       triple_junction(30.18, 13, 5), lithium_bus(28, 8, 1, 10, 50, 40, 100, 5)}),
                 orbit(97.9, 157.5, 14.8), 60});

    // A square prism with light end faces: the start-up prism (0.4 x 0.8 m, 800-km equatorial orbit, its
    // start-up thermal model) with end faces of 1 kg/m2 (thin sheets, 160 g each), its axis across the
    // orbit plane (roll 90 deg), 20 x 8 of its AsGa cells on
    // each face (80 % of it) charging its nickel-cadmium battery at C/4 at most, 25 W by day and night, the
    // lateral faces coupled to the inside by 0.5 W/(m2 K) and 0.2. Year: 176-376 K, charge 0.88-1.
    t.push_back({QStringLiteral("square prism with 1-kg/m2 end faces"),
                 join({body(0), groups("thbd_txt_fmass_%1", 5, 1, 1),
                       {typed("thbd_txt_cond", 0.5, 0), typed("thbd_txt_rad", 0.2, 0), typed("cel_txt_ns", 20),
                        typed("cel_txt_np", 8), typed("gst_txt_ichmax", 2.5), typed("gst_txt_pdem_%1", 25, 0),
                        typed("gst_txt_pdem_%1", 25, 1)}}),
                 {typed("txt_attx", 90)}, 120});

    // A 1.2 x 1 m cylinder (1.2 m high, 1 m across) at 600 s: some 230 kg at 550 km, 28.5 deg (15.1 rev/day),
    // nadir-pointed; 13 x 77 cells of 30.18 cm2 on the shell (80 % of its 3.8 m2) on a 28-V bus; 150 W by day
    // and night; 8 x 2 lithium-ion cells of 20 Ah, charged at C/4 at most. A shell of 11 kg/m2 (structure and
    // cells, some 40 kg), white end faces of 4 kg/m2 (honeycomb, some 3 kg each), a 180-kg inside; 0.5 W/K
    // between neighbouring sectors. Year: 238-367 K, charge 0.74-1.
    t.push_back({QStringLiteral("1.2 x 1 m cylinder at 600 s"),
                 join({body(2),
                       body_thermal({.height = 1.2, .width = 1.0, .mass = {11, 4, 4}, .alpha0 = {0.9, 0.2, 0.2},
                                     .alpha = {0.92, 0.35, 0.35}, .eps = {0.85, 0.85, 0.85}, .cond = {0.5, 1, 1},
                                     .rad = {0.2, 0.5, 0.5}, .inside_kg = 180}),
                       {typed("thbd_txt_condcyl", 0.5)}, triple_junction(30.18, 13, 77),
                       lithium_bus(28, 8, 2, 20, 150, 150, 100, 5)}),
                 orbit(28.5, 0, 15.1), 600});
    return t;
}

inline bool long_runs()
{
    const char* v = std::getenv("VESKAN_LONG_RUNS");
    return v != nullptr && QByteArray(v) == "1";
}

// What a choice stores, as an energy project holds it.
inline bool store_choice(const action& a)
{
    if (a.control == QLatin1String("pan_opt_pan_1")) {
        g_pan_geometry.pan_external = 0;
    } else if (a.control == QLatin1String("pan_list_conf")) {
        g_pan_geometry.pan_body_shape = static_cast<int16_t>(a.element);
    } else if (a.control == QLatin1String("cel_cmb_type")) {
        g_cel.cel_type = static_cast<int16_t>(a.element);
        apply_cel_preset(a.element);
    } else if (a.control == QLatin1String("bat_cmb_type")) {
        g_bat.bat_type = static_cast<uint8_t>(a.element);
        apply_bat_preset(a.element);
    } else if (a.control == QLatin1String("gst_opt_regul_0")) {
        g_gst.gst_regulated = 1;
    } else {
        return false;
    }
    return true;
}

// The field a control commits to, nullptr for a control that is not a saved parameter's field.
inline const param_fields::field* field_named(const std::vector<param_fields::field>& fields, const QString& control)
{
    for (const param_fields::field& f : fields) {
        if (f.name == control) {
            return &f;
        }
    }
    return nullptr;
}

// The row's values in the records, as the energy project and the orbit file hold them: each choice's
// stored values (a preset's with it), each typed value in the member its field commits to, the semi-major
// axis derived from the mean motion as the orbit window derives it, and the row's step. The pointing,
// which no project holds, is left out.
inline bool set_project_values(const satellite& s, const std::vector<param_fields::field>& fields)
{
    for (const std::vector<action>* list : {&s.power, &s.orbit}) {
        for (const action& a : *list) {
            if (a.text.isEmpty()) {
                if (!store_choice(a)) {
                    return false;
                }
            } else if (const param_fields::field* f = field_named(fields, a.control)) {
                const double v = a.text.toDouble();
                std::visit([v](auto* m) { *m = static_cast<std::remove_pointer_t<decltype(m)>>(v); },
                           f->member(a.element));
                if (a.control == QLatin1String("norad_moy_mvt")) {
                    g_orb.orb_semi_major_axis = orb_semi_major_axis_from_mean_motion(g_orb.orb_mean_motion);
                }
            }
        }
    }
    g_sim_control.sim_step = s.step;
    return true;
}

// The roll typed into the orbit window's pointing field [deg], in the member that field commits to.
inline void set_pointing(const satellite& s)
{
    for (const action& a : s.orbit) {
        if (a.control == QLatin1String("txt_attx")) {
            g_att_point.att_roll_deg = a.text.toDouble();
        }
    }
}

// Runs `days` from the clock's start at its step as the batch windows do (the state prepared, the orbit
// frame and the run's values kept from step to step), calling each(k, the state before step k) after
// step k. Returns the number of steps.
template <class Each>
int32_t run_as_batch(double days, Each&& each)
{
    pow_exp_prepare_run();
    orb_frame_keeper frame;
    pow_run_keeper run;
    sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_start;
    const int32_t dt = clk.sim_step;
    const int32_t steps = static_cast<int32_t>(days * 86400.0 / dt);
    for (int32_t k = 0; k < steps; ++k) {
        clk.sim_date_current = results_clock_date(start, k, dt);
        const pow_state_rec before = g_pow_state;
        run_pow_step(frame, run);
        each(k, before);
    }
    return steps;
}

}  // namespace realistic
