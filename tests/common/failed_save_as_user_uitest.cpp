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

#include "support/file_bytes.h"
#include "support/ordinary_user_child.h"
#include "support/save_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const folder_variable = "VESKAN_ORDINARY_USER_FOLDER";  // set in the child: its folder

using kind = save_kind;
enum class place { read_only_file, read_only_folder, missing_folder };

}  // namespace

Q_DECLARE_METATYPE(place)

// The cases, run as the ordinary user.
class as_ordinary_user : public QObject {
    Q_OBJECT

    save_windows windows;
    QDir folder;

private slots:
    void initTestCase()
    {
        QVERIFY2(geteuid() != 0, "the cases must run as an ordinary user");
        folder = QDir(QString::fromLocal8Bit(qgetenv(folder_variable)));
        QVERIFY(folder.exists());
        QVERIFY(windows.open());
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
            windows.save(k == kind::energy_again ? kind::energy : kind::attitude, path);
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
        windows.save(k, path);  // "Oui" to a replace question, if one were asked
        const auto& messages = windows.messages;
        QVERIFY2(messages.size() == 1, qPrintable(messages.isEmpty() ? QStringLiteral("no message") : messages[0].text));
        QCOMPARE(messages[0].text, refused_save_message(k, path, why));
        QCOMPARE(messages[0].icon, msg_icon::critical);
        QCOMPARE(messages[0].buttons, msg_buttons::ok);
        if (where != place::missing_folder) {
            QCOMPARE(read_bytes(path), old_bytes);
        }
        QCOMPARE(QDir(case_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        ::chmod(QFile::encodeName(case_folder).constData(), 0755);
    }

    void cleanupTestCase() { windows.close(); }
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
