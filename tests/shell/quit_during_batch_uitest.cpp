// Ending the program while a batch run or a battery cycle is going: "Quitter" of the main window
// answered "Non", or its close box answered "Non", ends the program at once. The run stops after the
// step during which the question was answered instead of running to the end of its span, and the
// program's end is reached as soon as control is back in the event loop.

#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/sim_clock.h"
#include "results/results_mechanics_gui.h"
#include "shell/menu_window.h"
#include "support/message_capture.h"
#include "support/typing.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

class quit_during_batch_uitest : public QObject {
    Q_OBJECT

    menu* main_ = nullptr;
    message_capture messages;
    int end_calls = 0;
    int rows_at_end = -1;                       // rows written when the program was ended
    std::function<int()> rows_written;          // rows of the run under test

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.answered_kind = msg_buttons::yes_no_cancel;
        messages.start();
        menu::set_end_program([this] {
            ++end_calls;
            rows_at_end = rows_written ? rows_written() : -1;
        });
        main_ = window_instance<menu>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
    }

    void init()
    {
        set_model_defaults();
        program_ending = false;
        messages.clear();
        end_calls = 0;
        rows_at_end = -1;
        // A year at 60 s: 525601 rows when run whole; the question comes at row 10000.
        g_sim_control.sim_step = 60;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 365.0;
    }

    void quit_answered_no_stops_a_results_run_after_its_step()
    {
        QPointer<power_exp_data> w = window_instance<power_exp_data>();
        w->show();
        w->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(12);
        QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_0")), Qt::LeftButton);
        QCOMPARE(w->exp_col_var[0], int16_t(12));
        rows_written = [w] { return w ? int(w->exp_row_count) : -1; };

        messages.answers = {msg_result::no};
        bool was_running = false;
        at_batch_row(10000, [&] {
            was_running = w->running();
            main_->findChild<QAction*>(QStringLiteral("mn_fichier_quit"))->trigger();
        });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
        const qint64 ms = clock.elapsed();

        QVERIFY(was_running);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Voulez-vous enregistrer le projet ?"));
        QCOMPARE(end_calls, 1);
        QVERIFY(program_ending);
        QVERIFY(rows_at_end > 0);
        QCOMPARE(int(w->exp_row_count), rows_at_end);  // not one row after the answer
        QVERIFY(w->exp_row_count < 525601);
        QVERIFY(!w->running());
        QCOMPARE(sim_owner(), nullptr);
        qInfo("run returned %lld ms after its start, %d rows of 525601", ms, int(w->exp_row_count));
        rows_written = {};
        program_ending = false;
        unload_window<power_exp_data>();
    }

    void close_box_answered_no_stops_a_panel_run_after_its_step()
    {
        QPointer<power_exp_pan> w = window_instance<power_exp_pan>();
        w->show();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_puissance")), Qt::LeftButton);
        rows_written = [w] { return w ? int(w->row_count()) : -1; };

        messages.answers = {msg_result::no};
        at_batch_row(10000, [&] { main_->close(); });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(end_calls, 1);
        QVERIFY(rows_at_end > 0);
        QVERIFY(w);
        QCOMPARE(int(w->row_count()), rows_at_end);
        QVERIFY(w->row_count() < 525601);
        QCOMPARE(sim_owner(), nullptr);
        rows_written = {};
        program_ending = false;
        unload_window<power_exp_pan>();
    }

    void quit_answered_no_stops_a_battery_cycle()
    {
        // An eclipse of 600001 min runs the discharge to its 10000 h cap (36 million steps, about a
        // second and a half): the question answered 100 ms in ends the program, and the cycle stops
        // there, without reaching its cap nor telling it.
        QPointer<power_exp_bat> w = window_instance<power_exp_bat>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(focus_and_type(w->findChild<QLineEdit*>(QStringLiteral("txt_tecl")), QStringLiteral("600001")));
        messages.answers = {msg_result::no};
        bool was_running = false;
        QTimer::singleShot(100, main_, [&] {
            was_running = w->running();
            main_->findChild<QAction*>(QStringLiteral("mn_fichier_quit"))->trigger();
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);

        QVERIFY(was_running);
        QCOMPARE(w->cycle_inputs().tecl, 600001.0f);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Voulez-vous enregistrer le projet ?"));
        QCOMPARE(end_calls, 1);
        QVERIFY(!w->running());
        QVERIFY(w->cycle_state().t_cycle > 0 && w->cycle_state().t_cycle < bat_cycle_max_phase_s);
        QCOMPARE(sim_owner(), nullptr);
        program_ending = false;
        unload_window<power_exp_bat>();
    }

    void quit_cancelled_lets_the_run_go_on()
    {
        // "Annuler" keeps the program: asked at row 100, the run goes to the end of a short span.
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 0.25;  // 361 rows
        QPointer<power_exp_data> w = window_instance<power_exp_data>();
        w->show();
        w->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(12);
        QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_0")), Qt::LeftButton);
        messages.answers = {msg_result::cancel};
        at_batch_row(100, [&] { main_->findChild<QAction*>(QStringLiteral("mn_fichier_quit"))->trigger(); });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(end_calls, 0);
        QVERIFY(!program_ending);
        QCOMPARE(int(w->exp_row_count), 361);
        unload_window<power_exp_data>();
    }
};

QTEST_MAIN(quit_during_batch_uitest)
#include "quit_during_batch_uitest.moc"
