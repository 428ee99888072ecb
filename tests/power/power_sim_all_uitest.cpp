// Live power simulation window: load, clock buttons and tick, start refusal,
// the power-flow diagram and battery gauges, and the 3D view under Mesa.

#include "common/message.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_flow_widget.h"
#include "orbit/orb_records.h"
#include "power/power_records.h"
#include "power/power_sim_all_window.h"
#include "power/power_view3d_widget.h"
#include "power/sim_clock.h"
#include "support/message_capture.h"
#include "support/shot_path.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <cmath>

namespace {

// 5 April 2002 10:30:00 as a day count: 52 years from 1950 with 13 leap days
// (1952 .. 2000) = 18993 days, + 31 + 28 + 31 + 4 = 19087, + 10.5 h / 24 = 0.4375.
constexpr double april_5_2002_1030 = 19087.4375;

}  // namespace

class power_sim_all_uitest : public QObject {
    Q_OBJECT

    QPointer<power_sim_all> w;
    message_capture messages;

    QLabel* label(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name)); }
    QWidget* widget(const char* name) const { return w->findChild<QWidget*>(QString::fromLatin1(name)); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            w->Timer_sim_pwr_Timer();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.start();
    }

    void init()
    {
        set_model_defaults();
        g_sim_control.sim_date_current = 0.0;  // as left by program start
        messages.clear();
        w = window_instance<power_sim_all>();
        // The tests drive the clock themselves.
        w->Timer_sim_pwr->stop();
        w->timer_icon_bat->stop();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void cleanup()
    {
        unload_window<power_sim_all>();
        QVERIFY(w.isNull());
    }

    void load_shows_the_initial_panel()
    {
        QCOMPARE(w->objectName(), QStringLiteral("power_sim_all"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Simulation du sous-système complet"));
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        QCOMPARE(w->Timer_sim_pwr->interval(), 50);
        QCOMPARE(w->timer_icon_bat->interval(), 500);
        QCOMPARE(w->view3d()->objectName(), QStringLiteral("Pict_visu3d"));
        QCOMPARE(w->view3d()->size(), QSize(444, 444));

        // control, tooltip, initial text
        const struct { const char* name; const char* tip; const char* text; } labels[] = {
            {"lab_pgs", "Puissance fournie par les panneaux", "00.00 "},
            {"lab_pbat", "Puissance fournie par la batterie", "00.00 "},
            {"lab_pava", "Puissance disponible", "00.00 "},
            {"lab_exc", "Excès de puissance dissipée", "00.00 "},
            {"lab_puse", "Puissance utile", "0.00 "},
            {"lab_pgs_diss", "Dissipation au transfert GS/CU", "0.00 "},
            {"lab_pbat_diss", "Dissipation au transfert BAT/CU", "0.00 "},
            {"lab_diss_charge", "Dissipation de recharge batterie", "0.00 "},
            {"lab_disscu", "Dissipation charge utile", "0.00 "},
            {"lab_state", "", "Décharge..."},
            {"lab_chargemeter", "", "OFF"},
            {"lab_voltmeter", "", "OFF"},
            {"lab_ammeter", "", "OFF"},
            {"lab_chtime0", "", "Temps de charge"},
            {"lab_distime0", "", "Temps de décharge"},
            {"lab_chtime", "", "00:00:00"},
            {"lab_distime", "", "00:00:00"},
            {"lab_cdate", "", "29/03/2002"},
            {"lab_chour", "", "00:00:00"},
        };
        for (const auto& l : labels) {
            QLabel* lab = label(l.name);
            QVERIFY2(lab != nullptr, l.name);
            QCOMPARE(lab->text(), QString::fromUtf8(l.text));
            QCOMPARE(lab->toolTip(), QString::fromUtf8(l.tip));
        }
        const struct { const char* name; const char* tip; } buttons[] = {
            {"cmd_lance", "Lancement simulation"},
            {"cmd_pause", "Pause simulation"},
            {"cmd_stop", "Arrêt et initialisation simulation à la date de départ"},
        };
        for (const auto& b : buttons) {
            auto* tb = w->findChild<QToolButton*>(QString::fromLatin1(b.name));
            QVERIFY2(tb != nullptr, b.name);
            QCOMPARE(tb->toolTip(), QString::fromUtf8(b.tip));
        }
        auto* quit = w->findChild<QPushButton*>(QStringLiteral("cmd_quit"));
        QVERIFY(quit != nullptr);
        QCOMPARE(quit->text(), QStringLiteral("Quitter"));
        const char* headings[] = {"Générateur solaire", "Batterie", "Dissipateur", "Puissance (W)",
                                  "Dissipation (W)", "VOLT", "AMP"};
        for (int k = 0; k < 7; ++k)
            QCOMPARE(label(QStringLiteral("z_lbl_%1").arg(k).toLatin1().constData())->text(),
                     QString::fromUtf8(headings[k]));
        for (const char* name : {"img_volt_0", "img_volt_3", "img_amp_0", "img_amp_3", "pict_bat",
                                 "pict_chargemeter", "img_pan_eclipse", "fl_gs", "fl_charge",
                                 "fl_decharge", "fl_shunt", "z_pict", "z_frm"})
            QVERIFY2(widget(name) != nullptr, name);
    }

    void start_pause_stop_drive_the_clock()
    {
        g_sim_control.sim_date_start = april_5_2002_1030;
        g_sim_control.sim_step = 120;

        // Stopped, current date different from the start: one tick re-initialises.
        ticks(1);
        QCOMPARE(g_sim_control.sim_date_current, april_5_2002_1030);
        QCOMPARE(label("lab_cdate")->text(), QStringLiteral(" 05/04/2002"));
        QCOMPARE(label("lab_chour")->text(), QStringLiteral(" 10:30:00"));
        // Stopped at the start date: ticks change nothing.
        ticks(25);
        QCOMPARE(g_sim_control.sim_date_current, april_5_2002_1030);

        // Start: the first step comes when the sub-tick is next 0; after a
        // whole cycle of 20 ticks (1000 / 50) the date has moved one step.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmd_lance")), Qt::LeftButton);
        QCOMPARE(g_sim_control.sim_state, int16_t(2));
        while (w->sim_subtick() != 0)
            ticks(1);
        ticks(1);
        QCOMPARE(g_sim_control.sim_date_current, april_5_2002_1030 + 120.0 / 86400.0);
        QCOMPARE(label("lab_chour")->text(), QStringLiteral(" 10:32:00"));
        ticks(20);  // one cycle: exactly one more step of 120 s
        QCOMPARE(label("lab_chour")->text(), QStringLiteral(" 10:34:00"));
        QCOMPARE(w->sim_subtick(), int16_t(1));

        // Pause: the date stays, the sub-tick keeps counting.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmd_pause")), Qt::LeftButton);
        QCOMPARE(g_sim_control.sim_state, int16_t(0));
        const double paused_at = g_sim_control.sim_date_current;
        ticks(40);
        QCOMPARE(g_sim_control.sim_date_current, paused_at);
        QCOMPARE(w->sim_subtick(), int16_t(1));
        // Resume continues from the paused date.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmd_lance")), Qt::LeftButton);
        ticks(20);
        QCOMPARE(label("lab_chour")->text(), QStringLiteral(" 10:36:00"));

        // Stop: the next tick goes back to the start date.
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmd_stop")), Qt::LeftButton);
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        ticks(1);
        QCOMPARE(g_sim_control.sim_date_current, april_5_2002_1030);
        QCOMPARE(label("lab_chour")->text(), QStringLiteral(" 10:30:00"));
        QCOMPARE(label("lab_distime")->text(), QStringLiteral("00:02:00"));  // the step at the start date

        // The run goes on past the end date.
        g_sim_control.sim_date_end = april_5_2002_1030;
        w->cmd_lance_Click();
        ticks(40);
        QVERIFY(g_sim_control.sim_date_current > g_sim_control.sim_date_end);
        QVERIFY(messages.isEmpty());
    }

    void the_clock_shows_the_start_up_start_on_its_second()
    {
        // The start-up start, 21/03/2001 13:12:00, is held a hair below that second (18707.55 days
        // in a double): cut to the second it would read 13:11:59; the clock shows 13:12:00.
        QCOMPARE(conv_jj_to_str(g_sim_control.sim_date_start), QStringLiteral("21/03/2001 13:11:59"));
        ticks(1);
        QCOMPARE(g_sim_control.sim_date_current, g_sim_control.sim_date_start);
        QCOMPARE(label("lab_cdate")->text(), QStringLiteral(" 21/03/2001"));
        QCOMPARE(label("lab_chour")->text(), QStringLiteral(" 13:12:00"));
    }

    void environment_follows_the_sub_steps()
    {
        // Circular default orbit: the satellite turns at a uniform rate, so the
        // angle swept from the step's position is proportional to the time.
        // With a 120 s step and 20 ticks per cycle, sub-tick k recomputes the
        // environment at +6 k s: k / 20 of the angle swept in one whole step.
        QCOMPARE(g_orb.orb_eccentricity, 0.0);
        g_sim_control.sim_date_start = april_5_2002_1030;
        g_sim_control.sim_step = 120;
        ticks(1);
        w->cmd_lance_Click();
        while (w->sim_subtick() != 0)
            ticks(1);
        auto pos = [] { return std::array<double, 3>{g_orb_state.orb_pos[0], g_orb_state.orb_pos[1],
                                                     g_orb_state.orb_pos[2]}; };
        auto angle = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
            const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
            const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
            return std::acos(std::min(1.0, dot / (na * nb)));
        };
        ticks(1);  // sub-tick 0: the step, environment at the step's date
        const double step_date = g_sim_control.sim_date_current;
        const auto p0 = pos();
        std::array<double, 20> swept{};
        for (int k = 1; k < 20; ++k) {
            ticks(1);
            QCOMPARE(g_sim_control.sim_date_current, step_date);  // the date moves only once per cycle
            swept[k] = angle(p0, pos());
        }
        ticks(1);  // the next step, 120 s later
        QCOMPARE(g_sim_control.sim_date_current, step_date + 120.0 / 86400.0);
        const double whole = angle(p0, pos());
        QVERIFY(whole > 0.0);
        for (int k = 1; k < 20; ++k)
            QVERIFY2(std::abs(swept[k] - whole * k / 20.0) < 1e-6 * whole,
                     qPrintable(QStringLiteral("sub-tick %1").arg(k)));

        // Paused: the environment is no longer recomputed between ticks.
        w->cmd_pause_Click();
        ticks(3);
        const auto frozen = pos();
        ticks(10);
        QCOMPARE(pos(), frozen);
    }

    void activation_stops_the_run()
    {
        g_sim_control.sim_date_start = april_5_2002_1030;
        ticks(1);
        w->cmd_lance_Click();
        ticks(7);
        w->Form_Activate();
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        QCOMPARE(w->sim_subtick(), int16_t(0));
    }

    void activation_from_another_window_only()
    {
        g_sim_control.sim_date_start = april_5_2002_1030;
        ticks(1);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // A message box over the window closes: the run goes on.
        w->cmd_lance_Click();
        QTimer::singleShot(300, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        QMessageBox::information(w, QStringLiteral("VESKAN"), QStringLiteral("x"));
        w->activateWindow();  // what the window manager does when the box goes
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(g_sim_control.sim_state, int16_t(2));

        // Coming back from another window of the program stops the run.
        QWidget other;
        other.setObjectName(QStringLiteral("other_window"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        QCOMPARE(w->sim_subtick(), int16_t(0));
    }

    void real_time_mode_follows_the_utc_clock()
    {
        // Day count of the UTC clock from Qt's own calendar: seconds since
        // 1950-01-01 00:00 UTC / 86400, milliseconds dropped.
        auto utc_jj = [] {
            const QDateTime epoch(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC);
            return static_cast<double>(epoch.secsTo(QDateTime::currentDateTimeUtc())) / 86400.0;
        };
        g_sim_control.sim_realtime = -1;
        g_sim_control.sim_step = 1;
        // Stopped: every tick re-initialises at the clock (it differs from the start).
        const double before = utc_jj();
        ticks(1);
        const double after = utc_jj();
        QVERIFY(g_sim_control.sim_date_current >= before - 1e-9);
        QVERIFY(g_sim_control.sim_date_current <= after + 1e-9);
        const double seconds = g_sim_control.sim_date_current * 86400.0;
        QVERIFY(std::abs(seconds - std::round(seconds)) < 1e-3);  // a whole second
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        // Running: the date jumps to the clock once per cycle.
        w->cmd_lance_Click();
        g_sim_control.sim_date_current = 0.0;
        while (w->sim_subtick() != 0)
            ticks(1);
        ticks(1);
        QVERIFY(std::abs(g_sim_control.sim_date_current - utc_jj()) * 86400.0 <= 1.0);
    }

    void held_while_another_run_owns_the_clock()
    {
        int batch_run = 0;
        g_sim_control.sim_date_start = april_5_2002_1030;
        g_sim_control.sim_date_current = 123.0;  // what a batch run is doing
        QVERIFY(acquire_sim_owner(&batch_run));
        ticks(3);  // stopped, dates differ, but the clock is not ours
        QCOMPARE(g_sim_control.sim_date_current, 123.0);
        g_sim_control.sim_state = 2;
        ticks(40);
        QCOMPARE(g_sim_control.sim_date_current, 123.0);
        release_sim_owner(&batch_run);
        g_sim_control.sim_state = 1;
        ticks(1);
        QCOMPARE(g_sim_control.sim_date_current, april_5_2002_1030);
        QCOMPARE(sim_owner(), nullptr);  // the tick gives the clock back
    }

    void a_tick_never_runs_inside_itself()
    {
        // A tick yields to the event loop first; a second tick delivered there
        // is dropped, so one call advances the sub-tick by one.
        const int16_t before = w->sim_subtick();
        QTimer::singleShot(0, w, [this] { w->Timer_sim_pwr_Timer(); });
        w->Timer_sim_pwr_Timer();
        QCOMPARE(int(w->sim_subtick()), (before + 1) % 20);
    }

    void start_refused_before_the_thermal_data()
    {
        // th_date_init is 1 January 1999, the whole day count 17897.
        QCOMPARE(g_thex.th_date_init, int32_t(17897));
        // start date, accepted
        const struct { double start; bool accepted; } rows[] = {
            {17897.0, false},   // the same day at midnight
            {17000.0, false},   // earlier
            {17897.25, true},   // 06:00 that day
            {19087.4375, true},
        };
        for (const auto& r : rows) {
            messages.clear();
            g_sim_control.sim_state = 1;
            g_sim_control.sim_date_start = r.start;
            QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmd_lance")), Qt::LeftButton);
            if (r.accepted) {
                QCOMPARE(g_sim_control.sim_state, int16_t(2));
                QVERIFY(messages.isEmpty());
            } else {
                QCOMPARE(g_sim_control.sim_state, int16_t(1));
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages[0].text,
                         QStringLiteral("Attention, la date initiale des panneaux (données thermiques) est "
                                        "postérieure à la date courante"));
                QCOMPARE(messages[0].icon, msg_icon::none);
                QCOMPARE(messages[0].buttons, msg_buttons::ok);
                QCOMPARE(messages[0].title, QStringLiteral("VESKAN"));
            }
        }
    }

    void defaults_discharge_the_battery_at_55_56_w()
    {
        // Start-up defaults: at the orbit epoch the array delivers nothing, so
        // the battery alone feeds the 50 W demand through the 90 % battery ->
        // users transfer: 50 / 0.90 = 55.555... W, shown "55,56 ".
        ticks(1);
        QCOMPARE(g_sim_control.sim_date_current, g_sim_control.sim_date_start);
        QCOMPARE(label("lab_pgs")->text(), QStringLiteral("0,00 "));
        QCOMPARE(label("lab_pbat")->text(), QStringLiteral("55,56 "));
        QVERIFY(widget("fl_decharge")->isVisible());
        QVERIFY(!widget("fl_charge")->isVisible());
        QVERIFY(widget("lab_pbat_diss")->isVisible());
        QVERIFY(!widget("lab_diss_charge")->isVisible());
        QCOMPARE(widget("img_pan_eclipse")->isVisible(), g_env_state.env_eclipse == -1);
        QVERIFY(!widget("fl_gs")->isVisible());
        // Battery -> users loss: 10 % of 55.556 W = 5.56 W; the users get 50 W.
        QCOMPARE(label("lab_pbat_diss")->text(), QStringLiteral("5,56 "));
        QCOMPARE(label("lab_puse")->text(), QStringLiteral("50,00 "));
        // No surplus: the dissipator is off and the balance labels are red.
        QVERIFY(!widget("fl_shunt")->isVisible());
        QCOMPARE(label("lab_exc")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // Full battery at the start; the first step counts the start current (a
        // rate of 1e-6 per hour, a charge) into it, so q stays 1:
        // y = 7 - floor((q - 1) x 100) = 7, the label 100.0 %.
        QCOMPARE(g_pow_state.bat_soc, 1.0);
        QCOMPARE(w->findChild<chargemeter_widget*>(QStringLiteral("pict_chargemeter"))->bar_top(), 7);
        QCOMPARE(label("lab_chargemeter")->text(), QStringLiteral("100,0 %"));
        QCOMPARE(w->bat_icon_state(), int16_t(1));
        // Still discharging at the same power a few steps into the run.
        w->cmd_lance_Click();
        ticks(60);
        QCOMPARE(label("lab_pbat")->text(), QStringLiteral("55,56 "));
        QVERIFY(g_pow_state.bat_soc < 1.0);
    }

    void diagram_and_gauge_rules()
    {
        pow_state_rec& ps = g_pow_state;
        g_bat.bat_cells_series = 10;
        g_bat.bat_cells_parallel = 1;
        g_bat.bat_capacity_nom = 10.0f;
        auto* meter = w->findChild<chargemeter_widget*>(QStringLiteral("pict_chargemeter"));

        // bat_power, soc -> icon state, charge arrow, discharge arrow, battery loss label
        const struct { double power; double soc; int icon; bool charge; bool discharge; bool bat_loss; } rows[] = {
            {-0.004, 0.5, 7, false, true, true},   // rounds to 0.00: discharge in the diagram, charging icon
            {-2.0, 0.5, 7, true, false, false},
            {0.0, 1.0, 8, false, false, false},
            {10.0, 0.9, 1, false, true, true},
            {10.0, 0.65, 2, false, true, true},
            {10.0, 0.4, 3, false, true, true},
            {10.0, 0.15, 4, false, true, true},
            {10.0, 0.01, 5, false, true, true},
            {10.0, 0.0, 6, false, true, true},
        };
        for (const auto& r : rows) {
            ps.bat_power = r.power;
            ps.bat_soc = r.soc;
            w->update_panels();
            QCOMPARE(int(w->bat_icon_state()), r.icon);
            QCOMPARE(widget("fl_charge")->isVisible(), r.charge);
            QCOMPARE(widget("fl_decharge")->isVisible(), r.discharge);
            QCOMPARE(widget("lab_pbat_diss")->isVisible(), r.bat_loss);
            QCOMPARE(widget("lab_diss_charge")->isVisible(), !r.bat_loss);
        }

        // Neither charging nor discharging: ammeter digits 00.01, meters OFF, "Attente...".
        ps.bat_power = 0.0;
        w->update_panels();
        w->timer_icon_bat_Timer();
        QCOMPARE(label("lab_state")->text(), QStringLiteral("Attente..."));
        QCOMPARE(label("lab_voltmeter")->text(), QStringLiteral("OFF"));
        QCOMPARE(label("lab_ammeter")->text(), QStringLiteral("OFF"));
        const int amp_001[4] = {0, 0, 0, 1};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(w->meter_digit(false, k), amp_001[k]);

        // Empty battery blinks "Déchargée".
        ps.bat_power = 5.0;
        ps.bat_soc = 0.0;
        w->update_panels();
        w->timer_icon_bat_Timer();
        QCOMPARE(label("lab_state")->text(), QStringLiteral("Déchargée"));
        const bool shown = widget("pict_bat")->isVisible();
        w->timer_icon_bat_Timer();
        QCOMPARE(widget("pict_bat")->isVisible(), !shown);

        // Surplus: 0.005 W is still "no surplus", 0.006 W shows the dissipator.
        const struct { double excess; bool shunt; const char* text; } surplus[] = {
            {0.005, false, "0,00 "}, {0.006, true, "0,01 "}, {12.345, true, "12,35 "}};
        for (const auto& s : surplus) {
            ps.pow_excess_power = s.excess;
            w->update_powflow();
            QCOMPARE(widget("fl_shunt")->isVisible(), s.shunt);
            QCOMPARE(label("lab_exc")->text(), QString::fromLatin1(s.text));
            QCOMPARE(label("lab_puse")->palette().color(QPalette::WindowText),
                     s.shunt ? QColor(0, 0, 0) : QColor(255, 0, 0));
        }
        // Available power uses the demand of the current lighting: 50 + 12.345.
        g_gst.gst_power_demand[0] = 50.0f;
        g_gst.gst_power_demand[1] = 40.0f;
        g_env_state.env_eclipse = 0;
        w->update_powflow();
        QCOMPARE(label("lab_pava")->text(), QStringLiteral("62,35 "));
        g_env_state.env_eclipse = -1;
        w->update_powflow();
        QCOMPARE(label("lab_pava")->text(), QStringLiteral("52,35 "));

        // Charge meter: y = 7 - floor((q - 1) x 100) held in 7 .. 107.
        const struct { double q; int y; const char* text; } charge[] = {
            {1.0, 7, "100,0 %"}, {0.5, 57, "50,0 %"}, {0.0, 107, "0,0 %"},
            {0.625, 45, "62,5 %"},  // 7 - floor(-37.5) = 7 + 38
            {1.2, 7, "120,0 %"}, {-0.1, 107, "-10,0 %"}};
        for (const auto& c : charge) {
            w->draw_chargemeter(c.q);
            QCOMPARE(meter->bar_top(), c.y);
            QCOMPARE(label("lab_chargemeter")->text(), QString::fromUtf8(c.text));
        }

        // Digits: "00.00" of the value, separator skipped; out of range held at the ends.
        const struct { double v; int d[4]; } digits[] = {
            {7.5, {0, 7, 5, 0}}, {12.345, {1, 2, 3, 5}}, {99.994, {9, 9, 9, 9}},
            {150.0, {9, 9, 9, 9}}, {-3.0, {0, 0, 0, 0}}};
        for (const auto& d : digits) {
            w->show_volt_digits(d.v);
            for (int k = 0; k < 4; ++k)
                QCOMPARE(w->meter_digit(true, k), d.d[k]);
        }

        // Durations: 3725 s = 1 h 2 min 5 s; 10 h and more keep counting hours.
        const struct { int32_t s; const char* text; } durations[] = {
            {0, "00:00:00"}, {3725, "01:02:05"}, {35999, "09:59:59"}, {90061, "25:01:01"}};
        for (const auto& d : durations) {
            w->show_duration(label("lab_chtime"), d.s);
            QCOMPARE(label("lab_chtime")->text(), QString::fromLatin1(d.text));
        }

        // C-rate of the ammeter label while discharging: 2.5 A / 10 Ah.
        ps.bat_power = 5.0;
        ps.bat_soc = 0.5;
        ps.bat_cell_current = 2.5;
        w->update_bat_display();
        QCOMPARE(label("lab_ammeter")->text(), QStringLiteral("0,25C"));
    }

    void view3d_renders_the_earth()
    {
        // No satellite box (a zero body height), so the centre shows the Earth.
        g_pan_geometry.pan_body_height = 0.0f;
        ticks(1);
        const QImage img = w->view3d()->grabFramebuffer();
        QCOMPARE(img.size(), QSize(444, 444));
        QVERIFY(w->view3d()->textures_ready());
        const QColor clear(0, 0, 51);  // (0, 0, 0.2) of 255
        const QColor corner = img.pixelColor(2, 2);
        QVERIFY(std::abs(corner.red() - clear.red()) <= 1);
        QVERIFY(std::abs(corner.green() - clear.green()) <= 1);
        QVERIFY(std::abs(corner.blue() - clear.blue()) <= 1);
        const QColor centre = img.pixelColor(222, 222);
        QVERIFY2(centre != corner, "the centre of the view shows the Earth");
        // The Earth disk has a radius of one unit of the 8-unit square: 55.5 px.
        // Just inside it is Earth, just outside it is the background.
        QVERIFY(img.pixelColor(222, 222 - 50) != corner);
        QVERIFY(img.pixelColor(222, 222 - 62) == corner || img.pixelColor(222, 222 - 62).blue() > 40);
    }

    void left_drag_orbits_the_camera()
    {
        power_view3d_widget* v = w->view3d();
        QCOMPARE(v->eye()[0], 16.0f);
        // Right-button drags do nothing.
        QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, QPoint(222, 222));
        QCOMPARE(v->cursor().shape(), Qt::ArrowCursor);
        QMouseEvent rmove(QEvent::MouseMove, QPointF(333, 222), v->mapToGlobal(QPointF(333, 222)),
                          Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(v, &rmove);
        QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, QPoint(333, 222));
        QCOMPARE(v->eye()[0], 16.0f);

        // Left press at the centre pixel (user scale 0, 0), drag a quarter of
        // the width to the right: x = 90, azimuth 90 / 50 = 1.8 rad;
        // eye = 16 (cos 1.8, 0, sin 1.8) = (-3.635234, 0, 15.581562).
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(222, 222));
        QCOMPARE(v->cursor().shape(), Qt::BitmapCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(333, 222), v->mapToGlobal(QPointF(333, 222)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        QVERIFY(std::abs(v->azimuth() - 1.8) < 1e-6);
        QVERIFY(std::abs(v->eye()[0] - (-3.635234)) < 1e-4);
        QVERIFY(std::abs(v->eye()[1]) < 1e-6);
        QVERIFY(std::abs(v->eye()[2] - 15.581562) < 1e-4);
        // Dragging down by 111 px = 45 units raises the camera 0.9 rad, twice:
        // 1.8 rad is held at pi/2, the eye on the pole axis at 16.
        for (int y : {333, 443}) {
            QMouseEvent down(QEvent::MouseMove, QPointF(333, y), v->mapToGlobal(QPointF(333, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v, &down);
        }
        QCOMPARE(v->elevation(), 3.14159265358979 / 2.0);
        QVERIFY(std::abs(v->eye()[1] - 16.0f) < 1e-5);
        // Azimuth wrap: 1.8 + 5 = 6.8 rad > 2 pi -> 0.51681469282042 rad.
        QMouseEvent right(QEvent::MouseMove, QPointF(333 + 308.3333, 443),
                          v->mapToGlobal(QPointF(333 + 308.3333, 443)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &right);
        QVERIFY(std::abs(v->azimuth() - (1.8 + 5.0 - 6.28318530717958)) < 1e-4);
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(333, 443));
        QCOMPARE(v->cursor().shape(), Qt::ArrowCursor);
    }

    void zero_body_width_or_height_draws_no_box()
    {
        ticks(1);
        const struct { float width, height; } rows[] = {{0.4f, 0.0f}, {0.0f, 0.8f}, {0.0f, 0.0f}};
        for (const auto& r : rows) {
            g_pan_geometry.pan_body_width = r.width;
            g_pan_geometry.pan_body_height = r.height;
            const view3d_scene s = compute_view3d_scene(g_sim_control.sim_date_current);
            QVERIFY(!s.sat_visible);
            QVERIFY(std::isfinite(s.sat[0]) && std::isfinite(s.sat[1]) && std::isfinite(s.sat[2]));
            const QImage img = w->view3d()->grabFramebuffer();
            QVERIFY(!img.isNull());
        }
        // The view reads the shared state without changing the Sun position.
        g_orb_state.sun_pos[0] = 1.0;
        g_orb_state.sun_pos[1] = 2.0;
        g_orb_state.sun_pos[2] = 3.0;
        compute_view3d_scene(g_sim_control.sim_date_current);
        QCOMPARE(g_orb_state.sun_pos[0], 1.0);
        QCOMPARE(g_orb_state.sun_pos[2], 3.0);
        // A body twice as wide as high: a 2 x 2 x 1 box; equal sides: a cube.
        g_pan_geometry.pan_body_width = 1.6f;
        g_pan_geometry.pan_body_height = 0.8f;
        QCOMPARE(compute_view3d_scene(g_sim_control.sim_date_current).box_w, 2.0);
        g_pan_geometry.pan_body_width = 0.8f;
        QCOMPARE(compute_view3d_scene(g_sim_control.sim_date_current).box_w, 1.0);
    }

    void closing_during_a_tick_is_safe()
    {
        g_sim_control.sim_date_start = april_5_2002_1030;
        ticks(1);
        w->cmd_lance_Click();
        // "Quitter" is clicked while the tick yields to the event loop.
        QTimer::singleShot(0, w, [this] {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_quit")), Qt::LeftButton);
        });
        w->Timer_sim_pwr_Timer();
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        QTRY_VERIFY(w.isNull());
        // The next opening loads a fresh window.
        w = window_instance<power_sim_all>();
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        w->Timer_sim_pwr->stop();
        w->timer_icon_bat->stop();
    }

    void screenshot_of_a_running_window()
    {
        g_sim_control.sim_date_start = april_5_2002_1030;
        ticks(1);
        w->Timer_sim_pwr->start();
        w->timer_icon_bat->start();
        w->cmd_lance_Click();
        // Raise the camera by 0.8 rad (a 40-unit drag downwards) so that the
        // satellite shows above the Earth.
        power_view3d_widget* v = w->view3d();
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(222, 222));
        QMouseEvent down(QEvent::MouseMove, QPointF(222, 222 + 98.6667), v->mapToGlobal(QPointF(222, 320.6667)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &down);
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(222, 320));
        QVERIFY(std::abs(v->elevation() - 0.8) < 1e-4);
        QTest::qWait(1500);
        w->grab().save(shot_path(QStringLiteral("power_sim_all.png")));
        const QImage scene = w->view3d()->grabFramebuffer();
        scene.save(shot_path(QStringLiteral("power_sim_all_view3d.png")));
        QVERIFY(w->view3d()->frames_drawn() > 5);
        // Space is the dark blue (0, 0, 0.2) the view clears to; the Earth, at the centre, is not.
        QCOMPARE(scene.pixelColor(2, 2), QColor(0, 0, 51));
        QCOMPARE(scene.pixelColor(scene.width() - 3, scene.height() - 3), QColor(0, 0, 51));
        QVERIFY(scene.pixelColor(scene.width() / 2, scene.height() / 2) != QColor(0, 0, 51));
    }

    void view_is_drawn_only_when_the_scene_moves()
    {
        // Stopped or paused, the 3D view shows the current date and is not drawn again until something
        // moves it; running, it is drawn on every tick at the sub-step reached.
        power_view3d_widget* v = w->view3d();
        auto ticks_with_paint = [this](int n) {
            for (int i = 0; i < n; ++i) {
                ticks(1);
                QCoreApplication::processEvents();
            }
        };
        ticks_with_paint(3);
        const int stopped = v->frames_drawn();
        ticks_with_paint(40);
        QCOMPARE(v->frames_drawn(), stopped);
        QCOMPARE(v->frame_date(), g_sim_control.sim_date_current);

        w->cmd_lance_Click();
        ticks_with_paint(40);
        QVERIFY2(v->frames_drawn() >= stopped + 39, qPrintable(QString::number(v->frames_drawn() - stopped)));

        // Paused at a sub-step: one frame at the current date, then none.
        while (w->sim_subtick() == 0)
            ticks_with_paint(1);
        w->cmd_pause_Click();
        ticks_with_paint(1);
        const int paused = v->frames_drawn();
        QCOMPARE(v->frame_date(), g_sim_control.sim_date_current);
        ticks_with_paint(40);
        QCOMPARE(v->frames_drawn(), paused);

        // A drag of the view draws it (the window and its view have a fixed size).
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(222, 222));
        QTest::mouseMove(v, QPoint(222, 260));
        QMouseEvent drag(QEvent::MouseMove, QPointF(222, 260), v->mapToGlobal(QPointF(222, 260)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &drag);
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(222, 260));
        ticks_with_paint(1);
        QVERIFY(v->frames_drawn() > paused);
        // Stopped after a run: re-initialised at the start date, drawn there once.
        w->cmd_stop_Click();
        ticks_with_paint(2);
        const int reset = v->frames_drawn();
        QCOMPARE(v->frame_date(), g_sim_control.sim_date_start);
        ticks_with_paint(40);
        QCOMPARE(v->frames_drawn(), reset);
    }
};

QTEST_MAIN(power_sim_all_uitest)
#include "power_sim_all_uitest.moc"
