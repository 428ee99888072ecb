// Power runs as a user makes them. Each row starts from the start-up values, opens the power
// configuration window as the program does, makes the user's choices there (panel option, body shape,
// cell counts typed) and closes it with "Quitter"; types the attitude into the pointing fields of the
// orbit window; then runs three days of 60 s steps as the batch windows do, each step beside the
// transcription of the power equations (tests/support/power_transcription.h), and compares at every
// step: the Sun and Earth incidence of every surface (1e-12 rad), its Earth view factor (1e-12
// relative), the panel angle (1e-12 rad), the eclipse flag, the node temperatures, the battery state
// (state of charge, cell current and voltage) and the powers (1e-9 relative).
//
// The battery regime (full, charging, discharging) follows from comparisons of the array power with the
// demand and of the state of charge with 1. Where the two runs sit on such a boundary within rounding,
// they may take different regimes; such a step is printed and counted, its battery, power and
// temperature comparisons are left out, and the transcription takes the program's state after it, so
// that the steps after it are compared from the same state. A regime difference away from a boundary
// (beyond 1e-9 relative) is a failure. The solar flux and the cell efficiencies are singles: where the
// two computations agree within 1e-9 but round to neighbouring singles at a midpoint, the transcription
// takes the program's single (power_transcription::single_of) and the run reports how often.
//
// The program's incidences are those of its own surfaces (its face tables, its panel angle), its view
// factor that of its own Earth incidence: a face that one side puts just under 90 degrees from nadir
// and the other just over it shows as a view factor of the other branch (about 0.7 % apart).

#include "attitude/att_records.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_conf_window.h"
#include "power/power.h"
#include "power/power_env.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "power_conf/power_conf_window.h"
#include "results/results_batch_loop.h"
#include "support/message_capture.h"
#include "support/power_transcription.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

enum panels { external_panels, square_prism, hexagonal_prism, cylinder };

constexpr int32_t step_s = 60;
constexpr int32_t steps_3_days = 3 * 1440;

// One kind of comparison: the worst deviation over the run in units of its tolerance, and the first
// step beyond it.
struct check {
    explicit check(const char* w) : what(w) {}

    const char* what;
    int fails = 0;
    double worst = 0.0;  // [tolerance] largest |got - want| / tolerance
    QString first;       // the first step beyond the tolerance

    // tol is absolute; the caller scales it for a relative comparison.
    void see(double got, double want, double tol, int step, const QString& where)
    {
        const double dev = std::fabs(got - want);
        const double ratio = (got == want) ? 0.0 : (std::isfinite(dev) ? dev / tol : std::numeric_limits<double>::infinity());
        worst = std::max(worst, ratio);
        if (ratio > 1.0) {
            if (fails == 0) {
                first = QStringLiteral("step %1, %2: program %3, transcription %4")
                            .arg(step)
                            .arg(where)
                            .arg(got, 0, 'g', 17)
                            .arg(want, 0, 'g', 17);
            }
            ++fails;
        }
    }
    // Relative to the larger magnitude of the two, with a floor for values near 0.
    void see_rel(double got, double want, double rel, double floor, int step, const QString& where)
    {
        see(got, want, rel * std::max({std::fabs(got), std::fabs(want), floor}), step, where);
    }
};

struct run_report {
    check sun_inc{"Sun incidence"};
    check earth_inc{"Earth incidence"};
    check view{"view factor"};
    check angle{"panel angle"};
    check eclipse{"eclipse"};
    check temp{"node temperature"};
    check battery{"battery state"};
    check power{"power"};
    check regime{"regime off a boundary"};
    int regime_steps = 0;  // steps whose battery regime differs on a boundary
    int ties = 0;          // singles rounded the other way at a midpoint, taken from the program

    check* all[9] = {&sun_inc, &earth_inc, &view, &angle, &eclipse, &temp, &battery, &power, &regime};

    bool ok() const
    {
        return std::all_of(std::begin(all), std::end(all), [](const check* c) { return c->fails == 0; });
    }
    QString text() const
    {
        QStringList parts;
        for (const check* c : all) {
            parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(c->what)).arg(c->worst, 0, 'g', 3);
        }
        QString s = QStringLiteral("worst/tolerance: ") + parts.join(QStringLiteral(", ")) +
                    QStringLiteral("; regime on a boundary: %1 steps; single-precision ties: %2").arg(regime_steps).arg(ties);
        for (const check* c : all) {
            if (c->fails > 0) {
                s += QStringLiteral("\n  %1: %2 failed comparisons, first at %3")
                         .arg(QString::fromLatin1(c->what))
                         .arg(c->fails)
                         .arg(c->first);
            }
        }
        return s;
    }
};

// Regime of a step: the array power reaching the users against the demand, the state of charge
// before the step against 1 when the step before gave no power (a discharge is counted before the
// battery can be full).
pow_tr::regime regime_of(double pa, double demand_f, double soc_before, double bat_power_before)
{
    if (static_cast<float>(pa) >= static_cast<float>(demand_f)) {
        return soc_before >= 1.0 && !(bat_power_before > 0.0) ? pow_tr::regime::full : pow_tr::regime::charging;
    }
    return pow_tr::regime::discharging;
}

// Within rounding of a regime boundary: array power at the demand, or a state of charge at 1.
bool on_boundary(double pa, double demand, double soc_before)
{
    return std::fabs(pa - demand) <= 1e-9 * std::max(std::fabs(demand), 1.0) || std::fabs(soc_before - 1.0) <= 1e-9;
}

// The program's surfaces of its configuration, in the transcription's order: its panel angle and its
// face tables.
std::vector<pow_tr::surface> program_surfaces(const pow_tr::power_transcription& tr)
{
    std::vector<pow_tr::surface> s = tr.surfaces();
    if (tr.lay == pow_tr::layout::external) {
        s[0] = {g_pow_state.pan_ext_angle, pow_tr::pi};
        s[1] = {g_pow_state.pan_ext_angle + pow_tr::pi, pow_tr::pi};
    } else if (tr.lay == pow_tr::layout::prism) {
        for (int i = 0; i < tr.face_count; ++i) {
            s[static_cast<size_t>(i)] = {g_pan_geometry.pan_face_elevation[i], g_pan_geometry.pan_face_azimuth[i]};
        }
    }
    return s;
}

// Three days of 60 s steps from the start date, the program's step and the transcription's side by
// side, compared at every step.
run_report run_and_compare()
{
    run_report rep;
    pow_exp_prepare_run();
    sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_start;
    clk.sim_date_current = start;
    pow_tr::power_transcription tr;
    tr.init();
    if (tr.lay == pow_tr::layout::prism && g_pan_geometry.pan_body_face_count != tr.face_count) {
        rep.power.see(g_pan_geometry.pan_body_face_count, tr.face_count, 0.5, 0, QStringLiteral("face count"));
    }

    for (int32_t k = 0; k < steps_3_days; ++k) {
        const double t = clk.sim_date_current;
        const double soc_before = g_pow_state.bat_soc;
        const double bat_power_before = g_pow_state.bat_power;
        run_pow_step();

        // The program's incidences and view factors of its surfaces, before the transcription's orbit
        // update rewrites the eclipse flag.
        const std::vector<pow_tr::surface> ps = program_surfaces(tr);
        const size_t n = ps.size();
        std::vector<double> p_sun(n), p_earth(n), p_view(n);
        const env_state_rec env_after = g_env_state;
        for (size_t i = 0; i < n; ++i) {
            p_sun[i] = compute_sun_incidence_angle(ps[i].theta, ps[i].phi);
            p_earth[i] = compute_earth_incidence_angle(ps[i].theta, ps[i].phi);
            p_view[i] = compute_earth_view_factor(p_earth[i] * 180.0 / pow_tr::pi);
        }
        g_env_state = env_after;
        const pow_state_rec prog = g_pow_state;

        tr.program_solar_flux = &env_after.env_solar_flux;
        tr.program_cell_eff = prog.pow_cell_eff;
        tr.step(t);
        g_env_state = env_after;

        // Geometry of the step: the transcription's incidences at its own surfaces (panel angle after
        // the drive, faces from the shape).
        const std::vector<pow_tr::surface> ts = tr.surfaces();
        for (size_t i = 0; i < n; ++i) {
            const QString where = QStringLiteral("surface %1 (%2, %3)").arg(i).arg(ts[i].theta).arg(ts[i].phi);
            rep.sun_inc.see(p_sun[i], tr.sun_incidence(ts[i].theta, ts[i].phi), 1e-12, k, where);
            const double te = tr.earth_incidence(ts[i].theta, ts[i].phi);
            rep.earth_inc.see(p_earth[i], te, 1e-12, k, where);
            rep.view.see_rel(p_view[i], tr.view_factor(te * 180.0 / pow_tr::pi), 1e-12, 0.0, k, where);
        }
        if (tr.lay == pow_tr::layout::external) {
            rep.angle.see(prog.pan_ext_angle, tr.pan_angle, 1e-12, k, QStringLiteral("panel angle"));
            if (prog.pan_ext_angle_target != pow_tr::undefined_target || tr.pan_target != pow_tr::undefined_target) {
                rep.angle.see(prog.pan_ext_angle_target, tr.pan_target, 1e-12, k, QStringLiteral("panel target"));
            }
        }
        rep.eclipse.see(env_after.env_eclipse != 0, tr.env.eclipse, 0.5, k, QStringLiteral("eclipse flag"));

        // Battery regime.
        const int ecl = env_after.env_eclipse != 0 ? 1 : 0;
        const double demand = g_gst.gst_power_demand[ecl];
        const double prog_pa = g_gst.gst_eff_gs_cu * prog.pow_array_power / 100.0;
        const pow_tr::regime prog_regime = regime_of(prog_pa, demand, soc_before, bat_power_before);
        if (prog_regime != tr.last_regime) {
            const QString what = QStringLiteral("step %1: program %2 (users get %3 W, charge %4), transcription %5 "
                                                "(users get %6 W), demand %7 W")
                                     .arg(k)
                                     .arg(QString::fromLatin1(pow_tr::regime_name(prog_regime)))
                                     .arg(prog_pa, 0, 'g', 17)
                                     .arg(soc_before, 0, 'g', 17)
                                     .arg(QString::fromLatin1(pow_tr::regime_name(tr.last_regime)))
                                     .arg(tr.pa, 0, 'g', 17)
                                     .arg(demand);
            if (on_boundary(prog_pa, demand, soc_before) && on_boundary(tr.pa, demand, soc_before)) {
                qInfo().noquote() << "battery regime differs on a boundary at" << what;
                ++rep.regime_steps;
            } else {
                rep.regime.see(1, 0, 0.5, k, what);
            }
            tr.adopt(prog);
        } else {
            for (int i : tr.nodes()) {
                rep.temp.see_rel(prog.th_node_temp[i], tr.node[i], 1e-9, 0.0, k, QStringLiteral("node %1").arg(i));
            }
            rep.temp.see_rel(prog.th_temp_internal + 273.15, tr.th_temp_internal + 273.15, 1e-9, 0.0, k,
                             QStringLiteral("battery temperature"));
            // Floors: 1 mA for the currents, 1 W for the powers, 1 mV for the voltage (values near 0
            // compared absolutely at 1e-9 of these).
            rep.battery.see_rel(prog.bat_soc, tr.soc, 1e-9, 1e-3, k, QStringLiteral("state of charge"));
            rep.battery.see_rel(prog.bat_cell_current, tr.current, 1e-9, 1e-3, k, QStringLiteral("cell current"));
            rep.battery.see_rel(prog.bat_cell_voltage, tr.voltage, 1e-9, 1e-3, k, QStringLiteral("cell voltage"));
            for (int i = 0; i < tr.cell_sets(); ++i) {
                rep.power.see_rel(prog.pow_panel_power[i], tr.panel_power[i], 1e-9, 1.0, k,
                                  QStringLiteral("panel power %1").arg(i));
            }
            rep.power.see_rel(prog.pow_array_power, tr.array_power, 1e-9, 1.0, k, QStringLiteral("array power"));
            rep.power.see_rel(prog.bat_power, tr.bat_power, 1e-9, 1.0, k, QStringLiteral("battery power"));
            rep.power.see_rel(prog.pow_diss_total, tr.diss_total, 1e-9, 1.0, k, QStringLiteral("dissipated power"));
        }
        clk.sim_date_current = results_clock_date(start, k + 1, clk.sim_step);
    }
    rep.ties = tr.ties;
    return rep;
}

}  // namespace

class power_user_runs_uitest : public QObject {
    Q_OBJECT

private:
    message_capture messages;

    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (c == nullptr) {
            qFatal("no control %s", name);
        }
        return c;
    }

    // Shows a window of the registry on a tab, active, as the main window's commands do.
    template <class W>
    W* open_on(QTabWidget* W::*tabs, int tab)
    {
        W* w = window_instance<W>();
        (w->*tabs)->setCurrentIndex(tab);
        w->show();
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        [&] { QVERIFY(QTest::qWaitForWindowActive(w)); }();
        return w;
    }

    // Types a text into a box and leaves it with Tab.
    static void type_and_leave(QLineEdit* box, const QString& text)
    {
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([box] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([box] { return !box->hasFocus(); }));
    }

    // Picks a list entry with the keyboard, Up or Down from the entry shown.
    static void pick(QComboBox* list, int index)
    {
        QApplication::setActiveWindow(list->window());
        list->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([list] { return list->hasFocus(); }));
        while (list->currentIndex() != index) {
            const int before = list->currentIndex();
            QTest::keyClick(list, index > before ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY(list->currentIndex() != before);
        }
    }

    // "Définition système énergie" on its geometry tab: the panel option and the body shape clicked,
    // the cell counts typed on the cells tab when given, then "Quitter".
    void configure_power(int layout, const QString& cells_series, const QString& cells_parallel)
    {
        power_conf* conf = open_on(&power_conf::Onglet_power, 0);
        if (layout != external_panels) {
            QTest::mouseClick(child<QRadioButton>(conf, "pan_opt_pan_1"), Qt::LeftButton);
            QCOMPARE(g_pan_geometry.pan_external, int16_t(0));
            if (layout != square_prism) {  // the list already shows the square prism
                pick(child<QComboBox>(conf, "pan_list_conf"), layout == hexagonal_prism ? 1 : 2);
            }
        }
        if (!cells_series.isEmpty()) {
            conf->Onglet_power->setCurrentIndex(1);
            type_and_leave(child<QLineEdit>(conf, "cel_txt_ns"), cells_series);
            type_and_leave(child<QLineEdit>(conf, "cel_txt_np"), cells_parallel);
            QCOMPARE(g_cel.cel_nb_series, QLocale().toFloat(cells_series));
            QCOMPARE(g_cel.cel_nb_parallel, QLocale().toFloat(cells_parallel));
        }
        QPointer<power_conf> alive(conf);
        QTest::mouseClick(conf->cmd_quit, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
    }

    // The orbit window's pointing fields (roll, pitch, yaw at the start, spin), then "Quitter".
    void point(const QString& roll, const QString& pitch, const QString& yaw, const QString& spin)
    {
        if (roll.isEmpty() && pitch.isEmpty() && yaw.isEmpty() && spin.isEmpty()) {
            return;
        }
        orbito_conf* orb = open_on(&orbito_conf::Onglet_orbite, 0);
        const struct {
            const char* name;
            QString text;
            const double* stored;
        } typed[] = {{"txt_attx", roll, &g_att_point.att_roll_deg},
                     {"txt_atty", pitch, &g_att_point.att_pitch_deg},
                     {"txt_attz", yaw, &g_att_point.att_yaw0_deg},
                     {"txt_vspin", spin, &g_att_point.att_spin_rate}};
        for (const auto& f : typed) {
            if (!f.text.isEmpty()) {
                type_and_leave(child<QLineEdit>(orb, f.name), f.text);
                QCOMPARE(*f.stored, QLocale().toDouble(f.text));
            }
        }
        QPointer<orbito_conf> alive(orb);
        QTest::mouseClick(child<QPushButton>(orb, "orb_quit"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull() || !orb->isVisible());
        unload_window<orbito_conf>();
    }

private slots:
    void initTestCase()
    {
        QLocale fr(QLocale::French);
        fr.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(fr);
        install_activation_tracker();
        messages.start();
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
    }

    void cleanup()
    {
        unload_window<power_conf>();
        unload_window<orbito_conf>();
    }

    // The start-up square prism carries its four faces at 0, 90, 180 and 270 degrees (face i at
    // i x 90 x 0.017453292519943278 rad, elevation 0) before any window opens, and still after the
    // power configuration window has been opened, "Panneaux sur les faces" clicked and the window
    // closed. A run of 100 steps at the start-up step (120 s) then gives four different face
    // temperatures, those of the transcription (73.55, -68.78, -51.37 and -72.70 degC: the +X face
    // towards the Sun at the start, the others in its shadow or edge-on).
    void startup_square_prism_faces()
    {
        const auto square_faces = [] {
            bool ok = g_pan_geometry.pan_body_shape == 0 && g_pan_geometry.pan_body_face_count == 4;
            for (int i = 0; i < 4; ++i) {
                ok = ok && g_pan_geometry.pan_face_azimuth[i] == i * 90 * 0.017453292519943278 &&
                     g_pan_geometry.pan_face_elevation[i] == 0.0;
            }
            return ok;
        };
        QVERIFY2(square_faces(), "at start-up");
        configure_power(square_prism, {}, {});
        QVERIFY2(square_faces(), "after the first opening");
        QVERIFY(messages.isEmpty());

        pow_exp_prepare_run();
        pow_tr::power_transcription tr;
        tr.init();
        const double start = g_sim_control.sim_date_start;
        for (int32_t k = 0; k < 100; ++k) {
            g_sim_control.sim_date_current = results_clock_date(start, k, g_sim_control.sim_step);
            run_pow_step();
            tr.step(g_sim_control.sim_date_current);
        }
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(std::fabs(g_pow_state.th_node_temp[i] - tr.node[i]) <= 1e-9 * tr.node[i],
                     qPrintable(QStringLiteral("face %1: %2 against %3 K").arg(i).arg(g_pow_state.th_node_temp[i], 0, 'g', 12)
                                    .arg(tr.node[i], 0, 'g', 12)));
            for (int j = 0; j < i; ++j) {
                QVERIFY(std::fabs(g_pow_state.th_node_temp[i] - g_pow_state.th_node_temp[j]) > 1.0);
            }
        }
    }

    void runs_agree_with_the_transcription_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("ns");       // cells in series typed, empty: start-up value
        QTest::addColumn<QString>("np");       // strings in parallel typed
        QTest::addColumn<QString>("roll");     // pointing fields typed [deg, rev/min]; empty: not typed
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QString>("yaw");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<double>("march_albedo");  // NaN: start-up albedo
        const double none = std::numeric_limits<double>::quiet_NaN();
        const QString e;
        // Start-up values only: lateral faces edge-on to nadir (attitude 0, nadir along -Z); the
        // start-up array of one cell gives no power on the 10-cell battery, which empties.
        QTest::newRow("external panels") << int(external_panels) << e << e << e << e << e << e << none;
        QTest::newRow("square prism") << int(square_prism) << e << e << e << e << e << e << none;
        QTest::newRow("hexagonal prism") << int(hexagonal_prism) << e << e << e << e << e << e << none;
        QTest::newRow("cylinder") << int(cylinder) << e << e << e << e << e << e << none;
        // 20 x 13 cells: the battery charges in sunlight, reaches full charge and discharges in eclipse.
        const QString s = QStringLiteral("20");
        const QString p = QStringLiteral("13");
        QTest::newRow("external panels, 20 x 13 cells") << int(external_panels) << s << p << e << e << e << e << none;
        QTest::newRow("square prism, 20 x 13 cells") << int(square_prism) << s << p << e << e << e << e << none;
        QTest::newRow("hexagonal prism, 20 x 13 cells") << int(hexagonal_prism) << s << p << e << e << e << e << none;
        QTest::newRow("cylinder, 20 x 13 cells") << int(cylinder) << s << p << e << e << e << e << none;
        // Roll only: nadir in the body Y-Z plane, the +-X faces edge-on. Pitch only: nadir in the X-Z
        // plane, the +-Y faces edge-on. Yaw only: nadir along -Z, every lateral face edge-on.
        const QString roll = QStringLiteral("-30");
        const QString pitch = QStringLiteral("30");
        QTest::newRow("external panels, roll -30") << int(external_panels) << s << p << roll << e << e << e << none;
        QTest::newRow("external panels, roll 10") << int(external_panels) << s << p << QStringLiteral("10") << e << e << e
                                                  << none;
        QTest::newRow("external panels, pitch 30") << int(external_panels) << s << p << e << pitch << e << e << none;
        QTest::newRow("external panels, yaw 45") << int(external_panels) << s << p << e << e << QStringLiteral("45") << e
                                                 << none;
        QTest::newRow("square prism, roll -30") << int(square_prism) << s << p << roll << e << e << e << none;
        QTest::newRow("square prism, pitch 30") << int(square_prism) << s << p << e << pitch << e << e << none;
        QTest::newRow("hexagonal prism, roll -30") << int(hexagonal_prism) << s << p << roll << e << e << e << none;
        QTest::newRow("cylinder, pitch 30") << int(cylinder) << s << p << e << pitch << e << e << none;
        // Yaw 355 turning 0.01 rev/min (3.6 deg a step): the yaw passes 360 at the second step and
        // leaves [0, 360) on the long run (one turn taken off per step).
        const QString yaw = QStringLiteral("355");
        const QString spin = QStringLiteral("0,01");
        QTest::newRow("external panels, yaw 355 spinning") << int(external_panels) << s << p << e << e << yaw << spin
                                                           << none;
        QTest::newRow("square prism, yaw 355 spinning") << int(square_prism) << s << p << e << e << yaw << spin << none;
        // A negative albedo for March, the month of the run: the panel target stays where it is while the
        // albedo flux is negative.
        QTest::newRow("external panels, March albedo -0.3") << int(external_panels) << s << p << e << e << e << e << -0.3;
        QTest::newRow("external panels, roll -30, March albedo -0.3") << int(external_panels) << s << p << roll << e << e
                                                                      << e << -0.3;
        QTest::newRow("hexagonal prism, March albedo -0.3") << int(hexagonal_prism) << s << p << e << e << e << e << -0.3;
    }

    void runs_agree_with_the_transcription()
    {
        QFETCH(int, layout);
        QFETCH(QString, ns);
        QFETCH(QString, np);
        QFETCH(QString, roll);
        QFETCH(QString, pitch);
        QFETCH(QString, yaw);
        QFETCH(QString, spin);
        QFETCH(double, march_albedo);

        configure_power(layout, ns, np);
        point(roll, pitch, yaw, spin);
        if (!std::isnan(march_albedo)) {
            // No window takes a negative albedo (the environment tab keeps 0 to 1, its sine rule too, and
            // the energy project reader refuses one): the value is set as another source would.
            g_env.env_albedo_month[2] = static_cast<float>(march_albedo);
        }
        QVERIFY(messages.isEmpty());
        // The main window's step list, "1 min".
        g_sim_control.sim_step = step_s;

        QElapsedTimer timer;
        timer.start();
        const run_report rep = run_and_compare();
        qInfo().noquote() << QTest::currentDataTag() << QStringLiteral("(%1 ms):").arg(timer.elapsed()) << rep.text();
        QVERIFY2(rep.ok(), qPrintable(rep.text()));
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(power_user_runs_uitest)
#include "power_user_runs_uitest.moc"
