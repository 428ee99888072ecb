#pragma once
// Drawings of the live power window: the power-flow diagram background, its
// arrows and the darkened panel of the eclipse, the battery state icons, the
// seven-segment digits of the meters and the charge meter.

#include <QColor>
#include <QPixmap>
#include <QWidget>

// Size of the diagram background z_pict.
constexpr int flow_diagram_width = 330;   // [pixel]
constexpr int flow_diagram_height = 227;  // [pixel]

// Diagram background: solar panel (top left), battery (bottom left),
// conditioning unit (a frame in the middle), the spacecraft as user (right),
// dissipator (bottom right), joined by the power lines.
class flow_diagram_widget : public QWidget {
    Q_OBJECT
public:
    explicit flow_diagram_widget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The solar panel drawn dark, laid over the panel of the diagram in eclipse.
class panel_eclipse_widget : public QWidget {
    Q_OBJECT
public:
    explicit panel_eclipse_widget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A flow arrow on a power line.
class flow_arrow_widget : public QWidget {
    Q_OBJECT
public:
    enum class direction { right, left, up, down };
    flow_arrow_widget(direction dir, const QColor& colour, QWidget* parent = nullptr);
    direction arrow_direction() const { return dir_; }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    direction dir_;
    QColor colour_;
};

// Charge meter pict_chargemeter (50 x 113): a vertical scale from 0 at the
// bottom (y = 107) to 100 at the top (y = 7) and the charge bar, a filled box
// from (35, 107) to (43, bar_top) in the colour RGB(128, 255, 255).
class chargemeter_widget : public QWidget {
    Q_OBJECT
public:
    explicit chargemeter_widget(QWidget* parent = nullptr);
    // Clears the drawing and draws the bar up to bar_top [pixel]; a negative
    // value leaves the scale alone.
    void draw_bar(int bar_top);
    int bar_top() const { return bar_top_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int bar_top_ = -1;  // [pixel] top of the charge bar, -1 before the first drawing
};

// Black face of a four-digit meter, with the decimal point between the second
// and the third digit places; the digits themselves are images laid over it.
class digit_panel_widget : public QWidget {
    Q_OBJECT
public:
    explicit digit_panel_widget(QWidget* parent = nullptr);
    // Top-left corner of digit place k (0..3) inside the panel.
    static QPoint digit_pos(int k);
    static QSize panel_size();

protected:
    void paintEvent(QPaintEvent*) override;
};

// Battery icons, 32 x 32: state k = 1 full, 2 three-quarters, 3 half,
// 4 a quarter, 5 nearly empty, 6 empty and crossed out in red, 7 on a mains
// plug (charging), 8 yellow with a question mark (waiting), 9 grey.
QPixmap battery_icon_pixmap(int k);

// Seven-segment digit 0..9, 15 x 24, green on black.
QPixmap digit_pixmap(int d);

// Icons of the clock buttons (18 x 18): start, pause, stop.
QPixmap clock_button_pixmap(int which);
