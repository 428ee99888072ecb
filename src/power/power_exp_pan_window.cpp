/*
 * Runs the power step in batch over the simulation span and shows the panel power or temperature
 * curves of the current panel configuration as a grid and a chart. current_config reads
 * g_pan_geometry to choose external panels, cylinder or prism, and the two buttons then fill
 * pan_exp_col_var and pan_exp_col_pan with quantity numbers, panel indices and column legends. The
 * constructor hands these fields, a table accessor and the sampling callback compute_pan_row to
 * the shared results_window code, which drives the run. compute_pan_row computes one step, asks
 * the catalogue only for the chosen elements and copies them into pan_exp_value_table, where
 * table_value reads them.
 */
#include "power/power_exp_pan_window.h"

#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "results/results_chart_bounds.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

// Chart surface: 11655 x 5295 twips at 15 twips per pixel.
constexpr int chart_px_h = 353;

// Grid: column 0 2000 twips, columns 1..6 1575 twips, whole grid 11700 twips.
constexpr int grid_col0_px = 133;
// 1575 / 15 = 105 px; column 0 is 2000 / 15 truncated to 133 px.
constexpr int grid_col_px = 105;
// 11700 / 15 = 780 px, 17 px wider than the 133 + 6 × 105 = 763 px of the columns.
constexpr int grid_px_w = 780;

enum class pan_config { external, cylinder, prism };

// Panels on the body with shape 2 give the cylinder; every other case that is not external,
// whatever the shape value, counts as a prism.
pan_config current_config()
{
    const pan_geometry_rec& g = g_pan_geometry;
    if (g.pan_external == -1)
        return pan_config::external;
    if (g.pan_external == 0 && g.pan_body_shape == 2)
        return pan_config::cylinder;
    return pan_config::prism;
}

// Faces of the prism whose curves a button selects (at most the six result columns).
int prism_faces()
{
    // Clamped so that the per-face loops never go past the six result columns; a negative count
    // gives no curve.
    return std::clamp<int>(g_pan_geometry.pan_body_face_count, 0, 6);
}

// Cross-section of the square (4 faces) or hexagonal (6 faces) prism seen from +Z, with the X and Y
// axes and the face numbers counter-clockwise from +X.
QPixmap prism_picture(int faces)
{
    QPixmap pm(60, 70);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(30, 37);
    const double r_face = 16.0;                                      // [px] centre to face
    // The polygon is built on its vertices, so the radius is scaled up to keep the faces 16 px
    // from the centre: 16 / cos 45° ≈ 22.6 px for 4 faces, 16 / cos 30° ≈ 18.5 px for 6.
    const double r_vertex = r_face / std::cos(pi / faces);           // [px] centre to vertex
    QPolygonF poly;
    for (int k = 0; k < faces; ++k) {
        // Vertices at odd multiples of pi / faces put the middle of face k + 1 at angle 2k·pi /
        // faces, face 1 facing +X; y is subtracted because screen y grows downward.
        const double a = (2 * k + 1) * pi / faces;
        poly << QPointF(c.x() + r_vertex * std::cos(a), c.y() - r_vertex * std::sin(a));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 210, 230));
    p.drawPolygon(poly);
    p.setPen(QPen(QColor(200, 0, 0), 1));
    p.drawLine(c, QPointF(c.x() + 28, c.y()));
    p.drawLine(c, QPointF(c.x(), c.y() - 34));
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    p.drawText(QRectF(50, 38, 10, 10), Qt::AlignCenter, QStringLiteral("X"));
    p.drawText(QRectF(32, 0, 10, 10), Qt::AlignCenter, QStringLiteral("Y"));
    p.setPen(Qt::black);
    for (int k = 0; k < faces; ++k) {
        const double a = 2 * k * pi / faces;
        // Face numbers sit 6 px inside the face, at 10 px from the centre.
        const QPointF at(c.x() + (r_face - 6) * std::cos(a), c.y() - (r_face - 6) * std::sin(a));
        p.drawText(QRectF(at.x() - 5, at.y() - 5, 10, 10), Qt::AlignCenter, QString::number(k + 1));
    }
    return pm;
}

}  // namespace

// ---------------------------------------------------------------- window

power_exp_pan::power_exp_pan(QWidget* parent) : results_window(parent)
{
    setObjectName(QStringLiteral("power_exp_pan"));
    setWindowTitle(QStringLiteral("Simulation panneaux solaires"));
    setFixedSize(grid_px_w + 16, 512);
    // Pointers to this window's fields, through which the shared batch code writes the row count,
    // chart bounds and stop request.
    run_fields = {pan_exp_col_var, pan_exp_col_pan, &pan_exp_row_count, &pan_exp_chart_max, &pan_exp_chart_min,
                  &pan_exp_stop};
    // 50 quantities and 6 subdivisions match the two dimensions of pan_exp_value_table.
    run_rules.quantities = 50;
    run_rules.subs = 6;
    run_rules.needs_a_column = false;
    run_rules.date_in_seconds = true;
    run_rules.round_bounds = round_chart_bounds;
    // Cells are indexed by quantity number minus one and panel, as compute_pan_row writes them.
    table_value = [this](int quantity, int panel) -> const shown_number& { return pan_exp_value_table[quantity][panel]; };
    sample = [this] { compute_pan_row(); };

    cmd_puissance = make_button(this, "cmd_puissance", QStringLiteral("Puissance"), QRect(8, 8, 100, 26));
    cmd_temperature = make_button(this, "cmd_temperature", QStringLiteral("Température"), QRect(112, 8, 100, 26));
    cmd_flux = make_button(this, "cmd_flux", QStringLiteral("Flux"), QRect(216, 8, 100, 26));
    connect(cmd_puissance, &QPushButton::clicked, this, &power_exp_pan::cmd_puissance_Click);
    connect(cmd_temperature, &QPushButton::clicked, this, &power_exp_pan::cmd_temperature_Click);

    lab_titre = new QLabel(this);
    lab_titre->setObjectName(QStringLiteral("lab_titre"));
    lab_titre->setGeometry(8, 44, 400, 24);
    QFont tf = lab_titre->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    lab_titre->setFont(tf);

    img_pan4 = new QLabel(this);
    img_pan4->setObjectName(QStringLiteral("img_pan4"));
    img_pan4->setPixmap(prism_picture(4));
    img_pan4->setGeometry(grid_px_w + 8 - 60, 4, 60, 70);
    img_pan6 = new QLabel(this);
    img_pan6->setObjectName(QStringLiteral("img_pan6"));
    img_pan6->setPixmap(prism_picture(6));
    // Both pictures share one place; Form_Activate shows at most one of them.
    img_pan6->setGeometry(grid_px_w + 8 - 60, 4, 60, 70);
    img_pan4->hide();
    img_pan6->hide();

    const int top = 104;  // grid and chart
    for (int i = 0; i < 6; ++i) {
        lab_col[i] = make_column_label(this, "lab_col", i,
                                       QRect(8 + grid_col0_px + i * grid_col_px, top - 22, grid_col_px, 20));
    }
    build_grid(QRect(8, top, grid_px_w, chart_px_h), grid_col0_px, grid_col_px);
    build_view_options(QRect(8, top + chart_px_h + 12, 96, 22), QPoint(100, 0));
    build_progress(QRect(216, top + chart_px_h + 14, 160, 18), QRect(382, top + chart_px_h + 14, 70, 18), QString());

    const int by = top + chart_px_h + 10;
    // The three command buttons are right-aligned, 100 px wide with 4 px gaps: the last spans
    // 688..788, ending at grid_px_w + 8.
    cmd_saisir =
        make_button(this, "cmd_saisir", QStringLiteral("Calculer"), QRect(grid_px_w + 8 - 3 * 104 + 4, by, 100, 26));
    cmd_stopcalcul = make_button(this, "cmd_stopcalcul", QStringLiteral("Interrompre"),
                                 QRect(grid_px_w + 8 - 2 * 104 + 4, by, 100, 26));
    cmd_quit = make_button(this, "cmd_quit", QStringLiteral("Quitter"), QRect(grid_px_w + 8 - 104 + 4, by, 100, 26));
    connect_commands();

    // Form_Load.
    opt_view[0]->setChecked(true);
}

void power_exp_pan::Form_Activate()
{
    const pan_geometry_rec& g = g_pan_geometry;
    const bool body = g.pan_external == 0;
    // Only panels on the body with shape 0 or 1 show a picture; the cylinder and external panels
    // hide both.
    img_pan4->setVisible(body && g.pan_body_shape == 0);
    img_pan6->setVisible(body && g.pan_body_shape == 1);
}

void power_exp_pan::cmd_quit_Click()
{
    close();
}

// ---------------------------------------------------------------- curve choice

void power_exp_pan::clear_curves()
{
    // Panels are left as they are: a quantity of 0 marks the curve as unused, and compute_pan_row
    // skips it.
    for (int i = 0; i < 6; ++i) {
        pan_exp_col_var[i] = 0;
        lab_col[i]->setText(QString());
    }
}

void power_exp_pan::set_curve(int c, int16_t quantity, int16_t panel, const QString& legend)
{
    pan_exp_col_var[c] = quantity;
    pan_exp_col_pan[c] = panel;
    lab_col[c]->setText(legend);
}

void power_exp_pan::cmd_puissance_Click()
{
    // The choice before the change is captured so that forget_changed_columns can compare it with
    // the new one.
    const column_choice before = column_choices();
    lab_titre->setText(QStringLiteral("Puissance"));
    clear_curves();
    if (current_config() != pan_config::prism) {
        set_curve(0, 11, 0, QString());  // battery power
    } else {
        // With a six-face prism this fills all six columns with quantity 23, panels 0..5, legends
        // "Panneau 1".."Panneau 6".
        for (int p = 0; p < prism_faces(); ++p)
            set_curve(p, 23, static_cast<int16_t>(p), QStringLiteral("Panneau %1").arg(p + 1));
    }
    forget_changed_columns(before);
}

void power_exp_pan::cmd_temperature_Click()
{
    const column_choice before = column_choices();
    lab_titre->setText(QStringLiteral("Température"));
    clear_curves();
    switch (current_config()) {
    case pan_config::external:
        set_curve(0, 35, 0, QString());
        break;
    case pan_config::cylinder:
        set_curve(0, 23, 0, QStringLiteral("Maximum"));
        set_curve(1, 24, 0, QStringLiteral("Minimum"));
        break;
    case pan_config::prism:
        for (int p = 0; p < prism_faces(); ++p)
            set_curve(p, 24, static_cast<int16_t>(p), QStringLiteral("Panneau %1").arg(p + 1));
        break;
    }
    forget_changed_columns(before);
}

// ---------------------------------------------------------------- run

void power_exp_pan::cmd_saisir_Click()
{
    // The clock's owner is looked at before any field is committed; with nothing to compute, the run would
    // take nothing of it.
    if (running() || (has_something_to_compute() && !sim_clock_free_for(this)) || !commit_edited_fields() ||
        !pow_exp_start_allowed()) {
        // The checks short-circuit in order, so edited fields are committed only when no run is
        // going and the clock is free or not needed.
        return;
    }
    run_batch(pow_exp_prepare_run);
}

void power_exp_pan::run_pan_sim()
{
    compute_grid(results_clock_span());
}

void power_exp_pan::compute_pan_row()
{
    // The orbit frame and kept run values carry over from step to step of a run.
    const pow_step_surfaces step = run_pow_step(orbit_frame_, run_keeper_);
    // Only the catalogue elements behind the chosen curves are written, and only those are copied.
    const pan_config config = current_config();
    // Catalogue index of the Earth-infrared item, which the table leaves out.
    const int infrared = config == pan_config::cylinder ? 18 : 19;
    // The table is the power results catalogue without its Earth-infrared item (the items behind it one
    // place up), holding the elements of the current configuration: the common items and the panel
    // items of panel 0, or of each prism face, and the prism's body items of panel 0.
    auto in_table = [&](int i, int p) {
        if (i <= 14) {
            return p == 0;
        }
        switch (config) {
        case pan_config::external:
            // External panels: panel 0 only, items up to 35.
            return p == 0 && i <= 35;
        case pan_config::cylinder:
            return p == 0 && i <= 24;
        case pan_config::prism:
            // Prism panel items exist for each face; items 25..27 are body items of panel 0 only.
            return i <= 24 ? p < prism_faces() : i <= 27 && p == 0;
        }
        return false;
    };
    exp_value_mask_t wanted{};
    int element[6];  // catalogue item of each chosen curve, or -1
    for (int c = 0; c < 6; ++c) {
        const int q = pan_exp_col_var[c];
        const int p = pan_exp_col_pan[c];
        element[c] = -1;
        // Quantity 1..49 keeps the catalogue index within 0..49, and panel 0..5 keeps the mask bit
        // within the byte's low six bits.
        if (q > 0 && q <= 49 && p >= 0 && p < 6) {
            // Example: for a prism, infrared is 19, so quantity 11 maps to item 10 and quantity 23
            // to item 23; for the cylinder, quantity 24 maps to item 24.
            const int i = q - 1 < infrared ? q - 1 : q;  // the items behind the infrared one sit one place further
            // A curve outside the current configuration still sets its bit in the request but is
            // not copied.
            wanted[static_cast<size_t>(i)] |= static_cast<uint8_t>(1u << p);
            element[c] = in_table(i, p) ? i : -1;
        }
    }
    fill_pow_exp_numbers(catalogue_, &wanted, &step);
    for (int c = 0; c < 6; ++c) {
        if (element[c] >= 0) {
            const int p = pan_exp_col_pan[c];
            // Cells of unchosen curves keep the numbers of an earlier step.
            pan_exp_value_table[pan_exp_col_var[c] - 1][p] =
                catalogue_[static_cast<size_t>(element[c])][static_cast<size_t>(p)];
        }
    }
}
