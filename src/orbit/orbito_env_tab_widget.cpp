/*
 * Edits the Earth environment used by the power model: the albedo and infrared of each month, and
 * the solar luminosity, which is typed as the flux at perihelion or aphelion. A twelve-month chart
 * shows the same values. Data moves from g_env to the fields through init_env_tab and
 * update_env_chart. It moves back through the month-bound fields, the flux boxes' focus loss and
 * the two buttons, which rewrite whole years. The chart series must exist with their twelve points
 * before refresh runs, because set_chart_cell replaces points by index. cells_ keeps the text of
 * every plotted value.
 */
#include "orbit/orbito_env_tab_widget.h"

#include "common/chart_axis_gui.h"
#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/utilitaires.h"
#include "power/power_domains.h"
#include "power/power_env.h"
#include "power/power_file.h"
#include "power/power_records.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <cfloat>
#include <cmath>

namespace {

// Index 0..11 of this table is also the index into g_env's monthly arrays, so a list's current
// index picks the month directly.
const char* const month_names[12] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                     "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

QComboBox* make_month_list(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (const char* m : month_names) {
        list->addItem(QString::fromUtf8(m));
    }
    // The list starts with no month selected, so a bound field has no target until refresh selects
    // January.
    list->setCurrentIndex(-1);
    // The month chooses which values the fields show; it writes nothing.
    leaves_the_project(list);
    return list;
}

// A display text read back as a single, as a value rounded to the digits shown.
float read_back_single(const QString& text)
{
    // The parser's success flag is not checked; v starts at 0 so that it always holds a defined
    // value.
    double v = 0;
    parse_locale_number(text, v);
    // Narrowing to float matches g_env's float arrays, so the buttons can compare a computed year
    // with the stored one exactly.
    return static_cast<float>(v);
}

}  // namespace

// Builds the widgets, the chart and the bindings, then calls refresh, which selects January in
// both lists and fills every field and chart cell.
orbito_env_tab::orbito_env_tab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orbito_env_tab"));

    // Infrared frame.
    auto* ir_frame = new QGroupBox(QStringLiteral("Radiation IR (W/m²)            "), this);
    env_list_months_ir_ = make_month_list(ir_frame, "env_list_months_ir");
    env_txt_ir_ = make_box(ir_frame, QStringLiteral("env_txt_ir"));
    env_txt_ir_->setFixedWidth(90);
    env_cmd_isoterre_ = new QPushButton(QStringLiteral("Modèle ISO"), ir_frame);
    env_cmd_isoterre_->setObjectName(QStringLiteral("env_cmd_isoterre"));
    env_cmd_isoterre_->setToolTip(QStringLiteral("Utilise le modèle simplifié de Terre isotherme"));
    auto* ir_lay = new QHBoxLayout(ir_frame);
    ir_lay->addWidget(env_list_months_ir_);
    ir_lay->addWidget(env_txt_ir_);
    ir_lay->addWidget(env_cmd_isoterre_);

    // Albedo frame.
    auto* alb_frame = new QGroupBox(QStringLiteral("Albedo           "), this);
    env_list_months_alb_ = make_month_list(alb_frame, "env_list_months_alb");
    env_txt_albedo_ = make_box(alb_frame, QStringLiteral("env_txt_albedo"));
    env_txt_albedo_->setFixedWidth(90);
    env_txt_var_ = make_box(alb_frame, QStringLiteral("env_txt_var"));
    env_txt_var_->setFixedWidth(90);
    env_txt_var_->setText(format_number(0.0, QStringLiteral("0.0")));  // read back with the locale
    env_cmd_sin_ = new QPushButton(QStringLiteral("Sin(x)"), alb_frame);
    env_cmd_sin_->setObjectName(QStringLiteral("env_cmd_sin"));
    env_cmd_sin_->setToolTip(QStringLiteral("Fonction sinusoïdal avec une variation autour le mois choisi"));
    auto* alb_lay = new QHBoxLayout(alb_frame);
    alb_lay->addWidget(env_list_months_alb_);
    alb_lay->addWidget(env_txt_albedo_);
    alb_lay->addWidget(new QLabel(QStringLiteral("±"), alb_frame));
    alb_lay->addWidget(env_txt_var_);
    alb_lay->addWidget(env_cmd_sin_);

    // Solar flux frame.
    auto* flux_frame = new QGroupBox(QStringLiteral("Constante solaire (W/m²)            "), this);
    auto* flux_lay = new QGridLayout(flux_frame);
    const QString flux_labels[2] = {QStringLiteral("Maximum"), QStringLiteral("Minimum")};
    for (int i = 0; i < 2; ++i) {
        // Box 0 is the maximum flux, taken at perihelion, and box 1 the minimum, taken at
        // aphelion; init_env_tab and env_txt_flux_LostFocus use the same order.
        env_txt_flux_[i] = make_box(flux_frame, QStringLiteral("env_txt_flux_%1").arg(i));
        env_txt_flux_[i]->setFixedWidth(90);
        flux_lay->addWidget(new QLabel(flux_labels[i], flux_frame), i, 0);
        flux_lay->addWidget(env_txt_flux_[i], i, 1);
    }

    // Chart of the twelve months: flux and infrared on the left axis, albedo on the right one.
    auto* chart = new QChart();
    const QString series_names[3] = {QStringLiteral("Constante solaire (W/m²)"), QStringLiteral("IR (W/m²)"),
                                     QStringLiteral("Albedo")};
    // The axes write their numbers in the locale of the fields.
    auto* axis_x = new number_axis();
    axis_x->setObjectName(QStringLiteral("env_graph1_months"));
    axis_x->set_ticks(1, 12, 11, QStringLiteral("0"));
    auto* axis_w = new number_axis();
    axis_w->setObjectName(QStringLiteral("env_graph1_flux"));
    axis_w->fit(0, 1500);
    auto* axis_alb = new number_axis();
    axis_alb->setObjectName(QStringLiteral("env_graph1_albedo"));
    axis_alb->fit(0, 1);
    axis_alb->setGridLineVisible(false);
    chart->addAxis(axis_x, Qt::AlignBottom);
    chart->addAxis(axis_w, Qt::AlignLeft);
    chart->addAxis(axis_alb, Qt::AlignRight);
    // series_[c] plots chart column c + 1. Each series gets twelve placeholder points at x =
    // 1..12, y = 0, which set_chart_cell later replaces at index row − 1. Only the albedo series
    // (c == 2) uses the right axis.
    for (int c = 0; c < 3; ++c) {
        series_[c] = new QLineSeries();
        series_[c]->setName(series_names[c]);
        for (int r = 1; r <= 12; ++r) {
            series_[c]->append(r, 0);
        }
        chart->addSeries(series_[c]);
        series_[c]->attachAxis(axis_x);
        series_[c]->attachAxis(c == 2 ? axis_alb : axis_w);
    }
    env_graph1_ = new QChartView(chart, this);
    env_graph1_->setObjectName(QStringLiteral("env_graph1"));
    env_graph1_->setMinimumSize(520, 260);

    auto* top = new QVBoxLayout(this);
    top->addWidget(ir_frame);
    top->addWidget(alb_frame);
    top->addWidget(flux_frame);
    top->addWidget(new QLabel(QStringLiteral("Valeurs au cours d'une année"), this));
    top->addWidget(env_graph1_, 1);

    // Choosing another month refills the albedo or infrared box from g_env, without writing
    // anything.
    connect(env_list_months_alb_, &QComboBox::currentIndexChanged, this, [this] { env_list_months_alb_Click(); });
    connect(env_list_months_ir_, &QComboBox::currentIndexChanged, this, [this] { env_list_months_ir_Click(); });
    connect(env_cmd_isoterre_, &QPushButton::clicked, this, [this] { env_cmd_isoterre_Click(); });
    connect(env_cmd_sin_, &QPushButton::clicked, this, [this] { env_cmd_sin_Click(); });
    // Albedo and infrared of the month each list shows (no month shown, nothing to commit); the chart
    // column follows.
    const auto bind_month = [this](QLineEdit* box, QComboBox* months, float (&values)[12], const num_domain& d,
                                   int column) {
        // An index outside 0..11, such as the −1 of an empty selection, becomes −1, so the target
        // getter below returns nullptr.
        const auto month = [months] {
            const int m = months->currentIndex();
            return (m >= 0 && m < 12) ? m : -1;
        };
        // The target is looked up at each commit, so a value goes into the month the list shows at
        // that moment. values refers to the global g_env array, so the reference stays valid for
        // the page's life.
        bind_field<float>(
            box, [month, &values]() -> float* { return month() < 0 ? nullptr : &values[month()]; },
            stored_as(pow_file_value, in_domain<float>(d)),
            enter_key::ignored,
            [this, month, &values, column] { set_chart_cell(month() + 1, column, general_text(values[month()])); });
    };
    // Albedo feeds chart column 3 and infrared column 2, matching the series order set up above.
    bind_month(env_txt_albedo_, env_list_months_alb_, g_env.env_albedo_month, pow_dom::albedo, 3);
    bind_month(env_txt_ir_, env_list_months_ir_, g_env.env_ir_month, pow_dom::earth_ir, 2);
    for (int i = 0; i < 2; ++i) {
        commit_on_focus_out(env_txt_flux_[i], [this, i] { env_txt_flux_LostFocus(i); }, false);
    }

    refresh();
}

void orbito_env_tab::refresh()
{
    // The fields are filled before the chart, and both read only g_env.
    init_env_tab();
    update_env_chart();
}

QString orbito_env_tab::chart_cell(int row, int col) const
{
    // A row or column out of range gives an empty text instead of reading outside cells_.
    if (row < 1 || row > 12 || col < 1 || col > 3) {
        return QString();
    }
    return cells_[row - 1][col - 1];
}

void orbito_env_tab::set_chart_cell(int row, int col, const QString& text)
{
    if (row < 1 || row > 12 || col < 1 || col > 3) {
        return;
    }
    cells_[row - 1][col - 1] = text;
    // Example: row 3, column 2 stores the text in cells_[2][1] and moves point 2 of series_[1] to
    // x = 3 at the parsed value.
    double v = 0;
    parse_locale_number(text, v);
    series_[col - 1]->replace(row - 1, QPointF(row, v));
}

void orbito_env_tab::init_env_tab()
{
    // Changing the index from −1 fires currentIndexChanged, which refills the boxes; the setText
    // calls below fill them anyway when the index is already 0.
    env_list_months_alb_->setCurrentIndex(0);
    env_list_months_ir_->setCurrentIndex(0);
    env_txt_flux_[0]->setText(format_number(compute_solar_flux_at_distance(env_dist_perihelion), QStringLiteral("0.00")));
    env_txt_flux_[1]->setText(format_number(compute_solar_flux_at_distance(env_dist_aphelion), QStringLiteral("0.00")));
    env_txt_albedo_->setText(general_text(g_env.env_albedo_month[0]));
    env_txt_ir_->setText(general_text(g_env.env_ir_month[0]));
}

void orbito_env_tab::update_env_chart()
{
    // Rewrites all 36 cells. Column 1 is derived from the stored luminosity at each month's Sun
    // distance, so it changes whenever the luminosity does.
    for (int r = 1; r <= 12; ++r) {
        const int m = r - 1;
        set_chart_cell(r, 1, general_text(compute_solar_flux_at_distance(env_sun_dist_month[m])));
        set_chart_cell(r, 2, general_text(g_env.env_ir_month[m]));
        set_chart_cell(r, 3, general_text(g_env.env_albedo_month[m]));
    }
}

void orbito_env_tab::env_list_months_alb_Click()
{
    const int m = env_list_months_alb_->currentIndex();
    // No month selected (−1) leaves the box as it is.
    if (m >= 0 && m < 12) {
        env_txt_albedo_->setText(general_text(g_env.env_albedo_month[m]));
    }
}

void orbito_env_tab::env_list_months_ir_Click()
{
    const int m = env_list_months_ir_->currentIndex();
    if (m >= 0 && m < 12) {
        env_txt_ir_->setText(general_text(g_env.env_ir_month[m]));
    }
}

// The largest (or the smallest) flux whose luminosity, as the energy project keeps it, lies in the
// luminosity's domain; to_luminosity turns a flux into the luminosity it gives at the box's distance.
float orbito_env_tab::flux_bound(double to_luminosity, bool largest)
{
    const num_domain& lum = pow_dom::solar_luminosity;
    const auto fits = [&lum, to_luminosity](float f) {
        return lum.contains(pow_file_luminosity(static_cast<double>(f) * to_luminosity));
    };
    // For the largest bound the search starts at vmax / to_luminosity and moves toward 0 until the
    // rounded luminosity fits. It then moves toward FLT_MAX one float at a time while the next
    // float still fits. This gives the outermost float inside the domain, whatever the rounding in
    // pow_file_luminosity. The smallest bound mirrors this from vmin.
    const float inward = largest ? 0.0f : FLT_MAX;
    const float outward = largest ? FLT_MAX : 0.0f;
    float f = static_cast<float>((largest ? lum.vmax : lum.vmin) / to_luminosity);
    // The first walk also stops at 0 or FLT_MAX, so it cannot step past either end.
    while (f > 0.0f && f < FLT_MAX && !fits(f)) {
        f = std::nextafter(f, inward);
    }
    while (fits(std::nextafter(f, outward))) {
        f = std::nextafter(f, outward);
    }
    return f;
}

void orbito_env_tab::env_txt_flux_LostFocus(int index)
{
    // Only the two boxes exist; any other index is ignored.
    if (index < 0 || index > 1) {
        return;
    }
    const double dist[2] = {env_dist_perihelion, env_dist_aphelion};
    const double d = dist[index];
    checked_line_edit_ctrl ctrl(env_txt_flux_[index]);
    // The fallback is the flux the stored luminosity gives at this distance, rounded to the two
    // decimals shown. A refusal therefore restores exactly the text the box showed before.
    const float fallback =
        read_back_single(format_number(compute_solar_flux_at_distance(d), QStringLiteral("0.00")));
    float v = conv_sng(ctrl, env_txt_flux_[index]->text(), fallback);
    // L = 4 pi d^2 F, d converted from km to m, stored as the energy project keeps it; F is bounded by
    // the luminosity's domain at this distance.
    const double to_luminosity = 4 * pi * d * d * 1000000;
    v = static_cast<float>(
        check_range(ctrl, v, flux_bound(to_luminosity, true), true, flux_bound(to_luminosity, false), true, fallback));
    if (ctrl.refused) {
        // The box shows its own flux again; the luminosity is kept.
        env_txt_flux_[index]->setText(format_number(fallback, QStringLiteral("0.00")));
        return;
    }
    // Example: at d = 1.5e8 km, to_luminosity ≈ 12.566 × 2.25e22 ≈ 2.83e23 m², so a flux of 1366
    // gives about 3.86e26.
    g_env.env_solar_luminosity = pow_file_luminosity(static_cast<double>(v) * to_luminosity);
    // Both boxes show the fluxes the kept luminosity gives (1366.5 typed shows 1366.48).
    for (int j = 0; j < 2; ++j) {
        // Both boxes are rewritten from the stored luminosity, so typing at perihelion also
        // updates the aphelion flux.
        env_txt_flux_[j]->setText(format_number(compute_solar_flux_at_distance(dist[j]), QStringLiteral("0.00")));
    }
    // Chart column 1 depends on the luminosity just stored.
    update_env_chart();
}

void orbito_env_tab::env_cmd_isoterre_Click()
{
    // Each month's infrared of an isothermal Earth, stored as shown (two decimals); refused during a run
    // when it would change them.
    float ir[12];
    for (int m = 0; m < 12; ++m) {
        // Each month's infrared is derived from that month's albedo.
        const float x = compute_env_iso_earth_ir(g_env.env_albedo_month[m], m);
        ir[m] = read_back_single(format_number(x, QStringLiteral("0.00")));
    }
    // The run check is made only when a value would change, so pressing the button during a run
    // with an identical result changes nothing and raises no refusal.
    if (!std::equal(std::begin(ir), std::end(ir), std::begin(g_env.env_ir_month)) && refused_during_run(this)) {
        return;
    }
    std::copy(std::begin(ir), std::end(ir), std::begin(g_env.env_ir_month));
    // Only the infrared box follows; the albedo box is untouched because the albedo did not
    // change.
    const int mi = env_list_months_ir_->currentIndex();
    if (mi >= 0 && mi < 12) {
        env_txt_ir_->setText(general_text(g_env.env_ir_month[mi]));
    }
    update_env_chart();
}

void orbito_env_tab::env_cmd_sin_Click()
{
    const int m0 = env_list_months_alb_->currentIndex();
    // The sine is built around the selected month, so nothing happens without one.
    if (m0 < 0 || m0 >= 12) {
        return;
    }
    // The mean is the albedo as the box shows it.
    const float mean = read_back_single(env_txt_albedo_->text());
    line_edit_ctrl ctrl(env_txt_var_);
    float a = conv_sng(ctrl, env_txt_var_->text(), 0.0f);
    // The limit keeps mean ± amplitude inside 0..1. Example: mean 0.3 gives limit 0.3 (range
    // 0..0.6), and mean 0.7 gives limit 0.3 (range 0.4..1).
    const float limit = (mean > 0.5f) ? 1.0f - mean : mean;
    // A negative amplitude is taken by its size before being capped at the limit.
    a = static_cast<float>(check_max(ctrl, std::fabs(a), limit, true, 0));
    // The box then shows the amplitude actually used.
    env_txt_var_->setText(general_text(a));
    // Albedo of the year as a sine of period twelve months through the mean at the chosen month, stored
    // as shown (two decimals); refused during a run when it would change the months' values.
    float albedo[12];
    for (int m = 0; m < 12; ++m) {
        const double v = compute_env_albedo_sine(mean, a, m0, m);
        albedo[m] = read_back_single(format_number(v, QStringLiteral("0.00")));
    }
    if (!std::equal(std::begin(albedo), std::end(albedo), std::begin(g_env.env_albedo_month)) &&
        refused_during_run(this)) {
        return;
    }
    std::copy(std::begin(albedo), std::end(albedo), std::begin(g_env.env_albedo_month));
    // The chart shows the new year; column 2 is not recomputed from the new albedos.
    update_env_chart();
}
