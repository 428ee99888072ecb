#pragma once
// The tab-separated text export of a results grid (the loop of a run is results/results_batch_loop.h,
// the memory a run may take results/results_memory.h, the chart bounds results/results_chart_bounds.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

class QAbstractItemModel;

// Bytes of the tab-separated results text: line 1 "Date", TAB, then each column caption (trimmed)
// followed by TAB; line 2 "...", TAB, then each panel caption (trimmed) followed by TAB; then one line
// per grid row, the row's cells joined by TAB. Lines end with CR LF, text in Latin-1; the cell texts are
// written as displayed.
QByteArray results_text_header(const QStringList& col_captions, const QStringList& pan_captions);
QByteArray results_text_row(const QStringList& cells);

// Writes the header and every row of `model` (all its columns, DisplayRole texts) to path, through a
// temporary file renamed over it, row by row (the grid is not copied). False on any failure, which leaves the previous file as it was;
// a target that is not a regular file (a FIFO, a device, a folder) is refused and never replaced. error
// (when given) then receives why, naming the file (safe_save::error).
bool write_results_text(const QString& path, const QStringList& col_captions, const QStringList& pan_captions,
                        const QAbstractItemModel& model, QString* error = nullptr);
