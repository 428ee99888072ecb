/*
 * Sends each file request either to an installed chooser function or to a non-native Qt file
 * dialog, and supplies the helpers that save commands use around that choice. The chooser lives in
 * one function-local static, which set_file_chooser swaps and choose_file reads on every call.
 * show_file_dialog turns the request's "description|pattern" filter into Qt name filters. The
 * remaining helpers pick a start folder, derive and apply an extension that follows the case
 * already used in the folder, and vet a save target before asking whether to replace it.
 */
#include "common/file_chooser_gui.h"

#include "common/message.h"
#include "common/safe_file.h"
#include "common/sim_control.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace {

// Honoured only by open dialogs; a save dialog always uses AnyFile.
constexpr int flag_file_must_exist = 0x1000;

file_chooser& current_chooser()
{
    // Empty until set_file_chooser installs a function, so the dialog answers by default.
    static file_chooser chooser;
    return chooser;
}

}  // namespace

file_chooser set_file_chooser(file_chooser chooser)
{
    // Returns the previous chooser so a test can put it back afterwards.
    return std::exchange(current_chooser(), std::move(chooser));
}

QString choose_file(const file_dialog_request& request)
{
    const file_chooser& chooser = current_chooser();
    // An empty std::function tests false, which selects the real dialog.
    return chooser ? chooser(request) : show_file_dialog(request);
}

QString show_file_dialog(const file_dialog_request& request)
{
    QFileDialog dialog(request.parent, request.title, request.initial_dir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Overwrite confirmation is left to confirm_replace, so every chooser gets the same prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!request.save && (request.flags & flag_file_must_exist) ? QFileDialog::ExistingFile
                                                                                : QFileDialog::AnyFile);
    QStringList filters;
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    // Steps over description/pattern pairs, ignoring a trailing unpaired part: "Texte|*.txt;*.log"
    // gives "Texte (*.txt *.log)", and a description already holding "(" is kept as written.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        filters << (description.contains(QLatin1Char('('))
                        ? description
                        : description + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                              QLatin1Char(')'));
    }
    dialog.setNameFilters(filters);
    if (!request.file_name.isEmpty()) {
        // The name alone: a folder in it would take the dialog away from its initial folder.
        dialog.selectFile(QFileInfo(request.file_name).fileName());
    }
    // Cancel or an empty selection yields an empty string, the cancelled result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

QString dialog_folder(const QString& current)
{
    return current.isEmpty() ? app_base_path : QFileInfo(current).absolutePath();
}

QString filter_extension(const QString& filter)
{
    // "Texte|*.txt;*.log" gives "*.txt" and then ".txt"; "*.*" is refused by the second '*'.
    const QString pattern = filter.section(QLatin1Char('|'), 1, 1).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3 || pattern.indexOf(QLatin1Char('*'), 1) >= 0) {
        return QString();
    }
    return pattern.mid(1);
}

QString with_default_extension(const QString& path, const QString& extension)
{
    const QFileInfo chosen(path);
    const QString name = chosen.fileName();
    // A name already ending in the extension, in any case, is returned unchanged.
    if (path.isEmpty() || extension.isEmpty() || name.endsWith(extension, Qt::CaseInsensitive)) {
        return path;
    }
    const QString lower = path + extension;
    // An existing file with the extension exactly as given wins before the folder is scanned.
    if (QFileInfo::exists(lower)) {
        return lower;
    }
    // The names of a folder differ by case: the stem as typed, the extension in any case.
    const QStringList there = chosen.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name);
    for (const QString& entry : there) {
        // With name "MISSION" and ".pwr", the entry "MISSION.PWR" matches: same length, stem with
        // the same case, extension in any case; the first match in name order is used.
        if (entry.size() == name.size() + extension.size() && entry.startsWith(name) &&
            entry.endsWith(extension, Qt::CaseInsensitive)) {
            return path + entry.mid(name.size());
        }
    }
    return lower;
}

QString name_without_extension(const QString& path, const QString& extension)
{
    const QString name = QFileInfo(path).fileName();
    // chopped removes the extension's length, whatever its case in the name.
    return !extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive) ? name.chopped(extension.size())
                                                                                  : name;
}

bool save_target_accepted(const QString& path, qint64 max_bytes, const QString& write_failure)
{
    QString reason;
    // A refusal here skips the writability check, so only one message is shown.
    if (!save_target_ok(path, &reason, max_bytes)) {
        show_message(reason, msg_icon::critical, msg_buttons::ok);
        return false;
    }
    if (!save_target_writable(path, &reason)) {
        // A carriage return separates the save's own failure text from the reason.
        show_message(write_failure.isEmpty() ? reason : write_failure + QChar(13) + reason, msg_icon::critical,
                     msg_buttons::ok);
        return false;
    }
    return true;
}

bool confirm_replace(const QString& path, const QString& title, qint64 max_bytes, const QString& write_failure)
{
    if (!save_target_accepted(path, max_bytes, write_failure)) {
        return false;
    }
    // A path that does not exist needs no confirmation.
    if (!QFileInfo::exists(path)) {
        return true;
    }
    return show_message(QDir::toNativeSeparators(path) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"),
                        msg_icon::exclamation, msg_buttons::yes_no, title) == msg_result::yes;
}
