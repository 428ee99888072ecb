#pragma once
// Page "Propriétés satellites" of the attitude configuration window: aerodynamic and light-pressure
// coefficients of the six body faces, and the residual magnetic dipole with its option box chk_magn.
// Every field edits att_rec (attitude/att_records.h) in place; no field shows a message.

#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;

class att_conf_surfaces_tab : public QWidget {
    Q_OBJECT
public:
    explicit att_conf_surfaces_tab(QWidget* parent = nullptr);

    // Writes dip_x, dip_y, dip_z from att_dip_res, then checks chk_magn when a dipole element is not 0
    // (never unchecks it; a change runs chk_magn_Click at once). The face fields are not touched.
    void refresh();

    // Writes the 24 face-coefficient fields from the four coefficient arrays (done at the window's load).
    void update_att_faces();

    bool magn_checked() const;

    // Run by chk_magn_Click after its own work: the window redraws its pictures, runs the mass balance
    // and its full refresh. May be empty (the page alone).
    std::function<void()> on_option_changed;

    // Controls (names of the window's design). Face index 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z.
    QLineEdit* sigma_n[6] = {};   // sx_pos, sy_pos, sz_pos, sx_neg, sy_neg, sz_neg
    QLineEdit* sigma_t[6] = {};   // sxt_pos .. szt_neg
    QLineEdit* cr[6] = {};        // crx_pos .. crz_neg
    QLineEdit* cd[6] = {};        // cdx_pos .. cdz_neg
    QLineEdit* dip[3] = {};       // dip_x, dip_y, dip_z
    QCheckBox* chk_magn = nullptr;

    void chk_magn_Click();

private:
    void build_ui();
};
