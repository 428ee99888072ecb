#pragma once
// Storage of the results grid: what a batch run writes, row after row, kept without any widget (the
// table model of results/results_grid_model_gui.h shows it).
//
// Per row the store keeps its date (shown as "dd/mm/yyyy hh:mm:ss"), an eclipse mark (grey background of
// columns 1..6) and, for columns 1..6, the number each value's text reads as with the pattern it is
// shown with, taken once when the row is written (the chart and the bounds use these numbers). A
// cell's text is formed when it is shown or exported: the pattern gives the read number the same text
// as the value it was written from. Rows are kept in blocks of a fixed number of rows, row_bytes a row,
// so the grid grows without copies; with them the store keeps, for the chart, the least and greatest
// number of each column over every few rows and every block, the first row of each column that is not
// a number and the runs of eclipse rows. Each block is mapped from the system on its own and unmapped
// when the store is cleared, so what a run took is the system's again.

#include "common/format.h"
#include "results/results_chart_rows.h"
#include "results/results_memory.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class results_grid_store final : public results_chart_rows {
public:
    static constexpr int value_columns = 6;  // result columns 1..6 after the date column 0

    // What a block holds per written row: its date and eclipse mark, and per value column the number
    // and the pattern of the value.
    using date_cell = double;     // [day count]
    using mark_cell = uint8_t;    // [bool]
    using value_cell = double;    // unit of the quantity
    using pattern_cell = uint8_t; // index of the pattern
    using run_cell = uint16_t;    // [row within its block] first or last row of an eclipse run
    // [count] Rows of a stretch whose least and greatest numbers (per column) a block keeps for the
    // chart, and rows of a block.
    static constexpr int32_t stretch_rows = 96;
    static constexpr int32_t block_rows = 128 * stretch_rows;
    // [bytes] Memory of one written row in the grid's blocks (66): its cells, its share of the two
    // extremes of its stretch in each column (2 x 6 x 8 / 96 = 1) and of its block's eclipse runs (at
    // most one run in two rows, each its first and last row: 2 x 2 / 2 = 2). Nothing else of the grid
    // or its view grows with the rows.
    static constexpr uint64_t row_bytes =
        sizeof(date_cell) + sizeof(mark_cell) + value_columns * (sizeof(value_cell) + sizeof(pattern_cell)) +
        2 * value_columns * sizeof(value_cell) / stretch_rows + 2 * sizeof(run_cell) / 2;
    // [count] Most rows a run may write: the grid numbers its rows with an int and keeps one empty
    // row after the last written one.
    static constexpr int64_t max_rows = std::numeric_limits<int>::max() - 1;

    results_grid_store();
    ~results_grid_store() override;
    results_grid_store(const results_grid_store&) = delete;
    results_grid_store& operator=(const results_grid_store&) = delete;

    // Forgets every row and gives the blocks back to the system.
    void clear();

    // Writes the next row: its date (day count), its eclipse mark and the six values (a null pointer or
    // a value without pattern leaves that cell empty). Each value reads as the number its text reads
    // with the locale's conversion, as the cell shows it (value()). Throws std::bad_alloc when the
    // system has no block for a row beyond those reserved.
    void append_row(double date_jj, bool eclipse, const shown_number* values);
    // The same with each value given where it lies: sources[c] for column c + 1 (a null pointer leaves
    // that cell empty), as a run's columns take their numbers from the window's value table.
    void append_row_from(double date_jj, bool eclipse, const shown_number* const* sources);

    // Room for exactly `rows` rows (at most max_rows), taken before the run starts, so a run takes
    // row_bytes a row. False, with no room taken, when the memory cannot be had.
    bool reserve_rows(int64_t rows);

    // [bytes] What the blocks hold now, given back to the system by clear: the address space they
    // map, and the pages of it in use (written), as the system and a control group count them, at least
    // row_bytes for each row written (what the memory check counted for it).
    results_memory_back held_memory() const;

    // Empties value column `col` (1..6) in every written row: its cells show nothing and read as no
    // number (the eclipse grey stays).
    void clear_column(int col);

    // Rows written since the last clear.
    int32_t written_rows() const { return rows_; }

    // Cell text (column 0 the date text; a value text cut to 255 characters; empty beyond the rows
    // written) and whether its background is the eclipse grey (columns 1..6 of an eclipse row).
    QString text(int row, int col) const;
    bool is_grey(int row, int col) const;

    // Number of a value cell (col 1..6) as its text reads; NaN for an empty cell or a text that is
    // not a number.
    double value(int32_t row, int col) const override
    {
        if (row < 0 || row >= written_rows() || col < 1 || col > value_columns) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        const block& b = *blocks_[static_cast<size_t>(row / block_rows)];
        const size_t cell = static_cast<size_t>(row % block_rows) * value_columns + static_cast<size_t>(col - 1);
        return (b.cells[cell] & not_a_number) != 0 ? std::numeric_limits<double>::quiet_NaN()
                                                   : read_kept(b.cells[cell], b.values[cell]);
    }

    // The rows as the chart reads them (results_chart_rows): the extremes of a stretch of rows and the
    // eclipse runs come from what the store keeps, in time independent of the number of rows.
    bool readable(int col, int32_t last) const override;
    void extremes(int col, int32_t from, int32_t to, double& least, double& greatest) const override;
    std::vector<std::pair<int32_t, int32_t>> eclipse_runs(int32_t from, int32_t to) const override;

private:
    // A cell's pattern, or empty_cell; with not_a_number, its text reads as no number and values
    // keeps the value it was written from.
    static constexpr uint8_t empty_cell = 0xFF;
    static constexpr uint8_t not_a_number = 0x80;
    uint8_t pattern_id(const QString* pattern);
    // The number a cell of pattern `id` (without not_a_number) reads as, from the number it keeps: a
    // plain pattern's cell keeps its value (or the number it reads as, which reads as itself) and is
    // read only when asked, the others keep the number read.
    double read_kept(uint8_t id, double kept) const
    {
        const shown_number_reader& r = patterns_[id];
        return r.plain() ? r(kept) : kept;
    }

    static constexpr int32_t block_stretches = block_rows / stretch_rows;
    // block_rows rows; the extremes of a stretch are those of the numbers its rows read as, taken once
    // the stretch is whole (unset until then). An eclipse run that goes on from the
    // block before starts again at the block's row 0.
    struct block {
        date_cell dates[block_rows];                             // [day count] date of each row
        value_cell values[block_rows * value_columns];           // number each value's text reads as
        value_cell least[block_stretches * value_columns];       // least number of each stretch, per column
        value_cell greatest[block_stretches * value_columns];    // greatest number of each stretch, per column
        mark_cell eclipse[block_rows];                           // [bool] row computed in eclipse
        pattern_cell cells[block_rows * value_columns];          // pattern of each value (index in patterns_)
        run_cell run_first[block_rows / 2];                      // first row of each eclipse run in the block
        run_cell run_last[block_rows / 2];                       // last row of each eclipse run in the block
    };
    static_assert(sizeof(block) == row_bytes * block_rows, "row_bytes is a block's memory per row");
    // Blocks are mapped whole pages of their own: given back to the system when unmapped.
    static_assert(sizeof(block) % 4096 == 0, "a block fills whole pages");
    struct block_unmap {
        void operator()(block* b) const;
    };
    using block_ptr = std::unique_ptr<block, block_unmap>;
    // A new block, its memory untouched until written; null when the system cannot give it.
    static block_ptr map_block();
    // The extremes of a whole block, per column, and its count of eclipse runs, beside it.
    struct block_summary {
        value_cell least[value_columns];
        value_cell greatest[value_columns];
        int32_t runs;  // [count] eclipse runs in run_first, run_last
    };
    // The extremes of the stretch of block bi whose last row `last` (within the block) is written, in
    // every column, taken into the block's: with one plain pattern through the stretch, the readings of
    // its least and greatest kept numbers, as the reading never decreases as the value grows; else each
    // row's.
    void close_stretch(size_t bi, int32_t last);
    // Writes the cell of column c (0..5) of row `row` from n (null or without pattern: empty) where its
    // pattern is new to the column, not plain, or its value one whose reading is taken now.
    void write_cell(int c, const shown_number* n, int32_t row, value_cell& value, pattern_cell& cell);
    // Extremes of column c over rows from..to of one block (row numbers within the block).
    void block_range_extremes(size_t b, int c, int32_t from, int32_t to, double& least, double& greatest) const;
    // The same within one stretch (from..to of its rows): rows of one pattern read their least and
    // greatest numbers only.
    void part_extremes(const block& blk, int c, int32_t from, int32_t to, double& least, double& greatest) const;
    void free_blocks();
    // Takes the block of row rows_ (the first row of a block) for the rows that follow.
    void open_block();
    // Makes the pages of a block the run will fill ready before its rows are written.
    static void populate_block(block* b);
    // Makes the pages of the next block ready on a thread of its own while the rows of the open one are
    // written (defined with the store).
    class block_preparer;

    std::vector<block_ptr> blocks_;           // the blocks taken, each block_rows rows
    std::vector<block_summary> block_sum_;    // extremes and eclipse runs of the rows written in each block
    int32_t rows_ = 0;                        // [count] rows written since the last clear
    block* open_ = nullptr;                   // block of the next row once row_in_block_ < block_rows
    int32_t row_in_block_ = block_rows;       // [row] of the next row within open_
    int64_t reserved_rows_ = 0;               // [count] rows the blocks were taken for before the run
    // Made ready by the preparer (none where no thread could be started), which is finished before the
    // blocks are given back; the block last handed to it, or -1.
    std::unique_ptr<block_preparer> preparer_;
    int64_t handed_block_ = -1;
    int32_t first_unreadable_[value_columns]; // [row] first row of each column that is no number
    // The patterns of the values written since the last clear, each with its reading of the numbers.
    std::vector<shown_number_reader> patterns_;
    std::vector<const QString*> pattern_keys_;  // where each pattern was handed in
    // The pattern of each column's last value: where it was handed in, the characters of the grid's
    // copy (shared with it until the pattern handed in changes) and their count, its index and whether
    // its values are kept as they are (plain, and never replaced).
    struct column_key {
        const QString* pattern = nullptr;
        const QChar* chars = nullptr;
        qsizetype size = 0;
        uint8_t id = 0;
        bool plain = false;
    };
    column_key keys_[value_columns];
};
