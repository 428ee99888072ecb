/*
 * Stores batch results as flat arrays behind a Qt table model and connects them to a fixed-layout
 * QTableView, the export save dialog, the paced event-loop pass of a batch step, the progress
 * display, the chart and the two save paths. append_row copies a row's six texts into pool_ and
 * records each cell's end offset in starts_, so text() rebuilds any cell from two neighbouring
 * offsets. data(), trace_results_grid and save_results_view all read through text() and is_grey().
 * export_results_direct skips the grid and steps the shared clock itself, and does so only while a
 * sim_owner_guard for its owner holds the clock.
 */
#include "power/results_mechanics_gui.h"

#include "common/format.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "power/results_chart_widget.h"
#include "power/results_export.h"
#include "power/results_grid_style_gui.h"
#include "power/sim_clock.h"
#include "common/file_chooser_gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <QStringList>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <QHeaderView>
#include <QTableView>

results_grid_model::results_grid_model(QObject* parent) : QAbstractTableModel(parent)
{
    // starts_ holds one more entry than the cells written, and this leading 0 is where the first
    // cell starts. Cell k therefore spans starts_[k] up to starts_[k+1].
    starts_.push_back(0);
}

int results_grid_model::rowCount(const QModelIndex& parent) const
{
    // rows_shown_ may exceed the written rows; the extra rows are blank padding whose text() is
    // empty.
    return parent.isValid() ? 0 : rows_shown_;
}

int results_grid_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : value_columns + 1;
}

QString results_grid_model::text(int row, int col) const
{
    // Blank padding rows and out-of-range columns give an empty text, so the view and the chart
    // can ask for any cell.
    if (row < 0 || row >= written_rows() || col < 0 || col > value_columns) {
        return QString();
    }
    if (col == 0) {
        return conv_jj_to_str(dates_[static_cast<size_t>(row)]);
    }
    // Flat index of a value cell: row 2, column 3 gives 2 * 6 + 2 = 14, and its text is
    // pool_[starts_[14] .. starts_[15]).
    const size_t cell = static_cast<size_t>(row) * value_columns + static_cast<size_t>(col - 1);
    const uint32_t a = starts_[cell];
    const uint32_t b = starts_[cell + 1];
    // The pool keeps UTF-16 code units, which are reinterpreted as QChar so the string is built
    // without conversion.
    return QString(reinterpret_cast<const QChar*>(pool_.data() + a), static_cast<qsizetype>(b - a));
}

bool results_grid_model::is_grey(int row, int col) const
{
    // Only written rows and value columns can be grey; the date column never is.
    return row >= 0 && row < written_rows() && col >= 1 && col <= value_columns &&
           eclipse_[static_cast<size_t>(row)] != 0;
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
        // Only written rows are centred; padding rows get no alignment.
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
    // Swapping with fresh vectors also frees their capacity, unlike clear(). starts_ gets its
    // leading 0 back so the offset rule holds for the next append_row.
    std::vector<double>().swap(dates_);
    std::vector<uint8_t>().swap(eclipse_);
    std::vector<uint32_t>(1, 0).swap(starts_);
    std::vector<char16_t>().swap(pool_);
    rows_shown_ = min_rows;
    endResetModel();
}

void results_grid_model::append_row(double date_jj, bool eclipse, const QString* values)
{
    // Index of the new row, taken before dates_ grows.
    const int row = written_rows();
    dates_.push_back(date_jj);
    eclipse_.push_back(eclipse ? 1 : 0);
    for (int c = 0; c < value_columns; ++c) {
        // With a null values pointer, six offsets equal to the current pool size are still pushed,
        // giving six empty cells.
        if (values != nullptr) {
            const QString& v = values[c];
            const auto* p = reinterpret_cast<const char16_t*>(v.utf16());
            pool_.insert(pool_.end(), p, p + v.size());
        }
        starts_.push_back(static_cast<uint32_t>(pool_.size()));
    }
    // One blank row is kept after the last written row. On a cleared grid of 16 rows nothing is
    // inserted until row 15 is written; then wanted is 17, and from there one row is inserted per
    // append.
    const int wanted = written_rows() + 1;
    if (rows_shown_ < wanted) {
        beginInsertRows(QModelIndex(), rows_shown_, wanted - 1);
        rows_shown_ = wanted;
        endInsertRows();
    }
    // The row already existed as a blank row or has just been inserted, so only its cells are
    // signalled as changed.
    emit dataChanged(index(row, 0), index(row, value_columns));
}

void results_grid_model::grow_rows(int rows)
{
    // Never shrinks; a smaller count leaves the grid as it is.
    if (rows_shown_ < rows) {
        beginInsertRows(QModelIndex(), rows_shown_, rows - 1);
        rows_shown_ = rows;
        endInsertRows();
    }
}

QTableView* make_results_grid(QWidget* parent, results_grid_model* model, int date_width, int value_width)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // Fixed row height and column widths, together with per-pixel scrolling, keep the view from
    // measuring rows as the model grows.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setTextElideMode(Qt::ElideNone);
    QFont f = view->font();
    f.setPixelSize(11);
    view->setFont(f);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setColumnWidth(0, date_width);
    for (int c = 1; c <= results_grid_model::value_columns; ++c) {
        view->setColumnWidth(c, value_width);
    }
    show_date_column_as_header(view);
    return view;
}

QString choose_results_file(QWidget* parent, const QString& filter)
{
    file_dialog_request r;
    r.parent = parent;
    r.save = true;
    r.title = QStringLiteral("Enregistrement des résultats");
    r.filter = filter;
    r.flags = 4100;
    r.initial_dir = app_base_path;
    // The installed chooser, if any, answers in place of the dialog.
    const file_chooser chooser = set_file_chooser(file_chooser());
    set_file_chooser(chooser);
    return chooser ? chooser(r) : show_file_dialog(r);
}

namespace {

// Screen refreshes while a batch step yields: at most one every `interval_ms`; a refresh asked for
// sooner is held and asked again when the interval ends (after the run, the event loop delivers it).
class batch_paint_pacer : public QObject {
public:
    static constexpr int interval_ms = 40;

    // The pacer filters the events of every object through the application instance. Its timer
    // restarts the held refreshes once the interval has ended.
    batch_paint_pacer()
    {
        since_paint_.start();
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { release(); });
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool yielding = false;  // [bool] the event loop is running for a batch step

    // The interval counts from the end of the last refresh.
    void after_yield()
    {
        // painted_ is set only when a refresh went through during the yield. The interval then
        // counts from the end of the whole processEvents pass, not from the moment the request
        // passed.
        if (painted_) {
            painted_ = false;
            since_paint_.restart();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Outside a batch yield every event passes; during one, every event other than an update
        // request passes.
        if (!yielding || event->type() != QEvent::UpdateRequest) {
            return false;
        }
        // Enough time has passed since the last refresh, so this request goes through and is
        // marked for after_yield.
        if (since_paint_.elapsed() >= interval_ms) {
            painted_ = true;
            return false;
        }
        // An object is held once, however many requests it makes while it is held.
        if (!held_.contains(watched)) {
            held_.append(QPointer<QObject>(watched));
        }
        if (!timer_.isActive()) {
            // The wait is the rest of the interval: 15 ms after the last refresh, the timer is set
            // to 25 ms.
            timer_.start(static_cast<int>(interval_ms - since_paint_.elapsed()));
        }
        // Swallowing the event drops this refresh for now; release() asks for it again later.
        return true;
    }

private:
    // The interval has ended by now, so the refreshes asked again go through.
    void release()
    {
        // held_ is emptied before posting, so objects held again afterwards start a new list.
        // QPointer skips any object destroyed in the meantime.
        const QList<QPointer<QObject>> held = std::exchange(held_, {});
        for (const QPointer<QObject>& o : held) {
            if (o) {
                // When no yield is running, the filter lets the reposted request through.
                QCoreApplication::postEvent(o, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
            }
        }
    }

    QElapsedTimer since_paint_;
    bool painted_ = false;
    QTimer timer_;
    QList<QPointer<QObject>> held_;
};

}  // namespace

void yield_batch_step()
{
    // Created on first use and never deleted, so its event filter stays installed for the rest of
    // the program.
    static batch_paint_pacer* pacer = new batch_paint_pacer;
    pacer->yielding = true;
    QCoreApplication::processEvents();
    pacer->yielding = false;
    pacer->after_yield();
}

void show_batch_progress(QProgressBar* bar, QLabel* label, double percent)
{
    // Truncated through float then int, so 42.97 % shows 42 on the bar.
    bar->setValue(static_cast<int>(static_cast<float>(percent)));
    label->setText(format_number(percent, QStringLiteral("0.0")) + QStringLiteral(" %"));
    // repaint draws the label now rather than waiting for the event loop, which a batch run enters
    // only at its yields.
    label->repaint();
}

void trace_results_grid(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                        QLineEdit* const* txt_lim, const int16_t* col_var)
{
    results_chart_input in;
    in.rows = rows;
    parse_locale_number(txt_lim[1]->text(), in.vmax);
    parse_locale_number(txt_lim[0]->text(), in.vmin);
    in.date_start = g_sim_control.sim_date_start;
    in.date_end = g_sim_control.sim_date_end;
    for (int c = 0; c < 6; ++c) {
        // A quantity of zero or below leaves its column undrawn.
        in.drawn[static_cast<size_t>(c)] = col_var[c] > 0;
    }
    // The lambdas capture the model by reference, so the chart reads the live grid during trace.
    in.text = [&model](int row, int col) { return model.text(row, col); };
    // The eclipse mark is read through value column 1, which is grey exactly when its row was
    // computed in eclipse.
    in.eclipse = [&model](int row) { return model.is_grey(row, 1); };
    chart->trace(in);
}

void save_results_view(QWidget* parent, bool grid_shown, QLabel* const* captions, QLabel* const* sub_captions,
                       const results_grid_model& model, const results_chart_widget* chart)
{
    if (grid_shown) {
        const QString path = choose_results_file(parent, QStringLiteral("Fichier texte (*.txt)|*.txt"));
        if (path.isEmpty()) {
            return;
        }
        QStringList cols;
        QStringList subs;
        for (int i = 0; i < 6; ++i) {
            cols << captions[i]->text();
            subs << sub_captions[i]->text();
        }
        write_results_text(path, cols, subs, model);
    } else {
        const QString path = choose_results_file(parent, QStringLiteral("Image bitmap|*.bmp"));
        if (path.isEmpty()) {
            return;
        }
        chart->save_bitmap(path);
    }
}

void export_results_direct(QWidget* owner, const std::function<QString()>& step_line)
{
    const QString path = choose_results_file(owner, QString());
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    QDir::setCurrent(QStringLiteral(".."));
    // The file is opened before ownership is checked. When another owner holds the clock,
    // cancelWriting discards the new file and leaves any existing file at the path as it was.
    sim_owner_guard guard(owner);
    if (!guard.owned()) {
        file.cancelWriting();
        return;
    }
    sim_control_rec& clk = g_sim_control;
    // The end date gets a 0.1 s margin in days, so a last step whose accumulated sim_step
    // additions fall just short of the end date through rounding is still written.
    while (clk.sim_date_current <= clk.sim_date_end + 0.1 / 86400.0) {
        const QString line = step_line();
        // A failed write cancels the file, so no partial file replaces the target.
        if (file.write(line.toLatin1() + "\r\n") < 0) {
            file.cancelWriting();
            return;
        }
        // sim_step is in seconds and is converted to days: a 60 s step adds 60 / 86400, about
        // 0.000694 day. The clock is left at the first date past the end.
        clk.sim_date_current = clk.sim_date_current + clk.sim_step / 86400.0;
    }
    // Only on commit does the written file replace whatever was at the path.
    file.commit();
}
