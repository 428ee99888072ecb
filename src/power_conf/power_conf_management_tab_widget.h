#pragma once
// Page "Gestion  énergie" of the power configuration window: bus regulation and voltage, transfer
// efficiencies, power demanded and dissipated in sunlight and in eclipse, and the battery management
// values. Every field edits gst_rec (power/power_records.h) in place.

#include <QWidget>

class QLineEdit;
class QRadioButton;

class power_conf_management_tab : public QWidget {
    Q_OBJECT
public:
    explicit power_conf_management_tab(QWidget* parent = nullptr);

    // Writes the page's controls from gst_rec; the regulation options run their handler when the
    // selection changes.
    void refresh();

    // Controls (names of the window's design).
    QRadioButton* gst_opt_regul[2] = {};  // 0 "Régulée", 1 "Non régulée"
    QLineEdit* gst_txt_Vregul = nullptr;
    QLineEdit* gst_txt_rendgs = nullptr;
    QLineEdit* gst_txt_rendbat = nullptr;
    QLineEdit* gst_txt_pdem[2] = {};     // 0 "Jour", 1 "Eclipse "
    QLineEdit* gst_txt_diss[2] = {};     // 0 "Jour", 1 "Eclipse "
    QLineEdit* gst_txt_chini = nullptr;
    QLineEdit* gst_txt_chvmax = nullptr;
    QLineEdit* gst_txt_ichmax = nullptr;
    QLineEdit* gst_txt_cour_ent = nullptr;
    QLineEdit* gst_txt_kcharge = nullptr;

    void gst_opt_regul_Click(int index);

private:
    void build_ui();

    bool refreshing_ = false;  // the refresh is setting the controls: handlers only display
};
