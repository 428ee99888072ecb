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
    QString initial_dir;      // the folder of the current file of the kind (see dialog_folder)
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

// The folder a file dialog starts in: that of `current` (the kind's current file, or the last file
// exported), else the program folder when there is none.
QString dialog_folder(const QString& current);

// The extension of a filter's first pattern ("Fichier texte (*.txt)|*.txt" gives ".txt"); empty when that
// pattern is no "*.extension".
QString filter_extension(const QString& filter);

// A path chosen for a save, as the save commands of the projects, the orbit file and the exports write
// it: a file name that already ends with `extension` (".pwr"), in any case, stays ("a.PWR" stays);
// otherwise it takes the extension of a file of that name already in the folder, in whatever case it
// has there ("MISSION" gives "MISSION.PWR" when that file exists and "MISSION.pwr" does not), else
// `extension` as given ("mission.v2" gives "mission.v2.pwr"). So a save never puts a second file beside
// one whose extension differs only in case. An empty path stays empty.
QString with_default_extension(const QString& path, const QString& extension);

// The file name of path without its folder and without `extension` when it ends with it, in any case: the
// name a caption shows ("mission.v2.pwr" gives "mission.v2").
QString name_without_extension(const QString& path, const QString& extension);

// Before a save puts its file at `path`: a target the save would refuse (not a regular file, or a file
// larger than max_bytes when max_bytes >= 0: save_target_ok) is refused with its reason ("<path> n'est pas
// un fichier ordinaire.", "<path> est trop grand pour ce type de fichier."), and one that cannot be
// written (save_target_writable: a missing folder, a folder or a file protected) with the save's own
// words of a failed write (`write_failure`, when given) followed by the reason ("<path> : le dossier n'existe
// pas."); critical icon, OK. False then.
bool save_target_accepted(const QString& path, qint64 max_bytes = -1, const QString& write_failure = QString());

// Before a save replaces a file: save_target_accepted first (a refusal asks nothing), then, when `path`
// exists, asks "<path> existe déjà.\rVoulez-vous le remplacer ?" (exclamation icon, Oui and Non, the given
// box title). True when nothing is there or the answer is Oui.
bool confirm_replace(const QString& path, const QString& title, qint64 max_bytes = -1,
                     const QString& write_failure = QString());
