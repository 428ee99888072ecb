#pragma once
// Page "Masses/Dimensions" of the attitude configuration window: central body dimensions, mass,
// centre of mass and inertia tensor, the gravity-gradient boom (tip mass, distance, signed axis) and
// the totals of the mass balance. Every field edits att_rec (attitude/att_records.h) in place and
// limits its value silently; no field shows a message.

#include <QWidget>
#include <functional>

struct num_domain;

class QLabel;
class QLineEdit;
class QScrollBar;

class att_conf_masses_tab : public QWidget {
    Q_OBJECT
public:
    explicit att_conf_masses_tab(QWidget* parent = nullptr);

    // Writes the body fields, the centre of mass, the boom (from the last axis holding a tip mass) and
    // the totals from att_rec. On a fresh page (no boom axis yet) moves the boom scroll bar to its top
    // position "+X"; the refresh stores nothing.
    void refresh();

    // Run after every commit of the page: the window runs the mass balance and its full refresh.
    // May be empty (the page alone).
    std::function<void()> on_model_changed;

    // Controls (names of the window's design); index 0 x, 1 y, 2 z.
    QLineEdit* dimens[3] = {};     // dimens1, dimens2, dimens3
    QLineEdit* Masse = nullptr;
    QLineEdit* cm[3] = {};         // cmx, cmy, cmz
    QLineEdit* I_xx = nullptr;
    QLineEdit* I_yy = nullptr;
    QLineEdit* I_zz = nullptr;
    QLineEdit* I_xy = nullptr;
    QLineEdit* I_xz = nullptr;
    QLineEdit* I_yz = nullptr;
    QLineEdit* txt_dist_grad = nullptr;
    QLineEdit* txt_masse_grad = nullptr;
    QLabel* lab_axe_grad = nullptr;
    QScrollBar* scroll_axe_grad = nullptr;  // 0 "-Z" (bottom) .. 5 "+X" (top)
    QLabel* lbl_mass_all = nullptr;
    QLabel* lbl_Ixx_all = nullptr;
    QLabel* lbl_Iyy_all = nullptr;
    QLabel* lbl_Izz_all = nullptr;
    QLabel* lbl_Ixy_all = nullptr;
    QLabel* lbl_Ixz_all = nullptr;
    QLabel* lbl_Iyz_all = nullptr;

    void scroll_axe_grad_Change();

private:
    void boom_commit(QLineEdit* field, double (&values)[3], const num_domain& d, bool signed_value);
    void build_ui();
    void model_changed();

    bool refreshing_ = false;  // the refresh moves the scroll bar: it only shows the boom
};
