// Saves that cannot be written, tried by an ordinary user through the real windows: onto a read-only
// file, into a read-only folder holding the old file, into a folder that does not exist, for the energy
// and attitude projects (saved under a name, and saved again to the file they were saved to), the orbit
// file and the results exports (text and bitmap). Each save is refused
// before any question, with the kind's own words, the file and the reason in French; the old file keeps
// its bytes and nothing appears beside it.
// The administrator may write anywhere, so run as root (as in CI) the cases run in a child that drops to
// the user nobody (65534) and runs this program again, on Qt's offscreen platform (the X display's key
// is not that user's to read). The program and the data files beside it are copied into a temporary
// folder of that user's, where the child starts: the checkout may lie in a folder nobody may enter.

#include "attitude/att_records.h"
#include "common/message.h"
#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_conf_window.h"
#include "power/power_exp_data_window.h"
#include "shell/menu_window.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"
#include "support/ordinary_user_child.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const folder_variable = "VESKAN_ORDINARY_USER_FOLDER";  // set in the child: its folder

enum class kind { energy, attitude, energy_again, attitude_again, orbit, results_text, results_bitmap };
enum class place { read_only_file, read_only_folder, missing_folder };

// A project save that could not write, the orbit save (the reason alone) and a results export.
QString expected_message(kind k, const QString& path, const char* why)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString reason = file + QStringLiteral(" : ") + QString::fromUtf8(why) + QLatin1Char('.');
    switch (k) {
    case kind::energy:
    case kind::attitude:
    case kind::energy_again:
    case kind::attitude_again:
        return QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!\r") + reason;
    case kind::orbit: return reason;
    default: return QStringLiteral("Impossible d'enregistrer le fichier ") + file + QStringLiteral(".\r") + reason;
    }
}

}  // namespace

Q_DECLARE_METATYPE(kind)
Q_DECLARE_METATYPE(place)

// The cases, run as the ordinary user.
class as_ordinary_user : public QObject {
    Q_OBJECT

    message_capture messages;
    QString chosen;  // the save dialog's answer
    QDir folder;
    QPointer<menu> main_;
    QPointer<orbito_conf> orbit_;
    QPointer<power_exp_data> results_;

    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    // The user's save of kind k onto path, through the window that saves it.
    void save(kind k, const QString& path)
    {
        chosen = path;
        switch (k) {
        case kind::energy: child<QAction>(main_, "mn_fichier_enregsous")->trigger(); break;
        case kind::attitude: child<QAction>(main_, "mn_attfich_enregsous")->trigger(); break;
        case kind::energy_again: child<QAction>(main_, "mn_fichier_enreg")->trigger(); break;
        case kind::attitude_again: child<QAction>(main_, "mn_attfich_enreg")->trigger(); break;
        case kind::orbit: QTest::mouseClick(child<QPushButton>(orbit_, "orb_enre"), Qt::LeftButton); break;
        default:
            child<QRadioButton>(results_, k == kind::results_text ? "opt_view_0" : "opt_view_1")->setChecked(true);
            QTest::mouseClick(child<QPushButton>(results_, "cmd_save"), Qt::LeftButton);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(geteuid() != 0, "the cases must run as an ordinary user");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        folder = QDir(QString::fromLocal8Bit(qgetenv(folder_variable)));
        QVERIFY(folder.exists());
        install_activation_tracker();
        messages.start();
        set_file_chooser([this](const file_dialog_request&) { return chosen; });
        orbito_conf::set_orb_file_chooser([this](const file_dialog_request&) { return chosen; });
        set_model_defaults();
        main_ = window_instance<menu>();
        main_->show();
        orbit_ = window_instance<orbito_conf>();
        orbit_->show();
        // Results of a one-hour run at 10 min, one column: 7 rows to export.
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        results_ = window_instance<power_exp_data>();
        results_->show();
        child<QComboBox>(results_, "list_var")->setCurrentIndex(12);
        QTest::mouseClick(child<QLabel>(results_, "lab_col_0"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(results_, "cmd_saisir"), Qt::LeftButton);
        QTRY_COMPARE(results_->exp_row_count, 7);
    }

    void refused_before_any_question_data()
    {
        QTest::addColumn<kind>("k");
        QTest::addColumn<QString>("file");
        QTest::addColumn<place>("where");
        QTest::addColumn<QString>("why");  // the reason shown after the file
        const struct {
            kind k;
            const char* name;
            const char* file;
        } kinds[] = {
            {kind::energy, "energy project", "p.pwr"},
            {kind::attitude, "attitude project", "p.att"},
            {kind::energy_again, "energy project saved again", "p.pwr"},
            {kind::attitude_again, "attitude project saved again", "p.att"},
            {kind::orbit, "orbit file", "p.orb"},
            {kind::results_text, "results text", "r.txt"},
            {kind::results_bitmap, "results bitmap", "r.bmp"},
        };
        const struct {
            place where;
            const char* name;
            const char* why;
        } places[] = {
            {place::read_only_file, "read-only file", "le fichier est protégé en écriture"},
            {place::read_only_folder, "read-only folder", "le dossier est protégé en écriture"},
            {place::missing_folder, "missing folder", "le dossier n'existe pas"},
        };
        for (const auto& k : kinds) {
            for (const auto& p : places) {
                QTest::newRow((std::string(k.name) + ", " + p.name).c_str())
                    << k.k << QString::fromLatin1(k.file) << p.where << QString::fromUtf8(p.why);
            }
        }
    }

    void refused_before_any_question()
    {
        QFETCH(kind, k);
        QFETCH(QString, file);
        QFETCH(place, where);
        QFETCH(QString, why);
        const QString case_folder =
            folder.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(QDir().mkpath(case_folder));
        QByteArray old_bytes("an older file, kept whole\r\n");
        const bool again = k == kind::energy_again || k == kind::attitude_again;
        QString path = QDir(case_folder).filePath(file);
        if (where == place::missing_folder) {
            path = QDir(case_folder).filePath(QStringLiteral("absent/") + file);
        }
        if (again) {
            // The project was saved under this name, then its file or folder changed.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            chosen = path;
            child<QAction>(main_, k == kind::energy_again ? "mn_fichier_enregsous" : "mn_attfich_enregsous")->trigger();
            old_bytes = read_bytes(path);
            QVERIFY(!old_bytes.isEmpty());
            if (where == place::missing_folder) {
                QVERIFY(QDir(QFileInfo(path).absolutePath()).removeRecursively());
            }
        }
        if (where != place::missing_folder) {
            if (!again) {
                QVERIFY(write_bytes(path, old_bytes));
            }
            if (where == place::read_only_file) {
                QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
            } else {
                QVERIFY(::chmod(QFile::encodeName(case_folder).constData(), 0555) == 0);
            }
        }
        const QStringList before = QDir(case_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        messages.clear();
        messages.answers = {msg_result::yes};  // "Oui" to a replace question, if one were asked
        save(k, path);
        QVERIFY2(messages.size() == 1, qPrintable(messages.isEmpty() ? QStringLiteral("no message") : messages[0].text));
        QCOMPARE(messages[0].text, expected_message(k, path, why.toUtf8().constData()));
        QCOMPARE(messages[0].icon, msg_icon::critical);
        QCOMPARE(messages[0].buttons, msg_buttons::ok);
        if (where != place::missing_folder) {
            QCOMPARE(read_bytes(path), old_bytes);
        }
        QCOMPARE(QDir(case_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        ::chmod(QFile::encodeName(case_folder).constData(), 0755);
    }

    void cleanupTestCase()
    {
        delete results_.data();
        delete orbit_.data();
    }
};

// Runs the cases as the ordinary user: this program again, in a folder that user owns.
class failed_save_as_user_uitest : public QObject {
    Q_OBJECT

private slots:
    void cases_run_as_an_ordinary_user()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const ordinary_user_child child = run_as_ordinary_user(dir.path(), folder_variable);
        if (!child.failure.isEmpty()) {
            qInfo().noquote() << QString::fromLocal8Bit(child.output);
        }
        QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
        // Every case of the table ran.
        QCOMPARE(child.output.count("PASS   : as_ordinary_user::refused_before_any_question("), 21);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(folder_variable)) {
        as_ordinary_user cases;
        return QTest::qExec(&cases, argc, argv);
    }
    failed_save_as_user_uitest runner;
    return QTest::qExec(&runner, argc, argv);
}

#include "failed_save_as_user_uitest.moc"
