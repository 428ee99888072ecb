// The run of a result window whose window is destroyed from outside during a step's yield: the run
// ends at once, "Calculer" returns without touching the dead window and the shared clock is free again.
// A run whose rows do not fit in the memory the process may take is refused before it starts. A run of
// two million rows never holds the event loop up for long, its rows cost as much late as early, and its
// grid and chart show what they show for a short run.

#include "attitude/att_exp_data_window.h"
#include "common/sim_control.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/sim_clock.h"
#include "common/format.h"
#include "common/utilitaires.h"
#include "results/results_chart_widget.h"
#include "results/results_mechanics_gui.h"
#include "shell/model_defaults.h"
#include "support/message_capture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <time.h>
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

    void long_run_has_no_pause_and_rows_cost_alike()
    {
        // 240 days at 10 s from 21/03/2001 00:00:00: 240 x 8,640 + 1 = 2,073,601 rows in the grid view
        // of the power-data window, six columns chosen as a user does. A 10-ms timer ticks from the
        // click until the chart is drawn and shown: no gap between two ticks may reach 0.2 s (a pass
        // over every row at the end, or a copy of the grid as it grows, would). The rows between 80 and
        // 90 % of the run must cost (processor time per row, from the rows written at each tick, so
        // that other programs taking the processor count less) less than 2.5 times those between 10
        // and 20 % (a telling of the appended rows that grows with the rows written would make them
        // dearer and dearer).
        QPointer<power_exp_data> w = new power_exp_data;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* list = w->findChild<QComboBox*>(QStringLiteral("list_var"));
        const int chosen[6] = {11, 12, 2, 3, 16, 36};  // powers, charge, voltage, incidence, panel temperature
        for (int i = 0; i < 6; ++i) {
            list->setCurrentIndex(chosen[i]);
            QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_%1").arg(i)), Qt::LeftButton);
        }
        date_rec start{};
        start.year = 2001;
        start.month = 3;
        start.day = 21;
        g_sim_control.sim_date_start = conv_date_to_jj(start);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 240.0;
        g_sim_control.sim_step = 10;

        QElapsedTimer clock;
        double last_tick = 0.0;
        double longest = 0.0;
        std::vector<std::pair<double, int32_t>> samples;  // [s] processor time, rows written
        auto cpu_now = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
        };
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(10);
        connect(&ticks, &QTimer::timeout, [&] {
            const double now = clock.nsecsElapsed() / 1e9;
            longest = std::max(longest, now - last_tick);
            last_tick = now;
            samples.emplace_back(cpu_now(), w->grid_model()->written_rows());
        });
        clock.start();
        ticks.start();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
        QCoreApplication::processEvents();
        longest = std::max(longest, clock.nsecsElapsed() / 1e9 - last_tick);
        ticks.stop();

        const int32_t rows = 2073601;
        QCOMPARE(w->exp_row_count, rows);
        QVERIFY2(longest < 0.2, qPrintable(QStringLiteral("longest pause %1 s").arg(longest)));
        auto cost = [&](double a, double b) {
            auto at = [&](double f) {
                return *std::lower_bound(samples.begin(), samples.end(), static_cast<int32_t>(f * rows),
                                         [](const std::pair<double, int32_t>& p, int32_t r) { return p.second < r; });
            };
            return (at(b).first - at(a).first) / (at(b).second - at(a).second);
        };
        const double early = cost(0.1, 0.2);
        const double late = cost(0.8, 0.9);
        qInfo("longest pause %.3f s; %.2f us a row early, %.2f late", longest, early * 1e6, late * 1e6);
        QVERIFY2(late < 2.5 * early, qPrintable(QStringLiteral("%1 us a row early, %2 late").arg(early * 1e6).arg(late * 1e6)));

        // The grid: one empty row after the last; dates of the first row, of the first row of the second
        // block of its storage (12,288 x 10 s = 1 day 10 h 8 min) and of the last row (240 days on).
        results_grid_model* g = w->grid_model();
        QCOMPARE(g->rowCount(), rows + 1);
        QCOMPARE(g->text(0, 0), QStringLiteral("21/03/2001 00:00:00"));
        QCOMPARE(g->text(12288, 0), QStringLiteral("22/03/2001 10:08:00"));
        QCOMPARE(g->text(rows - 1, 0), QStringLiteral("16/11/2001 00:00:00"));
        QCOMPARE(g->text(rows, 0), QString());

        // The chart, drawn from what the grid keeps, is the chart drawn from every row.
        results_chart_input in;
        in.rows = rows;
        QVERIFY(parse_locale_number(w->findChild<QLineEdit*>(QStringLiteral("txt_lim_1"))->text(), in.vmax));
        QVERIFY(parse_locale_number(w->findChild<QLineEdit*>(QStringLiteral("txt_lim_0"))->text(), in.vmin));
        in.date_start = g_sim_control.sim_date_start;
        in.date_end = g_sim_control.sim_date_end;
        in.drawn.fill(true);
        in.value = [g](int r, int c) { return g->value(r, c); };
        in.eclipse = [g](int r) { return g->is_grey(r, 1); };
        results_chart_widget every;
        QVERIFY(every.trace(in));
        QVERIFY(w->chart()->image() == every.image());
        QVERIFY(w->chart()->bands() == every.bands());
        QVERIFY(!w->chart()->bands().empty());
        for (int c = 0; c < 6; ++c) {
            QVERIFY(!w->chart()->curve(c).empty());
            QCOMPARE(w->chart()->curve(c).size(), every.curve(c).size());
        }
        delete w.data();
    }
};

QTEST_MAIN(results_window_uitest)
#include "results_window_uitest.moc"
