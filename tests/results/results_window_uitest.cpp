// The run of a result window whose window is destroyed from outside during a step's yield: the run
// ends at once, "Calculer" returns without touching the dead window and the shared clock is free again.
// A run whose rows do not fit in the memory the process may take is refused before it starts.

#include "attitude/att_exp_data_window.h"
#include "common/sim_control.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/sim_clock.h"
#include "results/results_mechanics_gui.h"
#include "shell/model_defaults.h"
#include "support/message_capture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The three result windows, each with a first column chosen the way a user does (list item 1,
// header clicked; the panel window by its "Puissance" button).
struct window_case {
    const char* name;
    std::function<results_window*()> open;
    std::function<void(results_window*)> choose;
};
std::vector<window_case> windows()
{
    const auto choose = [](results_window* w) {
        if (auto* list = w->findChild<QComboBox*>(QStringLiteral("list_var"))) {
            list->setCurrentIndex(1);
            QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_0")), Qt::LeftButton);
        } else {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_puissance")), Qt::LeftButton);
        }
    };
    return {
        {"power_exp_data", [] { return static_cast<results_window*>(new power_exp_data); }, choose},
        {"att_exp_data", [] { return static_cast<results_window*>(new att_exp_data); }, choose},
        {"power_exp_pan", [] { return static_cast<results_window*>(new power_exp_pan); }, choose},
    };
}

}  // namespace

class results_window_uitest : public QObject {
    Q_OBJECT

    message_capture messages;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        messages.start();
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        // Five days at 60 s: 7201 rows, far more than the 30 ms before the window goes.
        g_sim_control.sim_step = 60;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 5.0;
    }

    void window_destroyed_during_a_run_ends_it()
    {
        for (const auto& c : windows()) {
            QPointer<results_window> w = c.open();
            w->show();
            c.choose(w);
            bool was_running = false;
            QTimer::singleShot(30, [&] {
                was_running = w && w->running();
                delete w.data();
            });
            w->cmd_saisir_Click();
            QVERIFY2(was_running, c.name);
            QVERIFY2(w.isNull(), c.name);
            QVERIFY2(sim_owner() == nullptr, c.name);
            QVERIFY2(g_sim_control.sim_date_current < g_sim_control.sim_date_end, c.name);  // stopped early
            QCOMPARE(messages.size(), 0);
        }
    }

    void run_that_does_not_fit_is_refused_before_it_starts()
    {
        // Two weeks at 1 s: 14 x 86,400 + 1 = 1,209,601 rows of 64 bytes (a date and an eclipse mark, six
        // numbers and six patterns: 8 + 1 + 6 x (8 + 1) = 63, and the row's share of the least and
        // greatest number of each column kept per 96 rows for the chart: 2 x 6 x 8 / 96 = 1)
        // = 77,414,464 bytes, 73.8 Mo (1 Mo = 1,048,576 bytes), shown as 74. With the address space
        // limited to what the program holds plus 64 Mo, at most 3/4 x 64 = 48 Mo are there for rows:
        // "Calculer" is refused with the row count and the memory, nothing starts, the grid keeps no
        // row and the clock stays free.
        QCOMPARE(results_grid_model::row_bytes, uint64_t(64));
        g_sim_control.sim_step = 1;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 14.0;
        const QString begins = QStringLiteral("Calcul impossible : 1209601 lignes demandent 74 Mo de mémoire, ");
        const QString ends = QStringLiteral(" Mo disponibles.");
        for (const auto& c : windows()) {
            QPointer<results_window> w = c.open();
            w->show();
            c.choose(w);
            QFile statm(QStringLiteral("/proc/self/statm"));
            QVERIFY(statm.open(QIODevice::ReadOnly));
            const rlim_t held =
                statm.readAll().split(' ').value(0).toULongLong() * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
            rlimit saved{};
            QVERIFY(getrlimit(RLIMIT_AS, &saved) == 0);
            rlimit lowered = saved;
            lowered.rlim_cur = held + 64 * 1048576;
            QVERIFY(setrlimit(RLIMIT_AS, &lowered) == 0);
            messages.clear();
            const double clock_before = g_sim_control.sim_date_current;
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
            QVERIFY(setrlimit(RLIMIT_AS, &saved) == 0);
            QVERIFY2(messages.size() == 1, c.name);
            const QString text = messages[0].text;
            QVERIFY2(text.startsWith(begins) && text.endsWith(ends), qPrintable(text));
            const int free_mo = text.mid(begins.size(), text.size() - begins.size() - ends.size()).toInt();
            QVERIFY2(free_mo <= 48, qPrintable(text));
            QVERIFY2(!w->running(), c.name);
            QCOMPARE(w->grid_model()->written_rows(), 0);
            QVERIFY2(sim_owner() == nullptr, c.name);
            QCOMPARE(g_sim_control.sim_date_current, clock_before);  // the clock did not move

            // Without the limit the same run starts (stopped at once here).
            messages.clear();
            bool was_running = false;
            QTimer::singleShot(30, [&] {
                was_running = w && w->running();
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_stopcalcul")), Qt::LeftButton);
            });
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
            QVERIFY2(was_running, c.name);
            QVERIFY2(w->grid_model()->written_rows() > 0, c.name);
            QCOMPARE(messages.size(), 0);
            delete w.data();
        }
    }
};

QTEST_MAIN(results_window_uitest)
#include "results_window_uitest.moc"
