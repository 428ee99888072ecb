#pragma once
// The file dialog every command that reads or writes a file of the user's choice goes through, and
// the hook window tests use to answer it.

#include <QString>
#include <functional>

class QWidget;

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

// Asks the installed chooser, or shows the file dialog when none is installed.
QString choose_file(const file_dialog_request& request);

// The file dialog itself (non-native QFileDialog): title, filters, initial folder and name box as
// requested; no default extension, no overwrite confirmation (the commands add and ask those
// themselves, whichever chooser answered).
QString show_file_dialog(const file_dialog_request& request);

// A path chosen for a save, as the save commands of the project and orbit files write it: `extension`
// (".pwr") appended when the file name has none (no dot in it). An empty path stays empty.
QString with_default_extension(const QString& path, const QString& extension);

// Before a save replaces a file: when `path` exists, asks "<path> existe déjà.\rVoulez-vous le
// remplacer ?" (exclamation icon, Oui and Non, the given box title). True when nothing is there or
// the answer is Oui.
bool confirm_replace(const QString& path, const QString& title);
