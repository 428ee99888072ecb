#include "common/file_chooser_gui.h"

#include "common/message.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace {

constexpr int flag_file_must_exist = 0x1000;

file_chooser& current_chooser()
{
    static file_chooser chooser;
    return chooser;
}

}  // namespace

file_chooser set_file_chooser(file_chooser chooser)
{
    return std::exchange(current_chooser(), std::move(chooser));
}

QString choose_file(const file_dialog_request& request)
{
    const file_chooser& chooser = current_chooser();
    return chooser ? chooser(request) : show_file_dialog(request);
}

QString show_file_dialog(const file_dialog_request& request)
{
    QFileDialog dialog(request.parent, request.title, request.initial_dir);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!request.save && (request.flags & flag_file_must_exist) ? QFileDialog::ExistingFile
                                                                                : QFileDialog::AnyFile);
    QStringList filters;
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        filters << (description.contains(QLatin1Char('('))
                        ? description
                        : description + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                              QLatin1Char(')'));
    }
    dialog.setNameFilters(filters);
    if (!request.file_name.isEmpty()) {
        dialog.selectFile(request.file_name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

QString with_default_extension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        return path;
    }
    return path + extension;
}

bool confirm_replace(const QString& path, const QString& title)
{
    if (!QFileInfo::exists(path)) {
        return true;
    }
    return show_message(QDir::toNativeSeparators(path) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"),
                        msg_icon::exclamation, msg_buttons::yes_no, title) == msg_result::yes;
}
