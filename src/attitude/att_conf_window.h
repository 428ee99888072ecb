#pragma once
// Attitude configuration window: the editor of the attitude model (att_rec) and of the attitude
// control settings (att_ctl_rec), on four tabs, with a configuration picture whose covers follow the
// option boxes and the boom axis. One instance, created on first use (its creation loads every field
// from the globals) and destroyed when it is closed ("OK" or the window frame).

#include <QLineF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QTabWidget;
class att_conf_masses_tab;
class att_conf_surfaces_tab;
class att_conf_actuators_tab;
class att_conf_control_tab;

// The body as the configuration picture draws it (pixels of its 280 x 350 drawing): its centre, the
// tips of its X, Y and Z axes, the visible edges of its box, and the place of each dimension name
// Dx, Dy, Dz, beside an edge that runs along the name's own axis.
struct att_body_drawing {
    QPointF centre;
    std::array<QPointF, 3> axis_tips;       // X, Y, Z
    std::array<QLineF, 9> box_edges;
    std::array<QRectF, 3> dimension_names;  // Dx, Dy, Dz, each drawn centred in its rectangle
};
const att_body_drawing& att_conf_body_drawing();

class att_conf : public QWidget {
    Q_OBJECT
public:
    explicit att_conf(QWidget* parent = nullptr);

    // Axes shown in the control and kinetic-wheel combos of the "Gestion SCA" tab.
    void select_axe(int16_t& axe_ctl, int16_t& axe_roue);

    // Load: mass balance, full refresh, face coefficients, control settings.
    void Form_Load();
    // Full refresh of every field from the globals but the face coefficients and the control settings;
    // checks the option box of each non-zero group and redraws the covers.
    void update_attconf();
    // After an attitude project was opened: every field shows the opened model and control settings,
    // the boom fields included when the project has no boom mass.
    void show_opened_project();
    // Covers of the configuration picture from the option boxes and the boom axis.
    void update_att_pictures();
    // Mass totals and face centres from the current model.
    void calc_att_mass_balance();

    // Controls (names of the window's design).
    QTabWidget* Onglet_att = nullptr;  // 0 masses, 1 surfaces, 2 actuators, 3 control settings
    QLabel* Pict_config = nullptr;
    QLabel* Pict_mag = nullptr;
    QLabel* Pict_roues = nullptr;
    QLabel* Pict_damp[3] = {};
    QLabel* Pict_masxp = nullptr;
    QLabel* Pict_masxm = nullptr;
    QLabel* Pict_masyp = nullptr;
    QLabel* pict_masym = nullptr;
    QLabel* pict_maszp = nullptr;
    QLabel* Pict_maszm = nullptr;
    QPushButton* cmd_ok = nullptr;
    att_conf_masses_tab* page_masses = nullptr;
    att_conf_surfaces_tab* page_surfaces = nullptr;
    att_conf_actuators_tab* page_actuators = nullptr;
    att_conf_control_tab* page_control = nullptr;

public slots:
    void cmd_ok_Click();

private:
    void build_ui();
    void option_changed();
};
