#pragma once
// Opens an energy project that holds a panel layout, as a user does after saving one: the start-up
// project (tests/data/defaults.pwr, the start-up values as the program writes them) with its two layout
// lines set, line 265 "Option panneaux externes" (255 external panels, 0 panels on the body faces) and
// line 266 "Option 4/6 faces ou cylindre" (0 square prism, 1 hexagonal prism, 2 cylinder). The reader
// derives the face tables from the shape, as the program does on opening a project.
#include "power/power_file.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

inline bool open_pow_project_with_layout(bool external, int shape)
{
    QList<QByteArray> lines = read_bytes(QStringLiteral(VESKAN_TEST_DATA "/defaults.pwr")).split('\n');
    if (lines.size() != 280) {
        return false;
    }
    // A value line: the value text in columns 1 to 15, the label from column 16.
    const auto set_value = [&lines](int line, const QByteArray& value) {
        QByteArray& l = lines[line - 1];
        l = QByteArray(" " + value + " ").leftJustified(15, ' ') + l.mid(15);
    };
    set_value(265, external ? "255" : "0");
    set_value(266, QByteArray::number(shape));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.pwr"));
    return dir.isValid() && write_bytes(path, lines.join('\n')) && read_pow_file(path);
}
