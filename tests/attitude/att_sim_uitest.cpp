// Attitude simulation window: the rate fields show the stored initial rates and commit with Enter and
// on leaving, a short run writes the results file (making its folder) and resets the scroll bar,
// "Quitter" asks (No by default), keeps the results under a chosen name on "Oui" and deletes the file.

#include "attitude/att_records.h"
#include "attitude/att_sim_window.h"
#include "common/chart_axis_gui.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "shell/project_commands_gui.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"
#include "support/shot_path.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {
constexpr double pi = 3.14159265358979;
}

class att_sim_uitest : public QObject {
    Q_OBJECT

    QPointer<att_sim> w;
    message_capture messages;
    QTemporaryDir dir;
    QList<file_dialog_request> chooser_requests;  // the save dialogs asked for
    QStringList chooser_answers;                   // their answers in order; empty = cancel

    template <class T>
    T* child(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    void open()
    {
        w = window_instance<att_sim>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // A run of the window from the clock's start date, `days` long at 60 s steps, one record every
    // `every` steps.
    bool run_from_start(double days, int every)
    {
        w->run.begin_time = g_sim_control.sim_date_start;
        w->run.end_time = w->run.begin_time + days;
        w->run.time_step = 60.0 / 86400;
        w->run.write_interval = every;
        return w->run_att_sim();
    }

    // Tick labels of an axis of one of the two charts.
    QStringList axis_labels(const char* chart, Qt::Orientation o) const
    {
        auto* view = child<QChartView>(chart);
        const auto axes = view ? view->chart()->axes(o) : QList<QAbstractAxis*>();
        auto* axis = axes.isEmpty() ? nullptr : qobject_cast<number_axis*>(axes.first());
        return axis ? axis->tick_labels() : QStringList();
    }

    void type_and_enter(const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        set_model_defaults();
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("temp")));
        for (const QString& name : {QStringLiteral("densite.txt"), QStringLiteral("flux_solaire.txt")}) {
            QVERIFY(QFile::copy(QStringLiteral(VESKAN_TEST_DATA "/../../resources/data/") + name,
                                dir.path() + QLatin1Char('/') + name));
        }
        app_base_path = dir.path();
        messages.start();
        set_file_chooser([this](const file_dialog_request& r) {
            chooser_requests.append(r);
            return chooser_answers.isEmpty() ? QString() : chooser_answers.takeFirst();
        });
    }

    void opens_with_the_stored_rates_and_hidden_progress()
    {
        // 0.5 rad/s = 0.5 x 180 / pi = 28.6478897565412 deg/s (15 significant digits); 2.5 deg/s stored
        // as 2.5 x pi / 180 shows "2,5"; -1e-3 rad/s = -0.0572957795130824 deg/s.
        g_att.att_rate_init[0] = 0.5;
        g_att.att_rate_init[1] = 2.5 * (pi / 180);
        g_att.att_rate_init[2] = -1e-3;
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Attitude et vitesse angulaire du satellite"));
        QCOMPARE(child<QGroupBox>("Frame5")->title(), QStringLiteral("Vitesses angulaires initiales"));
        QCOMPARE(child<QLineEdit>("txt_theta")->text(), QStringLiteral("28,6478897565412"));
        QCOMPARE(child<QLineEdit>("txt_fi")->text(), QStringLiteral("2,5"));
        QCOMPARE(child<QLineEdit>("txt_psi")->text(), QStringLiteral("-0,0572957795130824"));
        QVERIFY(child<QProgressBar>("temp_calcul")->isHidden());
        QCOMPARE(child<QPushButton>("Quit_but")->text(), QStringLiteral("Quitter"));
        // Before a run both charts span [0, 1] with the decimal comma of the fields: the time in fifths,
        // the values in halves (a third, 0.33, rounds to 0.5).
        for (const char* chart : {"att_graph", "att_graph_v"}) {
            QCOMPARE(axis_labels(chart, Qt::Horizontal), (QStringList{"0,0", "0,2", "0,4", "0,6", "0,8", "1,0"}));
            QCOMPARE(axis_labels(chart, Qt::Vertical), (QStringList{"0,0", "0,5", "1,0"}));
        }

        // Tabbing through the three fields commits what they show: the rates stay (to the 15 digits
        // shown for the first and the last).
        child<QLineEdit>("txt_theta")->setFocus();
        QTRY_VERIFY(child<QLineEdit>("txt_theta")->hasFocus());
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(!child<QLineEdit>("txt_psi")->hasFocus());
        QVERIFY(std::abs(g_att.att_rate_init[0] - 0.5) < 1e-15);
        QCOMPARE(g_att.att_rate_init[1], 2.5 * (pi / 180));
        QVERIFY(std::abs(g_att.att_rate_init[2] + 1e-3) < 1e-18);
        QCOMPARE(child<QLineEdit>("txt_fi")->text(), QStringLiteral("2,5"));
        QVERIFY(messages.isEmpty());
        g_att.att_rate_init[0] = 0.0;
        g_att.att_rate_init[1] = 0.0;
        g_att.att_rate_init[2] = 0.0;
        w->show_rates();
    }

    void enter_commits_rates_in_radians()
    {
        // 10 deg/s = 10 x (pi / 180) rad/s, shown again as "10"; French locale reads "2,5".
        type_and_enter("txt_theta", QStringLiteral("10"));
        QCOMPARE(g_att.att_rate_init[0], 10 * (pi / 180));
        QCOMPARE(child<QLineEdit>("txt_theta")->text(), QStringLiteral("10"));
        QVERIFY(child<QLineEdit>("txt_theta")->hasFocus());
        type_and_enter("txt_psi", QStringLiteral("2,5"));
        QCOMPARE(g_att.att_rate_init[2], 2.5 * (pi / 180));
        QCOMPARE(child<QLineEdit>("txt_psi")->text(), QStringLiteral("2,5"));
        // A rate with more digits than its degree text holds: passing through the field and Enter on it
        // keep it bit for bit (the text would give 1.23456789012346 deg/s back).
        type_and_enter("txt_fi", QStringLiteral("1,2345678901234567"));
        const double rate = g_att.att_rate_init[1];
        QCOMPARE(rate, 1.2345678901234567 * (pi / 180));
        QCOMPARE(child<QLineEdit>("txt_fi")->text(), QStringLiteral("1,23456789012346"));
        QTest::keyClick(child<QLineEdit>("txt_fi"), Qt::Key_Return);
        child<QLineEdit>("txt_theta")->setFocus();
        QTRY_VERIFY(child<QLineEdit>("txt_theta")->hasFocus());
        QCOMPARE(g_att.att_rate_init[1], rate);
        // Text that is not a number keeps the stored rate and shows it again.
        type_and_enter("txt_theta", QStringLiteral("abc"));
        QCOMPARE(g_att.att_rate_init[0], 10 * (pi / 180));
        QCOMPARE(child<QLineEdit>("txt_theta")->text(), QStringLiteral("10"));
        QVERIFY(messages.isEmpty());
    }

    void short_run_writes_the_file()
    {
        // 0.01 day by 60 s: 14.4 steps, so steps start at 0, 60, ... 840 s (15 steps), one record
        // every 5 steps: 1 + 3 records. keep = round(14.4 / 1000 + 1) = 1.
        QVERIFY(run_from_start(0.01, 5));
        const QString path = dir.path() + QStringLiteral("/temp/temp.tmp");
        const QList<QByteArray> lines = read_bytes(path).split('\n');
        QCOMPARE(lines.size(), 5 + 4 + 1);
        QVERIFY(lines[0].startsWith("\"#BeginTime(JulianDays)\","));
        QCOMPARE(lines[2], QByteArray("\"#TimeStep(s)\",60\r"));
        QVERIFY(!read_bytes(path).contains(';'));
        QCOMPARE(int(w->run.results_table.size()), 4);
        QCOMPARE(w->run.results_table[0][7], 10.0);  // initial body rate x, deg/s (10 x pi/180 x 180/pi)
        QVERIFY(child<QProgressBar>("temp_calcul")->isHidden());
        auto* scr = child<QScrollBar>("scr_diagr");
        QCOMPARE(scr->maximum(), 0);
        QCOMPARE(scr->value(), 0);
        // The charts plot the four rows against the seconds since the start: 0 .. 840 s, range rounded
        // up to 1000, quarter 250 rounds to 200. Every value label is written as the fields write numbers.
        for (const char* chart : {"att_graph", "att_graph_v"}) {
            QCOMPARE(axis_labels(chart, Qt::Horizontal), (QStringList{"0", "200", "400", "600", "800", "1000"}));
            QCOMPARE(child<QChartView>(chart)->chart()->series().size(), 3);
            QCOMPARE(static_cast<QLineSeries*>(child<QChartView>(chart)->chart()->series()[0])->count(), 4);
            for (const QString& label : axis_labels(chart, Qt::Vertical)) {
                QVERIFY2(!label.contains(QLatin1Char('.')), qPrintable(label));
            }
        }
        // Roll about x at 10 deg/s first (the first row's body rate x).
        QCOMPARE(static_cast<QLineSeries*>(child<QChartView>("att_graph_v")->chart()->series()[0])->at(0),
                 QPointF(0.0, 10.0));
        QTest::qWait(50);
        w->grab().save(shot_path(QStringLiteral("att_sim.png")));
    }

    void quit_asks_with_no_as_default_and_yes_saves_the_results()
    {
        const QString path = dir.path() + QStringLiteral("/temp/temp.tmp");
        const QByteArray results = read_bytes(path);
        QVERIFY(!results.isEmpty());

        // "Oui", then the save dialog cancelled: the window and the results file stay.
        messages.answers << msg_result::yes;
        chooser_answers = {QString()};
        QTest::mouseClick(child<QPushButton>("Quit_but"), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Voulez-vouz enregistrez les résultat?"));
        QCOMPARE(messages[0].icon, msg_icon::critical);
        QCOMPARE(messages[0].buttons, msg_buttons::yes_no);
        QCOMPARE(messages[0].title, QStringLiteral("VESKAN"));
        QCOMPARE(messages[0].default_button, msg_default::second);  // Enter answers "Non"
        QCOMPARE(chooser_requests.size(), 1);
        QVERIFY(chooser_requests[0].save);
        QVERIFY(!w.isNull());
        QVERIFY(w->isVisible());
        QCOMPARE(read_bytes(path), results);

        // "Oui", then a name in a folder that does not exist: the failure is told, nothing is lost.
        messages.answers << msg_result::yes;
        chooser_answers = {dir.filePath(QStringLiteral("absent/resultats.txt"))};
        QTest::mouseClick(child<QPushButton>("Quit_but"), Qt::LeftButton);
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages[2].text, QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer les résultats !!\r") +
                                       QDir::toNativeSeparators(dir.filePath(QStringLiteral("absent/resultats.txt"))) +
                                       QStringLiteral(" : le dossier n'existe pas."));
        QCOMPARE(messages[2].icon, msg_icon::critical);
        QVERIFY(!w.isNull());
        QCOMPARE(read_bytes(path), results);

        // "Oui", then a name: the results are copied there, then the results file is deleted.
        const QString kept = dir.filePath(QStringLiteral("resultats.txt"));
        messages.answers << msg_result::yes;
        chooser_answers = {kept};
        QTest::mouseClick(child<QPushButton>("Quit_but"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(messages.size(), 4);
        QCOMPARE(read_bytes(kept), results);
        QVERIFY(!QFile::exists(path));
    }

    void quit_no_deletes_the_results_without_a_dialog()
    {
        messages.clear();
        chooser_requests.clear();
        open();
        QVERIFY(run_from_start(0.001, 1));
        const QString path = dir.path() + QStringLiteral("/temp/temp.tmp");
        QVERIFY(QFile::exists(path));
        messages.answers << msg_result::no;
        QTest::mouseClick(child<QPushButton>("Quit_but"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(messages.size(), 1);
        QVERIFY(chooser_requests.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void a_missing_temp_folder_is_made_by_the_run()
    {
        messages.clear();
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("temp")));
        open();
        QVERIFY(run_from_start(0.001, 1));
        QVERIFY(QFile::exists(dir.path() + QStringLiteral("/temp/temp.tmp")));
        QVERIFY(messages.isEmpty());
        messages.answers << msg_result::no;
        QTest::mouseClick(child<QPushButton>("Quit_but"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
    }

    void quit_before_any_run_closes_silently()
    {
        messages.clear();
        open();
        QTest::mouseClick(child<QPushButton>("Quit_but"), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(att_sim_uitest)
#include "att_sim_uitest.moc"
