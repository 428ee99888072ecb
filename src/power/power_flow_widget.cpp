/*
 * Paints the fixed pictures of a live power window with QPainter: a diagram background with a
 * solar panel, battery, conditioning unit, spacecraft and radiator joined by lines, a darkened
 * copy of the panel, flow arrows, a charge meter, a four-digit meter face, and pixmaps for battery
 * states, seven-segment digits and clock buttons. Each widget fixes its size in its constructor
 * and paints from hard-coded pixel coordinates, so its drawing only lines up at that size. Only
 * the arrow (direction, colour) and the charge meter (bar top) keep state. paint_panel is shared
 * by the diagram, the spacecraft wings and the eclipse widget, so the lit and dark panels have the
 * same layout.
 */
#include "power/power_flow_widget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace {

// Colour of the diagram's power lines and of the junction dots at their bends.
const QColor line_colour(60, 64, 72);

// Solar panel of the diagram, lit or in the Earth's shadow.
void paint_panel(QPainter& p, const QRectF& r, bool dark)
{
    // Saved here and restored at the end, so the caller's pen, brush and render hints are
    // unchanged after the call.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor frame = dark ? QColor(70, 70, 80) : QColor(200, 170, 40);
    const QColor cell_hi = dark ? QColor(30, 32, 48) : QColor(70, 110, 210);
    const QColor cell_lo = dark ? QColor(12, 12, 22) : QColor(20, 40, 120);
    p.setPen(QPen(frame.darker(150), 1));
    p.setBrush(frame);
    p.drawRoundedRect(r, 2, 2);
    const int cols = 4, rows = 2;
    const double gap = 2.0;
    // Cells share the rectangle after the gaps. For the diagram's 80 x 48 panel: cw = (80 - 10) /
    // 4 = 17.5 and ch = (48 - 6) / 2 = 21. For a 10 x 8 wing, cw is 0, so mostly the frame shows.
    const double cw = (r.width() - gap * (cols + 1)) / cols;
    const double ch = (r.height() - gap * (rows + 1)) / rows;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const QRectF c(r.left() + gap + i * (cw + gap), r.top() + gap + j * (ch + gap), cw, ch);
            QLinearGradient g(c.topLeft(), c.bottomRight());
            g.setColorAt(0, cell_hi);
            g.setColorAt(1, cell_lo);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(c);
            p.setPen(QPen(dark ? QColor(45, 45, 60) : QColor(150, 170, 220, 160), 0.6));
            // Draws grid lines at quarter heights until the cell bottom. For ch = 21 they fall
            // 5.25, 10.5 and 15.75 below the top, so there are three lines per cell.
            for (double y = c.top() + ch / 4; y < c.bottom(); y += ch / 4)
                p.drawLine(QPointF(c.left() + 1, y), QPointF(c.right() - 1, y));
        }
    p.restore();
}

// Fills a triangle with its point at tip and its base size pixels back along dir, half as wide as
// 0.55 * size. dir must be a unit vector for size to be in pixels, and n is dir turned a quarter
// turn. It uses whatever pen and brush the caller has set.
void paint_arrow_head(QPainter& p, QPointF tip, QPointF dir, double size)
{
    const QPointF n(-dir.y(), dir.x());
    QPolygonF head;
    head << tip << tip - dir * size + n * size * 0.55 << tip - dir * size - n * size * 0.55;
    p.drawPolygon(head);
}

}  // namespace

// ---------------------------------------------------------------- diagram

flow_diagram_widget::flow_diagram_widget(QWidget* parent) : QWidget(parent)
{
    // The coordinates in paintEvent assume exactly this 330 x 227 size.
    setFixedSize(flow_diagram_width, flow_diagram_height);
}

// The order matters: background, then lines, then the parts. Each part is drawn over the line ends
// that touch it, which hides them.
void flow_diagram_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Panel background and border.
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(246, 248, 251));
    bg.setColorAt(1, QColor(226, 232, 240));
    p.fillRect(rect(), bg);
    p.setPen(QPen(QColor(140, 150, 165), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-pixel pen on pixel centres, so the antialiased border stays
    // sharp.
    p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));

    // Power lines: panel -> unit, battery <-> unit, unit -> user, unit -> dissipator.
    p.setPen(QPen(line_colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Runs from the middle of the panel's right edge (x 88, y 32, panel 8..56 high) to the top
    // centre of the unit (x 162, unit 128..196 wide, top at 80).
    p.drawPolyline(QPolygonF() << QPointF(88, 32) << QPointF(162, 32) << QPointF(162, 80));
    // Runs from the top centre of the battery tray (x 47, tray 12..82 wide) up to y 115 and across
    // to the unit's left side at x 128.
    p.drawPolyline(QPolygonF() << QPointF(47, 150) << QPointF(47, 115) << QPointF(128, 115));
    // Runs from the unit's right side to x 250, where the left wing arm of the spacecraft starts.
    p.drawLine(QPointF(196, 105), QPointF(250, 105));
    // Runs down from the unit bottom (150) to y 189, the vertical middle of the radiator base
    // (180..198).
    p.drawPolyline(QPolygonF() << QPointF(162, 150) << QPointF(162, 189) << QPointF(250, 189));
    p.setBrush(line_colour);
    // Dots mark the three bends where a line turns.
    for (const QPointF& j : {QPointF(162, 32), QPointF(47, 115), QPointF(162, 189)})
        p.drawEllipse(j, 2.2, 2.2);

    // Solar panel with its mounting arm.
    p.setPen(QPen(QColor(110, 110, 120), 3));
    // The arm is drawn before the panel, so it starts under the panel's bottom edge at y 56.
    p.drawLine(QPointF(48, 56), QPointF(48, 64));
    paint_panel(p, QRectF(8, 8, 80, 48), false);

    // Battery: three cells in a tray.
    {
        const QRectF tray(12, 150, 70, 48);
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(QColor(90, 95, 105));
        p.drawRoundedRect(tray, 3, 3);
        for (int i = 0; i < 3; ++i) {
            // Cells sit at x 17, 38 and 59 and are 18 wide, so the last one ends at 77, 5 pixels
            // inside the tray's right edge at 82.
            const QRectF cell(tray.left() + 5 + i * 21, tray.top() + 9, 18, 35);
            QLinearGradient g(cell.topLeft(), cell.topRight());
            g.setColorAt(0, QColor(40, 90, 40));
            g.setColorAt(0.45, QColor(120, 200, 110));
            g.setColorAt(1, QColor(30, 70, 30));
            p.setPen(QPen(QColor(20, 50, 20), 0.8));
            p.setBrush(g);
            p.drawRoundedRect(cell, 3, 3);
            p.setBrush(QColor(200, 200, 205));
            // A terminal cap is drawn on top of each cell, with a "+" 9 pixels below the cell top.
            p.drawRect(QRectF(cell.center().x() - 3.5, cell.top() - 5, 7, 5));
            p.setPen(QPen(QColor(240, 250, 240), 1.4));
            const QPointF c(cell.center().x(), cell.top() + 9);
            p.drawLine(c - QPointF(3, 0), c + QPointF(3, 0));
            p.drawLine(c - QPointF(0, 3), c + QPointF(0, 3));
        }
    }

    // Conditioning unit: a frame with the symbol of a DC/DC converter.
    {
        const QRectF cu(128, 80, 68, 70);
        QLinearGradient g(cu.topLeft(), cu.bottomLeft());
        g.setColorAt(0, QColor(250, 250, 252));
        g.setColorAt(1, QColor(205, 212, 222));
        p.setPen(QPen(QColor(55, 65, 85), 2));
        p.setBrush(g);
        p.drawRoundedRect(cu, 5, 5);
        // Centres a 36 x 36 square in the 68 x 70 frame: 16 pixels to each side, 17 above and
        // below.
        const QRectF sym(cu.left() + 16, cu.top() + 17, 36, 36);
        p.setPen(QPen(QColor(40, 50, 70), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sym);
        // The diagonal splits the square into an input corner (top left) and an output corner
        // (bottom right), where the two "=" marks go.
        p.drawLine(sym.bottomLeft(), sym.topRight());
        // "=" on the input side, "=" on the output side.
        for (double dy : {0.0, 4.0}) {
            p.drawLine(QPointF(sym.left() + 4, sym.top() + 7 + dy), QPointF(sym.left() + 14, sym.top() + 7 + dy));
            p.drawLine(QPointF(sym.right() - 14, sym.bottom() - 11 + dy),
                       QPointF(sym.right() - 4, sym.bottom() - 11 + dy));
        }
    }

    // The spacecraft as user: a gold bus with a dish antenna and two wings.
    {
        const QRectF bus(266, 80, 40, 44);
        p.setPen(QPen(QColor(80, 80, 90), 1.2));
        p.setBrush(QColor(150, 150, 160));
        // Wing arms stick out of each side of the bus toward the wings at 254..264 and 308..318.
        p.drawLine(QPointF(252, 102), QPointF(266, 102));
        p.drawLine(QPointF(306, 102), QPointF(320, 102));
        QLinearGradient g(bus.topLeft(), bus.bottomRight());
        g.setColorAt(0, QColor(250, 215, 100));
        g.setColorAt(0.5, QColor(205, 160, 45));
        g.setColorAt(1, QColor(150, 105, 20));
        p.setPen(QPen(QColor(110, 80, 20), 1.2));
        p.setBrush(g);
        p.drawRect(bus);
        p.setPen(QPen(QColor(150, 110, 30), 0.7));
        // Slanted stripes every 8 pixels at x 274, 282, 290 and 298. 306 is not left of the right
        // edge, so the loop stops.
        for (double x = bus.left() + 8; x < bus.right(); x += 8)
            p.drawLine(QPointF(x, bus.top() + 2), QPointF(x - 3, bus.bottom() - 2));
        // Wings.
        paint_panel(p, QRectF(254, 98, 10, 8), false);
        paint_panel(p, QRectF(308, 98, 10, 8), false);
        // Dish antenna on a mast.
        p.setPen(QPen(QColor(90, 90, 100), 1.5));
        // The mast runs from the bus top (80) up to 72.
        p.drawLine(QPointF(286, 80), QPointF(286, 72));
        QPainterPath dish;
        dish.moveTo(274, 66);
        // The quadratic's lowest point is at y (66 + 2*80 + 66) / 4 = 73, just under the mast top
        // at 72. closeSubpath adds the straight rim.
        dish.quadTo(286, 80, 298, 66);
        dish.closeSubpath();
        p.setBrush(QColor(235, 235, 240));
        p.drawPath(dish);
    }

    // Dissipator: a finned radiator with the heat it sheds.
    {
        const QRectF base(250, 180, 72, 18);
        p.setPen(QPen(QColor(70, 70, 80), 1));
        p.setBrush(QColor(150, 155, 165));
        p.drawRect(base);
        for (int i = 0; i < 9; ++i) {
            // Places nine 4-wide fins every 7.6 pixels from x 253. The last one covers
            // 313.8..317.8 inside the base (250..322), and all stand 12 high on top of it.
            const QRectF fin(base.left() + 3 + i * 7.6, base.top() - 12, 4, 12);
            QLinearGradient g(fin.topLeft(), fin.topRight());
            g.setColorAt(0, QColor(215, 218, 225));
            g.setColorAt(1, QColor(120, 125, 135));
            p.setBrush(g);
            p.drawRect(fin);
        }
        p.setPen(QPen(QColor(220, 90, 40), 1.3));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            QPainterPath wave;
            // Heat waves at x 266, 286 and 306 rise from y 165 to 153, above the fin tops at 168.
            const double x = base.left() + 16 + i * 20;
            wave.moveTo(x, 165);
            wave.cubicTo(x + 4, 161, x - 4, 157, x, 153);
            p.drawPath(wave);
        }
    }
}

// ---------------------------------------------------------------- eclipse panel

panel_eclipse_widget::panel_eclipse_widget(QWidget* parent) : QWidget(parent)
{
    // Same 80 x 48 as the panel in the diagram, so laid over it the dark copy covers it exactly.
    setFixedSize(80, 48);
}

void panel_eclipse_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_panel(p, QRectF(0, 0, width(), height()), true);
}

// ---------------------------------------------------------------- arrows

flow_arrow_widget::flow_arrow_widget(direction dir, const QColor& colour, QWidget* parent)
    : QWidget(parent), dir_(dir), colour_(colour)
{
    // Horizontal arrows are 26 x 14 and vertical ones 14 x 26, so the long side always follows the
    // flow.
    if (dir == direction::left || dir == direction::right)
        setFixedSize(26, 14);
    else
        setFixedSize(14, 26);
    // Mouse events go to whatever lies under the arrow.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void flow_arrow_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Ends are inset 1 pixel from the widget edges. d is the unit direction of flow. The switch
    // covers all four enumerators.
    const double w = width(), h = height();
    QPointF from, to, d;
    switch (dir_) {
    case direction::right: from = {1, h / 2}; to = {w - 1, h / 2}; d = {1, 0}; break;
    case direction::left: from = {w - 1, h / 2}; to = {1, h / 2}; d = {-1, 0}; break;
    case direction::down: from = {w / 2, 1}; to = {w / 2, h - 1}; d = {0, 1}; break;
    case direction::up: from = {w / 2, h - 1}; to = {w / 2, 1}; d = {0, -1}; break;
    }
    const double head = 10.0;
    p.setPen(QPen(colour_.darker(160), 1));
    p.setBrush(colour_);
    // Shaft as a thick bar, then the head.
    const QPointF n(-d.y(), d.x());
    QPolygonF shaft;
    // The shaft is 5.2 pixels wide and stops where the head's base starts. For a right arrow of
    // width 26 it runs from x 1 to 15, and the head from 15 to 25, 11 pixels across in a 14-high
    // widget.
    shaft << from + n * 2.6 << to - d * head + n * 2.6 << to - d * head - n * 2.6 << from - n * 2.6;
    p.drawPolygon(shaft);
    paint_arrow_head(p, to, d, head);
}

// ---------------------------------------------------------------- charge meter

chargemeter_widget::chargemeter_widget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(50, 113);
}

// Only stores the value and schedules a repaint. Range handling happens in paintEvent.
void chargemeter_widget::draw_bar(int bar_top)
{
    bar_top_ = bar_top;
    update();
}

void chargemeter_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Background: dark dial face with the scale 0 (y = 107) .. 100 (y = 7).
    p.fillRect(rect(), QColor(28, 32, 38));
    p.setPen(QColor(90, 96, 105));
    p.drawRect(0, 0, width() - 1, height() - 1);
    // Tube of the bar.
    p.fillRect(QRect(34, 6, 11, 103), QColor(8, 10, 12));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    for (int v = 0; v <= 100; v += 10) {
        // One pixel per percent: v = 0 lands on y 107 and v = 100 on y 7.
        const int y = 107 - v;
        // Ticks at 0, 50 and 100 start further left (x 24) and get a label. The others start at x
        // 28.
        const bool major = v % 50 == 0;
        p.setPen(QColor(200, 206, 214));
        p.drawLine(major ? 24 : 28, y, 32, y);
        if (major) {
            // The label box ends at x 23, one pixel before the longest tick starts.
            p.drawText(QRect(0, y - 6, 23, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
        }
    }
    // The bar itself: from (35, 107) to (43, bar_top), both corners included.
    if (bar_top_ >= 0) {
        // A top below the zero line (over 107) is clamped, so the rectangle never turns upside
        // down; at 107 it is one pixel row. Both corners count, so the bar is 9 pixels wide
        // (35..43) inside the tube (34..44).
        const int top = std::min(bar_top_, 107);
        p.fillRect(QRect(QPoint(35, top), QPoint(43, 107)), QColor(128, 255, 255));
    }
}

// ---------------------------------------------------------------- digit panel

digit_panel_widget::digit_panel_widget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(panel_size());
}

QSize digit_panel_widget::panel_size()
{
    // Four 15-wide digits, three 2-pixel gaps, 6 extra for the decimal point, and a 4-pixel margin
    // each side: 80 x 32.
    return QSize(4 * 15 + 3 * 2 + 6 + 8, 24 + 8);
}

QPoint digit_panel_widget::digit_pos(int k)
{
    // Two digits, the decimal point, two digits.
    const int x = 4 + k * 17 + (k >= 2 ? 6 : 0);
    // Digit places start at x 4, 21, 44 and 61. The last digit ends at 76, leaving the same
    // 4-pixel margin as on the left.
    return QPoint(x, 4);
}

void digit_panel_widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(90, 96, 105), 1));
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 255, 60));
    const QPoint d1 = digit_pos(1);
    // Digit 1 ends at x 36 and digit 2 starts at 44, so 40.5 is the middle of the gap. y 25.5 is
    // level with the bottom segment (4 + 22 = 26).
    p.drawEllipse(QPointF(d1.x() + 15 + 4.5, d1.y() + 21.5), 1.8, 1.8);
}

// ---------------------------------------------------------------- battery icons

QPixmap battery_icon_pixmap(int k)
{
    QPixmap pm(32, 32);
    // Transparent, so only the battery shape shows on whatever is behind it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);

    const QRectF body(8.5, 5.5, 15, 24);
    const QRectF cap(12.5, 2.5, 7, 3);
    QColor shell(40, 40, 40), fill_col(40, 200, 60), inside(235, 238, 240);
    // State 8 only changes the body colour and state 9 greys shell and body. Both get no fill
    // level, and state 6 has none either.
    if (k == 8) {
        inside = QColor(255, 220, 40);
    } else if (k == 9) {
        shell = QColor(130, 130, 130);
        inside = QColor(190, 190, 190);
    }
    // Share of the body filled, by state.
    double level = 0.0;
    switch (k) {
    case 1: level = 1.0; break;
    case 2: level = 0.75; break;
    case 3: level = 0.5; fill_col = QColor(150, 210, 40); break;
    case 4: level = 0.25; fill_col = QColor(240, 180, 30); break;
    case 5: level = 0.08; fill_col = QColor(230, 40, 30); break;
    case 7: level = 0.6; fill_col = QColor(60, 170, 230); break;
    default: break;
    }
    p.setPen(QPen(shell, 1.4));
    p.setBrush(shell);
    p.drawRect(cap);
    p.setBrush(inside);
    p.drawRoundedRect(body, 2, 2);
    // Fills from the bottom of the body inset by 2 (11 x 20). For state 4 that is 20 * 0.25 = 5
    // pixels high. States outside 1..9 give an empty body with nothing on top.
    if (level > 0) {
        const QRectF inner = body.adjusted(2, 2, -2, -2);
        const double h = inner.height() * level;
        p.setPen(Qt::NoPen);
        p.setBrush(fill_col);
        p.drawRect(QRectF(inner.left(), inner.bottom() - h, inner.width(), h));
    }
    if (k == 6) {
        p.setPen(QPen(QColor(255, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        // The red cross runs across nearly the whole 32 x 32 icon, over the empty body.
        p.drawLine(QPointF(4, 6), QPointF(28, 30));
        p.drawLine(QPointF(28, 6), QPointF(4, 30));
    } else if (k == 7) {
        // Mains plug with its cord, at the lower left.
        p.setPen(QPen(QColor(30, 30, 30), 1.2));
        p.setBrush(QColor(60, 60, 60));
        const QRectF plug(1, 17, 9, 8);
        p.drawRoundedRect(plug, 1.5, 1.5);
        p.setPen(QPen(QColor(190, 190, 190), 1.6));
        p.drawLine(QPointF(3.5, 17), QPointF(3.5, 13));
        p.drawLine(QPointF(7.5, 17), QPointF(7.5, 13));
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.setBrush(Qt::NoBrush);
        QPainterPath cord;
        cord.moveTo(5.5, 25);
        cord.cubicTo(5.5, 31, 12, 31, 16, 28);
        p.drawPath(cord);
        // Lightning bolt on the body.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 230, 0));
        QPolygonF bolt;
        bolt << QPointF(18, 9) << QPointF(13.5, 18) << QPointF(16.5, 18) << QPointF(14, 26)
             << QPointF(19.5, 15.5) << QPointF(16.5, 15.5) << QPointF(19, 9);
        p.drawPolygon(bolt);
    } else if (k == 8) {
        QFont f;
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(30, 30, 30));
        p.drawText(body, Qt::AlignCenter, QStringLiteral("?"));
    }
    return pm;
}

// ---------------------------------------------------------------- seven segments

QPixmap digit_pixmap(int d)
{
    // Segments a..g lit for each digit.
    static const char* const lit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                        "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    // The table's letters follow the order of seg below: a top, b upper right, c lower right, d
    // bottom, e lower left, f upper left, g middle.
    QPixmap pm(15, 24);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor on(40, 255, 60), off(18, 40, 20);
    const double l = 2.5, r = 12.5, t = 2.0, m = 12.0, b = 22.0, th = 2.4;
    auto hseg = [&](double y) {
        QPolygonF s;
        // Each horizontal segment is a six-sided bar th thick, pointed at both ends and kept 1
        // pixel inside the columns l and r, so it does not touch the vertical segments.
        s << QPointF(l + 1, y) << QPointF(l + 1 + th / 2, y - th / 2) << QPointF(r - 1 - th / 2, y - th / 2)
          << QPointF(r - 1, y) << QPointF(r - 1 - th / 2, y + th / 2) << QPointF(l + 1 + th / 2, y + th / 2);
        return s;
    };
    auto vseg = [&](double x, double y0, double y1) {
        QPolygonF s;
        s << QPointF(x, y0 + 1) << QPointF(x + th / 2, y0 + 1 + th / 2) << QPointF(x + th / 2, y1 - 1 - th / 2)
          << QPointF(x, y1 - 1) << QPointF(x - th / 2, y1 - 1 - th / 2) << QPointF(x - th / 2, y0 + 1 + th / 2);
        return s;
    };
    const QPolygonF seg[7] = {hseg(t), vseg(r, t, m), vseg(r, m, b), hseg(b), vseg(l, m, b), vseg(l, t, m), hseg(m)};
    // A d outside 0..9 gives an empty set, so all seven segments are drawn in the dim colour.
    const QString on_set = (d >= 0 && d <= 9) ? QString::fromLatin1(lit[d]) : QString();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // 'a' + i maps segment index i to its letter in the table. Unlit segments are still drawn
        // dim, so the outline of an 8 always shows.
        p.setBrush(on_set.contains(QChar('a' + i)) ? on : off);
        p.drawPolygon(seg[i]);
    }
    return pm;
}

// ---------------------------------------------------------------- buttons

QPixmap clock_button_pixmap(int which)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    // 0 gives start and 1 gives pause; any other value falls to the stop square.
    switch (which) {
    case 0: {  // start: a green triangle
        p.setBrush(QColor(30, 170, 40));
        QPolygonF tri;
        tri << QPointF(4, 2) << QPointF(16, 9) << QPointF(4, 16);
        p.drawPolygon(tri);
        break;
    }
    case 1:  // pause: two bars
        p.setBrush(QColor(40, 80, 200));
        p.drawRect(QRectF(3.5, 2.5, 4, 13));
        p.drawRect(QRectF(10.5, 2.5, 4, 13));
        break;
    default:  // stop and back to the start: a red square
        p.setBrush(QColor(210, 30, 30));
        // Half-pixel offsets keep the 1-pixel outline on pixel centres.
        p.drawRect(QRectF(3.5, 3.5, 11, 11));
        break;
    }
    return pm;
}
