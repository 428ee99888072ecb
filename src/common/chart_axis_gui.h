#pragma once
// Value axis of the Qt charts whose numbers the program writes itself, with format_number: the
// decimal separator of the current QLocale(), never a group separator, as in the fields beside the
// chart. Its ticks are category boundaries labelled on their values, so a test reads the labels shown.

#include <QCategoryAxis>
#include <QString>
#include <QStringList>

// Round ticks holding [lo, hi]: a step of 1, 2 or 5 times a power of ten giving about `intervals`
// intervals, lo and hi moved out to whole steps; intervals becomes the count of steps. A range of no
// width or not finite gives [lo - 0.5, lo + 0.5] (or [0, 1]) first.
void nice_axis_range(double& lo, double& hi, int& intervals);

// Display pattern of ticks a step apart up to the magnitude given: as many decimals as the step needs
// ("0", "0.0", "0.00", ...); from steps of 1e6 and below 1e-4, the exponent form with the digits that
// tell the ticks apart ("0.0E+00", ...).
QString tick_pattern(double step, double magnitude);

class number_axis : public QCategoryAxis {
    Q_OBJECT
public:
    explicit number_axis(QObject* parent = nullptr);

    // Ticks from min to max in `intervals` equal steps (at least 1), each labelled with the pattern
    // (empty: the tick_pattern of the step).
    void set_ticks(double min, double max, int intervals, const QString& pattern = QString());
    // Ticks with round steps over a range that holds [lo, hi] (nice_axis_range, tick_pattern).
    void fit(double lo, double hi, int intervals = 4);

    // Labels of the ticks, lowest value first, as the axis shows them.
    QStringList tick_labels() const { return const_cast<number_axis*>(this)->categoriesLabels(); }
};
