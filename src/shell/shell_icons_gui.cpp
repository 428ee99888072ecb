/*
 * Paints every icon of the main window's three toolbars, the real-time icon and the startup
 * picture with QPainter, none read from files. Each icon is a drawing function on a 24 x 24 grid
 * that make_icon renders into pixmaps of several sizes. Shared helpers (panel, Sun, Earth,
 * battery, gear, satellite, arrow, cube, chart) are reused across the icons and set their own pen
 * and brush before drawing. The three list functions return their icons in a fixed order: 11 for
 * energy, 8 for attitude, 2 for orbit. startup_picture sizes every shape as a fraction of the
 * requested width and height.
 */
#include "shell/shell_icons_gui.h"

#include "common/constants.h"

#include <QFont>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

namespace {

using draw_fn = std::function<void(QPainter&)>;

// Each icon is drawn on a 24 x 24 grid and rendered at the usual sizes so that it stays sharp.
QIcon make_icon(const draw_fn& draw)
{
    QIcon icon;
    // One pixmap per size lets QIcon pick the closest match instead of scaling a single bitmap.
    for (int px : {16, 20, 24, 32, 48}) {
        QPixmap pm(px, px);
        // A new QPixmap's content is undefined, so without this fill the corners around a shape
        // would show random pixels.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the pixmap: at 16 px the factor is 16/24 = 0.667, so point
        // (24, 24) lands on (16, 16); pen widths shrink by the same factor.
        p.scale(px / 24.0, px / 24.0);
        draw(p);
        // Painting has to end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Dark pen colour shared by most shapes' outlines.
const QColor outline(40, 40, 60);

void folder(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 200, 80));
    // Back of the folder: its tab rises from (9,6) to (11,8), then the body runs to (20,19).
    QPainterPath back;
    back.moveTo(2, 6);
    back.lineTo(9, 6);
    back.lineTo(11, 8);
    back.lineTo(20, 8);
    back.lineTo(20, 19);
    back.lineTo(2, 19);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(252, 222, 120));
    QPolygonF front;
    // Front flap starts 3 units right of the back and ends at x 23, leaning so the folder looks
    // open.
    front << QPointF(5, 11) << QPointF(23, 11) << QPointF(20, 19) << QPointF(2, 19);
    p.drawPolygon(front);
}

void floppy(QPainter& p)
{
    p.setPen(QPen(outline, 1.2));
    p.setBrush(QColor(60, 90, 170));
    QPolygonF body;
    // Body outline whose top-right corner is cut from (18,3) to (21,6).
    body << QPointF(3, 3) << QPointF(18, 3) << QPointF(21, 6) << QPointF(21, 21) << QPointF(3, 21);
    p.drawPolygon(body);
    p.setBrush(QColor(220, 225, 235));
    p.drawRect(QRectF(7, 3, 10, 6));
    p.setBrush(QColor(60, 90, 170));
    p.setPen(Qt::NoPen);
    // Slot in the shutter, drawn without a pen so it has no border.
    p.drawRect(QRectF(13, 4, 2.5, 4));
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 12, 12, 9));
    p.setPen(QPen(QColor(150, 150, 170), 0.8));
    p.drawLine(QPointF(8, 15), QPointF(16, 15));
    p.drawLine(QPointF(8, 18), QPointF(16, 18));
}

// Fills r with a diagonal blue gradient, then draws cols - 1 vertical and rows - 1 horizontal cell
// lines: with cols 2 and rows 3, one line at half the width and two at a third and two thirds of
// the height.
void solar_panel(QPainter& p, const QRectF& r, int cols, int rows)
{
    p.setPen(QPen(QColor(20, 30, 70), 1));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(70, 110, 210));
    g.setColorAt(1, QColor(25, 45, 120));
    p.setBrush(g);
    p.drawRect(r);
    p.setPen(QPen(QColor(170, 190, 235), 0.6));
    for (int c = 1; c < cols; ++c) {
        const double x = r.left() + r.width() * c / cols;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    for (int l = 1; l < rows; ++l) {
        const double y = r.top() + r.height() * l / rows;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

void sun(QPainter& p, const QPointF& c, double r)
{
    p.setPen(QPen(QColor(230, 140, 0), 1.3));
    // Eight rays at 45 degree steps between 1.35 r and 1.9 r, drawn first so the disc covers their
    // inner ends; for r = 3.3 they run from 4.46 to 6.27 units out.
    for (int k = 0; k < 8; ++k) {
        const double a = k * pi / 4;
        p.drawLine(QPointF(c.x() + 1.35 * r * std::cos(a), c.y() + 1.35 * r * std::sin(a)),
                   QPointF(c.x() + 1.9 * r * std::cos(a), c.y() + 1.9 * r * std::sin(a)));
    }
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(255, 250, 170));
    g.setColorAt(1, QColor(250, 180, 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(220, 130, 0), 0.8));
    p.drawEllipse(c, r, r);
}

void earth(QPainter& p, const QPointF& c, double r)
{
    // The gradient's centre sits r/3 up and left of the disc's with radius 1.4 r, so the
    // upper-left side is lightest.
    QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.4);
    g.setColorAt(0, QColor(120, 180, 255));
    g.setColorAt(1, QColor(20, 60, 150));
    p.setPen(QPen(QColor(10, 40, 110), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 160, 70));
    p.drawEllipse(QPointF(c.x() - r * 0.3, c.y() - r * 0.2), r * 0.35, r * 0.25);
    p.drawEllipse(QPointF(c.x() + r * 0.3, c.y() + r * 0.35), r * 0.25, r * 0.3);
}

void battery(QPainter& p, const QRectF& r, double level)
{
    p.setPen(QPen(outline, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setBrush(outline);
    // Terminal: 4 units wide, 2.5 high, centred on top of the case.
    p.drawRect(QRectF(r.left() + r.width() / 2 - 2, r.top() - 2.5, 4, 2.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 170, 60));
    // level is the filled fraction of the inner height (height less 3): for an 18-high case at 0.7
    // the bar is 15 x 0.7 = 10.5 high, rising from 1.5 above the bottom.
    const double h = (r.height() - 3) * level;
    p.drawRect(QRectF(r.left() + 1.5, r.bottom() - 1.5 - h, r.width() - 3, h));
}

void chart(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 2, 20, 20));
    p.setPen(QPen(outline, 1.2));
    p.drawLine(QPointF(4, 3), QPointF(4, 20));
    p.drawLine(QPointF(4, 20), QPointF(22, 20));
    p.setPen(QPen(QColor(200, 30, 30), 1.6));
    QPainterPath curve;
    curve.moveTo(5, 16);
    curve.cubicTo(9, 4, 13, 4, 15, 12);
    curve.cubicTo(17, 18, 19, 14, 21, 7);
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(QPen(QColor(30, 90, 200), 1.2));
    p.drawLine(QPointF(5, 18), QPointF(21, 11));
}

void gear(QPainter& p, const QPointF& c, double r, const QColor& col)
{
    QPainterPath path;
    const int teeth = 8;
    // 16 corner points at pi/8 steps, even ones at r and odd ones at 0.75 r, so each tooth is a
    // triangle with its tip on the outer circle.
    for (int k = 0; k < teeth * 2; ++k) {
        const double a = k * pi / teeth;
        const double rr = (k % 2 == 0) ? r : r * 0.75;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (k == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    path.closeSubpath();
    // QPainterPath fills with the odd-even rule by default, so this circle becomes a hole in the
    // gear.
    path.addEllipse(c, r * 0.3, r * 0.3);
    p.setPen(QPen(outline, 0.9));
    p.setBrush(col);
    p.drawPath(path);
}

// s scales every offset, so at s = 0.85 the wings span 11.5 x 0.85 = 9.8 units each side of c.
void satellite(QPainter& p, const QPointF& c, double s)
{
    // two wings of cells on a boom, a gold body and a dish
    p.setPen(QPen(QColor(120, 120, 120), 0.9 * s));
    // The boom runs under both wings; the body drawn afterwards hides its middle.
    p.drawLine(QPointF(c.x() - 9 * s, c.y()), QPointF(c.x() + 9 * s, c.y()));
    solar_panel(p, QRectF(c.x() - 11.5 * s, c.y() - 3.5 * s, 6.5 * s, 7 * s), 2, 3);
    solar_panel(p, QRectF(c.x() + 5 * s, c.y() - 3.5 * s, 6.5 * s, 7 * s), 2, 3);
    QLinearGradient g(QPointF(c.x() - 3 * s, c.y() - 3 * s), QPointF(c.x() + 3 * s, c.y() + 3 * s));
    g.setColorAt(0, QColor(255, 225, 120));
    g.setColorAt(1, QColor(190, 140, 30));
    p.setPen(QPen(QColor(110, 80, 10), 0.9 * s));
    p.setBrush(g);
    p.drawRect(QRectF(c.x() - 3 * s, c.y() - 3.5 * s, 6 * s, 7 * s));
    // antenna dish on a short mast, facing down to the Earth
    p.drawLine(QPointF(c.x(), c.y() + 3.5 * s), QPointF(c.x(), c.y() + 5 * s));
    p.setBrush(QColor(235, 235, 235));
    // Angles are in 1/16 degree: 0 to 180 degrees takes the upper half of a 6s x 3s ellipse,
    // closed by its horizontal diameter.
    p.drawChord(QRectF(c.x() - 3 * s, c.y() + 5 * s, 6 * s, 3 * s), 0, 180 * 16);
}

void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& col)
{
    p.setPen(QPen(col, 1.6));
    p.drawLine(from, to);
    // u is the unit direction and n its normal; from and to must differ, since the direction is
    // divided by their distance.
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    QPolygonF head;
    // Head tip 1.5 beyond the end, base 2.5 behind it, 5 units wide.
    head << to + u * 1.5 << to - u * 2.5 + n * 2.5 << to - u * 2.5 - n * 2.5;
    p.setBrush(col);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

// Oblique box: a 12 x 12 front square, with the top and right faces drawn 6 units right and 6 up.
void cube(QPainter& p, const QColor& top, const QColor& front, const QColor& side)
{
    p.setPen(QPen(outline, 1));
    p.setBrush(front);
    p.drawRect(QRectF(3, 9, 12, 12));
    p.setBrush(top);
    QPolygonF t;
    t << QPointF(3, 9) << QPointF(9, 3) << QPointF(21, 3) << QPointF(15, 9);
    p.drawPolygon(t);
    p.setBrush(side);
    QPolygonF s;
    s << QPointF(15, 9) << QPointF(21, 3) << QPointF(21, 15) << QPointF(15, 21);
    p.drawPolygon(s);
}

}  // namespace

QList<QIcon> energy_toolbar_icons()
{
    QList<QIcon> icons;
    icons << make_icon(folder);
    icons << make_icon(floppy);
    icons << make_icon([](QPainter& p) {  // panels
        // Two wings of 2 x 4 cells side by side.
        solar_panel(p, QRectF(2, 4, 9, 16), 2, 4);
        solar_panel(p, QRectF(13, 4, 9, 16), 2, 4);
    });
    icons << make_icon([](QPainter& p) {  // one cell and its current-voltage curve
        solar_panel(p, QRectF(2, 2, 11, 11), 2, 2);
        p.setPen(QPen(outline, 1));
        p.drawLine(QPointF(11, 13), QPointF(11, 22));
        p.drawLine(QPointF(11, 22), QPointF(23, 22));
        QPainterPath iv;
        iv.moveTo(11, 15);
        iv.lineTo(18, 15.5);
        // The curve keeps almost flat, then bends down to the voltage axis, as a cell's current
        // falls near open circuit.
        iv.cubicTo(20.5, 16, 21.5, 19, 22, 22);
        p.setPen(QPen(QColor(200, 30, 30), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(iv);
    });
    icons << make_icon([](QPainter& p) {  // thermometer
        p.setPen(QPen(outline, 1.1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(9.5, 2, 5, 15), 2.5, 2.5);
        p.setBrush(QColor(215, 30, 30));
        p.drawEllipse(QPointF(12, 18.5), 4, 4);
        p.setPen(Qt::NoPen);
        // Column drawn over the bulb's top, joining the two without a seam.
        p.drawRect(QRectF(11, 8, 2, 9));
        p.setPen(QPen(outline, 0.8));
        for (int k = 0; k < 4; ++k) {
            // Four ticks, at y 4, 7, 10 and 13.
            p.drawLine(QPointF(15.5, 4 + 3 * k), QPointF(17.5, 4 + 3 * k));
        }
    });
    icons << make_icon([](QPainter& p) { battery(p, QRectF(6, 4, 12, 18), 0.7); });
    icons << make_icon([](QPainter& p) {  // management: gear and bolt
        gear(p, QPointF(10, 13), 8.5, QColor(170, 175, 190));
        QPolygonF bolt;
        // Seven-point bolt drawn after the gear so it lies over it.
        bolt << QPointF(18, 1) << QPointF(13, 11) << QPointF(17, 11) << QPointF(14, 22) << QPointF(22, 8)
             << QPointF(18, 8) << QPointF(22, 1);
        p.setPen(QPen(QColor(150, 100, 0), 0.8));
        p.setBrush(QColor(255, 210, 0));
        p.drawPolygon(bolt);
    });
    icons << make_icon([](QPainter& p) {  // solar generators under the Sun
        sun(p, QPointF(6.5, 6.5), 3.3);
        QPolygonF panel;
        panel << QPointF(6, 21) << QPointF(11, 12) << QPointF(23, 12) << QPointF(19, 21);
        p.setPen(QPen(QColor(20, 30, 70), 1));
        p.setBrush(QColor(40, 70, 170));
        p.drawPolygon(panel);
        p.setPen(QPen(QColor(170, 190, 235), 0.6));
        p.drawLine(QPointF(8.5, 16.5), QPointF(21, 16.5));
        p.drawLine(QPointF(15, 21), QPointF(17, 12));
    });
    icons << make_icon([](QPainter& p) {  // charge and discharge
        battery(p, QRectF(3, 5, 10, 17), 0.45);
        arrow(p, QPointF(17, 12), QPointF(17, 3), QColor(40, 160, 60));
        arrow(p, QPointF(21, 12), QPointF(21, 21), QColor(210, 40, 40));
    });
    icons << make_icon([](QPainter& p) {  // whole subsystem: satellite and Earth
        earth(p, QPointF(18, 19), 5.5);
        satellite(p, QPointF(11, 8), 0.85);
    });
    icons << make_icon(chart);
    return icons;
}

QList<QIcon> attitude_toolbar_icons()
{
    QList<QIcon> icons;
    icons << make_icon(folder);
    icons << make_icon(floppy);
    icons << make_icon([](QPainter& p) {  // masses and geometry: box with its dimension arrows
        cube(p, QColor(200, 205, 215), QColor(160, 165, 180), QColor(120, 125, 140));
        p.setPen(QPen(QColor(200, 30, 30), 1));
        // Dimension lines along the cube's front face: its width (x 3 to 15) below and its height
        // (y 9 to 21) at the left.
        p.drawLine(QPointF(3, 23), QPointF(15, 23));
        p.drawLine(QPointF(1, 9), QPointF(1, 21));
    });
    icons << make_icon([](QPainter& p) {  // face properties: one lit face
        cube(p, QColor(250, 235, 150), QColor(200, 200, 200), QColor(140, 140, 150));
        // Small Sun on the top face, which gets the light colour.
        sun(p, QPointF(7.5, 3.5), 2);
    });
    icons << make_icon([](QPainter& p) {  // actuators: a reaction wheel
        p.setPen(QPen(outline, 1.2));
        p.setBrush(QColor(180, 185, 200));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setBrush(QColor(120, 125, 140));
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        for (int k = 0; k < 4; ++k) {
            // Four spokes offset 0.4 rad from the axes, from the hub (2.5) to just inside the rim
            // (9).
            const double a = k * pi / 2 + 0.4;
            p.drawLine(QPointF(12 + 2.5 * std::cos(a), 12 + 2.5 * std::sin(a)),
                       QPointF(12 + 8.5 * std::cos(a), 12 + 8.5 * std::sin(a)));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(200, 30, 30), 1.3));
        // Red arc from 30 to 130 degrees, just outside the rim.
        p.drawArc(QRectF(1, 1, 22, 22), 30 * 16, 100 * 16);
    });
    icons << make_icon([](QPainter& p) { gear(p, QPointF(12, 12), 10, QColor(170, 175, 190)); });
    icons << make_icon([](QPainter& p) {  // simulation: rotation about an axis
        p.setPen(QPen(QColor(30, 90, 200), 1.8));
        p.setBrush(Qt::NoBrush);
        // Arc starting at 60 degrees and spanning 280, leaving an 80 degree gap at the upper right
        // where the head sits.
        p.drawArc(QRectF(3, 3, 18, 18), 60 * 16, 280 * 16);
        QPolygonF head;
        head << QPointF(17, 1) << QPointF(21, 6) << QPointF(15, 7.5);
        p.setBrush(QColor(30, 90, 200));
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
        p.setBrush(QColor(40, 160, 60));
        QPolygonF play;
        play << QPointF(9.5, 8) << QPointF(16, 12) << QPointF(9.5, 16);
        p.drawPolygon(play);
    });
    icons << make_icon(chart);
    return icons;
}

QList<QIcon> orbit_toolbar_icons()
{
    QList<QIcon> icons;
    icons << make_icon([](QPainter& p) {  // orbit around the Earth
        earth(p, QPointF(12, 12), 6);
        p.setPen(QPen(QColor(200, 30, 30), 1.2));
        p.setBrush(Qt::NoBrush);
        // The rotation is saved and restored so that only the orbit ellipse is tilted; the square
        // satellite after it is drawn upright.
        p.save();
        p.translate(12, 12);
        p.rotate(-25);
        p.drawEllipse(QPointF(0, 0), 11, 5);
        p.restore();
        p.setBrush(QColor(240, 240, 240));
        p.setPen(QPen(outline, 0.8));
        p.drawRect(QRectF(19, 4.5, 3.5, 3.5));
    });
    icons << make_icon([](QPainter& p) {  // environment: Sun lighting the Earth
        sun(p, QPointF(6, 6), 3);
        earth(p, QPointF(15.5, 15.5), 7);
    });
    return icons;
}

QIcon realtime_icon()
{
    return make_icon([](QPainter& p) {
        p.setPen(QPen(outline, 1.4));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.drawLine(QPointF(12, 12), QPointF(12, 5));
        p.drawLine(QPointF(12, 12), QPointF(17, 14));
        p.setPen(QPen(QColor(200, 30, 30), 1));
        p.drawLine(QPointF(12, 12), QPointF(7, 17));
    });
}

// Every position and size is a fraction of w and h, so the scene fits any size; the satellite
// scales with h alone.
QPixmap startup_picture(const QSize& size)
{
    QPixmap pm(size);
    const double w = size.width();
    const double h = size.height();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient space(QPointF(0, 0), QPointF(0, h));
    space.setColorAt(0, QColor(2, 4, 20));
    space.setColorAt(1, QColor(10, 20, 60));
    // This fill covers the whole pixmap, so it needs no transparent fill first.
    p.fillRect(QRectF(0, 0, w, h), space);

    // stars at fixed pseudo-random places
    uint32_t seed = 12345;
    // Linear congruential step from a fixed seed, so the stars fall in the same places on every
    // call; each call returns bits 8 to 23, 0 to 65535.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 160; ++k) {
        // next() / 65536 is in [0, 1), so every star lies inside the picture.
        const double x = next() * w / 65536.0;
        const double y = next() * h / 65536.0;
        // Brightness 140 to 255, the blue channel 30 higher but capped at 255 for a slight blue
        // tint.
        const int b = 140 + next() % 116;
        p.setBrush(QColor(b, b, std::min(255, b + 30)));
        // One star in ten, on average, is larger.
        const double r = (next() % 10 == 0) ? 1.3 : 0.6;
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // the Earth filling the lower part, with its atmosphere
    const QPointF ec(w * 0.62, h * 1.55);
    // The centre is 1.55 h down with radius 0.95 h, so only the top of the disc shows, from y =
    // 0.6 h.
    const double er = h * 0.95;
    QRadialGradient glow(ec, er * 1.06);
    // The glow is visible only beyond the ocean disc drawn over it, fading out between 0.93 and
    // 1.0 of its radius.
    glow.setColorAt(0.93, QColor(90, 160, 255, 160));
    glow.setColorAt(1.0, QColor(90, 160, 255, 0));
    p.setBrush(glow);
    p.drawEllipse(ec, er * 1.06, er * 1.06);
    QRadialGradient ocean(ec - QPointF(er * 0.3, er * 0.5), er * 1.3);
    ocean.setColorAt(0, QColor(70, 140, 230));
    ocean.setColorAt(0.7, QColor(20, 70, 170));
    ocean.setColorAt(1, QColor(5, 25, 80));
    p.setBrush(ocean);
    p.drawEllipse(ec, er, er);
    p.save();
    QPainterPath disk;
    disk.addEllipse(ec, er, er);
    // Clipping to the disc cuts the land and cloud ellipses at the planet's edge.
    p.setClipPath(disk);
    p.setBrush(QColor(60, 130, 60, 220));
    p.drawEllipse(QPointF(w * 0.35, h * 0.78), w * 0.13, h * 0.07);
    p.drawEllipse(QPointF(w * 0.47, h * 0.72), w * 0.06, h * 0.04);
    p.drawEllipse(QPointF(w * 0.8, h * 0.85), w * 0.16, h * 0.09);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(QPointF(w * 0.58, h * 0.75), w * 0.12, h * 0.02);
    p.drawEllipse(QPointF(w * 0.2, h * 0.9), w * 0.1, h * 0.025);
    p.restore();

    // the Sun at the upper left
    QRadialGradient sun_glow(QPointF(w * 0.1, h * 0.14), h * 0.16);
    sun_glow.setColorAt(0, QColor(255, 255, 230));
    sun_glow.setColorAt(0.25, QColor(255, 240, 170));
    sun_glow.setColorAt(1, QColor(255, 200, 80, 0));
    p.setBrush(sun_glow);
    p.drawEllipse(QPointF(w * 0.1, h * 0.14), h * 0.16, h * 0.16);

    // the satellite, slightly tilted
    p.save();
    p.translate(w * 0.6, h * 0.33);
    // Tilts the satellite 12 degrees anticlockwise about its centre at (0.6 w, 0.33 h).
    p.rotate(-12);
    satellite(p, QPointF(0, 0), h / 50.0);
    p.restore();

    // the program's name
    QFont title(QStringLiteral("DejaVu Sans"));
    // Letter height is 13% of the picture's height, inside a box 0.18 h high starting at
    // mid-height.
    title.setPixelSize(static_cast<int>(h * 0.13));
    title.setBold(true);
    title.setLetterSpacing(QFont::PercentageSpacing, 115);
    p.setFont(title);
    p.setPen(QColor(230, 236, 255));
    p.drawText(QRectF(w * 0.05, h * 0.5, w * 0.6, h * 0.18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VESKAN"));
    // The painter is ended before the pixmap is returned.
    p.end();
    return pm;
}
