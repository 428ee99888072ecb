// Saves whose writes really fail part-way (the three project files and the results text export):
// each save runs in a child process whose files may not grow past a few bytes (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past the limit fails
// with EFBIG as on a full disk). The previous file must keep every byte, the failure must be told and
// the writer must answer false; no temporary file may stay beside the target.
#include <gtest/gtest.h>

#include "attitude/att_file.h"
#include "common/message.h"
#include "model/model_defaults.h"
#include "orbit/orb_file.h"
#include "power/power_file.h"
#include "results/results_export.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QStringListModel>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct child_outcome {
    bool exited = false;   // the child ended normally (no crash, no signal)
    bool saved = false;    // what the writer answered
    std::string message;   // the messages the child showed, one per line (UTF-8)
};

// Runs save() in a child process whose files are limited to limit_bytes. The child records every
// message it shows and reports the writer's answer through a pipe.
child_outcome save_in_limited_child(rlim_t limit_bytes, const std::function<bool(QString& shown)>& save)
{
    child_outcome out;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return out;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork";
        return out;
    }
    if (pid == 0) {
        close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{limit_bytes, limit_bytes};
        if (limit_bytes != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &lim) != 0) {
            _exit(3);
        }
        QString shown;
        set_message_handler([&shown](const QString& text, msg_icon, msg_buttons, const QString&, msg_default) {
            shown += text + QLatin1Char('\n');
            return msg_result::ok;
        });
        const bool ok = save(shown);
        const QByteArray bytes = (ok ? QByteArray("1") : QByteArray("0")) + shown.toUtf8();
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = write(fds[1], bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (n <= 0) {
                break;
            }
            at += n;
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    QByteArray got;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        got.append(buf, n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    out.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!got.isEmpty()) {
        out.saved = got[0] == '1';
        out.message = got.mid(1).toStdString();
    }
    return out;
}

const std::string write_error = "Erreur d'écriture.\r Impossible d'enregistrer la configuration !!\r";

// How a writer tells its failure: its own words and the reason, or the reason to its caller.
enum class told { write_error, platform_reason };

struct format_case {
    const char* name;
    const char* file;
    qsizetype new_size;  // [bytes] size of the file the writer makes over a short old file
    std::function<bool(const QString& path, QString& shown)> save;
    told how;
};

std::vector<format_case> formats()
{
    return {
        {"energy project", "p.pwr", 0, [](const QString& p, QString&) { return write_pow_file(p); }, told::write_error},
        {"attitude project", "p.att", 0, [](const QString& p, QString&) { return write_att_file(p); },
         told::write_error},
        {"orbit file", "p.orb", orb_file_record_size,
         [](const QString& p, QString& shown) {
             QString reason;
             const bool ok = write_orb_file(p, g_orb, &reason);
             if (!ok) {
                 shown += reason + QLatin1Char('\n');
             }
             return ok;
         },
         told::platform_reason},
        {"results text export", "r.txt", 0,
         [](const QString& p, QString& shown) {
             QStringListModel grid(QStringList{QStringLiteral("21/03/2001 13:12:00"), QStringLiteral("1,5")});
             QString reason;
             const bool ok =
                 write_results_text(p, {QStringLiteral("Puissance")}, {QStringLiteral("Panneau 1")}, grid, &reason);
             if (!ok) {
                 shown += reason + QLatin1Char('\n');
             }
             return ok;
         },
         told::platform_reason},
    };
}

TEST(failed_save_test, previous_file_stays_byte_for_byte_and_the_failure_is_told)
{
    set_model_defaults();
    for (format_case f : formats()) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QString::fromLatin1(f.file));
        // The size of a complete save, from a save without limit in a scratch folder.
        {
            QTemporaryDir scratch;
            const QString probe = scratch.filePath(QString::fromLatin1(f.file));
            QString ignored;
            ASSERT_TRUE(f.save(probe, ignored)) << f.name;
            f.new_size = read_bytes(probe).size();
            ASSERT_GT(f.new_size, 8) << f.name;
        }
        const QByteArray old_bytes("an older file of this project, kept whole\r\n");
        // Limits: nothing can be written, the write stops half-way, only the last byte is missing.
        for (const rlim_t limit : {rlim_t(0), rlim_t(f.new_size / 2), rlim_t(f.new_size - 1)}) {
            ASSERT_TRUE(write_bytes(path, old_bytes));
            const child_outcome c = save_in_limited_child(limit, [&](QString& shown) { return f.save(path, shown); });
            const std::string where = std::string(f.name) + ", limit " + std::to_string(limit);
            EXPECT_TRUE(c.exited) << where;
            EXPECT_FALSE(c.saved) << where;
            // The file and why, in French: EFBIG, the error of a write past the file-size limit.
            const std::string why =
                QDir::toNativeSeparators(path).toStdString() + " : le fichier dépasse la taille permise.\n";
            if (f.how == told::platform_reason) {
                EXPECT_EQ(c.message, why) << where;
            } else {
                EXPECT_EQ(c.message, write_error + why) << where;
            }
            EXPECT_EQ(read_bytes(path), old_bytes) << where;
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << where;
        }
        // The same save without a limit succeeds and replaces the file.
        const child_outcome c = save_in_limited_child(RLIM_INFINITY, [&](QString& shown) { return f.save(path, shown); });
        EXPECT_TRUE(c.exited && c.saved) << f.name;
        EXPECT_TRUE(c.message.empty()) << f.name;
        EXPECT_EQ(read_bytes(path).size(), f.new_size) << f.name;
    }
}

}  // namespace
