#pragma once
// Where window tests save their screenshots: the build's screenshot folder, created on first use.
#include <QDir>
#include <QString>

inline QString shot_path(const QString& name)
{
    QDir().mkpath(QStringLiteral(VESKAN_SHOT_DIR));
    return QStringLiteral(VESKAN_SHOT_DIR "/") + name;
}
