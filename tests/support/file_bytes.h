#pragma once
// Whole-file reads and writes of test files, byte for byte.
#include <QByteArray>
#include <QFile>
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
