#pragma once
// Project commands of the main window: save, save under a name and open, for the energy project
// ("*.pwr") and the attitude project ("*.att"). They choose the path with a file dialog, call the
// project's writer or reader, remember the path (pow_file_name, att_file_name) and show the project's
// name in the caption of its frame; opening an energy project also refreshes the power configuration
// window and the clock controls. The name and caption change only after a successful write or read.

#include <QString>
#include <functional>

class QWidget;
class menu;

// What a command asks of the file dialog. flags: 4 read-only box hidden, 0x1004 also "the file must
// exist" (open). filter: "description|pattern|description|pattern...".
struct file_dialog_request {
    QWidget* parent = nullptr;
    bool save = false;        // save dialog, else open dialog
    QString title;
    QString filter;
    int flags = 0;
    QString initial_dir;      // always app_base_path
    QString file_name;        // the name box
};

// Shows the dialog and returns the chosen full path, or an empty string when the user cancelled.
using file_chooser = std::function<QString(const file_dialog_request&)>;

// Installs the chooser (an empty function restores the file dialog); returns the one it replaces.
// Window tests install their own to answer the dialog.
file_chooser set_file_chooser(file_chooser chooser);

// The file dialog itself (non-native QFileDialog): title, filters, initial folder and name box as
// requested; no default extension, no overwrite confirmation.
QString show_file_dialog(const file_dialog_request& request);

// Name shown in a frame caption: the file name without its folder, less its last four characters
// (the extension). False when the file name has fewer than four characters.
bool project_base_name(const QString& path, QString& base);

// Energy project. The save commands return false when nothing was written (dialog cancelled or
// the save failed, the writer having said so).
bool save_pow_project(menu& m);     // mn_fichier_enreg_Click
bool save_pow_project_as(menu& m);  // mn_fichier_enregsous_Click
void open_pow_project(menu& m);     // mn_fichier_ouvrir_Click

// Attitude project; same return values.
bool save_att_project(menu& m);     // mn_attfich_enreg_Click
bool save_att_project_as(menu& m);  // mn_attfich_enregsous_Click
void open_att_project(menu& m);     // mn_attfich_ouvrir_Click
