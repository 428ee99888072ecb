// Opening a project while windows that show its parameters are open: every such window shows the
// opened values afterwards, so that a focus pass over its fields writes nothing old back.

#include "attitude/att_conf_window.h"
#include "attitude/att_records.h"
#include "attitude/att_sim_window.h"
#include "common/format.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_conf_window.h"
#include "orbit/orbito_env_tab_widget.h"
#include "power/power_exp_bat_window.h"
#include "power/power_records.h"
#include "power_conf/power_conf_window.h"
#include "shell/menu_window.h"
#include "shell/project_commands_gui.h"
#include "support/message_capture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

QStringList choices;  // paths handed to the file dialogs in order

QString answer(const file_dialog_request&)
{
    return choices.isEmpty() ? QString() : choices.takeFirst();
}

}  // namespace

class project_refresh_uitest : public QObject {
    Q_OBJECT

    menu* main_ = nullptr;
    QTemporaryDir dir_;
    message_capture messages_;

    QAction* item(const char* name) { return main_->findChild<QAction*>(QString::fromLatin1(name)); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    template <class T = QLineEdit>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    static void show_active(QWidget* w)
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // Enters a box of window w and leaves it for `away` without typing: the box commits what it shows.
    static void focus_pass(QWidget* w, QLineEdit* box, QWidget* away)
    {
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        box->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([box] { return box->hasFocus(); }));
        away->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([away] { return away->hasFocus(); }));
    }

private slots:
    void initTestCase()
    {
        QLocale fr(QLocale::French);
        fr.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(fr);
        QVERIFY(dir_.isValid());
        install_activation_tracker();
        messages_.start();
        set_file_chooser(answer);
        main_ = window_instance<menu>();
        app_base_path = dir_.path();
    }

    void init()
    {
        set_model_defaults();
        messages_.clear();
        choices.clear();
    }

    void cleanup()
    {
        unload_window<power_conf>();
        unload_window<orbito_conf>();
        unload_window<power_exp_bat>();
        unload_window<att_conf>();
        unload_window<att_sim>();
    }

    void energy_project_reaches_every_open_window()
    {
        // Saved: January infrared 300 W/m2 (start-up 237), a nickel battery charged up to 1.45 V with
        // a recharge coefficient of 1.2 (start-up 1.5 V and 1.05) and a self-discharge of 200 days.
        g_env.env_ir_month[0] = 300.0f;
        g_gst.bat_charge_vmax = 1.45f;
        g_gst.bat_recharge_coef = 1.2f;
        g_bat.bat_selfdis_tau0 = 200.0f;
        choices = {path("e.pwr")};
        item("mn_fichier_enregsous")->trigger();
        QVERIFY(QFile::exists(path("e.pwr")));

        set_model_defaults();
        auto* orbit = window_instance<orbito_conf>();
        orbit->Onglet_orbite->setCurrentIndex(1);
        show_active(orbit);
        auto* cycle = window_instance<power_exp_bat>();
        show_active(cycle);
        QCOMPARE(child(orbit, "env_txt_ir")->text(), QStringLiteral("237"));
        QCOMPARE(child(cycle, "txt_chvmax")->text(), QStringLiteral("1,5"));

        choices = {path("e.pwr")};
        item("mn_fichier_ouvrir")->trigger();
        QCOMPARE(g_env.env_ir_month[0], 300.0f);

        // Environment tab: the box and the chart.
        QCOMPARE(child(orbit, "env_txt_ir")->text(), QStringLiteral("300"));
        QCOMPARE(orbit->findChild<orbito_env_tab*>()->chart_cell(1, 2), QStringLiteral("300"));
        // Battery cycle window: the charge limits of the power management.
        QCOMPARE(child(cycle, "txt_chvmax")->text(), QStringLiteral("1,45"));
        QCOMPARE(child(cycle, "txt_chk")->text(), QStringLiteral("1,2"));
        // Power configuration window (created by the opening): the project's own values, no preset.
        auto* conf = existing_window<power_conf>();
        QVERIFY(conf);
        QCOMPARE(child(conf, "gst_txt_chvmax")->text(), QStringLiteral("1,45"));
        QCOMPARE(child(conf, "bat_txt_tc0")->text(), QStringLiteral("200"));
        QCOMPARE(g_bat.bat_selfdis_tau0, 200.0f);

        // Focus passes write nothing old back.
        focus_pass(orbit, child(orbit, "env_txt_ir"), child<QPushButton>(orbit, "orb_quit"));
        QCOMPARE(g_env.env_ir_month[0], 300.0f);
        focus_pass(cycle, child(cycle, "txt_chvmax"), child<QPushButton>(cycle, "cmd_quit"));
        focus_pass(cycle, child(cycle, "txt_chk"), child<QPushButton>(cycle, "cmd_quit"));
        QCOMPARE(cycle->cycle_inputs().chvmax, 1.45f);
        QCOMPARE(cycle->cycle_inputs().chk, 1.2f);
        QCOMPARE(g_gst.bat_charge_vmax, 1.45f);
        QVERIFY(messages_.isEmpty());
    }

    void attitude_project_reaches_every_open_window()
    {
        // Saved: body mass 77 kg (start-up 50), Dy 1.2 m with the centre of mass at y 0.3 m (start-up
        // 0.45 m and 0), no boom mass, an initial rate of 2 deg/s about X.
        g_att.att_mass_body = 77.0;
        g_att.att_body_dims[1] = 1.2;
        g_att.att_cm[1] = 0.3;
        g_att.att_rate_init[0] = 2 * 3.14159265358979 / 180;
        choices = {path("s.att")};
        item("mn_attfich_enregsous")->trigger();
        QVERIFY(QFile::exists(path("s.att")));

        // The windows open on the start-up model with a 5 kg boom on +X, and a pointing roll that
        // changed behind the orbit window's back.
        set_model_defaults();
        g_att.att_boom_mass[0] = 5.0;
        g_att.att_boom_pos[0] = 2.0;
        auto* conf = window_instance<att_conf>();
        conf->Onglet_att->setCurrentIndex(0);
        show_active(conf);
        QCOMPARE(child(conf, "Masse")->text(), QStringLiteral("50"));
        QCOMPARE(child(conf, "txt_masse_grad")->text(), QStringLiteral("5"));
        auto* sim = window_instance<att_sim>();
        show_active(sim);
        auto* orbit = window_instance<orbito_conf>();
        show_active(orbit);
        g_att_point.att_roll_deg = 33.0;

        choices = {path("s.att")};
        item("mn_attfich_ouvrir")->trigger();
        QCOMPARE(g_att.att_mass_body, 77.0);
        QCOMPARE(g_att.att_boom_mass[0], 0.0);

        // Attitude configuration.
        QCOMPARE(child(conf, "Masse")->text(), QStringLiteral("77"));
        QCOMPARE(child(conf, "dimens2")->text(), QStringLiteral("1,2"));
        QCOMPARE(child(conf, "cmy")->text(), QStringLiteral("0,3"));
        QCOMPARE(child(conf, "txt_masse_grad")->text(), QStringLiteral("0"));
        // Attitude simulation: 2 deg/s.
        QCOMPARE(child(sim, "txt_theta")->text(), QStringLiteral("2"));
        // Orbit window's pointing frame.
        QCOMPARE(child(orbit, "txt_attx")->text(), QStringLiteral("33,00"));

        // Focus passes write nothing old back.
        for (const char* name : {"Masse", "dimens2", "cmy", "txt_masse_grad"}) {
            focus_pass(conf, child(conf, name), conf->cmd_ok);
        }
        QCOMPARE(g_att.att_mass_body, 77.0);
        QCOMPARE(g_att.att_body_dims[1], 1.2);
        QCOMPARE(g_att.att_cm[1], 0.3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(g_att.att_boom_mass[i], 0.0);
        }
        focus_pass(sim, child(sim, "txt_theta"), child<QPushButton>(sim, "Quit_but"));
        QVERIFY(std::fabs(g_att.att_rate_init[0] - 2 * 3.14159265358979 / 180) < 1e-15);
        focus_pass(orbit, child(orbit, "txt_attx"), child<QPushButton>(orbit, "orb_quit"));
        QCOMPARE(g_att_point.att_roll_deg, 33.0);
        QVERIFY(messages_.isEmpty());
    }
};

QTEST_MAIN(project_refresh_uitest)
#include "project_refresh_uitest.moc"
