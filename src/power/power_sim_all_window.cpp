/*
 * Runs the power subsystem simulation live in one window, with a 3D view, clock buttons and the
 * date, a power-flow diagram and a battery panel. A 50 ms timer drives everything. Each tick first
 * handles pending events. Then, while this window holds the shared clock, it either resets the
 * power state when stopped (sim_state 1) or advances the date and runs one power step per second
 * of sub-ticks when running (sim_state 2). It also moves the environment to the sub-step time and
 * redraws the 3D view. A 500 ms timer blinks the battery icon from the state update_bat_display
 * leaves in bat_icon_state_, and a close requested during a tick waits until that tick ends.
 */
#include "power/power_sim_all_window.h"

#include "common/constants.h"
#include "common/field_commit_widget.h"
#include "common/format.h"
#include "common/message.h"
#include "common/run_hold_gui.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power.h"
#include "power/power_env.h"
#include "power/power_flow_widget.h"
#include "power/power_records.h"
#include "power/power_view3d_widget.h"
#include "power/sim_clock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// Red marks a charging battery's power and a surplus of at most 0.005 W; the dark blue colour,
// with italics, marks the dissipation figures; black marks the rest.
const QColor red_colour(255, 0, 0);
const QColor black_colour(0, 0, 0);
const QColor loss_colour(0, 0, 150);

// Only the WindowText role is replaced, in a copy of the label's palette, so the label's other
// colours stay as they were.
void set_text_colour(QLabel* l, const QColor& c)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

// Value label of the diagram: right-aligned bold figures with a tooltip.
QLabel* make_value(QWidget* parent, const char* name, const QString& tip, const QString& initial,
                   const QRect& geom, bool loss)
{
    // Loss figures are italic and dark blue, power figures bold and black; both use a fixed
    // 11-pixel size, whatever the default font.
    QLabel* l = make_label(parent, initial, geom,
                           {.name = QString::fromLatin1(name), .align = Qt::AlignRight | Qt::AlignVCenter});
    l->setToolTip(tip);
    QFont f = l->font();
    f.setPixelSize(11);
    f.setBold(!loss);
    f.setItalic(loss);
    l->setFont(f);
    set_text_colour(l, loss ? loss_colour : black_colour);
    return l;
}

// Used for the day, month, hour, minute and second fields of the clock labels; the year uses a
// four-place pattern instead.
QString two_digits(int v)
{
    return format_number(v, QStringLiteral("00"));
}

}  // namespace

// Builds every child widget, then starts both timers at once. With WA_DeleteOnClose, closing the
// window destroys it, so the destructor also runs on close.
power_sim_all::power_sim_all(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_sim_all"));
    setWindowTitle(QStringLiteral("Simulation du sous-système complet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(806, 468);

    // 3D view.
    Pict_visu3d = new power_view3d_widget(this);
    Pict_visu3d->move(8, 8);
    SetupPixelFormat();

    // Clock buttons and the date.
    const int x0 = 468;
    // The which argument picks the button image; the three buttons sit 34 px apart, starting at
    // x0.
    auto make_button = [this](const char* name, int which, const QString& tip, int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(QIcon(clock_button_pixmap(which)));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(tip);
        b->setGeometry(x, 8, 30, 28);
        return b;
    };
    cmd_lance = make_button("cmd_lance", 0, QStringLiteral("Lancement simulation"), x0);
    cmd_pause = make_button("cmd_pause", 1, QStringLiteral("Pause simulation"), x0 + 34);
    cmd_stop = make_button("cmd_stop", 2,
                           QStringLiteral("Arrêt et initialisation simulation à la date de départ"), x0 + 68);
    connect(cmd_lance, &QToolButton::clicked, this, &power_sim_all::cmd_lance_Click);
    connect(cmd_pause, &QToolButton::clicked, this, &power_sim_all::cmd_pause_Click);
    connect(cmd_stop, &QToolButton::clicked, this, &power_sim_all::cmd_stop_Click);

    // Panel-style clock display, green on dark, in a monospaced font so the changing figures keep
    // their width; update_panels replaces the initial texts after each step.
    auto make_clock_label = [this](const char* name, const QString& text, const QRect& geom) {
        QLabel* l = make_label(this, text, geom, {.name = QString::fromLatin1(name), .align = Qt::AlignCenter});
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, QColor(16, 20, 26));
        pal.setColor(QPalette::WindowText, QColor(120, 255, 140));
        l->setPalette(pal);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(15);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lab_cdate = make_clock_label("lab_cdate", QStringLiteral("29/03/2002"), QRect(x0 + 118, 8, 118, 28));
    lab_chour = make_clock_label("lab_chour", QStringLiteral("00:00:00"), QRect(x0 + 240, 8, 90, 28));

    // Power-flow diagram.
    z_pict = new flow_diagram_widget(this);
    z_pict->setObjectName(QStringLiteral("z_pict"));
    z_pict->move(x0, 44);
    build_diagram(z_pict);

    // Battery panel.
    auto* z_frm = new QGroupBox(QStringLiteral("Batteries "), this);
    z_frm->setObjectName(QStringLiteral("z_frm"));
    z_frm->setGeometry(x0, 278, 330, 152);
    build_battery_panel(z_frm);

    cmd_quit = new QPushButton(QStringLiteral("Quitter"), this);
    cmd_quit->setObjectName(QStringLiteral("cmd_quit"));
    cmd_quit->setGeometry(x0 + 330 - 96, 436, 96, 26);
    connect(cmd_quit, &QPushButton::clicked, this, &power_sim_all::cmd_quit_Click);

    // Timers, running while the window is loaded.
    Timer_sim_pwr = new QTimer(this);
    Timer_sim_pwr->setObjectName(QStringLiteral("Timer_sim_pwr"));
    Timer_sim_pwr->setInterval(50);
    connect(Timer_sim_pwr, &QTimer::timeout, this, &power_sim_all::Timer_sim_pwr_Timer);
    timer_icon_bat = new QTimer(this);
    timer_icon_bat->setObjectName(QStringLiteral("timer_icon_bat"));
    timer_icon_bat->setInterval(500);
    connect(timer_icon_bat, &QTimer::timeout, this, &power_sim_all::timer_icon_bat_Timer);

    // Form_Load.
    g_sim_control.sim_state = 1;
    Pict_visu3d->reset_camera();

    Timer_sim_pwr->start();
    timer_icon_bat->start();
}

// Hands back any ownership of the shared clock this window holds, so a batch run or another window
// can take it.
power_sim_all::~power_sim_all()
{
    release_sim_owner(this);
}

// Lays out the diagram in the area's own coordinates. Some widgets share a place, and
// update_powflow shows only one of each pair: fl_charge and fl_decharge, and lab_pbat_diss and
// lab_diss_charge.
void power_sim_all::build_diagram(QWidget* area)
{
    // Headings.
    auto heading = [area](const char* name, const QString& text, const QRect& geom, Qt::Alignment align,
                          const QColor& colour) {
        QLabel* l = make_label(area, text, geom, {.name = QString::fromLatin1(name), .align = align});
        QFont f = l->font();
        f.setPixelSize(10);
        l->setFont(f);
        set_text_colour(l, colour);
        return l;
    };
    const QColor grey(50, 55, 65);
    heading("z_lbl_0", QStringLiteral("Générateur solaire"), QRect(2, 62, 110, 14), Qt::AlignLeft | Qt::AlignVCenter, grey);
    heading("z_lbl_1", QStringLiteral("Batterie"), QRect(12, 206, 70, 14), Qt::AlignCenter, grey);
    heading("z_lbl_2", QStringLiteral("Dissipateur"), QRect(246, 206, 80, 14), Qt::AlignCenter, grey);
    QLabel* hp = heading("z_lbl_3", QStringLiteral("Puissance (W)"), QRect(206, 3, 120, 14),
                         Qt::AlignRight | Qt::AlignVCenter, black_colour);
    QFont bf = hp->font();
    bf.setBold(true);
    hp->setFont(bf);
    QLabel* hd = heading("z_lbl_4", QStringLiteral("Dissipation (W)"), QRect(206, 17, 120, 14),
                         Qt::AlignRight | Qt::AlignVCenter, loss_colour);
    QFont itf = hd->font();
    itf.setItalic(true);
    hd->setFont(itf);

    // Shown only while the environment reports an eclipse (env_eclipse == -1).
    img_pan_eclipse = new panel_eclipse_widget(area);
    img_pan_eclipse->setObjectName(QStringLiteral("img_pan_eclipse"));
    img_pan_eclipse->move(8, 8);
    img_pan_eclipse->hide();

    using dir = flow_arrow_widget::direction;
    fl_gs = new flow_arrow_widget(dir::right, QColor(250, 210, 20), area);
    fl_gs->setObjectName(QStringLiteral("fl_gs"));
    fl_gs->move(118, 25);
    // Same position as fl_decharge; starts hidden so only the discharge arrow shows until the
    // first update.
    fl_charge = new flow_arrow_widget(dir::left, QColor(30, 190, 40), area);
    fl_charge->setObjectName(QStringLiteral("fl_charge"));
    fl_charge->move(84, 108);
    fl_charge->hide();
    fl_decharge = new flow_arrow_widget(dir::right, QColor(255, 140, 0), area);
    fl_decharge->setObjectName(QStringLiteral("fl_decharge"));
    fl_decharge->move(84, 108);
    fl_shunt = new flow_arrow_widget(dir::right, QColor(230, 70, 40), area);
    fl_shunt->setObjectName(QStringLiteral("fl_shunt"));
    fl_shunt->move(212, 182);
    fl_shunt->hide();

    lab_pgs = make_value(area, "lab_pgs", QStringLiteral("Puissance fournie par les panneaux"),
                         QStringLiteral("00.00 "), QRect(92, 10, 62, 14), false);
    lab_pgs_diss = make_value(area, "lab_pgs_diss", QStringLiteral("Dissipation au transfert GS/CU"),
                              QStringLiteral("0.00 "), QRect(166, 48, 56, 14), true);
    // Overrides the right alignment make_value gives, so this figure starts at its left edge.
    lab_pgs_diss->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lab_pbat = make_value(area, "lab_pbat", QStringLiteral("Puissance fournie par la batterie"),
                          QStringLiteral("00.00 "), QRect(52, 93, 62, 14), false);
    // Shares its rectangle with lab_diss_charge; they are never meant to be visible together.
    lab_pbat_diss = make_value(area, "lab_pbat_diss", QStringLiteral("Dissipation au transfert BAT/CU"),
                               QStringLiteral("0.00 "), QRect(52, 123, 62, 14), true);
    lab_diss_charge = make_value(area, "lab_diss_charge", QStringLiteral("Dissipation de recharge batterie"),
                                 QStringLiteral("0.00 "), QRect(52, 123, 62, 14), true);
    lab_pava = make_value(area, "lab_pava", QStringLiteral("Puissance disponible"), QStringLiteral("00.00 "),
                          QRect(194, 89, 56, 14), false);
    lab_puse = make_value(area, "lab_puse", QStringLiteral("Puissance utile"), QStringLiteral("0.00 "),
                          QRect(246, 48, 78, 14), false);
    lab_disscu = make_value(area, "lab_disscu", QStringLiteral("Dissipation charge utile"),
                            QStringLiteral("0.00 "), QRect(246, 127, 78, 14), true);
    lab_exc = make_value(area, "lab_exc", QStringLiteral("Excès de puissance dissipée"), QStringLiteral("00.00 "),
                         QRect(166, 167, 62, 14), false);
    lab_exc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Builds the battery icon, the state text, the two duration counters, the charge meter and the two
// four-digit meters, whose digit labels show_digits later fills.
void power_sim_all::build_battery_panel(QWidget* frame)
{
    pict_bat = make_label(frame, QString(), QRect(30, 24, 32, 32),
                          {.name = QStringLiteral("pict_bat"), .align = Qt::AlignCenter});
    // Placeholder image until update_bat_display chooses an icon state.
    pict_bat->setPixmap(battery_icon_pixmap(1));
    lab_state = make_label(frame, QStringLiteral("Décharge..."), QRect(6, 58, 84, 16),
                           {.name = QStringLiteral("lab_state"), .align = Qt::AlignCenter});
    QFont sf = lab_state->font();
    sf.setBold(true);
    lab_state->setFont(sf);

    make_label(frame, QStringLiteral("Temps de charge"), QRect(6, 78, 116, 14),
               {.name = QStringLiteral("lab_chtime0")});
    lab_chtime = make_label(frame, QStringLiteral("00:00:00"), QRect(6, 92, 80, 16),
                            {.name = QStringLiteral("lab_chtime")});
    make_label(frame, QStringLiteral("Temps de décharge"), QRect(4, 112, 120, 14),
               {.name = QStringLiteral("lab_distime0")});
    lab_distime = make_label(frame, QStringLiteral("00:00:00"), QRect(6, 126, 80, 16),
                             {.name = QStringLiteral("lab_distime")});
    for (QLabel* l : {lab_chtime, lab_distime}) {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPixelSize(12);
        f.setBold(true);
        l->setFont(f);
    }

    pict_chargemeter = new chargemeter_widget(frame);
    pict_chargemeter->setObjectName(QStringLiteral("pict_chargemeter"));
    pict_chargemeter->move(124, 20);
    lab_chargemeter = make_label(frame, QStringLiteral("OFF"), QRect(112, 134, 74, 15),
                                 {.name = QStringLiteral("lab_chargemeter"), .align = Qt::AlignCenter});

    // Creates one heading and a digit panel holding four labels, stored in images for show_digits
    // to update; digit_pos(k) places each digit, and every one starts at 0.
    auto meter = [frame](const char* heading_name, const QString& heading, int y, QLabel** images,
                         const char* prefix) {
        QLabel* h = make_label(frame, heading, QRect(196, y, 80, 14), {.name = QString::fromLatin1(heading_name)});
        QFont f = h->font();
        f.setPixelSize(10);
        f.setBold(true);
        h->setFont(f);
        auto* panel = new digit_panel_widget(frame);
        panel->move(196, y + 15);
        for (int k = 0; k < 4; ++k) {
            images[k] = new QLabel(panel);
            images[k]->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(k));
            images[k]->setGeometry(QRect(digit_panel_widget::digit_pos(k), QSize(15, 24)));
            images[k]->setPixmap(digit_pixmap(0));
        }
    };
    meter("z_lbl_5", QStringLiteral("VOLT"), 20, img_volt, "img_volt");
    meter("z_lbl_6", QStringLiteral("AMP"), 80, img_amp, "img_amp");
    lab_voltmeter = make_label(frame, QStringLiteral("OFF"), QRect(280, 43, 46, 16),
                               {.name = QStringLiteral("lab_voltmeter")});
    lab_ammeter = make_label(frame, QStringLiteral("OFF"), QRect(280, 103, 46, 16),
                             {.name = QStringLiteral("lab_ammeter")});
}

// ---------------------------------------------------------------- buttons and lifecycle

void power_sim_all::cmd_lance_Click()
{
    // Refused while a batch run holds the clock; otherwise the fields being typed in any window are
    // committed first, and a refused one keeps the run as it is.
    if (!sim_clock_free_for(this) || !commit_edited_fields())
        return;
    // The run starts (sim_state 2) only when the start date is later than the panels' thermal data
    // initial date; otherwise the user is warned and the state is left unchanged.
    if (g_sim_control.sim_date_start > static_cast<double>(g_thex.th_date_init)) {
        g_sim_control.sim_state = 2;
    } else {
        show_message(QStringLiteral("Attention, la date initiale des panneaux (données thermiques) est "
                                    "postérieure à la date courante"),
                     msg_icon::none, msg_buttons::ok);
    }
}

// Paused: ticks neither step nor reset, and the view is redrawn once because the running flag
// changes; the sub-tick counter keeps cycling.
void power_sim_all::cmd_pause_Click()
{
    g_sim_control.sim_state = 0;
}

// The next tick owning the clock resets the power state and puts the date back to the start, or to
// UTC in realtime mode.
void power_sim_all::cmd_stop_Click()
{
    g_sim_control.sim_state = 1;
}

// Stops first so no step runs on the way out. Inside a tick, processEvents has delivered this
// click, so closing is left to that tick's end.
void power_sim_all::cmd_quit_Click()
{
    g_sim_control.sim_state = 1;
    if (in_tick_) {
        quit_pending_ = true;  // the tick that yielded to this click closes the window when it ends
        return;
    }
    close();
}

// Ignoring the event keeps the window alive; the tick calls close() again when it finishes.
// Otherwise both timers stop before the base handler, so no tick follows.
void power_sim_all::closeEvent(QCloseEvent* e)
{
    if (in_tick_) {
        // Destroying the window under its own running tick is deferred to the tick's end.
        quit_pending_ = true;
        e->ignore();
        return;
    }
    Timer_sim_pwr->stop();
    timer_icon_bat->stop();
    QWidget::closeEvent(e);
}

// The base handler runs first; the re-initialisation happens only for an activation that
// activation_from_program accepts.
bool power_sim_all::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate && activation_from_program())
        Form_Activate();
    return done;
}

// Restarts the sub-step cycle and the GL state, and puts the simulation in the stopped state, so
// the next owning tick resets the power state if the date moved.
void power_sim_all::Form_Activate()
{
    sim_subtick_ = 0;
    gl_initialize();
    g_sim_control.sim_state = 1;
    // Another window may have changed what the scene shows (the orbit, the panels).
    view_stale_ = true;
}

void power_sim_all::gl_initialize()
{
    Pict_visu3d->gl_initialize();
}

void power_sim_all::SetupPixelFormat()
{
    // Double-buffered RGBA with 24-bit colour and depth: the 3D view asks for
    // it when it is built, before its context exists.
}

// ---------------------------------------------------------------- clock tick

double power_sim_all::utc_clock_jj() const
{
    // Current UTC time as a day number, the date used for each step in realtime mode.
    return conv_date_to_jj(date_of(QDateTime::currentDateTimeUtc()));
}

// One clock tick, every 50 ms. Its steps run in order: events, clock, state step, environment,
// view, sub-tick counter. in_tick_ guards the stretch where processEvents can re-enter the window.
void power_sim_all::Timer_sim_pwr_Timer()
{
    if (in_tick_)
        return;  // a tick never runs inside itself
    // Set before processEvents, which can deliver another timeout or a quit; those see the flag
    // and return or defer their close.
    in_tick_ = true;

    // 1. Pending events first: clicks, drags and other windows.
    QPointer<power_sim_all> self(this);
    // The window may be destroyed while events run. In that case the QPointer is null and nothing
    // of it, including in_tick_, is touched again.
    QCoreApplication::processEvents();
    if (!self)
        return;

    // 2. The UTC clock, read on every tick.
    const double utc = utc_clock_jj();
    // The 50 ms fallback keeps the sub-tick arithmetic below free of a zero or negative interval.
    const int interval = Timer_sim_pwr->interval() > 0 ? Timer_sim_pwr->interval() : 50;

    {
        // The shared clock and power state are held while a batch run owns them.
        sim_owner_guard owner(this);
        // With the clock held elsewhere, or a quit waiting, the state is left alone, but the view
        // part below still runs.
        if (owner.owned() && !quit_pending_) {
            sim_control_rec& clk = g_sim_control;
            if (clk.sim_state == 1) {
                // Without realtime, the date is set back to the start, so later stopped ticks find
                // the two equal and skip the reset.
                if (clk.sim_date_current != clk.sim_date_start) {
                    // The state and both battery times are reset and shown before the date moves,
                    // so the panels are cleared first.
                    init_pow_state();
                    g_pow_state.bat_discharge_time = 0;
                    g_pow_state.bat_charge_time = 0;
                    show_duration(lab_distime, g_pow_state.bat_discharge_time);
                    show_duration(lab_chtime, g_pow_state.bat_charge_time);
                    update_powflow();
                    repaint();
                    clk.sim_date_current = clk.sim_realtime != 0 ? utc : clk.sim_date_start;
                    // Computes the power state at the new date; orbit_frame_ and run_keeper_ carry
                    // this window's data from step to step.
                    run_pow_step(orbit_frame_, run_keeper_);
                    update_panels();
                    view_stale_ = true;
                }
            } else if (clk.sim_state == 2) {
                // Only on sub-tick 0, so with a 50 ms interval a step runs once every 20 ticks.
                // Each step advances the date by sim_step seconds, converted to days, unless
                // realtime sets it to UTC.
                if (sim_subtick_ == 0) {
                    if (clk.sim_realtime != 0)
                        clk.sim_date_current = utc;
                    else
                        clk.sim_date_current = clk.sim_date_current + clk.sim_step / seconds_per_day;
                    run_pow_step(orbit_frame_, run_keeper_);
                    update_panels();
                }
            }
            // 4. Environment at the sub-step time, for a smooth 3D view.
            if (clk.sim_state == 2) {
                // Seconds of simulated time elapsed since the step. Example: sub-tick 10, sim_step
                // 60 s, interval 50 ms gives 10*60*50/1000 = 30 s, half a step, so the 3D scene
                // moves smoothly between steps.
                const double offset_s = static_cast<double>(sim_subtick_) * clk.sim_step * interval / 1000.0;
                update_pow_environment(clk.sim_date_current + offset_s / seconds_per_day);
            }
        }
    }

    // 5. The 3D view: running, at the sub-step reached, on every tick; stopped or paused, at the current
    // date, and drawn again only when the scene moved (a re-initialisation, the run stopped or paused, the
    // window activated); a drag of the view draws it by itself.
    const bool running = g_sim_control.sim_state == 2;
    // A change between running and not running forces one more draw, so pausing or stopping leaves
    // the view at its current date.
    if (running != view_running_) {
        view_running_ = running;
        view_stale_ = true;
    }
    // Phase 0 when not running, matching the environment at the step date itself.
    Pict_visu3d->set_clock_phase(running ? sim_subtick_ : int16_t(0), interval);
    if (running || view_stale_) {
        view_stale_ = false;
        Pict_visu3d->gl_draw_scene();
    }

    // 6. Next sub-tick.
    sim_subtick_ = static_cast<int16_t>(sim_subtick_ + 1);
    // The cycle length is 1000/interval sub-ticks: 20 at 50 ms (0..19). At 30 ms the bound 33.3
    // wraps after 33, giving 34 sub-ticks.
    if (sim_subtick_ >= 1000.0 / interval)
        sim_subtick_ = 0;

    in_tick_ = false;
    // A quit or close that arrived during this tick is carried out now, once the tick no longer
    // uses the window.
    if (quit_pending_) {
        quit_pending_ = false;
        close();
    }
}

// ---------------------------------------------------------------- displays

void power_sim_all::update_panels()
{
    // Refreshes the battery panel and the diagram from the current state, then the date and time
    // labels from sim_date_current.
    update_bat_display();
    update_powflow();
    date_rec d;
    conv_jj_to_display_date(g_sim_control.sim_date_current, d);
    lab_cdate->setText(QStringLiteral(" ") + two_digits(d.day) + QLatin1Char('/') + two_digits(d.month)
                       + QLatin1Char('/') + format_number(d.year, QStringLiteral("0000")));
    lab_chour->setText(QStringLiteral(" ") + two_digits(d.hour) + QLatin1Char(':') + two_digits(d.minute)
                       + QLatin1Char(':') + two_digits(d.second));
}

// Drives the diagram from g_pow_state: arrow visibility, text colours and every figure, each
// formatted with two decimals.
void power_sim_all::update_powflow()
{
    const pow_state_rec& ps = g_pow_state;
    const QString p2 = QStringLiteral("0.00 ");

    int eclipse_index = 0;
    // Only -1 and 0 change the eclipse picture; any other value keeps it as it was, with the
    // non-eclipse demand (index 0).
    if (g_env_state.env_eclipse == -1) {
        eclipse_index = 1;
        img_pan_eclipse->show();
    } else if (g_env_state.env_eclipse == 0) {
        img_pan_eclipse->hide();
    }

    double rounded = 0.0;
    // The sign is tested on the value rounded to two decimals. Example: -0.004 rounds to zero, so
    // it is not shown as charging; being nonzero, it then takes the discharge branch.
    parse_locale_number(format_number(ps.bat_power, QStringLiteral("0.00")), rounded);
    if (rounded < 0.0) {
        set_text_colour(lab_pbat, red_colour);
        fl_charge->show();
        fl_decharge->hide();
        lab_pbat_diss->hide();
        lab_diss_charge->show();
    } else if (ps.bat_power == 0.0) {
        set_text_colour(lab_pbat, black_colour);
        fl_charge->hide();
        fl_decharge->hide();
        lab_pbat_diss->hide();
        lab_diss_charge->show();
    } else {
        set_text_colour(lab_pbat, black_colour);
        fl_charge->hide();
        fl_decharge->show();
        lab_pbat_diss->show();
        lab_diss_charge->hide();
    }

    fl_gs->setVisible(ps.pow_array_power != 0.0);

    lab_pgs->setText(format_number(ps.pow_array_power, p2));
    lab_pbat->setText(format_number(std::abs(ps.bat_power), p2));
    // Available power is the demand for the eclipse state plus the surplus. Example: demand 40
    // with surplus 2.5 shows 42.50.
    lab_pava->setText(
        format_number(static_cast<double>(g_gst.gst_power_demand[eclipse_index]) + ps.pow_excess_power, p2));

    // A surplus of at most 0.005 would show as 0.00, so it counts as none: the shunt arrow is
    // hidden and three figures turn red.
    if (ps.pow_excess_power <= 0.005) {
        fl_shunt->hide();
        for (QLabel* l : {lab_exc, lab_pava, lab_puse})
            set_text_colour(l, red_colour);
        lab_exc->setText(format_number(0.0, p2));
    } else {
        fl_shunt->show();
        for (QLabel* l : {lab_exc, lab_pava, lab_puse})
            set_text_colour(l, black_colour);
        lab_exc->setText(format_number(ps.pow_excess_power, p2));
    }

    lab_puse->setText(format_number(ps.pow_useful_power, p2));
    lab_pgs_diss->setText(format_number(ps.pow_diss_gs_cu, p2));
    lab_pbat_diss->setText(format_number(ps.pow_diss_bat_cu, p2));
    lab_diss_charge->setText(format_number(ps.pow_diss_bat_charge, p2));
    lab_disscu->setText(format_number(ps.pow_diss_cu, p2));
}

// Sets the battery icon state, the duration, the charge meter and both digit meters from the sign
// of bat_power: positive discharging, negative charging, zero idle.
void power_sim_all::update_bat_display()
{
    const pow_state_rec& ps = g_pow_state;
    const double volts = static_cast<double>(g_bat.bat_cells_series) * ps.bat_cell_voltage;
    const double amps = static_cast<double>(g_bat.bat_cells_parallel) * ps.bat_cell_current;
    // C-rate is the cell current over the nominal capacity; for example 2.5 over 5 gives 0.50C. A
    // zero capacity shows OFF instead of dividing.
    const QString c_rate = g_bat.bat_capacity_nom != 0.0f
                               ? format_number(ps.bat_cell_current / static_cast<double>(g_bat.bat_capacity_nom),
                                               QStringLiteral("0.00C"))
                               : QStringLiteral("OFF");
    // Discharging picks an icon from 1 to 6 by state of charge. Example: 0.5 gives 3; any value at
    // or below 0 gives 6. The 500 ms timer reads the chosen state.
    if (ps.bat_power > 0.0) {
        const double q = ps.bat_soc;
        if (q >= 0.9)
            bat_icon_state_ = 1;
        else if (q >= 0.65)
            bat_icon_state_ = 2;
        else if (q >= 0.4)
            bat_icon_state_ = 3;
        else if (q >= 0.15)
            bat_icon_state_ = 4;
        else if (q > 0.0)
            bat_icon_state_ = 5;
        else
            bat_icon_state_ = 6;
        show_duration(lab_distime, ps.bat_discharge_time);
        draw_chargemeter(ps.bat_soc);
        show_volt_digits(volts);
        lab_voltmeter->setText(QString());
        show_amp_digits(amps);
        lab_ammeter->setText(c_rate);
    } else if (ps.bat_power < 0.0) {
        bat_icon_state_ = 7;
        draw_chargemeter(ps.bat_soc);
        show_volt_digits(volts);
        lab_voltmeter->setText(QString());
        show_amp_digits(amps);
        lab_ammeter->setText(c_rate);
        show_duration(lab_chtime, ps.bat_charge_time);
    } else {
        // Idle: the ammeter digits show the fixed 0.01 instead of the cell current, and both meter
        // labels read OFF.
        draw_chargemeter(ps.bat_soc);
        show_volt_digits(volts);
        show_amp_digits(0.01);
        lab_voltmeter->setText(QStringLiteral("OFF"));
        lab_ammeter->setText(QStringLiteral("OFF"));
        bat_icon_state_ = 8;
    }
    pict_bat->setPixmap(battery_icon_pixmap(bat_icon_state_));
}

// States 5 and 6, a discharging battery at or below 0.15, blink by toggling every 500 ms; every
// other state keeps the icon visible. The text follows the state, and 1 to 5 all read as
// discharging.
void power_sim_all::timer_icon_bat_Timer()
{
    if (bat_icon_state_ == 5 || bat_icon_state_ == 6)
        pict_bat->setVisible(!pict_bat->isVisible());
    else
        pict_bat->setVisible(true);
    switch (bat_icon_state_) {
    case 6: lab_state->setText(QStringLiteral("Déchargée")); break;
    case 7: lab_state->setText(QStringLiteral("Charge...")); break;
    case 8: lab_state->setText(QStringLiteral("Attente...")); break;
    default: lab_state->setText(QStringLiteral("Décharge...")); break;
    }
}

// Maps the state of charge to the bar top. Example: q = 1 gives 7, q = 0.5 gives 7 - floor(-50) =
// 57, q = 0 gives 107. Values above 1 are held at 7.
void power_sim_all::draw_chargemeter(const double& q)
{
    // Bar top: 7 at a full battery (the 100 mark), 107 when empty (the 0 mark).
    double y = 7.0 - std::floor((q - 1.0) * 100.0);
    if (!(y <= 107.0))
        y = 107.0;  // also a state of charge that is not a number
    if (y < 7.0)
        y = 7.0;
    pict_chargemeter->draw_bar(static_cast<int32_t>(y));
    // A non-finite charge shows as 0.0 % rather than as an unformattable number.
    const double pct = std::isfinite(q) ? q * 100.0 : 0.0;
    lab_chargemeter->setText(format_number(pct, QStringLiteral("0.0")) + QStringLiteral(" %"));
}

// The value is written with the "00.00" pattern, and characters 0, 1, 3 and 4 become the four
// digits, skipping the separator. Example: 12.3 gives 12.30, shown as 1, 2, 3, 0. The digits are
// also stored for meter_digit.
void power_sim_all::show_digits(QLabel* const* images, int* digits, const double& v)
{
    // Four digit places: the value is held within 00.00 .. 99.99.
    double shown = v;
    // Negative values and NaN both fail this test and show as 00.00.
    if (!(shown >= 0.0))
        shown = 0.0;
    if (shown > 99.99)
        shown = 99.99;
    const QString text = format_number(shown, QStringLiteral("00.00"));
    const int pos[4] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k) {
        const int d = pos[k] < text.size() ? text.at(pos[k]).digitValue() : 0;
        digits[k] = d >= 0 && d <= 9 ? d : 0;
        images[k]->setPixmap(digit_pixmap(digits[k]));
    }
}

void power_sim_all::show_volt_digits(const double& v)
{
    show_digits(img_volt, volt_digits_, v);
}

void power_sim_all::show_amp_digits(const double& v)
{
    show_digits(img_amp, amp_digits_, v);
}

// Reads back a digit show_digits stored for either meter; any place outside 0..3 gives -1.
int power_sim_all::meter_digit(bool volt, int k) const
{
    if (k < 0 || k > 3)
        return -1;
    return volt ? volt_digits_[k] : amp_digits_[k];
}

// The seconds count is formatted as the duration text of the given label, as the 00:00:00 labels
// of the battery panel show.
void power_sim_all::show_duration(QLabel* label, const int32_t& seconds)
{
    label->setText(format_duration(seconds));
}
