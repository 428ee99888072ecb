#include "power_conf/power_conf_battery_tab_widget.h"

#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/utilitaires.h"
#include "power/power_bat.h"
#include "power/power_domains.h"
#include "power/power_records.h"
#include "power_conf/conf_chart_widget.h"
#include "power_conf/power_conf_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// ---- Battery presets: charge points c0..c3, discharge points d0..d3 (level %, dC/dT %/degC,
// dC/dlog(Ic) %, V, dV/dT V/degC, dV/dlog(Ic) V), then the capacity, self-discharge and charge laws ----
struct bat_preset {
    float ch[4][6];
    float dch[4][6];
    float cmax_ratio, c10_ratio, temp_min, cmin_pct, temp_999, tau0, tau50, recharge_coef, charge_vmax;
};

const bat_preset nickel_preset = {
    {{0, 0, 0, 1.3f, 0, 0},
     {15, 0.1f, -5, 1.4f, -0.001f, 0.01f},
     {65, 0.5f, -5, 1.41f, -0.001f, 0.01f},
     {120, 0.1f, -5, 1.59f, -0.002f, 0.02f}},
    {{0, 0, 0, 1.3f, 0, 0},
     {15, 0.1f, -5, 1.21f, 0.001f, -0.01f},
     {95, 0.1f, -2, 1.2f, 0.001f, -0.01f},
     {100, 0, 0, 1.0f, 0, 0}},
    1.2f, 0.6f, -50, 30, 50, 100, 15, 1.05f, 1.55f};

const bat_preset lithium_preset = {
    {{0, 0, 0, 3.3f, 0, 0},
     {20, 0, -5, 4.15f, -0.001f, 0.4f},
     {80, 0, -5, 4.15f, -0.001f, 0.15f},
     {100, 0, -5, 4.15f, -0.001f, 0.15f}},
    {{0, 0, 0, 4.1f, 0, 0},
     {20, 0.1f, -5, 3.6f, 0.002f, -0.4f},
     {80, 0.1f, -2, 3.4f, 0.002f, -0.4f},
     {100, 0, 0, 2.8f, 0, 0}},
    1.0f, 0.8f, -50, 30, 50, 500, 300, 1.0f, 4.0f};

void copy6(float (&dst)[6], const float (&src)[6])
{
    for (int i = 0; i < 6; ++i) {
        dst[i] = src[i];
    }
}

void apply_preset(const bat_preset& p)
{
    copy6(g_bat.bat_ch_pt0, p.ch[0]);
    copy6(g_bat.bat_ch_pt1, p.ch[1]);
    copy6(g_bat.bat_ch_pt2, p.ch[2]);
    copy6(g_bat.bat_ch_pt3, p.ch[3]);
    copy6(g_bat.bat_dch_pt0, p.dch[0]);
    copy6(g_bat.bat_dch_pt1, p.dch[1]);
    copy6(g_bat.bat_dch_pt2, p.dch[2]);
    copy6(g_bat.bat_dch_pt3, p.dch[3]);
    g_bat.bat_cmax_ratio = p.cmax_ratio;
    g_bat.bat_c10_ratio = p.c10_ratio;
    g_bat.bat_temp_min = p.temp_min;
    g_bat.bat_cmin_pct = p.cmin_pct;
    g_bat.bat_temp_999 = p.temp_999;
    g_bat.bat_selfdis_tau0 = p.tau0;
    g_bat.bat_selfdis_tau50 = p.tau50;
    g_gst.bat_recharge_coef = p.recharge_coef;
    g_gst.bat_charge_vmax = p.charge_vmax;
}

bool all_finite(const std::vector<double>& v)
{
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}

QLineEdit* make_box(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaximumWidth(90);
    return e;
}

// Series of a battery curve chart: one curve per rate (multiples of Cnom) and temperature (degC).
struct curve_series {
    std::vector<double> currents;
    std::vector<double> temperatures;
    QStringList labels;
};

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
    bat_txt_c = make_box(frm_type, QStringLiteral("bat_txt_c"));
    gt->addWidget(new QLabel(QStringLiteral("Type"), frm_type), 0, 0);
    gt->addWidget(bat_cmb_type, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Capacité nominale par accu (Ah)"), frm_type), 1, 0);
    gt->addWidget(bat_txt_c, 1, 1);
    head->addWidget(frm_type);

    auto* frm_nb = new QGroupBox(QStringLiteral("Nombre d'accumulateurs"), this);
    auto* gn = new QGridLayout(frm_nb);
    bat_txt_ns = make_box(frm_nb, QStringLiteral("bat_txt_ns"));
    bat_txt_np = make_box(frm_nb, QStringLiteral("bat_txt_np"));
    gn->addWidget(new QLabel(QStringLiteral("Série"), frm_nb), 0, 0);
    gn->addWidget(bat_txt_ns, 0, 1);
    gn->addWidget(new QLabel(QStringLiteral("Parallèle"), frm_nb), 1, 0);
    gn->addWidget(bat_txt_np, 1, 1);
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
                QLineEdit* e = make_box(frm, QString::fromLatin1(names[p]) + QLatin1Char('_') + QString::number(k));
                if (fixed_levels[p] && k < 3) {
                    e->setEnabled(false);
                }
                (*rows[p])[k] = e;
                g->addWidget(e, p + 1, k + 1);
            }
        }
        g->setColumnStretch(7, 1);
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
        return box;
    };

    // Charge
    {
        auto* page = new QWidget(bat_onglet_batterie);
        auto* v = new QVBoxLayout(page);
        const char* const names[4] = {"bat_txt_0", "bat_txt_1", "bat_txt_2", "bat_txt_och"};
        const bool fixed[4] = {true, false, false, false};
        bat_frm_charge = point_frame(page, "bat_frm_charge",
                                     QStringLiteral("Caractéristiques de charge à 25°C et Cnom"),
                                     {&bat_txt_0, &bat_txt_1, &bat_txt_2, &bat_txt_och}, names, fixed);
        v->addWidget(bat_frm_charge);
        v->addWidget(option_pair(page, "bat_ch_opt_courant", "bat_ch_opt_temp", bat_ch_opt_courant, bat_ch_opt_temp));
        bat_charge_graph = new conf_chart_widget(page);
        bat_charge_graph->setObjectName(QStringLiteral("bat_charge_graph"));
        bat_charge_graph->set_axis_titles(QStringLiteral("Charge"), QStringLiteral("Tension (V)"));
        v->addWidget(bat_charge_graph, 1);
        bat_onglet_batterie->addTab(page, QStringLiteral("Charge"));
    }
    // Discharge
    {
        auto* page = new QWidget(bat_onglet_batterie);
        auto* v = new QVBoxLayout(page);
        const char* const names[4] = {"bat_txt_d0", "bat_txt_d1", "bat_txt_d2", "bat_txt_d100"};
        const bool fixed[4] = {true, false, false, true};
        bat_frm_decharge = point_frame(page, "bat_frm_decharge",
                                       QStringLiteral("Caractéristiques de décharge à 25°C et Cnom"),
                                       {&bat_txt_d0, &bat_txt_d1, &bat_txt_d2, &bat_txt_d100}, names, fixed);
        v->addWidget(bat_frm_decharge);
        v->addWidget(option_pair(page, "bat_dch_opt_courant", "bat_dch_opt_temp", bat_dch_opt_courant,
                                 bat_dch_opt_temp));
        bat_decharge_graph = new conf_chart_widget(page);
        bat_decharge_graph->setObjectName(QStringLiteral("bat_decharge_graph"));
        bat_decharge_graph->set_axis_titles(QStringLiteral("Décharge"), QStringLiteral("Tension (V)"));
        v->addWidget(bat_decharge_graph, 1);
        bat_onglet_batterie->addTab(page, QStringLiteral("Décharge"));
    }
    // Self-discharge
    {
        auto* page = new QWidget(bat_onglet_batterie);
        auto* h = new QHBoxLayout(page);
        auto* frm = new QGroupBox(QStringLiteral("Constante de temps"), page);
        auto* g = new QGridLayout(frm);
        bat_txt_tc0 = make_box(frm, QStringLiteral("bat_txt_tc0"));
        bat_txt_tc50 = make_box(frm, QStringLiteral("bat_txt_tc50"));
        g->addWidget(new QLabel(QStringLiteral("tc à 0°C (jours)"), frm), 0, 0);
        g->addWidget(bat_txt_tc0, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("tc à 50°C (jours)"), frm), 1, 0);
        g->addWidget(bat_txt_tc50, 1, 1);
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
        bat_txt_cmax = make_box(frm_i, QStringLiteral("bat_txt_cmax"));
        bat_txt_c10 = make_box(frm_i, QStringLiteral("bat_txt_c10"));
        gi->addWidget(new QLabel(QStringLiteral("Cmax/Cnom"), frm_i), 0, 0);
        gi->addWidget(bat_txt_cmax, 0, 1);
        gi->addWidget(new QLabel(QStringLiteral("C/Cnom à décharge 10Cnom"), frm_i), 1, 0);
        gi->addWidget(bat_txt_c10, 1, 1);
        col->addWidget(frm_i);
        auto* frm_t = new QGroupBox(QStringLiteral("Influence de la témpérature "), page);
        auto* gtt = new QGridLayout(frm_t);
        bat_txt_tmin = make_box(frm_t, QStringLiteral("bat_txt_tmin"));
        bat_txt_cmin = make_box(frm_t, QStringLiteral("bat_txt_cmin"));
        bat_txt_t99 = make_box(frm_t, QStringLiteral("bat_txt_t99"));
        gtt->addWidget(new QLabel(QStringLiteral("Tmin (°C)"), frm_t), 0, 0);
        gtt->addWidget(bat_txt_tmin, 0, 1);
        gtt->addWidget(new QLabel(QStringLiteral("Cmin (% C à Tref)"), frm_t), 1, 0);
        gtt->addWidget(bat_txt_cmin, 1, 1);
        gtt->addWidget(new QLabel(QStringLiteral("T 99.9% (°C)"), frm_t), 2, 0);
        gtt->addWidget(bat_txt_t99, 2, 1);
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
    connect(bat_txt_np, &QLineEdit::textChanged, this, &power_conf_battery_tab::bat_txt_np_Change);
    commit_on_focus_out(bat_txt_ns, [this] { bat_txt_ns_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_c, [this] { bat_txt_c_LostFocus(); }, false);
    for (int k = 0; k < 6; ++k) {
        commit_on_focus_out(bat_txt_0[k], [this, k] {
            commit_point(g_bat.bat_ch_pt0, nullptr, nullptr, true, 5.0f, bat_txt_0[k], k, true);
        }, false);
        commit_on_focus_out(bat_txt_1[k], [this, k] {
            commit_point(g_bat.bat_ch_pt1, &g_bat.bat_ch_pt0[0], &g_bat.bat_ch_pt2[0], false, 5.0f, bat_txt_1[k], k, true);
        }, false);
        commit_on_focus_out(bat_txt_2[k], [this, k] {
            commit_point(g_bat.bat_ch_pt2, &g_bat.bat_ch_pt1[0], &g_bat.bat_ch_pt3[0], false, 10.0f, bat_txt_2[k], k, true);
        }, false);
        commit_on_focus_out(bat_txt_och[k], [this, k] {
            static const float level_cap = static_cast<float>(pow_dom::bat_level.vmax);
            commit_point(g_bat.bat_ch_pt3, &g_bat.bat_ch_pt2[0], &level_cap, false, 5.0f, bat_txt_och[k], k, true);
        }, false);
        commit_on_focus_out(bat_txt_d0[k], [this, k] {
            commit_point(g_bat.bat_dch_pt0, nullptr, nullptr, true, 5.0f, bat_txt_d0[k], k, false);
        }, false);
        commit_on_focus_out(bat_txt_d1[k], [this, k] {
            commit_point(g_bat.bat_dch_pt1, &g_bat.bat_dch_pt0[0], &g_bat.bat_dch_pt2[0], false, 5.0f, bat_txt_d1[k], k, false);
        }, false);
        commit_on_focus_out(bat_txt_d2[k], [this, k] {
            commit_point(g_bat.bat_dch_pt2, &g_bat.bat_dch_pt1[0], &g_bat.bat_dch_pt3[0], false, 5.0f, bat_txt_d2[k], k, false);
        }, false);
        commit_on_focus_out(bat_txt_d100[k], [this, k] {
            commit_point(g_bat.bat_dch_pt3, nullptr, nullptr, true, 5.0f, bat_txt_d100[k], k, false);
        }, false);
    }
    commit_on_focus_out(bat_txt_cmax, [this] { bat_txt_cmax_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_c10, [this] { bat_txt_c10_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_cmin, [this] { bat_txt_cmin_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_tmin, [this] { bat_txt_tmin_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_t99, [this] { bat_txt_t99_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_tc0, [this] { bat_txt_tc0_LostFocus(); }, false);
    commit_on_focus_out(bat_txt_tc50, [this] { bat_txt_tc50_LostFocus(); }, false);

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
    g_bat.bat_type = static_cast<uint8_t>(index);
    if (index <= 2) {
        apply_preset(index == 2 ? lithium_preset : nickel_preset);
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
    if (auto* w = qobject_cast<power_conf*>(window())) {
        w->update_powerconf();
    } else {
        refresh();
    }
}

void power_conf_battery_tab::bat_txt_np_Change()
{
    if (refreshing_) {
        return;  // the refresh writes the stored count: nothing to commit
    }
    line_edit_ctrl ctrl(bat_txt_np);
    const uint8_t previous = g_bat.bat_cells_parallel;
    const int32_t v = conv_lng(ctrl, bat_txt_np->text(), previous);
    const num_domain& d = pow_dom::bat_cells;
    double n = check_min(ctrl, v, d.vmin, d.incl_min, previous);
    if (n > 0) {
        n = check_max(ctrl, n, d.vmax, d.incl_max, previous);
    }
    g_bat.bat_cells_parallel = static_cast<uint8_t>(n);
    const QString text = general_text(static_cast<double>(g_bat.bat_cells_parallel));
    if (bat_txt_np->text() != text) {
        bat_txt_np->setText(text);
    }
}

void power_conf_battery_tab::bat_txt_ns_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_ns);
    const uint8_t previous = g_bat.bat_cells_series;
    const int32_t v = conv_lng(ctrl, bat_txt_ns->text(), previous);
    const num_domain& d = pow_dom::bat_cells;
    double n = check_min(ctrl, v, d.vmin, d.incl_min, previous);
    if (n > 0) {
        n = check_max(ctrl, n, d.vmax, d.incl_max, previous);
    }
    g_bat.bat_cells_series = static_cast<uint8_t>(n);
    bat_txt_ns->setText(general_text(static_cast<double>(g_bat.bat_cells_series)));
}

void power_conf_battery_tab::bat_txt_c_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_c);
    const float v = conv_sng(ctrl, bat_txt_c->text(), g_bat.bat_capacity_nom);
    g_bat.bat_capacity_nom = static_cast<float>(check_domain(ctrl, v, pow_dom::bat_capacity, g_bat.bat_capacity_nom));
    bat_txt_c->setText(general_text(g_bat.bat_capacity_nom));
}

// One parameter k of a characteristic point: level strictly between the neighbouring levels (or fixed),
// coefficients bounded in magnitude with their sign kept, voltage from 1 V up to v_max excluded.
void power_conf_battery_tab::commit_point(float (&pt)[6], const float* lo_level, const float* hi_level,
                                          bool levels_fixed, float v_max, QLineEdit* box, int k, bool charge)
{
    line_edit_ctrl ctrl(box);
    if (!(levels_fixed && k < 3)) {
        const float v = conv_sng(ctrl, box->text(), pt[k]);
        if (k == 0) {
            pt[0] = static_cast<float>(check_range(ctrl, v, *hi_level, false, *lo_level, false, pt[0]));
        } else if (k == 3) {
            const num_domain& d = v_max > pow_dom::bat_voltage.vmax ? pow_dom::bat_voltage_ch2 : pow_dom::bat_voltage;
            pt[3] = static_cast<float>(check_domain(ctrl, v, d, pt[3]));
        } else {
            const num_domain& d = pow_dom::bat_coef[k];
            if (d.contains(v)) {
                pt[k] = v;
            } else {
                pt[k] = static_cast<float>(check_max(ctrl, std::fabs(v), d.vmax, d.incl_max, pt[k]));
            }
        }
    }
    box->setText(general_text(pt[k]));
    if (charge) {
        trace_charge_graph();
    } else {
        trace_decharge_graph();
    }
}

void power_conf_battery_tab::bat_txt_cmax_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_cmax);
    const float v = conv_sng(ctrl, bat_txt_cmax->text(), g_bat.bat_cmax_ratio);
    g_bat.bat_cmax_ratio = static_cast<float>(check_domain(ctrl, v, pow_dom::bat_cmax_ratio, g_bat.bat_cmax_ratio));
    bat_txt_cmax->setText(general_text(g_bat.bat_cmax_ratio));
}

void power_conf_battery_tab::bat_txt_c10_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_c10);
    const float v = conv_sng(ctrl, bat_txt_c10->text(), g_bat.bat_c10_ratio);
    g_bat.bat_c10_ratio = static_cast<float>(check_domain(ctrl, v, pow_dom::bat_c10_ratio, g_bat.bat_c10_ratio));
    bat_txt_c10->setText(general_text(g_bat.bat_c10_ratio));
}

void power_conf_battery_tab::bat_txt_cmin_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_cmin);
    const float v = conv_sng(ctrl, bat_txt_cmin->text(), g_bat.bat_cmin_pct);
    g_bat.bat_cmin_pct = static_cast<float>(check_domain(ctrl, v, pow_dom::bat_cmin_pct, g_bat.bat_cmin_pct));
    bat_txt_cmin->setText(general_text(g_bat.bat_cmin_pct));
    trace_cdispo_graph();
}

namespace {
const QString equal_temps_text =
    QStringLiteral("Témperature minimume doit etre different ") + QStringLiteral("de la témperature maximume !!");
}

void power_conf_battery_tab::bat_txt_tmin_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_tmin);
    const float v = static_cast<float>(
        check_domain(ctrl, conv_sng(ctrl, bat_txt_tmin->text(), g_bat.bat_temp_min), pow_dom::temperature, g_bat.bat_temp_min));
    if (v == g_bat.bat_temp_999) {
        show_message(equal_temps_text, msg_icon::critical, msg_buttons::ok);
    } else {
        g_bat.bat_temp_min = v;
    }
    bat_txt_tmin->setText(general_text(g_bat.bat_temp_min));
    trace_cdispo_graph();
}

void power_conf_battery_tab::bat_txt_t99_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_t99);
    const float v = static_cast<float>(
        check_domain(ctrl, conv_sng(ctrl, bat_txt_t99->text(), g_bat.bat_temp_999), pow_dom::temperature, g_bat.bat_temp_999));
    if (v == g_bat.bat_temp_min) {
        show_message(equal_temps_text, msg_icon::critical, msg_buttons::ok);
    } else {
        g_bat.bat_temp_999 = v;
    }
    bat_txt_t99->setText(general_text(g_bat.bat_temp_999));
    trace_cdispo_graph();
}

void power_conf_battery_tab::bat_txt_tc0_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_tc0);
    const float v = conv_sng(ctrl, bat_txt_tc0->text(), g_bat.bat_selfdis_tau0);
    g_bat.bat_selfdis_tau0 =
        static_cast<float>(check_min(ctrl, v, g_bat.bat_selfdis_tau50, true, g_bat.bat_selfdis_tau0));
    bat_txt_tc0->setText(general_text(g_bat.bat_selfdis_tau0));
    trace_auto_graph();
}

void power_conf_battery_tab::bat_txt_tc50_LostFocus()
{
    line_edit_ctrl ctrl(bat_txt_tc50);
    const float v = conv_sng(ctrl, bat_txt_tc50->text(), g_bat.bat_selfdis_tau50);
    g_bat.bat_selfdis_tau50 = static_cast<float>(
        check_range(ctrl, v, g_bat.bat_selfdis_tau0, true, pow_dom::bat_tau.vmin, pow_dom::bat_tau.incl_min,
                    g_bat.bat_selfdis_tau50));
    bat_txt_tc50->setText(general_text(g_bat.bat_selfdis_tau50));
    trace_auto_graph();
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

    const curve_series series = by_current ? curve_series{{0.2, 0.5, 1.0}, {25.0, 25.0, 25.0}, {"0.2C", "0.5C", "C"}}
                                           : series_by_temperature();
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
    const curve_series series = by_current ? curve_series{{0.2, 0.5, 1.0, 2.0},
                                                          {25.0, 25.0, 25.0, 25.0},
                                                          {"0.2C", "0.5C", "C", "2C"}}
                                           : series_by_temperature();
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
    g->set_series_label(1, QStringLiteral("0.1C"));
    g->set_series_label(3, QStringLiteral("C"));
    g->set_series_label(5, QStringLiteral("10C"));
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
