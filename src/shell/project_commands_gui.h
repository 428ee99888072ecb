#pragma once
// Project commands of the main window: save, save under a name and open, for the energy project
// ("*.pwr") and the attitude project ("*.att"). They choose the path with a file dialog, call the
// project's writer or reader, remember the path (pow_file_name, att_file_name) and show the project's
// name in the caption of its frame; opening an energy project also refreshes the power configuration
// window and the clock controls. The dialogs start in the folder of the project's current file. Both
// saves first commit the field being edited in every open window (a refusal cancels the save) and refuse
// a target that is no project file with its reason; a save under a name offers the current file's name
// with its extension as on disk, adds the project's extension to a name without it (that of an existing
// file of the name, in its case, else the lower-case one) and asks before it replaces a file. The caption
// shows the file's name without its extension (the main window may shorten a long name in its middle to keep
// its strip within the screen, the whole caption then in the frame's tooltip); the name and caption change
// only after a successful write or read.

#include "common/file_chooser_gui.h"  // the commands' dialog; tests answer it with set_file_chooser

#include <QString>

class QGroupBox;
class QWidget;

// What the commands use of the main window: the parent of their dialog, the frames whose captions
// show the project names, and the clock controls shown again after an energy project is opened.
class project_window {
public:
    virtual QWidget* dialog_parent() = 0;
    virtual QGroupBox* pow_frame() = 0;
    virtual QGroupBox* att_frame() = 0;
    // The date pickers show two day counts without changing the clock.
    virtual void show_clock_dates(const double& jj_start, const double& jj_end) = 0;
    // The step list shows the clock's step.
    virtual void show_step_item() = 0;

protected:
    ~project_window() = default;
};

// Energy project. The save commands return false when nothing was written (a field refused, dialog
// cancelled, or the save refused or failed, with its message).
bool save_pow_project(project_window& m);     // mn_fichier_enreg_Click
bool save_pow_project_as(project_window& m);  // mn_fichier_enregsous_Click
void open_pow_project(project_window& m);     // mn_fichier_ouvrir_Click

// Attitude project; same return values.
bool save_att_project(project_window& m);     // mn_attfich_enreg_Click
bool save_att_project_as(project_window& m);  // mn_attfich_enregsous_Click
void open_att_project(project_window& m);     // mn_attfich_ouvrir_Click
