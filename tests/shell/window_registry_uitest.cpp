// Single window instances (created on first use, the same afterwards, new after an unload) and the
// origin of a window's activation.

#include "common/window_registry_gui.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

namespace {

int loads = 0;

// A window that counts its loads and records, at each activation, whether it came from the program.
class probe_window : public QWidget {
public:
    probe_window() { ++loads; }
    QList<bool> activations;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate) {
            activations.append(activation_from_program());
        }
        return QWidget::event(e);
    }
};

class other_window : public probe_window {};

class self_deleting_window : public QWidget {
public:
    self_deleting_window() { setAttribute(Qt::WA_DeleteOnClose); }
};

// Activation as the platform delivers it, independent of a window manager.
void activate(QWidget* w)
{
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(w, &e);
}

void application_state(Qt::ApplicationState state)
{
    QApplicationStateChangeEvent e(state);
    QApplication::sendEvent(qApp, &e);
}

}  // namespace

class window_registry_uitest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { install_activation_tracker(); }

    void one_instance_created_on_first_use()
    {
        loads = 0;
        QVERIFY(!existing_window<probe_window>());
        probe_window* a = window_instance<probe_window>();
        QCOMPARE(loads, 1);
        QCOMPARE(window_instance<probe_window>(), a);
        QCOMPARE(existing_window<probe_window>(), a);
        QCOMPARE(loads, 1);
        a->hide();  // hidden: kept
        QCOMPARE(window_instance<probe_window>(), a);
        QCOMPARE(loads, 1);

        // another class has its own instance
        other_window* b = window_instance<other_window>();
        QVERIFY(static_cast<QWidget*>(b) != static_cast<QWidget*>(a));
        QCOMPARE(loads, 2);

        unload_window<other_window>();
        QVERIFY(!existing_window<other_window>());
        window_instance<other_window>();
        QCOMPARE(loads, 3);  // loaded anew
        unload_window<other_window>();
        unload_window<probe_window>();
    }

    void a_window_that_deletes_itself_is_created_anew()
    {
        self_deleting_window* w = window_instance<self_deleting_window>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->close();
        QTRY_VERIFY(!existing_window<self_deleting_window>());
        QVERIFY(window_instance<self_deleting_window>() != nullptr);
        unload_window<self_deleting_window>();
    }

    void activation_origin()
    {
        probe_window* a = window_instance<probe_window>();
        other_window* b = window_instance<other_window>();
        a->activations.clear();
        b->activations.clear();

        struct step {
            const char* what;
            std::function<void()> act;
            QWidget* target;
            bool from_program;
        };
        QMessageBox box;  // a message box over a
        const step steps[] = {
            {"shown", [a] { a->show(); activate(a); }, a, true},
            {"from another window", [b] { b->show(); activate(b); }, b, true},
            {"back from that window", [a] { activate(a); }, a, true},
            {"after a message box", [a, &box] { activate(&box); activate(a); }, a, false},
            {"back from another program",
             [a] {
                 application_state(Qt::ApplicationInactive);
                 application_state(Qt::ApplicationActive);
                 activate(a);
             },
             a, false},
            {"then from another window again", [a, b] { activate(b); activate(a); }, a, true},
            {"shown again after hiding, even from another program",
             [a] {
                 a->hide();
                 application_state(Qt::ApplicationInactive);
                 a->show();
                 activate(a);
             },
             a, true},
        };
        for (const step& s : steps) {
            auto* p = static_cast<probe_window*>(s.target);
            p->activations.clear();
            s.act();
            QVERIFY2(!p->activations.isEmpty(), s.what);
            QVERIFY2(p->activations.last() == s.from_program, s.what);
        }
        unload_window<other_window>();
        unload_window<probe_window>();
    }
};

QTEST_MAIN(window_registry_uitest)
#include "window_registry_uitest.moc"
