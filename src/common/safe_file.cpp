#include "common/safe_file.h"

#include <QSaveFile>

bool safe_write_file(const QString& path, const QByteArray& data, QString* error)
{
    if (path.isEmpty()) {
        if (error) {
            *error = QStringLiteral("empty file name");
        }
        return false;
    }
    // QSaveFile writes beside the target and renames on commit(); it refuses an existing
    // target that is not writable, and discards the temporary file when anything fails.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error) {
            *error = file.errorString();
        }
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
