#pragma once
// Page "Géométrie panneaux" of the power configuration window: external panels or panels on the body
// faces, body shape and size (with the derived face table of the prisms), and the drive of the external
// panels. Every field edits pan_geometry_rec (power/power_records.h) in place.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

class power_conf_geometry_tab : public QWidget {
    Q_OBJECT
public:
    explicit power_conf_geometry_tab(QWidget* parent = nullptr);

    // Writes the page's controls from pan_geometry_rec; the slider, check box, options and list run
    // their handlers when their state changes, which then only display (the slider shows the rounded
    // angle, the orientation box the stored one).
    void refresh();

    // Controls (names of the window's design).
    QRadioButton* pan_opt_pan[2] = {};  // 0 "Panneaux externes", 1 "Panneaux sur les faces"
    QLineEdit* pan_txt_ext_ang = nullptr;
    QSlider* pan_sld_ang = nullptr;     // -180 .. 180 whole degrees
    QCheckBox* pan_chk_fix = nullptr;
    QLineEdit* pan_txt_ext_omega = nullptr;
    QLineEdit* pan_txt_ext_lag = nullptr;
    QLineEdit* pan_txt_ext_gap = nullptr;
    QComboBox* pan_list_conf = nullptr;  // "Prisme carré", "Prisme hexagonal", "Cylindre"
    QLineEdit* pan_txt_s = nullptr;
    QLabel* pan_lab_s = nullptr;
    QLineEdit* pan_txt_h = nullptr;
    QLabel* pan_img_body[3] = {};       // sketches: 0 square prism, 1 hexagonal prism, 2 cylinder

    void pan_opt_pan_Click(int index);
    void pan_chk_fix_Click();
    void pan_list_conf_Click();
    void pan_sld_ang_Change();

private:
    void build_ui();

    bool refreshing_ = false;  // the refresh is setting the controls: handlers only display
};
