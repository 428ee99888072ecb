#pragma once
// Starts a results run with a click on its run button and, after_ms into the run, clicks the middle
// of its stop button as a user would: on whatever widget lies there. Returns that widget and the
// time from the stop click to the end of the run.

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

struct stop_click_result {
    QWidget* hit = nullptr;
    qint64 stop_ms = -1;
};

inline stop_click_result click_stop_during_run(QWidget* window, QPushButton* run, QPushButton* stop, int after_ms = 300)
{
    stop_click_result r;
    QElapsedTimer since_click;
    QTimer::singleShot(after_ms, window, [&] {
        r.hit = window->childAt(stop->mapTo(window, stop->rect().center()));
        since_click.start();
        QTest::mouseClick(r.hit, Qt::LeftButton);
    });
    QTest::mouseClick(run, Qt::LeftButton);
    r.stop_ms = since_click.isValid() ? since_click.elapsed() : -1;
    qInfo("run stopped %lld ms after the click", static_cast<long long>(r.stop_ms));
    return r;
}
