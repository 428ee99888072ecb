/*
 * Rounds chart bounds at the end of a run: round_chart_bounds settles which bound becomes zero or
 * mirrored, then hands each non-zero magnitude to round_chart_magnitude, which reads mantissa and
 * exponent back from the formatted text.
 */
#include "results/results_chart_bounds.h"

#include "common/format.h"

#include <QLocale>
#include <QString>

#include <cmath>

double round_chart_magnitude(double magnitude)
{
    if (magnitude == 0.0 || !std::isfinite(magnitude)) {
        return 0.0;
    }
    // Mantissa and exponent as the pattern "0.00e+00" writes them (C locale digits of the same text).
    const QString text = format_number(magnitude, QStringLiteral("0.00e+00"));
    const int e = text.indexOf(QLatin1Char('e'));
    if (e < 0) {
        return 0.0;
    }
    QString mantissa_text = text.left(e);
    mantissa_text.replace(QLocale().decimalPoint(), QStringLiteral("."));
    bool ok_m = false;
    bool ok_e = false;
    const double m = mantissa_text.toDouble(&ok_m);
    const int exponent = text.mid(e + 1).toInt(&ok_e);
    if (!ok_m || !ok_e || m == 0.0) {
        return 0.0;
    }
    // Example: 37 formats as 3.70e+01, so m = 3.7 gives 5 x 10^1 = 50; 0.0061 gives m = 6.1, so 10
    // x 10^-3 = 0.01.
    const double factor = m <= 2.0 ? 2.0 : (m <= 5.0 ? 5.0 : 10.0);
    return factor * std::pow(10.0, exponent);
}

void round_chart_bounds(double& vmax, double& vmin)
{
    if (vmax >= 0.0 && vmin >= 0.0) {
        vmin = 0.0;
    } else if (vmax < 0.0 && vmin < 0.0) {
        vmax = 0.0;
    } else if (std::fabs(vmin) > std::fabs(vmax)) {
        vmax = std::fabs(vmin);
    } else {
        vmin = -std::fabs(vmax);
    }
    if (vmax != 0.0) {
        vmax = vmax < 0.0 ? -round_chart_magnitude(-vmax) : round_chart_magnitude(vmax);
    }
    if (vmin != 0.0) {
        vmin = vmin < 0.0 ? -round_chart_magnitude(-vmin) : round_chart_magnitude(vmin);
    }
}
