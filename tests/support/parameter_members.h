#pragma once
// Every field a user types a saved parameter into, with the member it commits to and that member's
// domain as the domain tables give it (power_domains.h, att_domains.h, orb_domains.h): the window and
// tab that hold it, the choices that make it show a given element (a month, a face, a group, an option
// that enables it), and the other parameters that let it reach the ends of its domain where a rule
// between fields would stop it. Tests walk this table; bounds come from the domain tables themselves.
// The table names the windows' controls without reaching them (model tests read it too);
// parameter_fields.h makes the choices in a window.
#include "attitude/att_domains.h"
#include "attitude/att_records.h"
#include "common/constants.h"
#include "common/domain.h"
#include "orbit/orb_domains.h"
#include "orbit/orb_records.h"
#include "power/power_domains.h"
#include "power/power_records.h"

#include <QString>


#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <tuple>
#include <variant>
#include <vector>

namespace param_fields {

enum class project { energy, attitude, orbit };
enum class window_id { power_conf, orbito_conf, att_conf, att_sim };
// What a field does with a value outside its domain.
enum class answer { refuses, limits, keeps };

using member_ptr = std::variant<float*, double*, int32_t*, uint8_t*, int16_t*>;

constexpr unsigned lower = 1;
constexpr unsigned upper = 2;

// The choice that makes a window show element i of a field: item i of a list, a check box or option
// button set, or a tab of the battery's strip.
struct chooser {
    enum class kind { none, list_item, check, battery_tab };
    kind how = kind::none;
    const char* control = nullptr;  // the list, check box or option button
    int tab = 0;                    // the battery's tab
};

struct field {
    project kind;
    window_id win;
    int tab;             // tab of the window's strip (-1: none)
    QString name;        // objectName of the text box
    int count;           // elements the field reaches through a list or an index in its name (%1)
    std::function<member_ptr(int)> member;  // element i
    const num_domain* domain;
    answer outside = answer::refuses;
    // The domain a project file may hold when a rule between fields can store values past the typed one
    // (nullptr: the same).
    const num_domain* file_domain = nullptr;
    unsigned bounds = lower | upper;  // the ends the field can reach (a rule between fields can bar one)
    bool moves = false;               // a rule between fields may move the kept value
    double to_stored = 1.0;           // stored = typed x to_stored
    std::function<void()> prepare{};  // other parameters, as an opened project would hold them
    chooser choose{};     // the user's choice before typing element i
    int first_name = 0;  // the number in the name of the box of element 0

    QString box_name(int i) const
    {
        return name.contains(QLatin1String("%1")) ? name.arg(i + first_name) : name;
    }
};

inline std::vector<field> all()
{
    using namespace pow_dom;
    using P = project;
    using W = window_id;
    std::vector<field> t;
    const auto pw = [&t](int tab, const char* name, std::function<member_ptr(int)> m, const num_domain& d,
                         int count = 1) -> field& {
        t.push_back(field{P::energy, W::power_conf, tab, QString::fromLatin1(name), count, std::move(m), &d});
        return t.back();
    };
    const auto one = [](auto* p) { return [p](int) { return member_ptr(p); }; };
    const auto idx = [](auto* a) { return [a](int i) { return member_ptr(&a[i]); }; };

    // Geometry (tab 0).
    pw(0, "pan_txt_ext_ang", one(&g_pan_geometry.pan_ext_angle_init), ext_angle);
    pw(0, "pan_txt_ext_omega", one(&g_pan_geometry.pan_ext_omega), ext_omega);
    pw(0, "pan_txt_ext_lag", one(&g_pan_geometry.pan_ext_lag), ext_lag);
    pw(0, "pan_txt_ext_gap", one(&g_pan_geometry.pan_ext_gap), ext_gap);
    pw(0, "pan_txt_h", one(&g_pan_geometry.pan_body_height), body_size);
    pw(0, "pan_txt_s", one(&g_pan_geometry.pan_body_width), body_size);

    // Solar cells (tab 1). A short-circuit or open-circuit value stays above its maximum-power value:
    // the other value of the pair is held where the end can be reached.
    cel_rec& c = g_cel;
    // A value typed across the other one is moved 0.02 past it: a project may hold values that far past
    // the typed range.
    // A cell of 100 cm2 and a low voltage keep the efficiency at 0 K within 100 % at currents near 10 A
    // (at 0 K: (0.7 + 0.002 x 301.15) V x (10.02 - 0.0003 x 301.15) A = 12.9 W < 13.68 W of sunlight);
    // at voltages near 10 V the start-up currents do ((10.02 + 0.6) V x 0.44 A = 4.7 W).
    const auto low_voltage_cell = [] {
        g_cel.cel_surface = 100.0f;
        g_cel.cel_voc = 0.7f;
        g_cel.cel_vmp = 0.5f;
    };
    pw(1, "cel_txt_isc", one(&c.cel_isc), cel_iv).prepare = [low_voltage_cell] {
        low_voltage_cell();
        g_cel.cel_imp = -0.02f;
    };
    pw(1, "cel_txt_imp", one(&c.cel_imp), cel_iv).prepare = [low_voltage_cell] {
        low_voltage_cell();
        g_cel.cel_isc = 10.02f;
    };
    pw(1, "cel_txt_voc", one(&c.cel_voc), cel_iv).prepare = [] {
        g_cel.cel_surface = 100.0f;
        g_cel.cel_vmp = -0.02f;
    };
    pw(1, "cel_txt_vmp", one(&c.cel_vmp), cel_iv).prepare = [] {
        g_cel.cel_surface = 100.0f;
        g_cel.cel_voc = 10.02f;
    };
    for (int k = 0; k < 4; ++k) {
        t[t.size() - 1 - k].file_domain = &cel_iv_stored;
    }
    pw(1, "cel_txt_disc", one(&c.cel_disc_dt), cel_slope);
    pw(1, "cel_txt_dimp", one(&c.cel_dimp_dt), cel_slope);
    pw(1, "cel_txt_dvoc", one(&c.cel_dvoc_dt), cel_slope);
    pw(1, "cel_txt_dvmp", one(&c.cel_dvmp_dt), cel_slope);
    const chooser eol{chooser::kind::check, "cel_opt_beol_1"};
    for (auto [name, m] : {std::pair{"cel_txt_radisc", &c.cel_isc_ratio}, {"cel_txt_radimp", &c.cel_imp_ratio},
                           {"cel_txt_radvoc", &c.cel_voc_ratio}, {"cel_txt_radvmp", &c.cel_vmp_ratio}}) {
        field& f = pw(1, name, one(m), cel_ratio);
        f.choose = eol;
        f.moves = true;
        f.file_domain = &cel_ratio_stored;
    }
    pw(1, "cel_txt_ns", one(&c.cel_nb_series), cel_count);
    pw(1, "cel_txt_np", one(&c.cel_nb_parallel), cel_count);
    pw(1, "cel_txt_surf", one(&c.cel_surface), cel_surface);
    pw(1, "cel_txt_tref", one(&c.cel_temp_ref), temperature);
    // The divergence stays below the maximum incidence: its upper end and the maximum's lower end are
    // out of reach.
    pw(1, "cel_txt_tetad", one(&c.cel_incidence_div), cel_incidence).bounds = lower;
    pw(1, "cel_txt_tetam", one(&c.cel_incidence_max), cel_incidence).bounds = upper;

    // Thermal model (tab 2), external panels (the start-up configuration).
    thex_rec& x = g_thex;
    const auto lim_one = [](float* lim, int n) { return [lim, n] { lim[n] = 1.0f; }; };
    const auto init_zero = [](float* init, int n) { return [init, n] { init[n] = 0.0f; }; };
    for (int s = 0; s < 2; ++s) {
        const QString n = QString::number(s);
        pw(2, "", one(&x.thex_alpha_init[s]), alpha_init).prepare = lim_one(x.thex_alpha_lim, s);
        t.back().name = QStringLiteral("thex_txt_alfa0_") + n;
        pw(2, "", one(&x.thex_alpha_lim[s]), alpha_lim).prepare = init_zero(x.thex_alpha_init, s);
        t.back().name = QStringLiteral("thex_txt_alfa1_") + n;
        pw(2, "", one(&x.thex_t99[s]), t99);
        t.back().name = QStringLiteral("thex_txt_t99_") + n;
        pw(2, "", one(&x.thex_epsilon[s]), emissivity);
        t.back().name = QStringLiteral("thex_txt_epsi_") + n;
    }
    pw(2, "thex_txt_mass", one(&x.thex_mass[0]), mass_per_area);
    pw(2, "thex_txt_aire", one(&x.thex_panel_area), panel_area);
    pw(2, "thex_txt_cspec", one(&x.thex_cspec[0]), cspec);
    pw(2, "thex_txt_tini", one(&x.thex_temp_init[0]), temperature);
    pw(2, "thex_txt_caire", one(&x.thex_body_face_area), face_area);
    // Face boxes: the face list's items are the nodes 6, 7, 2, 4, 3, 5.
    static const int face_nodes[6] = {6, 7, 2, 4, 3, 5};
    const chooser face{chooser::kind::list_item, "thex_list_cubeface"};
    const auto node = [](auto* a, int shift = 0) {
        return [a, shift](int i) { return member_ptr(&a[face_nodes[i] - shift]); };
    };
    pw(2, "thex_txt_cmass", node(x.thex_mass), mass_per_area, 6).choose = face;
    {
        field& f = pw(2, "thex_txt_calfa0", node(x.thex_alpha_init), alpha_init, 6);
        f.choose = face;
        f.prepare = [] {
            for (int n : face_nodes) {
                g_thex.thex_alpha_lim[n] = 1.0f;
            }
        };
    }
    {
        field& f = pw(2, "thex_txt_calfa1", node(x.thex_alpha_lim), alpha_lim, 6);
        f.choose = face;
        f.prepare = [] {
            for (int n : face_nodes) {
                g_thex.thex_alpha_init[n] = 0.0f;
            }
        };
    }
    pw(2, "thex_txt_ct99", node(x.thex_t99), t99, 6).choose = face;
    pw(2, "thex_txt_cepsi", node(x.thex_epsilon), emissivity, 6).choose = face;
    pw(2, "thex_txt_ccspec", node(x.thex_cspec), cspec, 6).choose = face;
    pw(2, "thex_txt_ccond", node(x.thex_cond, 2), th_cond, 6).choose = face;
    pw(2, "thex_txt_crad", node(x.thex_rad, 2), th_rad, 6).choose = face;
    pw(2, "thex_txt_ctini", node(x.thex_temp_init), temperature, 6).choose = face;
    pw(2, "thex_txt_cimass", one(&x.thex_mass[8]), mass);
    pw(2, "thex_txt_cicspec", one(&x.thex_cspec[8]), cspec);
    pw(2, "thex_txt_citini", one(&x.thex_temp_init[8]), temperature);

    // Thermal model, body-mounted panels (shown when the panels are not external).
    thbd_rec& b = g_thbd;
    const auto body = [] { g_pan_geometry.pan_external = 0; };
    const auto on_body = [body](std::function<void()> also) {
        return [body, also] {
            body();
            if (also) {
                also();
            }
        };
    };
    pw(2, "thbd_txt_falfa0_%1", idx(b.thbd_alpha_init), alpha_init, 3).prepare = on_body([] {
        for (float& v : g_thbd.thbd_alpha_lim) {
            v = 1.0f;
        }
    });
    pw(2, "thbd_txt_falfa1_%1", idx(b.thbd_alpha_lim), alpha_lim, 3).prepare = on_body([] {
        for (float& v : g_thbd.thbd_alpha_init) {
            v = 0.0f;
        }
    });
    pw(2, "thbd_txt_ft99_%1", idx(b.thbd_t99), t99, 3).prepare = body;
    pw(2, "thbd_txt_fepsi_%1", idx(b.thbd_epsilon), emissivity, 3).prepare = body;
    pw(2, "thbd_txt_fmass_%1", idx(b.thbd_mass), body_mass_per_area, 3).prepare = body;
    pw(2, "thbd_txt_fcspec_%1", idx(b.thbd_cspec), cspec, 3).prepare = body;
    pw(2, "thbd_txt_ftini_%1", idx(b.thbd_temp_init), temperature, 3).prepare = body;
    // The conductance between cylinder sectors is typed for a cylinder only.
    pw(2, "thbd_txt_condcyl", one(&b.thbd_cond_cyl), th_cond_cyl).prepare = on_body([] {
        g_pan_geometry.pan_body_shape = 2;
    });
    pw(2, "thbd_txt_imass", one(&b.thbd_int_mass), mass).prepare = body;
    pw(2, "thbd_txt_icspec", one(&b.thbd_int_cspec), cspec).prepare = body;
    pw(2, "thbd_txt_itini", one(&b.thbd_int_temp_init), temperature).prepare = body;
    const chooser group{chooser::kind::list_item, "thbd_list_cond"};
    {
        field& f = pw(2, "thbd_txt_cond", idx(b.thbd_cond), th_cond, 3);
        f.prepare = body;
        f.choose = group;
    }
    {
        field& f = pw(2, "thbd_txt_rad", idx(b.thbd_rad), th_rad, 3);
        f.prepare = body;
        f.choose = group;
    }

    // Battery (tab 3): the points are typed for the generic battery only.
    bat_rec& a = g_bat;
    const auto generic = [] { g_bat.bat_type = 3; };
    pw(3, "bat_txt_ns", one(&a.bat_cells_series), bat_cells);
    pw(3, "bat_txt_np", one(&a.bat_cells_parallel), bat_cells);
    pw(3, "bat_txt_c", one(&a.bat_capacity_nom), bat_capacity);
    struct point_row {
        const char* name;
        float* pt;
        int sub;
        bool levels_fixed;
        bool ch2;
    };
    const point_row rows[] = {{"bat_txt_0_%1", a.bat_ch_pt0, 0, true, false},
                              {"bat_txt_1_%1", a.bat_ch_pt1, 0, false, false},
                              {"bat_txt_2_%1", a.bat_ch_pt2, 0, false, true},
                              {"bat_txt_och_%1", a.bat_ch_pt3, 0, false, false},
                              {"bat_txt_d0_%1", a.bat_dch_pt0, 1, true, false},
                              {"bat_txt_d1_%1", a.bat_dch_pt1, 1, false, false},
                              {"bat_txt_d2_%1", a.bat_dch_pt2, 1, false, false},
                              {"bat_txt_d100_%1", a.bat_dch_pt3, 1, true, false}};
    for (const point_row& r : rows) {
        const int sub = r.sub;
        const chooser on_sub{chooser::kind::battery_tab, nullptr, sub};
        // Level (k = 0): strictly between its neighbours' levels; only the last charge point reaches the
        // domain's upper end.
        if (!r.levels_fixed) {
            field& f = pw(3, "", one(&r.pt[0]), bat_level);
            f.name = QString::fromLatin1(r.name).arg(0);
            f.prepare = generic;
            f.choose = on_sub;
            f.bounds = r.pt == a.bat_ch_pt3 ? upper : 0u;
        }
        for (int k : {1, 2, 4, 5}) {
            if (r.levels_fixed && k < 3) {
                continue;
            }
            field& f = pw(3, "", one(&r.pt[k]), bat_coef[k]);
            f.name = QString::fromLatin1(r.name).arg(k);
            f.prepare = generic;
            f.choose = on_sub;
        }
        field& v = pw(3, "", one(&r.pt[3]), r.ch2 ? bat_voltage_ch2 : bat_voltage);
        v.name = QString::fromLatin1(r.name).arg(3);
        v.prepare = generic;
        v.choose = on_sub;
    }
    const chooser capacity_tab{chooser::kind::battery_tab, nullptr, 3};
    pw(3, "bat_txt_cmax", one(&a.bat_cmax_ratio), bat_cmax_ratio).choose = capacity_tab;
    pw(3, "bat_txt_c10", one(&a.bat_c10_ratio), bat_c10_ratio).choose = capacity_tab;
    pw(3, "bat_txt_cmin", one(&a.bat_cmin_pct), bat_cmin_pct).choose = capacity_tab;
    pw(3, "bat_txt_tmin", one(&a.bat_temp_min), temperature).choose = capacity_tab;
    pw(3, "bat_txt_t99", one(&a.bat_temp_999), temperature).choose = capacity_tab;
    // Self-discharge: the constant at 50 degC is at most the one at 0 degC.
    const chooser self_tab{chooser::kind::battery_tab, nullptr, 2};
    {
        field& f = pw(3, "bat_txt_tc0", one(&a.bat_selfdis_tau0), bat_tau);
        f.choose = self_tab;
        f.prepare = [] { g_bat.bat_selfdis_tau50 = std::numeric_limits<float>::denorm_min(); };
    }
    {
        field& f = pw(3, "bat_txt_tc50", one(&a.bat_selfdis_tau50), bat_tau);
        f.choose = self_tab;
        f.prepare = [] { g_bat.bat_selfdis_tau0 = static_cast<float>(pow_dom::bat_tau.vmax); };
    }

    // Power management (tab 4): the regulated voltage is typed for a regulated bus.
    gst_rec& g = g_gst;
    pw(4, "gst_txt_Vregul", one(&g.gst_bus_voltage), bus_voltage).prepare = [] { g_gst.gst_regulated = 1; };
    pw(4, "gst_txt_rendgs", one(&g.gst_eff_gs_cu), percent);
    pw(4, "gst_txt_rendbat", one(&g.gst_eff_bat_cu), bat_efficiency);
    pw(4, "gst_txt_pdem_%1", idx(g.gst_power_demand), power_demand, 2);
    pw(4, "gst_txt_diss_%1", idx(g.gst_power_dissip_pct), percent, 2);
    pw(4, "gst_txt_chini", one(&g.bat_charge_init), percent);
    pw(4, "gst_txt_chvmax", one(&g.bat_charge_vmax), charge_vmax);
    pw(4, "gst_txt_ichmax", one(&g.bat_charge_imax), charge_imax);
    pw(4, "gst_txt_cour_ent", one(&g.bat_trickle_current), trickle_current);
    pw(4, "gst_txt_kcharge", one(&g.bat_recharge_coef), recharge_coef);

    // Environment (orbit window, tab 1): the month's albedo and infrared; the luminosity is typed as a
    // flux (see luminosity_field).
    const auto env = [&t](const char* name, float* months, const num_domain& d, const char* list) {
        t.push_back(field{P::energy, W::orbito_conf, 1, QString::fromLatin1(name), 12,
                          [months](int i) { return member_ptr(&months[i]); }, &d});
        t.back().choose = {chooser::kind::list_item, list};
    };
    env("env_txt_albedo", g_env.env_albedo_month, albedo, "env_list_months_alb");
    env("env_txt_ir", g_env.env_ir_month, earth_ir, "env_list_months_ir");

    // Attitude configuration: limited silently into the domain, or (wheels, dampers, rates) kept.
    att_rec& m = g_att;
    const auto at = [&t](int tab, const char* name, std::function<member_ptr(int)> mem, const num_domain& d,
                         answer outside, int count = 1) -> field& {
        t.push_back(field{P::attitude, W::att_conf, tab, QString::fromLatin1(name), count, std::move(mem), &d,
                          outside});
        return t.back();
    };
    at(0, "dimens%1", idx(m.att_body_dims), att_dom::body_dim, answer::limits, 3).first_name = 1;
    at(0, "Masse", one(&m.att_mass_body), att_dom::body_mass, answer::limits);
    static const char* const inertia_names[6] = {"I_xx", "I_yy", "I_zz", "I_xy", "I_xz", "I_yz"};
    static const int inertia_at[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < 6; ++k) {
        at(0, inertia_names[k], one(&m.att_inertia_body[inertia_at[k][0]][inertia_at[k][1]]), att_dom::body_inertia,
           answer::limits);
    }
    // The boom goes on the axis the page shows ("+X" on a fresh page); the distance is stored signed by the
    // direction, so that a project holds it on either side.
    static const num_domain boom_pos = dom_range(-att_dom::boom_dist.vmax, att_dom::boom_dist.incl_max,
                                                 att_dom::boom_dist.vmax, att_dom::boom_dist.incl_max);
    at(0, "txt_dist_grad", one(&m.att_boom_pos[0]), att_dom::boom_dist, answer::limits).file_domain = &boom_pos;
    at(0, "txt_masse_grad", one(&m.att_boom_mass[0]), att_dom::boom_mass, answer::limits);
    static const char* const face_names[6] = {"x_pos", "y_pos", "z_pos", "x_neg", "y_neg", "z_neg"};
    for (int f = 0; f < 6; ++f) {
        const QString sfx = QString::fromLatin1(face_names[f]);
        const QString names[4] = {QStringLiteral("s") + sfx, QStringLiteral("s") + sfx.left(1) + QLatin1Char('t') + sfx.mid(1),
                                  QStringLiteral("cr") + sfx, QStringLiteral("cd") + sfx};
        double* const members[4] = {&m.att_face_sigma_n[f], &m.att_face_sigma_t[f], &m.att_face_cr[f],
                                    &m.att_face_cd[f]};
        for (int k = 0; k < 4; ++k) {
            at(1, "", one(members[k]), att_dom::face_coef, answer::limits).name = names[k];
        }
    }
    static const char* const xyz[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        field& d = at(1, "", one(&m.att_dip_res[i]), att_dom::dipole, answer::limits);
        d.name = QStringLiteral("dip_%1").arg(QLatin1String(xyz[i]));
        d.choose = {chooser::kind::check, "chk_magn"};
        at(2, "", one(&m.att_dip_mtq[i]), att_dom::dipole, answer::limits).name =
            QStringLiteral("dip_%1_act").arg(QLatin1String(xyz[i]));
        at(2, "", one(&m.att_jet_torque[i]), att_dom::jet_torque, answer::limits).name =
            QStringLiteral("txt_jets_%1").arg(QLatin1String(xyz[i]));
    }
    const chooser wheels{chooser::kind::check, "chk_roue"};
    const chooser dampers{chooser::kind::check, "chk_damp"};
    {
        field& f = at(2, "txt_JR%1", idx(m.att_wheel_inertia), att_dom::wheel_inertia, answer::keeps, 3);
        f.first_name = 1;
        f.choose = wheels;
    }
    {
        field& f = at(2, "txt_OM%1", idx(m.att_wheel_rate), att_dom::wheel_rate, answer::keeps, 3);
        f.first_name = 1;
        f.choose = wheels;
        f.to_stored = pi / 180;
    }
    for (auto [name, values, dom] : {std::tuple{"txt_md%1", m.att_damp_mass, &att_dom::damp_mass},
                                     {"txt_ld%1", m.att_damp_dist, &att_dom::damp_dist},
                                     {"txt_c%1", m.att_damp_c, &att_dom::damp_c},
                                     {"txt_k%1", m.att_damp_k, &att_dom::damp_k}}) {
        field& f = at(2, name, idx(values), *dom, answer::keeps, 3);
        f.first_name = 1;
        f.choose = dampers;
    }
    static const char* const rate_names[3] = {"txt_theta", "txt_fi", "txt_psi"};
    for (int i = 0; i < 3; ++i) {
        t.push_back(field{P::attitude, W::att_sim, -1, QString::fromLatin1(rate_names[i]), 1,
                          [&m, i](int) { return member_ptr(&m.att_rate_init[i]); }, &att_dom::rate_init,
                          answer::keeps});
        t.back().to_stored = pi / 180;
    }

    // Orbit elements (orbit window, tab 0): refused with the domain's message.
    orb_rec& o = g_orb;
    const auto ob = [&t](const char* name, member_ptr mem, const num_domain& d) {
        t.push_back(field{P::orbit, W::orbito_conf, 0, QString::fromLatin1(name), 1, [mem](int) { return mem; }, &d});
    };
    ob("norad_inclinaison", &o.orb_inclination, orb_dom::inclination);
    ob("norad_ascension", &o.orb_raan, orb_dom::angle);
    ob("norad_excentricite", &o.orb_eccentricity, orb_dom::eccentricity);
    ob("norad_argument", &o.orb_arg_perigee, orb_dom::angle);
    ob("norad_anomalie", &o.orb_mean_anomaly, orb_dom::angle);
    ob("norad_moy_mvt", &o.orb_mean_motion, orb_dom::mean_motion);
    ob("norad_an", &o.orb_epoch_year, orb_dom::epoch_year);
    ob("norad_jour", &o.orb_epoch_day, orb_dom::epoch_day);
    ob("norad_demi", &o.orb_semi_major_axis, orb_dom::semi_major_axis);
    return t;
}

}  // namespace param_fields
