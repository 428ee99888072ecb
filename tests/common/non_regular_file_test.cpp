// Only regular files are read or replaced. A FIFO without a writer, a device node (a copy of /dev/zero,
// made when the test runs as root), a folder and a 1 GiB sparse file are each put in the place of a
// project (energy, attitude, orbit), of a data file and of a save target: each is refused at once with
// the reader's or writer's usual message, nothing waits on the FIFO, nothing reads the big file whole,
// and the node is still there, of its kind, after the save. An alarm ends the test program should a
// call block.

#include <gtest/gtest.h>

#include "attitude/att_atmosphere.h"
#include "attitude/att_file.h"
#include "attitude/att_records.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "model/model_defaults.h"
#include "orbit/orb_file.h"
#include "orbit/orb_records.h"
#include "power/power_file.h"
#include "results/results_export.h"
#include "support/file_bytes.h"
#include "support/message_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringListModel>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr qint64 big_file_bytes = qint64(1) << 30;  // [bytes] 1 GiB, all of it a hole
constexpr qint64 prompt_ms = 200;                   // [ms] a stat and an open take microseconds

enum class kind { fifo, device, folder, big };

struct hostile {
    kind what;
    const char* name;
};

// Makes a file of the given kind at path; false when it cannot be made here (a device node needs
// root).
bool make_hostile(kind what, const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    switch (what) {
    case kind::fifo:
        return mkfifo(p.constData(), 0600) == 0;
    case kind::device: {
        struct stat zero {};
        return stat("/dev/zero", &zero) == 0 && mknod(p.constData(), S_IFCHR | 0600, zero.st_rdev) == 0;
    }
    case kind::folder:
        return QDir().mkdir(path);
    case kind::big: {
        const int fd = open(p.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        const bool ok = fd >= 0 && ftruncate(fd, big_file_bytes) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return ok;
    }
    }
    return false;
}

// The kinds this run can make (the device node only as root).
std::vector<hostile> hostile_kinds()
{
    std::vector<hostile> kinds = {{kind::fifo, "FIFO"}, {kind::folder, "folder"}, {kind::big, "1 GiB sparse file"}};
    if (geteuid() == 0) {
        kinds.push_back({kind::device, "device node"});
    } else {
        std::cout << "[ note ] not root: no device node is made, that kind is not tried\n";
    }
    return kinds;
}

// The file at path is still what make_hostile made.
bool still_there(kind what, const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    switch (what) {
    case kind::fifo:
        return S_ISFIFO(st.st_mode);
    case kind::device:
        return S_ISCHR(st.st_mode);
    case kind::folder:
        return S_ISDIR(st.st_mode);
    case kind::big:
        return S_ISREG(st.st_mode) && st.st_size == big_file_bytes;
    }
    return false;
}

// Runs call under an alarm (a blocked call ends the program instead of hanging it) and returns its
// answer; elapsed_ms receives its duration.
bool timed(const std::function<bool()>& call, qint64& elapsed_ms)
{
    alarm(20);
    QElapsedTimer t;
    t.start();
    const bool answer = call();
    elapsed_ms = t.elapsed();
    alarm(0);
    return answer;
}

const QString pow_read_error = QStringLiteral("Erreur de lecture du fichier de configuration.\rFichier non trouvable !!");
const QString att_read_error =
    QStringLiteral("Erreur de lecture_ligne du fichier de configuration.\rFichier non trouvable ou format non valable !!");
const QString write_error = QStringLiteral("Erreur d'écriture.\r Impossible d'enregistrer la configuration !!");

// Only the hostile file itself is left in the folder (no temporary file of a refused save).
QStringList folder_entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The saves a user makes: the three project files and the results text export.
struct save_writer {
    const char* name;
    const char* file;
    std::function<bool(const QString&, QString& reason)> save;
    QString message;     // the message shown; empty: the reason given to the caller is checked
    bool replaces_big;   // a big regular file is replaced (it is not read)
};

std::vector<save_writer> save_writers()
{
    return {
        {"energy project", "p.pwr", [](const QString& p, QString&) { return write_pow_file(p); }, write_error, false},
        {"attitude project", "p.att", [](const QString& p, QString&) { return write_att_file(p); }, write_error, false},
        {"orbit file", "p.orb", [](const QString& p, QString& reason) { return write_orb_file(p, g_orb, &reason); },
         QString(), false},
        {"results text export", "r.txt",
         [](const QString& p, QString&) {
             QStringListModel grid(QStringList{QStringLiteral("21/03/2001 13:12:00")});
             return write_results_text(p, {QStringLiteral("Puissance")}, {QStringLiteral("Panneau 1")}, grid);
         },
         QString(), true},
    };
}

}  // namespace

TEST(non_regular_file_test, refused_as_a_project)
{
    set_model_defaults();
    message_capture messages;
    messages.start();
    const struct {
        const char* name;
        const char* file;
        std::function<bool(const QString&)> read;
        QString message;  // empty: the orbit reader tells its caller, which shows its own message
    } readers[] = {
        {"energy project", "p.pwr", [](const QString& p) { return read_pow_file(p); }, pow_read_error},
        {"attitude project", "p.att", [](const QString& p) { return read_att_file(p); }, att_read_error},
        {"orbit file", "p.orb",
         [](const QString& p) {
             orb_rec out{};
             out.orb_mean_motion = -7.0;  // a mark: a refused read leaves it
             return read_orb_file(p, out) || out.orb_mean_motion != -7.0;
         },
         QString()},
    };
    for (const hostile& h : hostile_kinds()) {
        for (const auto& r : readers) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath(QString::fromLatin1(r.file));
            ASSERT_TRUE(make_hostile(h.what, path)) << h.name;
            const QByteArray att_before = att_record_image();
            const double step_before = g_sim_control.sim_step;
            messages.clear();
            qint64 ms = 0;
            EXPECT_FALSE(timed([&] { return r.read(path); }, ms)) << r.name << ", " << h.name;
            EXPECT_LT(ms, prompt_ms) << r.name << ", " << h.name;
            if (r.message.isEmpty()) {
                EXPECT_EQ(messages.size(), 0) << r.name << ", " << h.name;
            } else {
                ASSERT_EQ(messages.size(), 1) << r.name << ", " << h.name;
                EXPECT_EQ(messages[0].text, r.message) << r.name << ", " << h.name;
            }
            EXPECT_EQ(att_record_image(), att_before) << r.name << ", " << h.name;
            EXPECT_EQ(g_sim_control.sim_step, step_before) << r.name << ", " << h.name;
            EXPECT_TRUE(still_there(h.what, path)) << r.name << ", " << h.name;
        }
    }
}

TEST(non_regular_file_test, refused_as_a_data_file)
{
    // In the program folder in place of "densite.txt" or "flux_solaire.txt": the reader refuses it,
    // and a run that needs it notes the file and tells it once. 1991-06-15 is day count
    // 14975 + 165 = 15140 (a month the flux file serves).
    set_model_defaults();
    const QString saved_base = app_base_path;
    message_capture messages;
    messages.start();
    for (const hostile& h : hostile_kinds()) {
        for (const QString& name : {atm_density_file, atm_solar_flux_file}) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath(name);
            ASSERT_TRUE(make_hostile(h.what, path)) << h.name;
            const bool density = name == atm_density_file;
            qint64 ms = 0;
            EXPECT_FALSE(timed(
                [&] {
                    if (density) {
                        atm_density_table t;
                        return load_atm_density_table(path, t);
                    }
                    atm_flux_table t;
                    return load_atm_solar_flux_table(path, t);
                },
                ms))
                << h.name << " as " << name.toStdString();
            EXPECT_LT(ms, prompt_ms) << h.name << " as " << name.toStdString();

            app_base_path = dir.path();
            messages.clear();
            clear_atm_data_fault();
            timed(
                [&] {
                    if (density) {
                        return lookup_atm_density(1000.0, 400.0) == 0.0;
                    }
                    return compute_atm_solar_flux(15140.5) > 0.0;
                },
                ms);
            EXPECT_LT(ms, prompt_ms) << h.name << " as " << name.toStdString();
            EXPECT_EQ(atm_data_fault(), name) << h.name;
            EXPECT_TRUE(report_atm_data_fault());
            ASSERT_EQ(messages.size(), 1) << h.name << " as " << name.toStdString();
            EXPECT_EQ(messages[0].text, atm_data_fault_text + name);
            app_base_path = saved_base;
            clear_atm_data_fault();
            EXPECT_TRUE(still_there(h.what, path)) << h.name;
        }
    }
}

TEST(non_regular_file_test, refused_as_a_save_target)
{
    // A save onto it fails with its usual message and leaves it as it was, with no temporary file
    // beside it. The results export reads nothing of the file it replaces: a big regular file is
    // replaced, promptly; the project saves refuse a file larger than any project (4 MiB).
    set_model_defaults();
    message_capture messages;
    messages.start();
    for (const hostile& h : hostile_kinds()) {
        for (const save_writer& w : save_writers()) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath(QString::fromLatin1(w.file));
            ASSERT_TRUE(make_hostile(h.what, path)) << h.name;
            messages.clear();
            QString reason;
            qint64 ms = 0;
            const bool saved = timed([&] { return w.save(path, reason); }, ms);
            EXPECT_LT(ms, prompt_ms) << w.name << ", " << h.name;
            if (h.what == kind::big && w.replaces_big) {
                EXPECT_TRUE(saved) << w.name;
                EXPECT_LT(QFileInfo(path).size(), 1000) << w.name;
                EXPECT_EQ(folder_entries(dir.path()), QStringList{QString::fromLatin1(w.file)}) << w.name;
                continue;
            }
            EXPECT_FALSE(saved) << w.name << ", " << h.name;
            EXPECT_TRUE(still_there(h.what, path)) << w.name << ", " << h.name;
            EXPECT_EQ(folder_entries(dir.path()), QStringList{QString::fromLatin1(w.file)}) << w.name << ", " << h.name;
            // What the file is, and where; the project writers put their own words first.
            const QString why = QDir::toNativeSeparators(path) +
                                (h.what == kind::big ? QStringLiteral(" est trop grand pour ce type de fichier.")
                                                     : QStringLiteral(" n'est pas un fichier ordinaire."));
            if (!w.message.isEmpty()) {
                ASSERT_EQ(messages.size(), 1) << w.name << ", " << h.name;
                EXPECT_EQ(messages[0].text, w.message + QChar(13) + why) << w.name << ", " << h.name;
            } else if (std::string(w.name) == "orbit file") {
                EXPECT_EQ(reason, why) << h.name;
            }
        }
    }
}

TEST(non_regular_file_test, a_save_keeps_the_tail_of_a_regular_file_up_to_the_project_bound)
{
    // The attitude and orbit saves keep what an older, longer file holds after the record: a file of
    // 4 MiB is read and its tail kept; one byte more and the save is refused, the file untouched.
    set_model_defaults();
    message_capture messages;
    messages.start();
    for (const qint64 size : {max_project_file_bytes, max_project_file_bytes + 1}) {
        for (const char* file : {"p.att", "p.orb"}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(file));
            QByteArray old(static_cast<qsizetype>(size), 'x');
            ASSERT_TRUE(write_bytes(path, old));
            messages.clear();
            const bool att = std::string(file) == "p.att";
            const bool saved = att ? write_att_file(path) : write_orb_file(path, g_orb);
            const bool fits = size <= max_project_file_bytes;
            EXPECT_EQ(saved, fits) << file << " " << size;
            const QByteArray now = read_bytes(path);
            ASSERT_EQ(now.size(), size) << file;
            const int record = att ? att_record_size : orb_file_record_size;
            EXPECT_EQ(now.mid(record), old.mid(record)) << file;  // the tail, kept or untouched
            EXPECT_EQ(now.left(record) == old.left(record), !fits) << file;
            EXPECT_EQ(messages.size(), (att && !fits) ? 1 : 0) << file;
        }
    }
}

namespace {

constexpr int race_saves = 5000;       // saves per row of the race, at most
constexpr qint64 race_ms = 800;        // [ms] time per row of the race, at most
constexpr qint64 race_save_ms = 2000;  // [ms] one save of the race, at most: one that waited on the FIFO
                                       // would never end, and a busy machine may hold a save a while

// The file a save target's link points to in the race: a FIFO, or a device node made as a copy of
// /dev/null. False, with why, when it cannot be made here (a node needs the right to make one).
bool make_victim(kind what, const QString& path, std::string& why)
{
    const QByteArray p = QFile::encodeName(path);
    if (what == kind::fifo) {
        return mkfifo(p.constData(), 0600) == 0 || (why = std::strerror(errno), false);
    }
    struct stat null {};
    if (stat("/dev/null", &null) != 0 || mknod(p.constData(), S_IFCHR | 0600, null.st_rdev) != 0) {
        why = std::string("mknod: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// A thread that swaps `path` between a regular file and a symbolic link to `victim`, each put there by
// one rename, pausing a random few microseconds between swaps, until it is stopped.
class target_swapper {
public:
    target_swapper(const QString& path, const QString& victim)
        : path_(QFile::encodeName(path)), victim_(QFile::encodeName(victim)),
          regular_(QFile::encodeName(path + QStringLiteral(".swap-regular"))),
          link_(QFile::encodeName(path + QStringLiteral(".swap-link")))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~target_swapper() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void run()
    {
        std::minstd_rand random(12345);
        while (!stop_) {
            const int fd = ::open(regular_.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "old\n", 4);
                ::close(fd);
                ::rename(regular_.constData(), path_.constData());
            }
            pause(random() % 16);
            ::unlink(link_.constData());
            if (::symlink(victim_.constData(), link_.constData()) == 0) {
                ::rename(link_.constData(), path_.constData());
            }
            pause(random() % 16);
        }
    }

    // A short pause of a few microseconds at most (a sleep would last tens of microseconds).
    static void pause(unsigned yields)
    {
        for (unsigned i = 0; i < yields; ++i) {
            std::this_thread::yield();
        }
    }

    const QByteArray path_, victim_, regular_, link_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Saves each kind of file again and again while its name is swapped between a regular file and a link
// to the victim: a save replaces the regular file it checked or is refused, never replaces the victim
// and never waits on it, and a refused save leaves no temporary file.
void race_saves_against(kind what, const char* victim_name)
{
    set_model_defaults();
    message_capture messages;
    messages.start();
    for (const save_writer& w : save_writers()) {
        QTemporaryDir dir(scratch_dir_template());
        ASSERT_TRUE(dir.isValid());
        const QString victim = dir.filePath(QStringLiteral("victim"));
        std::string why;
        if (!make_victim(what, victim, why)) {
            GTEST_SKIP() << "no " << victim_name << " can be made here (" << why << "): those rows are not tried";
        }
        const QString path = dir.filePath(QString::fromLatin1(w.file));
        int saves = 0;
        int saved = 0;
        qint64 longest_ms = 0;
        {
            target_swapper swapper(path, victim);
            QElapsedTimer all;
            all.start();
            while (saves < race_saves && all.elapsed() < race_ms && still_there(what, victim)) {
                messages.clear();
                QString reason;
                qint64 ms = 0;
                saved += timed([&] { return w.save(path, reason); }, ms) ? 1 : 0;
                longest_ms = std::max(longest_ms, ms);
                ++saves;
            }
            alarm(20);
            swapper.stop();
            alarm(0);
        }
        if (!still_there(what, victim)) {
            ADD_FAILURE() << w.name << ": the " << victim_name << " was replaced within " << saves << " saves";
            continue;
        }
        EXPECT_LT(longest_ms, race_save_ms) << w.name << ", " << victim_name;
        // The race ran both ways: saves onto the regular file went through, others were refused.
        EXPECT_GT(saved, 0) << w.name << ", " << victim_name << ", " << saves << " saves";
        EXPECT_LT(saved, saves) << w.name << ", " << victim_name;
        // No file of the saves' own is left: a name may still hold one of the swapper's links or files,
        // which a save exchanged out of the way and could not put back while the swapper replaced the
        // name again (a save never removes what it did not write).
        QStringList left;
        for (const QString& n : folder_entries(dir.path())) {
            const QString p = dir.filePath(n);
            if (n == QStringLiteral("victim") || n == QString::fromLatin1(w.file) || QFileInfo(p).isSymLink() ||
                read_bytes(p) == QByteArray("old\n")) {
                continue;
            }
            left << n;
        }
        EXPECT_TRUE(left.isEmpty()) << w.name << ": " << left.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace

TEST(non_regular_file_test, a_save_never_replaces_a_fifo_swapped_in_by_a_link)
{
    race_saves_against(kind::fifo, "FIFO");
}

TEST(non_regular_file_test, a_save_never_replaces_a_device_node_swapped_in_by_a_link)
{
    race_saves_against(kind::device, "device node");
}

TEST(non_regular_file_test, a_save_through_a_link_keeps_the_link)
{
    // real/<file> holds one byte; link/<file> is a relative link to it. Saving through the link
    // replaces the file it points to with what a save into an empty folder writes (an older file of
    // one byte has no tail to keep), the link stays, and no temporary file stays in either folder.
    set_model_defaults();
    message_capture messages;
    messages.start();
    for (const save_writer& w : save_writers()) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = QString::fromLatin1(w.file);
        QString reason;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("plain")) && QDir(dir.path()).mkpath(QStringLiteral("real")) &&
                    QDir(dir.path()).mkpath(QStringLiteral("link")));
        ASSERT_TRUE(w.save(dir.filePath(QStringLiteral("plain/") + file), reason)) << w.name;
        const QByteArray expected = read_bytes(dir.filePath(QStringLiteral("plain/") + file));
        ASSERT_FALSE(expected.isEmpty()) << w.name;

        const QString real = dir.filePath(QStringLiteral("real/") + file);
        const QString link = dir.filePath(QStringLiteral("link/") + file);
        ASSERT_TRUE(write_bytes(real, "x"));
        ASSERT_EQ(::symlink(QFile::encodeName(QStringLiteral("../real/") + file).constData(),
                            QFile::encodeName(link).constData()),
                  0);
        messages.clear();
        EXPECT_TRUE(w.save(link, reason)) << w.name << ": " << reason.toStdString();
        EXPECT_EQ(messages.size(), 0) << w.name;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << w.name;
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath()) << w.name;
        EXPECT_TRUE(QFileInfo(real).isFile() && !QFileInfo(real).isSymLink()) << w.name;
        EXPECT_EQ(read_bytes(real), expected) << w.name;
        EXPECT_EQ(folder_entries(dir.filePath(QStringLiteral("link"))), QStringList{file}) << w.name;
        EXPECT_EQ(folder_entries(dir.filePath(QStringLiteral("real"))), QStringList{file}) << w.name;
    }
}
