#pragma once
// Chart of a batch run: up to six curves against time over grey eclipse bands, a time axis of ten
// ticks and a value axis of four dashed levels, drawn on a persistent image of 780 x 260 drawing units
// (the image the bitmap export saves). The axis labels lab_x_0..10 and lab_y_0..4 are child labels
// above the image, not part of it. The plotted vertices are kept so that they can be read back.

#include "results/results_chart_rows.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLabel;

// What one drawing reads: the run's rows and the two bounds.
struct results_chart_input {
    int32_t rows = 0;                  // [count] computed rows N
    double vmax = 0.0;                 // upper bound of the value axis
    double vmin = 0.0;                 // lower bound of the value axis
    double date_start = 0.0;           // [day count] start of the span
    double date_end = 0.0;             // [day count] end of the span
    std::array<bool, 6> drawn = {};    // curve of result column c + 1 drawn
    const results_chart_rows* source = nullptr;     // the rows, or else the two functions below
    std::function<double(int row, int col)> value;  // number of a grid cell, col 1..6 (NaN: none)
    std::function<bool(int row)> eclipse;           // grid row marked grey in column 1
};

class results_chart_widget : public QWidget {
    Q_OBJECT
public:
    static constexpr int units_x = 780;  // [unit] drawing width
    static constexpr int units_y = 260;  // [unit] drawing height

    explicit results_chart_widget(QWidget* parent = nullptr);

    // Draws the chart of `in` afresh. Equal bounds draw nothing and clear nothing (false). Reversed
    // bounds are swapped. A drawn column with a cell that is not a number is left out. Rows that fall
    // on the same drawing column are drawn as the vertical stroke from their lowest to their highest
    // point, joined to the neighbouring columns by the rows at its ends: the pixels of the whole
    // polyline at the cost of the chart's width. The rows are read through `in.source` (first and
    // last row and the extremes of each drawing column, and the eclipse runs), so a grid that keeps
    // its extremes is drawn in time independent of its row count.
    bool trace(const results_chart_input& in);
    // A blank surface: white, no curve, no band, the axis labels back to "000".
    void clear_drawing();

    const QImage& image() const { return image_; }
    // Saves the persistent image as a Windows bitmap, whatever the name's extension, through a temporary
    // file renamed over the target (a failed save keeps the previous file; a target that is not a
    // regular file is refused); false on any failure, error (when given) then receiving why.
    bool save_bitmap(const QString& path, QString* error = nullptr) const;

    // Plotted data of the last drawing, in drawing units (x right, y down).
    struct vertex {
        int16_t x;  // [unit] drawing x
        int32_t y;  // [unit] drawing y (may lie beyond the surface)
    };
    const std::vector<vertex>& curve(int c) const { return curves_[static_cast<size_t>(c)]; }  // c 0..5
    const std::vector<std::pair<int, int>>& bands() const { return bands_; }  // [unit] x from .. to
    QString label_x(int i) const;
    QString label_y(int i) const;

    // Curve colour of result column c (0..5).
    static QColor curve_colour(int c);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage image_;
    std::array<std::vector<vertex>, 6> curves_;
    std::vector<std::pair<int, int>> bands_;
    QLabel* lab_x_[11] = {};
    QLabel* lab_y_[5] = {};
};
