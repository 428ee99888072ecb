#pragma once
// Widgets side of the batch result windows: the results grid (a compact table model shown in a
// QTableView), the save dialog of the exports and the one pass of the event loop a batch step yields.
//
// The grid holds what a run writes: per row its date (shown as "dd/mm/yyyy hh:mm:ss"), an eclipse
// mark (grey background of columns 1..6) and the value texts of columns 1..6. Rows are kept in flat
// arrays, so a year of 60 s steps costs about a hundred bytes a row and is kept once.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QWidget;
class results_chart_widget;

class results_grid_model : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int value_columns = 6;  // result columns 1..6 after the date column 0
    static constexpr int min_rows = 16;      // rows of an emptied grid

    explicit results_grid_model(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Empties the grid (texts and cell formats): min_rows empty rows.
    void clear_grid();

    // Writes the next row: its date (day count), its eclipse mark and the six value texts (a null
    // pointer or an empty text leaves that cell empty). Every cell written is centred. The grid keeps at
    // least one empty row after the last written one.
    void append_row(double date_jj, bool eclipse, const QString* values);

    // Grows the grid to at least `rows` rows (an empty grid shown with more blank rows).
    void grow_rows(int rows);

    // Rows written since the last clear.
    int32_t written_rows() const { return static_cast<int32_t>(dates_.size()); }

    // Cell text (column 0 the date text) and whether its background is the eclipse grey.
    QString text(int row, int col) const;
    bool is_grey(int row, int col) const;

    // Grey background of the eclipse rows, RGB(224, 224, 224).
    static QColor eclipse_colour() { return QColor(224, 224, 224); }

private:
    std::vector<double> dates_;        // [day count] date of each written row
    std::vector<uint8_t> eclipse_;     // [bool] row computed in eclipse
    std::vector<uint32_t> starts_;     // [char index] start of each value text in pool_, 6 per row, + end
    std::vector<char16_t> pool_;       // value texts one after another
    int rows_shown_ = min_rows;        // [count] grid row count
};

// A QTableView over the model: column 0 fixed look (dates), no header row, no editing, widths in
// pixels of column 0 and of the value columns. It scrolls by pixels, so a row appended costs the view
// the same whatever the row count.
QTableView* make_results_grid(QWidget* parent, results_grid_model* model, int date_width, int value_width);

// Save dialog of the exports: title "Enregistrement des résultats", initial folder app_base_path, the
// given filter ("description|pattern"), no default extension. Empty when cancelled. Answered by the
// file chooser installed with set_file_chooser (shell/project_commands_gui.h) when there is one.
QString choose_results_file(QWidget* parent, const QString& filter);

// One pass of the event loop, as a batch step yields. Screen refreshes asked for during these passes
// are paced to one every few tens of milliseconds; the last one is delivered after the run.
void yield_batch_step();

// Progress of a batch run in percent: the bar at its truncated value, the label "x,x %" repainted at once.
void show_batch_progress(QProgressBar* bar, QLabel* label, double percent);

// Draws the chart of the grid's first `rows` rows: bounds read from the two bound fields (0 min, 1 max),
// span of the simulated dates, a column drawn when its quantity (col_var[0..5]) is set.
void trace_results_grid(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                        QLineEdit* const* txt_lim, const int16_t* col_var);

// Saves the view shown: the grid as a text file (column captions and sub-captions of the six column
// labels) or the chart as a bitmap, each after its save dialog.
void save_results_view(QWidget* parent, bool grid_shown, QLabel* const* captions, QLabel* const* sub_captions,
                       const results_grid_model& model, const results_chart_widget* chart);

// Direct export without the grid: after the save dialog, one line "text\r\n" per step from the current
// date up to the end date plus 0.1 s, the clock stepping sim_step after each line. Written only when the
// clock is free for `owner`; the file is kept only when every line was written.
void export_results_direct(QWidget* owner, const std::function<QString()>& step_line);
