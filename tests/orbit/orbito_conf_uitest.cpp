// Orbit window: load and activation, commits of the nine element fields (reading rules, silent bounds,
// the mean motion / semi-major axis coupling), the derived labels, the orbit file commands and the
// bare file name.

#include "attitude/att_records.h"
#include "common/format.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_domains.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "orbit/orbito_conf_window.h"
#include "shell/menu_window.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/message_capture.h"
#include "support/shot_path.h"
#include "support/typing.h"

#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

// Each slot runs between init and cleanup, so it gets a freshly loaded window on the start-up
// orbit. The static file-chooser hook records every request and returns the fixture's answer.
// Message boxes are captured instead of shown, and their replies come from messages.answers, so no
// slot ever blocks on a dialog.
class orbito_conf_uitest : public QObject {
    Q_OBJECT

    QPointer<orbito_conf> w;
    // Collects every message box the window raises, with text, icon, buttons and title. Tests that
    // expect a Yes/No question fill messages.answers before clicking, and init clears the list
    // before each slot.
    message_capture messages;
    // Every request handed to the file chooser, in call order; slots check how many there were and
    // the proposed name, filter, folder and save flag.
    QList<file_dialog_request> requests;
    // Cleared in init, so a slot that never sets it sees each dialog cancelled.
    QString answer;  // path the file chooser hands back; empty = cancel
    // The chooser lambda turns this answer into initial_dir joined with file_name, so a slot can
    // accept the proposed name without knowing which folder the window starts in.
    const QString offered = QStringLiteral("<the name offered>");  // an answer: the name box accepted as it is
    // Serves as app_base_path in init, so saves with no other folder land here; it is removed with
    // the fixture.
    QTemporaryDir dir;

    // findChild gives null when no child carries that object name; the helpers below use the
    // result directly, so object names must match the window's widgets.
    QLineEdit* field(const char* name) const { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString label(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // The click runs the handler before returning, so the chooser lambda and any captured messages
    // have run by the next line.
    void click(const char* name) { w->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

    // Types text into a field and presses Enter.
    void enter(const char* name, const QString& text)
    {
        // Focus comes first so that the typed keys and the Return reach this field.
        QLineEdit* e = field(name);
        e->setFocus();
        // Adds to whatever the field already holds; the rows below check the stored value and the
        // text shown after the commit.
        type_text(e, text);
        // Return is the commit path; focus_out_commits covers the other one.
        QTest::keyClick(e, Qt::Key_Return);
    }

private slots:
    // Runs once before all slots; the locale, tracker, message capture and chooser hook stay in
    // place for the whole run.
    void initTestCase()
    {
        // Under the French locale the fields show a comma as decimal point, for example
        // inclination 51.6 shows as "51,6000000000". The right ascension and perigee fields still
        // show a period, as the rows below expect.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        // Capture starts once; each slot sees only its own messages because init and several loops
        // call clear.
        messages.start();
        // The hook is static on orbito_conf and set before any window exists. The lambda captures
        // this, so answer is read at call time and each slot can change it between clicks.
        orbito_conf::set_orb_file_chooser([this](const file_dialog_request& r) {
            requests.append(r);
            return answer == offered ? QDir(r.initial_dir).filePath(r.file_name) : answer;
        });
        // An unusable temporary folder stops the run here, before any slot tries to save into it.
        QVERIFY(dir.isValid());
    }

    void init()
    {
        // Restores the start-up records (a = 7174 km, n = 15 rev/day, e = 0, epoch 2001 day
        // 80.55001) that the expected texts throughout rely on.
        set_model_defaults();
        // Saving uses this as its starting folder; save_proposes_the_name_and_writes_the_record
        // expects initial_dir to equal dir.path().
        app_base_path = dir.path();
        // A running state; slots check that activation or a commit brings it to 1, and that saving
        // or a cancel leaves it at 2.
        g_sim_control.sim_state = 2;
        messages.clear();
        requests.clear();
        answer.clear();
        // cleanup unloaded the previous window, so this loads a new one.
        w = window_instance<orbito_conf>();
        w->show();
        w->activateWindow();
        // Activation stops the simulation and fills the fields and orbit state, so slots start
        // only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void cleanup()
    {
        // Unloading deletes the window; the QPointer then turns null, which the next line checks.
        unload_window<orbito_conf>();
        QVERIFY(w.isNull());
    }

    void load_and_activation_show_the_defaults()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Caractéristiques orbitales"));
        QCOMPARE(w->Onglet_orbite->count(), 2);
        QCOMPARE(w->Onglet_orbite->tabText(0), QStringLiteral("Orbite/Attitude"));
        QCOMPARE(w->Onglet_orbite->tabText(1), QStringLiteral("Environnement"));
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
        // The activation stopped the running simulation and showed the start-up orbit.
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        // Same value, different separator: inclination follows the French locale while right
        // ascension keeps a period.
        QCOMPARE(field("norad_inclinaison")->text(), QStringLiteral("0,0000000000"));
        QCOMPARE(field("norad_ascension")->text(), QStringLiteral("0.0000000000"));
        QCOMPARE(field("norad_moy_mvt")->text(), QStringLiteral("15,0000000000"));
        QCOMPARE(field("norad_an")->text(), QStringLiteral("2001"));
        QCOMPARE(field("norad_jour")->text(), QStringLiteral("80,5500100000"));
        // a is shown with four decimals, where the angles take ten.
        QCOMPARE(field("norad_demi")->text(), QStringLiteral("7174,0000"));
        // e = 0, a = 7174 km: both altitudes 7174 - 6378.137 = 795.863 km.
        QCOMPARE(label("lbl_apogee"), QStringLiteral("795,86300"));
        QCOMPARE(label("lbl_perigee"), QStringLiteral("795,86300"));
        // 1 / 15 day = 96 min.
        QCOMPARE(label("lbl_periode"), QStringLiteral("00  01:36:00"));
        // 1 January 2001 = 51 years after 1950 with 13 leap days = 18628; + 80.55001 - 1.
        QVERIFY(std::fabs(w->epoch_jj() - 18707.55001) < 1e-9);
        // Loading and activation raise no message with the defaults.
        QVERIFY(messages.isEmpty());
        // shot_path decides where the screenshot lands; the image is not compared.
        w->grab().save(shot_path(QStringLiteral("orbito_conf.png")));
    }

    void activation_fills_the_pointing_and_the_orbit_state()
    {
        // The window is unloaded before the records change, so the values set below must be picked
        // up by the next load and activation.
        unload_window<orbito_conf>();
        g_att_point.att_roll_deg = 12.5;
        g_att_point.att_sun_face = 5;
        // A zeroed state means a radius of 7174 km afterwards can only come from the propagation
        // done on activation.
        g_orb_state = orb_state_rec{};
        w = window_instance<orbito_conf>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->findChild<QRadioButton*>(QStringLiteral("opt_att"))->isChecked());
        // A roll of 12.5 deg is shown with two decimals and a comma.
        QCOMPARE(field("txt_attx")->text(), QStringLiteral("12,50"));
        auto* faces = w->findChild<QComboBox*>(QStringLiteral("cmb_pointage"));
        QCOMPARE(faces->count(), 6);
        // Face index 5 selects the combo entry shown as "-Y", the sixth of six.
        QCOMPARE(faces->currentText(), QStringLiteral("-Y"));
        // Circular start-up orbit: the satellite lies a = 7174 km from the Earth's centre, within a e
        // = 7e-4 km since the propagation takes e = 0 as 1e-7.
        const double* p = g_orb_state.orb_pos;
        // The tolerance of 1e-3 km covers the 7e-4 km spread from a e.
        QVERIFY(std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 7174.0) < 1e-3);
        w->grab().save(shot_path(QStringLiteral("orbito_conf_pointing.png")));
    }

    void element_commits_data()
    {
        // A value outside the element's domain is refused with the domain's range message and the element
        // (start-up value) shown again.
        const auto range = [](const char* bounds) {
            // Every range message is this fixed text, a carriage return, 22 spaces, then the
            // domain's bounds.
            return QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") + QString(22, QLatin1Char(' ')) +
                   QString::fromLatin1(bounds);
        };
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Refused: the field falls back to the start-up 0, not to the typed text.
        QTest::newRow("inclination below -180") << "norad_inclinaison" << "-200" << "0,0000000000"
                                                << range("-180 <= Valeur <= 180");
        // The bounds are inclusive: -180 itself is stored.
        QTest::newRow("inclination -180") << "norad_inclinaison" << "-180" << "-180,0000000000" << QString();
        QTest::newRow("inclination locale text") << "norad_inclinaison" << "51,6" << "51,6000000000" << QString();
        // Text that reads as no number is dropped without a message and the old value stays, where
        // letters in the right ascension field read 0.
        QTest::newRow("inclination not a number kept") << "norad_inclinaison" << "abc" << "0,0000000000"
                                                       << QString();
        QTest::newRow("raan plain 12.5") << "norad_ascension" << "12.5" << "12.5000000000" << QString();
        // This field reads a comma as a decimal point too, yet shows the result with a period.
        QTest::newRow("raan 12,5 reads 12.5 as well") << "norad_ascension" << "12,5" << "12.5000000000" << QString();
        QTest::newRow("raan letters read 0") << "norad_ascension" << "xyz" << "0.0000000000" << QString();
        QTest::newRow("raan above 360") << "norad_ascension" << "400" << "0.0000000000" << range("0 <= Valeur <= 360");
        // Blanks inside the number are skipped, giving 270.25.
        QTest::newRow("perigee argument plain") << "norad_argument" << " 2 7 0 . 2 5" << "270.2500000000" << QString();
        QTest::newRow("perigee argument 45,5") << "norad_argument" << "45,5" << "45.5000000000" << QString();
        // A D exponent reads like E: 1.5D2 = 150.
        QTest::newRow("mean anomaly exponent") << "norad_anomalie" << "1.5D2" << "150.0000000000" << QString();
        QTest::newRow("mean anomaly 0,25") << "norad_anomalie" << "0,25" << "0.2500000000" << QString();
        // The fraction of a year is cut off rather than rejected: 2003.7 gives 2003.
        QTest::newRow("year fraction kept below") << "norad_an" << "2003.7" << "2003" << QString();
        // -0.5 rounds down to -1, outside 0..9999, so the start-up 2001 stays.
        QTest::newRow("year -0.5 reads -1") << "norad_an" << "-0.5" << "2001" << range("0 <= Valeur <= 9999");
        // 70000 is past the 16-bit year, yet it gets the same range message rather than wrapping.
        QTest::newRow("year beyond 16 bits") << "norad_an" << "70000" << "2001" << range("0 <= Valeur <= 9999");
        QTest::newRow("day above 366") << "norad_jour" << "400" << "80,5500100000" << range("0 <= Valeur <= 366");
    }

    void element_commits()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        // Set to running before each row, so the check below shows that every commit stops the
        // simulation, whether refused or accepted.
        g_sim_control.sim_state = 2;
        enter(name.toLatin1().constData(), text);
        QCOMPARE(field(name.toLatin1().constData())->text(), shown);
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        if (message.isEmpty()) {
            QVERIFY(messages.isEmpty());
        } else {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().text, message);
            QCOMPARE(messages.first().icon, msg_icon::exclamation);
            // Focus comes back to the refused field only after the message, through the event
            // loop, hence the polling check.
            QTRY_VERIFY(field(name.toLatin1().constData())->hasFocus());
        }
    }

    void eccentricity_of_an_ellipse_only()
    {
        // Typed, then Tab: a value from 0 up to 1 excluded is stored; 1 or more (no ellipse, the satellite
        // would stand still) and a negative value are refused and the previous eccentricity kept.
        const QString range = QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") +
                              QString(22, QLatin1Char(' ')) + QStringLiteral("0 <= Valeur < 1");
        // stored is the expected g_orb eccentricity after Tab; a refused row keeps the previous
        // row's value, so "1" after "0,5" leaves 0.5.
        const struct {
            const char* typed;
            double stored;
            const char* shown;
            bool refused;
        } rows[] = {{"0,5", 0.5, "0,5000000000", false},
                    {"1", 0.5, "0,5000000000", true},
                    {"1,5", 0.5, "0,5000000000", true},
                    {"0,99", 0.99, "0,9900000000", false},
                    {"-0,1", 0.99, "0,9900000000", true},
                    {"0", 0.0, "0,0000000000", false}};
        QLineEdit* e = field("norad_excentricite");
        for (const auto& r : rows) {
            messages.clear();
            e->setFocus();
            QTRY_VERIFY(e->hasFocus());
            // Selecting all makes the typed text replace the previous value.
            e->selectAll();
            QTest::keyClicks(e, QString::fromLatin1(r.typed));
            // Tab commits through focus-out, unlike the Return used by enter.
            QTest::keyClick(e, Qt::Key_Tab);
            // Lets the focus-out handling and any message run before the checks.
            QCoreApplication::processEvents();
            QCOMPARE(g_orb.orb_eccentricity, r.stored);
            QCOMPARE(e->text(), QString::fromLatin1(r.shown));
            if (r.refused) {
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages.first().text, range);
                // After a refusal the focus returns to the eccentricity field.
                QTRY_VERIFY(e->hasFocus());
            } else {
                QVERIFY2(messages.isEmpty(), r.typed);
            }
        }
    }

    void mean_motion_and_semi_major_axis_follow_each_other()
    {
        // One domain for the pair: 3200 <= a <= 300000 km, and the mean motions of those ends.
        const QString n_range = QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") +
                                QString(22, QLatin1Char(' ')) + general_text(orb_dom::mean_motion.vmin) +
                                QStringLiteral(" <= Valeur <= ") + general_text(orb_dom::mean_motion.vmax);
        const QString a_range = QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") +
                                QString(22, QLatin1Char(' ')) + QStringLiteral("3200 <= Valeur <= 300000");
        // n = 20: a = (398601.3 / (2 pi 20 / 86400)^2)^(1/3) = 5733.0028 km.
        enter("norad_moy_mvt", QStringLiteral("20"));
        QCOMPARE(g_orb.orb_mean_motion, 20.0);
        QVERIFY(std::fabs(g_orb.orb_semi_major_axis - 5733.002826566413) < 1e-6);
        // The derived axis shows with four decimals: 5733.002826... becomes "5733,0028".
        QCOMPARE(field("norad_demi")->text(), QStringLiteral("5733,0028"));
        QVERIFY(messages.isEmpty());
        // n = 50 and n = 0.05 (3112 and 311235 km) lie outside: refused, both elements kept.
        for (const char* typed : {"50", "0,05"}) {
            messages.clear();
            enter("norad_moy_mvt", QString::fromLatin1(typed));
            QCOMPARE(g_orb.orb_mean_motion, 20.0);
            QVERIFY(std::fabs(g_orb.orb_semi_major_axis - 5733.002826566413) < 1e-6);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().text, n_range);
        }
        // a = 250000 km: n = sqrt(mu / a^3) 86400 / (2 pi) = 0.0694534 rev/day, below the old typed
        // minimum 0.1 and kept as it is; passing through the mean-motion field changes neither.
        messages.clear();
        enter("norad_demi", QStringLiteral("250000"));
        QCOMPARE(g_orb.orb_semi_major_axis, 250000.0);
        const double n = g_orb.orb_mean_motion;
        // n comes from the axis: sqrt(mu / 250000^3) * 86400 / (2 pi) = 0.0694534 rev/day.
        QVERIFY(std::fabs(n - 0.06945335291742002) < 1e-12);
        field("norad_moy_mvt")->setFocus();
        QTRY_VERIFY(field("norad_moy_mvt")->hasFocus());
        // Tabbing out of the field without typing does not read its shown, rounded text back, so
        // neither the axis nor the mean motion moves.
        QTest::keyClick(field("norad_moy_mvt"), Qt::Key_Tab);
        QTRY_VERIFY(!field("norad_moy_mvt")->hasFocus());
        QCOMPARE(g_orb.orb_semi_major_axis, 250000.0);
        QCOMPARE(g_orb.orb_mean_motion, n);
        QVERIFY(messages.isEmpty());
        // a = 3000 km is refused; the end 300000 km gives the mean motion's own lower end.
        enter("norad_demi", QStringLiteral("3000"));
        QCOMPARE(g_orb.orb_semi_major_axis, 250000.0);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, a_range);
        messages.clear();
        enter("norad_demi", QStringLiteral("300000"));
        // The axis's upper end maps exactly onto the lowest mean motion of the domain.
        QCOMPARE(g_orb.orb_mean_motion, orb_dom::mean_motion.vmin);
        // Perigee altitude 300000 - 6378.137 km.
        QCOMPARE(label("lbl_perigee"), QStringLiteral("293621,86300"));
        QVERIFY(messages.isEmpty());
    }

    void enter_commits_and_keeps_the_focus()
    {
        QLineEdit* e = field("norad_moy_mvt");
        g_sim_control.sim_state = 2;
        // Enter commits, stops the simulation and, unlike Tab, leaves the focus in the field.
        enter("norad_moy_mvt", QStringLiteral("14"));
        QCOMPARE(g_orb.orb_mean_motion, 14.0);
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        QVERIFY(e->hasFocus());
        // 86400 / 14 = 6171.43 s = 1 h 42 min 51 s.
        QCOMPARE(label("lbl_periode"), QStringLiteral("00  01:42:51"));
        // Leaving the field stops the simulation again but commits nothing: a mean motion with more
        // digits than the field shows stays as typed, and so does the axis derived from it.
        enter("norad_moy_mvt", QStringLiteral("14,123456789012345678"));
        const double n = g_orb.orb_mean_motion;
        const double a = g_orb.orb_semi_major_axis;
        // The value is stored at full precision, while the field shows only ten decimals.
        QCOMPARE(n, 14.123456789012345678);
        QCOMPARE(e->text(), QStringLiteral("14,1234567890"));
        g_sim_control.sim_state = 2;
        // Return again on unchanged text stops the simulation, but the shown "14,1234567890" is
        // not stored over the full value.
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        g_sim_control.sim_state = 2;
        // Focus moving away also stops the simulation, again without re-reading the rounded text.
        field("norad_demi")->setFocus();
        QTRY_COMPARE(g_sim_control.sim_state, int16_t(1));
        QCOMPARE(g_orb.orb_mean_motion, n);
        QCOMPARE(g_orb.orb_semi_major_axis, a);
    }

    void focus_out_commits()
    {
        QLineEdit* e = field("norad_inclinaison");
        e->setFocus();
        // Typed without Enter: only the focus change below commits it.
        type_text(e, QStringLiteral("98,7"));
        field("norad_excentricite")->setFocus();
        // Focus-out is handled through the event loop, so the stored value is polled.
        QTRY_COMPARE(g_orb.orb_inclination, 98.7);
        QCOMPARE(e->text(), QStringLiteral("98,7000000000"));
    }

    void save_proposes_the_name_and_writes_the_record()
    {
        // The blanks around the name are trimmed when the save proposes "leo.orb".
        field("orbite_nom")->setText(QStringLiteral("  leo  "));
        answer = dir.filePath(QStringLiteral("leo1.orb"));
        // A name and a reserved value that no field shows; the file image below must still carry
        // them.
        std::memcpy(g_orb.orb_name, "NAME", 4);
        g_orb.orb_reserved[2] = 7.5;
        g_sim_control.sim_state = 2;
        click("orb_enre");
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].save);
        QCOMPARE(requests[0].file_name, QStringLiteral("leo.orb"));
        QCOMPARE(requests[0].filter, QStringLiteral("Orbites Veskan (*.orb)|*.orb"));
        QCOMPARE(requests[0].initial_dir, dir.path());
        QVERIFY(requests[0].title.isEmpty());
        QCOMPARE(requests[0].flags, 0);
        // The name box takes the bare name of the file actually chosen (leo1), not the name that
        // was typed.
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("leo1"));
        // The first 114 bytes of the file must equal the record image built from g_orb.
        QCOMPARE(read_bytes(answer).left(114), orb_record_image(g_orb));
        // Unlike a commit or an open, saving leaves the simulation running.
        QCOMPARE(g_sim_control.sim_state, int16_t(2));  // saving leaves the state
        QVERIFY(messages.isEmpty());
    }

    void a_name_without_extension_takes_orb()
    {
        // A name chosen without an extension.
        answer = dir.filePath(QStringLiteral("leo2"));
        click("orb_enre");
        // Nothing is written under the bare name; ".orb" is appended to it.
        QVERIFY(!QFile::exists(answer));
        QCOMPARE(read_bytes(dir.filePath(QStringLiteral("leo2.orb"))).left(114), orb_record_image(g_orb));
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("leo2"));
        QVERIFY(messages.isEmpty());
    }

    void save_names_folder_and_refusals()
    {
        // A name takes ".orb" unless it ends with it, in any case; the orbit's name shows the file's name
        // without that extension, so that the next save, which starts in the folder of the file saved last,
        // offers the same file again. A folder or a file larger than any orbit file (5 MiB) is refused with
        // its reason, before any question, and stays as it was.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("orbites/dossier.orb")));
        const QString folder = dir.filePath(QStringLiteral("orbites"));
        // Exactly 5 MiB, and already refused as too large.
        const QByteArray big(5 * 1024 * 1024, 'x');
        QVERIFY(write_bytes(folder + QStringLiteral("/gros.orb"), big));
        const struct {
            const char* typed;
            const char* written;  // empty: refused
            const char* reason;
            const char* shown;  // the orbit's name after the save
        } rows[] = {
            {"mission.v2", "mission.v2.orb", "", "mission.v2"},
            {"a.ORB", "a.ORB", "", "a"},
            {"dossier.orb", "", " n'est pas un fichier ordinaire.", ""},
            {"gros.orb", "", " est trop grand pour ce type de fichier.", ""},
        };
        for (const auto& r : rows) {
            messages.clear();
            requests.clear();
            answer = folder + QLatin1Char('/') + QString::fromLatin1(r.typed);
            click("orb_enre");
            QCOMPARE(requests.size(), 1);
            // An empty written entry marks a refused row: one critical message with the native
            // path and the reason, then the next row.
            if (r.written[0] == '\0') {
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages[0].text, QDir::toNativeSeparators(answer) + QString::fromLatin1(r.reason));
                QCOMPARE(messages[0].icon, msg_icon::critical);
                continue;
            }
            QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
            QCOMPARE(read_bytes(folder + QLatin1Char('/') + QString::fromLatin1(r.written)).left(114),
                     orb_record_image(g_orb));
            QCOMPARE(field("orbite_nom")->text(), QString::fromLatin1(r.shown));
            // A cancelled second save still shows where it would start: the folder of the last
            // file saved and that file's name, so "a.ORB" is offered again as "a.ORB".
            answer.clear();
            click("orb_enre");
            QCOMPARE(requests.value(1).initial_dir, folder);
            QCOMPARE(requests.value(1).file_name, QString::fromLatin1(r.written));
        }
        // The refused targets stay exactly as they were.
        QCOMPARE(QFileInfo(folder + QStringLiteral("/gros.orb")).size(), big.size());
        QVERIFY(QFileInfo(folder + QStringLiteral("/dossier.orb")).isDir());
        // Only three files: the two saves and the big file, with no "a.ORB.orb" or
        // "dossier.orb.orb" beside them.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("a.ORB"), QStringLiteral("gros.orb"), QStringLiteral("mission.v2.orb")}));
    }

    void a_file_named_in_capitals_is_saved_again_data()
    {
        QTest::addColumn<QString>("choice");  // the dialog's answer, in the file's folder
        // Takes the proposed name as it is; the lambda turns it into folder/LEO.ORB.
        QTest::newRow("name offered") << offered;
        // Typed without an extension, it must still reach the existing LEO.ORB rather than make
        // LEO.orb.
        QTest::newRow("name typed without extension") << QStringLiteral("LEO");
    }

    void a_file_named_in_capitals_is_saved_again()
    {
        // An orbit file made on another system, named with its extension in capitals, is opened, changed
        // and saved twice: each save replaces that one file after the question, no second file appears
        // beside it, and the orbit's name stays "LEO".
        QFETCH(QString, choice);
        // A folder of its own, so the listing below can require exactly one entry.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("LEO.ORB"));
        QVERIFY(QFile::copy(QStringLiteral(VESKAN_TEST_DATA "/leo.orb"), file));
        answer = file;
        // Opening sets the name box to the file's bare name, LEO.
        click("orb_ouvr");
        QVERIFY(messages.isEmpty());
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("LEO"));
        for (const char* inclination : {"51,6", "97,4"}) {
            enter("norad_inclinaison", QString::fromLatin1(inclination));
            messages.clear();
            requests.clear();
            // Yes to the replace question that each save raises.
            messages.answers = {msg_result::yes};
            answer = choice == offered ? offered : folder.filePath(choice);
            click("orb_enre");
            QCOMPARE(requests.size(), 1);
            // The proposal keeps the capitals of the file that was opened.
            QCOMPARE(requests[0].file_name, QStringLiteral("LEO.ORB"));
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text,
                     QDir::toNativeSeparators(file) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"));
            // Hidden entries count too: no second file and no leftover file beside LEO.ORB.
            QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("LEO.ORB")});
            QCOMPARE(read_bytes(file).left(114), orb_record_image(g_orb));
            // The stored inclination is the French-locale reading of the typed text.
            QCOMPARE(g_orb.orb_inclination, QLocale().toDouble(QString::fromLatin1(inclination)));
            QCOMPARE(field("orbite_nom")->text(), QStringLiteral("LEO"));
        }
    }

    void saving_onto_an_existing_file_asks_first_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Non") << false;
        QTest::newRow("Oui") << true;
    }

    void saving_onto_an_existing_file_asks_first()
    {
        // "exist" typed without its extension names exist.orb, which is there: the question of the
        // results exports, under the program's title (the dialog has none of its own).
        QFETCH(bool, yes);
        const QString target = dir.filePath(QStringLiteral("exist.orb"));
        // Old content that differs from any record, so the check below shows whether the file was
        // replaced.
        QVERIFY(write_bytes(target, "ancien"));
        messages.answers = {yes ? msg_result::yes : msg_result::no};
        // The name comes back without its extension; ".orb" is added, and the result exists.
        answer = dir.filePath(QStringLiteral("exist"));
        click("orb_enre");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QDir::toNativeSeparators(target) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"));
        QCOMPARE(messages[0].icon, msg_icon::exclamation);
        QCOMPARE(messages[0].buttons, msg_buttons::yes_no);
        QCOMPARE(messages[0].title, QStringLiteral("VESKAN"));
        if (yes) {
            QCOMPARE(read_bytes(target).left(114), orb_record_image(g_orb));
            QCOMPARE(field("orbite_nom")->text(), QStringLiteral("exist"));
        } else {
            // After No the file keeps its bytes and the name box keeps "sans_nom".
            QCOMPARE(read_bytes(target), QByteArray("ancien"));
            QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
        }
        // Removed so that the next data row finds the same starting state.
        QVERIFY(QFile::remove(target));
    }

    void cancelled_dialogs_change_nothing()
    {
        const QByteArray before = orb_record_image(g_orb);
        g_sim_control.sim_state = 2;
        // answer is empty after init, so both dialogs come back cancelled.
        click("orb_enre");
        click("orb_ouvr");
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests[1].save);
        // Opening proposes "*.orb" with its own filter text, unlike the save.
        QCOMPARE(requests[1].file_name, QStringLiteral("*.orb"));
        QCOMPARE(requests[1].filter, QStringLiteral("Orbites (*.orb)|*.orb"));
        QCOMPARE(orb_record_image(g_orb), before);
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
        // Even a cancelled open leaves the simulation running.
        QCOMPARE(g_sim_control.sim_state, int16_t(2));
        QVERIFY(messages.isEmpty());
    }

    void failed_save_is_reported()
    {
        // The folder does not exist, so the write fails.
        answer = dir.filePath(QStringLiteral("no-such-folder/x.orb"));
        click("orb_enre");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].icon, msg_icon::critical);
        QCOMPARE(messages[0].title, QStringLiteral("VESKAN"));
        QVERIFY(!messages[0].text.isEmpty());
        // A failed save leaves the name box as it was.
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
    }

    void save_cut_short_keeps_the_old_file_and_the_name()
    {
        // Files may grow to 60 bytes only: the 128-byte record cannot be written whole. The old file
        // keeps its bytes, the file and why are shown in French (EFBIG) and the name box is unchanged.
        answer = dir.filePath(QStringLiteral("plein.orb"));
        QVERIFY(write_bytes(answer, "ancien"));
        messages.answers = {msg_result::yes};  // replace the file
        {
            // Applies only inside this block; the size limit is lifted when limit goes out of
            // scope.
            file_size_limit limit(60);
            // When the limit cannot be set, the rest of this slot would not prove anything.
            QVERIFY(limit.set);
            click("orb_enre");
        }
        // The first message is the replace question (answered yes) and the second is the write
        // error.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].icon, msg_icon::critical);
        QCOMPARE(messages[1].text,
                 QDir::toNativeSeparators(answer) + QStringLiteral(" : le fichier dépasse la taille permise."));
        QCOMPARE(read_bytes(answer), QByteArray("ancien"));
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
        // Exactly one file matches plein.orb*, so no partial or temporary copy is left behind.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("plein.orb*")}, QDir::Files | QDir::Hidden).size(), 1);
    }

    void open_shows_the_file_and_stops()
    {
        // A test data file whose record holds the values checked below.
        answer = QStringLiteral(VESKAN_TEST_DATA "/leo.orb");
        g_sim_control.sim_state = 2;
        click("orb_ouvr");
        QVERIFY(messages.isEmpty());
        QCOMPARE(QByteArray(g_orb.orb_name, 8), QByteArray("LEO-TEST"));
        QCOMPARE(g_orb.orb_reserved[2], 3.0);
        // The name box takes the file's bare name "leo", not the record's own eight-byte name.
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("leo"));
        QCOMPARE(field("norad_inclinaison")->text(), QStringLiteral("98,0000000000"));
        QCOMPARE(field("norad_ascension")->text(), QStringLiteral("10.5000000000"));
        QCOMPARE(field("norad_an")->text(), QStringLiteral("2002"));
        QCOMPARE(field("norad_demi")->text(), QStringLiteral("7000,0000"));
        // Opening stops a running simulation.
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        // 1 January 2002 = 18993; day 88.5 adds 87.5.
        QVERIFY(std::fabs(w->epoch_jj() - 19080.5) < 1e-9);
    }

    void short_or_foreign_file_is_refused()
    {
        const QByteArray before = orb_record_image(g_orb);
        // A short file and a file of another kind are both refused with the same unreadable-file
        // message.
        for (const char* name : {"/short.orb", "/defaults.pwr"}) {
            messages.clear();
            answer = QStringLiteral(VESKAN_TEST_DATA) + QString::fromLatin1(name);
            click("orb_ouvr");
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].icon, msg_icon::critical);
            QVERIFY(messages[0].text.startsWith(QStringLiteral("Fichier d'orbite illisible")));
            // The record stays byte for byte as it was before each attempt.
            QCOMPARE(orb_record_image(g_orb), before);
            QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
        }
    }

    void elements_outside_their_domains_from_a_file_are_refused()
    {
        // A semi-major axis of 0, an eccentricity of 1, a mean motion of 0: each file is refused with
        // the orbit file's message and its path, the elements and the name stay.
        const QByteArray before = orb_record_image(g_orb);
        const QString name_before = field("orbite_nom")->text();
        for (int k = 0; k < 3; ++k) {
            // A copy of the current record with a single element set outside its domain.
            orb_rec r = g_orb;
            (k == 0 ? r.orb_semi_major_axis : k == 1 ? r.orb_eccentricity : r.orb_mean_motion) =
                k == 1 ? 1.0 : 0.0;
            answer = dir.filePath(QStringLiteral("hors%1.orb").arg(k));
            QFile f(answer);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(orb_record_image(r));
            f.close();
            messages.clear();
            click("orb_ouvr");
            QCOMPARE(messages.size(), 1);
            // This message carries the path exactly as answered, where the save messages use
            // native separators.
            QCOMPARE(messages[0].text, QStringLiteral("Fichier d'orbite illisible ou format non valable :\r") + answer);
            QCOMPARE(orb_record_image(g_orb), before);
            QCOMPARE(field("orbite_nom")->text(), name_before);
        }
        messages.clear();

        // The highest eccentricity the field takes, saved, opens again.
        enter("norad_excentricite", QStringLiteral("0,9999999999"));
        QVERIFY(messages.isEmpty());
        QCOMPARE(g_orb.orb_eccentricity, 0.9999999999);
        const QByteArray typed = orb_record_image(g_orb);
        answer = dir.filePath(QStringLiteral("ouverte.orb"));
        click("orb_enre");
        // Changed in memory, so a matching image after the open shows that the value came from the
        // file.
        g_orb.orb_eccentricity = 0.5;
        click("orb_ouvr");
        QVERIFY(messages.isEmpty());
        QCOMPARE(orb_record_image(g_orb), typed);
    }

    void bare_file_name_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder and extension") << "C:\\data\\leo.orb" << "leo";
        QTest::newRow("two dots") << "C:\\data\\leo.old.orb" << "leo.old";
        // A name that is only a dot and an extension keeps its dot.
        QTest::newRow("leading dot only") << ".orb" << ".orb";
        QTest::newRow("no dot") << "C:\\o\\leo1" << "leo1";
        QTest::newRow("blanks") << "  C:\\o\\leo1.orb  " << "leo1";
        // Blanks only give an empty name.
        QTest::newRow("empty") << "   " << "";
        // A trailing separator is not stripped: the result is "data\".
        QTest::newRow("trailing separator stays") << "C:\\data\\" << "data\\";
        // Slashes separate folders too; the dot in "x.y" is not taken as an extension.
        QTest::newRow("slash folders") << "/tmp/x.y/leo2.orb" << "leo2";
    }

    void bare_file_name()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // Static, so no window state is involved.
        QCOMPARE(orbito_conf::extrait_nom_fichier(path), name);
    }

    void menu_commands_open_the_window_on_their_tab()
    {
        menu* m = window_instance<menu>();
        // This menu command shows the orbit window on its second tab.
        m->mn_conf_pow_rad_Click();
        // The fixture's window is reused; no second one is created.
        QCOMPARE(existing_window<orbito_conf>(), w.data());
        QCOMPARE(w->Onglet_orbite->currentIndex(), 1);
        // Text that a reload would reset to "sans_nom"; the check at the end shows it stays.
        field("orbite_nom")->setText(QStringLiteral("kept"));
        m->mn_sim_car_Click();
        QCOMPARE(w->Onglet_orbite->currentIndex(), 0);
        m->mn_conf_pow_rad_Click();  // switches the tab of the open window without reloading it
        QCOMPARE(w->Onglet_orbite->currentIndex(), 1);
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("kept"));
        // Only the menu is unloaded; cleanup unloads the orbit window.
        unload_window<menu>();
    }

    void quit_unloads_and_reopening_loads_anew()
    {
        field("orbite_nom")->setText(QStringLiteral("abc"));
        // Set directly in the record, so the reopened window must read it from g_orb.
        g_orb.orb_inclination = 12.0;
        click("orb_quit");
        // The window goes away through the event loop, so the pointer is polled.
        QTRY_VERIFY(w.isNull());
        QCOMPARE(g_orb.orb_inclination, 12.0);
        w = window_instance<orbito_conf>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The name box is not kept between loads, while the elements come from g_orb.
        QCOMPARE(field("orbite_nom")->text(), QStringLiteral("sans_nom"));
        QCOMPARE(field("norad_inclinaison")->text(), QStringLiteral("12,0000000000"));
    }
};

// QTEST_MAIN builds the application and runs the private slots in the order they are declared. The
// moc include is needed because the Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(orbito_conf_uitest)
#include "orbito_conf_uitest.moc"
