// Solar-panel simulation window: opening from the main window, curve choice by configuration, the
// batch run over the span (rows, dates, eclipse shading, bounds), refusal, "Quitter" during a run, and
// the chart drawn from the grid. What every result window does alike (interruption, close during a
// run) is tested in results_window_uitest.

#include "common/message.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_exp_pan_window.h"
#include "power/power_records.h"
#include "results/results_chart_widget.h"
#include "results/results_chart_bounds.h"
#include "results/results_mechanics_gui.h"
#include "power/sim_clock.h"
#include "shell/menu_window.h"
#include "support/message_capture.h"
#include "support/pow_project_layout.h"
#include "support/shot_path.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

date_rec date(int y, int mo, int d, int h, int mi, int s)
{
    date_rec r;
    r.year = static_cast<int16_t>(y);
    r.month = static_cast<int16_t>(mo);
    r.day = static_cast<int16_t>(d);
    r.hour = static_cast<int16_t>(h);
    r.minute = static_cast<int16_t>(mi);
    r.second = static_cast<int16_t>(s);
    return r;
}

void set_span(const date_rec& start, const date_rec& end, int32_t step)
{
    g_sim_control.sim_date_start = conv_date_to_jj(start);
    g_sim_control.sim_date_end = conv_date_to_jj(end);
    g_sim_control.sim_step = step;
}

// Body-mounted panels on a prism or the cylinder, from an opened project holding that layout (the
// reader derives the face tables).
void set_body_panels(int16_t shape)
{
    QVERIFY(open_pow_project_with_layout(false, shape));
}

// Pixel of the chart image under the drawing point (x, y) in units (780 x 260 units on 777 x 353 pixels).
QPoint to_pixel(double x, double y)
{
    return QPoint(static_cast<int>(std::floor(x * 777 / 780.0)), static_cast<int>(std::floor(y * 353 / 260.0)));
}

// 2, 5 or 10 times a power of ten.
bool is_round_bound(double b)
{
    const double e = std::floor(std::log10(b));
    const double m = b / std::pow(10.0, e);
    return std::fabs(m - 1) < 1e-9 || std::fabs(m - 2) < 1e-9 || std::fabs(m - 5) < 1e-9
           || std::fabs(m - 10) < 1e-9;
}

}  // namespace

class power_exp_pan_uitest : public QObject {
    Q_OBJECT

    QPointer<power_exp_pan> w;
    menu* main_ = nullptr;
    message_capture messages;

    template <class T>
    T* child(const QString& name) const
    {
        return w->findChild<T*>(name);
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(QString::fromLatin1(name)); }
    QLabel* label(const QString& name) const { return child<QLabel>(name); }
    QTableView* grid() const { return child<QTableView>(QStringLiteral("grid")); }
    int grid_rows() const { return w->grid_model()->rowCount(); }
    QString cell(int r, int c) const
    {
        return w->grid_model()->data(w->grid_model()->index(r, c), Qt::DisplayRole).toString();
    }
    bool grey(int r, int c) const
    {
        const QVariant b = w->grid_model()->data(w->grid_model()->index(r, c), Qt::BackgroundRole);
        return b.isValid() && b.value<QColor>() == QColor(224, 224, 224);
    }
    double number(int r, int c) const
    {
        bool ok = false;
        const double v = QLocale().toDouble(cell(r, c), &ok);
        return ok ? v : std::nan("");
    }
    void open_window()
    {
        main_->findChild<QAction*>(QStringLiteral("mn_sim_pow_gs"))->trigger();
        w = existing_window<power_exp_pan>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.start();
        menu::set_end_program([] {});
        main_ = window_instance<menu>();
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        open_window();
    }

    void cleanup()
    {
        release_sim_owner(&messages);
        unload_window<power_exp_pan>();
        QVERIFY(w.isNull());
    }

    void menu_and_toolbar_open_the_window_on_its_table()
    {
        QCOMPARE(w->objectName(), QStringLiteral("power_exp_pan"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Simulation panneaux solaires"));
        const struct { const char* name; const char* text; } buttons[] = {
            {"cmd_puissance", "Puissance"}, {"cmd_temperature", "Température"}, {"cmd_flux", "Flux"},
            {"cmd_saisir", "Calculer"},     {"cmd_stopcalcul", "Interrompre"},  {"cmd_quit", "Quitter"},
        };
        for (const auto& b : buttons) {
            QVERIFY2(button(b.name), b.name);
            QCOMPARE(button(b.name)->text(), QString::fromUtf8(b.text));
        }
        auto* table = child<QRadioButton>(QStringLiteral("opt_view_0"));
        auto* chart = child<QRadioButton>(QStringLiteral("opt_view_1"));
        QCOMPARE(table->text(), QStringLiteral("Tableau"));
        QCOMPARE(chart->text(), QStringLiteral("Graphique"));
        QVERIFY(table->isChecked());
        QVERIFY(grid()->isVisible());
        QVERIFY(!w->chart()->isVisible());
        // 2000 and 1575 twips at 15 twips per pixel.
        QCOMPARE(w->grid_model()->columnCount(), 7);
        QCOMPARE(grid_rows(), 30);
        QCOMPARE(grid()->columnWidth(0), 133);
        QCOMPARE(grid()->columnWidth(6), 105);
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());
        QVERIFY(!label(QStringLiteral("lab_status"))->isVisible());
        QCOMPARE(w->chart()->label_x(3), QStringLiteral("000"));
        // Default configuration: external panels, no face picture.
        QVERIFY(!label(QStringLiteral("img_pan4"))->isVisible());
        QVERIFY(!label(QStringLiteral("img_pan6"))->isVisible());

        chart->setChecked(true);
        QVERIFY(w->chart()->isVisible());
        QVERIFY(!grid()->isVisible());

        // Quitter unloads; the toolbar key opens a fresh window.
        QTest::mouseClick(button("cmd_quit"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        main_->Toolbar_power->findChild<QAction*>(QStringLiteral("sim_pow"))->trigger();
        w = existing_window<power_exp_pan>();
        QVERIFY(w);
        QVERIFY(child<QRadioButton>(QStringLiteral("opt_view_0"))->isChecked());
    }

    void bounds_rounding_data()
    {
        QTest::addColumn<double>("max_in");
        QTest::addColumn<double>("min_in");
        QTest::addColumn<double>("max_out");
        QTest::addColumn<double>("min_out");
        // Mantissa of "0.00e+00", then 2, 5 or 10 times its decade.
        QTest::newRow("3.7 -> 3.70e+00 -> 5") << 3.7 << 0.0 << 5.0 << 0.0;
        QTest::newRow("0.03 -> 3.00e-02 -> 0.05") << 0.03 << 0.0 << 0.05 << 0.0;
        QTest::newRow("730 -> 7.30e+02 -> 1000") << 730.0 << 0.0 << 1000.0 << 0.0;
        QTest::newRow("20.04 -> 2.00e+01 -> 20") << 20.04 << 0.0 << 20.0 << 0.0;
        QTest::newRow("123.4 -> 1.23e+02 -> 200") << 123.4 << 0.0 << 200.0 << 0.0;
        QTest::newRow("4.2 -> 5") << 4.2 << 0.0 << 5.0 << 0.0;
        QTest::newRow("0.731 -> 7.31e-01 -> 1") << 0.731 << 0.0 << 1.0 << 0.0;
        QTest::newRow("5.004 -> 5.00e+00 -> 5") << 5.004 << 0.0 << 5.0 << 0.0;
        QTest::newRow("5.006 -> 5.01e+00 -> 10") << 5.006 << 0.0 << 10.0 << 0.0;
        // |-2.5| > 1: max becomes 2.5, both 2.50e+00 -> 5.
        QTest::newRow("min -2.5 max 1 -> [-5, 5]") << 1.0 << -2.5 << 5.0 << -5.0;
        // |-12| > 1.5: max 12 -> 1.20e+01 -> 20.
        QTest::newRow("1.5 and -12 -> [-20, 20]") << 1.5 << -12.0 << 20.0 << -20.0;
        // |-3.7| > 0: [-3.7, 3.7] -> [-5, 5].
        QTest::newRow("all negative -> symmetric") << 0.0 << -3.7 << 5.0 << -5.0;
        // |-1| < 30: min becomes -30 -> 3.00e+01 -> -50.
        QTest::newRow("max 30 min -1 -> [-50, 50]") << 30.0 << -1.0 << 50.0 << -50.0;
        QTest::newRow("nothing written stays 0") << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void bounds_rounding()
    {
        QFETCH(double, max_in);
        QFETCH(double, min_in);
        QFETCH(double, max_out);
        QFETCH(double, min_out);
        double mx = max_in, mn = min_in;
        round_chart_bounds(mx, mn);
        QVERIFY2(std::fabs(mx - max_out) <= 1e-12 * std::max(1.0, max_out), qPrintable(QString::number(mx)));
        QVERIFY2(std::fabs(mn - min_out) <= 1e-12 * std::max(1.0, -min_out), qPrintable(QString::number(mn)));
    }

    void temperature_after_a_power_run_shows_no_power_values()
    {
        // External panels: "Puissance" puts the battery power in column 1, a run fills it (all 55.56 W,
        // bounds [0, 100]). "Température" gives column 1 the panel temperature: its cells and its curve
        // are empty until the next run, which fills them; "Puissance" again brings nothing back.
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 48);
        QVERIFY(!cell(0, 1).isEmpty());
        QVERIFY(!w->chart()->curve(0).empty());
        QTest::mouseClick(button("cmd_temperature"), Qt::LeftButton);
        QCOMPARE(w->col_var(0), int16_t(35));
        for (int r = 0; r < 48; ++r)
            QCOMPARE(cell(r, 1), QString());
        QVERIFY(w->chart()->curve(0).empty());
        // No value left to bound: the bounds stay.
        QCOMPARE(w->chart_max(), 100.0);
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        QCOMPARE(cell(0, 1), QString());
        QTest::mouseClick(button("cmd_temperature"), Qt::LeftButton);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QVERIFY(!cell(0, 1).isEmpty());
        QVERIFY(!w->chart()->curve(0).empty());
        QVERIFY(messages.isEmpty());
    }

    void default_span_battery_power_run_and_chart()
    {
        // Defaults: external panels, span of one period from the orbit epoch, 120 s step.
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        QCOMPARE(label(QStringLiteral("lab_titre"))->text(), QStringLiteral("Puissance"));
        QCOMPARE(w->col_var(0), int16_t(11));
        for (int i = 1; i < 6; ++i)
            QCOMPARE(w->col_var(i), int16_t(0));
        QCOMPARE(label(QStringLiteral("lab_col_0"))->text(), QString());

        const sim_control_rec clk = g_sim_control;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QVERIFY(!w->running());
        QVERIFY(button("cmd_saisir")->isEnabled());
        QVERIFY(!child<QProgressBar>(QStringLiteral("statusbar"))->isVisible());

        // Rows: every step from the start while not later than the end + 0.1 s.
        const int expected_rows = static_cast<int>(std::floor(((clk.sim_date_end - clk.sim_date_start) * 86400.0 + 0.1) / 120.0)) + 1;
        QCOMPARE(w->row_count(), expected_rows);
        // Start 13:12:00, end 14:47:59 (one period of 1/15 day from the epoch, cut to the second):
        // the step at 14:48:00 lies beyond the 0.1 s margin, so rows 13:12:00 .. 14:46:00.
        QCOMPARE(expected_rows, 48);
        QCOMPARE(grid_rows(), 49);
        QCOMPARE(cell(0, 0), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(cell(24, 0), QStringLiteral("21/03/2001 14:00:00"));  // 13:12 + 24 x 2 min
        QCOMPARE(cell(47, 0), QStringLiteral("21/03/2001 14:46:00"));  // 13:12 + 94 min
        QCOMPARE(cell(48, 0), QString());
        QVERIFY(std::fabs(g_sim_control.sim_date_current - (clk.sim_date_start + 48 * 120 / 86400.0)) < 1e-9);

        int eclipse_rows = 0;
        int charging_rows = 0;
        for (int r = 0; r < w->row_count(); ++r) {
            const double v = number(r, 1);
            QVERIFY2(std::isfinite(v), qPrintable(cell(r, 1)));
            // The default array (one cell) delivers nothing: the battery alone feeds the 50 W demand
            // through the 90 % battery -> users transfer, 50 / 0.90 = 55.555.. W.
            QCOMPARE(cell(r, 1), QStringLiteral("55,56"));
            QCOMPARE(cell(r, 2), QString());
            QVERIFY(!grey(r, 0));
            if (grey(r, 1)) {
                ++eclipse_rows;
                for (int c = 2; c <= 6; ++c)
                    QVERIFY(grey(r, c));

            } else {
                for (int c = 2; c <= 6; ++c)
                    QVERIFY(!grey(r, c));
            }
            if (v < 0.0)
                ++charging_rows;
        }
        // A low orbit at the equinox spends about a third of its period in the shadow.
        QVERIFY(eclipse_rows > 8 && eclipse_rows < 25);
        QCOMPARE(charging_rows, 0);

        // Values 55.56 only: [0, 55.56], mantissa 5.56 > 5 gives 10 x 10^1.
        QCOMPARE(w->chart_min(), 0.0);
        QCOMPARE(w->chart_max(), 100.0);

        // Chart: the value labels run from min to max by quarters; the time labels from the start
        // time to the end in tenths of the span plus 0.01 s.
        results_chart_widget* ch = w->chart();
        const char* levels[] = {"0,0e+00", "2,5e+01", "5,0e+01", "7,5e+01", "1,0e+02"};
        for (int k = 0; k < 5; ++k)
            QCOMPARE(ch->label_y(k), QString::fromLatin1(levels[k]));
        // The start label takes the start's day count with no margin: 18707.55 days is held a hair
        // below 13:12:00 in a double, which the label shows rounded to the millisecond: 13:12:00.
        QCOMPARE(conv_jj_to_str(g_sim_control.sim_date_start).right(8), QStringLiteral("13:11:59"));
        QCOMPARE(ch->label_x(0), QStringLiteral("13:12:00"));
        // Span 5759 s: tick 5 at 5 x (575.9 + 0.01) s = 2879.55 s after 13:12:00, cut to 13:59:59.
        QCOMPARE(ch->label_x(5), QStringLiteral("13:59:59"));
        QCOMPARE(ch->label_x(10), QStringLiteral("14:47:59"));

        const QImage& img = ch->image();
        QCOMPARE(img.size(), QSize(777, 353));
        // Value axis at x 50 units, drawn in the foreground colour.
        const QPoint axis = to_pixel(50, 150);
        QVERIFY(qGray(img.pixel(axis)) < 100);
        // Grey band of an eclipse row r: from x(r) to x(r + 1), x(r) = 50 + Int(700 r / 47).
        int band_row = -1;
        for (int r = 1; r <= 45 && band_row < 0; ++r)
            if (grey(r, 1) && grey(r + 1, 1))
                band_row = r;
        QVERIFY(band_row > 0);
        const double xmid = 50 + std::floor(700.0 * band_row / 47) + 7;
        int band_pixels = 0;
        for (int y = 20; y <= 230; y += 10)
            if (img.pixel(to_pixel(xmid, y)) == QColor(224, 224, 224).rgb())
                ++band_pixels;
        QVERIFY(band_pixels >= 15);
        // The blue curve of column 1: 55.56 at y = 235 - Int(55.56 x 220 / 100) = 113 units.
        int blue = 0;
        for (int x = 60; x <= 740; x += 10) {
            const QPoint at = to_pixel(x, 113);
            for (int dy = -2; dy <= 2; ++dy)
                if (img.pixel(at.x(), at.y() + dy) == qRgb(0, 0, 255)) {
                    ++blue;
                    break;
                }
        }
        QCOMPARE(blue, 69);

        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_pan_table.png"))));
        child<QRadioButton>(QStringLiteral("opt_view_1"))->setChecked(true);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_pan_chart.png"))));
        QVERIFY(img.save(shot_path(QStringLiteral("power_exp_pan_chart.bmp")), "BMP"));
        QVERIFY(messages.isEmpty());
    }

    void square_prism_face_temperatures()
    {
        set_body_panels(0);
        // An array of 40 x 20 cells, so that the faces deliver power.
        g_cel.cel_nb_series = 40.0f;
        g_cel.cel_nb_parallel = 20.0f;
        w->Form_Activate();
        QVERIFY(label(QStringLiteral("img_pan4"))->isVisible());
        QVERIFY(!label(QStringLiteral("img_pan6"))->isVisible());

        QTest::mouseClick(button("cmd_temperature"), Qt::LeftButton);
        QCOMPARE(label(QStringLiteral("lab_titre"))->text(), QStringLiteral("Température"));
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(w->col_var(p), int16_t(24));
            QCOMPARE(w->col_pan(p), int16_t(p));
            QCOMPARE(label(QStringLiteral("lab_col_%1").arg(p))->text(), QStringLiteral("Panneau %1").arg(p + 1));
        }
        QCOMPARE(w->col_var(4), int16_t(0));
        QCOMPARE(label(QStringLiteral("lab_col_4"))->text(), QString());

        // One hour at 600 s: 7 rows 00:00 .. 01:00, a grid of 16 rows.
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 21, 1, 0, 0), 600);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 7);
        QCOMPARE(grid_rows(), 16);
        const char* times[] = {"00:00:00", "00:10:00", "00:20:00", "00:30:00", "00:40:00", "00:50:00", "01:00:00"};
        for (int r = 0; r < 7; ++r)
            QCOMPARE(cell(r, 0), QStringLiteral("21/03/2001 ") + QLatin1String(times[r]));
        for (int p = 0; p < 4; ++p) {
            // The last row shows the last step's face node temperatures in degrees Celsius.
            QCOMPARE(cell(6, p + 1), QLocale().toString(g_pow_state.th_node_temp[p] - 273.15, 'f', 2));
            const double t = number(6, p + 1);
            QVERIFY2(t > -150.0 && t < 150.0, qPrintable(cell(6, p + 1)));
        }
        QCOMPARE(cell(0, 5), QString());

        // "Puissance" on the same prism: four face powers, legends Panneau 1 .. 4.
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(w->col_var(p), int16_t(23));
            QCOMPARE(label(QStringLiteral("lab_col_%1").arg(p))->text(), QStringLiteral("Panneau %1").arg(p + 1));
        }
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        int lit = 0;
        for (int r = 0; r < 7; ++r)
            for (int p = 0; p < 4; ++p)
                if (!grey(r, 1) && number(r, p + 1) > 0.0)
                    ++lit;
        QVERIFY(lit > 0);
        // The array delivers the sum of its faces: the last row against the array power of the step.
        double faces = 0.0;
        for (int p = 0; p < 4; ++p)
            faces += number(6, p + 1);
        QVERIFY(std::fabs(faces - g_pow_state.pow_array_power) <= 0.021);  // four values to 0.005
        for (int r = 0; r < 7; ++r)
            for (int p = 0; p < 4; ++p)
                if (grey(r, 1))
                    QCOMPARE(cell(r, p + 1), QStringLiteral("0,00"));  // no Sun, no albedo in the shadow
                else
                    QVERIFY(number(r, p + 1) >= 0.0);  // a panel delivers power, never takes it
        QCOMPARE(w->chart_min(), 0.0);
        QVERIFY2(is_round_bound(w->chart_max()), qPrintable(QString::number(w->chart_max())));
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_pan_prism_table.png"))));
        child<QRadioButton>(QStringLiteral("opt_view_1"))->setChecked(true);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_pan_prism_chart.png"))));
    }

    void hexagonal_prism_power_has_six_curves()
    {
        set_body_panels(1);
        w->Form_Activate();
        QVERIFY(!label(QStringLiteral("img_pan4"))->isVisible());
        QVERIFY(label(QStringLiteral("img_pan6"))->isVisible());
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        for (int p = 0; p < 6; ++p) {
            QCOMPARE(w->col_var(p), int16_t(23));
            QCOMPARE(w->col_pan(p), int16_t(p));
            QCOMPARE(label(QStringLiteral("lab_col_%1").arg(p))->text(), QStringLiteral("Panneau %1").arg(p + 1));
        }
    }

    void cylinder_temperature_maximum_above_minimum()
    {
        set_body_panels(2);
        QTest::mouseClick(button("cmd_temperature"), Qt::LeftButton);
        QCOMPARE(w->col_var(0), int16_t(23));
        QCOMPARE(w->col_var(1), int16_t(24));
        QCOMPARE(label(QStringLiteral("lab_col_0"))->text(), QStringLiteral("Maximum"));
        QCOMPARE(label(QStringLiteral("lab_col_1"))->text(), QStringLiteral("Minimum"));
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 21, 1, 0, 0), 600);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 7);
        for (int r = 0; r < 7; ++r)
            QVERIFY(number(r, 1) >= number(r, 2));  // hottest sector at or above the coldest
        // Last row: the extremes of the 36 sector nodes of the last step.
        const double* nodes = g_pow_state.th_node_temp;
        QCOMPARE(cell(6, 1), QLocale().toString(*std::max_element(nodes, nodes + 36) - 273.15, 'f', 2));
        QCOMPARE(cell(6, 2), QLocale().toString(*std::min_element(nodes, nodes + 36) - 273.15, 'f', 2));

        // Battery power on the cylinder as on external panels.
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        QCOMPARE(w->col_var(0), int16_t(11));
        QCOMPARE(w->col_var(1), int16_t(0));
        QCOMPARE(label(QStringLiteral("lab_col_1"))->text(), QString());
    }

    void external_panel_temperature()
    {
        QTest::mouseClick(button("cmd_temperature"), Qt::LeftButton);
        QCOMPARE(w->col_var(0), int16_t(35));
        QCOMPARE(label(QStringLiteral("lab_col_0"))->text(), QString());
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 21, 1, 0, 0), 600);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 7);
        // Panel node 0 of the external-panel thermal model, in degrees Celsius.
        QCOMPARE(cell(6, 1), QLocale().toString(g_pow_state.th_node_temp[0] - 273.15, 'f', 2));
    }

    void start_on_the_thermal_data_day_is_refused()
    {
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        // Midnight of th_date_init (1 January 1999) is not later than it.
        g_sim_control.sim_date_start = g_thex.th_date_init;
        g_sim_control.sim_date_end = g_thex.th_date_init + 1.0 / 24;
        g_sim_control.sim_date_current = 123.0;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Attention, la date initiale des panneaux (données thermiques) "
                                                  "est postérieure à la date courante"));
        QCOMPARE(messages[0].icon, msg_icon::none);
        QCOMPARE(messages[0].buttons, msg_buttons::ok);
        QCOMPARE(messages[0].title, QStringLiteral("VESKAN"));
        QCOMPARE(w->row_count(), 0);
        QCOMPARE(g_sim_control.sim_date_current, 123.0);
        QCOMPARE(grid_rows(), 30);

        // One second later the same day runs: 1 h at 1800 s gives 3 rows.
        g_sim_control.sim_date_start = g_thex.th_date_init + 1.0 / 86400;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24;
        g_sim_control.sim_step = 1800;
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(w->row_count(), 3);
        QCOMPARE(cell(0, 0), QStringLiteral("01/01/1999 00:00:01"));
    }

    void start_after_end_computes_no_row()
    {
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 21, 1, 0, 0), 600);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        const QImage before = w->chart()->image().copy();
        const QString label_before = w->chart()->label_y(4);

        set_span(date(2001, 3, 21, 2, 0, 0), date(2001, 3, 21, 1, 0, 0), 600);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 0);
        QCOMPARE(grid_rows(), 16);
        QCOMPARE(cell(0, 0), QString());
        QCOMPARE(w->chart_max(), 0.0);
        QCOMPARE(w->chart_min(), 0.0);
        QVERIFY(w->chart()->image() == before);  // equal bounds leave the chart as it was
        QCOMPARE(w->chart()->label_y(4), label_before);
    }

    void zero_length_span_takes_one_step_at_full_progress()
    {
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 21, 0, 0, 0), 600);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 1);
        QCOMPARE(child<QProgressBar>(QStringLiteral("statusbar"))->value(), 100);
        QCOMPARE(label(QStringLiteral("lab_status"))->text(), QStringLiteral("100,0 %"));
    }

    void quit_during_a_run_unloads_after_the_step()
    {
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 22, 0, 0, 0), 60);
        QMetaObject::invokeMethod(button("cmd_quit"), "click", Qt::QueuedConnection);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QVERIFY(sim_owner() == nullptr);
        // The clock stopped one step past the only row.
        QVERIFY(std::fabs(g_sim_control.sim_date_current - (conv_date_to_jj(date(2001, 3, 21, 0, 1, 0)))) < 1e-9);
        open_window();
    }

    void clock_owned_by_another_run_holds_back()
    {
        QTest::mouseClick(button("cmd_puissance"), Qt::LeftButton);
        set_span(date(2001, 3, 21, 0, 0, 0), date(2001, 3, 21, 1, 0, 0), 600);
        g_sim_control.sim_date_current = 5.0;
        QVERIFY(acquire_sim_owner(&messages));
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 0);
        QCOMPARE(g_sim_control.sim_date_current, 5.0);
        // The user is told why nothing starts.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Un calcul est en cours : rien ne peut être modifié ni lancé "
                                                  "avant sa fin. Pour l'arrêter, cliquez sur « Interrompre » dans "
                                                  "la fenêtre du calcul."));
        QCOMPARE(messages[0].icon, msg_icon::exclamation);
        release_sim_owner(&messages);
        QTest::mouseClick(button("cmd_saisir"), Qt::LeftButton);
        QCOMPARE(w->row_count(), 7);
    }
};

QTEST_MAIN(power_exp_pan_uitest)
#include "power_exp_pan_uitest.moc"
