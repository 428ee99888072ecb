// Closing a window commits the field being edited, with the checks and messages of leaving it: through
// the close box or the window's own "Quitter" ("OK" for the attitude configuration), a value the field
// refuses shows its message, the window stays open and the focus stays in the field; an accepted value
// is stored and the window goes.

#include "attitude/att_conf_window.h"
#include "attitude/att_records.h"
#include "attitude/att_sim_window.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_records.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_bat_window.h"
#include "power/power_exp_data_window.h"
#include "power/power_records.h"
#include "power_conf/power_conf_window.h"
#include "support/message_capture.h"
#include "support/typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

QWidget* show_active(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

}  // namespace

class window_close_commit_uitest : public QObject {
    Q_OBJECT

    message_capture messages;

    // Types text into the named field (left focused, not committed), then closes the window with the
    // close box (button empty) or a click on its button.
    static QLineEdit* type_then_close(QWidget* w, const char* field, const QString& text, const char* button)
    {
        auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(field));
        if (!box || !focus_and_type(box, text)) {
            return nullptr;
        }
        if (button) {
            QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        } else {
            w->close();
        }
        QCoreApplication::processEvents();
        return box;
    }

private slots:
    void initTestCase()
    {
        use_french_locale();
        install_activation_tracker();
        messages.start();
    }

    void init()
    {
        set_model_defaults();
        messages.clear();
    }

    void each_window_commits_its_edited_field_on_closing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refused");  // a text the field refuses with a message (none: silent fields)
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("button");  // the window's own close button (empty: the close box)
        QTest::addColumn<double>("stored");   // the accepted value as stored
        // Cell area (0, 100] cm2, start-up 16: typed 20 and the window closed without leaving the field.
        QTest::newRow("power, close box") << "power_conf" << "cel_txt_surf" << "0" << "20" << "" << 20.0;
        QTest::newRow("power, Quitter") << "power_conf" << "cel_txt_surf" << "150" << "20,5" << "cmd_quit" << 20.5;
        QTest::newRow("orbit, Quitter") << "orbito_conf" << "norad_inclinaison" << "200" << "45,5" << "orb_quit" << 45.5;
        QTest::newRow("orbit, close box") << "orbito_conf" << "norad_demi" << "3000" << "8000" << "" << 8000.0;
        QTest::newRow("attitude, OK") << "att_conf" << "Masse" << "" << "7,25" << "cmd_ok" << 7.25;
        // Battery cycle: maximum charge voltage 1 .. 10 V as the power management takes it, the window's
        // own (gone with it: no value to read).
        QTest::newRow("battery cycle, Quitter") << "power_exp_bat" << "txt_chvmax" << "10,5" << "4,2" << "cmd_quit"
                                                << std::nan("");
        // Results window: the chart's maximum, a number; "Quitter" hides the window.
        QTest::newRow("results, Quitter") << "power_exp_data" << "txt_lim_1" << "abc" << "5" << "cmd_quit" << 5.0;
        // Attitude simulation: initial rate in deg/s, stored in rad/s.
        QTest::newRow("attitude simulation, Quitter") << "att_sim" << "txt_theta" << "" << "9" << "Quit_but"
                                                      << 9 * (3.14159265358979 / 180);
    }

    void each_window_commits_its_edited_field_on_closing()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, refused);
        QFETCH(QString, accepted);
        QFETCH(QString, button);
        QFETCH(double, stored);
        const std::function<QWidget*()> open = [&window]() -> QWidget* {
            if (window == QLatin1String("power_conf")) {
                auto* w = window_instance<power_conf>();
                w->Onglet_power->setCurrentIndex(1);
                return w;
            }
            if (window == QLatin1String("orbito_conf")) {
                return window_instance<orbito_conf>();
            }
            if (window == QLatin1String("att_conf")) {
                return window_instance<att_conf>();
            }
            if (window == QLatin1String("power_exp_bat")) {
                return window_instance<power_exp_bat>();
            }
            if (window == QLatin1String("power_exp_data")) {
                return window_instance<power_exp_data>();
            }
            return window_instance<att_sim>();
        };
        const std::function<double()> value = [&window]() -> double {
            if (window == QLatin1String("power_conf")) {
                return g_cel.cel_surface;
            }
            if (window == QLatin1String("orbito_conf")) {
                return g_orb.orb_inclination == 0 ? g_orb.orb_semi_major_axis : g_orb.orb_inclination;
            }
            if (window == QLatin1String("att_conf")) {
                return g_att.att_mass_body;
            }
            if (window == QLatin1String("power_exp_bat")) {
                return existing_window<power_exp_bat>() ? existing_window<power_exp_bat>()->cycle_inputs().chvmax
                                                        : 0.0;
            }
            if (window == QLatin1String("power_exp_data")) {
                return existing_window<power_exp_data>() ? existing_window<power_exp_data>()->exp_chart_max : 0.0;
            }
            return g_att.att_rate_init[0];
        };
        QPointer<QWidget> w = show_active(open());
        QVERIFY(w);
        const QByteArray name_button = button.toLatin1();
        const char* closer = button.isEmpty() ? nullptr : name_button.constData();
        const double before = value();

        if (!refused.isEmpty()) {
            QLineEdit* box = type_then_close(w, field.toLatin1().constData(), refused, closer);
            QVERIFY(box);
            QCOMPARE(messages.size(), 1);
            QVERIFY(w && w->isVisible());
            QCOMPARE(value(), before);
            QTRY_VERIFY(box->hasFocus());
            messages.clear();
        }
        QVERIFY(type_then_close(w, field.toLatin1().constData(), accepted, closer));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
        QVERIFY(!w || !w->isVisible());
        if (!std::isnan(stored)) {
            QCOMPARE(value(), stored);
        }
        if (w) {
            delete w.data();
        }
    }
};

QTEST_MAIN(window_close_commit_uitest)
#include "window_close_commit_uitest.moc"
