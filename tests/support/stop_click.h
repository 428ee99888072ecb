#pragma once
// Starts a results run with a click on its run button and, once the run has written `at_rows` rows,
// calls `before` (when given) and clicks the middle of its stop button as a user would: on whatever
// widget lies there. Returns that widget and the time from the stop click to the end of the run.

#include "results/results_mechanics_gui.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <functional>

struct stop_click_result {
    QWidget* hit = nullptr;
    qint64 stop_ms = -1;
};

inline stop_click_result click_stop_during_run(QWidget* window, QPushButton* run, QPushButton* stop, int32_t at_rows,
                                               const std::function<void()>& before = {})
{
    stop_click_result r;
    QElapsedTimer since_click;
    at_batch_row(at_rows, [&] {
        if (before) {
            before();
        }
        r.hit = window->childAt(stop->mapTo(window, stop->rect().center()));
        since_click.start();
        QTest::mouseClick(r.hit, Qt::LeftButton);
    });
    QTest::mouseClick(run, Qt::LeftButton);
    at_batch_row(-1, {});
    r.stop_ms = since_click.isValid() ? since_click.elapsed() : -1;
    qInfo("run stopped %lld ms after the click", static_cast<long long>(r.stop_ms));
    return r;
}
