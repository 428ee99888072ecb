// Storage of the results grid: rows written and read back, the extremes of any stretch of rows and the
// eclipse runs the chart reads, and the memory a span takes and gives back.
#include "common/format.h"
#include "common/utilitaires.h"
#include "results/results_grid_store.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

class grid_store : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale fr(QLocale::French, QLocale::France);
        fr.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(fr);
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

constexpr int32_t block = results_grid_store::block_rows;      // 12,288 rows
constexpr int32_t stretch = results_grid_store::stretch_rows;  // 96 rows

// [kB] the address space of this process (VmSize of /proc/self/status).
long address_space_kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            return line.mid(7).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

}  // namespace

TEST_F(grid_store, rows_written_are_read_back_as_their_texts_and_numbers)
{
    // Texts in the French locale ("," decimal separator); the number of a cell is what its text reads
    // as: 1.499 shown "0.00" is "1,50" and reads 1.5; a text with a unit reads as no number.
    const QString p2 = QStringLiteral("0.00");
    const QString unit = QStringLiteral("0.00C");
    const QString sci = QStringLiteral("0.000E+00");
    const shown_number row0[6] = {{1.499, &p2}, {-2.254, &p2}, {}, {1.0, &unit}, {0.00099996, &sci}, {}};
    const shown_number row1[6] = {{7.0, &p2}, {}, {}, {}, {}, {-0.004, &p2}};
    const double d0 = 18707.5;                 // 21/03/2001 12:00:00
    const double d1 = 18707.5 + 60.1 / 86400;  // 21/03/2001 12:01:00.1
    results_grid_store s;
    s.append_row(d0, true, row0);
    s.append_row(d1, false, row1);
    ASSERT_EQ(s.written_rows(), 2);
    const double none = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int row, col;
        QString text;
        double number;  // NaN: no number
        bool grey;
    } cells[] = {
        {0, 0, "21/03/2001 12:00:00", none, false},  // the date column is never grey
        {0, 1, "1,50", 1.5, true},
        {0, 2, "-2,25", -2.25, true},
        {0, 3, "", none, true},                      // no quantity: empty, grey all the same
        {0, 4, "1,00C", none, true},
        {0, 5, "1,000E-03", 0.001, true},
        {1, 0, "21/03/2001 12:01:00", none, false},
        {1, 1, "7,00", 7.0, false},
        {1, 6, "0,00", 0.0, false},                  // -0.004 rounds to zero: no minus sign
        {2, 1, "", none, false},                     // beyond the rows written
    };
    for (const auto& c : cells) {
        EXPECT_EQ(s.text(c.row, c.col), c.text) << c.row << "," << c.col;
        EXPECT_EQ(s.is_grey(c.row, c.col), c.grey) << c.row << "," << c.col;
        if (c.col == 0) {
            continue;
        }
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(s.value(c.row, c.col))) << c.row << "," << c.col;
        } else {
            EXPECT_EQ(s.value(c.row, c.col), c.number) << c.row << "," << c.col;
        }
    }
    // Column 4 reads as no number from row 0 on, column 1 is a number on every row.
    EXPECT_FALSE(s.readable(4, 1));
    EXPECT_TRUE(s.readable(1, 1));
    EXPECT_FALSE(s.readable(1, 2));  // row 2 is not written
}

TEST_F(grid_store, extremes_of_any_stretch_of_rows_are_those_of_its_rows)
{
    // Two whole blocks and 5,000 rows more (the last stretch not whole): column 1 quarter values in
    // "0.00" (exact in the text), with spikes of +1000 and -1000 inside stretches and others on the
    // first and last rows of stretches; column 2 halves shown "0.0" and
    // "0.00" by turns (each row read on its own); column 3 empty. The expected extremes are the least
    // and greatest of the values written over the range, each text reading as its value exactly.
    const int32_t n = 2 * block + 5000;
    const QString p1 = QStringLiteral("0.0");
    const QString p2 = QStringLiteral("0.00");
    std::vector<double> c1(static_cast<size_t>(n));
    std::vector<double> c2(static_cast<size_t>(n));
    results_grid_store s;
    ASSERT_TRUE(s.reserve_rows(n));
    for (int32_t r = 0; r < n; ++r) {
        double v = ((r * 7919) % 2000 - 1000) / 4.0;  // -250 .. 249.75
        if (r == 100 || r == 12290) {
            v = 1000.0;
        } else if (r == 150 || r == 24580 || r == n - 3) {
            v = -1000.0;
        } else if (r == 2 * stretch - 1) {
            v = 1100.0;  // the last row of a stretch
        } else if (r == 20 * stretch) {
            v = 1300.0;  // the first row of a stretch
        } else if (r == block + stretch - 1) {
            v = -1200.0;  // the last row of the first stretch of the second block
        }
        c1[static_cast<size_t>(r)] = v;
        c2[static_cast<size_t>(r)] = ((r * 31) % 400 - 200) * 0.5;
        const shown_number row[6] = {{v, &p2}, {c2[static_cast<size_t>(r)], r % 2 == 0 ? &p1 : &p2}};
        s.append_row(18707.0 + r / 1440.0, false, row);
    }
    const struct {
        int32_t from, to;
    } ranges[] = {
        {0, n - 1},                       // everything
        {5, 90},                          // inside the first stretch
        {101, 149},                       // beside both spikes of the second stretch, neither in it
        {95, 96},                         // across a stretch boundary
        {50, 300},                        // part, whole stretches, part
        {10 * stretch, 11 * stretch - 1}, // one whole stretch
        {stretch, 2 * stretch - 1},       // one whole stretch, its spike on its last row
        {0, block - 1},                   // one whole block
        {block, 2 * block - 1},           // the second whole block
        {block - 7, block + 7},           // across a block boundary, a spike in it
        {2 * block - 1, n - 1},           // into the last stretch, not whole
        {n - 5, n - 4},                   // the end of the last stretch, without its spike
    };
    for (const auto& g : ranges) {
        const auto a = c1.begin() + g.from;
        const auto b = c1.begin() + g.to + 1;
        double least = 0.0;
        double greatest = 0.0;
        s.extremes(1, g.from, g.to, least, greatest);
        EXPECT_EQ(least, *std::min_element(a, b)) << g.from << ".." << g.to;
        EXPECT_EQ(greatest, *std::max_element(a, b)) << g.from << ".." << g.to;
        s.extremes(2, g.from, g.to, least, greatest);
        EXPECT_EQ(least, *std::min_element(c2.begin() + g.from, c2.begin() + g.to + 1)) << g.from << ".." << g.to;
        EXPECT_EQ(greatest, *std::max_element(c2.begin() + g.from, c2.begin() + g.to + 1)) << g.from << ".." << g.to;
        s.extremes(3, g.from, g.to, least, greatest);
        EXPECT_TRUE(std::isnan(least) && std::isnan(greatest));
    }
    // An emptied column has no extremes left.
    s.clear_column(1);
    double least = 0.0;
    double greatest = 0.0;
    s.extremes(1, 0, n - 1, least, greatest);
    EXPECT_TRUE(std::isnan(least) && std::isnan(greatest));
    EXPECT_FALSE(s.readable(1, 0));
}

TEST_F(grid_store, eclipse_runs_are_the_runs_of_grey_rows_cut_to_the_range)
{
    // Eclipses of 700 rows every 2,100 rows, one that goes on across the first block boundary (rows
    // 12,287 and 12,288 join the eclipse of rows 11,900 .. 12,599) and a single row at the end of the
    // second block. Expected: the runs of a plain scan of the marks over the range.
    const int32_t n = 2 * block + 300;
    std::vector<bool> grey(static_cast<size_t>(n));
    results_grid_store s;
    for (int32_t r = 0; r < n; ++r) {
        grey[static_cast<size_t>(r)] = (r / 700) % 3 == 2 || r == 2 * block - 1;
        s.append_row(18707.0 + r / 1440.0, grey[static_cast<size_t>(r)], nullptr);
    }
    ASSERT_TRUE(grey[block - 1] && grey[block]);
    const struct {
        int32_t from, to;
    } ranges[] = {{0, n - 1}, {1500, 1500}, {1450, 2050}, {block - 10, block + 10}, {2 * block - 2, 2 * block},
                  {13000, 13100}};
    for (const auto& g : ranges) {
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t r = g.from; r <= g.to; ++r) {
            if (!grey[static_cast<size_t>(r)]) {
                continue;
            }
            if (!expected.empty() && expected.back().second == r - 1) {
                expected.back().second = r;
            } else {
                expected.emplace_back(r, r);
            }
        }
        EXPECT_EQ(s.eclipse_runs(g.from, g.to), expected) << g.from << ".." << g.to;
    }
}

TEST_F(grid_store, a_span_takes_its_rows_memory_and_gives_it_back_when_cleared)
{
    // A row takes 66 bytes: its date (8), its mark (1), six numbers and six patterns (6 x 9 = 54), its
    // share of the extremes of its stretch (2 x 6 x 8 / 96 = 1) and of its block's eclipse runs (2).
    EXPECT_EQ(results_grid_store::row_bytes, uint64_t{66});
    const uint64_t block_bytes = 66 * uint64_t{block};  // 811,008 bytes, 198 pages of 4 KiB
    const int32_t n = 3 * block + 1;                      // four blocks
    results_grid_store s;
    const long before_kb = address_space_kb();
    ASSERT_TRUE(s.reserve_rows(n));
    EXPECT_EQ(s.held_memory().mapped, 4 * block_bytes);
    EXPECT_GE(address_space_kb() - before_kb, static_cast<long>(4 * block_bytes / 1024));
    const QString p2 = QStringLiteral("0.00");
    for (int32_t r = 0; r < n; ++r) {
        const shown_number row[6] = {{r * 0.25, &p2}, {-r * 0.25, &p2}};
        s.append_row(18707.0 + r / 1440.0, r % 2 == 0, row);
    }
    // Every row written is memory in use, at least what the memory check counts for it.
    const results_memory_back held = s.held_memory();
    EXPECT_EQ(held.mapped, 4 * block_bytes);
    EXPECT_GE(held.resident, uint64_t{66} * static_cast<uint64_t>(n));
    EXPECT_LE(held.resident, held.mapped);
    // Cleared, the store holds nothing, and the process's address space is back where it was (within
    // a block: what the bookkeeping's own vectors take from the heap).
    s.clear();
    EXPECT_EQ(s.written_rows(), 0);
    EXPECT_EQ(s.held_memory().mapped, uint64_t{0});
    EXPECT_EQ(s.held_memory().resident, uint64_t{0});
    EXPECT_LT(address_space_kb() - before_kb, static_cast<long>(block_bytes / 1024));
    // The store serves the next run as the first.
    const shown_number row[6] = {{3.0, &p2}};
    s.append_row(18708.0, false, row);
    EXPECT_EQ(s.text(0, 1), QStringLiteral("3,00"));
}
