#pragma once
// Whole-file reads and writes of test files, byte for byte.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The bytes of a file; empty when it cannot be opened.
inline QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the contents of a file with data; false when the file cannot be written.
inline bool write_bytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Template for a QTemporaryDir of a test that writes thousands of small files: in memory (/dev/shm)
// where the system offers it, else in the usual temporary folder.
inline QString scratch_dir_template()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                            : QDir::tempPath();
    return base + QStringLiteral("/veskan-XXXXXX");
}
