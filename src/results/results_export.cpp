/*
 * Builds the tab-separated results text (Latin-1, CR LF line ends) and writes a grid model to a
 * file through safe_save. The two byte builders make the header and one row. write_results_text
 * opens the file, writes the header, then each model row's display texts, and commits only when
 * every write succeeded.
 */
#include "results/results_export.h"

#include "common/safe_file.h"

#include <QAbstractItemModel>
#include <QFile>

namespace {

const QByteArray tab("\t");
const QByteArray crlf("\r\n");

}  // namespace

QByteArray results_text_header(const QStringList& col_captions, const QStringList& pan_captions)
{
    QByteArray out("Date\t");
    for (const QString& c : col_captions) {
        out += c.trimmed().toLatin1() + tab;
    }
    // Each caption line ends with a TAB before CR LF: for captions "A", "B" the first line is
    // "Date\tA\tB\t\r\n".
    out += crlf + "...\t";
    for (const QString& c : pan_captions) {
        out += c.trimmed().toLatin1() + tab;
    }
    out += crlf;
    return out;
}

QByteArray results_text_row(const QStringList& cells)
{
    return cells.join(QLatin1Char('\t')).toLatin1() + crlf;
}

bool write_results_text(const QString& path, const QStringList& col_captions, const QStringList& pan_captions,
                        const QAbstractItemModel& model, QString* error)
{
    safe_save file(path);
    // Once ok is false, the row loop stops before reading any further row.
    bool ok = file.open() && file.write(results_text_header(col_captions, pan_captions));
    const int rows = model.rowCount();
    const int cols = model.columnCount();
    QStringList cells;
    for (int r = 0; ok && r < rows; ++r) {
        cells.clear();
        for (int c = 0; c < cols; ++c) {
            cells << model.data(model.index(r, c), Qt::DisplayRole).toString();
        }
        ok = file.write(results_text_row(cells));
    }
    // commit is reached only after every write succeeded; otherwise the message is taken from
    // safe_save.
    if (ok && file.commit()) {
        return true;
    }
    if (error) {
        *error = file.error();
    }
    return false;
}
