#pragma once
// Page "Gestion SCA" of the attitude configuration window: attitude set-points, control gain and time
// constant per axis, kinetic-wheel saturation speed and inertia per axis (att_ctl_rec, stored only).

#include <QWidget>
#include <cstdint>

class QComboBox;
class QLineEdit;

class att_conf_control_tab : public QWidget {
    Q_OBJECT
public:
    explicit att_conf_control_tab(QWidget* parent = nullptr);

    // Fill done at the window's load: both axes back to X, set-points and the axis-X values shown.
    // The window's full refresh does not call it.
    void refresh();

    // Sets axe_ctl from the item shown in cmb_axes and axe_roue from cmb_axe_roue ("X" 0, "Y" 1, "Z" 2);
    // an argument whose combo shows none of these is left unchanged.
    void select_axe(int16_t& axe_ctl, int16_t& axe_roue) const;

    int16_t axe_ctl = 0;    // [-] axis of the control fields, 0 X, 1 Y, 2 Z
    int16_t axe_roue = 0;   // [-] axis of the kinetic-wheel fields, 0 X, 1 Y, 2 Z

    // Controls (names of the window's design).
    QLineEdit* a_con[3] = {};     // 0 "Tangage", 1 "Roulis", 2 "Lacet"
    QLineEdit* gain = nullptr;
    QLineEdit* t_const = nullptr;
    QLineEdit* vs_r = nullptr;
    QLineEdit* in_roue = nullptr;
    QComboBox* cmb_axes = nullptr;
    QComboBox* cmb_axe_roue = nullptr;

    void cmb_axes_Click();
    void cmb_axe_roue_Click();

private:
    void build_ui();
};
