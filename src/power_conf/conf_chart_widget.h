#pragma once
// Line chart of the power configuration window: a data grid of series written cell by cell (x in
// column 2s+1, y in column 2s+2, rows from 1, as the window's chart procedures address it), drawn
// with Qt Charts. Tests read the plotted data back through the accessors.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QChart;
class QChartView;
class number_axis;

class conf_chart_widget : public QWidget {
    Q_OBJECT
public:
    explicit conf_chart_widget(QWidget* parent = nullptr);

    // ---- Data grid (1-based rows and columns) ----
    // Removes every value and series label; row and column counts to 0. The title and axis captions stay.
    void clear_data();
    void set_row_count(int rows);
    void set_column_count(int columns);  // an odd count is rounded up to whole series
    int row_count() const { return rows_; }
    int column_count() const { return columns_; }
    // Writes one cell; a cell outside the counts is ignored.
    void set_cell(int row, int column, double value);
    // Label of the series whose x column is column (1, 3, 5, ...).
    void set_series_label(int column, const QString& label);
    void set_title(const QString& title);
    void set_axis_titles(const QString& x_title, const QString& y_title);
    // Redraws the chart from the grid (axes fitted to the data with round ticks, or to the fixed ranges
    // when set).
    void update_chart();
    // Fixes an axis range (ticks in equal steps); min >= max goes back to fitting the data.
    void set_x_range(double min, double max);
    void set_y_range(double min, double max);
    // Number of x-axis ticks of a fixed x range (0: five).
    void set_x_tick_count(int count) { x_ticks_ = count; }

    // ---- Read back ----
    int series_count() const { return columns_ / 2; }
    QVector<QPointF> series_points(int s) const;  // s 0-based; rows whose two cells were written
    QString series_label(int s) const;
    QString title() const { return title_; }
    QString x_axis_title() const { return x_title_; }
    QString y_axis_title() const { return y_title_; }
    QChart* chart() const { return chart_; }
    // The axes of the last drawing, whose tick labels are written in the locale of the fields.
    number_axis* x_axis() const;
    number_axis* y_axis() const;

private:
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    QVector<double> cells_;     // rows_ x columns_, row-major
    QVector<bool> written_;     // same layout: cell holds a value
    QStringList labels_;        // one per series
    QString title_;
    QString x_title_;
    QString y_title_;
    double x_min_ = 0.0, x_max_ = 0.0, y_min_ = 0.0, y_max_ = 0.0;
    int x_ticks_ = 0;

    void resize_grid(int rows, int columns);
};
