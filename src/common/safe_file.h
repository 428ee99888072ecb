#pragma once
// Whole-file writes that never lose the previous file: the new contents go to a temporary file in
// the target's folder, which is then renamed over the target. On any failure the target keeps its
// previous contents (or stays absent) and no temporary file is left behind.

#include <QByteArray>
#include <QString>

// Replaces the contents of path with data. Returns false when the temporary file cannot be created
// or written, or when the rename fails; error (when given) then receives the platform's reason.
bool safe_write_file(const QString& path, const QByteArray& data, QString* error = nullptr);

// Replaces the contents of path `to` with those of the file `from`, copied in blocks through a
// temporary file beside `to` as above. False when `from` cannot be read or `to` cannot be written;
// error (when given) then receives the platform's reason.
bool safe_copy_file(const QString& from, const QString& to, QString* error = nullptr);
