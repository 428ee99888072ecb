#include "results/results_mechanics_gui.h"

#include "common/format.h"
#include "common/message.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "results/results_chart_widget.h"
#include "results/results_export.h"
#include "results/results_grid_style_gui.h"
#include "power/sim_clock.h"
#include "common/file_chooser_gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <QStringList>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <QHeaderView>
#include <QTableView>

namespace {

constexpr int row_flush_ms = 40;  // [ms] longest wait before appended rows are told to the views

}  // namespace

results_grid_model::results_grid_model(QObject* parent) : QAbstractTableModel(parent)
{
    flush_timer_ = new QTimer(this);
    flush_timer_->setSingleShot(true);
    connect(flush_timer_, &QTimer::timeout, this, &results_grid_model::flush_rows);
}

int results_grid_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_shown_;
}

int results_grid_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : value_columns + 1;
}

QString results_grid_model::text(int row, int col) const
{
    if (row < 0 || row >= written_rows() || col < 0 || col > value_columns) {
        return QString();
    }
    if (col == 0) {
        return conv_jj_to_str(dates_[static_cast<size_t>(row)]);
    }
    const size_t cell = static_cast<size_t>(row) * value_columns + static_cast<size_t>(col - 1);
    const uint8_t id = cells_[cell];
    if (id == empty_cell) {
        return QString();
    }
    QString t = format_number(values_[cell], patterns_[id & ~not_a_number]);
    // A value text is a short number; longer texts are cut to what a cell keeps.
    if (t.size() > 255) {
        t.truncate(255);
    }
    return t;
}

bool results_grid_model::is_grey(int row, int col) const
{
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
    std::vector<double>().swap(dates_);
    std::vector<uint8_t>().swap(eclipse_);
    std::vector<double>().swap(values_);
    std::vector<uint8_t>().swap(cells_);
    patterns_.clear();
    pattern_keys_.clear();
    rows_shown_ = min_rows;
    flush_timer_->stop();
    since_flush_.invalidate();
    endResetModel();
}

uint8_t results_grid_model::pattern_id(const QString* pattern)
{
    for (size_t k = 0; k < pattern_keys_.size(); ++k) {
        if (pattern_keys_[k] == pattern && patterns_[k] == *pattern) {
            return static_cast<uint8_t>(k);
        }
    }
    for (size_t k = 0; k < patterns_.size(); ++k) {
        if (patterns_[k] == *pattern) {
            pattern_keys_[k] = pattern;
            return static_cast<uint8_t>(k);
        }
    }
    // The windows show a handful of patterns; past 127 the last one is reused for the rest.
    if (patterns_.size() >= not_a_number) {
        patterns_.back() = *pattern;
        pattern_keys_.back() = pattern;
        return static_cast<uint8_t>(patterns_.size() - 1);
    }
    patterns_.push_back(*pattern);
    pattern_keys_.push_back(pattern);
    return static_cast<uint8_t>(patterns_.size() - 1);
}

void results_grid_model::append_row(double date_jj, bool eclipse, const shown_number* values)
{
    const number_locale_batch same_locale;
    const int row = written_rows();
    dates_.push_back(date_jj);
    eclipse_.push_back(eclipse ? 1 : 0);
    for (int c = 0; c < value_columns; ++c) {
        if (values == nullptr || values[c].pattern == nullptr) {
            values_.push_back(std::numeric_limits<double>::quiet_NaN());
            cells_.push_back(empty_cell);
            continue;
        }
        const shown_number& n = values[c];
        uint8_t id = pattern_id(n.pattern);
        const double read = format_number_value(n.value, *n.pattern);
        if (std::isnan(read)) {
            id |= not_a_number;
            values_.push_back(n.value);
        } else {
            values_.push_back(read);
        }
        cells_.push_back(id);
    }
    if (row < rows_shown_) {
        emit dataChanged(index(row, 0), index(row, value_columns));
    }
    if (rows_shown_ < written_rows() + 1) {
        if (!since_flush_.isValid() || since_flush_.elapsed() >= row_flush_ms) {
            flush_rows();
        } else if (!flush_timer_->isActive()) {
            flush_timer_->start(row_flush_ms);
        }
    }
}

void results_grid_model::flush_rows()
{
    flush_timer_->stop();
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
    for (size_t cell = static_cast<size_t>(col - 1); cell < cells_.size(); cell += value_columns) {
        cells_[cell] = empty_cell;
        values_[cell] = std::numeric_limits<double>::quiet_NaN();
    }
    emit dataChanged(index(0, col), index(std::min(written_rows(), rows_shown_) - 1, col));
}

bool results_grid_model::reserve_rows(int64_t rows)
{
    if (rows <= 0) {
        return true;
    }
    const auto n = static_cast<size_t>(std::min(rows, max_rows));
    try {
        dates_.reserve(n);
        eclipse_.reserve(n);
        values_.reserve(n * value_columns);
        cells_.reserve(n * value_columns);
    } catch (const std::bad_alloc&) {
        // Whatever was had is given back: the run does not start.
        std::vector<date_cell>().swap(dates_);
        std::vector<mark_cell>().swap(eclipse_);
        std::vector<value_cell>().swap(values_);
        std::vector<pattern_cell>().swap(cells_);
        return false;
    }
    return true;
}

uint64_t results_grid_model::held_bytes() const
{
    return dates_.capacity() * sizeof(date_cell) + eclipse_.capacity() * sizeof(mark_cell) +
           values_.capacity() * sizeof(value_cell) + cells_.capacity() * sizeof(pattern_cell);
}

void results_grid_model::grow_rows(int rows)
{
    flush_rows();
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
    const QString path = chooser ? chooser(r) : show_file_dialog(r);
    if (!path.isEmpty() && !confirm_replace(path, r.title)) {
        return QString();
    }
    return path;
}

namespace {

// Screen refreshes while a batch step yields: at most one every `interval_ms`; a refresh asked for
// sooner is held and asked again when the interval ends (after the run, the event loop delivers it).
class batch_paint_pacer : public QObject {
public:
    static constexpr int interval_ms = 40;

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
        if (painted_) {
            painted_ = false;
            since_paint_.restart();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!yielding || event->type() != QEvent::UpdateRequest) {
            return false;
        }
        if (since_paint_.elapsed() >= interval_ms) {
            painted_ = true;
            return false;
        }
        if (!held_.contains(watched)) {
            held_.append(QPointer<QObject>(watched));
        }
        if (!timer_.isActive()) {
            timer_.start(static_cast<int>(interval_ms - since_paint_.elapsed()));
        }
        return true;
    }

private:
    // The interval has ended by now, so the refreshes asked again go through.
    void release()
    {
        const QList<QPointer<QObject>> held = std::exchange(held_, {});
        for (const QPointer<QObject>& o : held) {
            if (o) {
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
    static batch_paint_pacer* pacer = new batch_paint_pacer;
    pacer->yielding = true;
    QCoreApplication::processEvents();
    pacer->yielding = false;
    pacer->after_yield();
}

void show_batch_progress(QProgressBar* bar, QLabel* label, double percent)
{
    bar->setValue(static_cast<int>(static_cast<float>(percent)));
    // The label changes a thousand times in a run at most: it is repainted only then, so a step whose
    // text stays the same does not repaint the window. Away from a rounding edge, the same tenth of a
    // percent is the same text and the text need not be made.
    // Guarded pointer: a label of a later window may take the address of a destroyed one.
    static QPointer<QLabel> last_label;
    static double last_tenths = -1.0;
    const double tenths = std::floor(percent * 10.0 + 0.5);
    const double edge = std::fabs(percent * 10.0 - std::floor(percent * 10.0) - 0.5);
    if (label == last_label && tenths == last_tenths && edge > 1e-6) {
        return;
    }
    last_label = label;
    last_tenths = tenths;
    const QString text = format_number(percent, QStringLiteral("0.0")) + QStringLiteral(" %");
    if (text != label->text()) {
        label->setText(text);
        label->repaint();
    }
}

bool sim_clock_free_for(const void* who)
{
    if (!sim_owned_by_other(who)) {
        return true;
    }
    show_message(QStringLiteral("Un autre calcul utilise l'horloge de simulation : attendez sa fin ou "
                                "interrompez-le avant de lancer celui-ci."),
                 msg_icon::exclamation, msg_buttons::ok);
    return false;
}

void trace_results_chart(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                         double vmax, double vmin, const int16_t* col_var)
{
    results_chart_input in;
    in.rows = rows;
    in.vmax = vmax;
    in.vmin = vmin;
    in.date_start = g_sim_control.sim_date_start;
    in.date_end = g_sim_control.sim_date_end;
    for (int c = 0; c < 6; ++c) {
        in.drawn[static_cast<size_t>(c)] = col_var[c] > 0;
    }
    in.value = [&model](int row, int col) { return model.value(row, col); };
    in.eclipse = [&model](int row) { return model.is_grey(row, 1); };
    chart->trace(in);
}

void trace_results_grid(results_chart_widget* chart, const results_grid_model& model, int32_t rows,
                        QLineEdit* const* txt_lim, const int16_t* col_var)
{
    double vmax = 0.0;
    double vmin = 0.0;
    parse_locale_number(txt_lim[1]->text(), vmax);
    parse_locale_number(txt_lim[0]->text(), vmin);
    trace_results_chart(chart, model, rows, vmax, vmin, col_var);
}

namespace {

// The one message of a results file that could not be written (the previous file, if any, stays).
void show_save_failure(const QString& path)
{
    show_message(QStringLiteral("Impossible d'enregistrer le fichier ") + QDir::toNativeSeparators(path) +
                     QStringLiteral("."),
                 msg_icon::critical, msg_buttons::ok);
}

}  // namespace

void save_results_view(QWidget* parent, bool grid_shown, QLabel* const* captions, QLabel* const* sub_captions,
                       results_grid_model& model, const results_chart_widget* chart)
{
    // Every row written so far, also during a run.
    model.flush_rows();
    const QString path = choose_results_file(
        parent, grid_shown ? QStringLiteral("Fichier texte (*.txt)|*.txt") : QStringLiteral("Image bitmap|*.bmp"));
    if (path.isEmpty()) {
        return;
    }
    bool saved = false;
    if (grid_shown) {
        QStringList cols;
        QStringList subs;
        for (int i = 0; i < 6; ++i) {
            cols << captions[i]->text();
            subs << sub_captions[i]->text();
        }
        saved = write_results_text(path, cols, subs, model);
    } else {
        saved = chart->save_bitmap(path);
    }
    if (!saved) {
        show_save_failure(path);
    }
}

void export_results_direct(QWidget* owner, const std::function<QString()>& step_line)
{
    const QString path = choose_results_file(owner, QString());
    if (path.isEmpty()) {
        return;
    }
    QSaveFile file(path);
    if (!open_save_target(file)) {
        show_save_failure(path);
        return;
    }
    sim_owner_guard guard(owner);
    if (!guard.owned()) {
        file.cancelWriting();
        return;
    }
    sim_control_rec& clk = g_sim_control;
    // Line k is sampled k steps after the date the export starts from.
    const double from = clk.sim_date_current;
    int32_t lines = 0;
    while (clk.sim_date_current <= clk.sim_date_end + 0.1 / 86400.0) {
        const QString line = step_line();
        if (file.write(line.toLatin1() + "\r\n") < 0) {
            file.cancelWriting();
            show_save_failure(path);
            return;
        }
        ++lines;
        clk.sim_date_current = results_clock_date(from, lines, clk.sim_step);
    }
    // A buffered save can still fail at its flush: then the previous file stays.
    if (!file.flush()) {
        file.cancelWriting();
    }
    if (!commit_save_target(file)) {
        show_save_failure(path);
    }
}
