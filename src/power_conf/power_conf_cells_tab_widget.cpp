/*
 * Builds the solar-cells page of the power configuration window and the two chart grids behind it.
 * Every box edits g_cel in place through bind_field_in_rules: the checks keep short-circuit and
 * open-circuit values above their maximum-power values, keep the end-of-life factor pairs in the
 * same order, and keep the incidence divergence below the maximum, and each commit then redraws
 * the affected chart or the efficiency label. refresh fills every control from g_cel while
 * refreshing_ is set, so the type-list and BOL/EOL handlers it triggers only display. A user's
 * choice of type applies a preset, which is taken back if it breaks a rule, then refreshes the
 * window through preset_applied or refreshes the page itself. Chart grids are built in a local
 * copy and only handed out when every value is finite, so a failed computation leaves the last
 * drawing in place.
 */
#include "power_conf/power_conf_cells_tab_widget.h"

#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "power/power_cells.h"
#include "power/power_env.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_presets.h"
#include "power/power_records.h"
#include "power/power_thermal_ext.h"
#include "power_conf/conf_chart_widget.h"
#include "power_conf/power_conf_fields_gui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A grid passes only when every cell is finite; an empty grid passes, since the loops never run.
bool finite_grid(const cel_chart_grid& grid)
{
    for (const auto& row : grid) {
        for (double v : row) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

// Replaces the chart's whole content: the row count comes from the grid, the column count from its
// first row (0 for an empty grid), and update_chart runs once at the end.
void show_grid(conf_chart_widget* chart, const cel_chart_grid& grid, const QStringList& labels)
{
    chart->clear_data();
    chart->set_row_count(grid.size());
    chart->set_column_count(grid.isEmpty() ? 0 : grid[0].size());
    // Label s goes on chart column 2s+1, the first column of the s-th (x, y) pair once cells are
    // shifted by one; for the six-column characteristic grid the three labels land on columns 1, 3
    // and 5.
    for (int s = 0; s < labels.size(); ++s) {
        chart->set_series_label(2 * s + 1, labels[s]);
    }
    // Chart cells are addressed from 1, so grid[r][c] is written at (r+1, c+1).
    for (int r = 0; r < grid.size(); ++r) {
        for (int c = 0; c < grid[r].size(); ++c) {
            chart->set_cell(r + 1, c + 1, grid[r][c]);
        }
    }
    chart->update_chart();
}

}  // namespace

// Angular response of the cell model in % of normal incidence, whole degrees 0..90.
bool compute_cel_cosaprox_grid(float div_deg, float max_deg, cel_chart_grid& grid)
{
    // The 91 rows are built locally, so the caller's grid is replaced only after every row has
    // proved finite; on false it is left untouched.
    cel_chart_grid out(91, QVector<double>(2, 0.0));
    for (int i = 0; i <= 90; ++i) {
        out[i][0] = i;
        // Row i holds angle i in degrees, converted to radians for compute_cel_angular_response,
        // and the response scaled by 100 to a percentage.
        out[i][1] = 100.0 * compute_cel_angular_response(i * deg_to_rad, div_deg, max_deg);
    }
    if (!finite_grid(out)) {
        return false;
    }
    grid = out;
    return true;
}

// Array characteristic of the cell model's one-diode fit at the reference temperature, 50 and 75 degC,
// from short circuit to the strings' open-circuit voltage in 100 steps; no negative current is shown.
bool compute_cel_charac_grid(bool eol, bool power, cel_chart_grid& grid)
{
    const cel_rec& cel = g_cel;
    // A zero series count would make every row's voltage 0, so the grid fails before any fit is
    // computed.
    if (!(cel.cel_nb_series != 0.0f)) {
        return false;
    }
    // Columns 2k and 2k+1 hold voltage and current (or power) for temperature k, in the order
    // reference, 50, 75; the labels in trace_charac_graph follow the same order.
    cel_chart_grid out(101, QVector<double>(6, 0.0));
    const double temps[3] = {cel.cel_temp_ref, 50.0, 75.0};  // [degC]
    for (int curve = 0; curve < 3; ++curve) {
        // th_kelvin turns the degC value into the kelvin temperature the fit takes; one invalid
        // fit fails the whole grid.
        const cel_diode_fit fit = compute_cel_diode_fit(temps[curve] + th_kelvin, eol);
        if (!fit.valid) {
            return false;
        }
        const double voc = fit.voc * cel.cel_nb_series;  // [V] open circuit of the strings
        for (int k = 0; k <= 100; ++k) {
            // Example: a fitted Voc of 2.6 V with 10 cells in series gives 26 V, a step of 0.26 V,
            // and row 100 sits exactly at open circuit.
            const double v = k * voc / 100.0;
            // The clamp at 0 applies before the product, so the power curve is never negative
            // either.
            const double current = std::max(0.0, compute_cel_array_current(fit, v));
            out[k][2 * curve] = v;
            out[k][2 * curve + 1] = power ? v * current : current;
        }
    }
    if (!finite_grid(out)) {
        return false;
    }
    grid = out;
    return true;
}

power_conf_cells_tab::power_conf_cells_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_conf_cells_tab"));

    auto* frm_carac = new QGroupBox(QStringLiteral("Caractéristiques"));
    auto* g_carac = new QGridLayout(frm_carac);
    cel_cmb_type = new QComboBox;
    cel_cmb_type->setObjectName(QStringLiteral("cel_cmb_type"));
    cel_cmb_type->addItems({QStringLiteral("AsGa"), QStringLiteral("Silicium"), QStringLiteral("Autre")});
    // Index -1 leaves the list blank until refresh selects the stored type; cel_cmb_type_Click
    // returns at once on -1.
    cel_cmb_type->setCurrentIndex(-1);
    g_carac->addWidget(cel_cmb_type, 0, 0, 1, 2);
    cel_txt_tref = add_box(g_carac, 0, 2, QStringLiteral("cel_txt_tref"), QStringLiteral("Tref (°C)"), 90);
    cel_txt_isc = add_box(g_carac, 1, 0, QStringLiteral("cel_txt_isc"), QStringLiteral("Isc"), 90);
    cel_txt_disc = add_box(g_carac, 1, 2, QStringLiteral("cel_txt_disc"), QStringLiteral("dIsc/dT"), 90);
    cel_txt_imp = add_box(g_carac, 2, 0, QStringLiteral("cel_txt_imp"), QStringLiteral("Imp"), 90);
    cel_txt_dimp = add_box(g_carac, 2, 2, QStringLiteral("cel_txt_dimp"), QStringLiteral("dImp/dT"), 90);
    cel_txt_voc = add_box(g_carac, 3, 0, QStringLiteral("cel_txt_voc"), QStringLiteral("Voc"), 90);
    cel_txt_dvoc = add_box(g_carac, 3, 2, QStringLiteral("cel_txt_dvoc"), QStringLiteral("dVoc/dT"), 90);
    cel_txt_vmp = add_box(g_carac, 4, 0, QStringLiteral("cel_txt_vmp"), QStringLiteral("Vmp"), 90);
    cel_txt_dvmp = add_box(g_carac, 4, 2, QStringLiteral("cel_txt_dvmp"), QStringLiteral("dVmp/dT"), 90);

    auto* frm_rad = new QGroupBox(QStringLiteral("Influence radiations"));
    auto* g_rad = new QGridLayout(frm_rad);
    // Both BOL/EOL buttons end up with frm_rad as their parent, so Qt's default auto-exclusivity
    // for radio buttons makes them one group; Courant and Puissance form another group inside
    // chart_opts.
    cel_opt_beol[0] = new QRadioButton(QStringLiteral("BOL"));
    cel_opt_beol[0]->setObjectName(QStringLiteral("cel_opt_beol_0"));
    cel_opt_beol[1] = new QRadioButton(QStringLiteral("EOL"));
    cel_opt_beol[1]->setObjectName(QStringLiteral("cel_opt_beol_1"));
    g_rad->addWidget(cel_opt_beol[0], 0, 0);
    g_rad->addWidget(cel_opt_beol[1], 0, 1);
    cel_txt_radisc = add_box(g_rad, 1, 0, QStringLiteral("cel_txt_radisc"), QStringLiteral("Isc/Isco"), 90);
    cel_txt_radimp = add_box(g_rad, 2, 0, QStringLiteral("cel_txt_radimp"), QStringLiteral("Imp/Impo"), 90);
    cel_txt_radvoc = add_box(g_rad, 3, 0, QStringLiteral("cel_txt_radvoc"), QStringLiteral("Voc/Voco"), 90);
    cel_txt_radvmp = add_box(g_rad, 4, 0, QStringLiteral("cel_txt_radvmp"), QStringLiteral("Vmp/Vmpo"), 90);

    auto* frm_eff = new QGroupBox(QStringLiteral("Rendement"));
    auto* l_eff = new QHBoxLayout(frm_eff);
    lbl_eff = new QLabel;
    lbl_eff->setObjectName(QStringLiteral("lbl_eff"));
    l_eff->addWidget(lbl_eff);

    auto* frm_impl = new QGroupBox(QStringLiteral("Implantation"));
    auto* g_impl = new QGridLayout(frm_impl);
    cel_txt_ns = add_box(g_impl, 0, 0, QStringLiteral("cel_txt_ns"), QStringLiteral("Nb Série"), 90);
    cel_txt_np = add_box(g_impl, 1, 0, QStringLiteral("cel_txt_np"), QStringLiteral("Nb Parallèle"), 90);
    cel_txt_surf = add_box(g_impl, 2, 0, QStringLiteral("cel_txt_surf"), QStringLiteral("Surf cellule (cm²)"), 90);

    auto* frm_inc = new QGroupBox(QStringLiteral("Influence de l'incidence "));
    auto* g_inc = new QGridLayout(frm_inc);
    cel_txt_tetad = add_box(g_inc, 0, 0, QStringLiteral("cel_txt_tetad"), QStringLiteral("Inc. divergence (°)"), 90);
    cel_txt_tetam = add_box(g_inc, 1, 0, QStringLiteral("cel_txt_tetam"), QStringLiteral("Incidence max (°)"), 90);

    auto* chart_opts = new QWidget;
    auto* l_opts = new QHBoxLayout(chart_opts);
    l_opts->setContentsMargins(0, 0, 0, 0);
    cel_opt_cour = new QRadioButton(QStringLiteral("Courant"));
    cel_opt_cour->setObjectName(QStringLiteral("cel_opt_cour"));
    cel_opt_puiss = new QRadioButton(QStringLiteral("Puissance"));
    cel_opt_puiss->setObjectName(QStringLiteral("cel_opt_puiss"));
    l_opts->addWidget(cel_opt_cour);
    l_opts->addWidget(cel_opt_puiss);
    l_opts->addStretch();
    // What the characteristic chart draws: nothing of the project.
    leaves_the_project(chart_opts);

    cel_charac_graph = new conf_chart_widget;
    cel_charac_graph->setObjectName(QStringLiteral("cel_charac_graph"));
    cel_charac_graph->set_axis_titles(QStringLiteral("V"), QString());
    cel_cosaprox_graph = new conf_chart_widget;
    cel_cosaprox_graph->setObjectName(QStringLiteral("cel_cosaprox_graph"));
    cel_cosaprox_graph->set_title(QStringLiteral("Influence de l'incidence"));
    cel_cosaprox_graph->set_axis_titles(QStringLiteral("°"), QStringLiteral("%"));
    // The response is given from 0 to 90 degrees: the axis spans exactly that, a tick every 15.
    cel_cosaprox_graph->set_x_range(0.0, 90.0);
    cel_cosaprox_graph->set_x_tick_count(7);

    auto* left = new QVBoxLayout;
    left->addWidget(frm_carac);
    auto* mid = new QHBoxLayout;
    mid->addWidget(frm_rad);
    auto* mid_right = new QVBoxLayout;
    mid_right->addWidget(frm_eff);
    mid_right->addWidget(frm_impl);
    mid->addLayout(mid_right);
    left->addLayout(mid);
    left->addWidget(frm_inc);
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(chart_opts);
    // Both charts get stretch 1 and share the right column's height; the right column itself takes
    // the extra width of the page.
    right->addWidget(cel_charac_graph, 1);
    right->addWidget(cel_cosaprox_graph, 1);

    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);

    // The window is created with "BOL": the cells are at the beginning of their life.
    cel_opt_beol[0]->setChecked(true);
    // The option is checked before any handler is connected, so cel_eol is set here by hand: no
    // efficiency is derived and no chart is drawn during construction.
    cel_eol = 0;

    // currentIndexChanged also fires on programmatic setCurrentIndex calls, which is why the
    // handler tests refreshing_.
    connect(cel_cmb_type, &QComboBox::currentIndexChanged, this, [this] { cel_cmb_type_Click(); });
    for (int i = 0; i < 2; ++i) {
        // toggled fires for the button switched off (false) as well as the one switched on;
        // reacting only to true runs the handler once per change.
        connect(cel_opt_beol[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                cel_opt_beol_Click(i);
            }
        });
    }
    connect(cel_opt_cour, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            trace_charac_graph();
        }
    });
    connect(cel_opt_puiss, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            trace_charac_graph();
        }
    });

    // Field commits: convert, check the bounds, store, show, then correct the coupled value and redraw;
    // a commit that makes the cells break a rule (efficiency above 100 %, external panels giving more
    // than their cell side absorbs) is taken back.
    cel_rec& c = g_cel;
    // Every value is stored as the energy project's text gives it back.
    const auto kept = [](field_check<float> check) { return stored_as(pow_file_value, std::move(check)); };
    const auto in = [](const num_domain& d) { return in_domain<float>(d); };
    // After-commit actions: charac redraws the characteristic and cosaprox the incidence chart;
    // none leaves the Enter key unhandled.
    const auto charac = [this] { trace_charac_graph(); };
    const auto cosaprox = [this] { trace_cosaprox_graph(); };
    const auto none = enter_key::ignored;

    // A short-circuit or open-circuit value stays above its maximum-power value, which stays below it:
    // a value that would cross is moved 0.02 past the other one.
    const auto above = [in](const num_domain& d, const float& other) -> field_check<float> {
        // other refers to the g_cel field itself, so the partner's value at commit time is used,
        // not its value at binding. Example with Imp at 3.0: typing Isc 2.9 stores 3.02; with Isc
        // at 3.2, typing Imp 3.5 stores 3.18 through below.
        return [check = in(d), &other](field_ctrl& ctrl, float value, float current) -> double {
            const float v = static_cast<float>(check(ctrl, value, current));
            return v <= other ? static_cast<float>(other + 0.02) : v;
        };
    };
    const auto below = [in](const num_domain& d, const float& other) -> field_check<float> {
        return [check = in(d), &other](field_ctrl& ctrl, float value, float current) -> double {
            const float v = static_cast<float>(check(ctrl, value, current));
            return v >= other ? static_cast<float>(other - 0.02) : v;
        };
    };
    // Isc is checked against Imp, Imp against Isc, and likewise Voc against Vmp; the four
    // temperature slopes only get the domain check.
    bind_field_in_rules(cel_txt_isc, c.cel_isc, kept(above(pow_dom::cel_iv, c.cel_imp)), none, charac);
    bind_field_in_rules(cel_txt_imp, c.cel_imp, kept(below(pow_dom::cel_iv, c.cel_isc)), none, charac);
    bind_field_in_rules(cel_txt_voc, c.cel_voc, kept(above(pow_dom::cel_iv, c.cel_vmp)), none, charac);
    bind_field_in_rules(cel_txt_vmp, c.cel_vmp, kept(below(pow_dom::cel_iv, c.cel_voc)), none, charac);
    bind_field_in_rules(cel_txt_disc, c.cel_disc_dt, kept(in(pow_dom::cel_slope)), none, charac);
    bind_field_in_rules(cel_txt_dimp, c.cel_dimp_dt, kept(in(pow_dom::cel_slope)), none, charac);
    bind_field_in_rules(cel_txt_dvoc, c.cel_dvoc_dt, kept(in(pow_dom::cel_slope)), none, charac);
    bind_field_in_rules(cel_txt_dvmp, c.cel_dvmp_dt, kept(in(pow_dom::cel_slope)), none, charac);

    // End-of-life factors: the maximum-power value of a pair stays below its short-circuit or
    // open-circuit value; the other factor of the pair moves.
    const auto bind_ratio_pair = [charac, kept](QLineEdit* hi_box, float& hi_ratio, const float& hi, QLineEdit* mp_box,
                                          float& mp_ratio, const float& mp) {
        // Both boxes are rewritten because a commit may also have moved the other factor.
        const auto show_pair = [hi_box, mp_box, &hi_ratio, &mp_ratio] {
            hi_box->setText(general_text(hi_ratio));
            mp_box->setText(general_text(mp_ratio));
        };
        // After a commit: when the pair has crossed, move the other factor; show both, redraw.
        const auto then = [&hi_ratio, &mp_ratio, &hi, &mp, show_pair, charac](std::function<void()> move) {
            return [&hi_ratio, &mp_ratio, &hi, &mp, show_pair, charac, move] {
                // The test compares the end-of-life products (value times factor), not the factors
                // alone.
                if (mp * mp_ratio >= hi * hi_ratio) {
                    move();
                }
                show_pair();
                charac();
            };
        };
        bind_field_in_rules(hi_box, hi_ratio, kept(in_domain<float>(pow_dom::cel_ratio)), enter_key::ignored,
                   then([&] { mp_ratio = pow_file_value(static_cast<float>(hi_ratio * 0.98 * hi / mp)); }));
        bind_field_in_rules(mp_box, mp_ratio, kept(in_domain<float>(pow_dom::cel_ratio)), enter_key::ignored,
                   then([&] { hi_ratio = pow_file_value(static_cast<float>(mp_ratio * 1.02 * mp / hi)); }));
    };
    // The two pairs are Isc/Imp and Voc/Vmp; each factor is weighed against its own cell value.
    bind_ratio_pair(cel_txt_radisc, c.cel_isc_ratio, c.cel_isc, cel_txt_radimp, c.cel_imp_ratio, c.cel_imp);
    bind_ratio_pair(cel_txt_radvoc, c.cel_voc_ratio, c.cel_voc, cel_txt_radvmp, c.cel_vmp_ratio, c.cel_vmp);

    // compute_cel_charac_grid refuses a zero series count, in which case the characteristic keeps
    // its last drawing.
    bind_field_in_rules(cel_txt_ns, c.cel_nb_series, kept(in(pow_dom::cel_count)), none, charac);
    bind_field_in_rules(cel_txt_np, c.cel_nb_parallel, kept(in(pow_dom::cel_count)), none, charac);
    // A surface commit recomputes and shows the efficiency instead of redrawing a chart.
    bind_field_in_rules(
        cel_txt_surf, c.cel_surface, kept(in(pow_dom::cel_surface)), none,
        [this, &c] {
            // Beginning-of-life efficiency whatever the option.
            c.cel_eff = compute_cel_nominal_efficiency(false);
            lbl_eff->setText(format_number(c.cel_eff * 100.0, QStringLiteral("0.0")));
        },
        QStringLiteral("0.00"));
    // The reference temperature drives the first of the three characteristic curves.
    bind_field_in_rules(cel_txt_tref, c.cel_temp_ref, kept(in(pow_dom::temperature)), none, charac);
    // The divergence stays below the maximum: a refusal at the other one's value names it, and the way
    // past it while the other one can move that far (within 0 to 90 degrees).
    const auto incidence_field = [](const char* label) {
        return field_on_tab(QString::fromUtf8(label), QStringLiteral("Cellules solaires"));
    };
    // The domain check runs first, then check_max against the current maximum. The hint to raise
    // the maximum is added only when the float just above the typed divergence is still inside the
    // domain; at the top of the domain no higher maximum could make room, so no hint is given.
    bind_field_in_rules(cel_txt_tetad, c.cel_incidence_div,
               kept([&c, incidence_field](field_ctrl& ctrl, float value, float current) -> double {
                   const num_domain& d = pow_dom::cel_incidence;
                   value = static_cast<float>(check_domain(ctrl, value, d, current));
                   const float max = c.cel_incidence_max;
                   const QString note =
                       value >= max ? bound_note(max, QStringLiteral("l'incidence maximum"),
                                                 incidence_field("Incidence max (°)"),
                                                 d.contains(std::nextafter(value, 180.0f))
                                                     ? QStringLiteral("relevez-la d'abord pour une divergence plus "
                                                                      "forte")
                                                     : QString())
                                    : QString();
                   return static_cast<float>(check_max(ctrl, value, max, false, current, note));
               }),
               none, cosaprox);
    // Mirrors the divergence check: check_min against the current divergence, with the hint to
    // lower it only when the float just below the typed value is still inside the domain.
    bind_field_in_rules(cel_txt_tetam, c.cel_incidence_max,
               kept([&c, incidence_field](field_ctrl& ctrl, float value, float current) -> double {
                   const num_domain& d = pow_dom::cel_incidence;
                   value = static_cast<float>(check_domain(ctrl, value, d, current));
                   const float div = c.cel_incidence_div;
                   const QString note =
                       value <= div ? bound_note(div, QStringLiteral("la divergence d'incidence"),
                                                 incidence_field("Inc. divergence (°)"),
                                                 d.contains(std::nextafter(value, -1.0f))
                                                     ? QStringLiteral("abaissez-la d'abord pour une incidence "
                                                                      "maximum plus faible")
                                                     : QString())
                                    : QString();
                   return static_cast<float>(check_min(ctrl, value, div, false, current, note));
               }),
               none, cosaprox);
}

power_conf_cells_tab::~power_conf_cells_tab()
{
    // The option goes with the window: a new one starts at "BOL".
    cel_eol = 0;
    // Runs the same derive_cel_eff call that cel_opt_beol_Click makes after a user's change of
    // option, so it follows the reset cel_eol.
    derive_cel_eff();
}

void power_conf_cells_tab::refresh()
{
    // The rollback puts back the previous value of refreshing_ on every return, so a refresh
    // nested inside one that is already running leaves the flag set.
    const QScopedValueRollback<bool> filling(refreshing_, true);
    const cel_rec& c = g_cel;
    // An out-of-range stored type, such as -1, leaves the list as it is.
    if (c.cel_type >= 0 && c.cel_type < cel_cmb_type->count()) {
        cel_cmb_type->setCurrentIndex(c.cel_type);
    }
    cel_txt_surf->setText(format_number(c.cel_surface, QStringLiteral("#0.00")));
    lbl_eff->setText(format_number(c.cel_eff * 100.0, QStringLiteral("0.0")));

    cel_txt_tref->setText(general_text(c.cel_temp_ref));
    cel_txt_isc->setText(general_text(c.cel_isc));
    cel_txt_imp->setText(general_text(c.cel_imp));
    cel_txt_voc->setText(general_text(c.cel_voc));
    cel_txt_vmp->setText(general_text(c.cel_vmp));
    cel_txt_disc->setText(general_text(c.cel_disc_dt));
    cel_txt_dimp->setText(general_text(c.cel_dimp_dt));
    cel_txt_dvoc->setText(general_text(c.cel_dvoc_dt));
    cel_txt_dvmp->setText(general_text(c.cel_dvmp_dt));
    // cel_opt_beol_Click below rewrites these four boxes: disabled and showing "1" under BOL,
    // enabled with the stored factors under EOL.
    cel_txt_radisc->setText(general_text(c.cel_isc_ratio));
    cel_txt_radimp->setText(general_text(c.cel_imp_ratio));
    cel_txt_radvoc->setText(general_text(c.cel_voc_ratio));
    cel_txt_radvmp->setText(general_text(c.cel_vmp_ratio));

    // Called directly rather than through the buttons: it reads whichever option is checked
    // (refresh never sets it), refreshing_ stops it from recomputing the stored efficiency, and it
    // also redraws the characteristic.
    cel_opt_beol_Click(0);

    cel_txt_ns->setText(general_text(c.cel_nb_series));
    cel_txt_np->setText(general_text(c.cel_nb_parallel));
    cel_txt_tetad->setText(general_text(c.cel_incidence_div));
    cel_txt_tetam->setText(general_text(c.cel_incidence_max));

    // setChecked emits toggled only when the state changes, so the characteristic is drawn
    // explicitly on the next line.
    cel_opt_cour->setChecked(true);
    trace_charac_graph();
    trace_cosaprox_graph();
}

// The handler runs on every index change, including ones made in code; only a user's choice gets
// past this test.
void power_conf_cells_tab::cel_cmb_type_Click()
{
    // Set by the refresh, the list only shows the stored type: its preset belongs to the user's choice.
    if (cel_cmb_type->currentIndex() < 0 || refreshing_) {
        return;
    }
    cel_rec& c = g_cel;
    // pow_change_within_rules runs the change and returns a non-empty message when a rule is
    // broken; c.cel_type then holds the kept type.
    const QString broken = pow_change_within_rules([&c, this] {
        c.cel_type = static_cast<int16_t>(cel_cmb_type->currentIndex());
        apply_cel_preset(c.cel_type);
    });
    if (!broken.isEmpty()) {
        // A preset that breaks a rule with the other parameters is taken back: the list shows the kept type.
        show_message(broken, msg_icon::exclamation);
        // With refreshing_ set, resetting the list re-enters this handler only to return, so the
        // preset of the kept type is not applied again.
        const QScopedValueRollback<bool> filling(refreshing_, true);
        cel_cmb_type->setCurrentIndex(c.cel_type);
        return;
    }

    // The whole window is refreshed; a page shown on its own refreshes itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&power_conf_cells_tab::preset_applied))) {
        emit preset_applied();
    } else {
        refresh();
    }
}

// The index argument is ignored: the checked button decides, which lets refresh call this with any
// value.
void power_conf_cells_tab::cel_opt_beol_Click(int /*index*/)
{
    cel_rec& c = g_cel;
    QLineEdit* const boxes[4] = {cel_txt_radisc, cel_txt_radimp, cel_txt_radvoc, cel_txt_radvmp};
    if (cel_opt_beol[0]->isChecked()) {
        cel_eol = 0;
        for (auto* box : boxes) {
            box->setEnabled(false);
            box->setText(QStringLiteral("1"));
        }
    } else if (cel_opt_beol[1]->isChecked()) {
        // -1 marks EOL; trace_charac_graph passes cel_eol != 0 as the end-of-life flag.
        cel_eol = -1;
        const float ratios[4] = {c.cel_isc_ratio, c.cel_imp_ratio, c.cel_voc_ratio, c.cel_vmp_ratio};
        for (int i = 0; i < 4; ++i) {
            boxes[i]->setEnabled(true);
            boxes[i]->setText(general_text(ratios[i]));
        }
    }
    if (!refreshing_) {
        derive_cel_eff();  // the user's choice of option; a refresh shows the stored efficiency
    }
    // The label shows the stored efficiency in both cases, freshly derived or not.
    lbl_eff->setText(format_number(c.cel_eff * 100.0, QStringLiteral("0.0")));
    trace_charac_graph();
}

void power_conf_cells_tab::trace_charac_graph()
{
    cel_chart_grid grid;
    // Power is drawn whenever Courant is not checked; on failure the chart and charac_grid keep
    // their last values.
    if (!compute_cel_charac_grid(cel_eol != 0, !cel_opt_cour->isChecked(), grid)) {
        return;
    }
    // charac_grid is kept only on success, so it always matches what the chart shows.
    charac_grid = grid;
    cel_charac_graph->set_axis_titles(QStringLiteral("V"), cel_opt_cour->isChecked() ? QStringLiteral("A")
                                                                                     : QStringLiteral("W"));
    show_grid(cel_charac_graph, grid, {QStringLiteral("Tréf"), QStringLiteral("50"), QStringLiteral("75")});
}

void power_conf_cells_tab::trace_cosaprox_graph()
{
    cel_chart_grid grid;
    const cel_rec& c = g_cel;
    if (!compute_cel_cosaprox_grid(c.cel_incidence_div, c.cel_incidence_max, grid)) {
        return;
    }
    // As with the characteristic, cosaprox_grid changes only together with a successful drawing.
    cosaprox_grid = grid;
    show_grid(cel_cosaprox_graph, grid, {QStringLiteral("cosaprox")});
}
