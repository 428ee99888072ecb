// Battery cycle window: opened from the menu and its toolbar, default texts, field commits and Enter
// (a refusal naming its box), one cycle run with its results and curves, the cycles of the nickel and
// lithium-ion presets chosen in the power configuration drawn within their voltage bands, a long
// cycle's progress, its stop and its hold of the project, quit and reload.

#include "common/message.h"
#include "common/window_registry_gui.h"
#include "common/run_hold_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_records.h"
#include "power_conf/power_conf_window.h"
#include "power/sim_clock.h"
#include "shell/menu_window.h"
#include "support/message_capture.h"
#include "support/shot_path.h"
#include "support/typing.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

const QString range_head = QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") + QString(22, QLatin1Char(' '));

// A refusal's message with the line that names the box refused: its caption and its frame's.
QString named(const QString& message, const char* caption, const char* frame)
{
    return message + QStringLiteral("\rSaisie refusée dans le champ « ") + QString::fromUtf8(caption) +
           QStringLiteral(" » du cadre « ") + QString::fromUtf8(frame) + QStringLiteral(" ».");
}

}  // namespace

class power_exp_bat_uitest : public QObject {
    Q_OBJECT

    menu* main_ = nullptr;
    QPointer<power_exp_bat> w;
    message_capture messages;

    template <class T = QWidget>
    T* child(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const
    {
        if (auto* l = child<QLabel>(name))
            return l->text();
        return child<QLineEdit>(name)->text();
    }
    // Types a value into a text box and leaves it with Tab.
    void type(const char* name, const QString& value)
    {
        QLineEdit* box = child<QLineEdit>(name);
        box->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([box] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, value);
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    void run()
    {
        QTest::mouseClick(child<QPushButton>("cmd_saisir"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.start();
        main_ = window_instance<menu>();
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        main_->findChild<QAction*>(QStringLiteral("mn_exp_pow_bat"))->trigger();
        w = existing_window<power_exp_bat>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void cleanup()
    {
        unload_window<power_exp_bat>();
        QVERIFY(w.isNull());
    }

    void load_shows_the_default_texts()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Charge/Décharge des batteries"));
        QVERIFY(child<QRadioButton>("opt_decour")->isChecked());
        QVERIFY(!child<QRadioButton>("opt_depuis")->isChecked());
        // General conversion with the French decimal comma; start-up 1.05 and 1.5 V of power management.
        const std::pair<const char*, const char*> texts[] = {
            {"txt_decour", "1"},   {"txt_depuis", "1,3"}, {"txt_chcour", "1"}, {"txt_chk", "1,05"},
            {"txt_chvmax", "1,5"}, {"txt_tchde", "25"},   {"txt_tecl", "30"},  {"lab_dod", "0"},
            {"lab_tch", "00:00:00"}};
        for (const auto& [name, value] : texts)
            QCOMPARE(text(name), QString::fromUtf8(value));
        QVERIFY(!child("ProgressBar")->isVisible());
        // The start-up nickel battery's voltage band: 1 to 2 V in steps of 0.2 V.
        QCOMPARE(w->voltage_scale(), QStringList({"2,0", "1,8", "1,6", "1,4", "1,2", "1,0"}));
        // The same instance from the toolbar key.
        main_->Toolbar_power->findChild<QAction*>(QStringLiteral("exp_bat"))->trigger();
        QCOMPARE(existing_window<power_exp_bat>(), w.data());
    }

    void refused_and_accepted_values()
    {
        struct row {
            const char* box;
            const char* typed;
            const char* shown;  // text after the commit
            QString message;    // empty when accepted
        };
        // The maximum voltage takes what the power management's "Tension de charge maximum (V/accu)"
        // takes, 1 to 10 V: a lithium-ion cell's 4,2 V as a nickel cell's 1,5 V.
        const QString vmax_range = named(range_head + "1 <= Valeur <= 10", "Tension maximum (V)", "Charge");
        const QString above_0 = QStringLiteral("Valeur insuffisante! Saisissez une valeur > 0");
        const row rows[] = {
            {"txt_chvmax", "10,5", "1,5", vmax_range},
            {"txt_chvmax", "4,2", "4,2", ""},
            {"txt_chvmax", "0,9", "4,2", vmax_range},
            {"txt_chvmax", "10", "10", ""},
            {"txt_chvmax", "1", "1", ""},
            {"txt_decour", "0", "1", named(above_0, "Courant/Cnom (/h)", "Décharge")},
            {"txt_decour", "0,5", "0,5", ""},
            {"txt_decour", "0", "0,5", named(above_0, "Courant/Cnom (/h)", "Décharge")},
            {"txt_chcour", "0", "1", named(above_0, "Courant/Cnom (/h)", "Charge")},
            {"txt_depuis", "-1", "1,3", named(above_0, "Puissance/Cnom (V/h)", "Décharge")},
            {"txt_tecl", "0", "0", ""},
            {"txt_chk", "0,9", "1,05",
             named("Valeur insuffisante! Saisissez une valeur >= 1", "Coefficient de recharge", "Charge")},
            {"txt_tecl", "-1", "0",
             named("Valeur insuffisante! Saisissez une valeur >= 0", "Durée d'éclipse (mn)", "Autres")},
            {"txt_tchde", "-40", "-40", ""},
            {"txt_tchde", "abc", "-40", "Type de donnée non valide"},
        };
        // A refused value falls back on the last accepted one: at first the text the window opened with.
        for (const row& r : rows) {
            messages.clear();
            type(r.box, QString::fromUtf8(r.typed));
            QCOMPARE(text(r.box), QString::fromUtf8(r.shown));
            if (r.message.isEmpty()) {
                QVERIFY2(messages.isEmpty(), r.box);
            } else {
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages.first().text, r.message);
                QTRY_VERIFY(child(r.box)->hasFocus());
            }
        }
    }

    void enter_commits_and_moves_to_the_next_field()
    {
        QLineEdit* chcour = child<QLineEdit>("txt_chcour");
        chcour->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(chcour->hasFocus());
        chcour->selectAll();
        QTest::keyClicks(chcour, QStringLiteral("0,5"));
        QTest::keyClick(chcour, Qt::Key_Return);
        QTRY_VERIFY(child("txt_chvmax")->hasFocus());
        QCOMPARE(w->cycle_inputs().chcour, 0.5f);
        QTest::keyClick(child("txt_chvmax"), Qt::Key_Enter);
        QTRY_VERIFY(child("txt_chk")->hasFocus());
        QCOMPARE(w->cycle_inputs().chvmax, 1.5f);
        QVERIFY(messages.isEmpty());
    }

    void cycle_results_and_curves()
    {
        // Rate 1 for 30 min at 25 degC: 1801 s removing 1 / (3600 x 0.9948563) each, DOD 50.29 % -> 50;
        // charge at rate 1 with k = 1.05 under a 2 V limit never reached: 1.05 x 1801 / 0.9948563
        // = 1900.83 -> 1901 s.
        type("txt_chvmax", QStringLiteral("2"));
        run();
        QCOMPARE(text("lab_dod"), QStringLiteral("50"));
        QCOMPARE(text("lab_tch"), QStringLiteral("00:31:41"));
        QVERIFY(!child("ProgressBar")->isVisible());
        QVERIFY(messages.isEmpty());

        // Curves: at t = 0 (x 7) 1 - 1 / 3581.5 -> 397 - 99 = 298, red; at t = 900 s (x 97) state of charge
        // 1 - 901 / 3581.5 = 0.7484 -> 397 - 74 = 323; current -1 drawn at 121 until x 187, then
        // +1 at 21 in charge (green).
        const QImage& img = w->graphs()->image();
        QCOMPARE(img.size(), QSize(965, 432));
        QCOMPARE(QColor(img.pixel(7, 298)), QColor(255, 0, 0));
        QCOMPARE(QColor(img.pixel(97, 323)), QColor(255, 0, 0));
        QCOMPARE(QColor(img.pixel(100, 121)), QColor(0, 255, 0));
        QCOMPARE(QColor(img.pixel(250, 21)), QColor(0, 255, 0));
        // A blue voltage curve inside its band at x 50.
        bool blue = false;
        for (int y = 159; y <= 259; ++y)
            blue = blue || QColor(img.pixel(50, y)) == QColor(0, 0, 255);
        QVERIFY(blue);
        // Axes: the zero line of the current and the time axis of the state of charge stay black where
        // no curve passes.
        QCOMPARE(QColor(img.pixel(600, 71)), QColor(Qt::black));
        QCOMPARE(QColor(img.pixel(600, 397)), QColor(Qt::black));

        // The scroll bar slides the picture inside its container.
        child<QScrollBar>("scroll_graphs")->setValue(445);
        QCOMPARE(w->graphs()->x(), -445);
        child<QScrollBar>("scroll_graphs")->setValue(0);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_bat.png"))));

        // A second run starts again from a clean chart and full charge: 10 min at rate 3
        // (factor 0.8091515): 601 x 1.0352e-3 = 0.622 -> DOD 62; 601 x 3 / (0.9948563 x 0.8091515)
        // = 2239.9 -> x 1.05 = 2351.9, first whole second 2352 = 00:39:12.
        type("txt_decour", QStringLiteral("3"));
        type("txt_tecl", QStringLiteral("10"));
        run();
        QCOMPARE(text("lab_dod"), QStringLiteral("62"));
        QCOMPARE(text("lab_tch"), QStringLiteral("00:39:12"));
        // At x 100 (t = 930 s) the cell now charges: the time axis under the old discharge current is bare.
        QCOMPARE(QColor(w->graphs()->image().pixel(100, 121)), QColor(Qt::black));
    }

    void constant_power_and_empty_battery()
    {
        // Rate 3 for 30 min empties the cell after 966 s: DOD 100.
        type("txt_decour", QStringLiteral("3"));
        run();
        QCOMPARE(text("lab_dod"), QStringLiteral("100"));
        // 0 V drawn one pixel below the voltage band while empty (x 7 + 100 = 107).
        QCOMPARE(QColor(w->graphs()->image().pixel(150, 260)), QColor(0, 0, 255));
        // Constant power 1.3 W/Ah with the voltage between 1.2 and 1.3 V: the current lies between 1 and
        // 1.083 per Cnom (rate factor down to 1 - 0.4 log10(1.083) = 0.986), so the depth of discharge of
        // 30 min is between 50.29 % and 50.29 x 1.083 / 0.986 = 55.2 %.
        QTest::mouseClick(child("opt_depuis"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>("opt_depuis")->isChecked());
        run();
        QVERIFY(!w->cycle_inputs().const_current);
        const int dod = text("lab_dod").toInt();
        QVERIFY2(dod >= 50 && dod <= 55, qPrintable(text("lab_dod")));
        QVERIFY(messages.isEmpty());
    }

    void saisir_runs_only_with_accepted_values()
    {
        // A refused maximum voltage keeps 1.5 V: the cycle runs with it, the charge completes.
        type("txt_chvmax", QStringLiteral("10,5"));
        QCOMPARE(messages.size(), 1);
        messages.clear();
        run();
        QCOMPARE(w->cycle_inputs().chvmax, 1.5f);
        QCOMPARE(text("lab_dod"), QStringLiteral("50"));
        QVERIFY(messages.isEmpty());

        // A text typed but never committed is checked when "Saisir" reads it: refused, no run.
        QLineEdit* tecl = child<QLineEdit>("txt_tecl");
        type_text(tecl, QStringLiteral("abc"));
        run();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("Type de donnée non valide"));
        QCOMPARE(tecl->text(), QStringLiteral("30"));
        QCOMPARE(w->cycle_inputs().tecl, 30.0f);
        QTRY_VERIFY(tecl->hasFocus());
        messages.clear();

        // A maximum voltage typed outside its bounds and never committed: "Saisir" refuses it, naming
        // the box, and runs nothing (the results of the cycle before are cleared only by a run).
        QLineEdit* vmax = child<QLineEdit>("txt_chvmax");
        type_text(vmax, QStringLiteral("12"));
        run();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, named(range_head + "1 <= Valeur <= 10", "Tension maximum (V)", "Charge"));
        QCOMPARE(vmax->text(), QStringLiteral("1,5"));
        QCOMPARE(w->cycle_inputs().chvmax, 1.5f);
        QCOMPARE(text("lab_dod"), QStringLiteral("50"));
        QTRY_VERIFY(vmax->hasFocus());
    }

    void preset_cycles_run_within_their_band_data()
    {
        QTest::addColumn<int>("type");            // battery type chosen in the power configuration
        QTest::addColumn<QString>("chvmax");      // the window's start texts
        QTest::addColumn<QString>("chk");
        QTest::addColumn<QStringList>("scale");   // voltage scale, top to foot
        QTest::addColumn<QString>("recharge");    // empty: longer than the constant-current 00:30:11
        QTest::addColumn<int>("row_900");         // voltage row at t = 900 s (x 97)
        QTest::addColumn<int>("row_2430");        // voltage row at t = 2430 s (x 250), in charge
        // Rows: 259 - floor(100 (V - foot) / span). At t = 900 s the depth of discharge is
        // 901 / 3581.5 = 0.25157, on the straight part of both discharge curves at rate 1:
        // nickel 1.21 - (0.25157 - 0.15) x 0.01 / 0.8 = 1.20873 V -> 20.87 -> 239;
        // lithium 3.6 - (0.25157 - 0.2) x 0.2 / 0.6 = 3.58281 V -> (3.58281 - 2.8) x 50 = 39.14 -> 220.
        // At t = 2430 s, 630 s into the charge: nickel soc 0.49713 + 630 / 3600 / 1.05 = 0.66380, just past
        // point 2 (0.65, 1.41 V) on the cubic: 1.41 + 0.0138 x 0.02 + 0.18 x (3 x 0.0251^2 - 2 x 0.0251^3)
        // = 1.4106 V -> 41.06 -> 218; lithium held at its 4.0 V limit -> 60.0000024 -> 199.
        QTest::newRow("Nickel-Hydrogène") << 1 << "1,55" << "1,05"
                                           << QStringList({"2,0", "1,8", "1,6", "1,4", "1,2", "1,0"})
                                           << "00:31:41" << 239 << 218;
        QTest::newRow("Lithium-Ion") << 2 << "4" << "1"
                                      << QStringList({"4,8", "4,4", "4,0", "3,6", "3,2", "2,8"}) << ""
                                      << 220 << 199;
    }
    void preset_cycles_run_within_their_band()
    {
        // The user chooses the battery type in the power configuration's battery tab, then opens the
        // battery cycle window and clicks "Saisir" on its start texts: rate 1 for 30 min at 25 degC, the
        // preset's recharge coefficient and charge voltage limit. Both presets have the start-up capacity
        // laws at rate 1, so the depth of discharge is 1801 / (3600 x 0.9948563) = 50.29 % -> 50; the
        // nickel charge stays below its 1.55 V limit (1.5368 V at full charge), 1.05 x 1801 / 0.9948563
        // = 1900.83 -> 1901 s; the lithium charge reads 4.15 V at rate 1, so it is held at 4 V from its
        // start with a falling current, longer than 1801 / 0.9948563 -> 1811 s.
        QFETCH(int, type);
        QFETCH(QString, chvmax);
        QFETCH(QString, chk);
        QFETCH(QStringList, scale);
        QFETCH(QString, recharge);
        QFETCH(int, row_900);
        QFETCH(int, row_2430);
        unload_window<power_exp_bat>();
        main_->findChild<QAction*>(QStringLiteral("mn_conf_pow_bat"))->trigger();
        QPointer<power_conf> conf = existing_window<power_conf>();
        QVERIFY(conf);
        const auto unload_conf = qScopeGuard([] { unload_window<power_conf>(); });
        QVERIFY(QTest::qWaitForWindowExposed(conf));
        auto* bat_type = conf->findChild<QComboBox*>(QStringLiteral("bat_cmb_type"));
        QVERIFY(bat_type && bat_type->isVisible());
        bat_type->setCurrentIndex(type);
        QCOMPARE(int(g_bat.bat_type), type);
        QVERIFY(messages.isEmpty());

        main_->findChild<QAction*>(QStringLiteral("mn_exp_pow_bat"))->trigger();
        w = existing_window<power_exp_bat>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(text("txt_chvmax"), chvmax);
        QCOMPARE(text("txt_chk"), chk);
        QCOMPARE(w->voltage_scale(), scale);
        run();
        QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().text));
        QCOMPARE(text("lab_dod"), QStringLiteral("50"));
        if (!recharge.isEmpty()) {
            QCOMPARE(text("lab_tch"), recharge);
        } else {
            const QStringList hms = text("lab_tch").split(QLatin1Char(':'));
            QCOMPARE(hms.size(), 3);
            const int seconds = hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt();
            QVERIFY2(seconds > 1811, qPrintable(text("lab_tch")));
        }
        QCOMPARE(w->voltage_scale(), scale);

        // The voltage curve (blue) as plotted: in every column drawn, inside its band (rows 159 to 259,
        // never on the rows beyond it), and through the rows computed by hand.
        const QImage& img = w->graphs()->image();
        const int last_x = std::min(bat_trace_x(w->cycle_state().t_cycle - 1), img.width() - 1);
        QVERIFY(last_x > 250);
        const QColor blue(0, 0, 255);
        for (int x = 7; x <= last_x; ++x) {
            int inside = 0;
            for (int y = 0; y < img.height(); ++y) {
                if (QColor(img.pixel(x, y)) != blue)
                    continue;
                QVERIFY2(y >= 159 && y <= 259, qPrintable(QStringLiteral("x %1 y %2").arg(x).arg(y)));
                ++inside;
            }
            QVERIFY2(inside > 0, qPrintable(QStringLiteral("x %1").arg(x)));
        }
        QCOMPARE(QColor(img.pixel(97, row_900)), blue);
        QCOMPARE(QColor(img.pixel(250, row_2430)), blue);
        QVERIFY(w->grab().save(shot_path(QStringLiteral("power_exp_bat_type%1.png").arg(type))));
    }

    void discharge_stopped_by_the_cap_is_reported()
    {
        // An eclipse of 600001 min is longer than the 10000 h cap: the discharge stops there (the cell
        // is empty long before), then the recharge from empty completes.
        type("txt_tecl", QStringLiteral("600001"));
        run();
        QCOMPARE(text("lab_dod"), QStringLiteral("100"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("Décharge non terminée après 10000 heures"));
        QCOMPARE(int(messages.first().icon), int(msg_icon::exclamation));
        QVERIFY(!child("ProgressBar")->isVisible());
    }

    void charge_that_cannot_complete_is_reported()
    {
        // A 1 V limit below the whole charge curve: the current falls to the solver floor and the
        // charge stops after 10000 h.
        type("txt_chvmax", QStringLiteral("1"));
        run();
        QCOMPARE(text("lab_tch"), QStringLiteral("10000:00:00"));
        // The solver keeps to the rates the curves are taken at: the window reports the stopped charge
        // alone.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.last().text, QStringLiteral("Recharge non terminée après 10000 heures"));
        QVERIFY(!child("ProgressBar")->isVisible());
    }

    void long_cycle_shows_progress_stops_and_holds_the_project()
    {
        // An eclipse of 600001 min runs the discharge to the 10000 h cap: 36 million one-second steps, the
        // bar going from 0 to floor(100 x 600000 / 600002) = 99 of its 200. While it runs the bar shows and
        // moves on; once it has passed 5, a mean anomaly typed in the orbit window and left with Tab is
        // refused with the one message of a run going on and shows its former text again; then
        // "Interrompre" stops the cycle where it is: no depth of discharge nor recharge time reached, no
        // message of the cap, the clock free again.
        QPushButton* stop = child<QPushButton>("cmd_stopcalcul");
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("Interrompre"));
        type("txt_tecl", QStringLiteral("600001"));
        QPointer<orbito_conf> orbit = window_instance<orbito_conf>();
        const auto unload_orbit = qScopeGuard([] { unload_window<orbito_conf>(); });
        orbit->show();
        orbit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(orbit));
        auto* anomaly = orbit->findChild<QLineEdit*>(QStringLiteral("norad_anomalie"));
        const QString anomaly_shown = anomaly->text();
        const double anomaly_before = g_orb.orb_mean_anomaly;
        anomaly->setFocus();
        QTRY_VERIFY(anomaly->hasFocus());

        auto* bar = child<QProgressBar>("ProgressBar");
        QList<int> shown;  // bar values seen while the bar is shown
        bool typed = false;
        bool stopped = false;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout, [&] {
            if (!w->running() || stopped)
                return;
            if (bar->isVisible() && (shown.isEmpty() || shown.last() != bar->value()))
                shown << bar->value();
            if (!typed && bar->value() >= 5) {
                typed = true;
                type_text(anomaly, QStringLiteral("123"));
                QTest::keyClick(anomaly, Qt::Key_Tab);
            } else if (typed && !messages.isEmpty()) {
                stopped = true;
                QTest::mouseClick(stop, Qt::LeftButton);
            }
        });
        during.start();
        QTest::mouseClick(child<QPushButton>("cmd_saisir"), Qt::LeftButton);
        during.stop();

        QVERIFY2(shown.size() >= 3, qPrintable(QString::number(shown.size())));
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QVERIFY(typed && stopped);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, run_going_text());
        QCOMPARE(anomaly->text(), anomaly_shown);
        QCOMPARE(g_orb.orb_mean_anomaly, anomaly_before);
        QVERIFY(!w->running());
        QVERIFY(w->cycle_state().t_cycle > 0 && w->cycle_state().t_cycle < bat_cycle_max_phase_s);
        QCOMPARE(text("lab_dod"), QStringLiteral("0"));
        QCOMPARE(text("lab_tch"), QStringLiteral("00:00:00"));
        QVERIFY(!bar->isVisible());
        QCOMPARE(sim_owner(), nullptr);
        // Nothing is held any more: the same typing commits.
        messages.clear();
        QVERIFY(focus_and_type(anomaly, QStringLiteral("123")));
        QTest::keyClick(anomaly, Qt::Key_Tab);
        QTRY_COMPARE(g_orb.orb_mean_anomaly, 123.0);
        QVERIFY(messages.isEmpty());
    }

    void window_closed_during_a_long_cycle_stops_it_then_unloads_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("Quitter") << false;
        QTest::newRow("destroyed from outside") << true;
    }
    void window_closed_during_a_long_cycle_stops_it_then_unloads()
    {
        // A cycle to the 10000 h cap (about a second and a half) left 100 ms after "Saisir" by "Quitter",
        // or by the window's destruction: the cycle ends there and the clock is free.
        QFETCH(bool, destroyed);
        type("txt_tecl", QStringLiteral("600001"));
        bool was_running = false;
        QTimer::singleShot(100, [&] {
            was_running = w && w->running();
            if (destroyed)
                delete w.data();
            else
                QTest::mouseClick(child<QPushButton>("cmd_quit"), Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(child<QPushButton>("cmd_saisir"), Qt::LeftButton);
        const qint64 ms = clock.elapsed();
        QVERIFY(was_running);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(sim_owner(), nullptr);
        QVERIFY(messages.isEmpty());
        qInfo("cycle returned %lld ms after Saisir", static_cast<long long>(ms));
        // The next opening loads again.
        main_->findChild<QAction*>(QStringLiteral("mn_exp_pow_bat"))->trigger();
        w = existing_window<power_exp_bat>();
        QVERIFY(w);
    }

    void quit_unloads_and_the_next_opening_loads_again()
    {
        type("txt_tecl", QStringLiteral("12"));
        QTest::mouseClick(child<QPushButton>("cmd_quit"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        main_->findChild<QAction*>(QStringLiteral("mn_exp_pow_bat"))->trigger();
        w = existing_window<power_exp_bat>();
        QVERIFY(w);
        QCOMPARE(text("txt_tecl"), QStringLiteral("30"));
    }
};

QTEST_MAIN(power_exp_bat_uitest)
#include "power_exp_bat_uitest.moc"
