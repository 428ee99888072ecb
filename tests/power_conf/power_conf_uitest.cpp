// Power configuration window: one instance, destroyed on close and refreshed anew at the next use;
// panel geometry and power management fields commit on focus loss into their parameters, with the
// bound messages of the commit helpers.
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_records.h"
#include "power_conf/power_conf_geometry_tab_widget.h"
#include "power_conf/power_conf_management_tab_widget.h"
#include "power_conf/power_conf_window.h"
#include "support/message_capture.h"
#include "support/thermal_messages.h"
#include "support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

namespace {

const QString range_head = QStringLiteral("Valeur hors limite !! Saisissez une valeur : ") + QChar(13) +
                           QString(22, QLatin1Char(' '));
const QString min_head = QStringLiteral("Valeur insuffisante! Saisissez une valeur ");
const QString bad_type = QStringLiteral("Type de donnée non valide");

}  // namespace

class power_conf_uitest : public QObject {
    Q_OBJECT

private:
    message_capture messages;
    power_conf* conf = nullptr;

    // Loads a new window and shows it active on tab.
    void open_on(int tab)
    {
        unload_window<power_conf>();
        conf = window_instance<power_conf>();
        conf->Onglet_power->setCurrentIndex(tab);
        conf->show();
        QVERIFY(QTest::qWaitForWindowExposed(conf));
        conf->activateWindow();
        QApplication::setActiveWindow(conf);
        QVERIFY(QTest::qWaitForWindowActive(conf));
        messages.clear();
    }

    // Types text into a box, then moves the focus to the closing button; returns the messages shown.
    QStringList commit(QLineEdit* box, const QString& text)
    {
        QApplication::setActiveWindow(conf);  // other programs on the same display may have taken it
        box->setFocus(Qt::MouseFocusReason);
        if (!QTest::qWaitFor([box] { return box->hasFocus(); })) {
            return {QStringLiteral("no focus")};
        }
        type_text(box, text);
        messages.clear();
        conf->cmd_quit->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);  // a refused value takes the focus back after the box
        QStringList shown;
        for (const captured_message& m : messages) {
            shown << m.text;
        }
        conf->cmd_quit->setFocus(Qt::TabFocusReason);  // leaving again commits the stored value: no box
        QTest::qWait(10);
        return shown;
    }

    template <class T>
    T* child(const char* name)
    {
        return conf->findChild<T*>(QString::fromLatin1(name));
    }

    // Enters a box and leaves it without typing: the box commits the text it shows.
    void focus_pass(QLineEdit* box)
    {
        QApplication::setActiveWindow(conf);
        box->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([box] { return box->hasFocus(); }));
        conf->cmd_quit->setFocus(Qt::TabFocusReason);
        QTest::qWait(10);
    }

    // Picks a list entry with the keyboard, as the user does: Up or Down from the entry shown.
    void pick(QComboBox* list, int index)
    {
        QApplication::setActiveWindow(conf);
        list->setFocus(Qt::MouseFocusReason);
        QVERIFY(QTest::qWaitFor([list] { return list->hasFocus(); }));
        while (list->currentIndex() != index) {
            const int before = list->currentIndex();
            QTest::keyClick(list, index > before ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY(list->currentIndex() != before);
        }
    }

    // Opens the list and chooses the entry it already shows.
    void repick(QComboBox* list)
    {
        list->showPopup();
        QVERIFY(QTest::qWaitFor([list] { return list->view()->isVisible(); }));
        QTest::keyClick(list->view(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([list] { return !list->view()->isVisible(); }));
    }

private slots:
    void initTestCase()
    {
        QLocale fr(QLocale::French);
        fr.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(fr);
        install_activation_tracker();
        messages.start();
    }

    void init() { set_model_defaults(); }

    void cleanup() { unload_window<power_conf>(); }

    void refresh_of_a_missing_window_creates_it_hidden()
    {
        QVERIFY(!existing_window<power_conf>());
        g_gst.gst_eff_gs_cu = 87.5f;
        g_pan_geometry.pan_ext_lag = 7;
        window_instance<power_conf>()->update_powerconf();
        conf = existing_window<power_conf>();
        QVERIFY(conf);
        QVERIFY(!conf->isVisible());
        QCOMPARE(child<QLineEdit>("gst_txt_rendgs")->text(), QStringLiteral("87,5"));
        QCOMPARE(child<QLineEdit>("pan_txt_ext_lag")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLineEdit>("pan_txt_ext_gap")->text(), QStringLiteral("0,5"));  // default 0.5 deg
        QCOMPARE(child<QLineEdit>("gst_txt_ichmax")->text(), QStringLiteral("100"));  // default 100 A
        QCOMPARE(child<QLineEdit>("gst_txt_cour_ent")->text(), QStringLiteral("0,001"));
        QVERIFY(child<QRadioButton>("pan_opt_pan_0")->isChecked());  // external panels by default
        QCOMPARE(child<QComboBox>("pan_list_conf")->currentIndex(), 0);
        QVERIFY(messages.isEmpty());
    }

    void presets_apply_only_when_the_user_picks_another_type()
    {
        // A nickel-cadmium project with values of its own (the preset has 100 days, 1.55 V, 1.05 and
        // 1.4 V at charge point 1) and "AsGa" cells with Isc 0.6 A (the preset has 0.53 A).
        g_bat.bat_type = 0;
        g_bat.bat_selfdis_tau0 = 200.0f;
        g_bat.bat_ch_pt1[3] = 1.42f;
        g_gst.bat_charge_vmax = 1.45f;
        g_gst.bat_recharge_coef = 1.2f;
        g_cel.cel_isc = 0.6f;
        const auto kept = [this](float tau0, float vmax, float coef, float isc) {
            QCOMPARE(g_bat.bat_selfdis_tau0, tau0);
            QCOMPARE(g_gst.bat_charge_vmax, vmax);
            QCOMPARE(g_gst.bat_recharge_coef, coef);
            QCOMPARE(g_cel.cel_isc, isc);
            QCOMPARE(child<QLineEdit>("bat_txt_tc0")->text(), QLocale().toString(tau0));
            QCOMPARE(child<QLineEdit>("gst_txt_chvmax")->text(), QLocale().toString(vmax));
            QCOMPARE(child<QLineEdit>("gst_txt_kcharge")->text(), QLocale().toString(coef));
            QCOMPARE(child<QLineEdit>("cel_txt_isc")->text(), QLocale().toString(isc));
        };

        // Opening the window.
        open_on(3);
        auto* bat_type = child<QComboBox>("bat_cmb_type");
        auto* cel_type = child<QComboBox>("cel_cmb_type");
        QCOMPARE(bat_type->currentIndex(), 0);
        QCOMPARE(cel_type->currentIndex(), 0);
        kept(200.0f, 1.45f, 1.2f, 0.6f);
        QCOMPARE(g_bat.bat_ch_pt1[3], 1.42f);
        QVERIFY(!child<QGroupBox>("bat_frm_charge")->isEnabled());  // a preset type: points locked

        // Re-picking the type already shown.
        repick(bat_type);
        conf->Onglet_power->setCurrentIndex(1);
        repick(cel_type);
        kept(200.0f, 1.45f, 1.2f, 0.6f);

        // The refresh after a project of other types was opened (lithium battery, silicon cells).
        g_bat.bat_type = 2;
        g_bat.bat_selfdis_tau0 = 250.0f;
        g_cel.cel_type = 1;
        g_cel.cel_isc = 0.61f;
        conf->update_powerconf();
        QCOMPARE(bat_type->currentIndex(), 2);
        QCOMPARE(cel_type->currentIndex(), 1);
        kept(250.0f, 1.45f, 1.2f, 0.61f);
        QCOMPARE(int(g_bat.bat_type), 2);
        QCOMPARE(g_cel.cel_type, int16_t(1));

        // The user's choice of another type applies its preset: "AsGa" cells, "Nickel-Hydrogène".
        pick(cel_type, 0);
        QCOMPARE(g_cel.cel_type, int16_t(0));
        QCOMPARE(g_cel.cel_isc, 0.53f);
        QCOMPARE(child<QLineEdit>("cel_txt_isc")->text(), QStringLiteral("0,53"));
        conf->Onglet_power->setCurrentIndex(3);
        pick(bat_type, 1);
        QCOMPARE(int(g_bat.bat_type), 1);
        kept(100.0f, 1.55f, 1.05f, 0.53f);
        QCOMPARE(g_bat.bat_ch_pt1[3], 1.4f);
        QVERIFY(messages.isEmpty());
    }

    void refresh_shows_every_stored_value_and_writes_none()
    {
        g_bat.bat_type = 3;  // "Générique": the points are the user's
        open_on(4);
        QCOMPARE(child<QLineEdit>("gst_txt_rendgs")->text(), QStringLiteral("90"));
        auto* angle_box = child<QLineEdit>("pan_txt_ext_ang");
        auto* slider = child<QSlider>("pan_sld_ang");
        QCOMPARE(slider->value(), 0);
        // Charge point 1 at level 0: the charge curve has no starting parabola and cannot be drawn.
        for (int k = 0; k < 3; ++k) {
            g_bat.bat_ch_pt1[k] = 0.0f;
        }
        g_bat.bat_selfdis_tau0 = 200.0f;
        g_gst.gst_eff_gs_cu = 42.0f;
        g_pan_geometry.pan_ext_omega = 3.0f;
        g_pan_geometry.pan_ext_angle_init = 12.4f;  // the slider moves to 12
        g_gst.gst_regulated = -1;                   // true: the model runs a regulated bus
        conf->update_powerconf();
        QCOMPARE(child<QLineEdit>("bat_txt_tc0")->text(), QStringLiteral("200"));
        QCOMPARE(child<QLineEdit>("gst_txt_rendgs")->text(), QStringLiteral("42"));
        QCOMPARE(child<QLineEdit>("pan_txt_ext_omega")->text(), QStringLiteral("3"));
        QCOMPARE(slider->value(), 12);
        QCOMPARE(angle_box->text(), QStringLiteral("12,4"));
        QVERIFY(child<QRadioButton>("gst_opt_regul_0")->isChecked());
        QVERIFY(child<QLineEdit>("gst_txt_Vregul")->isEnabled());
        QCOMPARE(g_gst.gst_regulated, int16_t(-1));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 12.4f);

        // The slider already stands at 12: the box still shows the stored angle.
        g_pan_geometry.pan_ext_angle_init = 12.3f;
        conf->update_powerconf();
        QCOMPARE(slider->value(), 12);
        QCOMPARE(angle_box->text(), QStringLiteral("12,3"));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 12.3f);

        // A focus pass commits what the boxes show: the stored values.
        focus_pass(child<QLineEdit>("gst_txt_rendgs"));
        focus_pass(angle_box);
        focus_pass(child<QLineEdit>("bat_txt_tc0"));
        QCOMPARE(g_gst.gst_eff_gs_cu, 42.0f);
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 12.3f);
        QCOMPARE(g_bat.bat_selfdis_tau0, 200.0f);

        // A value beyond the slider's travel is shown, not limited into the record.
        g_pan_geometry.pan_ext_angle_init = 250.0f;
        conf->update_powerconf();
        QCOMPARE(slider->value(), 180);
        QCOMPARE(angle_box->text(), QStringLiteral("250"));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 250.0f);
        QVERIFY(messages.isEmpty());
    }

    void quit_destroys_the_window_and_the_next_use_loads_it_anew()
    {
        open_on(4);
        QPointer<power_conf> first(conf);
        child<QRadioButton>("gst_opt_regul_1")->setChecked(true);
        QCOMPARE(g_gst.gst_regulated, int16_t(0));
        child<QRadioButton>("cel_opt_beol_1")->setChecked(true);  // "EOL"
        QCOMPARE(cel_eol, int16_t(-1));
        QTest::mouseClick(conf->cmd_quit, Qt::LeftButton);
        QTRY_VERIFY(first.isNull());
        QVERIFY(!existing_window<power_conf>());
        QCOMPARE(cel_eol, int16_t(0));  // "EOL" went with the window: the runs use new cells again

        g_gst.gst_bus_voltage = 42.0f;
        g_gst.gst_regulated = 1;
        conf = window_instance<power_conf>();
        QVERIFY(conf != nullptr);
        QCOMPARE(conf->Onglet_power->currentIndex(), 0);  // tab selection not kept
        QCOMPARE(child<QLineEdit>("gst_txt_Vregul")->text(), QStringLiteral("42"));
        QVERIFY(child<QRadioButton>("gst_opt_regul_0")->isChecked());
        QVERIFY(child<QLineEdit>("gst_txt_Vregul")->isEnabled());
        QVERIFY(child<QRadioButton>("cel_opt_beol_0")->isChecked());  // "BOL" again
        QCOMPARE(cel_eol, int16_t(0));

        // The close box does the same.
        conf->show();
        QVERIFY(QTest::qWaitForWindowExposed(conf));
        QPointer<power_conf> second(conf);
        conf->close();
        QTRY_VERIFY(second.isNull());
        QVERIFY(!existing_window<power_conf>());
        QVERIFY(messages.isEmpty());
    }

    void geometry_fields_commit_on_focus_loss_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");  // value of the parameter afterwards
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Defaults: speed 10 deg/s, delay 2 s, gap 0.5 deg, height 0.8 m, width 0.4 m.
        QTest::newRow("speed 0 accepted") << "pan_txt_ext_omega" << "0" << 0.0 << "0" << "";
        QTest::newRow("speed -1 refused") << "pan_txt_ext_omega" << "-1" << 10.0 << "10"
                                          << range_head + "0 <= Valeur <= 360";
        QTest::newRow("speed 360 accepted") << "pan_txt_ext_omega" << "360" << 360.0 << "360" << "";
        QTest::newRow("speed 360.5 refused") << "pan_txt_ext_omega" << "360,5" << 10.0 << "10"
                                             << range_head + "0 <= Valeur <= 360";
        QTest::newRow("speed not a number") << "pan_txt_ext_omega" << "dix" << 10.0 << "10" << bad_type;
        QTest::newRow("delay 2.5 -> 2 (half to even)") << "pan_txt_ext_lag" << "2,5" << 2.0 << "2" << "";
        QTest::newRow("delay 3.5 -> 4 (half to even)") << "pan_txt_ext_lag" << "3,5" << 4.0 << "4" << "";
        QTest::newRow("delay 0 accepted") << "pan_txt_ext_lag" << "0" << 0.0 << "0" << "";
        QTest::newRow("delay -1 refused") << "pan_txt_ext_lag" << "-1" << 2.0 << "2"
                                          << range_head + "0 <= Valeur <= 86400";
        QTest::newRow("delay 86401 refused") << "pan_txt_ext_lag" << "86401" << 2.0 << "2"
                                             << range_head + "0 <= Valeur <= 86400";
        QTest::newRow("gap 0 accepted") << "pan_txt_ext_gap" << "0" << 0.0 << "0" << "";
        QTest::newRow("gap 1.25") << "pan_txt_ext_gap" << "1,25" << 1.25 << "1,25" << "";
        QTest::newRow("gap 181 refused") << "pan_txt_ext_gap" << "181" << 0.5 << "0,5"
                                         << range_head + "0 <= Valeur <= 180";
        QTest::newRow("height 0 refused") << "pan_txt_h" << "0" << 0.8 << "0,8"
                                          << range_head + "0,01 <= Valeur <= 100";
        QTest::newRow("height 1.5") << "pan_txt_h" << "1,5" << 1.5 << "1,5" << "";
        QTest::newRow("width 0 refused") << "pan_txt_s" << "0" << 0.4 << "0,4"
                                         << range_head + "0,01 <= Valeur <= 100";
        QTest::newRow("width 0.001 refused") << "pan_txt_s" << "0,001" << 0.4 << "0,4"
                                             << range_head + "0,01 <= Valeur <= 100";
        QTest::newRow("width 0.01") << "pan_txt_s" << "0,01" << double(0.01f) << "0,01" << "";
        QTest::newRow("angle 180.5 refused") << "pan_txt_ext_ang" << "180,5" << 0.0 << "0"
                                             << range_head + "-180 <= Valeur <= 180";
        QTest::newRow("angle -180 accepted") << "pan_txt_ext_ang" << "-180" << -180.0 << "-180" << "";
        QTest::newRow("angle 180 accepted") << "pan_txt_ext_ang" << "180" << 180.0 << "180" << "";
    }

    void geometry_fields_commit_on_focus_loss()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        open_on(0);
        auto* edit = conf->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        const QStringList seen = commit(edit, typed);
        QCOMPARE(seen, message.isEmpty() ? QStringList() : QStringList{message});
        const pan_geometry_rec& g = g_pan_geometry;
        const double value = box == "pan_txt_ext_omega" ? g.pan_ext_omega
                             : box == "pan_txt_ext_lag" ? double(g.pan_ext_lag)
                             : box == "pan_txt_ext_gap" ? g.pan_ext_gap
                             : box == "pan_txt_h"       ? g.pan_body_height
                             : box == "pan_txt_s"       ? g.pan_body_width
                                                        : g.pan_ext_angle_init;
        QVERIFY2(std::abs(value - stored) <= 1e-6 * std::max(1.0, std::abs(stored)),  // single precision
                 qPrintable(QString::number(value)));
        QCOMPARE(edit->text(), shown);
    }

    void enter_does_not_commit()
    {
        open_on(4);
        auto* box = child<QLineEdit>("gst_txt_rendgs");
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        type_text(box, QStringLiteral("50"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(g_gst.gst_eff_gs_cu, 90.0f);  // default
        conf->cmd_quit->setFocus();
        QTRY_COMPARE(g_gst.gst_eff_gs_cu, 50.0f);
    }

    void orientation_follows_the_slider()
    {
        open_on(0);
        auto* box = child<QLineEdit>("pan_txt_ext_ang");
        auto* slider = child<QSlider>("pan_sld_ang");
        QCOMPARE(slider->value(), 0);
        // 45.6 rounds to 46: the slider moves and its handler stores the whole degree.
        QVERIFY(commit(box, QStringLiteral("45,6")).isEmpty());
        QCOMPARE(slider->value(), 46);
        QCOMPARE(box->text(), QStringLiteral("46"));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 46.0f);
        // Slider already at 46: the fraction stays.
        QVERIFY(commit(box, QStringLiteral("45,6")).isEmpty());
        QCOMPARE(slider->value(), 46);
        QCOMPARE(box->text(), QStringLiteral("45,6"));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 45.6f);
        // 44.5 -> 44 (half to even).
        QVERIFY(commit(box, QStringLiteral("44,5")).isEmpty());
        QCOMPARE(slider->value(), 44);
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 44.0f);
        slider->setValue(-30);
        QCOMPARE(box->text(), QStringLiteral("-30"));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, -30.0f);
    }

    void refresh_sets_the_slider_from_the_rounded_angle()
    {
        g_pan_geometry.pan_ext_angle_init = 12.5f;  // halves to even: 12
        open_on(0);
        QCOMPARE(child<QSlider>("pan_sld_ang")->value(), 12);
        QCOMPARE(child<QLineEdit>("pan_txt_ext_ang")->text(), QStringLiteral("12,5"));
        QCOMPARE(g_pan_geometry.pan_ext_angle_init, 12.5f);
    }

    void body_configuration_sets_the_face_table()
    {
        open_on(0);
        auto* list = child<QComboBox>("pan_list_conf");
        auto* label = child<QLabel>("pan_lab_s");
        child<QRadioButton>("pan_opt_pan_1")->setChecked(true);
        QCOMPARE(g_pan_geometry.pan_external, int16_t(0));

        list->setCurrentIndex(1);
        QCOMPARE(g_pan_geometry.pan_body_shape, int16_t(1));
        QCOMPARE(g_pan_geometry.pan_body_face_count, int16_t(6));
        QCOMPARE(label->text(), QStringLiteral("Côté (m)"));
        QVERIFY(child<QLabel>("pan_img_body_1")->isVisible());
        QVERIFY(!child<QLabel>("pan_img_body_0")->isVisible());
        // Azimuths 0, 60, ..., 300 degrees: k * pi / 3 (pi/3 = 1.0471975511966).
        for (int k = 0; k < 6; ++k) {
            QVERIFY(std::abs(g_pan_geometry.pan_face_azimuth[k] - k * 1.0471975511966) < 1e-12);
            QCOMPARE(g_pan_geometry.pan_face_elevation[k], 0.0);
        }

        list->setCurrentIndex(2);
        QCOMPARE(g_pan_geometry.pan_body_shape, int16_t(2));
        QCOMPARE(label->text(), QStringLiteral("Diamètre (m)"));
        QVERIFY(child<QLabel>("pan_img_body_2")->isVisible());
        QCOMPARE(g_pan_geometry.pan_body_face_count, int16_t(6));  // kept from the hexagonal prism
        QVERIFY(std::abs(g_pan_geometry.pan_face_azimuth[5] - 5.235987755983) < 1e-12);  // 300 deg kept

        // With external panels a new shape is refused silently.
        child<QRadioButton>("pan_opt_pan_0")->setChecked(true);
        QCOMPARE(g_pan_geometry.pan_external, int16_t(-1));
        list->setCurrentIndex(0);
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(g_pan_geometry.pan_body_shape, int16_t(2));
        QCOMPARE(g_pan_geometry.pan_body_face_count, int16_t(6));

        // Square prism with panels on the faces: azimuths 0, 90, 180, 270 degrees.
        child<QRadioButton>("pan_opt_pan_1")->setChecked(true);
        list->setCurrentIndex(0);
        QCOMPARE(g_pan_geometry.pan_body_face_count, int16_t(4));
        QVERIFY(std::abs(g_pan_geometry.pan_face_azimuth[3] - 4.71238898038469) < 1e-12);  // 3 pi / 2
        QVERIFY(std::abs(g_pan_geometry.pan_face_azimuth[5] - 5.235987755983) < 1e-12);   // not rewritten
        QVERIFY(messages.isEmpty());
    }

    // A body shape or panel option whose thermal model would be unstable at the step is refused with the
    // rule's message and the list or option shows the kept choice.
    // With body-mounted cells on a cylinder the thermal sub-step lengthens past 300 s (n = step \ 300): a
    // light end face takes sub-steps of up to 4 s (thermal_messages.h).
    void a_configuration_that_makes_the_thermal_model_unstable_is_refused()
    {
        g_sim_control.sim_step = 1800;
        g_pan_geometry.pan_external = 0;
        g_thbd.thbd_mass[1] = 0.1f;
        open_on(0);
        auto* list = child<QComboBox>("pan_list_conf");
        const QString message = cylinder_light_end_face_message();
        pick(list, 1);  // hexagonal prism: taken
        QCOMPARE(g_pan_geometry.pan_body_shape, int16_t(1));
        QVERIFY(messages.isEmpty());
        QTest::keyClick(list, Qt::Key_Down);  // cylinder: refused
        QCOMPARE(g_pan_geometry.pan_body_shape, int16_t(1));
        QCOMPARE(list->currentIndex(), 1);
        QCOMPARE(child<QLabel>("pan_lab_s")->text(), QStringLiteral("Côté (m)"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);

        // A cylinder saved with external panels: choosing the body-mounted cells is refused.
        messages.clear();
        g_pan_geometry.pan_external = -1;
        g_pan_geometry.pan_body_shape = 2;
        conf->update_powerconf();
        QVERIFY(child<QRadioButton>("pan_opt_pan_0")->isChecked());
        QTest::mouseClick(child<QRadioButton>("pan_opt_pan_1"), Qt::LeftButton, {}, QPoint(4, 8));
        QCOMPARE(g_pan_geometry.pan_external, int16_t(-1));
        QVERIFY(child<QRadioButton>("pan_opt_pan_0")->isChecked());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
    }

    // The maximum charge current sets the highest rate at which the charge curve is taken: with cells of
    // 0.01 Ah and charge point 1 at -0.3 V per decade (1.4 - 0.3 log10(i) - 0.001 (t - 25), its level
    // 15 + 0.1 (t - 25) - 5 log10(i) below 0 from some 4400 per hour on, so the curve starts there), 100 A
    // is 1e4 per hour (0.2 V at 25 degC) and 1000 A 1e5 per hour (-0.1 V): refused with the charge curve's
    // message, 100 A kept.
    void a_charge_current_that_takes_the_charge_curve_below_zero_is_refused()
    {
        g_bat.bat_type = 3;
        g_bat.bat_capacity_nom = 0.01f;
        g_bat.bat_ch_pt1[5] = -0.3f;
        open_on(4);
        auto* edit = child<QLineEdit>("gst_txt_ichmax");
        const QStringList seen = commit(edit, QStringLiteral("1000"));
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith(QStringLiteral("Courbe de charge : la tension d'un accumulateur tombe à -")),
                 qPrintable(seen[0]));
        QVERIFY(seen[0].contains(QStringLiteral("Courant de charge maximum (A/accu)")));
        QCOMPARE(g_gst.bat_charge_imax, 100.0f);
        QCOMPARE(edit->text(), QStringLiteral("100"));
        QVERIFY(commit(edit, QStringLiteral("150")).isEmpty());  // 1.5e4 per hour: 0.147 V at 25 degC
        QCOMPARE(g_gst.bat_charge_imax, 150.0f);
    }

    void fixed_panels_disable_the_drive_boxes()
    {
        open_on(0);
        auto* fix = child<QCheckBox>("pan_chk_fix");
        const char* names[] = {"pan_txt_ext_omega", "pan_txt_ext_lag", "pan_txt_ext_gap"};
        fix->setChecked(true);
        QCOMPARE(g_pan_geometry.pan_ext_fixed, int16_t(-1));
        for (const char* n : names) {
            QVERIFY(!child<QLineEdit>(n)->isEnabled());
        }
        fix->setChecked(false);
        QCOMPARE(g_pan_geometry.pan_ext_fixed, int16_t(0));
        for (const char* n : names) {
            QVERIFY(child<QLineEdit>(n)->isEnabled());
        }
        QCOMPARE(g_pan_geometry.pan_ext_omega, 10.0f);  // values kept
    }

    void management_fields_commit_on_focus_loss_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        // Defaults: bus 28 V, efficiencies 90 %, demand 50 W, dissipation 15 %, initial charge 100 %,
        // 1.5 V, 100 A, 0.001 A, recharge 1.05.
        const QString pct = range_head + "0 <= Valeur <= 100";
        QTest::newRow("bus 0.1 accepted") << "gst_txt_Vregul" << "0,1" << 0.1 << "";
        QTest::newRow("bus 300 accepted") << "gst_txt_Vregul" << "300" << 300.0 << "";
        QTest::newRow("bus 0.09 refused") << "gst_txt_Vregul" << "0,09" << -1.0
                                          << range_head + "0,1 <= Valeur <= 300";
        QTest::newRow("bus 300.5 refused") << "gst_txt_Vregul" << "300,5" << -1.0
                                           << range_head + "0,1 <= Valeur <= 300";
        QTest::newRow("GS/CU 0") << "gst_txt_rendgs" << "0" << 0.0 << "";
        QTest::newRow("GS/CU 100.01 refused") << "gst_txt_rendgs" << "100,01" << -1.0 << pct;
        QTest::newRow("BAT/CU 100") << "gst_txt_rendbat" << "100" << 100.0 << "";
        QTest::newRow("BAT/CU 1") << "gst_txt_rendbat" << "1" << 1.0 << "";
        QTest::newRow("BAT/CU 0 refused") << "gst_txt_rendbat" << "0" << -1.0 << range_head + "1 <= Valeur <= 100";
        QTest::newRow("day dissipation 100") << "gst_txt_diss_0" << "100" << 100.0 << "";
        QTest::newRow("eclipse dissipation 100.01") << "gst_txt_diss_1" << "100,01" << -1.0 << pct;
        QTest::newRow("initial charge 0") << "gst_txt_chini" << "0" << 0.0 << "";
        QTest::newRow("initial charge 100.01") << "gst_txt_chini" << "100,01" << -1.0 << pct;
        QTest::newRow("trickle 100") << "gst_txt_cour_ent" << "100" << 100.0 << "";
        QTest::newRow("eclipse demand 0") << "gst_txt_pdem_1" << "0" << 0.0 << "";
        QTest::newRow("day demand 20000") << "gst_txt_pdem_0" << "20000" << 20000.0 << "";
        // A demand past the domain is refused with the demands the inside node's heat balance takes: the six faces
        // of 1 m2 take 27036.7 W from it at 2000 K, the cells give it up to 3.42 W and the battery's tolerance
        // 0.001 W (impossible_states_are_refused_at_commit, power_conf_thermal_uitest), so a demand of at most
        // (27036.7 - 3.4243) x 0.9 = 24329.9 W, 24300 at three digits. The rule's line is its message at the
        // domain's 120000 W: 120000 / 0.9 + 3.4243 = 133336.8 W received.
        const QString demands = range_head + "0 <= Valeur <= 24300";
        QTest::newRow("day demand 1e6")
            << "gst_txt_pdem_0" << "1000000" << -1.0
            << demands + QStringLiteral("\rLa borne 24300 est celle d'une règle entre paramètres :\rLe noeud intérieur "
                                        "dépasserait 2000 K : il peut recevoir 133336,8 W (puissance des cellules, "
                                        "puissance demandée / rendement batterie) et les faces n'en évacuent que 27036,7 "
                                        "W quand il est à 2000 K. Une puissance demandée d'au plus 24300 W serait "
                                        "acceptée.\rParamètres en cause : Puissance demandée, Rendement BAT/CU, Nb Série, "
                                        "Nb Parallèle, Isc, Voc, couplages Conductifs et Radiatifs, surfaces, émissivités "
                                        "et absorptivités limites des faces.");
        QTest::newRow("day demand -1") << "gst_txt_pdem_0" << "-1" << -1.0 << demands;
        QTest::newRow("charge current 0") << "gst_txt_ichmax" << "0" << -1.0 << range_head + "0 < Valeur <= 1000";
        QTest::newRow("charge current 1000.5") << "gst_txt_ichmax" << "1000,5" << -1.0
                                               << range_head + "0 < Valeur <= 1000";
        QTest::newRow("charge current 0.001") << "gst_txt_ichmax" << "0,001" << 0.001 << "";
        QTest::newRow("recharge 1") << "gst_txt_kcharge" << "1" << 1.0 << "";
        QTest::newRow("recharge 0.99") << "gst_txt_kcharge" << "0,99" << -1.0 << range_head + "1 <= Valeur <= 2";
        QTest::newRow("recharge 2") << "gst_txt_kcharge" << "2" << 2.0 << "";
        QTest::newRow("charge voltage 1") << "gst_txt_chvmax" << "1" << 1.0 << "";
        QTest::newRow("charge voltage 0.99") << "gst_txt_chvmax" << "0,99" << -1.0 << range_head + "1 <= Valeur <= 10";
        QTest::newRow("charge voltage 10.5") << "gst_txt_chvmax" << "10,5" << -1.0 << range_head + "1 <= Valeur <= 10";
        QTest::newRow("not a number") << "gst_txt_chvmax" << "1,2,3" << -1.0 << bad_type;
    }

    // stored -1: refused, the parameter keeps its value and the box shows it again.
    void management_fields_commit_on_focus_loss()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, message);
        g_gst.gst_bus_voltage = 28.0f;
        g_gst.gst_regulated = 1;  // voltage box enabled
        open_on(4);
        const gst_rec before = g_gst;
        auto* edit = conf->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        const QStringList seen = commit(edit, typed);
        QCOMPARE(seen, message.isEmpty() ? QStringList() : QStringList{message});
        const gst_rec& g = g_gst;
        struct binding {
            const char* box;
            const float* now;
            float before;
        };
        const binding all[] = {
            {"gst_txt_Vregul", &g.gst_bus_voltage, before.gst_bus_voltage},
            {"gst_txt_rendgs", &g.gst_eff_gs_cu, before.gst_eff_gs_cu},
            {"gst_txt_rendbat", &g.gst_eff_bat_cu, before.gst_eff_bat_cu},
            {"gst_txt_pdem_0", &g.gst_power_demand[0], before.gst_power_demand[0]},
            {"gst_txt_pdem_1", &g.gst_power_demand[1], before.gst_power_demand[1]},
            {"gst_txt_diss_0", &g.gst_power_dissip_pct[0], before.gst_power_dissip_pct[0]},
            {"gst_txt_diss_1", &g.gst_power_dissip_pct[1], before.gst_power_dissip_pct[1]},
            {"gst_txt_chini", &g.bat_charge_init, before.bat_charge_init},
            {"gst_txt_chvmax", &g.bat_charge_vmax, before.bat_charge_vmax},
            {"gst_txt_ichmax", &g.bat_charge_imax, before.bat_charge_imax},
            {"gst_txt_cour_ent", &g.bat_trickle_current, before.bat_trickle_current},
            {"gst_txt_kcharge", &g.bat_recharge_coef, before.bat_recharge_coef},
        };
        // Only the edited parameter changes; the box shows its stored value (single, 7 digits).
        for (const binding& b : all) {
            const bool edited = box == QLatin1String(b.box);
            const float expected = (edited && stored != -1.0) ? float(stored) : b.before;
            QVERIFY2(*b.now == expected, b.box);
            if (edited) {
                QCOMPARE(edit->text(), QLocale().toString(double(expected), 'g', 7));
            }
        }
    }

    void regulation_option_enables_the_voltage_box()
    {
        g_gst.gst_regulated = 0;
        g_gst.gst_bus_voltage = 28.0f;
        open_on(4);
        auto* volt = child<QLineEdit>("gst_txt_Vregul");
        QVERIFY(child<QRadioButton>("gst_opt_regul_1")->isChecked());
        QVERIFY(!child<QRadioButton>("gst_opt_regul_0")->isChecked());
        QVERIFY(!volt->isEnabled());
        QCOMPARE(volt->text(), QStringLiteral("28"));
        child<QRadioButton>("gst_opt_regul_0")->setChecked(true);
        QCOMPARE(g_gst.gst_regulated, int16_t(1));
        QVERIFY(volt->isEnabled());
        child<QRadioButton>("gst_opt_regul_1")->setChecked(true);
        QCOMPARE(g_gst.gst_regulated, int16_t(0));
        QVERIFY(!volt->isEnabled());
        QCOMPARE(g_gst.gst_bus_voltage, 28.0f);
    }
};

QTEST_MAIN(power_conf_uitest)
#include "power_conf_uitest.moc"
