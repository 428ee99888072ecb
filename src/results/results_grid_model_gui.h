#pragma once
// The results grid as the windows show it: a compact table model over the grid's storage
// (results/results_grid_store.h), shown by the view of results/results_grid_view_gui.h. It tells the
// views the rows a run appends at most every tenth of a second and gives the eclipse rows their grey.

#include "results/results_grid_store.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QTimer;

class results_grid_model : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int value_columns = results_grid_store::value_columns;  // result columns 1..6
    static constexpr int min_rows = 16;  // rows of an emptied grid
    static constexpr int32_t stretch_rows = results_grid_store::stretch_rows;
    static constexpr int32_t block_rows = results_grid_store::block_rows;
    static constexpr uint64_t row_bytes = results_grid_store::row_bytes;  // [bytes] memory of a written row
    static constexpr int64_t max_rows = results_grid_store::max_rows;     // [count] most rows of a run

    explicit results_grid_model(QObject* parent = nullptr);
    ~results_grid_model() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // What the grid holds, as the chart and the exports read it.
    const results_grid_store& store() const { return store_; }

    // Empties the grid (texts and cell formats): min_rows empty rows.
    void clear_grid();

    // Writes the next row (results_grid_store::append_row, append_row_from). Every cell written is
    // centred. The grid keeps at least one empty row after the last written one.
    void append_row(double date_jj, bool eclipse, const shown_number* values)
    {
        store_.append_row(date_jj, eclipse, values);
        tell_row();
    }
    void append_row_from(double date_jj, bool eclipse, const shown_number* const* sources)
    {
        store_.append_row_from(date_jj, eclipse, sources);
        tell_row();
    }

    bool reserve_rows(int64_t rows) { return store_.reserve_rows(rows); }
    results_memory_back held_memory() const { return store_.held_memory(); }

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
    int32_t written_rows() const { return store_.written_rows(); }

    // What the store answers (results_grid_store).
    QString text(int row, int col) const { return store_.text(row, col); }
    bool is_grey(int row, int col) const { return store_.is_grey(row, col); }
    double value(int32_t row, int col) const { return store_.value(row, col); }
    bool readable(int col, int32_t last) const { return store_.readable(col, last); }
    void extremes(int col, int32_t from, int32_t to, double& least, double& greatest) const
    {
        store_.extremes(col, from, to, least, greatest);
    }
    std::vector<std::pair<int32_t, int32_t>> eclipse_runs(int32_t from, int32_t to) const
    {
        return store_.eclipse_runs(from, to);
    }

    // Grey background of the eclipse rows, RGB(224, 224, 224).
    static QColor eclipse_colour() { return QColor(224, 224, 224); }

private:
    // After a row is written: the views are told of it when it is among the rows they show, and of
    // the grown row count at most every tenth of a second.
    void tell_row()
    {
        const int32_t row = store_.written_rows() - 1;
        if (row < rows_shown_ || (rows_shown_ < row + 2 && !flush_waits_)) {
            tell_row_now(row);
        }
    }
    void tell_row_now(int32_t row);

    results_grid_store store_;
    int rows_shown_ = min_rows;        // [count] grid row count told to the views
    QTimer* flush_timer_ = nullptr;    // tells the rows appended since the last telling
    bool flush_waits_ = false;         // flush_timer_ is started
    QElapsedTimer since_flush_;        // [ms] time since the last telling
};
