// Project commands of the main window: save, save under a name and open for the energy and
// attitude projects, with the file dialog answered by the test, the frame captions, the clock
// controls and the power configuration window brought up to date after an energy project is opened.
// The test functions run in order on the one main window of the program.

#include "attitude/att_file.h"
#include "attitude/att_records.h"
#include "common/message.h"
#include "common/sim_control.h"
#include "common/utilitaires.h"
#include "common/window_registry_gui.h"
#include "power/power_records.h"
#include "power_conf/power_conf_window.h"
#include "shell/menu_window.h"
#include "shell/project_commands_gui.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/message_capture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <cstring>

namespace {

QList<file_dialog_request> requests;  // the dialogs the commands asked for
QStringList choices;                   // the answers given in order; empty string = cancel
int end_calls = 0;                     // times the program was ended

const QString offered = QStringLiteral("<the name offered>");  // a choice: the name box accepted as it is

QString answer(const file_dialog_request& r)
{
    requests.append(r);
    const QString choice = choices.isEmpty() ? QString() : choices.takeFirst();
    return choice == offered ? QDir(r.initial_dir).filePath(r.file_name) : choice;
}

// The picker text of a day count: "dd/mm/yyyy hh:mm:ss" of its calendar record (seconds truncated).
QString picker_text(double jj)
{
    date_rec r;
    conv_jj_to_date(jj, r);
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", r.day, r.month, r.year, r.hour, r.minute, r.second);
}

const QString pow_filter = QStringLiteral("Fichiers  Configuration (*.pwr)|*.pwr|All Files (*)|*");
const QString att_filter = QStringLiteral("Fichiers  Configuration (*.att)|*.att|All Files (*)|*");

// A project save that could not write: the writer's words, then the file and why.
QString write_error(const QString& file, const char* why)
{
    return QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!\r") +
           QDir::toNativeSeparators(file) + QStringLiteral(" : ") + QString::fromUtf8(why) + QLatin1Char('.');
}

}  // namespace

class project_commands_uitest : public QObject {
    Q_OBJECT

private:
    menu* main_ = nullptr;
    QTemporaryDir dir_;
    message_capture messages;  // answers to Yes/No/Cancel questions given in order

    QAction* item(const char* name) { return main_->findChild<QAction*>(QString::fromLatin1(name)); }
    QAction* button(QToolBar* bar, const char* key) { return bar->findChild<QAction*>(QString::fromLatin1(key)); }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // Ends the program by "Quitter" or by closing the main window; true when the program ended.
    bool end_by(bool by_quit)
    {
        if (by_quit) {
            item("mn_fichier_quit")->trigger();
        } else {
            main_->close();
        }
        return end_calls > 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        messages.answered_kind = msg_buttons::yes_no_cancel;
        messages.start();
        set_file_chooser(answer);
        menu::set_end_program([] { ++end_calls; });
        main_ = window_instance<menu>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        app_base_path = dir_.path();
    }

    void init()
    {
        messages.answered_kind = msg_buttons::yes_no_cancel;
        messages.clear();
        requests.clear();
        choices.clear();
        messages.answers.clear();
        end_calls = 0;
    }

    void save_without_a_name_asks_and_cancel_writes_nothing()
    {
        QVERIFY(pow_file_name.isEmpty());
        item("mn_fichier_enreg")->trigger();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].save);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).size(), 0);
        QVERIFY(pow_file_name.isEmpty());
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (sans_nom)"));
        QVERIFY(messages.isEmpty());
    }

    void energy_save_as_names_the_frame()
    {
        choices = {path("essai.pwr")};
        item("mn_fichier_enregsous")->trigger();
        QCOMPARE(requests.size(), 1);
        const file_dialog_request& r = requests[0];
        QVERIFY(r.save);
        QCOMPARE(r.title, QStringLiteral("Enregistrer la configuration du système énergie"));
        QCOMPARE(r.filter, pow_filter);
        QCOMPARE(r.flags, 4);
        QCOMPARE(r.initial_dir, app_base_path);
        QCOMPARE(r.file_name, QString());
        QCOMPARE(read_bytes(path("essai.pwr")).count("\r\n"), 279);
        QCOMPARE(pow_file_name, path("essai.pwr"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (essai)"));

        // The next save under a name offers the file's name.
        choices = {QString()};
        item("mn_fichier_enregsous")->trigger();
        QCOMPARE(requests[1].file_name, QStringLiteral("essai.pwr"));
        QCOMPARE(pow_file_name, path("essai.pwr"));
    }

    void save_writes_the_remembered_file_without_a_dialog()
    {
        g_cel.cel_isc = 0.61f;
        button(main_->Toolbar_power, "save")->trigger();
        QVERIFY(requests.isEmpty());
        QVERIFY(read_bytes(path("essai.pwr")).contains(" 0.61          Isc\r\n"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (essai)"));
        g_cel.cel_isc = 0.53f;
        item("mn_fichier_enreg")->trigger();
        QVERIFY(read_bytes(path("essai.pwr")).contains(" 0.53          Isc\r\n"));
    }

    void save_as_names_files_and_captions()
    {
        // A name takes the kind's extension unless it ends with it, in any case; the caption shows the
        // file's name without that extension, never cut. A folder or a file larger than any project (5 MiB)
        // is refused with its reason before any question; the name, caption and file stay. Both kinds alike.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("projets/dossier.pwr")));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("projets/dossier.att")));
        const QByteArray big(5 * 1024 * 1024, 'x');
        QVERIFY(write_bytes(path("projets/gros.pwr"), big));
        QVERIFY(write_bytes(path("projets/gros.att"), big));
        struct kind {
            const char* save_as;
            QString& name;
            QGroupBox* frame;
            QString prefix;
            QString ext;
        };
        const kind kinds[] = {
            {"mn_fichier_enregsous", pow_file_name, main_->frm_power, QStringLiteral("Energie ("), QStringLiteral(".pwr")},
            {"mn_attfich_enregsous", att_file_name, main_->frm_att, QStringLiteral("Contrôle d'attitude ("),
             QStringLiteral(".att")},
        };
        struct row {
            QString typed;    // the name chosen in the dialog, in the folder "projets"
            QString written;  // the file written ("%1": the kind's extension); empty: refused
            QString shown;    // the caption's name, or the refusal's message after the path
        };
        const row rows[] = {
            {QStringLiteral("mission.v2"), QStringLiteral("mission.v2%1"), QStringLiteral("mission.v2")},
            {QStringLiteral("x.y"), QStringLiteral("x.y%1"), QStringLiteral("x.y")},
            {QStringLiteral("essai3"), QStringLiteral("essai3%1"), QStringLiteral("essai3")},
            {QStringLiteral("a%1"), QStringLiteral("a%1"), QStringLiteral("a")},  // the extension in upper case
            {QStringLiteral("dossier%1"), QString(), QStringLiteral(" n'est pas un fichier ordinaire.")},
            {QStringLiteral("gros%1"), QString(), QStringLiteral(" est trop grand pour ce type de fichier.")},
        };
        for (const kind& k : kinds) {
            const QString name_before = k.name;
            const QString caption_before = k.frame->title();
            for (const row& r : rows) {
                const QString ext = r.typed == QLatin1String("a%1") ? k.ext.toUpper() : k.ext;
                const QString chosen = path("projets/") + r.typed.arg(ext);
                const QString where = QString::fromLatin1(k.save_as) + QLatin1Char(' ') + chosen;
                messages.clear();
                requests.clear();
                choices = {chosen};
                const QString name = k.name;
                const QString caption = k.frame->title();
                item(k.save_as)->trigger();
                if (r.written.isEmpty()) {
                    QVERIFY2(messages.size() == 1, qPrintable(where));
                    QCOMPARE(messages[0].text, QDir::toNativeSeparators(chosen) + r.shown);
                    QCOMPARE(messages[0].icon, msg_icon::critical);
                    QCOMPARE(k.name, name);
                    QCOMPARE(k.frame->title(), caption);
                    QVERIFY(QFileInfo(path("projets/gros") + k.ext).size() == big.size());
                    continue;
                }
                const QString written = path("projets/") + r.written.arg(ext);
                QVERIFY2(messages.isEmpty(), qPrintable(where + QStringLiteral(": ") + messages.value(0).text));
                QVERIFY2(QFileInfo(written).isFile(), qPrintable(where));
                QCOMPARE(k.name, written);
                QCOMPARE(k.frame->title(), k.prefix + r.shown + QLatin1Char(')'));
                // The next dialog starts in the project's folder and offers its file's name.
                choices = {QString()};
                item(k.save_as)->trigger();
                QCOMPARE(requests.size(), 2);
                QCOMPARE(requests[1].initial_dir, QFileInfo(written).absolutePath());
                QCOMPARE(requests[1].file_name, QFileInfo(written).fileName());
            }
            // Only the files of the accepted names were written in the folder.
            QStringList expected{QStringLiteral("a") + k.ext.toUpper(), QStringLiteral("essai3") + k.ext,
                                 QStringLiteral("gros") + k.ext, QStringLiteral("mission.v2") + k.ext,
                                 QStringLiteral("x.y") + k.ext};
            QStringList listed = QDir(path("projets")).entryList({QStringLiteral("*") + k.ext}, QDir::Files);
            listed.sort(Qt::CaseInsensitive);
            expected.sort(Qt::CaseInsensitive);
            QCOMPARE(listed, expected);
            k.name = name_before;
            k.frame->setTitle(caption_before);
        }
        // "Enregistrer" after a save under the name "x.y" (replacing x.y.pwr) writes x.y.pwr, the file the
        // caption names.
        messages.answered_kind = msg_buttons::yes_no;
        messages.answers = {msg_result::yes};
        choices = {path("projets/x.y")};
        item("mn_fichier_enregsous")->trigger();
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (x.y)"));
        g_cel.cel_isc = 0.61f;
        requests.clear();
        item("mn_fichier_enreg")->trigger();
        QVERIFY(requests.isEmpty());
        QVERIFY(read_bytes(path("projets/x.y.pwr")).contains(" 0.61          Isc\r\n"));
        g_cel.cel_isc = 0.53f;
        QVERIFY(main_->mn_fichier_enreg_Click());
        // The open dialog starts there too.
        choices = {QString()};
        requests.clear();
        item("mn_fichier_ouvrir")->trigger();
        QCOMPARE(requests.value(0).initial_dir, path("projets"));

        // "Enregistrer" to a remembered name that has become a folder or too large a file: refused with
        // its reason.
        for (const char* target : {"projets/dossier.pwr", "projets/gros.pwr"}) {
            messages.clear();
            pow_file_name = path(target);
            QVERIFY(!main_->mn_fichier_enreg_Click());
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0].text.startsWith(QDir::toNativeSeparators(path(target)) + QLatin1Char(' ')));
        }
        pow_file_name = path("essai.pwr");
        main_->frm_power->setTitle(QStringLiteral("Energie (essai)"));
        QVERIFY(QDir(path("projets")).removeRecursively());
    }

    void save_as_onto_an_existing_file_asks_first_data()
    {
        QTest::addColumn<bool>("energy");
        QTest::addColumn<bool>("yes");
        QTest::newRow("energy, Non") << true << false;
        QTest::newRow("energy, Oui") << true << true;
        QTest::newRow("attitude, Non") << false << false;
        QTest::newRow("attitude, Oui") << false << true;
    }

    void save_as_onto_an_existing_file_asks_first()
    {
        // The question of the results exports, titled as the dialog; "Non" writes nothing and keeps the
        // project's name and caption, "Oui" replaces the file.
        QFETCH(bool, energy);
        QFETCH(bool, yes);
        const QString target = path(energy ? "ancien.pwr" : "ancien.att");
        QVERIFY(write_bytes(target, "ancien\r\n"));
        QString& name = energy ? pow_file_name : att_file_name;
        QGroupBox* frame = energy ? main_->frm_power : main_->frm_att;
        const QString name_before = name;
        const QString caption_before = frame->title();
        messages.answered_kind = msg_buttons::yes_no;
        messages.answers = {yes ? msg_result::yes : msg_result::no};
        choices = {target};
        item(energy ? "mn_fichier_enregsous" : "mn_attfich_enregsous")->trigger();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QDir::toNativeSeparators(target) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"));
        QCOMPARE(messages[0].icon, msg_icon::exclamation);
        QCOMPARE(messages[0].buttons, msg_buttons::yes_no);
        QCOMPARE(messages[0].title, requests[0].title);
        if (yes) {
            if (energy) {
                QCOMPARE(read_bytes(target).count("\r\n"), 279);
            } else {
                QCOMPARE(read_bytes(target).size(), 820);
            }
            QCOMPARE(name, target);
            QCOMPARE(frame->title(), (energy ? QStringLiteral("Energie (") : QStringLiteral("Contrôle d'attitude (")) +
                                         QStringLiteral("ancien)"));
            name = name_before;
            frame->setTitle(caption_before);
        } else {
            QCOMPARE(read_bytes(target), QByteArray("ancien\r\n"));
            QCOMPARE(name, name_before);
            QCOMPARE(frame->title(), caption_before);
        }
        QVERIFY(QFile::remove(target));
    }

    void a_file_named_in_capitals_is_saved_again_data()
    {
        // How the user saves the opened file again: "Enregistrer sous" accepting the name offered, or
        // typing the name without its extension; "Enregistrer".
        QTest::addColumn<bool>("energy");
        QTest::addColumn<QString>("choice");  // the dialog's answer; empty: no dialog ("Enregistrer")
        for (const bool energy : {true, false}) {
            const QString kind = energy ? QStringLiteral("MISSION.PWR, ") : QStringLiteral("X.ATT, ");
            QTest::newRow(qPrintable(kind + QStringLiteral("name offered"))) << energy << offered;
            QTest::newRow(qPrintable(kind + QStringLiteral("name typed without extension")))
                << energy << (energy ? QStringLiteral("MISSION") : QStringLiteral("X"));
            QTest::newRow(qPrintable(kind + QStringLiteral("Enregistrer"))) << energy << QString();
        }
    }

    void a_file_named_in_capitals_is_saved_again()
    {
        // A project made on another system, named with its extension in capitals, is opened, changed and
        // saved again: the one file is replaced (after the question, for a save under a name), no second
        // file appears beside it, and the project keeps that file and its caption.
        QFETCH(bool, energy);
        QFETCH(QString, choice);
        const QString name = energy ? QStringLiteral("MISSION.PWR") : QStringLiteral("X.ATT");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(VESKAN_TEST_DATA) + (energy ? "/defaults.pwr" : "/defaults.att"), file));
        QString& remembered = energy ? pow_file_name : att_file_name;
        QGroupBox* frame = energy ? main_->frm_power : main_->frm_att;
        const QString name_before = remembered;
        const QString caption_before = frame->title();
        const QString caption = (energy ? QStringLiteral("Energie (") : QStringLiteral("Contrôle d'attitude (")) +
                                name.chopped(4) + QLatin1Char(')');

        choices = {file};
        item(energy ? "mn_fichier_ouvrir" : "mn_attfich_ouvrir")->trigger();
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
        QCOMPARE(remembered, file);
        const QByteArray opened = read_bytes(file);
        const double mass = g_att.att_mass_body;
        g_cel.cel_isc = 0.61f;
        g_att.att_mass_body = 12.5;

        requests.clear();
        messages.answered_kind = msg_buttons::yes_no;
        messages.answers = {msg_result::yes};
        if (choice.isEmpty()) {
            item(energy ? "mn_fichier_enreg" : "mn_attfich_enreg")->trigger();
            QVERIFY(requests.isEmpty());
            QVERIFY(messages.isEmpty());
        } else {
            choices = {choice == offered ? offered : folder.filePath(choice)};
            item(energy ? "mn_fichier_enregsous" : "mn_attfich_enregsous")->trigger();
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests[0].file_name, name);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text,
                     QDir::toNativeSeparators(file) + QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?"));
        }
        g_cel.cel_isc = 0.53f;
        g_att.att_mass_body = mass;

        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
        const QByteArray saved = read_bytes(file);
        QVERIFY(saved != opened);
        if (energy) {
            QVERIFY(saved.contains(" 0.61          Isc\r\n"));
        } else {
            g_att.att_mass_body = 12.5;
            QCOMPARE(saved, att_record_image());
            g_att.att_mass_body = mass;
        }
        QCOMPARE(remembered, file);
        QCOMPARE(frame->title(), caption);
        remembered = name_before;
        frame->setTitle(caption_before);
    }

    void long_names_show_whole_in_the_captions_data()
    {
        // Names of 25 to 60 characters, the versions that tell them apart at their ends.
        QTest::addColumn<bool>("energy");
        QTest::addColumn<QString>("name");
        const char* const names[] = {
            "cubesat-3U-sso-550km-v12a",                                     // 25
            "geo-20kW-100V-2x40m2-eclipse-v3",                               // 31
            "geo-20kW-100V-2x40m2-eclipse-v3-panneaux-deploy",               // 47
            "MISSION-GEO-20kW-100V-2x40m2-ECLIPSE-v3-PANNEAUX-DEPLOYES-re",  // 60
        };
        for (const bool energy : {true, false}) {
            for (const char* name : names) {
                QTest::newRow(qPrintable((energy ? QStringLiteral("energy, ") : QStringLiteral("attitude, ")) +
                                         QString::number(std::strlen(name)) + QStringLiteral(" characters")))
                    << energy << QString::fromLatin1(name);
            }
        }
    }

    void long_names_show_whole_in_the_captions()
    {
        // Saved under a long name, a project's frame shows its whole caption, closing parenthesis
        // included: the caption's printed width, from where the style puts it, lies within the frame; the
        // frames of the strip do not overlap and stay within the window.
        QFETCH(bool, energy);
        QFETCH(QString, name);
        QString& remembered = energy ? pow_file_name : att_file_name;
        QGroupBox* frame = energy ? main_->frm_power : main_->frm_att;
        const QString name_before = remembered;
        const QString caption_before = frame->title();
        choices = {dir_.filePath(name + (energy ? QStringLiteral(".pwr") : QStringLiteral(".att")))};
        item(energy ? "mn_fichier_enregsous" : "mn_attfich_enregsous")->trigger();
        QVERIFY(messages.isEmpty());
        const QString caption =
            (energy ? QStringLiteral("Energie (") : QStringLiteral("Contrôle d'attitude (")) + name + QLatin1Char(')');
        QCOMPARE(frame->title(), caption);
        const auto caption_shown = [frame, &caption] {
            QStyleOptionGroupBox opt;
            opt.initFrom(frame);
            opt.text = caption;
            opt.lineWidth = 1;
            opt.textAlignment = frame->alignment();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label =
                frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
            const QRect shown = label.intersected(frame->rect());
            const int need = frame->fontMetrics().horizontalAdvance(caption);
            return shown.left() <= label.left() && shown.right() + 1 >= label.left() + need;
        };
        QTRY_VERIFY2(caption_shown(), qPrintable(caption));
        const QGroupBox* strip[] = {main_->frm_power, main_->frm_att, main_->frm_orbito, main_->fraSimulation};
        for (int i = 0; i < 4; ++i) {
            const QRect r = strip[i]->geometry();
            QVERIFY2(r.left() >= 0 && r.right() < strip[i]->parentWidget()->width(), qPrintable(strip[i]->title()));
            QVERIFY2(strip[i]->mapTo(main_, QPoint(r.width() - 1, 0)).x() < main_->width(), qPrintable(strip[i]->title()));
            if (i > 0) {
                QVERIFY2(strip[i - 1]->geometry().right() < r.left(), qPrintable(strip[i]->title()));
            }
        }
        QVERIFY(QFile::remove(remembered));
        remembered = name_before;
        frame->setTitle(caption_before);
    }

    void open_brings_the_values_back_and_the_clock_controls_up_to_date()
    {
        // Saved: the start-up clock (21/03/2001 13:12:00 to 14:47:59, 2 min) and Isc 0.53 A.
        const double start = g_sim_control.sim_date_start;
        const double end = g_sim_control.sim_date_end;
        g_cel.cel_isc = 0.99f;
        main_->cmb_pas->setCurrentIndex(8);  // "10 min"
        QCOMPARE(g_sim_control.sim_step, 600);
        main_->txt_date_debut->setDateTime(QDateTime(QDate(2001, 3, 22), QTime(10, 0, 0)));
        main_->txt_date_fin->setDateTime(QDateTime(QDate(2001, 3, 23), QTime(10, 0, 0)));
        g_sim_control.sim_state = 2;

        choices = {path("essai.pwr")};
        button(main_->Toolbar_power, "open")->trigger();
        QCOMPARE(requests.size(), 1);
        const file_dialog_request& r = requests[0];
        QVERIFY(!r.save);
        QCOMPARE(r.title, QStringLiteral("Ouvrir un fichier configuration du système énergie"));
        QCOMPARE(r.filter, pow_filter);
        QCOMPARE(r.flags, 0x1004);
        QCOMPARE(r.initial_dir, app_base_path);
        QVERIFY(messages.isEmpty());

        QCOMPARE(g_cel.cel_isc, 0.53f);
        QCOMPARE(pow_file_name, path("essai.pwr"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (essai)"));
        QCOMPARE(g_sim_control.sim_state, int16_t(1));
        QCOMPARE(g_sim_control.sim_step, 120);
        QCOMPARE(main_->cmb_pas->currentText(), QStringLiteral("2 min"));
        // The clock holds the day counts read (15 significant digits: within a millisecond of those
        // saved); the pickers show them rounded to the millisecond, then cut to the second.
        QVERIFY(std::abs(g_sim_control.sim_date_start - start) < 1.0 / 86400000);
        QVERIFY(std::abs(g_sim_control.sim_date_end - end) < 1.0 / 86400000);
        // "18707.55" read back lies a hair below 13:12:00 (cut to the second: 13:11:59); the picker
        // shows 13:12:00, the start-up start. The end, one period later cut to the second, is 14:47:59.
        QCOMPARE(picker_text(g_sim_control.sim_date_start), QStringLiteral("21/03/2001 13:11:59"));
        QCOMPARE(main_->txt_date_debut->text(), QStringLiteral("21/03/2001 13:12:00"));
        QCOMPARE(main_->txt_date_fin->text(), QStringLiteral("21/03/2001 14:47:59"));
        // A day earlier on the picker stores the time it shows: 18706 days and 13.2 hours.
        const double read_end = g_sim_control.sim_date_end;
        main_->txt_date_debut->setFocus();
        main_->txt_date_debut->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(main_->txt_date_debut, Qt::Key_Down);
        QCOMPARE(main_->txt_date_debut->text(), QStringLiteral("20/03/2001 13:12:00"));
        QCOMPARE(g_sim_control.sim_date_start, 18706.0 + 13.2 / 24);
        QCOMPARE(g_sim_control.sim_date_end, read_end);
        // The power configuration window was refreshed, hence created, without being shown.
        QVERIFY(existing_window<power_conf>() != nullptr);
    }

    void open_of_a_step_outside_the_list_is_refused()
    {
        // A step of 45 s, which the step list cannot show: refused at its line, nothing changes.
        QByteArray data = read_bytes(path("essai.pwr"));
        QVERIFY(data.endsWith(" 120 \r\n"));
        data.chop(7);
        QFile f(path("pas45.pwr"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data + " 45 \r\n");
        f.close();
        main_->cmb_pas->setCurrentIndex(10);  // "30 min"
        messages.clear();
        choices = {path("pas45.pwr")};
        item("mn_fichier_ouvrir")->trigger();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Erreur de lecture du fichier de configuration à la ligne 279.\r"
                                                  "Format non valable, la configuration est inchangée !!"));
        QCOMPARE(g_sim_control.sim_step, 1800);
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (essai)"));
        messages.clear();

        // The same project with a step of the list opens and shows its item.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data + " 1800 \r\n");
        f.close();
        main_->cmb_pas->setCurrentIndex(6);  // "2 min"
        choices = {path("pas45.pwr")};
        item("mn_fichier_ouvrir")->trigger();
        QVERIFY(messages.isEmpty());
        QCOMPARE(g_sim_control.sim_step, 1800);
        QCOMPARE(main_->cmb_pas->currentText(), QStringLiteral("30 min"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (pas45)"));
    }

    void failed_open_changes_neither_values_nor_name()
    {
        QFile f(path("court.pwr"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(read_bytes(path("essai.pwr")).left(2000));
        f.close();
        g_cel.cel_isc = 0.77f;
        g_sim_control.sim_state = 2;
        const QString start_text = main_->txt_date_debut->text();
        choices = {path("court.pwr")};
        item("mn_fichier_ouvrir")->trigger();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].icon == msg_icon::critical);
        QCOMPARE(g_cel.cel_isc, 0.77f);
        QCOMPARE(g_sim_control.sim_state, int16_t(2));
        QCOMPARE(pow_file_name, path("pas45.pwr"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (pas45)"));
        QCOMPARE(main_->txt_date_debut->text(), start_text);
        g_sim_control.sim_state = 1;
    }

    void open_cancelled_does_nothing()
    {
        choices = {QString()};
        item("mn_fichier_ouvrir")->trigger();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(pow_file_name, path("pas45.pwr"));
        QVERIFY(messages.isEmpty());
    }

    void save_as_works_when_the_remembered_file_was_deleted()
    {
        QVERIFY(QFile::remove(path("pas45.pwr")));
        choices = {path("nouveau.pwr")};
        item("mn_fichier_enregsous")->trigger();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].file_name, QStringLiteral("pas45.pwr"));
        QVERIFY(QFile::exists(path("nouveau.pwr")));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (nouveau)"));
    }

    void failed_save_keeps_name_and_caption()
    {
        choices = {path("absent/x.pwr")};
        item("mn_fichier_enregsous")->trigger();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, write_error(path("absent/x.pwr"), "le dossier n'existe pas"));
        QCOMPARE(pow_file_name, path("nouveau.pwr"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (nouveau)"));
    }

    void save_cut_short_by_the_file_size_limit_keeps_file_name_and_caption()
    {
        // Files may grow to 100 bytes only (SIGXFSZ ignored: a write past the limit fails with EFBIG, as
        // on a full disk). The energy project (some 8 kB) and the attitude record (820 bytes) cannot be
        // written whole: the old files keep their bytes, the names and captions stay.
        QVERIFY(QFile::exists(path("nouveau.pwr")));
        const QByteArray old_pwr = read_bytes(path("nouveau.pwr"));
        QVERIFY(write_bytes(path("autre.pwr"), "ancien\r\n"));
        QVERIFY(write_bytes(path("autre.att"), "ancien\r\n"));
        const QString old_att_name = att_file_name;
        const QString old_att_caption = main_->frm_att->title();
        g_cel.cel_isc = 0.77f;
        bool remembered = true;
        bool as_pow = true;
        bool as_att = true;
        // Both files exist: the save under a name asks first, and is told "Oui".
        messages.answered_kind = msg_buttons::yes_no;
        messages.answers = {msg_result::yes, msg_result::yes};
        {
            file_size_limit limit(100);
            QVERIFY(limit.set);
            remembered = main_->mn_fichier_enreg_Click();
            choices = {path("autre.pwr"), path("autre.att")};
            as_pow = main_->mn_fichier_enregsous_Click();
            as_att = main_->mn_attfich_enregsous_Click();
        }
        g_cel.cel_isc = 0.53f;
        QVERIFY(!remembered);
        QVERIFY(!as_pow);
        QVERIFY(!as_att);
        QCOMPARE(messages.size(), 5);
        QVERIFY(messages[1].text.endsWith(QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?")));
        QVERIFY(messages[3].text.endsWith(QStringLiteral(" existe déjà.\rVoulez-vous le remplacer ?")));
        messages.removeAt(3);
        messages.removeAt(1);
        const QString targets[] = {path("nouveau.pwr"), path("autre.pwr"), path("autre.att")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(messages[i].text, write_error(targets[i], "le fichier dépasse la taille permise"));
            QCOMPARE(messages[i].icon, msg_icon::critical);
        }
        QCOMPARE(read_bytes(path("nouveau.pwr")), old_pwr);
        QCOMPARE(read_bytes(path("autre.pwr")), QByteArray("ancien\r\n"));
        QCOMPARE(read_bytes(path("autre.att")), QByteArray("ancien\r\n"));
        QCOMPARE(pow_file_name, path("nouveau.pwr"));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (nouveau)"));
        QCOMPARE(att_file_name, old_att_name);
        QCOMPARE(main_->frm_att->title(), old_att_caption);
        // No temporary file stays beside the targets.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY2(!name.contains(QLatin1String(".pwr.")) && !name.contains(QLatin1String(".att.")), qPrintable(name));
        }
    }

    void attitude_save_as_then_open()
    {
        QCOMPARE(main_->frm_att->title(), QStringLiteral("Contrôle d'attitude"));
        // Save with no name: the save dialog.
        choices = {path("sat.att")};
        button(main_->Toolbar_att, "save")->trigger();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].save);
        QCOMPARE(requests[0].title, QStringLiteral("Enregistrer le fichier de configuration du contrôle d'attitude"));
        QCOMPARE(requests[0].filter, att_filter);
        QCOMPARE(requests[0].flags, 4);
        QCOMPARE(requests[0].file_name, QString());
        QCOMPARE(QFile(path("sat.att")).size(), qint64(820));
        QCOMPARE(att_file_name, path("sat.att"));
        QCOMPARE(main_->frm_att->title(), QStringLiteral("Contrôle d'attitude (sat)"));

        const double mass = g_att.att_mass_body;
        g_att.att_mass_body = 12.5;
        g_sim_control.sim_state = 2;
        const sim_control_rec clock = g_sim_control;
        choices = {path("sat.att")};
        button(main_->Toolbar_att, "open")->trigger();
        QCOMPARE(requests[1].title, QStringLiteral("Ouvrir un fichier de configuration du contrôle d'attitude"));
        QCOMPARE(requests[1].flags, 0x1004);
        QVERIFY(!requests[1].save);
        QCOMPARE(g_att.att_mass_body, mass);
        // The clock and its state are left as they were.
        QCOMPARE(g_sim_control.sim_state, int16_t(2));
        QCOMPARE(g_sim_control.sim_step, clock.sim_step);
        QCOMPARE(g_sim_control.sim_date_start, clock.sim_date_start);
        QCOMPARE(main_->frm_att->title(), QStringLiteral("Contrôle d'attitude (sat)"));
        QVERIFY(messages.isEmpty());
        g_sim_control.sim_state = 1;

        // Save under a name offers "sat.att"; save rewrites the remembered file.
        choices = {path("sat2.att")};
        item("mn_attfich_enregsous")->trigger();
        QCOMPARE(requests[2].file_name, QStringLiteral("sat.att"));
        QCOMPARE(main_->frm_att->title(), QStringLiteral("Contrôle d'attitude (sat2)"));
        g_att.att_mass_body = 7.0;
        item("mn_attfich_enreg")->trigger();
        QCOMPARE(requests.size(), 3);
        choices = {path("sat2.att")};
        g_att.att_mass_body = 1.0;
        item("mn_attfich_ouvrir")->trigger();
        QCOMPARE(g_att.att_mass_body, 7.0);
    }

    void attitude_failures_are_reported()
    {
        // A file shorter than the record: the read message, nothing changed.
        QFile f(path("court.att"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(read_bytes(path("sat2.att")).left(819));
        f.close();
        const double mass = g_att.att_mass_body;
        choices = {path("court.att")};
        item("mn_attfich_ouvrir")->trigger();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Erreur de lecture_ligne du fichier de configuration.\r"
                                                  "Fichier non trouvable ou format non valable !!"));
        QCOMPARE(g_att.att_mass_body, mass);
        QCOMPARE(att_file_name, path("sat2.att"));
        QCOMPARE(main_->frm_att->title(), QStringLiteral("Contrôle d'attitude (sat2)"));

        // A save that cannot be written is told to the user.
        messages.clear();
        att_file_name = path("absent/sat.att");
        QVERIFY(!main_->mn_attfich_enreg_Click());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].icon == msg_icon::critical);
        att_file_name = path("sat2.att");
    }

    void yes_then_cancelled_save_dialog_keeps_the_program_data()
    {
        // "Quitter" and closing the main window ask the same question and save the same.
        QTest::addColumn<bool>("by_quit");
        QTest::newRow("Quitter") << true;
        QTest::newRow("fermeture") << false;
    }

    void yes_then_cancelled_save_dialog_keeps_the_program()
    {
        // Yes, neither project named: the energy save dialog is cancelled; nothing is written, the program
        // goes on and the attitude dialog is not shown.
        QFETCH(bool, by_quit);
        pow_file_name.clear();
        att_file_name.clear();
        const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
        messages.answers = {msg_result::yes};
        choices = {QString()};
        QVERIFY(!end_by(by_quit));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Voulez-vous enregistrer le projet ?"));
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].save);
        QCOMPARE(requests[0].title, QStringLiteral("Enregistrer la configuration du système énergie"));
        QVERIFY(main_->isVisible());
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), files);
        QVERIFY(pow_file_name.isEmpty());

        // Energy named in its dialog, the attitude dialog cancelled: the program goes on as well.
        const QString energy = path(by_quit ? "fin-quitter.pwr" : "fin-fermeture.pwr");
        requests.clear();
        messages.answers = {msg_result::yes};
        choices = {energy, QString()};
        QVERIFY(!end_by(by_quit));
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].title, QStringLiteral("Enregistrer le fichier de configuration du contrôle d'attitude"));
        QVERIFY(QFile::exists(energy));
        QVERIFY(att_file_name.isEmpty());
        QVERIFY(main_->isVisible());
    }

    void quit_yes_with_a_failed_save_keeps_the_program()
    {
        const QString named = pow_file_name;
        pow_file_name = path("absent/p.pwr");
        messages.answers = {msg_result::yes};
        item("mn_fichier_quit")->trigger();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].text, write_error(pow_file_name, "le dossier n'existe pas"));
        QCOMPARE(end_calls, 0);
        pow_file_name = named;
    }

    void yes_saves_both_projects_and_no_neither_data()
    {
        QTest::addColumn<bool>("by_quit");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Quitter, Oui") << true << true;
        QTest::newRow("Quitter, Non") << true << false;
        QTest::newRow("fermeture, Oui") << false << true;
        QTest::newRow("fermeture, Non") << false << false;
    }

    void yes_saves_both_projects_and_no_neither()
    {
        // Both projects saved under a name, then both changed: Yes writes both files with the changes
        // without a dialog, No leaves both files as they were; the program ends either way.
        QFETCH(bool, by_quit);
        QFETCH(bool, yes);
        const QString stem = dir_.filePath(QStringLiteral("fin ") + QString::fromLatin1(QTest::currentDataTag()));
        choices = {stem + QStringLiteral(".pwr"), stem + QStringLiteral(".att")};
        item("mn_fichier_enregsous")->trigger();
        item("mn_attfich_enregsous")->trigger();
        QCOMPARE(requests.size(), 2);
        const QByteArray energy_before = read_bytes(pow_file_name);
        const QByteArray attitude_before = read_bytes(att_file_name);
        QVERIFY(!energy_before.contains(" 0.57          Isc\r\n"));
        QVERIFY(attitude_before.size() == 820);

        const float isc = g_cel.cel_isc;
        const double mass = g_att.att_mass_body;
        g_cel.cel_isc = 0.57f;
        g_att.att_mass_body = 12.5;
        messages.answers = {yes ? msg_result::yes : msg_result::no};
        QVERIFY(end_by(by_quit));
        g_cel.cel_isc = isc;
        g_att.att_mass_body = mass;
        QCOMPARE(end_calls, 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(requests.size(), 2);
        const QByteArray energy = read_bytes(pow_file_name);
        const QByteArray attitude = read_bytes(att_file_name);
        if (yes) {
            QVERIFY(energy.contains(" 0.57          Isc\r\n"));
            // The body mass is the double at offset 96 of the attitude record, little-endian: 12.5 =
            // 1.5625 x 2^3, exponent 1023 + 3 = 0x402, fraction 0.5625 = 0x9 / 16, so 0x4029000000000000.
            QCOMPARE(attitude.size(), 820);
            QCOMPARE(attitude.mid(96, 8), QByteArray::fromHex("0000000000002940"));
        } else {
            QCOMPARE(energy, energy_before);
            QCOMPARE(attitude, attitude_before);
        }
        main_->show();  // the program a close ended goes on here
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        program_ending = false;
    }

    void the_open_dialog_lists_a_project_saved_without_a_dot()
    {
        // A project whose name has no dot (copied there from elsewhere): the open dialog's last filter
        // lists it, and opening it works.
        QVERIFY(write_bytes(path("essai2"), read_bytes(path("essai.pwr"))));
        set_file_chooser({});
        QStringList filters;
        QStringList listed;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            filters = d->nameFilters();
            auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // The user picks the last filter from the keyboard.
            types->setFocus();
            QTest::keyClick(types, Qt::Key_End);
            auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
            QVERIFY(view);
            // The folder is read in the background: wait until the listing has it (or give up).
            (void)QTest::qWaitFor(  // the listing is checked below
                [&] {
                    listed.clear();
                    const QModelIndex root = view->rootIndex();
                    for (int r = 0; r < view->model()->rowCount(root); ++r) {
                        listed << view->model()->index(r, 0, root).data().toString();
                    }
                    return listed.contains(QStringLiteral("essai.pwr")) && listed.contains(QStringLiteral("essai2"));
                },
                3000);
            if (listed.contains(QStringLiteral("essai2"))) {
                d->selectFile(path("essai2"));
                static_cast<QDialog*>(d)->accept();
            } else {
                static_cast<QDialog*>(d)->reject();
            }
        });
        g_cel.cel_isc = 0.99f;
        item("mn_fichier_ouvrir")->trigger();
        set_file_chooser(answer);
        QCOMPARE(filters, (QStringList{QStringLiteral("Fichiers Configuration (*.pwr)"), QStringLiteral("All Files (*)")}));
        QVERIFY2(listed.contains(QStringLiteral("essai.pwr")), qPrintable(listed.join(QLatin1Char(' '))));
        QVERIFY2(listed.contains(QStringLiteral("essai2")), qPrintable(listed.join(QLatin1Char(' '))));
        QCOMPARE(pow_file_name, path("essai2"));
        QCOMPARE(g_cel.cel_isc, 0.53f);
        QVERIFY(messages.isEmpty());
    }

    void the_file_dialog_itself()
    {
        // The platform's dialog: title, filters, name box, initial folder; accepted with a file name.
        set_file_chooser({});
        QString title;
        QStringList filters;
        QString directory;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            filters = d->nameFilters();
            directory = d->directory().absolutePath();
            d->selectFile(path("dialogue.pwr"));
            static_cast<QDialog*>(d)->accept();
        });
        item("mn_fichier_enregsous")->trigger();
        set_file_chooser(answer);
        QCOMPARE(title, QStringLiteral("Enregistrer la configuration du système énergie"));
        // The Qt dialog shows its filters with runs of blanks folded into one.
        QCOMPARE(filters, (QStringList{QStringLiteral("Fichiers Configuration (*.pwr)"), QStringLiteral("All Files (*)")}));
        QCOMPARE(directory, QDir(dir_.path()).absolutePath());
        QVERIFY(QFile::exists(path("dialogue.pwr")));
        QCOMPARE(main_->frm_power->title(), QStringLiteral("Energie (dialogue)"));
        QDir().mkpath(QStringLiteral(VESKAN_SHOT_DIR));
        main_->grab().save(QStringLiteral(VESKAN_SHOT_DIR "/project_commands.png"));
    }

    void each_open_dialog_starts_in_its_own_projects_folder()
    {
        // The energy project saved in one folder, then the attitude project in another (the commands share
        // one name box, which then holds the attitude file): each "Ouvrir", in the platform's dialog, shows
        // the folder of its own kind's project.
        const QString energy_dir = path("energie");
        const QString attitude_dir = path("attitude");
        QVERIFY(QDir().mkpath(energy_dir));
        QVERIFY(QDir().mkpath(attitude_dir));
        choices = {energy_dir + QStringLiteral("/p.pwr"), attitude_dir + QStringLiteral("/q.att")};
        item("mn_fichier_enregsous")->trigger();
        item("mn_attfich_enregsous")->trigger();
        QCOMPARE(pow_file_name, energy_dir + QStringLiteral("/p.pwr"));
        QCOMPARE(att_file_name, attitude_dir + QStringLiteral("/q.att"));
        auto folder_shown_by = [this](const char* command) {
            set_file_chooser({});
            QString shown;
            QTimer::singleShot(0, this, [&] {
                if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    shown = d->directory().absolutePath();
                    d->reject();
                }
            });
            item(command)->trigger();
            set_file_chooser(answer);
            return shown;
        };
        QCOMPARE(folder_shown_by("mn_fichier_ouvrir"), QDir(energy_dir).absolutePath());
        QCOMPARE(folder_shown_by("mn_attfich_ouvrir"), QDir(attitude_dir).absolutePath());
        QCOMPARE(folder_shown_by("mn_fichier_enregsous"), QDir(energy_dir).absolutePath());
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(project_commands_uitest)
#include "project_commands_uitest.moc"
