#pragma once
// Main window: a strip across the top of the screen with the menu bar, the energy, attitude and
// orbit toolbars, and the simulation clock controls (start and end dates, step, real-time mode).
// It opens every other window, runs the project commands and asks to save before the program ends.

#include "shell/project_commands_gui.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QToolBar;
struct date_rec;

class menu : public QMainWindow, public project_window {
    Q_OBJECT
public:
    explicit menu(QWidget* parent = nullptr);

    // Writes both date pickers from two day counts, each rounded to the millisecond and then cut to the
    // second (conv_jj_to_display_date), without running their change handlers: the clock keeps the
    // values the caller holds in g_sim_control.
    void show_clock_dates(const double& jj_start, const double& jj_end) override;
    // Selects the item of cmb_pas that holds sim_step, when the step is one of its 13 values;
    // otherwise the list keeps its item.
    void show_step_item() override;

    // What the project commands use: this window as their dialog's parent, the energy and attitude frames.
    QWidget* dialog_parent() override { return this; }
    QGroupBox* pow_frame() override { return frm_power; }
    QGroupBox* att_frame() override { return frm_att; }

    // How the program ends after the quit or unload question (default: leave the event loop at once,
    // without closing the other windows). Window tests replace it.
    static void set_end_program(std::function<void()> end);

    // Controls (names of the window's design).
    QFrame* support_menu = nullptr;
    QGroupBox* frm_power = nullptr;
    QGroupBox* frm_att = nullptr;
    QGroupBox* frm_orbito = nullptr;
    QGroupBox* fraSimulation = nullptr;
    QToolBar* Toolbar_power = nullptr;
    QToolBar* Toolbar_att = nullptr;
    QToolBar* Toolbar_orb = nullptr;
    QCheckBox* chk_RealTime = nullptr;
    QComboBox* cmb_pas = nullptr;
    QDateTimeEdit* txt_date_debut = nullptr;
    QDateTimeEdit* txt_date_fin = nullptr;
    QLabel* lab_scale = nullptr;

public slots:
    // Project commands. The save commands return false when nothing was written (the user cancelled
    // the save dialog, or the save failed and said so), true otherwise.
    void mn_fichier_ouvrir_Click();
    bool mn_fichier_enreg_Click();
    bool mn_fichier_enregsous_Click();
    void mn_attfich_ouvrir_Click();
    bool mn_attfich_enreg_Click();
    bool mn_attfich_enregsous_Click();
    void mn_fichier_quit_Click();

    // Energy windows.
    void mn_conf_pow_pan_Click();
    void mn_conf_pow_perf_Click();
    void mn_conf_pow_prop_Click();
    void mn_conf_pow_bat_Click();
    void mn_conf_pow_oper_Click();
    void mn_sim_pow_com_Click();
    void mn_sim_pow_gs_Click();
    void mn_exp_pow_bat_Click();
    void mn_exp_pow_data_Click();

    // Attitude windows.
    void mn_conf_att_masses_Click();
    void mn_conf_att_prop_Click();
    void mn_conf_att_act_Click();
    void mn_conf_att_gest_Click();
    void mn_sim_att_com_Click();
    void mn_exp_att_data_Click();

    // Orbit window.
    void mn_sim_car_Click();
    void mn_conf_pow_rad_Click();

    // Toolbars: dispatch on the key of the clicked button.
    void Toolbar_power_ButtonClick(QAction* button);
    void Toolbar_att_ButtonClick(QAction* button);
    void Toolbar_orb_ButtonClick(QAction* button);

    // Clock controls.
    void chk_RealTime_Click();
    void cmb_pas_Click();
    void txt_date_debut_Change();
    void txt_date_fin_Change();

    // Double-click on the strip outside the frames.
    void support_menu_DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;  // Form_Unload
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void build_menus();
    void build_strip();
    void build_clock_frame();
    // The strip's frames at their design places and widths, a frame widened to show its whole caption
    // (a project's file name) and the frames to its right moved along, all within the strip: when the
    // two projects' names together would pass its right margin, the wider name first is shortened in its
    // middle ("…") down to its frame's design width, the whole caption then in the frame's tooltip.
    void place_frames();
    void write_pickers(const date_rec& start_rec, const date_rec& end_rec);
    // The question of "Quitter" and of closing this window, "Voulez-vous enregistrer le projet ?" (Yes/No/
    // Cancel without icon, title "Configuration"): Yes saves the energy and the attitude projects, then the
    // program ends; No ends it without saving. True when the program ends; false after Cancel, or when a
    // save did not write its project.
    bool end_after_save_question();

    // The whole captions of frm_power and frm_att, as the project commands wrote them, and the captions
    // shown (a name shortened to fit).
    QString whole_caption_[2];
    QString shown_caption_[2];
    bool fitted_to_frame_ = false;
    bool writing_pickers_ = false;
};
