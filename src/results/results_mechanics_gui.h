#pragma once
// Widgets side of the batch result windows: the results grid (a compact table model, shown by the
// view of results/results_grid_view_gui.h), the save dialog of the exports and the one pass of the
// event loop a batch step yields.
//
// The grid holds what a run writes: per row its date (shown as "dd/mm/yyyy hh:mm:ss"), an eclipse
// mark (grey background of columns 1..6) and, for columns 1..6, the number each value's text reads as
// with the pattern it is shown with, taken once when the row is written (the chart and the bounds use
// these numbers). A cell's text is formed when it is shown or exported: the pattern gives the read
// number the same text as the value it was written from. Rows are kept in blocks of a fixed number of
// rows, row_bytes a row, so the grid grows without copies; with them the grid keeps, for the chart,
// the least and greatest number of each column over every few rows and every block, the first row of
// each column that is not a number and the runs of eclipse rows. Each block is mapped from the system
// on its own and unmapped when the grid is cleared, so what a run took is the system's again.

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QString>

#include "common/format.h"
#include "results/results_chart_widget.h"
#include "results/results_export.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QWidget;

class results_grid_model : public QAbstractTableModel, public results_chart_rows {
    Q_OBJECT
public:
    static constexpr int value_columns = 6;  // result columns 1..6 after the date column 0
    static constexpr int min_rows = 16;      // rows of an emptied grid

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

    explicit results_grid_model(QObject* parent = nullptr);
    ~results_grid_model() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Empties the grid (texts and cell formats): min_rows empty rows.
    void clear_grid();

    // Writes the next row: its date (day count), its eclipse mark and the six values (a null pointer or
    // a value without pattern leaves that cell empty). Every cell written is centred. The grid keeps at
    // least one empty row after the last written one. Each value reads as the number its text reads
    // with the locale's conversion, as the cell shows it (value()).
    void append_row(double date_jj, bool eclipse, const shown_number* values);
    // The same with each value given where it lies: sources[c] for column c + 1 (a null pointer leaves
    // that cell empty), as a run's columns take their numbers from the window's value table.
    void append_row_from(double date_jj, bool eclipse, const shown_number* const* sources);

    // Room for exactly `rows` rows (at most max_rows), taken before the run starts, so a run takes
    // row_bytes a row. False, with no room taken, when the memory cannot be had.
    bool reserve_rows(int64_t rows);

    // [bytes] What the blocks hold now, given back to the system by clear_grid: the address space they
    // map, and the pages of it in use (written), as the system and a control group count them, at least
    // row_bytes for each row written (what the memory check counted for it).
    results_memory_back held_memory() const;

    // Empties value column `col` (1..6) in every written row: its cells show nothing and read as no
    // number (the eclipse grey stays).
    void clear_column(int col);

    // Grows the grid to at least `rows` rows (an empty grid shown with more blank rows).
    void grow_rows(int rows);

    // The rows appended are told to the views at most every tenth of a second (each telling
    // lays the view out anew); this tells them at once. Called at the end of a run.
    void flush_rows();

    // Rows written since the last clear. The grid's row count (rowCount() once flushed) is at least
    // one more.
    int32_t written_rows() const { return rows_; }

    // Cell text (column 0 the date text; a value text cut to 255 characters) and whether its background
    // is the eclipse grey.
    QString text(int row, int col) const;
    bool is_grey(int row, int col) const;

    // Number of a value cell (col 1..6) as its text reads; NaN for an empty cell or a text that is
    // not a number.
    double value(int32_t row, int col) const final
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
    // eclipse runs come from what the grid keeps, in time independent of the number of rows.
    bool readable(int col, int32_t last) const override;
    void extremes(int col, int32_t from, int32_t to, double& least, double& greatest) const override;
    std::vector<std::pair<int32_t, int32_t>> eclipse_runs(int32_t from, int32_t to) const override;

    // Grey background of the eclipse rows, RGB(224, 224, 224).
    static QColor eclipse_colour() { return QColor(224, 224, 224); }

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
    // written (defined with the grid).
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
    int rows_shown_ = min_rows;        // [count] grid row count told to the views
    QTimer* flush_timer_ = nullptr;    // tells the rows appended since the last telling
    bool flush_waits_ = false;         // flush_timer_ is started
    QElapsedTimer since_flush_;        // [ms] time since the last telling
};

// Save dialog of the exports: title "Enregistrement des résultats", started in the folder of the last
// export (the program folder before any), the given filter ("description|pattern"), whose extension a
// name takes unless it ends with it. Empty when cancelled. A target that is no regular file is refused
// with its reason; one that cannot be written (a missing or protected folder, a protected file) with
// `write_failure` (the export's "Impossible d'enregistrer le fichier <path>." when empty) and the reason,
// before any question; a file that exists is replaced only when the user says so ("Non" cancels).
// Answered by the file chooser installed with set_file_chooser (common/file_chooser_gui.h) when there is
// one.
QString choose_results_file(QWidget* parent, const QString& filter, const QString& write_failure = QString());

// One pass of the event loop, as a batch step yields, once 8 ms have gone by since the last pass or
// when asked `at_once` (the first step of a run); a step taken sooner goes on at once. Screen
// refreshes asked for during these passes are paced to one every tenth of a second; the last
// one is delivered after the run.
void yield_batch_step(bool at_once = false);

// Whether a batch step's pass through the event loop is due now (yield_batch_step would take it). The
// clock is read only every few calls, as often as the pacing needs.
bool batch_pass_due();

// For tests that act during a run: the next results run forces a pass of the event loop once it has
// written `rows` rows, whatever the time, with `action` posted to it, so the action runs there, at the
// same row on any machine. The request ends with that run; an empty action drops it.
void at_batch_row(int32_t rows, std::function<void()> action);

// Whether a pass was asked at this row count by at_batch_row; posts its action if so.
bool batch_pass_asked_at(int32_t rows);

// Whether a refresh asked now would be painted at once: a tenth of a second has gone by since the
// last paint of a batch step's pass. What is shown only by painting need not be formed sooner.
bool batch_paint_due();

// Starts every thread of the global thread pool, on which the paint engine fills and scales large
// images, and keeps them for good (the first time only). Started during a run, such a thread would
// take its stack and its heap from the memory the run was counted in and keep them after it; one that
// could not be started would leave the paint engine waiting for it.
void keep_paint_threads();

// Progress of a batch run in percent: the bar at its truncated value and the label "x,x %", painted
// with the window's next paced paint when they change (and only then).
void show_batch_progress(QProgressBar* bar, QLabel* label, double percent);

// Draws the chart of the grid's first `rows` rows from the numbers the grid keeps: the given bounds,
// the time axis over the span of the run that wrote them, a column drawn when its quantity
// (col_var[0..5]) is set.
void trace_results_chart(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                         const results_span& span, double vmax, double vmin, const int16_t* col_var);

// The same with the bounds read from the two bound fields (0 min, 1 max).
void trace_results_grid(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                        const results_span& span, QLineEdit* const* txt_lim, const int16_t* col_var);

// Saves the view shown: the grid as a text file (column captions and sub-captions of the six column
// labels) or the chart as a bitmap, each after its save dialog. A file that cannot be written is
// reported with a critical message.
void save_results_view(QWidget* parent, bool grid_shown, QLabel* const* captions, QLabel* const* sub_captions,
                       results_grid_model& model, const results_chart_widget* chart);

// Direct export without the grid: after the save dialog, one line "text\r\n" per step from the current
// date up to the end date plus 0.1 s, line k sampled k steps after the first. Written only when the
// clock is free for `owner`; the file is kept only when every line was written.
void export_results_direct(QWidget* owner, const std::function<QString()>& step_line);
