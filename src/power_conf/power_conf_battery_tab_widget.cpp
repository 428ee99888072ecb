#include "power_conf/power_conf_battery_tab_widget.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"
#include "power/power_bat.h"
#include "power/power_domains.h"
#include "power/power_file.h"
#include "power/power_presets.h"
#include "power/power_records.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

bool all_finite(const std::vector<double>& v)
{
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}

constexpr int box_width = 90;

// Accumulator count in series or in parallel: from the domain's minimum, then (a count above 0) up to its
// maximum.
double check_cells(field_ctrl& ctrl, int32_t v, uint8_t previous)
{
    const num_domain& d = pow_dom::bat_cells;
    double n = check_min(ctrl, v, d.vmin, d.incl_min, previous);
    if (n > 0) {
        n = check_max(ctrl, n, d.vmax, d.incl_max, previous);
    }
    return n;
}

// The levels of a curve's four points as the window binds them: which ones it lets the user change
// (point 0 of both curves and point 3 of the discharge curve are fixed), and the curve.
struct curve_levels {
    std::array<const float*, 4> level;
    std::array<bool, 4> fixed;
    bool charge;
};

// The charge curve's point 3 may take levels up to the cap of the level domain.
const float level_cap = static_cast<float>(pow_dom::bat_level.vmax);

// The line after a level of point p refused at the level of its neighbour q: which point sets the bound,
// where, and the way past it when moving q (and the points beyond it that are not fixed) could make room
// for the value v.
QString level_note(const curve_levels& c, int p, int q, float v)
{
    const bool up = q > p;
    const QString tab = c.charge ? QStringLiteral("Charge") : QStringLiteral("Décharge");
    const QString point = QStringLiteral("point ") + QString::number(q);
    // The farthest level the points on q's side could make room to: that of the first fixed point, else
    // the cap.
    float reach = up ? level_cap : 0.0f;
    for (int r = q; r >= 0 && r < 4; r += up ? 1 : -1) {
        if (c.fixed[r]) {
            reach = *c.level[r];
            break;
        }
    }
    QString way;
    if (c.fixed[q]) {
        way = QStringLiteral("ce champ ne se modifie pas");
    } else if (up ? v < reach : v > reach) {
        way = (up ? QStringLiteral("relevez-la d'abord pour une charge plus forte du point ")
                  : QStringLiteral("abaissez-la d'abord pour une charge plus faible du point ")) +
              QString::number(p);
    }
    const QString curve = c.charge ? QStringLiteral(" de la courbe de charge") : QStringLiteral(" de la courbe de décharge");
    return bound_note(*c.level[q], QStringLiteral("la charge du ") + point + curve,
                      field_on_tab(QStringLiteral("Charge (%)"), tab, QStringLiteral("du ") + point), way);
}

// One parameter k of characteristic point p of a curve: level strictly between the neighbouring levels
// (the last charge point's below the cap), coefficients bounded in magnitude with their sign kept,
// voltage from 1 V up to v_max excluded.
field_check<float> point_check(int k, const curve_levels& c, int p, float v_max)
{
    return [k, c, p, v_max](field_ctrl& ctrl, float v, float current) -> double {
        if (k == 0) {
            const float lo = *c.level[p - 1];
            const float hi = p < 3 ? *c.level[p + 1] : level_cap;
            const QString note = v >= hi && p < 3 ? level_note(c, p, p + 1, v)
                                 : v <= lo        ? level_note(c, p, p - 1, v)
                                                  : QString();
            return check_range(ctrl, v, hi, false, lo, false, current, note);
        }
        if (k == 3) {
            const num_domain& d = v_max > pow_dom::bat_voltage.vmax ? pow_dom::bat_voltage_ch2 : pow_dom::bat_voltage;
            return check_domain(ctrl, v, d, current);
        }
        const num_domain& d = pow_dom::bat_coef[k];
        if (d.contains(v)) {
            return v;
        }
        return check_max(ctrl, std::fabs(v), d.vmax, d.incl_max, current);
    };
}

const QString equal_temps_text =
    QStringLiteral("Témperature minimume doit etre different ") + QStringLiteral("de la témperature maximume !!");

// Temperature of the capacity law: in its domain and different from the other bound's temperature.
field_check<float> temperature_check(const float& other)
{
    return [&other](field_ctrl& ctrl, float v, float current) -> double {
        const float t = static_cast<float>(check_domain(ctrl, v, pow_dom::temperature, current));
        if (t == other) {
            show_message(equal_temps_text, msg_icon::critical, msg_buttons::ok);
            return current;
        }
        return t;
    };
}

// Series of a battery curve chart: one curve per rate (multiples of Cnom) and temperature (degC).
struct curve_series {
    std::vector<double> currents;
    std::vector<double> temperatures;
    QStringList labels;
};

// A current as a multiple of the nominal capacity: "C" for Cnom, else its number before the C, with the
// locale's decimal separator ("0,2C" in French).
QString rate_label(double rate)
{
    return rate == 1.0 ? QStringLiteral("C") : general_text(rate) + QStringLiteral("C");
}

// At 25 degC, one series per current (multiples of Cnom).
curve_series series_by_current(const std::vector<double>& currents)
{
    curve_series s{currents, std::vector<double>(currents.size(), 25.0), {}};
    for (const double i : currents) {
        s.labels << rate_label(i);
    }
    return s;
}

// At Cnom from -50 to 50 degC.
curve_series series_by_temperature()
{
    return {{1.0, 1.0, 1.0, 1.0, 1.0},
            {-50.0, -25.0, 0.0, 25.0, 50.0},
            {QStringLiteral("-50°C"), QStringLiteral("-25°C"), QStringLiteral("0°C"), QStringLiteral("25°C"),
             QStringLiteral("50°C")}};
}

// Draws n points (level 0, 0.02, ...) of each series of a battery curve (voltage of one accumulator)
// into g; false, g untouched, when a curve is not complete or has no value at a point.
bool draw_curves(conf_chart_widget* g, const QString& title, int n, const curve_series& series,
                 bool (*complete)(double, double), bool (*curve)(double, double, double, double&))
{
    const size_t count = series.currents.size();
    std::vector<double> xs(n), vs(n * count);
    for (size_t s = 0; s < count; ++s) {
        const double i = series.currents[s], t = series.temperatures[s];
        if (!complete(i, t)) {
            return false;
        }
        for (int r = 0; r < n; ++r) {
            const double x = 0.02 * r;
            double v = 0.0;
            if (!curve(i, t, x, v)) {
                return false;
            }
            xs[r] = x;
            vs[s * n + r] = v;
        }
    }
    g->clear_data();
    g->set_column_count(static_cast<int>(2 * count));
    g->set_row_count(n);
    g->set_title(title);
    for (size_t s = 0; s < count; ++s) {
        g->set_series_label(static_cast<int>(2 * s + 1), series.labels[static_cast<int>(s)]);
        for (int r = 0; r < n; ++r) {
            g->set_cell(r + 1, static_cast<int>(2 * s + 1), xs[r]);
            g->set_cell(r + 1, static_cast<int>(2 * s + 2), vs[s * n + r]);
        }
    }
    g->update_chart();
    return true;
}

}  // namespace

power_conf_battery_tab::power_conf_battery_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_conf_battery_tab"));
    build_ui();
}

void power_conf_battery_tab::build_ui()
{
    auto* top = new QVBoxLayout(this);

    // ---- Type, capacity and counts ----
    auto* head = new QHBoxLayout();
    auto* frm_type = new QGroupBox(QStringLiteral("Caractéristiques"), this);
    auto* gt = new QGridLayout(frm_type);
    bat_cmb_type = new QComboBox(frm_type);
    bat_cmb_type->setObjectName(QStringLiteral("bat_cmb_type"));
    bat_cmb_type->addItems({QStringLiteral("Nickel-Cadmium"), QStringLiteral("Nickel-Hydrogène"),
                            QStringLiteral("Lithium-Ion"), QStringLiteral("Générique")});
    bat_cmb_type->setCurrentIndex(-1);
    gt->addWidget(new QLabel(QStringLiteral("Type"), frm_type), 0, 0);
    gt->addWidget(bat_cmb_type, 0, 1);
    bat_txt_c =
        add_box(gt, 1, 0, QStringLiteral("bat_txt_c"), QStringLiteral("Capacité nominale par accu (Ah)"), box_width);
    head->addWidget(frm_type);

    auto* frm_nb = new QGroupBox(QStringLiteral("Nombre d'accumulateurs"), this);
    auto* gn = new QGridLayout(frm_nb);
    bat_txt_ns = add_box(gn, 0, 0, QStringLiteral("bat_txt_ns"), QStringLiteral("Série"), box_width);
    bat_txt_np = add_box(gn, 1, 0, QStringLiteral("bat_txt_np"), QStringLiteral("Parallèle"), box_width);
    head->addWidget(frm_nb);
    head->addStretch(1);
    top->addLayout(head);

    // ---- Sub-strip ----
    bat_onglet_batterie = new QTabWidget(this);
    bat_onglet_batterie->setObjectName(QStringLiteral("bat_onglet_batterie"));
    top->addWidget(bat_onglet_batterie, 1);

    const QString captions[6] = {QStringLiteral("Charge (%)"), QStringLiteral("dC/dT (%/°C)"),
                                 QStringLiteral("dC/dlog(Ic) (%)"), QStringLiteral("Tension (V)"),
                                 QStringLiteral("dV/dT (V/°C)"), QStringLiteral("dV/dlog(Ic) (V)")};
    const QString tips[6] = {
        QString(), QStringLiteral("Déplacement du point en pourcentage par °C de témperature"),
        QStringLiteral("Déplacement du point en pourcentage par unité de variation du logarithme de la courant"),
        QString(), QStringLiteral("Modification du voltage par °C de témperature"),
        QStringLiteral("Variation de la tension par unité de variation du logarithme du courant (en nC)")};

    // A point frame: column captions, four rows of six boxes. Fixed parameters are created disabled.
    auto point_frame = [&](QWidget* page, const char* frame_name, const QString& caption,
                           std::array<std::array<QLineEdit*, 6>*, 4> rows, const char* const names[4],
                           const bool fixed_levels[4]) {
        auto* frm = new QGroupBox(caption, page);
        frm->setObjectName(QString::fromLatin1(frame_name));
        auto* g = new QGridLayout(frm);
        for (int k = 0; k < 6; ++k) {
            auto* l = new QLabel(captions[k], frm);
            l->setToolTip(tips[k]);
            g->addWidget(l, 0, k + 1);
        }
        for (int p = 0; p < 4; ++p) {
            g->addWidget(new QLabel(QString::number(p), frm), p + 1, 0);
            for (int k = 0; k < 6; ++k) {
                QLineEdit* e =
                    make_box(frm, QString::fromLatin1(names[p]) + QLatin1Char('_') + QString::number(k), box_width);
                if (fixed_levels[p] && k < 3) {
                    e->setEnabled(false);
                }
                (*rows[p])[k] = e;
                g->addWidget(e, p + 1, k + 1);
            }
        }
        return frm;
    };
    auto option_pair = [](QWidget* page, const char* n1, const char* n2, QRadioButton*& r1, QRadioButton*& r2) {
        auto* box = new QWidget(page);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        r1 = new QRadioButton(QStringLiteral("Courant"), box);
        r1->setObjectName(QString::fromLatin1(n1));
        r2 = new QRadioButton(QStringLiteral("Température"), box);
        r2->setObjectName(QString::fromLatin1(n2));
        h->addWidget(r1);
        h->addWidget(r2);
        h->addStretch(1);
        // What the chart draws its curves against: nothing of the project.
        leaves_the_project(box);
        return box;
    };

    // A page of points: the frame of points and the chart's options on the left, the chart on the right.
    auto points_page = [](QWidget* page, QWidget* frame, QWidget* options, QWidget* chart) {
        auto* h = new QHBoxLayout(page);
        auto* v = new QVBoxLayout();
        v->addWidget(frame);
        v->addWidget(options);
        v->addStretch(1);
        h->addLayout(v);
        h->addWidget(chart, 1);
    };

    // Charge
    {
        auto* page = new QWidget(bat_onglet_batterie);
        const char* const names[4] = {"bat_txt_0", "bat_txt_1", "bat_txt_2", "bat_txt_och"};
        const bool fixed[4] = {true, false, false, false};
        bat_frm_charge = point_frame(page, "bat_frm_charge",
                                     QStringLiteral("Caractéristiques de charge à 25°C et Cnom"),
                                     {&bat_txt_0, &bat_txt_1, &bat_txt_2, &bat_txt_och}, names, fixed);
        QWidget* options =
            option_pair(page, "bat_ch_opt_courant", "bat_ch_opt_temp", bat_ch_opt_courant, bat_ch_opt_temp);
        bat_charge_graph = new conf_chart_widget(page);
        bat_charge_graph->setObjectName(QStringLiteral("bat_charge_graph"));
        bat_charge_graph->set_axis_titles(QStringLiteral("Charge"), QStringLiteral("Tension (V)"));
        points_page(page, bat_frm_charge, options, bat_charge_graph);
        bat_onglet_batterie->addTab(page, QStringLiteral("Charge"));
    }
    // Discharge
    {
        auto* page = new QWidget(bat_onglet_batterie);
        const char* const names[4] = {"bat_txt_d0", "bat_txt_d1", "bat_txt_d2", "bat_txt_d100"};
        const bool fixed[4] = {true, false, false, true};
        bat_frm_decharge = point_frame(page, "bat_frm_decharge",
                                       QStringLiteral("Caractéristiques de décharge à 25°C et Cnom"),
                                       {&bat_txt_d0, &bat_txt_d1, &bat_txt_d2, &bat_txt_d100}, names, fixed);
        QWidget* options =
            option_pair(page, "bat_dch_opt_courant", "bat_dch_opt_temp", bat_dch_opt_courant, bat_dch_opt_temp);
        bat_decharge_graph = new conf_chart_widget(page);
        bat_decharge_graph->setObjectName(QStringLiteral("bat_decharge_graph"));
        bat_decharge_graph->set_axis_titles(QStringLiteral("Décharge"), QStringLiteral("Tension (V)"));
        points_page(page, bat_frm_decharge, options, bat_decharge_graph);
        bat_onglet_batterie->addTab(page, QStringLiteral("Décharge"));
    }
    // Self-discharge
    {
        auto* page = new QWidget(bat_onglet_batterie);
        auto* h = new QHBoxLayout(page);
        auto* frm = new QGroupBox(QStringLiteral("Constante de temps"), page);
        auto* g = new QGridLayout(frm);
        bat_txt_tc0 = add_box(g, 0, 0, QStringLiteral("bat_txt_tc0"), QStringLiteral("tc à 0°C (jours)"), box_width);
        bat_txt_tc50 =
            add_box(g, 1, 0, QStringLiteral("bat_txt_tc50"), QStringLiteral("tc à 50°C (jours)"), box_width);
        g->setRowStretch(2, 1);
        h->addWidget(frm);
        bat_auto_graph = new conf_chart_widget(page);
        bat_auto_graph->setObjectName(QStringLiteral("bat_auto_graph"));
        bat_auto_graph->set_title(QStringLiteral("Autodécharge"));
        bat_auto_graph->set_axis_titles(QStringLiteral("Jours"), QStringLiteral("Charge (%)"));
        h->addWidget(bat_auto_graph, 1);
        bat_onglet_batterie->addTab(page, QStringLiteral("Autodécharge"));
    }
    // Available capacity
    {
        auto* page = new QWidget(bat_onglet_batterie);
        auto* h = new QHBoxLayout(page);
        auto* col = new QVBoxLayout();
        auto* frm_i = new QGroupBox(QStringLiteral("Influence du courant de décharge "), page);
        auto* gi = new QGridLayout(frm_i);
        bat_txt_cmax = add_box(gi, 0, 0, QStringLiteral("bat_txt_cmax"), QStringLiteral("Cmax/Cnom"), box_width);
        bat_txt_c10 =
            add_box(gi, 1, 0, QStringLiteral("bat_txt_c10"), QStringLiteral("C/Cnom à décharge 10Cnom"), box_width);
        col->addWidget(frm_i);
        auto* frm_t = new QGroupBox(QStringLiteral("Influence de la témpérature "), page);
        auto* gtt = new QGridLayout(frm_t);
        bat_txt_tmin = add_box(gtt, 0, 0, QStringLiteral("bat_txt_tmin"), QStringLiteral("Tmin (°C)"), box_width);
        bat_txt_cmin =
            add_box(gtt, 1, 0, QStringLiteral("bat_txt_cmin"), QStringLiteral("Cmin (% C à Tref)"), box_width);
        bat_txt_t99 = add_box(gtt, 2, 0, QStringLiteral("bat_txt_t99"), QStringLiteral("T ") + format_number(99.9, QStringLiteral("0.0")) + QStringLiteral("% (°C)"), box_width);
        col->addWidget(frm_t);
        col->addStretch(1);
        h->addLayout(col);
        bat_cdispo_graph = new conf_chart_widget(page);
        bat_cdispo_graph->setObjectName(QStringLiteral("bat_cdispo_graph"));
        bat_cdispo_graph->set_title(QStringLiteral("Capacité disponible"));
        bat_cdispo_graph->setToolTip(
            QStringLiteral("Capacité disponible en % de la performance à la température de référence"));
        bat_cdispo_graph->set_axis_titles(QStringLiteral("Température (°C)"), QStringLiteral("%"));
        h->addWidget(bat_cdispo_graph, 1);
        bat_onglet_batterie->addTab(page, QStringLiteral("Capacité disponible"));
    }

    // The discharge chart starts on "Courant", the charge chart on neither option.
    bat_dch_opt_courant->setChecked(true);

    // ---- Handlers ----
    connect(bat_cmb_type, &QComboBox::currentIndexChanged, this, &power_conf_battery_tab::bat_cmb_type_Click);
    bat_rec& b = g_bat;
    // The points, the counts and the capacity set the curves and the rates a run takes them at: they
    // commit within the rules (a curve above 0 V over its reach). A count is judged whole, when its box
    // is left: a count typed digit by digit passes through others that a rule may refuse (the "1" of 12).
    bind_field_in_rules(bat_txt_ns, b.bat_cells_series, check_cells, enter_key::ignored);
    bind_field_in_rules(bat_txt_np, b.bat_cells_parallel, check_cells, enter_key::ignored);
    // Every value is stored as the energy project's text gives it back.
    const auto kept = [](field_check<float> check) { return stored_as(pow_file_value, std::move(check)); };
    bind_field_in_rules(bat_txt_c, b.bat_capacity_nom, kept(in_domain<float>(pow_dom::bat_capacity)),
                        enter_key::ignored);
    // Point boxes: the parameters of a fixed level stay as they are and are only shown again.
    const auto bind_point = [this, kept](const std::array<QLineEdit*, 6>& boxes, float (&pt)[6],
                                         const curve_levels& c, int p, float v_max) {
        const auto redraw = [this, charge = c.charge] { charge ? trace_charge_graph() : trace_decharge_graph(); };
        for (int k = 0; k < 6; ++k) {
            QLineEdit* box = boxes[k];
            if (c.fixed[p] && k < 3) {
                commit_on_focus_out(box, [box, &pt, k, redraw] {
                    box->setText(general_text(pt[k]));
                    redraw();
                }, false);
            } else {
                bind_field_in_rules(box, pt[k], kept(point_check(k, c, p, v_max)), enter_key::ignored, redraw);
            }
        }
    };
    const curve_levels ch{{&b.bat_ch_pt0[0], &b.bat_ch_pt1[0], &b.bat_ch_pt2[0], &b.bat_ch_pt3[0]},
                          {true, false, false, false},
                          true};
    const curve_levels dch{{&b.bat_dch_pt0[0], &b.bat_dch_pt1[0], &b.bat_dch_pt2[0], &b.bat_dch_pt3[0]},
                           {true, false, false, true},
                           false};
    bind_point(bat_txt_0, b.bat_ch_pt0, ch, 0, 5.0f);
    bind_point(bat_txt_1, b.bat_ch_pt1, ch, 1, 5.0f);
    bind_point(bat_txt_2, b.bat_ch_pt2, ch, 2, 10.0f);
    bind_point(bat_txt_och, b.bat_ch_pt3, ch, 3, 5.0f);
    bind_point(bat_txt_d0, b.bat_dch_pt0, dch, 0, 5.0f);
    bind_point(bat_txt_d1, b.bat_dch_pt1, dch, 1, 5.0f);
    bind_point(bat_txt_d2, b.bat_dch_pt2, dch, 2, 5.0f);
    bind_point(bat_txt_d100, b.bat_dch_pt3, dch, 3, 5.0f);

    bind_field(bat_txt_cmax, b.bat_cmax_ratio, kept(in_domain<float>(pow_dom::bat_cmax_ratio)), enter_key::ignored);
    bind_field(bat_txt_c10, b.bat_c10_ratio, kept(in_domain<float>(pow_dom::bat_c10_ratio)), enter_key::ignored);
    const auto cdispo = [this] { trace_cdispo_graph(); };
    bind_field(bat_txt_cmin, b.bat_cmin_pct, kept(in_domain<float>(pow_dom::bat_cmin_pct)), enter_key::ignored,
               cdispo);
    bind_field(bat_txt_tmin, b.bat_temp_min, kept(temperature_check(b.bat_temp_999)), enter_key::ignored, cdispo);
    bind_field(bat_txt_t99, b.bat_temp_999, kept(temperature_check(b.bat_temp_min)), enter_key::ignored, cdispo);
    // Self-discharge time constants: the one at 0 degC is at least the one at 50 degC. A refusal at the
    // other one's value names it, and the way past it while the other one can move that far.
    const auto autodis = [this] { trace_auto_graph(); };
    const auto tau_field = [](const char* label) {
        return field_on_tab(QString::fromUtf8(label), QStringLiteral("Autodécharge"));
    };
    bind_field(bat_txt_tc0, b.bat_selfdis_tau0,
               kept([&b, tau_field](field_ctrl& ctrl, float v, float current) {
                   const num_domain& d = pow_dom::bat_tau;
                   const float tau50 = b.bat_selfdis_tau50;
                   const QString note =
                       v < tau50 ? bound_note(tau50, QStringLiteral("la constante de temps à 50°C"),
                                              tau_field("tc à 50°C (jours)"),
                                              d.contains(v) ? QStringLiteral("abaissez-la d'abord pour une constante "
                                                                             "de temps à 0°C plus courte")
                                                            : QString())
                                 : QString();
                   v = static_cast<float>(check_min(ctrl, v, tau50, true, current, note));
                   return check_max(ctrl, v, d.vmax, d.incl_max, current);
               }),
               enter_key::ignored, autodis);
    bind_field(bat_txt_tc50, b.bat_selfdis_tau50,
               kept([&b, tau_field](field_ctrl& ctrl, float v, float current) {
                   const num_domain& d = pow_dom::bat_tau;
                   const float tau0 = b.bat_selfdis_tau0;
                   const QString note =
                       v > tau0 ? bound_note(tau0, QStringLiteral("la constante de temps à 0°C"),
                                             tau_field("tc à 0°C (jours)"),
                                             d.contains(v) ? QStringLiteral("relevez-la d'abord pour une constante de "
                                                                            "temps à 50°C plus longue")
                                                           : QString())
                                : QString();
                   return check_range(ctrl, v, tau0, true, d.vmin, d.incl_min, current, note);
               }),
               enter_key::ignored, autodis);

    connect(bat_ch_opt_courant, &QRadioButton::toggled, this, [this](bool on) { if (on) trace_charge_graph(); });
    connect(bat_ch_opt_temp, &QRadioButton::toggled, this, [this](bool on) { if (on) trace_charge_graph(); });
    connect(bat_dch_opt_courant, &QRadioButton::toggled, this, [this](bool on) { if (on) trace_decharge_graph(); });
    connect(bat_dch_opt_temp, &QRadioButton::toggled, this, [this](bool on) { if (on) trace_decharge_graph(); });
}

// ---- Refresh ----

bool power_conf_battery_tab::refresh()
{
    const QScopedValueRollback<bool> filling(refreshing_, true);
    bat_onglet_batterie->setCurrentIndex(0);
    bat_ch_opt_courant->setChecked(true);

    bat_txt_c->setText(general_text(g_bat.bat_capacity_nom));
    bat_txt_ns->setText(general_text(static_cast<double>(g_bat.bat_cells_series)));
    bat_txt_np->setText(general_text(static_cast<double>(g_bat.bat_cells_parallel)));

    bat_cmb_type->setCurrentIndex(g_bat.bat_type <= 3 ? g_bat.bat_type : -1);

    for (int i = 0; i < 6; ++i) {
        bat_txt_0[i]->setText(general_text(g_bat.bat_ch_pt0[i]));
        bat_txt_1[i]->setText(general_text(g_bat.bat_ch_pt1[i]));
        bat_txt_2[i]->setText(general_text(g_bat.bat_ch_pt2[i]));
        bat_txt_och[i]->setText(general_text(g_bat.bat_ch_pt3[i]));
    }
    // A chart that cannot be drawn keeps its last drawing; the boxes after it are filled all the same,
    // so that no box shows a value other than the one stored.
    bool drawn = trace_charge_graph();
    for (int i = 0; i < 6; ++i) {
        bat_txt_d0[i]->setText(general_text(g_bat.bat_dch_pt0[i]));
        bat_txt_d1[i]->setText(general_text(g_bat.bat_dch_pt1[i]));
        bat_txt_d2[i]->setText(general_text(g_bat.bat_dch_pt2[i]));
        bat_txt_d100[i]->setText(general_text(g_bat.bat_dch_pt3[i]));
    }
    bat_txt_cmax->setText(general_text(g_bat.bat_cmax_ratio));
    bat_txt_c10->setText(general_text(g_bat.bat_c10_ratio));
    bat_txt_tmin->setText(general_text(g_bat.bat_temp_min));
    bat_txt_cmin->setText(general_text(g_bat.bat_cmin_pct));
    bat_txt_t99->setText(general_text(g_bat.bat_temp_999));
    drawn = trace_cdispo_graph() && drawn;
    drawn = trace_decharge_graph() && drawn;
    bat_txt_tc0->setText(general_text(g_bat.bat_selfdis_tau0));
    bat_txt_tc50->setText(general_text(g_bat.bat_selfdis_tau50));
    drawn = trace_auto_graph() && drawn;
    return drawn;
}

// ---- Handlers ----

void power_conf_battery_tab::bat_cmb_type_Click(int index)
{
    if (index < 0) {
        return;
    }
    // Set by the refresh: the list shows the stored type and the point frames follow it; the preset
    // belongs to the user's choice of a type only.
    if (refreshing_) {
        bat_frm_charge->setEnabled(index > 2);
        bat_frm_decharge->setEnabled(index > 2);
        return;
    }
    // A preset whose curves are not above 0 V over the reach the other parameters give is taken back:
    // the list shows the kept type.
    const QString broken = pow_change_within_rules([index] {
        g_bat.bat_type = static_cast<uint8_t>(index);
        apply_bat_preset(index);
    });
    if (!broken.isEmpty()) {
        show_message(broken, msg_icon::exclamation);
        const QScopedValueRollback<bool> filling(refreshing_, true);
        bat_cmb_type->setCurrentIndex(g_bat.bat_type <= 3 ? g_bat.bat_type : -1);
        return;
    }
    if (index <= 2) {
        bat_frm_charge->setEnabled(false);
        bat_frm_decharge->setEnabled(false);
        if (auto* e = window()->findChild<QLineEdit*>(QStringLiteral("gst_txt_kcharge"))) {
            e->setText(general_text(g_gst.bat_recharge_coef));
        }
        if (auto* e = window()->findChild<QLineEdit*>(QStringLiteral("gst_txt_chvmax"))) {
            e->setText(general_text(g_gst.bat_charge_vmax));
        }
    } else {
        bat_frm_charge->setEnabled(true);
        bat_frm_decharge->setEnabled(true);
    }
    // The whole window is refreshed; a page shown on its own refreshes itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&power_conf_battery_tab::preset_applied))) {
        emit preset_applied();
    } else {
        refresh();
    }
}

// ---- Charts ----

// Charge characteristic of one accumulator (the battery model's charge curve), per current at 25 degC
// or per temperature at Cnom, over the state of charge 0 .. a little past point 3.
bool power_conf_battery_tab::trace_charge_graph()
{
    const bool by_current = bat_ch_opt_courant->isChecked();
    const bat_rec& b = g_bat;
    double extent = 0.0;
    if (by_current) {
        extent = b.bat_ch_pt3[1] >= 0 ? b.bat_ch_pt3[0] + static_cast<double>(b.bat_ch_pt3[2])
                                      : b.bat_ch_pt3[0] - static_cast<double>(b.bat_ch_pt3[2]);
    } else {
        extent = b.bat_ch_pt3[1] >= 0 ? b.bat_ch_pt3[0] + 25.0 * b.bat_ch_pt3[1]
                                      : b.bat_ch_pt3[0] - 75.0 * b.bat_ch_pt3[1];
    }
    const double x_max = extent / 100.0 + 0.1;
    const double nf = std::floor(x_max / 0.02);
    if (!(nf >= 0.0 && nf <= 32767.0)) {
        return false;
    }
    const int n = static_cast<int>(nf);

    const curve_series series = by_current ? series_by_current({0.2, 0.5, 1.0}) : series_by_temperature();
    return draw_curves(bat_charge_graph,
                       by_current ? QStringLiteral("Caractéristiques de charge à 25°C")
                                  : QStringLiteral("Caractéristiques de charge à Cnom"),
                       n, series, bat_charge_curve_complete, compute_bat_charge_curve);
}

// Discharge characteristic of one accumulator (the battery model's discharge curve) over the
// discharged fraction 0..1.
bool power_conf_battery_tab::trace_decharge_graph()
{
    const bool by_current = bat_dch_opt_courant->isChecked();
    const int n = 51;
    const curve_series series = by_current ? series_by_current({0.2, 0.5, 1.0, 2.0}) : series_by_temperature();
    return draw_curves(bat_decharge_graph,
                       by_current ? QStringLiteral("Caractéristiques de décharge à 25°C")
                                  : QStringLiteral("Caractéristiques de décharge à Cnom"),
                       n, series, bat_discharge_curve_complete, compute_bat_discharge_curve);
}

// Usable capacity in % of the nominal one against the temperature, for discharges at 0.1, 1 and 10
// Cnom: product of the temperature and current factors of the battery model.
bool power_conf_battery_tab::trace_cdispo_graph()
{
    const double lo = std::floor(std::min(g_bat.bat_temp_min, g_bat.bat_temp_999));
    const double hi = std::floor(std::max(g_bat.bat_temp_min, g_bat.bat_temp_999));
    const double nf = hi - lo + 1.0;
    if (!(nf >= 1.0 && nf <= 32767.0)) {
        return false;
    }
    const int n = static_cast<int>(nf);
    const double currents[3] = {0.1, 1.0, 10.0};
    std::vector<double> ys(3 * n);
    for (int s = 0; s < 3; ++s) {
        const double fi = compute_bat_cap_factor_current(currents[s]);
        for (int r = 0; r < n; ++r) {
            ys[s * n + r] = 100.0 * compute_bat_cap_factor_temp(lo + r) * fi;
        }
    }
    if (!all_finite(ys)) {
        return false;
    }
    conf_chart_widget* g = bat_cdispo_graph;
    g->clear_data();
    g->set_column_count(6);
    g->set_row_count(n);
    for (int s = 0; s < 3; ++s) {
        g->set_series_label(2 * s + 1, rate_label(currents[s]));
    }
    for (int s = 0; s < 3; ++s) {
        for (int r = 0; r < n; ++r) {
            g->set_cell(r + 1, 2 * s + 1, lo + r);
            g->set_cell(r + 1, 2 * s + 2, ys[s * n + r]);
        }
    }
    g->update_chart();
    return true;
}

// Charge left after t days of self-discharge at 0, 25 and 50 degC (the battery model's law).
bool power_conf_battery_tab::trace_auto_graph()
{
    const double tau0 = g_bat.bat_selfdis_tau0, tau50 = g_bat.bat_selfdis_tau50;
    const double nf = std::floor(1.5 * tau0);
    if (!(nf == nf)) {
        return false;
    }
    const int n = static_cast<int>(std::clamp(nf, 0.0, 32767.0));
    const double taus[3] = {tau0, compute_bat_selfdis_time_constant(25.0), tau50};
    std::vector<double> ys(3 * n);
    for (int s = 0; s < 3; ++s) {
        for (int r = 0; r < n; ++r) {
            ys[s * n + r] = compute_bat_selfdis_level(r, taus[s]);
        }
    }
    if (!all_finite(ys)) {
        return false;
    }
    conf_chart_widget* g = bat_auto_graph;
    g->clear_data();
    g->set_column_count(6);
    g->set_row_count(n);
    g->set_series_label(1, QStringLiteral("0°C"));
    g->set_series_label(3, QStringLiteral("25°C"));
    g->set_series_label(5, QStringLiteral("50°C"));
    for (int s = 0; s < 3; ++s) {
        for (int r = 0; r < n; ++r) {
            g->set_cell(r + 1, 2 * s + 1, r);
            g->set_cell(r + 1, 2 * s + 2, ys[s * n + r]);
        }
    }
    g->update_chart();
    return true;
}
