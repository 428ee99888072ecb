// Who owns a file that a save replaces. A save writes a new file and puts it in the old one's place; the
// new file takes the old one's owner, group and permissions as far as the system lets the user give them.
// Run as root (as in CI): the administrator saves an ordinary user's energy and attitude projects, orbit
// file and results exports (text and bitmap) through the windows, and each stays that user's, with its
// group and its permissions, set-user and set-group bits included. Then, as that user (nobody, also a
// member of the group 100), in a child that runs this program again (support/ordinary_user_child.h):
// each file the administrator saved is saved again without a refusal; a file of the user's in another of
// his groups keeps that group and its set-user and set-group bits; a colleague's file in a folder shared
// by a group keeps its group and permissions (its owner becomes the user, the only owner the system lets
// him give, and a set-user bit, which would now make it run as the user, is dropped). Another user's
// file that all may write, in a folder shared by all with the restricted deletion ("sticky") bit, which
// only its owner may replace, is refused before the replace question, with the reason in French, the
// file untouched and nothing left beside it. Each file saved holds what a save to a new file writes.
// Only the administrator can give files to other users: run as another user, the test is skipped.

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

const char* const folder_variable = "VESKAN_SAVE_OWNER_FOLDER";  // set in the child: its folder
constexpr gid_t shared_group = 100;   // a group of the user's besides his own
constexpr uid_t colleague = 1;        // another ordinary user (daemon), member of no group of the test's
const QByteArray old_bytes("an older file, kept whole\r\n");

using kind = save_kind;

const struct {
    kind k;
    const char* name;
    const char* file;
} kinds[] = {
    {kind::energy, "energy project", "p.pwr"},       {kind::attitude, "attitude project", "p.att"},
    {kind::orbit, "orbit file", "p.orb"},            {kind::results_text, "results text", "r.txt"},
    {kind::results_bitmap, "results bitmap", "r.bmp"},
};

// Where each case's file lies in the test's folder: one folder per place.
const char* const by_root_plain = "by_root_0644";
const char* const by_root_set_ids = "by_root_06775";
const char* const own_group = "own_group";
const char* const group_shared = "group_shared";
const char* const group_shared_set_user = "group_shared_set_user";
const char* const shared_by_all = "shared_by_all";
const char* const reference = "reference";  // fresh saves, for what a save writes

struct owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;  // permission bits, set-user, set-group and restricted deletion bits included
};

owner owner_of(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {uid_t(-1), gid_t(-1), 0};
    }
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

// "uid:gid mode" in octal, for the messages of failed comparisons.
QString owner_text(const owner& o)
{
    return QStringLiteral("%1:%2 %3").arg(o.uid).arg(o.gid).arg(o.mode, 4, 8, QLatin1Char('0'));
}

// Makes path a folder or a file (with old_bytes) of that owner, group and mode; the mode after the
// owner, whose change clears the set-user and set-group bits.
bool make(const QString& path, bool folder, const owner& o)
{
    const QByteArray name = QFile::encodeName(path);
    const bool made = folder ? QDir().mkpath(path) : write_bytes(path, old_bytes);
    return made && ::chown(name.constData(), o.uid, o.gid) == 0 && ::chmod(name.constData(), o.mode) == 0;
}

}  // namespace

// The cases run as the ordinary user, in the child.
class as_the_user : public QObject {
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

    void kept_where_the_system_lets_the_user_data()
    {
        QTest::addColumn<kind>("k");
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("uid");
        QTest::addColumn<uint>("gid");
        QTest::addColumn<uint>("mode");
        const struct {
            const char* place;
            const char* name;
            owner after;
        } places[] = {
            // The administrator's save left it the user's: the user saves it again.
            {by_root_plain, "saved by the administrator before", {ordinary_user, ordinary_group, 0644}},
            // The user's file in another of his groups, with set-user and set-group bits (06775), which
            // the system clears when an ordinary user writes a file: given back.
            {own_group, "own set-user file, another group of the user's", {ordinary_user, shared_group, 06775}},
            // A colleague's file in a folder the group shares: the group may still write it.
            {group_shared, "colleague's file, folder shared by a group", {ordinary_user, shared_group, 0664}},
            // The same with the set-user bit (04775): it would run as the user, not the colleague: dropped.
            {group_shared_set_user, "colleague's set-user file, folder shared by a group",
             {ordinary_user, shared_group, 0775}},
        };
        for (const auto& p : places) {
            for (const auto& k : kinds) {
                QTest::newRow((std::string(k.name) + ", " + p.name).c_str())
                    << k.k << folder.filePath(QString::fromLatin1(p.place) + QLatin1Char('/') + QLatin1String(k.file))
                    << uint(p.after.uid) << uint(p.after.gid) << uint(p.after.mode);
            }
        }
    }

    void kept_where_the_system_lets_the_user()
    {
        QFETCH(kind, k);
        QFETCH(QString, path);
        QFETCH(uint, uid);
        QFETCH(uint, gid);
        QFETCH(uint, mode);
        QVERIFY(QFileInfo::exists(path));
        windows.save(k, path);
        const QString other = windows.other_than_the_question();
        QVERIFY2(other.isEmpty(), qPrintable(other));
        QCOMPARE(read_bytes(path), read_bytes(folder.filePath(QString::fromLatin1(reference) + QLatin1Char('/') +
                                                              QFileInfo(path).fileName())));
        const owner expected{uid_t(uid), gid_t(gid), mode_t(mode)};
        QCOMPARE(owner_text(owner_of(path)), owner_text(expected));
    }

    void refused_before_the_question_data()
    {
        QTest::addColumn<kind>("k");
        QTest::addColumn<QString>("file");
        for (const auto& k : kinds) {
            QTest::newRow(k.name) << k.k << QString::fromLatin1(k.file);
        }
    }

    void refused_before_the_question()
    {
        // Another user's file that all may write, in a folder shared by all that only a file's owner (or
        // the folder's) may replace a file in.
        QFETCH(kind, k);
        QFETCH(QString, file);
        const QDir shared(folder.filePath(QString::fromLatin1(shared_by_all)));
        const QString path = shared.filePath(file);
        const owner before = owner_of(path);
        QCOMPARE(before.uid, colleague);
        QCOMPARE(before.mode, mode_t(0666));
        const QStringList listed = shared.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        windows.save(k, path);
        auto& messages = windows.messages;
        QVERIFY2(messages.size() == 1,
                 qPrintable(messages.isEmpty() ? QStringLiteral("no message") : messages[0].text));
        QCOMPARE(messages[0].text,
                 refused_save_message(k, path,
                                      QStringLiteral("le fichier appartient à un autre utilisateur et le dossier "
                                                     "ne permet qu'à son propriétaire de le remplacer")));
        QCOMPARE(messages[0].icon, msg_icon::critical);
        QCOMPARE(messages[0].buttons, msg_buttons::ok);
        QCOMPARE(read_bytes(path), old_bytes);
        QCOMPARE(owner_text(owner_of(path)), owner_text(before));
        QCOMPARE(shared.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), listed);
    }

    void cleanupTestCase() { windows.close(); }
};

// As root: the administrator's saves, then the user's cases in the child.
class save_owner_uitest : public QObject {
    Q_OBJECT

    save_windows windows;
    QTemporaryDir dir;

    QString place_path(const char* place, const QString& file = QString()) const
    {
        const QString p = dir.filePath(QString::fromLatin1(place));
        return file.isEmpty() ? p : p + QLatin1Char('/') + file;
    }
    QString place_path(const char* place, const char* file) const
    {
        return place_path(place, QString::fromLatin1(file));
    }

private slots:
    void initTestCase()
    {
        if (geteuid() != 0) {
            QSKIP("only the administrator can give files to other users");
        }
        QVERIFY(dir.isValid());
        QVERIFY(windows.open());
        // What each kind's save writes, saved by the user (the child) to a fresh file: here by root,
        // then given to the user.
        QVERIFY(make(place_path(reference), true, {ordinary_user, ordinary_group, 0755}));
        for (const auto& k : kinds) {
            windows.save(k.k, place_path(reference, k.file));
            QVERIFY2(windows.messages.isEmpty(), qPrintable(windows.messages.value(0).text));
            const QByteArray name = QFile::encodeName(place_path(reference, k.file));
            QVERIFY(::chown(name.constData(), ordinary_user, ordinary_group) == 0);
        }
    }

    void administrator_save_leaves_the_file_the_users_data()
    {
        QTest::addColumn<kind>("k");
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("gid");
        QTest::addColumn<uint>("mode");
        const struct {
            const char* place;
            const char* name;
            gid_t gid;
            mode_t mode;
        } modes[] = {
            {by_root_plain, "0644", ordinary_group, 0644},
            // Set-user and set-group bits (with the group's execution bit, without which the system keeps
            // the set-group bit through a change of owner): the owner is given before them.
            {by_root_set_ids, "06775, another group of the user's", shared_group, 06775},
        };
        for (const auto& m : modes) {
            for (const auto& k : kinds) {
                QTest::newRow((std::string(k.name) + ", " + m.name).c_str())
                    << k.k << place_path(m.place, k.file) << uint(m.gid) << uint(m.mode);
            }
        }
    }

    void administrator_save_leaves_the_file_the_users()
    {
        QFETCH(kind, k);
        QFETCH(QString, path);
        QFETCH(uint, gid);
        QFETCH(uint, mode);
        const owner users{ordinary_user, gid_t(gid), mode_t(mode)};
        QVERIFY(make(QFileInfo(path).absolutePath(), true, {ordinary_user, ordinary_group, 0755}));
        QVERIFY(make(path, false, users));
        QCOMPARE(owner_text(owner_of(path)), owner_text(users));
        windows.save(k, path);
        const QString other = windows.other_than_the_question();
        QVERIFY2(other.isEmpty(), qPrintable(other));
        QCOMPARE(read_bytes(path), read_bytes(place_path(reference, QFileInfo(path).fileName())));
        QCOMPARE(owner_text(owner_of(path)), owner_text(users));
    }

    void cases_run_as_the_user()
    {
        // The user's files in another of his groups; a colleague's in a folder a group shares (no
        // set-group bit on it: new files there take their maker's group); another user's that all may
        // write in a folder shared by all with the restricted deletion bit.
        QVERIFY(make(place_path(own_group), true, {ordinary_user, ordinary_group, 0755}));
        QVERIFY(make(place_path(group_shared), true, {0, shared_group, 0775}));
        QVERIFY(make(place_path(group_shared_set_user), true, {0, shared_group, 0775}));
        QVERIFY(make(place_path(shared_by_all), true, {0, 0, 01777}));
        for (const auto& k : kinds) {
            QVERIFY(make(place_path(own_group, k.file), false, {ordinary_user, shared_group, 06775}));
            QVERIFY(make(place_path(group_shared, k.file), false, {colleague, shared_group, 0664}));
            QVERIFY(make(place_path(group_shared_set_user, k.file), false,
                         {colleague, shared_group, 04775}));
            QVERIFY(make(place_path(shared_by_all, k.file), false, {colleague, colleague, 0666}));
        }
        const ordinary_user_child child = run_as_ordinary_user(dir.path(), folder_variable, {shared_group});
        if (!child.failure.isEmpty()) {
            qInfo().noquote() << QString::fromLocal8Bit(child.output);
        }
        QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
        // Every case of the tables ran.
        QCOMPARE(child.output.count("PASS   : as_the_user::kept_where_the_system_lets_the_user("), 20);
        QCOMPARE(child.output.count("PASS   : as_the_user::refused_before_the_question("), 5);
    }

    void cleanupTestCase() { windows.close(); }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(folder_variable)) {
        as_the_user cases;
        return QTest::qExec(&cases, argc, argv);
    }
    save_owner_uitest runner;
    return QTest::qExec(&runner, argc, argv);
}

#include "save_owner_uitest.moc"
