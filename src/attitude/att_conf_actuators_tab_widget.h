#pragma once
// Page "Actionneurs" of the attitude configuration window: magnetic torquers, jets, reaction wheels
// (option box chk_roue) and spring-mass dampers (option box chk_damp). Every field edits att_rec
// (attitude/att_records.h) in place; no field shows a message.

#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;

class att_conf_actuators_tab : public QWidget {
    Q_OBJECT
public:
    explicit att_conf_actuators_tab(QWidget* parent = nullptr);

    // Writes the torquer, jet, wheel and damper fields from att_rec, then checks chk_roue / chk_damp when
    // their group holds a non-zero wheel inertia / damper mass (never unchecks; a change runs the box's
    // click handler at once).
    void refresh();

    bool wheels_checked() const;
    bool dampers_checked() const;

    // Run after a wheel or damper commit and by the two option boxes after their own work: the window
    // redraws its pictures, runs the mass balance and its full refresh. May be empty (the page alone).
    std::function<void()> on_model_changed;

    // Controls (names of the window's design); index 0 x, 1 y, 2 z.
    QLineEdit* dip_act[3] = {};   // dip_x_act, dip_y_act, dip_z_act
    QLineEdit* jets[3] = {};      // txt_jets_x, txt_jets_y, txt_jets_z
    QLineEdit* txt_JR[3] = {};    // txt_JR1..3
    QLineEdit* txt_OM[3] = {};    // txt_OM1..3
    QLineEdit* txt_md[3] = {};    // txt_md1..3
    QLineEdit* txt_ld[3] = {};    // txt_ld1..3
    QLineEdit* txt_c[3] = {};     // txt_c1..3
    QLineEdit* txt_k[3] = {};     // txt_k1..3
    QCheckBox* chk_roue = nullptr;
    QCheckBox* chk_damp = nullptr;

    void chk_roue_Click();
    void chk_damp_Click();

private:
    void build_ui();
};
