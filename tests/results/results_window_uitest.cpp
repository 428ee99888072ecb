// What every result window (power data, solar panels, attitude) does the same way, tested once over
// the three windows: a run interrupted by "Interrompre" keeps its rows, a year's run stops at once on
// a click in the middle of "Interrompre", which no progress display covers, a close during a run
// unloads the window after the step; the windows with bound boxes and "Enregistrer" redraw on the
// boxes and export the grid as text and the chart as a bitmap. The run of a result window whose window
// is destroyed from outside during a step's yield ends at once, "Calculer" returns without touching the
// dead window and the shared clock is free again. A run whose rows do not fit in the memory the process
// may take is refused before it starts, and a span accepted once is accepted again right after its run,
// on a loaded machine too. A run of two million rows never holds the event loop up for long, its rows
// cost as much late as early, and its grid and chart show what they show for a short run. A run keeps
// the clock and the project it started with: whatever the user changes elsewhere during it is refused
// with one message, its rows stay those of the same run undisturbed, and its chart keeps the run's
// span when drawn again.

#include "attitude/att_exp_data_window.h"
#include "attitude/att_file.h"
#include "attitude/att_records.h"
#include "common/format.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/power_file.h"
#include "power/power_sim_all_window.h"
#include "power/sim_clock.h"
#include "results/results_chart_widget.h"
#include "results/results_mechanics_gui.h"
#include "shell/menu_window.h"
#include "shell/project_commands_gui.h"
#include "support/address_space_limit.h"
#include "support/file_bytes.h"
#include "support/memory_group_limit.h"
#include "support/message_capture.h"
#include "support/shot_path.h"
#include "support/stop_click.h"
#include "support/typing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <time.h>

namespace {

// A result window as the tests reach it: how it is opened, how a user gives it columns, and where it
// keeps the rows and the upper chart bound of its last run.
struct window_case {
    const char* name;
    std::function<results_window*()> open;
    // Fills the first n result columns as a user does: the list item and its panel or axis, then a
    // click on the column's header (the panel window has no list: its "Puissance" button draws the
    // power curves).
    std::function<void(results_window*, int n)> fill;
    std::function<int32_t(results_window*)> rows;
    std::function<double(results_window*)> vmax;
};

// Six (list item, panel or axis) choices of a data window, shown in columns 0..5.
using column_list = std::vector<std::pair<int, int>>;

std::function<void(results_window*, int)> fill_columns(column_list columns, const char* sub_scroll)
{
    return [columns, sub_scroll](results_window* w, int n) {
        for (int i = 0; i < n; ++i) {
            w->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(columns[size_t(i)].first);
            w->findChild<QScrollBar*>(QString::fromLatin1(sub_scroll))->setValue(columns[size_t(i)].second);
            QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_%1").arg(i)), Qt::LeftButton);
        }
    };
}

enum window_index { power_data, attitude_data, solar_panels };

// What a user does in other windows while a run goes on.
enum run_disturbance { step_picked, end_moved, realtime_checked, field_committed, field_pending, pointing_chosen,
                       energy_opened, attitude_opened, orbit_opened, live_started, cycle_started };

std::vector<window_case> windows()
{
    return {
        {"power_exp_data", [] { return static_cast<results_window*>(new power_exp_data); },
         // Battery power and charge, two battery voltages, the incidence and a panel temperature.
         fill_columns({{11, 0}, {12, 0}, {2, 0}, {3, 0}, {16, 0}, {36, 0}}, "scroll_pan"),
         [](results_window* w) { return static_cast<power_exp_data*>(w)->exp_row_count; },
         [](results_window* w) { return static_cast<power_exp_data*>(w)->exp_chart_max; }},
        {"att_exp_data", [] { return static_cast<results_window*>(new att_exp_data); },
         // The five torques' magnitudes and the total torque along X.
         fill_columns({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}}, "scroll_axe"),
         [](results_window* w) { return static_cast<att_exp_data*>(w)->nb_rows; },
         [](results_window* w) { return static_cast<att_exp_data*>(w)->lim_max; }},
        {"power_exp_pan",
         [] { return static_cast<results_window*>(new power_exp_pan); },
         [](results_window* w, int) {
             QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_puissance")), Qt::LeftButton);
         },
         [](results_window* w) { return static_cast<power_exp_pan*>(w)->row_count(); },
         [](results_window* w) { return static_cast<power_exp_pan*>(w)->chart_max(); }},
    };
}

// 1, 2, 5 or 10 times a power of ten, to single precision (the attitude window keeps its bounds as
// singles).
bool is_round_bound(double b)
{
    const double e = std::floor(std::log10(b));
    const double m = b / std::pow(10.0, e);
    return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6 ||
           std::fabs(m - 10) < 1e-6;
}

// A loaded machine, made by the test itself: a thread on each processor the program may use (at most
// 64), each held there, spins until the object ends (or for two minutes at most). work() has each of
// them write a page of memory of its own, once, on its processor, and returns when all have.
class busy_processors {
public:
    busy_processors()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
            CPU_SET(0, &allowed);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (int cpu = 0; cpu < CPU_SETSIZE && threads_.size() < 64; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) {
                continue;
            }
            threads_.emplace_back([this, until] {
                const long page = sysconf(_SC_PAGESIZE);
                int worked = 0;
                while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
                    if (worked < work_.load(std::memory_order_acquire)) {
                        // A page of its own, never written before: the system takes it when it is written.
                        void* fresh =
                            mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                        if (fresh != MAP_FAILED) {
                            *static_cast<volatile char*>(fresh) = 1;
                            munmap(fresh, size_t(page));
                        }
                        ++worked;
                        done_.fetch_add(1, std::memory_order_release);
                    }
                }
            });
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(threads_.back().native_handle(), sizeof one, &one);
        }
    }
    ~busy_processors()
    {
        stop_ = true;
        for (std::thread& t : threads_) {
            t.join();
        }
    }
    busy_processors(const busy_processors&) = delete;
    busy_processors& operator=(const busy_processors&) = delete;

    int size() const { return static_cast<int>(threads_.size()); }
    void work()
    {
        const int target = done_.load() + size();
        work_.fetch_add(1, std::memory_order_release);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (done_.load(std::memory_order_acquire) < target && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> work_{0};
    std::atomic<int> done_{0};
    std::vector<std::thread> threads_;
};

}  // namespace

class results_window_uitest : public QObject {
    Q_OBJECT

    message_capture messages;
    QString chosen;        // answer of the save dialog
    QStringList requests;  // title and filter of each dialog shown

    // The window of a data row, opened and shown as the menu shows it.
    QPointer<results_window> open_window(int index)
    {
        QPointer<results_window> w = windows()[size_t(index)].open();
        w->show();
        return w;
    }
    static QPushButton* button(results_window* w, const char* name)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    static constexpr uint64_t row_bytes = 66;  // [bytes] a row of the grid, as the memory check counts it
    static constexpr uint64_t mo = 1048576;

    // A results window opened with six columns chosen, at a step of 1 s.
    QPointer<results_window> open_filled(int window)
    {
        QPointer<results_window> w = open_window(window);
        windows()[size_t(window)].fill(w, 6);
        g_sim_control.sim_step = 1;
        return w;
    }

    // "Calculer" clicked for a span of `rows` rows at 1 s from the start date.
    void click_rows(results_window* w, int64_t rows)
    {
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + static_cast<double>(rows - 1) / 86400.0;
        messages.clear();
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
    }

    // "Calculer" clicked for `rows` rows and refused for their memory: the text tells the rows, the Mo
    // they take and the Mo rows may take (usable_mo); nothing started and the grid kept its rows.
    bool refused_run(results_window* w, int64_t rows, int& usable_mo)
    {
        static const QRegularExpression refusal(QStringLiteral(
            "^Calcul impossible : (\\d+) lignes demandent (\\d+) Mo de mémoire, (\\d+) Mo disponibles\\.$"));
        const int32_t kept = w->grid_model()->written_rows();
        click_rows(w, rows);
        if (messages.size() != 1) {
            return false;
        }
        const QRegularExpressionMatch m = refusal.match(messages[0].text);
        usable_mo = m.captured(3).toInt();
        return m.hasMatch() && m.captured(1).toLongLong() == rows &&
               m.captured(2).toULongLong() == (uint64_t(rows) * row_bytes + mo - 1) / mo && !w->running() &&
               w->grid_model()->written_rows() == kept && sim_owner() == nullptr;
    }
    // Under a limit of what the program holds plus 64 Mo: the memory rows may take (usable_mo), as the
    // refusal of a span far too long tells it (30 days at 1 s), at most 3/4 of the 64 Mo and more than
    // 40. Empty when so, else what was seen.
    QString limited_room(results_window* w, int& usable_mo)
    {
        const bool refused = refused_run(w, 2592001, usable_mo);
        const QString seen = messages.size() ? messages[0].text : QStringLiteral("no message");
        return refused && usable_mo > 40 && usable_mo <= 48 ? QString() : seen;
    }
    // The main window shown, and the clock of init() (five days at 60 s), which its load replaced with its
    // own step, shown in its step list and date pickers.
    static menu* main_window_on_five_days()
    {
        menu* m = window_instance<menu>();
        m->show();
        g_sim_control.sim_step = 60;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 5.0;
        m->show_clock_dates(g_sim_control.sim_date_start, g_sim_control.sim_date_end);
        m->show_step_item();
        return m;
    }
    static QLineEdit* lim(results_window* w, int i)
    {
        return w->findChild<QLineEdit*>(QStringLiteral("txt_lim_%1").arg(i));
    }
    static void add_window_rows(std::initializer_list<window_index> which)
    {
        QTest::addColumn<int>("window");
        const auto all = windows();
        for (window_index i : which) {
            QTest::newRow(all[size_t(i)].name) << int(i);
        }
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        messages.start();
        set_file_chooser([this](const file_dialog_request& r) -> QString {
            requests << r.title + QLatin1Char('|') + r.filter;
            return chosen;
        });
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        chosen.clear();
        requests.clear();
        // Five days at 60 s: 7201 rows.
        g_sim_control.sim_step = 60;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 5.0;
    }

    void interrupted_run_keeps_its_rows_and_refuses_a_second_start_data() { add_window_rows({power_data, attitude_data, solar_panels}); }
    void interrupted_run_keeps_its_rows_and_refuses_a_second_start()
    {
        QFETCH(int, window);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_window(window);
        c.fill(w, 1);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 30.0;  // 43201 rows when run whole
        bool checked = false;
        int rows_at_stop = -1;
        at_batch_row(1000, [&] {
            checked = !button(w, "cmd_saisir")->isEnabled() && w->running() && sim_owner() == w.data() &&
                      w->findChild<QProgressBar*>(QStringLiteral("statusbar"))->isVisible() &&
                      w->findChild<QLabel*>(QStringLiteral("lab_status"))->text().endsWith(QStringLiteral(" %"));
            w->cmd_saisir_Click();  // a second start while running does nothing
            rows_at_stop = c.rows(w);
            QTest::mouseClick(button(w, "cmd_stopcalcul"), Qt::LeftButton);
        });
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        QVERIFY(checked);
        QCOMPARE(rows_at_stop, 1000);
        QCOMPARE(c.rows(w), rows_at_stop);  // stopped after the step during which it was asked
        QVERIFY(rows_at_stop < 43201);
        QVERIFY(!w->running());
        QCOMPARE(sim_owner(), nullptr);
        QVERIFY(button(w, "cmd_saisir")->isEnabled());
        // The rows written stay, dated from the start (21/03/2001 13:12:00, the start-up epoch cut to
        // the second), and nothing after them.
        QCOMPARE(w->grid_model()->rowCount(), std::max(16, rows_at_stop + 1));
        QCOMPARE(w->grid_model()->text(0, 0), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(w->grid_model()->text(rows_at_stop, 0), QString());
        // The bounds are rounded after an interruption too.
        QVERIFY(c.vmax(w) > 0.0);
        QVERIFY2(is_round_bound(c.vmax(w)), qPrintable(QString::number(c.vmax(w))));
        if (QLineEdit* box = lim(w, 1)) {
            QVERIFY(box->text() != QStringLiteral("0"));
        }
        delete w.data();
    }

    void interrompre_stops_a_year_run_at_once_data() { add_window_rows({power_data, attitude_data, solar_panels}); }
    void interrompre_stops_a_year_run_at_once()
    {
        QFETCH(int, window);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_window(window);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        c.fill(w, 6);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 365.0;  // 525,601 rows when run whole
        // While the run goes on, neither the progress bar nor its label covers a button.
        QStringList covered;
        bool looked = false;
        const auto look = [&] {
            looked = w->running();
            const QWidget* progress[2] = {w->findChild<QProgressBar*>(QStringLiteral("statusbar")),
                                          w->findChild<QLabel*>(QStringLiteral("lab_status"))};
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                const QRect at(b->mapTo(w, QPoint(0, 0)), b->size());
                for (const QWidget* p : progress) {
                    if (p->isVisible() && QRect(p->mapTo(w, QPoint(0, 0)), p->size()).intersects(at)) {
                        covered << b->objectName() + QLatin1Char('/') + p->objectName();
                    }
                }
            }
        };
        const stop_click_result click =
            click_stop_during_run(w, button(w, "cmd_saisir"), button(w, "cmd_stopcalcul"), 100000, look);
        QVERIFY(looked);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char(' '))));
        QCOMPARE(click.hit, static_cast<QWidget*>(button(w, "cmd_stopcalcul")));
        QVERIFY(c.rows(w) > 0 && c.rows(w) < 525601);
        QVERIFY2(click.stop_ms < 500, qPrintable(QString::number(click.stop_ms)));
        QVERIFY(!w->running());
        QCOMPARE(w->grid_model()->rowCount(), std::max(16, c.rows(w) + 1));
        delete w.data();
    }

    void close_during_a_run_stops_it_then_unloads_data() { add_window_rows({power_data, attitude_data, solar_panels}); }
    void close_during_a_run_stops_it_then_unloads()
    {
        QFETCH(int, window);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_window(window);
        c.fill(w, 1);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 30.0;  // 43201 rows when run whole
        bool was_running = false;
        at_batch_row(1000, [&] {
            was_running = w->running();
            w->close();
        });
        w->cmd_saisir_Click();
        QVERIFY(was_running);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(sim_owner(), nullptr);
    }

    // Bounds typed in the boxes (min, max) and the value labels at the bottom, middle and top.
    void scale_boxes_redraw_and_refuse_text_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("typed_min");
        QTest::addColumn<QString>("typed_max");
        QTest::addColumn<double>("max");
        QTest::addColumn<QStringList>("labels");
        // Min 300 and Max 100 typed: drawn from 100 to 300, labels a quarter of the range apart.
        QTest::newRow("power_exp_data") << int(power_data) << QStringLiteral("300") << QStringLiteral("100") << 100.0
                                        << QStringList{"1,0e+02", "2,0e+02", "3,0e+02"};
        // Min 3e-3 and Max 1e-3 typed: drawn from 1e-3 to 3e-3.
        QTest::newRow("att_exp_data") << int(attitude_data) << QStringLiteral("0,003") << QStringLiteral("0,001")
                                      << 0.001 << QStringList{"1,0e-03", "2,0e-03", "3,0e-03"};
    }
    void scale_boxes_redraw_and_refuse_text()
    {
        QFETCH(int, window);
        QFETCH(QString, typed_min);
        QFETCH(QString, typed_max);
        QFETCH(double, max);
        QFETCH(QStringList, labels);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_window(window);
        c.fill(w, 1);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        lim(w, 0)->setText(typed_min);
        w->txt_lim_LostFocus(0);
        lim(w, 1)->setText(typed_max);
        w->txt_lim_LostFocus(1);
        QCOMPARE(w->chart()->label_y(0), labels[0]);
        QCOMPARE(w->chart()->label_y(2), labels[1]);
        QCOMPARE(w->chart()->label_y(4), labels[2]);
        QCOMPARE(lim(w, 0)->text(), typed_min);  // general number form
        // A text that is not a number keeps the bound, with the message of the conversion.
        lim(w, 1)->setText(QStringLiteral("abc"));
        w->txt_lim_LostFocus(1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Type de donnée non valide"));
        QCOMPARE(c.vmax(w), max);
        QCOMPARE(lim(w, 1)->text(), typed_max);
        delete w.data();
    }

    // The column given a quantity for the export (list item, panel or axis) and the two header lines
    // the export writes for it in column 1.
    void exports_text_and_bitmap_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("sub_header");
        QTest::newRow("power_exp_data") << int(power_data) << 3 << 0
                                        << QByteArray("Date\t--\tBatterie Tension (V)\t--\t--\t--\t--\t\r")
                                        << QByteArray("...\t\t\t\t\t\t\t\r");
        // Gravity gradient, Z.
        QTest::newRow("att_exp_data") << int(attitude_data) << 4 << 3
                                      << QByteArray("Date\t--\tCouple gradient de gravit\xe9 (mN)\t--\t--\t--\t--\t\r")
                                      << QByteArray("...\t\tZ\t\t\t\t\t\r");
    }
    void exports_text_and_bitmap()
    {
        QFETCH(int, window);
        QFETCH(int, item);
        QFETCH(int, sub);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, sub_header);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_window(window);
        const QTemporaryDir dir;
        // Before any run: two header lines and one line of six TABs per grid row, 30 at load.
        chosen = dir.filePath(QStringLiteral("vide.txt"));
        QTest::mouseClick(button(w, "cmd_save"), Qt::LeftButton);
        QByteArray bytes = read_bytes(chosen);
        QCOMPARE(bytes, QByteArray("Date\t--\t--\t--\t--\t--\t--\t\r\n...\t\t\t\t\t\t\t\r\n") +
                            QByteArray("\t\t\t\t\t\t\r\n").repeated(30));

        // Column 1 given its quantity; 7 rows of 600 s.
        w->findChild<QComboBox*>(QStringLiteral("list_var"))->setCurrentIndex(item);
        w->findChild<QScrollBar*>(QString::fromLatin1(window == attitude_data ? "scroll_axe" : "scroll_pan"))
            ->setValue(sub);
        QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_1")), Qt::LeftButton);
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        QCOMPARE(c.rows(w), 7);
        chosen = dir.filePath(QStringLiteral("res"));  // written as res.txt
        QTest::mouseClick(button(w, "cmd_save"), Qt::LeftButton);
        QVERIFY(!QFile::exists(chosen));
        const QList<QByteArray> lines = read_bytes(chosen + QStringLiteral(".txt")).split('\n');
        QCOMPARE(lines.size(), 2 + 16 + 1);
        QCOMPARE(lines[0], header);
        QCOMPARE(lines[1], sub_header);
        QVERIFY(lines[2].startsWith("21/03/2001 13:12:00\t\t"));
        QCOMPARE(lines[2].count('\t'), 6);
        QVERIFY(lines[3].startsWith("21/03/2001 13:22:00\t\t"));
        QCOMPARE(QString::fromLatin1(lines[2].split('\t')[2]), w->grid_model()->text(0, 2));
        QVERIFY(lines[2].split('\t')[2].contains(','));  // the displayed decimal separator

        // Chart view: the chart image as a Windows bitmap, under a name that ends with ".bmp".
        w->findChild<QRadioButton*>(QStringLiteral("opt_view_1"))->setChecked(true);
        chosen = dir.filePath(QStringLiteral("chart.png"));
        QTest::mouseClick(button(w, "cmd_save"), Qt::LeftButton);
        QVERIFY(!QFile::exists(chosen));
        bytes = read_bytes(chosen + QStringLiteral(".bmp"));
        QVERIFY(bytes.startsWith("BM"));
        QImage img;
        QVERIFY(img.loadFromData(bytes, "BMP"));
        QCOMPARE(img.size(), w->chart()->image().size());
        // The value axis at x 50 units (of 780) is black; the corner is white.
        const int ax = int(50.0 * img.width() / 780);
        int darkest = 255;
        for (int x = ax - 2; x <= ax + 2; ++x) {
            darkest = std::min(darkest, img.pixelColor(x, img.height() / 2).lightness());
        }
        QVERIFY(darkest < 60);
        QCOMPARE(img.pixelColor(2, 2), QColor(Qt::white));

        // A cancelled dialog writes nothing.
        chosen.clear();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        QTest::mouseClick(button(w, "cmd_save"), Qt::LeftButton);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        QCOMPARE(messages.size(), 0);
        QCOMPARE(requests.first(), QStringLiteral("Enregistrement des résultats|Fichier texte (*.txt)|*.txt"));
        QCOMPARE(requests.last(), QStringLiteral("Enregistrement des résultats|Image bitmap|*.bmp"));
        delete w.data();
    }

    void a_run_keeps_the_clock_and_project_it_started_with_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("act");
        const auto all = windows();
        const std::pair<run_disturbance, const char*> acts[] = {
            {step_picked, "step picked"},
            {end_moved, "end date moved"},
            {realtime_checked, "real time checked"},
            {field_committed, "field committed"},
            {field_pending, "field pending, Calculer elsewhere"},
            {pointing_chosen, "pointing chosen"},
            {energy_opened, "energy project opened"},
            {attitude_opened, "attitude project opened"},
            {orbit_opened, "orbit opened"},
            {live_started, "live simulation started"},
            {cycle_started, "battery cycle started"}};
        for (window_index i : {power_data, attitude_data, solar_panels}) {
            for (const auto& [act, name] : acts) {
                QTest::addRow("%s, %s", all[size_t(i)].name, name) << int(i) << int(act);
            }
        }
    }
    void a_run_keeps_the_clock_and_project_it_started_with()
    {
        // The run, undisturbed, then the same run during which, once 1000 rows are written, the user picks
        // the next step in the main window's list ("1 min" to "2 min", a key Down), moves the end date a day
        // on (a key Up on its day), clicks "Temps réel", types a mean anomaly in the orbit window and leaves
        // the field with Tab, types it and clicks "Calculer" in another results window, picks the next
        // pointing in the orbit window's list, opens an energy project (dates and step 120 s), an attitude
        // project (pitch 30 degrees more, a heavier body) or an orbit (mean anomaly 90 degrees more), starts
        // the live simulation or the battery cycle. Each time the user is told, once, that a run is going
        // and how to stop it; the choice or field shows again what it showed and nothing of it reaches the
        // clock or the project.
        // The run keeps its 7201 rows, dated 60 s apart from 21/03/2001 13:12:00 (the start-up epoch cut to
        // the second), each the same as the undisturbed run's.
        QFETCH(int, window);
        QFETCH(int, act);
        const window_case c = windows()[size_t(window)];
        menu* m = main_window_on_five_days();
        const sim_control_rec clock_before = g_sim_control;
        const orb_rec orbit_before = g_orb;
        const att_point_rec pointing_before = g_att_point;

        // The files a user would open, each with other values.
        const QTemporaryDir dir;
        const QString pow_path = dir.filePath(QStringLiteral("autre.pwr"));
        const QString att_path = dir.filePath(QStringLiteral("autre.att"));
        const QString orb_path = dir.filePath(QStringLiteral("autre.orb"));
        g_sim_control.sim_step = 120;
        QVERIFY(write_pow_file(pow_path));
        g_sim_control.sim_step = 60;
        g_att_point.att_pitch_deg += 30.0;
        g_att.att_mass_body *= 2.0;
        QVERIFY(write_att_file(att_path));
        orb_rec other_orbit = g_orb;
        other_orbit.orb_mean_anomaly = std::fmod(other_orbit.orb_mean_anomaly + 90.0, 360.0);
        QVERIFY(write_orb_file(orb_path, other_orbit));
        set_model_defaults();
        g_sim_control = clock_before;
        const att_rec att_before = g_att;
        const auto orb_chooser = orbito_conf::set_orb_file_chooser([&](const file_dialog_request&) { return orb_path; });
        const auto restore_chooser = qScopeGuard([&] { orbito_conf::set_orb_file_chooser(orb_chooser); });

        QPointer<results_window> w = open_window(window);
        QPointer<results_window> other = open_window((window + 1) % 3);
        const auto unload = qScopeGuard([&] {
            delete w.data();
            delete other.data();
            unload_window<orbito_conf>();
        });
        c.fill(w, 6);
        windows()[size_t((window + 1) % 3)].fill(other, 1);
        QPointer<orbito_conf> orbit = window_instance<orbito_conf>();
        orbit->show();
        auto* anomaly = orbit->findChild<QLineEdit*>(QStringLiteral("norad_anomalie"));
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        QCOMPARE(c.rows(w), 7201);
        QCOMPARE(messages.size(), 0);
        QStringList undisturbed;
        const QDateTime first(QDate(2001, 3, 21), QTime(13, 12, 0), Qt::UTC);
        for (int r = 0; r < 7201; ++r) {
            QStringList cells;
            for (int col = 0; col <= 6; ++col) {
                cells << w->grid_model()->text(r, col);
            }
            QCOMPARE(cells[0], first.addSecs(60 * r).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            undisturbed << cells.join(QLatin1Char('\t'));
        }

        QPointer<power_sim_all> live;
        QPointer<power_exp_bat> cycle;
        if (act == live_started) {
            live = window_instance<power_sim_all>();
            live->show();
            QVERIFY(QTest::qWaitForWindowExposed(live));
        } else if (act == cycle_started) {
            cycle = window_instance<power_exp_bat>();
            cycle->show();
        }
        const auto unload_others = qScopeGuard([&] {
            if (live) {
                unload_window<power_sim_all>();
            }
            if (cycle) {
                unload_window<power_exp_bat>();
            }
        });
        // The orbit window in front, its mean anomaly field holding the focus, nothing typed yet.
        orbit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(orbit));
        const QString anomaly_shown = anomaly->text();
        QVERIFY(!anomaly_shown.isEmpty());
        QVERIFY(focus_and_type(anomaly, anomaly_shown));
        const int16_t state_before = g_sim_control.sim_state;
        auto* step_list = m->findChild<QComboBox*>(QStringLiteral("cmb_pas"));
        auto* realtime = m->findChild<QCheckBox*>(QStringLiteral("chk_RealTime"));
        auto* pointing = orbit->findChild<QComboBox*>(QStringLiteral("cmb_pointage"));
        const int pointing_shown = pointing->currentIndex();
        auto* end_picker = m->findChild<QDateTimeEdit*>(QStringLiteral("txt_date_fin"));
        const QString step_shown = step_list->currentText();
        QCOMPARE(step_shown, QStringLiteral("1 min"));
        const QDateTime end_shown = end_picker->dateTime();
        int acted_at = -1;
        int64_t most_rows = 0;
        QTimer during;
        during.setInterval(0);
        connect(&during, &QTimer::timeout,
                [&] { most_rows = std::max<int64_t>(most_rows, w->grid_model()->written_rows()); });
        at_batch_row(1000, [&] {
            acted_at = w->grid_model()->written_rows();
            switch (act) {
            case step_picked:
                step_list->setFocus();
                QTest::keyClick(step_list, Qt::Key_Down);
                break;
            case end_moved:
                end_picker->setFocus();
                QTest::keyClick(end_picker, Qt::Key_Up);
                break;
            case realtime_checked:
                QTest::mouseClick(realtime, Qt::LeftButton);
                break;
            case pointing_chosen:
                QTest::keyClick(pointing, Qt::Key_Down);
                break;
            case live_started:
                QTest::mouseClick(live->findChild<QAbstractButton*>(QStringLiteral("cmd_lance")), Qt::LeftButton);
                break;
            case cycle_started:
                QTest::mouseClick(cycle->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
                break;
            case field_committed:
                type_text(anomaly, QStringLiteral("123"));
                QTest::keyClick(anomaly, Qt::Key_Tab);
                break;
            case field_pending:
                type_text(anomaly, QStringLiteral("123"));
                QTest::mouseClick(button(other, "cmd_saisir"), Qt::LeftButton);
                break;
            case energy_opened:
                chosen = pow_path;
                m->findChild<QAction*>(QStringLiteral("mn_fichier_ouvrir"))->trigger();
                break;
            case attitude_opened:
                chosen = att_path;
                m->findChild<QAction*>(QStringLiteral("mn_attfich_ouvrir"))->trigger();
                break;
            case orbit_opened:
                QTest::mouseClick(orbit->findChild<QPushButton*>(QStringLiteral("orb_ouvr")), Qt::LeftButton);
                break;
            }
        });
        during.start();
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        during.stop();
        QCOMPARE(acted_at, 1000);
        QVERIFY2(most_rows <= 7201, qPrintable(QString::number(most_rows)));
        QCOMPARE(c.rows(w), 7201);
        QCOMPARE(w->grid_model()->written_rows(), 7201);
        for (int r = 0; r < 7201; ++r) {
            QStringList cells;
            for (int col = 0; col <= 6; ++col) {
                cells << w->grid_model()->text(r, col);
            }
            QCOMPARE(cells.join(QLatin1Char('\t')), undisturbed[r]);
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Un calcul est en cours : rien ne peut être modifié ni lancé avant "
                                                  "sa fin. Pour l'arrêter, cliquez sur « Interrompre » dans la "
                                                  "fenêtre du calcul."));
        QCOMPARE(messages[0].icon, msg_icon::exclamation);
        // Nothing reached the clock or the project; the controls show what they showed.
        QCOMPARE(g_sim_control.sim_step, clock_before.sim_step);
        QCOMPARE(g_sim_control.sim_date_start, clock_before.sim_date_start);
        QCOMPARE(g_sim_control.sim_date_end, clock_before.sim_date_end);
        QCOMPARE(g_sim_control.sim_realtime, clock_before.sim_realtime);
        QCOMPARE(step_list->currentText(), step_shown);
        QVERIFY(!realtime->isChecked());
        QCOMPARE(pointing->currentIndex(), pointing_shown);
        QCOMPARE(g_att_point.att_roll_deg, pointing_before.att_roll_deg);
        QCOMPARE(g_att_point.att_yaw0_deg, pointing_before.att_yaw0_deg);
        QCOMPARE(g_att_point.att_spin_rate, pointing_before.att_spin_rate);
        if (act == live_started) {
            QCOMPARE(g_sim_control.sim_state, state_before);  // the live simulation did not start
        }
        QCOMPARE(end_picker->dateTime(), end_shown);
        QCOMPARE(g_orb.orb_mean_anomaly, orbit_before.orb_mean_anomaly);
        QCOMPARE(g_att_point.att_pitch_deg, pointing_before.att_pitch_deg);
        QCOMPARE(g_att.att_mass_body, att_before.att_mass_body);
        QVERIFY(pow_file_name.isEmpty() && att_file_name.isEmpty());
        QCOMPARE(anomaly->text(), act == field_pending ? QStringLiteral("123") : anomaly_shown);
        QCOMPARE(other->grid_model()->written_rows(), 0);
        anomaly->setText(anomaly_shown);
    }

    void running_window_keeps_its_own_controls_data() { add_window_rows({power_data, attitude_data}); }
    void running_window_keeps_its_own_controls()
    {
        // While its run goes on, the running window's own list, bound box, export and "Interrompre" act
        // as at any other time, without the message of a run going on: the list moves to its next item
        // (a key Down), a bound typed and left is taken, the grid so far is exported, and the run stops.
        QFETCH(int, window);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_window(window);
        const auto unload = qScopeGuard([&w] { delete w.data(); });
        c.fill(w, 1);
        const QTemporaryDir dir;
        chosen = dir.filePath(QStringLiteral("pendant.txt"));
        auto* list = w->findChild<QComboBox*>(QStringLiteral("list_var"));
        const int item = list->currentIndex();
        bool acted = false;
        at_batch_row(1000, [&] {
            acted = true;
            QTest::keyClick(list, Qt::Key_Down);
            lim(w, 1)->setText(QStringLiteral("500"));
            w->txt_lim_LostFocus(1);
            QTest::mouseClick(button(w, "cmd_save"), Qt::LeftButton);
            QTest::mouseClick(button(w, "cmd_stopcalcul"), Qt::LeftButton);
        });
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        QVERIFY(acted);
        QCOMPARE(messages.size(), 0);
        QCOMPARE(list->currentIndex(), item + 1);
        QVERIFY(c.rows(w) >= 1000 && c.rows(w) < 7201);
        QVERIFY(read_bytes(chosen).count('\n') >= 2 + 1000);
    }

    void chart_keeps_the_span_of_its_rows_data() { add_window_rows({power_data, attitude_data}); }
    void chart_keeps_the_span_of_its_rows()
    {
        // Five days at 60 s from 21/03/2001 13:12:00: the time axis of the run's chart is marked every
        // tenth of the span, 12 h (the 0.01 s added to a mark is below the shown second), each mark with
        // its date as the span passes a day: 22/03/2001 01:12:00 at the first mark, 22/03/2001 13:12:00
        // at the second. After the run the user moves the end date a day on in the main window (a span of
        // six days would be marked every 14 h 24 min, 22/03/2001 03:36:00 first), then types a bound,
        // which draws the chart again (the windows with bound boxes): the axis still spans the run's rows.
        QFETCH(int, window);
        const window_case c = windows()[size_t(window)];
        menu* m = main_window_on_five_days();
        QPointer<results_window> w = open_window(window);
        const auto unload = qScopeGuard([&w] { delete w.data(); });
        c.fill(w, 1);
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        QCOMPARE(c.rows(w), 7201);
        QCOMPARE(w->chart()->label_x(0), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(w->chart()->label_x(1), QStringLiteral("22/03/2001 01:12:00"));
        QCOMPARE(w->chart()->label_x(2), QStringLiteral("22/03/2001 13:12:00"));

        const double end_before = g_sim_control.sim_date_end;
        auto* end_picker = m->findChild<QDateTimeEdit*>(QStringLiteral("txt_date_fin"));
        end_picker->setFocus();
        QTest::keyClick(end_picker, Qt::Key_Up);
        QCOMPARE(messages.size(), 0);
        QVERIFY(std::fabs(g_sim_control.sim_date_end - end_before - 1.0) < 1.0 / 86400.0);  // taken: no run
        lim(w, 1)->setText(QStringLiteral("500"));
        w->txt_lim_LostFocus(1);
        QVERIFY(!w->chart()->curve(0).empty());  // drawn again
        QCOMPARE(w->chart()->label_x(0), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(w->chart()->label_x(1), QStringLiteral("22/03/2001 01:12:00"));
        QCOMPARE(w->chart()->label_x(2), QStringLiteral("22/03/2001 13:12:00"));
    }

    void window_destroyed_during_a_run_ends_it()
    {
        for (const auto& c : windows()) {
            QPointer<results_window> w = c.open();
            w->show();
            c.fill(w, 1);
            g_sim_control.sim_date_end = g_sim_control.sim_date_start + 30.0;  // 43201 rows when run whole
            bool was_running = false;
            at_batch_row(1000, [&] {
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

    void grid_view_shows_the_rows_it_is_scrolled_to()
    {
        // One day at 60 s: 1441 rows, 21/03/2001 13:12:00 to 22/03/2001 13:12:00, and the empty row
        // after them. The view keeps a place for the rows it shows only, not for every row of the
        // grid. It opens on the first rows; with its scroll bar at the end (where a drag takes it) its
        // lowest row is the empty one, below the last date; a cell clicked stays selected on its row,
        // out of sight and back; Ctrl+End then the up arrow make the last date's row current, in sight.
        const window_case c = windows()[power_data];
        QPointer<results_window> w = open_window(power_data);
        const auto unload = qScopeGuard([&w] { delete w.data(); });
        c.fill(w, 1);
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0;
        QTest::mouseClick(button(w, "cmd_saisir"), Qt::LeftButton);
        QCOMPARE(c.rows(w), 1441);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* view = w->findChild<QTableView*>(QStringLiteral("grid"));
        const int height = view->viewport()->height();
        QVERIFY2(view->verticalHeader()->count() <= height / 18 + 1,
                 qPrintable(QString::number(view->verticalHeader()->count())));
        // The cell shown at height y of a column, and the date of its row.
        auto cell_at = [view](int y, int col = 0) {
            return view->indexAt(QPoint(view->columnViewportPosition(col) + 5, y));
        };
        auto date_of = [view](const QModelIndex& i) {
            return view->model()->index(i.row(), 0).data().toString();
        };
        auto selected = [&] {
            QStringList cells;
            for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) {
                cells << date_of(i) + QLatin1Char('|') + i.data().toString();
            }
            return cells;
        };
        QCOMPARE(cell_at(5).data().toString(), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(cell_at(18 + 5).data().toString(), QStringLiteral("21/03/2001 13:13:00"));
        const QModelIndex third = cell_at(2 * 18 + 5, 1);
        const QString third_text = third.data().toString();
        QVERIFY(!third_text.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
        const QStringList chosen = {QStringLiteral("21/03/2001 13:14:00|") + third_text};
        QCOMPARE(selected(), chosen);
        view->grab().save(shot_path(QStringLiteral("results_grid_first_rows.png")));

        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        int lowest = height - 1;
        while (lowest > 0 && !cell_at(lowest).isValid()) {
            --lowest;
        }
        QCOMPARE(cell_at(lowest).data().toString(), QString());
        QCOMPARE(cell_at(lowest - 18).data().toString(), QStringLiteral("22/03/2001 13:12:00"));
        QVERIFY(selected().isEmpty());
        view->grab().save(shot_path(QStringLiteral("results_grid_last_rows.png")));
        bar->setValue(0);
        QCoreApplication::processEvents();
        QCOMPARE(selected(), chosen);

        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Up);
        const QModelIndex current = view->currentIndex();
        QCOMPARE(date_of(current), QStringLiteral("22/03/2001 13:12:00"));
        QVERIFY(view->viewport()->rect().contains(view->visualRect(current)));
    }

    void run_that_does_not_fit_is_refused_before_it_starts()
    {
        // Two weeks at 1 s: 14 x 86,400 + 1 = 1,209,601 rows of 66 bytes (a date and an eclipse mark, six
        // numbers and six patterns: 8 + 1 + 6 x (8 + 1) = 63, the row's share of the least and greatest
        // number of each column kept per 96 rows for the chart: 2 x 6 x 8 / 96 = 1, and of the eclipse
        // runs, at most one in two rows, each two 2-byte row numbers: 2 x 2 / 2 = 2) = 79,833,666
        // bytes, 76.1 Mo (1 Mo = 1,048,576 bytes), shown as 77. With the address space limited to what
        // the program holds plus 64 Mo, at most 3/4 x 64 = 48 Mo are there for rows: "Calculer" is
        // refused with the row count and the memory, nothing starts, the grid keeps no row and the
        // clock stays free.
        QCOMPARE(results_grid_model::row_bytes, uint64_t(66));
        g_sim_control.sim_step = 1;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 14.0;
        const QString begins = QStringLiteral("Calcul impossible : 1209601 lignes demandent 77 Mo de mémoire, ");
        const QString ends = QStringLiteral(" Mo disponibles.");
        for (const auto& c : windows()) {
            QPointer<results_window> w = c.open();
            w->show();
            c.fill(w, 1);
            messages.clear();
            const double clock_before = g_sim_control.sim_date_current;
            {
                const address_space_limit limit(64 * 1048576);
                QVERIFY(limit.set);
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
            }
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
            at_batch_row(1000, [&] {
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

    void run_that_fits_finishes_and_the_same_span_runs_again_data()
    {
        // Each window under each kind of limit: the address space (RLIMIT_AS) and the memory of a
        // control group (where the system kills the process that passes it).
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("group");
        const auto all = windows();
        for (window_index i : {power_data, attitude_data, solar_panels}) {
            QTest::addRow("%s address space", all[size_t(i)].name) << int(i) << false;
            QTest::addRow("%s control group", all[size_t(i)].name) << int(i) << true;
        }
    }
    void run_that_fits_finishes_and_the_same_span_runs_again()
    {
        // A row takes 66 bytes of the grid: its date and eclipse mark, six numbers and six patterns
        // (8 + 1 + 6 x (8 + 1) = 63), its share of the least and greatest number of each column kept
        // per 96 rows for the chart (2 x 6 x 8 / 96 = 1) and its share of the eclipse runs, at most one
        // run in two rows, each two 2-byte row numbers (2 x 2 / 2 = 2). The grid's view keeps nothing
        // per row. With the address space (or the control group's memory) limited to what the program
        // (the group) holds plus 64 Mo, a span far too
        // long (30 days at 1 s: 30 x 86,400 + 1 = 2,592,001 rows, 171,072,066 bytes, 163.1 Mo shown as
        // 164) is refused and tells the memory rows may take, Y Mo (at most 3/4 x 64 = 48). Runs of 95
        // and 99 % of the rows that fit in Y Mo finish with all their rows under the limit, and the
        // same span clicked again is accepted (the run before gave back what it took); the rows that
        // fit in Y + 1 Mo and one more are refused with their count and memory.
        QFETCH(int, window);
        QFETCH(bool, group);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_filled(window);
        const auto unload = qScopeGuard([&w] { delete w.data(); });
        auto click_run = [&](int64_t rows) { click_rows(w, rows); };
        auto refused = [&](int64_t rows, int& usable_mo) { return refused_run(w, rows, usable_mo); };

        QVERIFY(QTest::qWaitForWindowExposed(w));
        std::optional<address_space_limit> space;
        std::optional<memory_group_limit> memory;
        if (group) {
            memory.emplace(64 * mo);
            if (!memory->set) {
                QSKIP(qPrintable(QStringLiteral("no control group of its own for the test: ") + memory->why));
            }
        } else {
            space.emplace(64 * mo);
            QVERIFY(space->set);
        }
        int usable_mo = 0;
        const QString room = limited_room(w, usable_mo);
        QVERIFY2(room.isEmpty(), qPrintable(room));
        const QDateTime first(QDate(2001, 3, 21), QTime(13, 12, 0), Qt::UTC);
        for (const double part : {0.95, 0.99}) {
            // Under a control group, the room as it is before each run: the group also counts what the
            // program took meanwhile and keeps (its heap, the files it read), up to a Mo between runs.
            // Under the address-space limit, a run gives back all it took: the room found first holds.
            int usable_now = usable_mo;
            if (group) {
                QVERIFY2(refused(2592001, usable_now), qPrintable(messages.size() ? messages[0].text : QString()));
            }
            const auto rows = static_cast<int32_t>(part * usable_now * mo / row_bytes);
            click_run(rows);
            QVERIFY2(messages.size() == 0, qPrintable(messages.size() ? messages[0].text : QString()));
            QCOMPARE(c.rows(w), rows);
            QCOMPARE(w->grid_model()->rowCount(), rows + 1);
            QCOMPARE(w->grid_model()->text(rows - 1, 0),
                     first.addSecs(rows - 1).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            QVERIFY(!w->chart()->curve(0).empty());

            // The same span again starts (stopped at once here).
            bool was_running = false;
            at_batch_row(1000, [&] {
                was_running = w->running();
                QTest::mouseClick(button(w, "cmd_stopcalcul"), Qt::LeftButton);
            });
            click_run(rows);
            QVERIFY2(messages.size() == 0, qPrintable(messages.size() ? messages[0].text : QString()));
            QVERIFY(was_running);
            QVERIFY(c.rows(w) > 0 && c.rows(w) < rows);
        }
        // The room as it is now: under the address-space limit no more than before the runs (what they
        // took was given back, no more); a control group's usage may have fallen below where it began
        // (its cached pages reclaimed), so its room is taken again.
        int usable_now = 0;
        QVERIFY2(refused(2592001, usable_now), qPrintable(messages.size() ? messages[0].text : QString()));
        if (!group) {
            QVERIFY2(usable_now <= usable_mo, qPrintable(messages[0].text));
        }
        const int64_t over = static_cast<int64_t>((usable_now + 1) * mo / row_bytes) + 1;
        int usable_after = 0;
        QVERIFY2(refused(over, usable_after), qPrintable(messages.size() ? messages[0].text : QString()));
        QVERIFY2(usable_after <= usable_now, qPrintable(messages[0].text));
    }

    void span_of_99_percent_runs_again_right_after_its_run_data() { add_window_rows({power_data, attitude_data, solar_panels}); }
    void span_of_99_percent_runs_again_right_after_its_run()
    {
        // Under a control group's limit (the group holds what the program holds plus 64 Mo, no swap) and
        // on a loaded machine, five times over from a window's first run: the span of 99 % of the rows
        // that fit in the memory rows may take (Y Mo, as the refusal of a far too long span tells it),
        // then the same span clicked at once again, which must start (stopped at its 1000th row here).
        // The span leaves 1 % of Y, 0.48 Mo (0.64 Mo of the group's room). The rows the first run holds
        // give back what the check counted for them, 66 bytes a row, although a row writes about 64.7
        // (its share of the eclipse runs is written only where a run begins); the program's first run
        // keeps 0.3 to 0.4 Mo besides (page tables, heap; measured on this machine). The load: a thread
        // held on each processor spins, and as each run starts writes a page of its own there, as the
        // threads of a loaded machine move the program's own from processor to processor. Each
        // processor then charges the group ahead of its use, up to 64 pages of 4 KiB: the group's usage
        // counter holds up to 2 Mo on 8 processors more than its pages in use (1.9 Mo measured), three
        // times the room the span leaves.
        QFETCH(int, window);
        const window_case c = windows()[size_t(window)];
        QPointer<results_window> w = open_filled(window);
        const auto unload = qScopeGuard([&w] { delete w.data(); });
        QVERIFY(QTest::qWaitForWindowExposed(w));
        busy_processors load;
        memory_group_limit memory(64 * mo);
        if (!memory.set) {
            QSKIP(qPrintable(QStringLiteral("no control group of its own for the test: ") + memory.why));
        }
        int usable_mo = 0;
        const QString room = limited_room(w, usable_mo);
        QVERIFY2(room.isEmpty(), qPrintable(room));
        for (int round = 0; round < 5; ++round) {
            // 99 % of the bytes the check finds at this moment (the message rounds them down to the Mo).
            const uint64_t usable = results_usable_memory(results_memory_room(w->grid_model()->held_memory()));
            if (round == 0) {
                QVERIFY(usable / mo == uint64_t(usable_mo));
            }
            const auto rows = static_cast<int32_t>(0.99 * static_cast<double>(usable) / row_bytes);
            // The load's work, on every processor, as the run has written its second row.
            at_batch_row(2, [&] { load.work(); });
            click_rows(w, rows);
            QVERIFY2(messages.size() == 0, qPrintable(QStringLiteral("round %1: ").arg(round) +
                                                      (messages.size() ? messages[0].text : QString())));
            QCOMPARE(c.rows(w), rows);

            // Stopped at its thousandth row.
            bool was_running = false;
            at_batch_row(1000, [&] {
                was_running = w->running();
                QTest::mouseClick(button(w, "cmd_stopcalcul"), Qt::LeftButton);
            });
            click_rows(w, rows);
            QVERIFY2(messages.size() == 0, qPrintable(QStringLiteral("round %1, again: ").arg(round) +
                                                      (messages.size() ? messages[0].text : QString())));
            QVERIFY(was_running);
            QVERIFY(c.rows(w) > 0 && c.rows(w) < rows);
        }
    }

    void stopped_run_gives_back_no_room_it_did_not_take_data()
    {
        // Without the stopped run first (the control), the same click is refused.
        QTest::addColumn<bool>("stopped_first");
        QTest::addRow("after nothing") << false;
        QTest::addRow("after a stopped run") << true;
    }
    void stopped_run_gives_back_no_room_it_did_not_take()
    {
        QFETCH(bool, stopped_first);
        // Under a control group's limit (the group holds what the program holds plus 64 Mo, no swap):
        // a run of 95 % of the rows that fit is stopped at once, so that its blocks are mapped but
        // almost none of their pages were written and the group counts them not. A run of 1.5 times
        // what fits in the group's whole room (72 Mo of rows at 66 bytes a row against a room of
        // 64 Mo) must then be refused with its message: the blocks the stopped run mapped give the
        // group nothing back when they are unmapped.
        const window_case c = windows()[power_data];
        QPointer<results_window> w = open_filled(power_data);
        const auto unload = qScopeGuard([&w] { delete w.data(); });
        auto click_run = [&](int64_t rows) { click_rows(w, rows); };
        QVERIFY(QTest::qWaitForWindowExposed(w));
        memory_group_limit memory(64 * mo);
        if (!memory.set) {
            QSKIP(qPrintable(QStringLiteral("no control group of its own for the test: ") + memory.why));
        }
        int usable_mo = 0;
        const QString room = limited_room(w, usable_mo);
        QVERIFY2(room.isEmpty(), qPrintable(room));

        const auto fits = static_cast<int64_t>(0.95 * usable_mo * mo / row_bytes);
        if (stopped_first) {
            bool was_running = false;
            at_batch_row(1000, [&] {
                was_running = w->running();
                QTest::mouseClick(button(w, "cmd_stopcalcul"), Qt::LeftButton);
            });
            click_run(fits);
            QVERIFY(was_running);
            QVERIFY2(c.rows(w) > 0 && c.rows(w) < fits / 4, qPrintable(QString::number(c.rows(w))));
            const results_memory_back held = w->grid_model()->held_memory();
            qInfo("stopped after %d rows of %lld; the grid maps %llu bytes of blocks, %llu of them in use",
                  int(c.rows(w)), static_cast<long long>(fits), static_cast<unsigned long long>(held.mapped),
                  static_cast<unsigned long long>(held.resident));
            QVERIFY(held.resident < held.mapped / 4);
        }

        const auto too_many = static_cast<int64_t>(1.5 * 48 * mo / row_bytes);
        int usable_after = 0;
        QVERIFY2(refused_run(w, too_many, usable_after),
                 qPrintable(messages.size() ? messages[0].text
                                            : QStringLiteral("%1 rows (%2 Mo) accepted in a room of 64 Mo: %3 rows written")
                                                  .arg(too_many)
                                                  .arg(too_many * row_bytes / mo)
                                                  .arg(c.rows(w))));
    }

    void long_run_has_no_pause_and_rows_cost_alike()
    {
        // 240 days at 10 s from 21/03/2001 00:00:00: 240 x 8,640 + 1 = 2,073,601 rows in the grid view
        // of the power-data window, six columns chosen as a user does. A 10-ms timer ticks from the
        // click until the chart is drawn and shown: no gap between two ticks may reach 0.2 s (a pass
        // over every row at the end, or a copy of the grid as it grows, would). This machine's own
        // stalls reach 0.2 s too (a loop doing nothing but read the clock sees gaps of 0.22 s, processor
        // time included), at random: a pause is the program's when it comes back at the same place
        // (within 1 % of the rows, or after the last row) in a second or third run. The rows between 80
        // and 90 % of the run must cost (processor time per row, from the rows written at each tick, so
        // that other programs taking the processor count less; the median of the ticks, so that the
        // machine's stalls count less) less than 2.5 times those between 10 and 20 % (a telling of the
        // appended rows that grows with the rows written would make them dearer and dearer).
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
        const int32_t rows = 2073601;

        std::vector<std::pair<double, int32_t>> samples;  // [s] processor time, rows written
        auto cpu_now = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
        };
        // One run from the click; the gaps of 0.2 s or more with the rows written when each ended
        // (rows + 1 for the one after the click returned).
        auto run_once = [&](std::vector<std::pair<double, int32_t>>& long_gaps) {
            samples.clear();
            QElapsedTimer clock;
            double last_tick = 0.0;
            auto gap_ends = [&](int32_t written) {
                const double now = clock.nsecsElapsed() / 1e9;
                if (now - last_tick >= 0.2) {
                    long_gaps.emplace_back(now - last_tick, written);
                }
                last_tick = now;
            };
            QTimer ticks;
            ticks.setTimerType(Qt::PreciseTimer);
            ticks.setInterval(10);
            connect(&ticks, &QTimer::timeout, [&] {
                const int32_t written = w->grid_model()->written_rows();
                gap_ends(written);
                samples.emplace_back(cpu_now(), written);
            });
            clock.start();
            ticks.start();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_saisir")), Qt::LeftButton);
            QCoreApplication::processEvents();
            gap_ends(rows + 1);
            ticks.stop();
        };
        std::vector<std::pair<double, int32_t>> earlier;  // long gaps of the runs before
        QString repeated;
        for (int run = 0; run < 3 && repeated.isEmpty(); ++run) {
            std::vector<std::pair<double, int32_t>> gaps;
            run_once(gaps);
            QCOMPARE(w->exp_row_count, rows);
            if (gaps.empty()) {
                break;
            }
            for (const auto& g : gaps) {
                qInfo("run %d: pause of %.3f s at row %d", run + 1, g.first, g.second);
                for (const auto& e : earlier) {
                    if (std::abs(g.second - e.second) <= rows / 100) {
                        repeated = QStringLiteral("pauses of %1 and %2 s at rows %3 and %4")
                                       .arg(e.first).arg(g.first).arg(e.second).arg(g.second);
                    }
                }
            }
            earlier.insert(earlier.end(), gaps.begin(), gaps.end());
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated));
        // The median of the costs of the tick intervals within the band: a stall of the machine inflates a
        // few intervals, a cost growing with the rows written moves them all.
        auto cost = [&](double a, double b) {
            std::vector<double> per_row;
            for (size_t i = 1; i < samples.size(); ++i) {
                const auto& [cpu0, rows0] = samples[i - 1];
                const auto& [cpu1, rows1] = samples[i];
                if (rows0 >= a * rows && rows1 <= b * rows && rows1 > rows0) {
                    per_row.push_back((cpu1 - cpu0) / (rows1 - rows0));
                }
            }
            if (per_row.size() < 5) {
                return std::numeric_limits<double>::quiet_NaN();
            }
            std::nth_element(per_row.begin(), per_row.begin() + per_row.size() / 2, per_row.end());
            return per_row[per_row.size() / 2];
        };
        const double early = cost(0.1, 0.2);
        const double late = cost(0.8, 0.9);
        qInfo("%.2f us a row early, %.2f late", early * 1e6, late * 1e6);
        QVERIFY2(early > 0.0 && late < 2.5 * early, qPrintable(QStringLiteral("%1 us a row early, %2 late").arg(early * 1e6).arg(late * 1e6)));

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
