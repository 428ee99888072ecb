#include "common/safe_file.h"

#include <QFile>
#include <QSaveFile>

#include <functional>

namespace {

bool fail(QSaveFile& file, QString* error, const QString& reason)
{
    if (error) {
        *error = reason.isEmpty() ? QStringLiteral("write error") : reason;
    }
    if (file.isOpen()) {
        file.cancelWriting();
    }
    return false;
}

// Writes out what the buffer holds. A write cut short (the disk filled up part-way) leaves Qt without
// the system's reason: one more attempt then fails at once and brings it.
bool flush_all(QSaveFile& file)
{
    if (file.flush() && file.bytesToWrite() == 0 && file.error() == QFileDevice::NoError) {
        return true;
    }
    if (file.bytesToWrite() > 0) {
        file.flush();
    }
    return false;
}

// Writes what `fill` puts into a temporary file beside `path` and renames it over `path`. QSaveFile
// writes beside the target and renames on commit(). Its buffer hides a failing write until the flush,
// and commit() may still rename an incomplete file over the target: every step is checked here, and on
// any failure the temporary file is dropped before commit() is reached. `fill` reports its own
// failure through fail().
bool write_through_temporary(const QString& path, QString* error,
                             const std::function<bool(QSaveFile& file, QString* error)>& fill)
{
    if (path.isEmpty()) {
        if (error) {
            *error = QStringLiteral("empty file name");
        }
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    if (!fill(file, error)) {
        return false;
    }
    if (!flush_all(file)) {
        return fail(file, error, file.errorString());
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

}  // namespace

bool safe_write_file(const QString& path, const QByteArray& data, QString* error)
{
    return write_through_temporary(path, error, [&data](QSaveFile& file, QString* err) {
        if (file.write(data) != data.size() || file.error() != QFileDevice::NoError) {
            return fail(file, err, file.errorString());
        }
        return true;
    });
}

bool safe_copy_file(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = source.errorString();
        }
        return false;
    }
    return write_through_temporary(to, error, [&source](QSaveFile& file, QString* err) {
        constexpr qint64 block = 1 << 20;
        while (!source.atEnd()) {
            const QByteArray data = source.read(block);
            if (source.error() != QFileDevice::NoError) {
                return fail(file, err, source.errorString());
            }
            if (data.isEmpty()) {
                break;
            }
            if (file.write(data) != data.size() || file.error() != QFileDevice::NoError) {
                return fail(file, err, file.errorString());
            }
        }
        return true;
    });
}
