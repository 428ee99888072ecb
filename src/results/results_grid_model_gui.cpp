/*
 * Keeps the row count told to the views (rows_shown_) behind the store's written rows and tells
 * its growth in batches. After each appended row, tell_row_now reports changed cells in shown
 * rows. It then either inserts the pending rows at once or starts a single-shot timer, so
 * insertions come at most every row_flush_ms. flush_rows does the insertion and restarts the
 * elapsed clock.
 */
#include "results/results_grid_model_gui.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int row_flush_ms = 100;  // [ms] longest wait before appended rows are told to the views

}  // namespace

results_grid_model::results_grid_model(QObject* parent) : QAbstractTableModel(parent)
{
    flush_timer_ = new QTimer(this);
    flush_timer_->setSingleShot(true);
    connect(flush_timer_, &QTimer::timeout, this, &results_grid_model::flush_rows);
}

results_grid_model::~results_grid_model() = default;

int results_grid_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_shown_;
}

int results_grid_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : value_columns + 1;
}

QVariant results_grid_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::TextAlignmentRole:
        // Only written rows are centred; the blank rows after them get no alignment.
        if (row < written_rows()) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (is_grey(row, col)) {
            return eclipse_colour();
        }
        return QVariant();
    default:
        return QVariant();
    }
}

void results_grid_model::clear_grid()
{
    beginResetModel();
    store_.clear();
    rows_shown_ = min_rows;
    flush_timer_->stop();
    flush_waits_ = false;
    // An invalid clock makes the first append after a clear flush at once.
    since_flush_.invalidate();
    endResetModel();
}

void results_grid_model::tell_row_now(int32_t row)
{
    // Rows not yet shown need no dataChanged; they arrive with the insertion.
    if (row < rows_shown_) {
        emit dataChanged(index(row, 0), index(row, value_columns));
    }
    if (rows_shown_ < written_rows() + 1 && !flush_waits_) {
        // If the last flush was 30 ms ago, the timer is started for 70 ms. flush_waits_ then keeps
        // later rows from restarting it.
        if (!since_flush_.isValid() || since_flush_.elapsed() >= row_flush_ms) {
            flush_rows();
        } else {
            flush_timer_->start(static_cast<int>(row_flush_ms - since_flush_.elapsed()));
            flush_waits_ = true;
        }
    }
}

void results_grid_model::flush_rows()
{
    flush_timer_->stop();
    flush_waits_ = false;
    // One more than written keeps an empty row after the last: 20 written with 16 shown inserts
    // rows 16..20, giving 21.
    const int wanted = written_rows() + 1;
    if (rows_shown_ < wanted) {
        beginInsertRows(QModelIndex(), rows_shown_, wanted - 1);
        rows_shown_ = wanted;
        endInsertRows();
    }
    since_flush_.start();
}

void results_grid_model::clear_column(int col)
{
    if (col < 1 || col > value_columns || written_rows() == 0) {
        return;
    }
    store_.clear_column(col);
    // The range stops at the shown rows, so no index beyond rowCount is named.
    emit dataChanged(index(0, col), index(std::min(written_rows(), rows_shown_) - 1, col));
}

void results_grid_model::grow_rows(int rows)
{
    // The written rows are inserted first, so the growth below starts from the flushed count.
    flush_rows();
    if (rows_shown_ < rows) {
        beginInsertRows(QModelIndex(), rows_shown_, rows - 1);
        rows_shown_ = rows;
        endInsertRows();
    }
}
