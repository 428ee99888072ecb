#include "common/safe_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void set_error(QString* error, const QString& reason)
{
    if (error) {
        *error = reason;
    }
}

QString not_regular_reason(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" n'est pas un fichier ordinaire.");
}

QString too_large_reason(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" est trop grand pour ce type de fichier.");
}

// Opens path for reading, for a regular file only. Its kind is checked before the open, so that a
// device is never opened, and again on the open descriptor, in case the path changed in between; the
// open does not block (a FIFO without writer would wait for one). Returns the descriptor, or -1.
int open_regular(const QString& path, qint64& size, QString* error)
{
    if (path.isEmpty()) {
        set_error(error, QStringLiteral("empty file name"));
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        set_error(error, qt_error_string(errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        set_error(error, not_regular_reason(path));
        return -1;
    }
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        set_error(error, qt_error_string(errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_error(error, not_regular_reason(path));
        return -1;
    }
    size = static_cast<qint64>(st.st_size);
    return fd;
}

// Reads the first `count` bytes of fd (fewer at its end) into data, then closes fd.
bool read_and_close(int fd, qint64 count, QByteArray& data, QString* error)
{
    QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(count, 0)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            set_error(error, qt_error_string(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    data = std::move(bytes);
    return true;
}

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
    if (!open_save_target(file, error)) {
        return false;
    }
    if (!fill(file, error)) {
        return false;
    }
    if (!flush_all(file)) {
        return fail(file, error, file.errorString());
    }
    return commit_save_target(file, error);
}

}  // namespace

bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error, qint64* size)
{
    qint64 file_size = 0;
    const int fd = open_regular(path, file_size, error);
    if (fd < 0) {
        return false;
    }
    if (size) {
        *size = file_size;
    }
    return read_and_close(fd, std::min(max_bytes, file_size), data, error);
}

bool read_whole_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error)
{
    qint64 file_size = 0;
    const int fd = open_regular(path, file_size, error);
    if (fd < 0) {
        return false;
    }
    if (file_size > max_bytes) {
        ::close(fd);
        set_error(error, too_large_reason(path));
        return false;
    }
    return read_and_close(fd, file_size, data, error);
}

bool save_target_ok(const QString& path, QString* error, qint64 max_bytes)
{
    struct stat st {};
    // Nothing there (or nothing that can be looked at: the save itself then reports why it fails).
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        set_error(error, not_regular_reason(path));
        return false;
    }
    if (max_bytes >= 0 && static_cast<qint64>(st.st_size) > max_bytes) {
        set_error(error, too_large_reason(path));
        return false;
    }
    return true;
}

bool read_save_target(const QString& path, qint64 max_bytes, QByteArray& data, QString* error)
{
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) {
        data.clear();
        return true;
    }
    return save_target_ok(path, error, max_bytes) && read_whole_regular_file(path, max_bytes, data, error);
}

bool open_save_target(QSaveFile& file, QString* error)
{
    if (!save_target_ok(file.fileName(), error)) {
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        set_error(error, file.errorString());
        return false;
    }
    return true;
}

bool commit_save_target(QSaveFile& file, QString* error)
{
    if (!save_target_ok(file.fileName(), error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        set_error(error, file.errorString());
        return false;
    }
    return true;
}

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
    qint64 size = 0;
    const int fd = open_regular(from, size, error);
    if (fd < 0) {
        return false;
    }
    QFile source;
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        set_error(error, source.errorString());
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
