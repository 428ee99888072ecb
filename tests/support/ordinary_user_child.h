#pragma once
// Runs this test program again as an ordinary user, for cases that the administrator's rights would
// hide: run as root (as in CI), the child drops to the user nobody (65534, group 65534) with the
// supplementary groups given, for good, between the fork and the program; run as another user, it stays
// that user. The program and the data files beside it are copied into `folder`, given to that user, and
// the child starts there (the checkout may lie in a folder nobody may enter), on Qt's offscreen platform
// (the X display's key is not that user's to read), with `variable` set to `folder` so that the program
// knows it is the child.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr uid_t ordinary_user = 65534;   // nobody
constexpr gid_t ordinary_group = 65534;  // its group

struct ordinary_user_child {
    QString failure;    // why the child could not be run or did not end well; empty when it did
    QByteArray output;  // what it wrote (standard output and error)
};

inline ordinary_user_child run_as_ordinary_user(const QString& folder, const char* variable,
                                                std::vector<gid_t> groups = {})
{
    ordinary_user_child run;
    const bool root = geteuid() == 0;
    const auto give = [root](const QString& path) {
        return !root || ::chown(QFile::encodeName(path).constData(), ordinary_user, ordinary_group) == 0;
    };
    if (!give(folder)) {
        run.failure = QStringLiteral("%1 cannot be given to the user").arg(folder);
        return run;
    }
    // The program and its data files, in the user's own folder.
    const QDir program_dir(QCoreApplication::applicationDirPath());
    const QString program = QDir(folder).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QStringList copies{QCoreApplication::applicationFilePath()};
    for (const QFileInfo& data : program_dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
        copies << data.absoluteFilePath();
    }
    for (const QString& from : copies) {
        const QString to = QDir(folder).filePath(QFileInfo(from).fileName());
        if (!QFile::copy(from, to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0 || !give(to)) {
            run.failure = QStringLiteral("%1 cannot be copied into %2").arg(from, folder);
            return run;
        }
    }
    QProcess child;
    child.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (root) {
        child.setChildProcessModifier([groups] {
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(ordinary_group) != 0 ||
                ::setuid(ordinary_user) != 0) {
                ::_exit(126);
            }
        });
    }
    child.start(program, QStringList());
    if (!child.waitForStarted() || !child.waitForFinished(120000)) {
        run.failure = QStringLiteral("%1 did not start or did not end").arg(program);
        return run;
    }
    run.output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        run.failure = QStringLiteral("the child ended with %1").arg(child.exitCode());
    }
    return run;
}
