#include "results/results_export.h"

#include "common/format.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/vector_state.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

int32_t run_results_loop(const results_loop_hooks& hooks)
{
    sim_control_rec& clk = g_sim_control;
    const double start = clk.sim_date_current;
    int32_t rows = 0;
    while (clk.sim_date_current <= clk.sim_date_end + 0.1 / 86400.0) {
        clean_vector_state();
        hooks.sample();
        if (hooks.sample_failed && hooks.sample_failed()) {
            break;
        }
        hooks.write_row(rows);
        if (hooks.progress) {
            hooks.progress(results_progress(clk.sim_date_current, clk.sim_date_start, clk.sim_date_end));
        }
        ++rows;
        clk.sim_date_current = results_clock_date(start, rows, clk.sim_step);
        if (hooks.yield) {
            hooks.yield();
        }
        if (program_ending || (hooks.stop_requested && hooks.stop_requested())) {
            break;
        }
    }
    return rows;
}

double results_progress(double current, double start, double end)
{
    if (!(end != start)) {
        return 100.0;
    }
    const double p = (current - start) / (end - start) * 100.0;
    return p > 100.0 ? 100.0 : p;
}

double results_row_date(double start, int32_t row, int32_t step_s)
{
    // Whole seconds from the start, exact in 64 bits for any span.
    const int64_t seconds = static_cast<int64_t>(row) * static_cast<int64_t>(step_s);
    return start + (static_cast<double>(seconds) + 0.1) / 86400.0;
}

int64_t results_expected_rows(double start, double end, int32_t step_s)
{
    if (step_s <= 0 || !(end + 0.1 / 86400.0 >= start)) {
        return 0;
    }
    const double steps = std::floor(((end - start) * 86400.0 + 0.1) / step_s);
    return steps < 0.0 ? 1 : static_cast<int64_t>(std::min(steps, 4.0e9)) + 1;
}

double results_clock_date(double start, int32_t row, int32_t step_s)
{
    const int64_t seconds = static_cast<int64_t>(row) * static_cast<int64_t>(step_s);
    return start + static_cast<double>(seconds) / 86400.0;
}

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

namespace {

const QByteArray tab("\t");
const QByteArray crlf("\r\n");

}  // namespace

QByteArray results_text_header(const QStringList& col_captions, const QStringList& pan_captions)
{
    QByteArray out("Date\t");
    for (const QString& c : col_captions) {
        out += c.trimmed().toLatin1() + tab;
    }
    out += crlf + "...\t";
    for (const QString& c : pan_captions) {
        out += c.trimmed().toLatin1() + tab;
    }
    out += crlf;
    return out;
}

QByteArray results_text_row(const QStringList& cells)
{
    return cells.join(QLatin1Char('\t')).toLatin1() + crlf;
}

bool write_results_text(const QString& path, const QStringList& col_captions, const QStringList& pan_captions,
                        const QAbstractItemModel& model)
{
    QSaveFile file(path);
    if (!open_save_target(file)) {
        return false;
    }
    bool ok = file.write(results_text_header(col_captions, pan_captions)) >= 0;
    const int rows = model.rowCount();
    const int cols = model.columnCount();
    QStringList cells;
    for (int r = 0; ok && r < rows; ++r) {
        cells.clear();
        for (int c = 0; c < cols; ++c) {
            cells << model.data(model.index(r, c), Qt::DisplayRole).toString();
        }
        ok = file.write(results_text_row(cells)) >= 0;
    }
    // The last rows may wait in the buffer: a failure to write them out drops the file.
    ok = ok && file.flush() && file.bytesToWrite() == 0 && file.error() == QFileDevice::NoError;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return commit_save_target(file);
}
