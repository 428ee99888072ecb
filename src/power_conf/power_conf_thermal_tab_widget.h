#pragma once
// Page "Modèle thermique" of the power configuration window: two frames at the same place, thbd_frm
// (panels on the body faces, thbd_rec) and thex_frm (external panels, thex_rec), one visible at a time
// by the panel configuration, and the initial date of the coatings' ageing shown by a picker in each.
// Every field edits its parameter in place when it loses the focus.

#include <QWidget>

class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;

class power_conf_thermal_tab : public QWidget {
    Q_OBJECT
public:
    explicit power_conf_thermal_tab(QWidget* parent = nullptr);

    // Fills both frames from the thermal parameters: the two date pickers, every box of thbd_frm
    // (the cylinder conductance box disabled unless the body is a cylinder), the coupling list on its
    // first group, thex_frm through update_thex_fields, then the frame of the panel configuration.
    void refresh();
    // Shows thex_frm for external panels, thbd_frm for panels on the body faces.
    void show_frame_of_configuration();
    // Fills thex_frm from thex_rec and selects its first face ("Face X", node 6).
    void update_thex_fields();

    void th_txt_date_Change(int index);
    void thbd_list_cond_Click();
    void thex_list_cubeface_Click();

    // Controls (names of the window's design).
    QFrame* thbd_frm = nullptr;
    QFrame* thex_frm = nullptr;
    QDateEdit* th_txt_date[2] = {};  // 0 in thbd_frm, 1 in thex_frm

    // thbd_frm: one box per outer group g (0 panel faces, 1 upper face, 2 lower face)
    QLineEdit* thbd_txt_falfa0[3] = {};
    QLineEdit* thbd_txt_falfa1[3] = {};
    QLineEdit* thbd_txt_ft99[3] = {};
    QLineEdit* thbd_txt_fepsi[3] = {};
    QLineEdit* thbd_txt_fmass[3] = {};
    QLineEdit* thbd_txt_fcspec[3] = {};
    QLineEdit* thbd_txt_ftini[3] = {};
    QLineEdit* thbd_txt_condcyl = nullptr;
    QLineEdit* thbd_txt_imass = nullptr;
    QLineEdit* thbd_txt_icspec = nullptr;
    QLineEdit* thbd_txt_itini = nullptr;
    QComboBox* thbd_list_cond = nullptr;  // "Panneaux", "Face supérieure", "Face inférieure"
    QLineEdit* thbd_txt_cond = nullptr;
    QLineEdit* thbd_txt_rad = nullptr;

    // thex_frm: panel sides 0 (cells) and 1 (back)
    QLineEdit* thex_txt_alfa0[2] = {};
    QLineEdit* thex_txt_alfa1[2] = {};
    QLineEdit* thex_txt_t99[2] = {};
    QLineEdit* thex_txt_epsi[2] = {};
    QLineEdit* thex_txt_mass = nullptr;
    QLineEdit* thex_txt_aire = nullptr;
    QLineEdit* thex_txt_cspec = nullptr;
    QLineEdit* thex_txt_tini = nullptr;
    QLineEdit* thex_txt_caire = nullptr;
    QComboBox* thex_list_cubeface = nullptr;  // item datum: node number 2..7
    QLineEdit* thex_txt_cmass = nullptr;
    QLineEdit* thex_txt_calfa0 = nullptr;
    QLineEdit* thex_txt_calfa1 = nullptr;
    QLineEdit* thex_txt_ct99 = nullptr;
    QLineEdit* thex_txt_cepsi = nullptr;
    QLineEdit* thex_txt_ccspec = nullptr;
    QLineEdit* thex_txt_ccond = nullptr;
    QLineEdit* thex_txt_crad = nullptr;
    QLineEdit* thex_txt_ctini = nullptr;
    QLineEdit* thex_txt_cimass = nullptr;
    QLineEdit* thex_txt_cicspec = nullptr;
    QLineEdit* thex_txt_citini = nullptr;

private:
    void build_thbd_frame();
    void build_thex_frame();
    void connect_thbd_commits();
    void connect_thex_commits();
    int selected_group() const;  // group of thbd_list_cond, 0 when none
    int selected_node() const;   // node of thex_list_cubeface, 6 when none

    bool filling_dates_ = false;  // the refresh writes both pickers from th_date_init
};
