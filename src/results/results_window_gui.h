#pragma once
// What the batch result windows share: their common controls (six column headers, the quantity list
// with its panel or axis choice, the grid and its chart, the view options, the bound boxes, the
// progress bar and the run buttons), the framing of a run ("Calculer" up to the chart), the writing of
// a result row and of a direct-export line, and the handlers that are the same in every such window.
// A window keeps its own catalogue, the captions and geometry of its controls, its sample function and
// its own field names, which it binds here.

#include "common/format.h"
#include "results/results_batch_loop.h"
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTableView;
class results_chart_widget;
class results_grid_model;

// The window fields a run reads and writes, bound by each window to its own members.
struct results_run_fields {
    int16_t* col_var = nullptr;  // [-] quantity of each of the six result columns, 0 none
    int16_t* col_sub = nullptr;  // [-] panel or axis of each result column
    int32_t* rows = nullptr;     // [count] rows written by the last run
    double* vmax = nullptr;      // upper chart bound, unit of the quantities shown
    double* vmin = nullptr;      // lower chart bound, unit of the quantities shown
    int16_t* stop = nullptr;     // [bool, true = -1] stop request of the running calculation
};

// How a window's run fills its rows.
struct results_run_rules {
    int quantities = 0;             // [count] quantities of the value table (column quantity 1..quantities)
    int subs = 0;                   // [count] panels or axes of the value table (column sub 0..subs - 1)
    bool needs_a_column = true;     // a run starts only when a column has a quantity
    bool date_in_seconds = false;   // row date (start x 86400 + row x step + 0.1) / 86400, else results_row_date
    QString bound_pattern;          // display pattern of the bound boxes after a run (windows with boxes)
    void (*round_bounds)(double& vmax, double& vmin) = nullptr;  // end-of-run rounding of the bounds
};

class results_window : public QWidget {
    Q_OBJECT
public:
    static constexpr int empty_grid_rows = 30;  // rows of the grid as the window opens

    ~results_window() override;

    // Event handlers of every result window.
    virtual void cmd_saisir_Click() = 0;
    virtual void cmd_quit_Click();     // hides the window
    virtual void Form_Activate() {}    // activation from the program (nothing by default)
    virtual void lab_col_Click(int) {} // click on a column header (windows with a quantity list)
    void cmd_stopcalcul_Click();
    void cmd_save_Click();
    void opt_view_Click(int index);
    void txt_lim_LostFocus(int index);

    // Draws the chart of the last run: bounds from the two bound boxes when the window has them,
    // otherwise the run's own rounded bounds.
    void trace_graph();

    bool running() const { return running_; }
    results_grid_model* grid_model() const { return model_; }
    results_chart_widget* chart() const { return pict_graph; }

protected:
    explicit results_window(QWidget* parent);

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Builders of the shared controls, each at the window's own geometry.
    static QPushButton* make_button(QWidget* parent, const char* name, const QString& text, const QRect& geom);
    // A header of result column i (objectName "<name>_<i>"): centred, in the column's colour on grey.
    static QLabel* make_column_label(QWidget* parent, const char* name, int i, const QRect& geom);
    // The two header rows lab_col and lab_colp of the data windows: column i at x0 + i x step, a click
    // on lab_col(i) runs lab_col_Click(i).
    void build_column_headers(int x0, int step, int width, int top, int height, int sub_top, int sub_height);
    // The quantity list list_var and its choice of panel or axis: the label lab_pan with its caption, a
    // read-only text and a vertical scroll bar over [lo, hi] at lo, named by the window, in `parent`.
    void build_quantity_choice(QWidget* parent, const QRect& list, const QString& sub_caption, const QRect& sub_label,
                               const char* text_name, const QRect& text, const char* scroll_name, const QRect& scroll,
                               int lo, int hi);
    // Enables or disables the choice of panel or axis.
    void enable_sub_choice(bool on);
    // Column `index` takes the current list item (its caption in lab_col(index), none in lab_colp(index),
    // panel or axis 0); returns the item's index. set_column_sub then gives it a panel or axis.
    int16_t assign_column(int index);
    void set_column_sub(int index, int16_t sub, const QString& caption);
    // The grid (empty_grid_rows rows) and the chart, hidden, at the same place.
    void build_grid(const QRect& geom, int date_width, int value_width);
    // "Tableau" and "Graphique": the first at `first`, the second moved by `offset`.
    void build_view_options(const QRect& first, const QPoint& offset);
    // The two bound boxes txt_lim(0) min and txt_lim(1) max, the second moved by `offset`.
    void build_bound_boxes(const QRect& first, const QPoint& offset, const QString& text);
    void build_progress(const QRect& bar, const QRect& label, const QString& label_text);
    // Connects the run buttons that the window has built to their handlers.
    void connect_commands();

    // "Calculer" once the window's own preconditions hold: with the clock free, the run of the clock's
    // span and step as they are at the click, held to its end (`prepare` then resets the window's model
    // state), the bounds rounded, then the chart (or the close asked during the run). While it runs the
    // window holds the project (power/sim_clock.h, common/run_hold_gui.h). The calculation loop of the
    // grid itself, over `span`.
    void run_batch(const std::function<void()>& prepare);
    void compute_grid(const results_span& span);
    // Whether "Calculer" has something to compute: a column holds a quantity, or the window needs none.
    // Without, it takes nothing of the clock and no run going refuses it.
    bool has_something_to_compute() const;

    // The quantity and the panel or axis of each result column.
    struct column_choice {
        std::array<int16_t, 6> var{};
        std::array<int16_t, 6> sub{};
    };
    column_choice column_choices() const;
    // After a run, outside a run: each column whose quantity, panel or axis differs from `before` loses
    // the values the run wrote under its former heading (cells, curve, bounds, export) until the next
    // run fills it; choosing the former quantity again does not bring them back. The bounds are formed
    // again, as a run forms them, from the values the grid still shows (kept when none is left) and the
    // chart is drawn again (left blank when it cannot be).
    void forget_changed_columns(const column_choice& before);

    // Whether result column c has a quantity in the value table; its number (with its pattern) in the
    // last sampled step.
    bool column_shown(int c) const;
    const shown_number& column_number(int c) const;
    // The value-table elements of the shown columns: bit sub of element quantity - 1 (quantities up to
    // 50), formed again only when the columns change.
    using shown_marks_t = std::array<uint8_t, 50>;
    const shown_marks_t& shown_marks() const { return current_columns().marks; }
    // One line of the direct export: the date, then per column two blanks and the value text, or
    // "-1" for a column without quantity.
    QString direct_line(double date_jj) const;

    // The window's own fields, value table, sample and rules, set by the window as it loads.
    results_run_fields run_fields;
    results_run_rules run_rules;
    std::function<const shown_number&(int quantity, int sub)> table_value;
    std::function<void()> sample;
    std::function<bool()> sample_failed;  // may be empty

    QComboBox* list_var = nullptr;
    QLabel* lab_pan = nullptr;         // caption of the panel or axis choice
    QLineEdit* txt_sub = nullptr;      // chosen panel or axis (txt_pan, txt_axe)
    QScrollBar* scroll_sub = nullptr;  // panel or axis selector (scroll_pan, scroll_axe)
    QLabel* lab_col[6] = {};
    QLabel* lab_colp[6] = {};
    QTableView* grid = nullptr;
    results_grid_model* model_ = nullptr;
    results_chart_widget* pict_graph = nullptr;
    QRadioButton* opt_view[2] = {};
    QLineEdit* txt_lim[2] = {};
    QPushButton* cmd_saisir = nullptr;
    QPushButton* cmd_stopcalcul = nullptr;
    QPushButton* cmd_save = nullptr;
    QPushButton* cmd_quit = nullptr;
    QProgressBar* statusbar = nullptr;
    QLabel* lab_status = nullptr;

private:
    // What a step needs of the column choices, formed again only when they change (the running
    // window's own column choices act during its run): where each shown column's number lies in the
    // window's value table, and the value-table elements of the shown columns (shown_marks).
    struct column_plan {
        bool made = false;
        column_choice of;                          // the choices it was formed from
        const shown_number* source[6] = {};        // number of each shown column, nullptr for none
        shown_marks_t marks{};                     // bit sub of element quantity - 1 of each shown column
    };
    // Compared as bytes of a known size: a few loads, no call, at every step.
    const column_plan& current_columns() const
    {
        if (!plan_.made || std::memcmp(plan_.of.var.data(), run_fields.col_var, sizeof(plan_.of.var)) != 0 ||
            std::memcmp(plan_.of.sub.data(), run_fields.col_sub, sizeof(plan_.of.sub)) != 0) {
            form_columns();
        }
        return plan_;
    }
    void form_columns() const;

    mutable column_plan plan_;
    results_span rows_span_;      // span and step of the run whose rows the grid holds
    bool running_ = false;        // a run is in its loop (it yields to the event loop)
    bool close_pending_ = false;  // a close asked during a run, done when the run ends
};
