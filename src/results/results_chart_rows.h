#pragma once
// The rows of a batch run as a chart reads them, whatever keeps them (the results grid's storage, or
// a drawing's own functions).

#include <cstdint>
#include <utility>
#include <vector>

// The rows of a run as a drawing reads them: a cell's number, whether a column is a number on every
// row, the extremes of a column over a stretch of rows and the stretches of eclipse rows. A grid that
// keeps its extremes as rows are appended answers in time independent of the stretch's length.
class results_chart_rows {
public:
    virtual ~results_chart_rows() = default;
    // Number of grid cell (row, col), col 1..6; NaN when the cell is empty or not a number.
    virtual double value(int32_t row, int col) const = 0;
    // True when every cell of column col in rows 0..last is a finite number.
    virtual bool readable(int col, int32_t last) const = 0;
    // Least and greatest numbers of column col over rows from..to (from <= to), the cells that are no
    // number left out; NaN when there is none.
    virtual void extremes(int col, int32_t from, int32_t to, double& least, double& greatest) const = 0;
    // The runs of consecutive rows marked grey in column 1 (first, last), cut to rows from..to, in order.
    virtual std::vector<std::pair<int32_t, int32_t>> eclipse_runs(int32_t from, int32_t to) const = 0;
};
