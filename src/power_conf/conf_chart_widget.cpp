/*
 * Keeps a row-major grid of values with a written flag per cell, where each pair of columns forms
 * one series (x in the even 0-based column, y in the next) with one label per pair. The setters
 * only store state; apart from the title, which goes to the chart at once, nothing shows until
 * update_chart rebuilds every series and both axes from the stored grid, ranges and captions.
 * Counts must be set before cells, since set_cell drops writes outside the grid. x_axis and y_axis
 * return the axes of the last rebuild.
 */
#include "power_conf/conf_chart_widget.h"

#include "common/chart_axis_gui.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

conf_chart_widget::conf_chart_widget(QWidget* parent) : QWidget(parent)
{
    chart_ = new QChart();
    chart_->legend()->setAlignment(Qt::AlignRight);
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    // Room for the title, the axes with their captions and the legend.
    setMinimumSize(360, 260);
    // Draws once with an empty grid, so the chart already has axes (0..1 on both) before any data
    // arrives.
    update_chart();
}

void conf_chart_widget::resize_grid(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // An odd count gains one column so each series has both x and y columns: 3 becomes 4.
    columns += columns % 2;
    QVector<double> cells(rows * columns, 0.0);
    QVector<bool> written(rows * columns, false);
    // Values and flags in the overlapping area are copied to their new index under the new stride;
    // for example, going from 2x4 to 3x2 keeps the first two columns of both old rows, and new
    // cells start unwritten.
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        for (int c = 0; c < std::min(columns, columns_); ++c) {
            cells[r * columns + c] = cells_[r * columns_ + c];
            written[r * columns + c] = written_[r * columns_ + c];
        }
    }
    rows_ = rows;
    columns_ = columns;
    cells_ = cells;
    written_ = written;
    // One label per column pair, padded with empty strings or trimmed from the end.
    while (labels_.size() < columns_ / 2) {
        labels_.append(QString());
    }
    while (labels_.size() > columns_ / 2) {
        labels_.removeLast();
    }
}

void conf_chart_widget::clear_data()
{
    rows_ = 0;
    columns_ = 0;
    cells_.clear();
    written_.clear();
    labels_.clear();
}

void conf_chart_widget::set_row_count(int rows) { resize_grid(rows, columns_); }
void conf_chart_widget::set_column_count(int columns) { resize_grid(rows_, columns); }

void conf_chart_widget::set_cell(int row, int column, double value)
{
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
        return;
    }
    // Converts the 1-based position to a row-major index: row 2, column 3 with 4 columns gives
    // 1*4+2 = 6.
    const int i = (row - 1) * columns_ + (column - 1);
    cells_[i] = value;
    written_[i] = true;
}

void conf_chart_widget::set_series_label(int column, const QString& label)
{
    if (column < 1 || column > columns_) {
        return;
    }
    // Columns 1 and 2 both map to label 0, and columns 3 and 4 to label 1.
    labels_[(column - 1) / 2] = label;
}

void conf_chart_widget::set_title(const QString& title)
{
    title_ = title;
    chart_->setTitle(title);
}

void conf_chart_widget::set_axis_titles(const QString& x_title, const QString& y_title)
{
    x_title_ = x_title;
    y_title_ = y_title;
}

void conf_chart_widget::set_x_range(double min, double max)
{
    x_min_ = min;
    x_max_ = max;
}

void conf_chart_widget::set_y_range(double min, double max)
{
    y_min_ = min;
    y_max_ = max;
}

QVector<QPointF> conf_chart_widget::series_points(int s) const
{
    QVector<QPointF> pts;
    if (s < 0 || s >= columns_ / 2) {
        return pts;
    }
    for (int r = 0; r < rows_; ++r) {
        const int ix = r * columns_ + 2 * s;
        // A row becomes a point only when both its x and y cells were written, so partly filled
        // rows are skipped.
        if (written_[ix] && written_[ix + 1]) {
            pts.append(QPointF(cells_[ix], cells_[ix + 1]));
        }
    }
    return pts;
}

QString conf_chart_widget::series_label(int s) const
{
    return (s >= 0 && s < labels_.size()) ? labels_[s] : QString();
}

void conf_chart_widget::update_chart()
{
    // The chart gives up ownership of a removed axis, so each old axis is deleted here to avoid
    // leaking one per redraw.
    chart_->removeAllSeries();
    for (QAbstractAxis* a : chart_->axes()) {
        chart_->removeAxis(a);
        delete a;
    }
    auto* ax = new number_axis();
    auto* ay = new number_axis();
    ax->setTitleText(x_title_);
    ay->setTitleText(y_title_);

    // Sentinels: if no series has a point, xlo stays above xhi and the check below falls back to
    // 0..1 on both axes.
    double xlo = std::numeric_limits<double>::max(), xhi = -xlo, ylo = xlo, yhi = -xlo;
    for (int s = 0; s < series_count(); ++s) {
        for (const QPointF& p : series_points(s)) {
            xlo = std::min(xlo, p.x());
            xhi = std::max(xhi, p.x());
            ylo = std::min(ylo, p.y());
            yhi = std::max(yhi, p.y());
        }
    }
    if (xlo > xhi) {
        xlo = 0.0;
        xhi = 1.0;
        ylo = 0.0;
        yhi = 1.0;
    }
    // A fixed range keeps its ends, in equal steps (its own count of x ticks, else four); the others
    // are fitted to the data with round ticks. Labels follow the locale of the fields.
    if (x_min_ < x_max_) {
        // For example, a tick count of 6 gives 5 equal steps; 0 or 1 gives 4 steps, which is five
        // ticks.
        const int steps = x_ticks_ > 1 ? x_ticks_ - 1 : 4;
        ax->set_ticks(x_min_, x_max_, steps);
    } else {
        ax->fit(xlo, xhi);
    }
    if (y_min_ < y_max_) {
        ay->set_ticks(y_min_, y_max_, 4);
    } else {
        ay->fit(ylo, yhi);
    }
    chart_->addAxis(ax, Qt::AlignBottom);
    chart_->addAxis(ay, Qt::AlignLeft);

    for (int s = 0; s < series_count(); ++s) {
        const QVector<QPointF> pts = series_points(s);
        auto* line = new QLineSeries();
        line->setName(series_label(s));
        line->append(QList<QPointF>(pts.begin(), pts.end()));
        chart_->addSeries(line);
        // Axes are attached only after addSeries, since a series must belong to the chart before
        // it can use the chart's axes.
        line->attachAxis(ax);
        line->attachAxis(ay);
    }
}

number_axis* conf_chart_widget::x_axis() const
{
    const auto axes = chart_->axes(Qt::Horizontal);
    // Null when there is no horizontal axis or when the first one is not a number_axis.
    return axes.isEmpty() ? nullptr : qobject_cast<number_axis*>(axes.first());
}

number_axis* conf_chart_widget::y_axis() const
{
    const auto axes = chart_->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<number_axis*>(axes.first());
}
