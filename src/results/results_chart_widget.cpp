#include "results/results_chart_widget.h"

#include "common/format.h"
#include "common/safe_file.h"
#include "common/utilitaires.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int pixel_width = 777;   // [px] surface width
constexpr int pixel_height = 353;  // [px] surface height

// Whole drawing unit of a scaled value, kept within a range that the painter can take.
int32_t whole_unit(double v)
{
    if (!std::isfinite(v)) {
        return v < 0 ? -1000000 : 1000000;
    }
    const double f = std::floor(v);
    return static_cast<int32_t>(f < -1000000.0 ? -1000000.0 : (f > 1000000.0 ? 1000000.0 : f));
}

// Time label of a date as displays show it: "hh:mm:ss" when the chart spans a day at most, else
// "dd/mm/yyyy hh:mm:ss", so that the labels of a longer span tell the days apart.
QString time_label(double jj, bool with_date)
{
    date_rec d;
    conv_jj_to_display_date(jj, d);
    const QString time = QString::asprintf("%02d:%02d:%02d", d.hour, d.minute, d.second);
    return with_date ? QString::asprintf("%02d/%02d/%04d ", d.day, d.month, d.year) + time : time;
}

// Pixel sizes of the time labels' font: one line of time, or the date above the time (the label wraps
// at the blank) in the strip below the ticks.
constexpr int time_font_px = 10;
constexpr int date_font_px = 8;

}  // namespace

QColor results_chart_widget::curve_colour(int c)
{
    static const QColor colours[6] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 128),
                                      QColor(255, 128, 0), QColor(128, 0, 128), QColor(0, 128, 0)};
    return colours[c < 0 || c > 5 ? 0 : c];
}

results_chart_widget::results_chart_widget(QWidget* parent)
    : QWidget(parent), image_(pixel_width, pixel_height, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("pict_graph"));
    setFixedSize(pixel_width, pixel_height);
    image_.fill(Qt::white);
    const double sx = double(pixel_width) / units_x;
    const double sy = double(pixel_height) / units_y;
    QFont f = font();
    f.setPixelSize(10);
    for (int i = 0; i <= 10; ++i) {
        auto* l = new QLabel(QStringLiteral("000"), this);
        l->setObjectName(QStringLiteral("lab_x_%1").arg(i));
        l->setFont(f);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        // From the ticks' end to the surface's bottom, centred on its tick and within the surface.
        const int cx = int((50 + 70 * i) * sx);
        const int top = int(245 * sy) + 1;
        l->setGeometry(cx - 30, top, 60, pixel_height - top);
        lab_x_[i] = l;
    }
    for (int i = 0; i <= 4; ++i) {
        auto* l = new QLabel(QStringLiteral("000"), this);
        l->setObjectName(QStringLiteral("lab_y_%1").arg(i));
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int cy = int((235 - 55 * i) * sy);
        l->setGeometry(0, cy - 7, int(48 * sx), 14);
        lab_y_[i] = l;
    }
}

QString results_chart_widget::label_x(int i) const
{
    return lab_x_[i]->text();
}

QString results_chart_widget::label_y(int i) const
{
    return lab_y_[i]->text();
}

namespace {

// The rows of a drawing given as two functions: every question is answered by reading the rows.
class function_rows : public results_chart_rows {
public:
    explicit function_rows(const results_chart_input& in) : in_(in) {}

    double value(int32_t row, int col) const override
    {
        return in_.value ? in_.value(row, col) : std::numeric_limits<double>::quiet_NaN();
    }
    bool readable(int col, int32_t last) const override
    {
        for (int32_t r = 0; r <= last; ++r) {
            if (!std::isfinite(value(r, col))) {
                return false;
            }
        }
        return true;
    }
    void extremes(int col, int32_t from, int32_t to, double& least, double& greatest) const override
    {
        least = greatest = std::numeric_limits<double>::quiet_NaN();
        for (int32_t r = from; r <= to; ++r) {
            const double v = value(r, col);
            if (std::isnan(least) || v < least) {
                least = v;
            }
            if (std::isnan(greatest) || v > greatest) {
                greatest = v;
            }
        }
    }
    std::vector<std::pair<int32_t, int32_t>> eclipse_runs(int32_t from, int32_t to) const override
    {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (int32_t r = from; in_.eclipse && r <= to; ++r) {
            if (!in_.eclipse(r)) {
                continue;
            }
            if (!runs.empty() && runs.back().second == r - 1) {
                runs.back().second = r;
            } else {
                runs.emplace_back(r, r);
            }
        }
        return runs;
    }

private:
    const results_chart_input& in_;
};

}  // namespace

bool results_chart_widget::trace(const results_chart_input& in)
{
    double vmax = in.vmax;
    double vmin = in.vmin;
    if (vmin > vmax) {
        std::swap(vmin, vmax);
    }
    if (vmax == vmin || !std::isfinite(vmax) || !std::isfinite(vmin)) {
        return false;
    }
    const function_rows by_functions(in);
    const results_chart_rows& rows = in.source ? *in.source : by_functions;
    const int32_t n = in.rows;
    const double dy = (vmax - vmin) / 4;
    const double dt = (in.date_end - in.date_start) / 10 + 0.01 / 86400;
    auto x_of = [n](int32_t r) {
        return n > 1 ? 50 + whole_unit(700.0 * r / (n - 1)) : 50;
    };
    const int32_t last = n > 1 ? n - 1 : 0;  // last row drawn (row 0 is read even without rows)
    // Last row from `from` on that falls on drawing column x (x_of grows with the row).
    auto last_row_at = [&](int32_t x, int32_t from) {
        if (n <= 1) {
            return last;
        }
        const double guess = std::floor((x - 49) * static_cast<double>(n - 1) / 700.0);
        int32_t r = static_cast<int32_t>(std::clamp(guess, static_cast<double>(from), static_cast<double>(last)));
        while (r < last && x_of(r + 1) <= x) {
            ++r;
        }
        while (r > from && x_of(r) > x) {
            --r;
        }
        return r;
    };

    image_.fill(Qt::white);
    for (auto& c : curves_) {
        std::vector<vertex>().swap(c);
    }
    bands_.clear();

    QPainter p(&image_);
    p.scale(double(image_.width()) / units_x, double(image_.height()) / units_y);
    const QColor grey(224, 224, 224);
    const QColor fore(0, 0, 0);

    // Eclipse bands: row r (1 .. N - 2) in eclipse bands x(r) .. x(r + 1), bands merged where they
    // meet; a run of eclipse rows is one band.
    if (n >= 3) {
        for (const auto& run : rows.eclipse_runs(1, n - 2)) {
            const int a = x_of(run.first);
            const int b = x_of(run.second + 1);
            if (!bands_.empty() && bands_.back().second == a) {
                bands_.back().second = b;
            } else {
                bands_.emplace_back(a, b);
            }
        }
    }
    for (const auto& band : bands_) {
        p.fillRect(QRectF(band.first, 15, band.second - band.first, 220), grey);
    }

    QPen pen(fore, 2);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawLine(QPointF(50, 5), QPointF(50, 235));
    p.drawLine(QPointF(50, 235), QPointF(750, 235));
    // A span longer than a day gives labels with their dates, in the smaller font that holds two lines.
    const bool with_date = std::fabs(in.date_end - in.date_start) > 1.0;
    for (QLabel* l : lab_x_) {
        QFont f = l->font();
        f.setPixelSize(with_date ? date_font_px : time_font_px);
        l->setFont(f);
    }
    lab_x_[0]->setText(time_label(in.date_start, with_date));
    lab_y_[0]->setText(format_number(vmin, QStringLiteral("0.0e+00")));
    for (int i = 1; i <= 10; ++i) {
        const int x = 50 + 70 * i;
        p.drawLine(QPointF(x, 235), QPointF(x, 245));
        lab_x_[i]->setText(time_label(in.date_start + i * dt, with_date));
    }
    pen.setWidth(1);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    for (int i = 1; i <= 4; ++i) {
        const int y = 235 - 55 * i;
        p.drawLine(QPointF(50, y), QPointF(750, y));
        lab_y_[i]->setText(format_number(vmin + i * dy, QStringLiteral("0.0e+00")));
    }

    // Curves, from the numbers of the grid; a column with a cell that is not a number is left out.
    // The rows on one drawing column x are kept as their first, lowest, highest and last points: the
    // segments between them cover the same stroke as every row's segment. The lowest point is the
    // row of the greatest number and the highest that of the least, the scale growing with the number.
    auto y_of = [vmin, vmax](double v) { return 235 - whole_unit((v - vmin) * 220 / (vmax - vmin)); };
    std::vector<QLineF> lines;
    for (int c = 0; c < 6; ++c) {
        if (!in.drawn[static_cast<size_t>(c)] || (!in.source && !in.value) || !rows.readable(c + 1, last)) {
            continue;
        }
        std::vector<vertex> pts;
        auto push = [&pts](int32_t x, int32_t y) {
            if (pts.empty() || pts.back().x != x || pts.back().y != y) {
                pts.push_back(vertex{static_cast<int16_t>(x), y});
            }
        };
        for (int32_t r = 0; r <= last;) {
            const int32_t x = r == 0 ? 50 : x_of(r);
            const int32_t end = last_row_at(x, r);
            double least = 0.0;
            double greatest = 0.0;
            rows.extremes(c + 1, r, end, least, greatest);
            push(x, y_of(rows.value(r, c + 1)));
            push(x, y_of(greatest));
            push(x, y_of(least));
            push(x, y_of(rows.value(end, c + 1)));
            r = end + 1;
        }
        QPen cp(curve_colour(c), 2);
        cp.setCosmetic(true);
        p.setPen(cp);
        // Segments that follow one another on one drawing column (or row) are stroked as the one
        // segment they cover together: the same pixels, without the strokes over each other.
        lines.clear();
        for (size_t k = 1; k < pts.size(); ++k) {
            const vertex& a = pts[k - 1];
            const vertex& b = pts[k];
            if (!lines.empty()) {
                QLineF& l = lines.back();
                if (a.x == b.x && l.x1() == a.x && l.x2() == a.x) {
                    l.setLine(a.x, std::min({l.y1(), l.y2(), double(b.y)}), a.x,
                              std::max({l.y1(), l.y2(), double(b.y)}));
                    continue;
                }
                if (a.y == b.y && l.y1() == a.y && l.y2() == a.y) {
                    l.setLine(std::min({l.x1(), l.x2(), double(b.x)}), a.y,
                              std::max({l.x1(), l.x2(), double(b.x)}), a.y);
                    continue;
                }
            }
            lines.emplace_back(a.x, a.y, b.x, b.y);
        }
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        curves_[static_cast<size_t>(c)] = std::move(pts);
    }
    p.end();
    update();
    return true;
}

void results_chart_widget::clear_drawing()
{
    image_.fill(Qt::white);
    for (auto& c : curves_) {
        std::vector<vertex>().swap(c);
    }
    bands_.clear();
    for (QLabel* l : lab_x_) {
        l->setText(QStringLiteral("000"));
    }
    for (QLabel* l : lab_y_) {
        l->setText(QStringLiteral("000"));
    }
    update();
}

bool results_chart_widget::save_bitmap(const QString& path, QString* error) const
{
    // Encoded in memory, then written beside the target and renamed over it: a failed save keeps the
    // previous file, and a FIFO, a device or a folder is never written to or replaced.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image_.save(&buffer, "BMP")) {
        if (error) {
            *error = QDir::toNativeSeparators(path) + QStringLiteral(" : l'image n'a pu être codée.");
        }
        return false;
    }
    return safe_write_file(path, bytes, error);
}

void results_chart_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}
