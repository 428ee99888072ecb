// Real spacecraft are accepted and stay physical. Each row is a working design (its array covers its
// demand over an orbit and its battery never empties), taken two ways as a user takes it: typed into
// the power configuration window and the orbit window (the step picked in the main window's list), and
// written as an energy project and an orbit file that the program opens through its menu and its orbit
// window. Neither shows a message and both give the same project, byte for byte. The row then runs at
// its step as the batch windows run it, over its span: every node of its thermal model within
// (100, 500) K, the state of charge within [0, 1] and never 0.
//
// Spans: 30 days in every build (the whole table some 45 s, the start-up cylinder at 1 s 11 s of it); a
// year with VESKAN_LONG_RUNS=1 (some 7 min, the start-up cylinder at 1 s 2 min of it, the 1U cubesat at 1 s
// 1 min). The figures of the year are given with each row (support/realistic_satellites.h).

#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "orbit/orb_file.h"
#include "orbit/orbito_conf_window.h"
#include "power/power.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "power/power_results_catalogue.h"
#include "power_conf/power_conf_window.h"
#include "results/results_export.h"
#include "shell/menu_window.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"
#include "support/parameter_fields.h"
#include "support/realistic_satellites.h"
#include "support/thermal_nodes.h"
#include "support/typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

using namespace realistic;

struct run_figures {
    int32_t steps = 0;
    double t_min = 1e300, t_max = -1e300;  // [K] over every node and step
    int node_min = -1, node_max = -1;
    double soc_min = 1e300, soc_max = -1e300;
    QString fault;  // the first step outside the bounds

    QString text() const
    {
        return QStringLiteral("%1 steps: %2 K (node %3) to %4 K (node %5), state of charge %6 to %7")
            .arg(steps)
            .arg(t_min, 0, 'f', 1)
            .arg(node_min)
            .arg(t_max, 0, 'f', 1)
            .arg(node_max)
            .arg(soc_min, 0, 'f', 3)
            .arg(soc_max, 0, 'f', 3);
    }
};

// Runs `days` from the clock's start at its step as the batch windows do (their start check, the state
// prepared, the orbit frame and the run's values kept from step to step).
run_figures run_days(double days)
{
    run_figures f;
    if (!pow_exp_start_allowed()) {
        f.fault = QStringLiteral("start refused");
        return f;
    }
    const std::vector<int> nodes = configured_nodes();
    f.steps = run_as_batch(days, [&f, &nodes](int32_t k, const pow_state_rec&) {
        const pow_state_rec& s = g_pow_state;
        for (const int n : nodes) {
            const double t = s.th_node_temp[n];
            if (t < f.t_min) {
                f.t_min = t;
                f.node_min = n;
            }
            if (t > f.t_max) {
                f.t_max = t;
                f.node_max = n;
            }
            if (f.fault.isEmpty() && !(t > 100.0 && t < 500.0)) {
                f.fault = QStringLiteral("step %1: node %2 at %3 K").arg(k).arg(n).arg(t);
            }
        }
        f.soc_min = std::min(f.soc_min, s.bat_soc);
        f.soc_max = std::max(f.soc_max, s.bat_soc);
        if (f.fault.isEmpty() && !(s.bat_soc > 0.0 && s.bat_soc <= 1.0)) {
            f.fault = QStringLiteral("step %1: state of charge %2").arg(k).arg(s.bat_soc);
        }
    });
    return f;
}

}  // namespace

class realistic_satellites_uitest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    message_capture messages;
    QStringList choices;  // the file dialogs' answers, in order
    std::vector<param_fields::field> fields;

    template <class T>
    static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        if (c == nullptr) {
            qFatal("no control %s", qPrintable(name));
        }
        return c;
    }

    const param_fields::field* field_of(const QString& control) const { return field_named(fields, control); }

    menu* main_window() const { return window_instance<menu>(); }
    void trigger(const char* item) { main_window()->findChild<QAction*>(QString::fromLatin1(item))->trigger(); }

    // The program as it starts: its windows closed, the main window loaded (every start-up value).
    void start_program()
    {
        unload_window<power_conf>();
        unload_window<orbito_conf>();
        unload_window<menu>();
        menu* m = main_window();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
    }

    static void activate(QWidget* w)
    {
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // Shows, in every tab strip that holds control c, the tab that holds it.
    static void show_tabs_of(QWidget* c)
    {
        for (QWidget* p = c; p != nullptr; p = p->parentWidget()) {
            if (auto* strip = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
                const int i = strip->indexOf(p);
                if (i >= 0) {
                    strip->setCurrentIndex(i);
                }
            }
        }
    }

    // Types a text into a box and leaves it with Tab; a refused value keeps the focus in the box.
    void type_and_leave(QLineEdit* box, const QString& text)
    {
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::MouseFocusReason);
        QVERIFY2(QTest::qWaitFor([box] { return box->hasFocus(); }), qPrintable(box->objectName()));
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY2(QTest::qWaitFor([this, box] { return !box->hasFocus() || !messages.isEmpty(); }),
                 qPrintable(box->objectName()));
    }

    // Picks a list item with the keyboard, Up or Down from the item shown; a refused item is taken back.
    void pick(QComboBox* list, int index)
    {
        QApplication::setActiveWindow(list->window());
        list->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([list] { return list->hasFocus(); }));
        while (list->currentIndex() != index && messages.isEmpty()) {
            const int before = list->currentIndex();
            QTest::keyClick(list, index > before ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY2(list->currentIndex() != before || !messages.isEmpty(), qPrintable(list->objectName()));
        }
    }

    // The user's action in window w.
    void act(QWidget* w, const action& a)
    {
        const param_fields::field* f = field_of(a.control);
        const QString name = f ? f->box_name(a.element) : a.control;
        QWidget* c = child<QWidget>(w, name);
        show_tabs_of(c);
        if (a.text.isEmpty()) {
            if (auto* list = qobject_cast<QComboBox*>(c)) {
                pick(list, a.element);
            } else {
                QTest::mouseClick(qobject_cast<QRadioButton*>(c), Qt::LeftButton);
            }
            return;
        }
        if (f) {
            param_fields::choose_element(*f, w, a.element);
        }
        QString text = a.text;
        type_and_leave(qobject_cast<QLineEdit*>(c), text.replace(QLatin1Char('.'), QLocale().decimalPoint()));
    }

    // The window W opened from its menu item and every action done in it; nullptr when one fails or
    // shows a message.
    template <class W>
    W* done_in(const char* menu_item, const actions& list)
    {
        trigger(menu_item);
        auto* w = existing_window<W>();
        if (!w) {
            return nullptr;
        }
        activate(w);
        for (const action& a : list) {
            act(w, a);
            if (QTest::currentTestFailed() || !messages.isEmpty()) {
                return nullptr;
            }
        }
        return w;
    }

    // Path (a): typed into the windows as a user does.
    void type_into_windows(const satellite& s)
    {
        QPointer<power_conf> conf = done_in<power_conf>("mn_conf_pow_pan", s.power);
        if (!conf) {
            QVERIFY2(QTest::currentTestFailed() || !messages.isEmpty(), "no power configuration window");
            return;
        }
        QTest::mouseClick(conf->cmd_quit, Qt::LeftButton);
        QTRY_VERIFY(conf.isNull());

        if (!s.orbit.empty()) {
            auto* orb = done_in<orbito_conf>("mn_sim_car", s.orbit);
            if (!orb) {
                QVERIFY2(QTest::currentTestFailed() || !messages.isEmpty(), "no orbit window");
                return;
            }
            QTest::mouseClick(child<QPushButton>(orb, QStringLiteral("orb_quit")), Qt::LeftButton);
        }

        const int item = static_cast<int>(std::find(std::begin(pow_dom::step_values), std::end(pow_dom::step_values), s.step) -
                                          std::begin(pow_dom::step_values));
        activate(main_window());
        pick(child<QComboBox>(main_window(), QStringLiteral("cmb_pas")), item);
    }

    // Path (b): the project text and the orbit file written with the row's values, then opened through the
    // main window's menu and the orbit window's "Ouvrir".
    void open_from_files(const satellite& s, const QString& tag)
    {
        QVERIFY(set_project_values(s, fields));
        const QString pwr = dir.filePath(tag + QStringLiteral(".pwr"));
        const QString orb = dir.filePath(tag + QStringLiteral(".orb"));
        QVERIFY(write_pow_file(pwr));
        QVERIFY(write_orb_file(orb, g_orb));

        start_program();
        choices = {pwr, orb};
        trigger("mn_fichier_ouvrir");
        trigger("mn_sim_car");
        auto* window = existing_window<orbito_conf>();
        QVERIFY(window);
        child<QPushButton>(window, QStringLiteral("orb_ouvr"))->click();
        QVERIFY(choices.isEmpty());
        QTest::mouseClick(child<QPushButton>(window, QStringLiteral("orb_quit")), Qt::LeftButton);
    }

    // The project the program holds, as it saves it.
    QByteArray saved_project(const QString& tag)
    {
        const QString path = dir.filePath(tag + QStringLiteral("_saved.pwr"));
        return write_pow_file(path) ? read_bytes(path) + orb_record_image(g_orb) : QByteArray();
    }

    static QString texts(const message_capture& m)
    {
        QStringList t;
        for (const captured_message& c : m) {
            t << QString(c.text).replace(QChar(13), QLatin1Char(' '));
        }
        return t.join(QStringLiteral(" | "));
    }

private slots:
    void initTestCase()
    {
        use_french_locale();
        QVERIFY(dir.isValid());
        install_activation_tracker();
        messages.start();
        set_file_chooser([this](const file_dialog_request&) { return choices.isEmpty() ? QString() : choices.takeFirst(); });
        orbito_conf::set_orb_file_chooser(
            [this](const file_dialog_request&) { return choices.isEmpty() ? QString() : choices.takeFirst(); });
        menu::set_end_program([] {});
        fields = param_fields::all();
    }

    void cleanupTestCase()
    {
        unload_window<power_conf>();
        unload_window<orbito_conf>();
        unload_window<menu>();
    }

    void accepted_and_physical_data()
    {
        QTest::addColumn<int>("row");
        const std::vector<satellite> t = satellites();
        for (int i = 0; i < static_cast<int>(t.size()); ++i) {
            QTest::newRow(qPrintable(t[static_cast<size_t>(i)].name)) << i;
        }
    }

    void accepted_and_physical()
    {
        QFETCH(int, row);
        const satellite s = satellites()[static_cast<size_t>(row)];
        const QString tag = QString::number(row);

        start_program();
        messages.clear();
        open_from_files(s, tag);
        const QString read = texts(messages);
        const QByteArray from_files = saved_project(tag + QStringLiteral("b"));

        start_program();
        messages.clear();
        type_into_windows(s);
        const QString typed_in = texts(messages);
        QVERIFY2(read.isEmpty() && typed_in.isEmpty(),
                 qPrintable(QStringLiteral("opened: %1\ntyped: %2").arg(read, typed_in)));
        const QByteArray from_windows = saved_project(tag + QStringLiteral("a"));
        if (from_windows != from_files) {
            const QList<QByteArray> a = from_windows.split('\n');
            const QList<QByteArray> b = from_files.split('\n');
            for (int l = 0; l < std::min(a.size(), b.size()); ++l) {
                if (a[l] != b[l]) {
                    qWarning("line %d: typed %s, opened %s", l + 1, a[l].constData(), b[l].constData());
                }
            }
        }
        QCOMPARE(from_windows, from_files);

        QElapsedTimer timer;
        timer.start();
        const run_figures f = run_days(long_runs() ? 365.0 : 30.0);
        qInfo().noquote() << s.name << QStringLiteral("(%1 ms):").arg(timer.elapsed()) << f.text();
        QVERIFY2(f.fault.isEmpty(), qPrintable(f.fault + QStringLiteral("; ") + f.text()));
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(realistic_satellites_uitest)
#include "realistic_satellites_uitest.moc"
