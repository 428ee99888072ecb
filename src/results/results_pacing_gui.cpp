#include "results/results_pacing_gui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Screen refreshes while a batch step yields: at most one every `interval_ms`; a refresh asked for
// sooner is held and asked again when the interval ends (after the run, the event loop delivers it).
class batch_paint_pacer : public QObject {
public:
    static constexpr int interval_ms = 100;

    batch_paint_pacer()
    {
        since_paint_.start();
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { release(); });
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool yielding = false;  // [bool] the event loop is running for a batch step

    // A pass of the event loop with nothing to do takes some tens of microseconds, as long as dozens
    // of steps of the lighter models: a step passes through the event loop once pass_interval_ns have
    // gone by since the last pass, so what the user does is handled within 8 ms, well below what a
    // user notices, and a run is not slowed.
    static constexpr qint64 pass_interval_ns = 8000000;
    // Reading the clock costs as much as a tenth of a light step: it is read once every
    // calls_between_reads_ calls, a number kept such that a read comes every 250 microseconds to two
    // milliseconds, so that a pass is late by a fraction of its interval at most.
    bool pass_due()
    {
        if (!passed_) {
            return true;
        }
        if (++calls_ < calls_between_reads_) {
            return false;
        }
        calls_ = 0;
        const qint64 now = since_pass_.nsecsElapsed();
        const qint64 gap = now - last_read_ns_;
        last_read_ns_ = now;
        if (gap < pass_interval_ns / 32 && calls_between_reads_ < max_calls_between_reads) {
            calls_between_reads_ *= 2;
        } else if (gap > pass_interval_ns / 4 && calls_between_reads_ > 1) {
            calls_between_reads_ /= 2;
        }
        return now >= pass_interval_ns;
    }

    bool paint_due() const { return since_paint_.elapsed() >= interval_ms; }

    // The interval counts from the end of the last refresh.
    void after_yield()
    {
        since_pass_.start();
        passed_ = true;
        calls_ = 0;
        last_read_ns_ = 0;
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

    static constexpr int max_calls_between_reads = 256;
    QElapsedTimer since_paint_;
    QElapsedTimer since_pass_;  // [ns] time since the end of the last pass
    bool passed_ = false;       // since_pass_ is started
    int calls_ = 0;                 // [count] calls since the clock was last read
    int calls_between_reads_ = 1;   // [count]
    qint64 last_read_ns_ = 0;       // [ns] since_pass_ at the last read
    bool painted_ = false;
    QTimer timer_;
    QList<QPointer<QObject>> held_;
};

}  // namespace

namespace {

batch_paint_pacer* paint_pacer()
{
    static batch_paint_pacer* pacer = new batch_paint_pacer;
    return pacer;
}

}  // namespace

bool batch_pass_due()
{
    return paint_pacer()->pass_due();
}

namespace {

struct batch_row_request {
    int32_t rows = -1;  // [count] rows written when the pass is forced; -1: none asked
    std::function<void()> action;
};

batch_row_request& row_request()
{
    static batch_row_request request;
    return request;
}

}  // namespace

void at_batch_row(int32_t rows, std::function<void()> action)
{
    row_request() = action ? batch_row_request{rows, std::move(action)} : batch_row_request{};
}

bool batch_pass_asked_at(int32_t rows)
{
    batch_row_request& r = row_request();
    if (r.rows != rows) {
        return false;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(r, {}).action);
    return true;
}

bool batch_paint_due()
{
    return paint_pacer()->paint_due();
}

void yield_batch_step(bool at_once)
{
    batch_paint_pacer* pacer = paint_pacer();
    if (!at_once && !pacer->pass_due()) {
        return;
    }
    pacer->yielding = true;
    QCoreApplication::processEvents();
    pacer->yielding = false;
    pacer->after_yield();
}

void keep_paint_threads()
{
    static bool kept = false;
    if (kept) {
        return;
    }
    kept = true;
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    // Each task waits until all have begun, so that each runs on a thread of its own. A thread the
    // system cannot start leaves its task to a thread that has ended its own: nothing waits for good.
    struct gates {
        QSemaphore begun;
        QSemaphore go;
    };
    const auto g = std::make_shared<gates>();
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool->start([g] {
            g->begun.release();
            g->go.acquire();
        });
    }
    g->begun.tryAcquire(threads, 2000);
    g->go.release(threads);
}
