#include "results/results_chart_widget.h"

#include "common/format.h"
#include "common/safe_file.h"
#include "common/utilitaires.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

QString time_of_day(double jj)
{
    return conv_jj_to_str(jj).right(8);
}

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
        const int cx = int((50 + 70 * i) * sx);
        l->setGeometry(cx - 30, int(247 * sy), 60, 14);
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
    const int32_t n = in.rows;
    const double dy = (vmax - vmin) / 4;
    const double dt = (in.date_end - in.date_start) / 10 + 0.01 / 86400;
    auto x_of = [n](int32_t r) {
        return n > 1 ? 50 + whole_unit(700.0 * r / (n - 1)) : 50;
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

    // Eclipse bands, merged where consecutive.
    for (int32_t r = 1; r <= n - 2; ++r) {
        if (in.eclipse && in.eclipse(r)) {
            const int a = x_of(r);
            const int b = x_of(r + 1);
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
    lab_x_[0]->setText(time_of_day(in.date_start));
    lab_y_[0]->setText(format_number(vmin, QStringLiteral("0.0e+00")));
    for (int i = 1; i <= 10; ++i) {
        const int x = 50 + 70 * i;
        p.drawLine(QPointF(x, 235), QPointF(x, 245));
        lab_x_[i]->setText(time_of_day(in.date_start + i * dt));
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
    // Consecutive rows on one drawing column x are kept as their first, lowest, highest and last
    // points: the segments between them cover the same stroke as every row's segment.
    for (int c = 0; c < 6; ++c) {
        if (!in.drawn[static_cast<size_t>(c)] || !in.value) {
            continue;
        }
        std::vector<vertex> pts;
        bool readable = true;
        const int32_t last = n > 1 ? n - 1 : 0;
        int32_t x_run = -1;
        int32_t first = 0;
        int32_t low = 0;
        int32_t high = 0;
        int32_t end = 0;
        auto push = [&pts](int32_t x, int32_t y) {
            if (pts.empty() || pts.back().x != x || pts.back().y != y) {
                pts.push_back(vertex{static_cast<int16_t>(x), y});
            }
        };
        auto close_run = [&] {
            if (x_run < 0) {
                return;
            }
            push(x_run, first);
            push(x_run, low);
            push(x_run, high);
            push(x_run, end);
        };
        for (int32_t r = 0; r <= last; ++r) {
            const double v = in.value(r, c + 1);
            if (!std::isfinite(v)) {
                readable = false;
                break;
            }
            const int32_t x = r == 0 ? 50 : x_of(r);
            const int32_t y = 235 - whole_unit((v - vmin) * 220 / (vmax - vmin));
            if (x != x_run) {
                close_run();
                x_run = x;
                first = low = high = end = y;
            } else {
                low = std::min(low, y);
                high = std::max(high, y);
                end = y;
            }
        }
        if (!readable) {
            continue;
        }
        close_run();
        QPen cp(curve_colour(c), 2);
        cp.setCosmetic(true);
        p.setPen(cp);
        for (size_t k = 1; k < pts.size(); ++k) {
            p.drawLine(QPointF(pts[k - 1].x, pts[k - 1].y), QPointF(pts[k].x, pts[k].y));
        }
        curves_[static_cast<size_t>(c)] = std::move(pts);
    }
    p.end();
    update();
    return true;
}

bool results_chart_widget::save_bitmap(const QString& path) const
{
    // Encoded in memory, then written beside the target and renamed over it: a failed write keeps the
    // previous file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image_.save(&buffer, "BMP") && safe_write_file(path, bytes);
}

void results_chart_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}
