#pragma once
// Whole-file writes that never lose the previous file: the new contents go to a temporary file in
// the target's folder, which is then renamed over the target. On any failure the target keeps its
// previous contents (or stays absent) and no temporary file is left behind.
// Only regular files are read or replaced: a FIFO, a device, a folder or a socket (symbolic links
// followed) is refused at once, never waited on, and a read takes at most the bytes it asks for.

#include <QByteArray>
#include <QString>

class QSaveFile;

// [bytes] More than any project file (energy, attitude, orbit) holds: a larger file is no project, and
// a save that keeps the tail of the old file reads no more than this.
constexpr qint64 max_project_file_bytes = 4 * 1024 * 1024;

// Reads the start of the regular file at path, at most max_bytes, into data. False (data unchanged)
// when path is missing, unreadable or not a regular file; the file is opened without blocking and its
// kind checked again on the open file. size (when given) receives the file's whole size [bytes].
bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error = nullptr,
                       qint64* size = nullptr);

// The same for a file that must be read whole: a file larger than max_bytes is refused without
// being read.
bool read_whole_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error = nullptr);

// True when a save may put its file at path: nothing is there yet, or a regular file is (of at most
// max_bytes when max_bytes >= 0). A FIFO, a device, a folder or a socket is never replaced: false,
// error (when given) receiving the reason.
bool save_target_ok(const QString& path, QString* error = nullptr, qint64 max_bytes = -1);

// The bytes of the file a save is about to replace, for a save that keeps part of them: true with
// data empty when nothing is there; false when save_target_ok(path, error, max_bytes) refuses it or
// it cannot be read. At most max_bytes are read.
bool read_save_target(const QString& path, qint64 max_bytes, QByteArray& data, QString* error = nullptr);

// Opens a QSaveFile on its target for writing once the target passes save_target_ok.
bool open_save_target(QSaveFile& file, QString* error = nullptr);

// Renames a written QSaveFile over its target, after checking the target once more (a non-regular
// file put there during the writing is not replaced: the writing is dropped and false returned).
bool commit_save_target(QSaveFile& file, QString* error = nullptr);

// Replaces the contents of path with data. Returns false when the temporary file cannot be created
// or written, or when the rename fails; error (when given) then receives the platform's reason.
bool safe_write_file(const QString& path, const QByteArray& data, QString* error = nullptr);

// Replaces the contents of path `to` with those of the file `from`, copied in blocks through a
// temporary file beside `to` as above. False when `from` cannot be read or `to` cannot be written;
// error (when given) then receives the platform's reason.
bool safe_copy_file(const QString& from, const QString& to, QString* error = nullptr);
