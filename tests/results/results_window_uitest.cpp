// The run of a result window whose window is destroyed from outside during a step's yield: the run
// ends at once, "Calculer" returns without touching the dead window and the shared clock is free again.

#include "attitude/att_exp_data_window.h"
#include "common/sim_control.h"
#include "power/power_exp_data_window.h"
#include "power/power_exp_pan_window.h"
#include "power/sim_clock.h"
#include "shell/model_defaults.h"
#include "support/message_capture.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

class results_window_uitest : public QObject {
    Q_OBJECT

    message_capture messages;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        messages.start();
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
        // Five days at 60 s: 7201 rows, far more than the 30 ms before the window goes.
        g_sim_control.sim_step = 60;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 5.0;
    }

    void window_destroyed_during_a_run_ends_it()
    {
        // Each window with a first column chosen the way a user does (list item 1, header clicked; the
        // panel window by its "Puissance" button).
        const struct {
            const char* name;
            std::function<results_window*()> open;
        } cases[] = {
            {"power_exp_data", [] { return static_cast<results_window*>(new power_exp_data); }},
            {"att_exp_data", [] { return static_cast<results_window*>(new att_exp_data); }},
            {"power_exp_pan", [] { return static_cast<results_window*>(new power_exp_pan); }},
        };
        for (const auto& c : cases) {
            QPointer<results_window> w = c.open();
            w->show();
            if (auto* list = w->findChild<QComboBox*>(QStringLiteral("list_var"))) {
                list->setCurrentIndex(1);
                QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lab_col_0")), Qt::LeftButton);
            } else {
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmd_puissance")), Qt::LeftButton);
            }
            bool was_running = false;
            QTimer::singleShot(30, [&] {
                was_running = w && w->running();
                delete w.data();
            });
            w->cmd_saisir_Click();
            QVERIFY2(was_running, c.name);
            QVERIFY2(w.isNull(), c.name);
            QVERIFY2(sim_owner() == nullptr, c.name);
            QVERIFY2(g_sim_control.sim_date_current < g_sim_control.sim_date_end, c.name);  // stopped early
            QCOMPARE(messages.size(), 0);
        }
    }
};

QTEST_MAIN(results_window_uitest)
#include "results_window_uitest.moc"
