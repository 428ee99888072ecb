#include "power/power_exp_pan_window.h"

#include "common/constants.h"
#include "common/format.h"
#include "common/message.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "power/results_mechanics_gui.h"
#include "power/sim_clock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

const QColor eclipse_grey(224, 224, 224);

// Chart surface: 11655 x 5295 twips at 15 twips per pixel.
constexpr int chart_px_w = 777;
constexpr int chart_px_h = 353;
constexpr double chart_units_w = 780.0;
constexpr double chart_units_h = 260.0;

// Grid: column 0 2000 twips, columns 1..6 1575 twips, whole grid 11700 twips.
constexpr int grid_col0_px = 133;
constexpr int grid_col_px = 105;
constexpr int grid_px_w = 780;

const QColor legend_colours[6] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 128),
                                  QColor(192, 64, 0),  QColor(128, 0, 128), QColor(0, 64, 0)};
const QColor curve_colours[6] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 128),
                                 QColor(255, 128, 0), QColor(128, 0, 128), QColor(0, 128, 0)};

enum class pan_config { external, cylinder, prism };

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
    const double r_vertex = r_face / std::cos(pi / faces);           // [px] centre to vertex
    QPolygonF poly;
    for (int k = 0; k < faces; ++k) {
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
        const QPointF at(c.x() + (r_face - 6) * std::cos(a), c.y() - (r_face - 6) * std::sin(a));
        p.drawText(QRectF(at.x() - 5, at.y() - 5, 10, 10), Qt::AlignCenter, QString::number(k + 1));
    }
    return pm;
}

}  // namespace

// ---------------------------------------------------------------- chart surface

pan_chart_widget::pan_chart_widget(QWidget* parent)
    : QWidget(parent), image_(chart_px_w, chart_px_h, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("pict_graph"));
    setFixedSize(chart_px_w, chart_px_h);
    image_.fill(Qt::white);
    QFont f = font();
    f.setPixelSize(10);
    for (int i = 0; i <= 10; ++i) {
        auto* l = new QLabel(QStringLiteral("000"), this);
        l->setObjectName(QStringLiteral("lab_x_%1").arg(i));
        l->setFont(f);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const QPoint at = to_pixel(50 + 70 * i, 246);
        l->setGeometry(at.x() - 28, at.y(), 56, 14);
        lab_x[i] = l;
    }
    for (int i = 0; i <= 4; ++i) {
        auto* l = new QLabel(QStringLiteral("000"), this);
        l->setObjectName(QStringLiteral("lab_y_%1").arg(i));
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QPoint at = to_pixel(0, 235 - 55 * i);
        l->setGeometry(0, at.y() - 7, to_pixel(48, 0).x(), 14);
        lab_y[i] = l;
    }
}

QPoint pan_chart_widget::to_pixel(double x, double y)
{
    return QPoint(static_cast<int>(std::floor(x * chart_px_w / chart_units_w)),
                  static_cast<int>(std::floor(y * chart_px_h / chart_units_h)));
}

void pan_chart_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

// ---------------------------------------------------------------- bounds

void round_pan_chart_bounds(double& chart_max, double& chart_min)
{
    if (chart_min < 0.0) {
        if (std::fabs(chart_min) > chart_max)
            chart_max = std::fabs(chart_min);
        else
            chart_min = -chart_max;
    }
    auto round_magnitude = [](double magnitude) {
        // "m.mme+EE": two-decimal mantissa and signed decimal exponent.
        const QString text = format_number(magnitude, QStringLiteral("0.00e+00"));
        const int e_at = text.indexOf(QLatin1Char('e'));
        double m = 0.0;
        parse_locale_number(text.left(e_at), m);
        const int e = text.mid(e_at + 1).toInt();
        const double decade = std::pow(10.0, e);
        if (m <= 2.0)
            return 2.0 * decade;
        if (m <= 5.0)
            return 5.0 * decade;
        return 10.0 * decade;
    };
    if (chart_max != 0.0)
        chart_max = round_magnitude(chart_max);
    if (chart_min != 0.0)
        chart_min = -round_magnitude(-chart_min);
}

// ---------------------------------------------------------------- window

power_exp_pan::power_exp_pan(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_exp_pan"));
    setWindowTitle(QStringLiteral("Simulation panneaux solaires"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(grid_px_w + 16, 512);

    auto button = [this](const char* name, const QString& text, const QRect& geom) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geom);
        return b;
    };
    cmd_puissance = button("cmd_puissance", QStringLiteral("Puissance"), QRect(8, 8, 100, 26));
    cmd_temperature = button("cmd_temperature", QStringLiteral("Température"), QRect(112, 8, 100, 26));
    cmd_flux = button("cmd_flux", QStringLiteral("Flux"), QRect(216, 8, 100, 26));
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
    img_pan6->setGeometry(grid_px_w + 8 - 60, 4, 60, 70);
    img_pan4->hide();
    img_pan6->hide();

    const int top = 104;  // grid and chart
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("lab_col_%1").arg(i));
        l->setGeometry(8 + grid_col0_px + i * grid_col_px, top - 22, grid_col_px, 20);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, eclipse_grey);
        pal.setColor(QPalette::WindowText, legend_colours[i]);
        l->setPalette(pal);
        lab_col[i] = l;
    }

    grid = new QTableWidget(30, 7, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(8, top, grid_px_w, chart_px_h);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    QFont gf = grid->font();
    gf.setPixelSize(11);
    grid->setFont(gf);
    grid->verticalHeader()->setDefaultSectionSize(18);

    pict_graph = new pan_chart_widget(this);
    pict_graph->move(8, top);
    pict_graph->hide();

    opt_view[0] = new QRadioButton(QStringLiteral("Tableau"), this);
    opt_view[1] = new QRadioButton(QStringLiteral("Graphique"), this);
    for (int i = 0; i < 2; ++i) {
        opt_view[i]->setObjectName(QStringLiteral("opt_view_%1").arg(i));
        opt_view[i]->setGeometry(8 + i * 100, top + chart_px_h + 12, 96, 22);
        connect(opt_view[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                opt_view_Click(i);
        });
    }

    statusbar = new QProgressBar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    statusbar->setRange(0, 100);
    statusbar->setTextVisible(false);
    statusbar->setGeometry(216, top + chart_px_h + 14, 160, 18);
    statusbar->hide();
    lab_status = new QLabel(this);
    lab_status->setObjectName(QStringLiteral("lab_status"));
    lab_status->setGeometry(382, top + chart_px_h + 14, 70, 18);
    lab_status->hide();

    const int by = top + chart_px_h + 10;
    cmd_saisir = button("cmd_saisir", QStringLiteral("Calculer"), QRect(grid_px_w + 8 - 3 * 104 + 4, by, 100, 26));
    cmd_stopcalcul =
        button("cmd_stopcalcul", QStringLiteral("Interrompre"), QRect(grid_px_w + 8 - 2 * 104 + 4, by, 100, 26));
    cmd_quit = button("cmd_quit", QStringLiteral("Quitter"), QRect(grid_px_w + 8 - 104 + 4, by, 100, 26));
    connect(cmd_saisir, &QPushButton::clicked, this, &power_exp_pan::cmd_saisir_Click);
    connect(cmd_stopcalcul, &QPushButton::clicked, this, &power_exp_pan::cmd_stopcalcul_Click);
    connect(cmd_quit, &QPushButton::clicked, this, &power_exp_pan::cmd_quit_Click);

    // Form_Load.
    grid->setColumnWidth(0, grid_col0_px);
    for (int c = 1; c <= 6; ++c)
        grid->setColumnWidth(c, grid_col_px);
    opt_view[0]->setChecked(true);
}

power_exp_pan::~power_exp_pan()
{
    pan_exp_stop = -1;
    release_sim_owner(this);
}

bool power_exp_pan::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate && activation_from_program())
        Form_Activate();
    return done;
}

void power_exp_pan::Form_Activate()
{
    const pan_geometry_rec& g = g_pan_geometry;
    const bool body = g.pan_external == 0;
    img_pan4->setVisible(body && g.pan_body_shape == 0);
    img_pan6->setVisible(body && g.pan_body_shape == 1);
}

void power_exp_pan::closeEvent(QCloseEvent* e)
{
    if (running_) {
        // The window is unloaded when its run, stopped here, comes back from its last step.
        pan_exp_stop = -1;
        quit_pending_ = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void power_exp_pan::cmd_quit_Click()
{
    close();
}

void power_exp_pan::cmd_stopcalcul_Click()
{
    pan_exp_stop = -1;
}

void power_exp_pan::opt_view_Click(int)
{
    pict_graph->setVisible(opt_view[1]->isChecked());
    grid->setVisible(opt_view[0]->isChecked());
}

// ---------------------------------------------------------------- curve choice

void power_exp_pan::clear_curves()
{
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
    lab_titre->setText(QStringLiteral("Puissance"));
    clear_curves();
    if (current_config() != pan_config::prism) {
        set_curve(0, 11, 0, QString());  // battery power
    } else {
        for (int p = 0; p < prism_faces(); ++p)
            set_curve(p, 23, static_cast<int16_t>(p), QStringLiteral("Panneau %1").arg(p + 1));
    }
}

void power_exp_pan::cmd_temperature_Click()
{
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
}

// ---------------------------------------------------------------- run

void power_exp_pan::cmd_saisir_Click()
{
    sim_control_rec& clk = g_sim_control;
    if (!(clk.sim_date_start > static_cast<double>(g_thex.th_date_init))) {
        show_message(QStringLiteral("Attention, la date initiale des panneaux (données thermiques) est "
                                    "postérieure à la date courante"),
                     msg_icon::none, msg_buttons::ok);
        return;
    }
    if (running_)
        return;
    // The shared clock and power state belong to one run at a time.
    sim_owner_guard owner(this);
    if (!owner.owned())
        return;
    running_ = true;
    QPointer<power_exp_pan> self(this);

    pan_exp_stop = 0;
    init_pow_state();
    clk.sim_date_current = clk.sim_date_start;
    cmd_saisir->setEnabled(false);
    statusbar->show();
    lab_status->show();
    g_pow_state.bat_discharge_time = 0;
    g_pow_state.bat_charge_time = 0;
    pan_exp_chart_max = 0.0;
    pan_exp_chart_min = 0.0;

    run_pan_sim();
    if (!self)
        return;  // destroyed from outside during a step's yield

    statusbar->hide();
    lab_status->hide();
    cmd_saisir->setEnabled(true);
    trace_graph();
    running_ = false;
    if (quit_pending_) {
        quit_pending_ = false;
        close();
    }
}

void power_exp_pan::run_pan_sim()
{
    sim_control_rec& clk = g_sim_control;
    QPointer<power_exp_pan> self(this);

    grid->clearContents();
    grid->setRowCount(16);
    pan_exp_row_count = 0;

    const double end_limit = clk.sim_date_end + 0.1 / 86400.0;
    while (clk.sim_date_current <= end_limit) {
        compute_pan_row();

        const int r = pan_exp_row_count;
        auto* date_item = new QTableWidgetItem(
            conv_jj_to_str((clk.sim_date_start * 86400.0 + static_cast<double>(r * clk.sim_step) + 0.1) / 86400.0));
        date_item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(r, 0, date_item);

        const bool eclipse = g_env_state.env_eclipse == -1;
        for (int c = 1; c <= 6; ++c) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignCenter);
            if (eclipse)
                item->setBackground(eclipse_grey);
            const int16_t q = pan_exp_col_var[c - 1];
            const int16_t p = pan_exp_col_pan[c - 1];
            if (q > 0 && q <= 50 && p >= 0 && p < 6) {
                item->setText(pan_exp_value_table[q - 1][p]);
                double v = 0.0;
                if (parse_locale_number(item->text(), v)) {
                    if (v > pan_exp_chart_max)
                        pan_exp_chart_max = v;
                    if (v < pan_exp_chart_min)
                        pan_exp_chart_min = v;
                }
            }
            grid->setItem(r, c, item);
        }

        const double span = clk.sim_date_end - clk.sim_date_start;
        double progress = 100.0;
        if (span > 0.0)
            progress = std::clamp((clk.sim_date_current - clk.sim_date_start) / span * 100.0, 0.0, 100.0);
        show_batch_progress(statusbar, lab_status, progress);

        clk.sim_date_current = clk.sim_date_current + clk.sim_step / 86400.0;
        pan_exp_row_count = pan_exp_row_count + 1;
        if (grid->rowCount() < pan_exp_row_count + 1)
            grid->setRowCount(pan_exp_row_count + 1);

        QCoreApplication::processEvents();
        if (!self)
            return;
        if (pan_exp_stop != 0 || program_ending)
            break;
    }

    round_pan_chart_bounds(pan_exp_chart_max, pan_exp_chart_min);
}

void power_exp_pan::compute_pan_row()
{
    run_pow_step();
    fill_pow_exp_values(catalogue_);

    // The catalogue of the power results without its Earth-infrared item: the items behind it move
    // up one place. Only the elements of the current configuration are copied.
    QString(*t)[6] = pan_exp_value_table;
    auto copy_without = [&](int first, int last, int infrared, int panel) {
        for (int i = first; i <= last; ++i) {
            if (i != infrared)
                t[i < infrared ? i : i - 1][panel] = catalogue_[i][panel];
        }
    };
    copy_without(0, 14, 50, 0);
    switch (current_config()) {
    case pan_config::external:
        copy_without(15, 35, 19, 0);
        break;
    case pan_config::cylinder:
        copy_without(15, 24, 18, 0);
        break;
    case pan_config::prism:
        for (int p = 0; p < prism_faces(); ++p)
            copy_without(15, 24, 19, p);
        for (int i = 25; i <= 27; ++i)
            t[i - 1][0] = catalogue_[i][0];
        break;
    }
}

// ---------------------------------------------------------------- chart

void power_exp_pan::trace_graph()
{
    const double vmax = pan_exp_chart_max;
    const double vmin = pan_exp_chart_min;
    if (vmax == vmin)
        return;
    const sim_control_rec& clk = g_sim_control;
    QImage& img = pict_graph->image();
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(chart_px_w / chart_units_w, chart_px_h / chart_units_h);
    const QColor fore = palette().color(QPalette::ButtonText);

    const double dy = (vmax - vmin) / 4;
    const double dt = (clk.sim_date_end - clk.sim_date_start) / 10 + 0.01 / 86400.0;
    const int32_t n = pan_exp_row_count;
    auto x_of = [n](int32_t r) { return 50 + static_cast<int>(std::floor(static_cast<double>(700 * r) / (n - 1))); };
    // Scaled value, limited far beyond the surface so that it stays a whole number.
    auto y_of = [vmin, vmax](double v) {
        return static_cast<int>(std::clamp(std::floor((v - vmin) * 220 / (vmax - vmin)), -1.0e6, 1.0e6));
    };

    for (int32_t r = 1; r <= n - 2; ++r) {
        const QTableWidgetItem* item = grid->item(r, 1);
        if (item != nullptr && item->background().color() == eclipse_grey && item->background().style() != Qt::NoBrush)
            p.fillRect(QRectF(QPointF(x_of(r), 15), QPointF(x_of(r + 1), 235)), eclipse_grey);
    }

    auto pen = [](const QColor& c, int width, Qt::PenStyle style) {
        QPen pn(c, width, style);
        pn.setCosmetic(true);
        return pn;
    };
    p.setPen(pen(fore, 2, Qt::SolidLine));
    p.drawLine(QPointF(50, 5), QPointF(50, 235));
    p.drawLine(QPointF(50, 235), QPointF(750, 235));
    const QString y_pattern = QStringLiteral("0.0e+00");
    pict_graph->lab_x[0]->setText(conv_jj_to_str(clk.sim_date_start).right(8));
    pict_graph->lab_y[0]->setText(format_number(vmin, y_pattern));
    for (int i = 1; i <= 10; ++i) {
        p.drawLine(QPointF(50 + 70 * i, 235), QPointF(50 + 70 * i, 245));
        pict_graph->lab_x[i]->setText(conv_jj_to_str(clk.sim_date_start + i * dt).right(8));
    }
    p.setPen(pen(fore, 1, Qt::DashLine));
    for (int i = 1; i <= 4; ++i) {
        p.drawLine(QPointF(50, 235 - 55 * i), QPointF(750, 235 - 55 * i));
        pict_graph->lab_y[i]->setText(format_number(vmin + i * dy, y_pattern));
    }

    auto cell_value = [this](int32_t r, int c, double& v) {
        const QTableWidgetItem* item = grid->item(r, c);
        return item != nullptr && parse_locale_number(item->text(), v);
    };
    for (int c = 1; c <= 6; ++c) {
        if (pan_exp_col_var[c - 1] <= 0)
            continue;
        // A column whose cells do not all hold numbers is left out.
        QList<double> values;
        bool readable = true;
        for (int32_t r = 0; r <= std::max(0, n - 1) && readable; ++r) {
            double v = 0.0;
            readable = cell_value(r, c, v);
            values.append(v);
        }
        if (!readable)
            continue;
        p.setPen(pen(curve_colours[c - 1], 2, Qt::SolidLine));
        int px = 50;
        int py = y_of(values[0]);
        for (int32_t r = 1; r <= n - 1; ++r) {
            const int y = y_of(values[r]);
            p.drawLine(QPointF(px, 235 - py), QPointF(x_of(r), 235 - y));
            px = x_of(r);
            py = y;
        }
    }
    p.end();
    pict_graph->update();
}
