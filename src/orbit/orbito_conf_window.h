#pragma once
// Orbit window: the orbit elements typed field by field (with the apogee, perigee and period they give),
// the orbit file commands, the attitude pointing frame, and the environment tab.

#include "common/file_chooser_gui.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class orbito_env_tab;
class orbito_pointing_tab;

class orbito_conf : public QWidget {
    Q_OBJECT
public:
    // The window's load: builds the tabs and fills the environment tab.
    explicit orbito_conf(QWidget* parent = nullptr);

    // The bare name of a file path: folders and every extension removed.
    static QString extrait_nom_fichier(const QString& path);

    // Installs the file chooser of the save and open commands (an empty function restores the file
    // dialog); returns the one it replaces. Window tests install their own to answer the dialog.
    static file_chooser set_orb_file_chooser(file_chooser chooser);

    // After a project was opened: the environment tab, or the attitude pointing frame, shows the
    // values now held.
    void show_environment();
    void show_pointing();

    // Day count of the orbit epoch as the last redisplay or activation computed it.
    double epoch_jj() const { return orb_epoch_jj; }

    QTabWidget* Onglet_orbite = nullptr;  // 0 "Orbite/Attitude", 1 "Environnement"

    // Event handlers.
    void orb_enre_Click();
    void orb_ouvr_Click();
    void orb_quit_Click();
    void Form_Activate();

protected:
    bool event(QEvent* e) override;

private:
    void show_orb_elements();
    void commit_element(int k);

    QLineEdit* element_field_[9] = {};  // the nine element fields, in the order of the element table
    QLineEdit* orbite_nom = nullptr;
    QLabel* lbl_apogee = nullptr;
    QLabel* lbl_perigee = nullptr;
    QLabel* lbl_periode = nullptr;
    QPushButton* orb_enre = nullptr;
    QPushButton* orb_ouvr = nullptr;
    QPushButton* orb_quit = nullptr;
    orbito_pointing_tab* pointing_ = nullptr;
    orbito_env_tab* env_ = nullptr;

    double orb_epoch_jj = 0.0;  // [day count since 1950-01-01] the orbit epoch
};
