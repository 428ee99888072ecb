// Shared mechanics of the result windows: the progress label painted only when its text changes, the
// numbers the grid keeps for its cells, the decimated curves against a drawing of every segment, the
// save dialog's question before replacing a file, the message of an export that cannot be written and
// the exports refused onto a FIFO, a folder or a device.

#include "common/utilitaires.h"
#include "model/model_defaults.h"
#include "results/results_chart_widget.h"
#include "results/results_mechanics_gui.h"
#include "shell/project_commands_gui.h"
#include "support/message_capture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the paint events a widget receives.
class paint_counter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

}  // namespace

class results_mechanics_uitest : public QObject {
    Q_OBJECT

    message_capture messages;
    QTemporaryDir dir;
    QString chosen;  // answer of the save dialog
    QString started_in;  // the folder the last dialog started in

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        messages.start();
        set_file_chooser([this](const file_dialog_request& r) {
            started_in = r.initial_dir;
            return chosen;
        });
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        messages.answers.clear();
    }

    void progress_is_painted_only_when_it_changes_and_never_during_the_call()
    {
        QWidget top;
        auto* bar = new QProgressBar(&top);
        bar->setRange(0, 100);
        auto* label = new QLabel(&top);
        label->setGeometry(0, 30, 80, 16);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        paint_counter counter;
        label->installEventFilter(&counter);
        paint_counter bar_counter;
        bar->installEventFilter(&bar_counter);
        // Steps of a hundredth of a percent: "0,0 %" four times, then "0,1 %" from 0.05 (half away
        // from zero), then 37.5 %. The label and the bar are painted with the window's next paint,
        // never during the call (a run's step would wait for it), and only when they have changed:
        // the bar at 0 (from none), then at 37.
        const struct {
            double percent;
            const char* text;
            int paints;      // paints of the label so far, once the event loop has run
            int bar_paints;  // paints of the bar so far
        } steps[] = {
            {0.0, "0,0 %", 1, 1},  {0.01, "0,0 %", 1, 1}, {0.02, "0,0 %", 1, 1},  {0.04, "0,0 %", 1, 1},
            {0.05, "0,1 %", 2, 1}, {0.06, "0,1 %", 2, 1}, {37.5, "37,5 %", 3, 2}, {37.5, "37,5 %", 3, 2},
        };
        int before = 0;
        int bar_before = 0;
        for (const auto& s : steps) {
            show_batch_progress(bar, label, s.percent);
            QCOMPARE(label->text(), QString::fromLatin1(s.text));
            QCOMPARE(counter.paints, before);
            QCOMPARE(bar_counter.paints, bar_before);
            QCoreApplication::processEvents();
            QCOMPARE(counter.paints, s.paints);
            QCOMPARE(bar_counter.paints, s.bar_paints);
            before = counter.paints;
            bar_before = bar_counter.paints;
        }
        QCOMPARE(bar->value(), 37);
    }

    void progress_label_of_a_new_window_at_a_freed_address_is_written()
    {
        // The label of a window unloaded at 100 % and the label of the next window, built in the same
        // memory as happens when the heap reuses the block: the new label shows its progress too.
        QProgressBar bar;
        alignas(QLabel) unsigned char block[sizeof(QLabel)];
        auto* first = new (block) QLabel;
        show_batch_progress(&bar, first, 100.0);
        QCOMPARE(first->text(), QStringLiteral("100,0 %"));
        first->~QLabel();
        auto* second = new (block) QLabel;
        QCOMPARE(static_cast<void*>(second), static_cast<void*>(first));
        show_batch_progress(&bar, second, 100.0);
        QCOMPARE(second->text(), QStringLiteral("100,0 %"));
        second->~QLabel();
    }

    void grid_keeps_the_number_of_each_shown_text()
    {
        results_grid_model m;
        const QString p2 = QStringLiteral("0.00");
        const QString unit = QStringLiteral("0.00C");  // a text that reads as no number
        const QString sci = QStringLiteral("0.000E+00");
        const QString general;
        const shown_number row0[6] = {{1.499, &p2}, {-2.254, &p2}, {}, {1.0, &unit}, {0.00099996, &sci},
                                      {0.0, &general}};
        m.append_row(18707.5, true, row0);
        m.append_row(18707.6, false, nullptr);
        m.flush_rows();
        QCOMPARE(m.written_rows(), 2);
        QCOMPARE(m.rowCount(), 16);  // an emptied grid keeps its 16 rows
        const QString texts[6] = {QStringLiteral("1,50"), QStringLiteral("-2,25"), QString(),
                                  QStringLiteral("1,00C"), QStringLiteral("1,000E-03"), QStringLiteral("0")};
        const double expected[6] = {1.5, -2.25, NAN, NAN, 0.001, 0.0};
        for (int c = 1; c <= 6; ++c) {
            QCOMPARE(m.text(0, c), texts[c - 1]);
            const double v = m.value(0, c);
            if (std::isnan(expected[c - 1])) {
                QVERIFY(std::isnan(v));
            } else {
                QCOMPARE(v, expected[c - 1]);
            }
            QVERIFY(std::isnan(m.value(1, c)));
            QCOMPARE(m.is_grey(0, c), true);
        }
        QVERIFY(!m.is_grey(0, 0));
        QCOMPARE(m.text(1, 3), QString());
        // A long run grows the row count to one past the last row once the rows are told.
        for (int r = 2; r < 40; ++r) {
            m.append_row(18707.5 + r, false, row0);
        }
        m.flush_rows();
        QCOMPARE(m.rowCount(), 41);
        QCOMPARE(m.value(39, 2), -2.25);
    }

    void grid_texts_are_those_of_the_written_values()
    {
        // The grid keeps the number a text reads as and forms the text again when shown: for every
        // pattern of the results windows, the text must be the one of the value written, halves and
        // near-halves included; the number must be what that text reads as. Over 16,014 rows, more
        // than one block of the grid's storage (12,288 rows); each row with its own date.
        const QString patterns[5] = {QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0.000"),
                                     QStringLiteral("0.000E+00"), QString()};
        std::vector<double> values = {0.0, -0.0, -0.004, 0.005, 1.005, 2.675, -2.675, 1e-300, 123456.785,
                                      0.12345, 99.995, -99.995, 1e13, 1e20};
        std::mt19937_64 gen(20261213);
        std::uniform_real_distribution<double> mant(-1000.0, 1000.0);
        std::uniform_int_distribution<int> places(0, 4);
        for (int i = 0; i < 4000; ++i) {
            const double scale = std::pow(10.0, places(gen));
            const double half = (std::floor(mant(gen) * scale) + 0.5) / scale / 10.0;
            values.insert(values.end(), {mant(gen) * std::pow(10.0, places(gen) - 6), half,
                                         std::nextafter(half, 0.0), std::nextafter(half, 1e300)});
        }
        results_grid_model m;
        auto date_of = [](int r) { return 18707.5 + r * 60 / 86400.0; };
        for (const double v : values) {
            shown_number row[6];
            for (int c = 0; c < 5; ++c) {
                row[c] = {v, &patterns[c]};
            }
            m.append_row(date_of(m.written_rows()), false, row);
        }
        QCOMPARE(m.written_rows(), 16014);
        for (int r = 0; r < m.written_rows(); ++r) {
            const double v = values[static_cast<size_t>(r)];
            QCOMPARE(m.text(r, 0), conv_jj_to_str(date_of(r)));
            for (int c = 0; c < 5; ++c) {
                const QString expected = format_number(v, patterns[c]);
                QCOMPARE(m.text(r, c + 1), expected);
                double read = NAN;
                QVERIFY(parse_locale_number(expected, read));
                QCOMPARE(m.value(r, c + 1), read);
            }
        }
    }

    void grid_texts_follow_patterns_that_change_from_row_to_row()
    {
        // A column's pattern may change from one row to the next: another pattern handed in at the same
        // place, the pattern handed in changed where it stands (shared with the grid's copy, or a copy
        // of its own), a column walking through 100 patterns (row x 3 modulo 100) beside one that
        // holds each for 50 rows. Every cell must show the text of its value with the pattern it was
        // written with, and read as that text.
        QStringList many;
        for (int k = 0; k < 100; ++k) {
            many << QStringLiteral("0.%1").arg(QString(k % 5, QLatin1Char('0'))) +
                        (k < 5 ? QString() : QStringLiteral(" u%1").arg(k));
        }
        QString shared = QStringLiteral("0.00");
        QString own = QString::fromLatin1("0.000");  // characters of its own from the start
        const QString plain[2] = {QStringLiteral("0.0"), QStringLiteral("0.000E+00")};
        const QString* at_one_place = &plain[0];
        results_grid_model m;
        std::vector<std::array<QString, 6>> expected;
        std::mt19937 gen(31);
        std::uniform_real_distribution<double> value(-500.0, 500.0);
        for (int r = 0; r < 1000; ++r) {
            if (r % 37 == 36) {
                shared[1] = shared[1] == QLatin1Char('.') ? QLatin1Char('0') : QLatin1Char('.');  // "0.00" <-> "0000"
            }
            if (r % 41 == 40) {
                own[1] = own[1] == QLatin1Char('.') ? QLatin1Char('0') : QLatin1Char('.');  // "0.000" <-> "00000"
            }
            if (r % 3 == 0) {
                at_one_place = &plain[(r / 3) % 2];
            }
            const QString* pats[6] = {&shared, &own, at_one_place, &many[(r * 3) % 100], &many[r % 5],
                                      &many[(r / 50) % 100]};
            shown_number row[6];
            std::array<QString, 6> texts;
            for (int c = 0; c < 6; ++c) {
                row[c] = {value(gen), pats[c]};
                texts[static_cast<size_t>(c)] = format_number(row[c].value, *pats[c]);
            }
            m.append_row(18707.0 + r / 1440.0, false, row);
            expected.push_back(texts);
        }
        for (int r = 0; r < 1000; ++r) {
            for (int c = 1; c <= 6; ++c) {
                const QString& t = expected[static_cast<size_t>(r)][static_cast<size_t>(c - 1)];
                QVERIFY2(m.text(r, c) == t, qPrintable(QStringLiteral("row %1 column %2: %3 for %4")
                                                           .arg(r).arg(c).arg(m.text(r, c), t)));
                double read = NAN;
                if (parse_locale_number(t, read)) {
                    QCOMPARE(m.value(r, c), read);
                } else {
                    QVERIFY(std::isnan(m.value(r, c)));
                }
            }
        }
    }

    void chart_from_the_kept_extremes_is_the_chart_of_every_row()
    {
        // 40,000 rows over four blocks of the grid's storage (12,288 rows, extremes kept per 96 rows):
        // column 1 a noisy curve with spikes, column 2 a ramp, column 3 a number until row 30,000 and a
        // text that reads as no number after, column 4 empty, column 5 a curve shown in "0.000E+00";
        // column 6 "0.0" and "0.00" by turns (an even row's 1.04 reads as 1.0 beneath an odd row's 1.03);
        // eclipse runs that cross block and stretch boundaries. What the grid answers for the chart
        // (extremes of a stretch of rows, whether a column is all numbers, the eclipse runs) must be
        // what a reading of every row gives, and the chart it draws the one drawn from every row.
        const QString p2 = QStringLiteral("0.00");
        const QString unit = QStringLiteral("0.00C");
        const QString sci = QStringLiteral("0.000E+00");
        const QString p1 = QStringLiteral("0.0");
        const int32_t n = 40000;
        results_grid_model m;
        uint32_t seed = 4242;
        for (int32_t r = 0; r < n; ++r) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = (seed >> 8) / double(1u << 24) - 0.5;
            const shown_number row[6] = {{std::sin(r * 0.001) * 80.0 + 10.0 * noise + (r % 4999 == 0 ? 300.0 : 0.0), &p2},
                                         {-50.0 + r * 0.0025, &p2},
                                         {12.5, r < 30000 ? &p2 : &unit},
                                         {},
                                         {1e-4 * std::cos(r * 0.0007), &sci},
                                         r % 2 == 0 ? shown_number{1.04 + 0.001 * (r % 5), &p1}
                                                    : shown_number{1.03 - 0.001 * (r % 7), &p2}};
            const bool eclipse = (r / 3000) % 2 == 1 || (r >= 12280 && r <= 12300) || r == 24575;
            m.append_row(18707.0 + r / 1440.0, eclipse, row);
        }
        // The least and greatest numbers of a column over rows from..to, cells that are no number left
        // out (NaN when none is a number).
        auto every_row_extremes = [&m](int c, int32_t from, int32_t to, double& lo, double& hi) {
            lo = hi = NAN;
            for (int32_t r = from; r <= to; ++r) {
                const double v = m.value(r, c);
                if (!std::isnan(v)) {
                    lo = std::isnan(lo) ? v : std::min(lo, v);
                    hi = std::isnan(hi) ? v : std::max(hi, v);
                }
            }
        };
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        std::mt19937 gen(7);
        std::uniform_int_distribution<int32_t> row_of(0, n - 1);
        std::vector<std::pair<int32_t, int32_t>> ranges = {{0, n - 1},         {0, 12287},    {12288, 24575},
                                                           {95, 96},           {96, 191},     {12287, 12288},
                                                           {5000, 5000},       {1, 39998},    {24576, 36863}};
        for (int i = 0; i < 300; ++i) {
            const int32_t a = row_of(gen);
            const int32_t b = row_of(gen);
            ranges.emplace_back(std::min(a, b), std::max(a, b));
        }
        for (const auto& [from, to] : ranges) {
            for (const int c : {1, 2, 3, 4, 5, 6}) {
                double lo = 0.0;
                double hi = 0.0;
                double every_lo = 0.0;
                double every_hi = 0.0;
                m.extremes(c, from, to, lo, hi);
                every_row_extremes(c, from, to, every_lo, every_hi);
                QVERIFY2(same(lo, every_lo) && same(hi, every_hi),
                         qPrintable(QStringLiteral("column %1, rows %2..%3").arg(c).arg(from).arg(to)));
            }
            std::vector<std::pair<int32_t, int32_t>> every_runs;
            for (int32_t r = from; r <= to; ++r) {
                if (m.is_grey(r, 1)) {
                    if (!every_runs.empty() && every_runs.back().second == r - 1) {
                        every_runs.back().second = r;
                    } else {
                        every_runs.emplace_back(r, r);
                    }
                }
            }
            QVERIFY(m.eclipse_runs(from, to) == every_runs);
        }
        // Column 3 is all numbers up to row 29,999 only; column 4 has none.
        const struct {
            int col;
            int32_t last;
            bool readable;
        } reads[] = {{1, n - 1, true}, {3, 29999, true}, {3, 30000, false}, {4, 0, false}, {5, n - 1, true},
                     {6, n - 1, true}, {1, n, false}};
        for (const auto& c : reads) {
            QCOMPARE(m.readable(c.col, c.last), c.readable);
        }

        // The chart of every column drawn from the grid and from every row, over the whole run and
        // over its first 30,000 rows (where column 3 is drawn too), with bounds cutting column 1.
        for (const int32_t rows : {n, int32_t(30000), int32_t(700), int32_t(2)}) {
            results_chart_input in;
            in.rows = rows;
            in.vmax = 100.0;
            in.vmin = -60.0;
            in.date_start = 18707.0;
            in.date_end = 18707.0 + (rows - 1) / 1440.0;
            in.drawn = {true, true, true, true, true, true};
            in.source = &m.store();
            results_chart_widget kept;
            QVERIFY(kept.trace(in));
            in.source = nullptr;
            in.value = [&m](int r, int c) { return m.value(r, c); };
            in.eclipse = [&m](int r) { return m.is_grey(r, 1); };
            results_chart_widget every;
            QVERIFY(every.trace(in));
            QVERIFY(kept.image() == every.image());
            QVERIFY(kept.bands() == every.bands());
            for (int c = 0; c < 6; ++c) {
                const auto& a = kept.curve(c);
                const auto& b = every.curve(c);
                QCOMPARE(a.size(), b.size());
                for (size_t k = 0; k < a.size(); ++k) {
                    QVERIFY(a[k].x == b[k].x && a[k].y == b[k].y);
                }
            }
            QVERIFY(!kept.curve(0).empty());
            QCOMPARE(kept.curve(2).empty(), rows > 30000);
            QVERIFY(kept.curve(3).empty());
        }

        // A column emptied after the run has no number left: no extremes, not readable, not drawn.
        m.clear_column(2);
        double lo = 0.0;
        double hi = 0.0;
        m.extremes(2, 0, n - 1, lo, hi);
        QVERIFY(std::isnan(lo) && std::isnan(hi));
        m.extremes(2, 100, 200, lo, hi);
        QVERIFY(std::isnan(lo) && std::isnan(hi));
        QVERIFY(!m.readable(2, 0));
    }

    void eclipse_rows_by_turns_are_runs_of_one_row()
    {
        // Rows in and out of eclipse by turns, the most eclipse runs rows can have (one in two rows),
        // over two whole blocks of the grid's storage (2 x 12,288 rows) and one row more, taken before
        // the rows are written as a run takes them: every even row is a run of its own, 12,289 runs,
        // and the runs of a range cut anywhere, block edges included, are its even rows.
        const int32_t n = 2 * 12288 + 1;
        results_grid_model m;
        QVERIFY(m.reserve_rows(n));
        for (int32_t r = 0; r < n; ++r) {
            m.append_row(18707.0 + r / 1440.0, r % 2 == 0, nullptr);
        }
        const struct {
            int32_t from, to;
        } cuts[] = {{0, n - 1}, {12287, 12288}, {12286, 12289}, {1, 1}, {24575, 24576}, {101, 12387}};
        for (const auto& cut : cuts) {
            std::vector<std::pair<int32_t, int32_t>> even;
            for (int32_t r = cut.from + cut.from % 2; r <= cut.to; r += 2) {
                even.emplace_back(r, r);
            }
            QVERIFY2(m.eclipse_runs(cut.from, cut.to) == even,
                     qPrintable(QStringLiteral("%1..%2").arg(cut.from).arg(cut.to)));
        }
        QCOMPARE(m.eclipse_runs(0, n - 1).size(), size_t(12289));
    }

    void next_block_is_made_ready_while_the_open_one_is_written()
    {
        // A run of three whole blocks of rows: once its first row is written, the pages of its first
        // block are in use and those of the second are made ready beside the run, before any of its
        // rows is written; the third waits for the rows of the second. Emptying the grid then gives
        // every block back.
        using grid = results_grid_model;
        const uint64_t block_bytes = grid::row_bytes * grid::block_rows;
        grid m;
        QVERIFY(m.reserve_rows(3 * int64_t{grid::block_rows}));
        QCOMPARE(m.held_memory().mapped, 3 * block_bytes);
        m.append_row(18707.0, false, nullptr);
        QElapsedTimer waited;
        waited.start();
        while (m.held_memory().resident < 2 * block_bytes && waited.elapsed() < 10000) {
            QThread::msleep(5);
        }
        const uint64_t resident = m.held_memory().resident;
        QVERIFY2(resident >= 2 * block_bytes, qPrintable(QString::number(resident)));
        // Where the system gives large pages to every mapping, a fault may bring in the pages around.
        QFile large_pages(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (!(large_pages.open(QIODevice::ReadOnly) && large_pages.readAll().contains("[always]"))) {
            QVERIFY2(resident < 3 * block_bytes, qPrintable(QString::number(resident)));
        }
        m.clear_grid();
        QCOMPARE(m.held_memory().mapped, uint64_t{0});
    }

    void decimated_curve_has_the_pixels_of_every_segment()
    {
        // A noisy curve and a curve of steps (flat runs across many drawing columns, some beyond the
        // scale), over many rows a drawing column (each column's rows kept as four points, segments
        // along one column or one line stroked as one) and over fewer rows than columns, drawn through
        // the widget; then the same chart without the curves, over which the test draws every segment
        // from row to row, curve after curve. The two images must be the same.
        for (const int32_t n : {20000, 300}) {
            std::vector<double> noisy(static_cast<size_t>(n));
            std::vector<double> steps(static_cast<size_t>(n));
            uint32_t seed = 12345;
            for (int32_t r = 0; r < n; ++r) {
                seed = seed * 1664525u + 1013904223u;
                const double noise = (seed >> 8) / double(1u << 24) - 0.5;
                noisy[static_cast<size_t>(r)] = std::sin(r * 0.002) + 0.3 * noise + (r % 997 == 0 ? 2.0 : 0.0);
                steps[static_cast<size_t>(r)] = std::floor(4.0 * std::sin(r * 0.7 / std::sqrt(n))) / 2.0;
            }
            const std::vector<double>* curves[2] = {&noisy, &steps};
            results_chart_input in;
            in.rows = n;
            in.vmax = 1.5;
            in.vmin = -1.5;
            in.date_start = 18707.0;
            in.date_end = 18708.0;
            in.value = [&](int r, int c) { return c == 2 || c == 3 ? (*curves[c - 2])[static_cast<size_t>(r)] : NAN; };
            in.eclipse = [](int r) { return (r / 3000) % 2 == 1; };
            in.drawn[1] = in.drawn[2] = true;
            results_chart_widget decimated;
            QVERIFY(decimated.trace(in));
            QVERIFY(decimated.curve(1).size() < 4 * 701);

            in.drawn[1] = in.drawn[2] = false;
            results_chart_widget every;
            QVERIFY(every.trace(in));
            QImage img = every.image().copy();
            {
                QPainter p(&img);
                p.scale(double(img.width()) / 780, double(img.height()) / 260);
                auto x_of = [n](int32_t r) { return 50 + int(std::floor(700.0 * r / (n - 1))); };
                for (int k = 0; k < 2; ++k) {
                    const std::vector<double>& v = *curves[k];
                    auto y_of = [&v](int32_t r) {
                        return 235 - int(std::floor((v[static_cast<size_t>(r)] + 1.5) * 220 / 3.0));
                    };
                    QPen pen(k == 0 ? QColor(255, 0, 0) : QColor(0, 0, 128), 2);
                    pen.setCosmetic(true);
                    p.setPen(pen);
                    for (int32_t r = 1; r < n; ++r) {
                        const QPointF a(r == 1 ? 50 : x_of(r - 1), y_of(r - 1));
                        const QPointF b(x_of(r), y_of(r));
                        if (a != b) {
                            p.drawLine(a, b);
                        }
                    }
                }
            }
            int differing = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    differing += img.pixel(x, y) != decimated.image().pixel(x, y) ? 1 : 0;
                }
            }
            QCOMPARE(differing, 0);
        }
    }

    void save_dialog_asks_before_replacing_a_file()
    {
        const QString existing = dir.filePath(QStringLiteral("old.txt"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        const struct {
            QString path;
            msg_result answer;
            bool asked;
            QString result;
        } cases[] = {
            {existing, msg_result::no, true, QString()},
            {existing, msg_result::yes, true, existing},
            {dir.filePath(QStringLiteral("new.txt")), msg_result::no, false, dir.filePath(QStringLiteral("new.txt"))},
        };
        for (const auto& c : cases) {
            messages.clear();
            messages.answers = {c.answer};
            chosen = c.path;
            QCOMPARE(choose_results_file(nullptr, QStringLiteral("Fichier texte (*.txt)|*.txt")), c.result);
            QCOMPARE(messages.size(), c.asked ? 1 : 0);
            if (c.asked) {
                QCOMPARE(messages[0].text,
                         QDir::toNativeSeparators(existing) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"));
                QCOMPARE(messages[0].buttons, msg_buttons::yes_no);
                QCOMPARE(messages[0].icon, msg_icon::exclamation);
            }
        }
        QCOMPARE(QFile(existing).size(), qint64(3));  // nothing written by the dialog itself
    }

    void export_names_take_the_extension_and_the_dialog_starts_where_the_last_export_went()
    {
        // A name takes the export's extension unless it ends with it, in any case; the next dialog starts
        // in the folder of the export chosen last.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("exports")));
        const QString txt = QStringLiteral("Fichier texte (*.txt)|*.txt");
        const QString bmp = QStringLiteral("Image bitmap|*.bmp");
        const struct {
            const QString& filter;
            const char* typed;
            const char* chosen;
        } rows[] = {
            {txt, "resultats", "resultats.txt"},
            {bmp, "courbe.v2", "courbe.v2.bmp"},
            {txt, "r.TXT", "r.TXT"},
            {bmp, "r.txt", "r.txt.bmp"},
        };
        const QString folder = dir.filePath(QStringLiteral("exports"));
        bool first = true;
        for (const auto& r : rows) {
            chosen = folder + QLatin1Char('/') + QString::fromLatin1(r.typed);
            QCOMPARE(choose_results_file(nullptr, r.filter), folder + QLatin1Char('/') + QString::fromLatin1(r.chosen));
            if (!first) {
                QCOMPARE(started_in, folder);
            }
            first = false;
        }
        QVERIFY(messages.isEmpty());
    }

    void export_that_cannot_be_written_is_reported()
    {
        QWidget top;
        QLabel* captions[6];
        QLabel* subs[6];
        for (int i = 0; i < 6; ++i) {
            captions[i] = new QLabel(QStringLiteral("--"), &top);
            subs[i] = new QLabel(&top);
        }
        results_grid_model model;
        results_chart_widget chart(&top);
        // A folder that does not exist: neither the text nor the bitmap can be created there.
        for (const bool grid_shown : {true, false}) {
            messages.clear();
            chosen = dir.filePath(grid_shown ? QStringLiteral("absent/res.txt") : QStringLiteral("absent/res.bmp"));
            save_results_view(&top, grid_shown, captions, subs, model, &chart);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].icon, msg_icon::critical);
            QCOMPARE(messages[0].text, QStringLiteral("Impossible d'enregistrer le fichier ") +
                                           QDir::toNativeSeparators(chosen) + QStringLiteral(".\r") +
                                           QDir::toNativeSeparators(chosen) +
                                           QStringLiteral(" : le dossier n'existe pas."));
            QVERIFY(!QFile::exists(chosen));
        }
        // A folder that exists: written, nothing reported.
        messages.clear();
        chosen = dir.filePath(QStringLiteral("res.bmp"));
        save_results_view(&top, false, captions, subs, model, &chart);
        QCOMPARE(messages.size(), 0);
        QVERIFY(QFile::exists(chosen));
    }

    void export_onto_a_non_regular_file_is_refused()
    {
        // A FIFO without reader, a folder and (as root) a device node chosen as the target of the text
        // export, the bitmap export and the direct export: the export is refused at once with its reason,
        // before any question, and the node stays as it was, with no temporary file beside it. An alarm
        // ends the program should an export wait on the FIFO.
        QWidget top;
        QLabel* captions[6];
        QLabel* subs[6];
        for (int i = 0; i < 6; ++i) {
            captions[i] = new QLabel(QStringLiteral("--"), &top);
            subs[i] = new QLabel(&top);
        }
        results_grid_model model;
        results_chart_widget chart(&top);
        struct stat zero {};
        QVERIFY(stat("/dev/zero", &zero) == 0);
        const struct {
            const char* name;
            mode_t type;
            std::function<bool(const QByteArray&)> make;
        } kinds[] = {
            {"FIFO", S_IFIFO, [](const QByteArray& p) { return mkfifo(p.constData(), 0600) == 0; }},
            {"folder", S_IFDIR, [](const QByteArray& p) { return mkdir(p.constData(), 0700) == 0; }},
            {"device node", S_IFCHR,
             [&zero](const QByteArray& p) { return geteuid() == 0 && mknod(p.constData(), S_IFCHR | 0600, zero.st_rdev) == 0; }},
        };
        const struct {
            const char* name;
            const char* file;  // with the extension of the export's filter
            std::function<void()> save;
        } exports[] = {
            {"text", "res.txt", [&] { save_results_view(&top, true, captions, subs, model, &chart); }},
            {"bitmap", "res.bmp", [&] { save_results_view(&top, false, captions, subs, model, &chart); }},
            {"direct", "res", [&] { export_results_direct(&top, [] { return QStringLiteral("ligne"); }); }},
        };
        for (const auto& k : kinds) {
            for (const auto& e : exports) {
                QTemporaryDir folder;
                chosen = folder.filePath(QString::fromLatin1(e.file));
                const QByteArray name = QFile::encodeName(chosen);
                if (!k.make(name)) {
                    qInfo("%s not made here (needs root): not tried", k.name);
                    continue;
                }
                messages.clear();
                messages.answers = {msg_result::yes};
                QElapsedTimer t;
                t.start();
                alarm(20);
                e.save();
                alarm(0);
                const QByteArray what = QByteArray(e.name) + " onto a " + k.name;
                QVERIFY2(t.elapsed() < 2000, what.constData());
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages[0].text, QDir::toNativeSeparators(chosen) + QStringLiteral(" n'est pas un fichier ordinaire."));
                QCOMPARE(messages[0].icon, msg_icon::critical);
                struct stat st {};
                QVERIFY2(stat(name.constData(), &st) == 0 && (st.st_mode & S_IFMT) == k.type, what.constData());
                QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                       QDir::NoDotAndDotDot),
                         QStringList{QString::fromLatin1(e.file)});
            }
        }
    }
};

QTEST_MAIN(results_mechanics_uitest)
#include "results_mechanics_uitest.moc"
