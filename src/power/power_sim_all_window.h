#pragma once
// Live power simulation window: a 50 ms clock drives the simulation clock and
// the power step, and the window shows the 3D view, the power-flow diagram, the
// battery gauges and the date.

#include "orbit/orb_date_env.h"
#include "power/power.h"

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class chargemeter_widget;
class flow_arrow_widget;
class flow_diagram_widget;
class panel_eclipse_widget;
class power_view3d_widget;

class power_sim_all : public QWidget {
    Q_OBJECT
public:
    // The window's load: state stopped, camera at its start position.
    explicit power_sim_all(QWidget* parent = nullptr);
    ~power_sim_all() override;

    // Public procedures.
    void gl_initialize();
    void SetupPixelFormat();
    void update_panels();

    // Event handlers.
    void cmd_lance_Click();
    void cmd_pause_Click();
    void cmd_stop_Click();
    void cmd_quit_Click();
    void Form_Activate();
    void Timer_sim_pwr_Timer();
    void timer_icon_bat_Timer();

    // Displays.
    void update_powflow();
    void update_bat_display();
    void draw_chargemeter(const double& q);
    void show_volt_digits(const double& v);
    void show_amp_digits(const double& v);
    void show_duration(QLabel* label, const int32_t& seconds);

    int16_t sim_subtick() const { return sim_subtick_; }
    int16_t bat_icon_state() const { return bat_icon_state_; }
    // Digit shown by image k (0..3) of the voltmeter (volt true) or ammeter.
    int meter_digit(bool volt, int k) const;
    power_view3d_widget* view3d() const { return Pict_visu3d; }

    QTimer* Timer_sim_pwr = nullptr;   // the clock tick, 50 ms
    QTimer* timer_icon_bat = nullptr;  // battery icon blink, 500 ms

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build_diagram(QWidget* area);
    void build_battery_panel(QWidget* frame);
    void show_digits(QLabel* const* images, int* digits, const double& v);
    double utc_clock_jj() const;

    orb_frame_keeper orbit_frame_;  // orbit frame of the clock's steps, kept while the elements stay the same
    pow_run_keeper run_keeper_;     // the steps' kept values (response parabola, body rotation, coatings)
    power_view3d_widget* Pict_visu3d = nullptr;
    QToolButton* cmd_lance = nullptr;
    QToolButton* cmd_pause = nullptr;
    QToolButton* cmd_stop = nullptr;
    QPushButton* cmd_quit = nullptr;

    flow_diagram_widget* z_pict = nullptr;
    panel_eclipse_widget* img_pan_eclipse = nullptr;
    flow_arrow_widget* fl_gs = nullptr;
    flow_arrow_widget* fl_charge = nullptr;
    flow_arrow_widget* fl_decharge = nullptr;
    flow_arrow_widget* fl_shunt = nullptr;
    QLabel* lab_pgs = nullptr;
    QLabel* lab_pbat = nullptr;
    QLabel* lab_pava = nullptr;
    QLabel* lab_exc = nullptr;
    QLabel* lab_puse = nullptr;
    QLabel* lab_pgs_diss = nullptr;
    QLabel* lab_pbat_diss = nullptr;
    QLabel* lab_diss_charge = nullptr;
    QLabel* lab_disscu = nullptr;

    QLabel* pict_bat = nullptr;
    QLabel* lab_state = nullptr;
    chargemeter_widget* pict_chargemeter = nullptr;
    QLabel* lab_chargemeter = nullptr;
    QLabel* img_volt[4] = {};
    QLabel* img_amp[4] = {};
    QLabel* lab_voltmeter = nullptr;
    QLabel* lab_ammeter = nullptr;
    QLabel* lab_chtime = nullptr;
    QLabel* lab_distime = nullptr;
    QLabel* lab_cdate = nullptr;
    QLabel* lab_chour = nullptr;

    int16_t sim_subtick_ = 0;     // [-] clock sub-tick, 0 .. 1000 / interval - 1
    int16_t bat_icon_state_ = 0;  // [-] battery state 1..8, 0 before the first refresh
    int volt_digits_[4] = {};     // [-] digits shown by the voltmeter
    int amp_digits_[4] = {};      // [-] digits shown by the ammeter
    bool in_tick_ = false;        // a tick is running (it yields to the event loop)
    bool quit_pending_ = false;   // a close asked during a tick, done when the tick ends
    bool view_stale_ = true;      // the 3D view must be drawn again at the next tick
    bool view_running_ = false;   // the run state the 3D view was last drawn in
};
