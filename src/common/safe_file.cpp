#include "common/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void set_error(QString* error, const QString& reason)
{
    if (error) {
        *error = reason;
    }
}

QString not_regular_reason(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" n'est pas un fichier ordinaire.");
}

QString too_large_reason(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" est trop grand pour ce type de fichier.");
}

// "<path> : <why>.", the form of every failure the system reports by its error number.
QString failure(const QString& path, const QString& why)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" : ") + why + QLatin1Char('.');
}

QString failure(const QString& path, int error)
{
    return failure(path, system_error_reason(error));
}

// Refusals of the file itself, or of its folder, where the bare error number would only say "access".
QString file_write_failure(const QString& path, int error)
{
    return error == EACCES || error == EPERM ? failure(path, QStringLiteral("le fichier est protégé en écriture"))
                                             : failure(path, error);
}

QString folder_failure(const QString& path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return failure(path, QStringLiteral("le dossier est protégé en écriture"));
    case ENOENT: return failure(path, QStringLiteral("le dossier n'existe pas"));
    default: return failure(path, error);
    }
}

// Opens path for reading, for a regular file only. Its kind is checked before the open, so that a
// device is never opened, and again on the open descriptor, in case the path changed in between; the
// open does not block (a FIFO without writer would wait for one). Returns the descriptor, or -1.
int open_regular(const QString& path, qint64& size, QString* error)
{
    if (path.isEmpty()) {
        set_error(error, QStringLiteral("Aucun nom de fichier."));
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        set_error(error, failure(path, errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        set_error(error, not_regular_reason(path));
        return -1;
    }
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        set_error(error, failure(path, errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_error(error, not_regular_reason(path));
        return -1;
    }
    size = static_cast<qint64>(st.st_size);
    return fd;
}

// Reads the first `count` bytes of fd (fewer at its end), the file at path, into data, then closes fd.
bool read_and_close(int fd, const QString& path, qint64 count, QByteArray& data, QString* error)
{
    QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(count, 0)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            set_error(error, failure(path, errno));
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    data = std::move(bytes);
    return true;
}

QString changed_reason(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" a changé pendant l'enregistrement.");
}

// A file's folder and its last component.
QByteArray folder_of(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : name.left(slash);
}

QByteArray last_component(const QByteArray& name)
{
    return name.mid(name.lastIndexOf('/') + 1);
}

// The name a save writes to: the folder with every link resolved, and a link in the last component
// followed (a few dozen at most, as the system does). st receives what lstat finds at that name; exists
// is false when nothing is there.
bool resolve_target(const QString& path, QByteArray& resolved, struct stat& st, bool& exists, QString* error)
{
    // The name as given, made absolute but not cleaned: ".." after a link is the link's target's parent,
    // as the system takes it, not the folder that holds the link.
    QByteArray name = QFile::encodeName(path);
    if (!name.startsWith('/')) {
        name = QFile::encodeName(QDir::currentPath()) + '/' + name;
    }
    constexpr int max_links = 40;
    for (int hop = 0; hop <= max_links; ++hop) {
        char real[PATH_MAX];
        if (!::realpath(folder_of(name).constData(), real)) {
            set_error(error, folder_failure(path, errno));
            return false;
        }
        const QByteArray folder(real);
        resolved = (folder == "/" ? folder : folder + '/') + last_component(name);
        if (::lstat(resolved.constData(), &st) != 0) {
            if (errno != ENOENT) {
                set_error(error, failure(path, errno));
                return false;
            }
            exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return true;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(resolved.constData(), target, sizeof target - 1);
        if (n < 0) {
            set_error(error, failure(path, errno));
            return false;
        }
        const QByteArray to(target, n);
        name = to.startsWith('/') ? to : folder + '/' + to;
    }
    set_error(error, failure(path, ELOOP));
    return false;
}

// Creates a new file beside `beside` under a name of its own ("<name>.XXXXXX", the name cut so that the
// whole stays within the longest name a folder takes), mode 0666 less the umask; returns its descriptor,
// or -1.
int create_temporary(const QByteArray& beside, QByteArray& name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray folder = folder_of(beside);
    const QByteArray own = last_component(beside).left(NAME_MAX - 7);
    const QByteArray stem = (folder == "/" ? folder : folder + '/') + own;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + '.';
        for (int i = 0; i < 6; ++i) {
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        }
        int fd = -1;
        do {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error, qint64* size)
{
    qint64 file_size = 0;
    const int fd = open_regular(path, file_size, error);
    if (fd < 0) {
        return false;
    }
    if (size) {
        *size = file_size;
    }
    return read_and_close(fd, path, std::min(max_bytes, file_size), data, error);
}

bool read_whole_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error)
{
    qint64 file_size = 0;
    const int fd = open_regular(path, file_size, error);
    if (fd < 0) {
        return false;
    }
    if (file_size > max_bytes) {
        ::close(fd);
        set_error(error, too_large_reason(path));
        return false;
    }
    return read_and_close(fd, path, file_size, data, error);
}

safe_save::safe_save(const QString& path, qint64 max_bytes) : path_(path), max_bytes_(max_bytes) {}

safe_save::~safe_save()
{
    cancel();
}

void safe_save::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        // Only the new file: after a failed exchange another file may stand at its name.
        struct stat st {};
        if (::lstat(temp_.constData(), &st) == 0 && st.st_dev == temp_device_ && st.st_ino == temp_inode_) {
            ::unlink(temp_.constData());
        }
        temp_.clear();
    }
    pending_.clear();
}

bool safe_save::fail(const QString& reason)
{
    failed_ = true;
    error_ = reason.isEmpty() ? failure(path_, EIO) : reason;
    cancel();
    return false;
}

namespace {

// Why what stands at a save's target (nothing when existed is false) may not be replaced: not a regular
// file, or larger than max_bytes when max_bytes >= 0. Empty when it may.
QString target_fault(const QString& path, const struct stat& st, bool existed, qint64 max_bytes)
{
    if (!existed) {
        return QString();
    }
    if (!S_ISREG(st.st_mode)) {
        return not_regular_reason(path);
    }
    if (max_bytes >= 0 && static_cast<qint64>(st.st_size) > max_bytes) {
        return too_large_reason(path);
    }
    return QString();
}

// Whether this process acts as the owner of any file (CAP_FOWNER, the administrator's right), which a
// folder's restricted deletion bit lets replace a file there.
bool may_act_as_any_owner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return ::geteuid() == 0;
    }
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// Why a save could not put a file at the resolved name: the file there (when it existed) or its folder
// refuses writing, or the folder is one where only a file's owner may remove or replace it (the
// restricted deletion or "sticky" bit, as in a folder shared by all) and the file, writable as it may
// be, is another user's. Empty when the save may replace it (as far as the process's rights tell).
QString write_fault(const QString& path, const QByteArray& resolved, const struct stat& st, bool existed)
{
    if (existed && ::access(resolved.constData(), W_OK) != 0) {
        return file_write_failure(path, errno);
    }
    const QByteArray folder = folder_of(resolved);
    if (::access(folder.constData(), W_OK | X_OK) != 0) {
        return folder_failure(path, errno);
    }
    struct stat holder {};
    if (existed && ::stat(folder.constData(), &holder) == 0 && (holder.st_mode & S_ISVTX) != 0 &&
        st.st_uid != ::geteuid() && holder.st_uid != ::geteuid() && !may_act_as_any_owner()) {
        return failure(path, QStringLiteral("le fichier appartient à un autre utilisateur et le dossier ne "
                                            "permet qu'à son propriétaire de le remplacer"));
    }
    return QString();
}

// Gives the new file (descriptor fd, `made` as it was created) the owner and the group of the file it
// replaces (`old`), as far as the system lets this process: the administrator gives both; an ordinary
// user keeps the owner only when it is himself and the group only when he belongs to it, and the new
// file is then his (the old one was writable by him, so by its group or by all, which the permissions
// keep). `made` receives what the new file has. False (errno set) on any failure but such a refusal.
bool keep_owner(int fd, const struct stat& old, struct stat& made)
{
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) {
        return true;
    }
    const auto refused = [] { return errno == EPERM || errno == EINVAL; };
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (!refused()) {
            return false;
        }
        if (made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && !refused()) {
            return false;
        }
    }
    return ::fstat(fd, &made) == 0;
}

// What a save finds at path: its resolved name and what is there (nothing, or a regular file of at most
// max_bytes when max_bytes >= 0, which may be written). False with the reason otherwise.
bool check_target(const QString& path, qint64 max_bytes, QByteArray& resolved, struct stat& st, bool& existed,
                  QString& reason)
{
    if (path.isEmpty()) {
        reason = QStringLiteral("Aucun nom de fichier.");
        return false;
    }
    if (!resolve_target(path, resolved, st, existed, &reason)) {
        return false;
    }
    reason = target_fault(path, st, existed, max_bytes);
    if (reason.isEmpty()) {
        reason = write_fault(path, resolved, st, existed);
    }
    return reason.isEmpty();
}

}  // namespace

bool save_target_ok(const QString& path, QString* reason, qint64 max_bytes)
{
    // Only the kind and the size of what is there refuse a target here; whether it can be written is
    // save_target_writable's question.
    QByteArray resolved;
    struct stat st {};
    bool existed = false;
    QString why;
    if (path.isEmpty() || !resolve_target(path, resolved, st, existed, &why)) {
        return true;
    }
    why = target_fault(path, st, existed, max_bytes);
    if (!why.isEmpty()) {
        set_error(reason, why);
    }
    return why.isEmpty();
}

bool save_target_writable(const QString& path, QString* reason)
{
    QByteArray resolved;
    struct stat st {};
    bool existed = false;
    QString why;
    if (!path.isEmpty() && resolve_target(path, resolved, st, existed, &why)) {
        why = write_fault(path, resolved, st, existed);
    }
    if (!why.isEmpty()) {
        set_error(reason, why);
    }
    return why.isEmpty();
}

bool safe_save::open()
{
    struct stat st {};
    QString reason;
    if (!check_target(path_, max_bytes_, resolved_, st, existed_, reason)) {
        return fail(reason);
    }
    if (existed_) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    fd_ = create_temporary(resolved_, temp_);
    struct stat made {};
    if (fd_ < 0 || ::fstat(fd_, &made) != 0) {
        const int error = errno;
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
            ::unlink(temp_.constData());
        }
        temp_.clear();
        return fail(folder_failure(path_, error));
    }
    temp_device_ = made.st_dev;
    temp_inode_ = made.st_ino;
    if (existed_) {
        // The new file keeps the owner, the group and the permissions of the one it replaces, before
        // anything is written in it. The owner first: a change of owner clears the set-user and
        // set-group bits, which the permissions then give back, but only for the owner and the group
        // kept.
        if (!keep_owner(fd_, st, made)) {
            return fail(failure(path_, errno));
        }
        mode_ = st.st_mode & 07777;
        if (made.st_uid != st.st_uid) {
            mode_ &= ~mode_t(S_ISUID);
        }
        if (made.st_gid != st.st_gid) {
            mode_ &= ~mode_t(S_ISGID);
        }
        if (::fchmod(fd_, mode_) != 0) {
            return fail(failure(path_, errno));
        }
    }
    return true;
}

bool safe_save::read_previous(QByteArray& data)
{
    if (failed_ || fd_ < 0) {
        return false;
    }
    if (!existed_) {
        data.clear();
        return true;
    }
    int fd = -1;
    do {
        fd = ::open(resolved_.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return fail(errno == ELOOP ? changed_reason(path_) : failure(path_, errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device_ || st.st_ino != inode_) {
        ::close(fd);
        return fail(changed_reason(path_));
    }
    if (max_bytes_ >= 0 && static_cast<qint64>(st.st_size) > max_bytes_) {
        ::close(fd);
        return fail(too_large_reason(path_));
    }
    QString reason;
    if (!read_and_close(fd, path_, static_cast<qint64>(st.st_size), data, &reason)) {
        return fail(reason);
    }
    return true;
}

bool safe_save::write_out()
{
    qsizetype done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.constData() + done, static_cast<size_t>(pending_.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return fail(failure(path_, n < 0 ? errno : EIO));
        }
        done += n;
    }
    pending_.clear();
    return true;
}

bool safe_save::write(const QByteArray& data)
{
    if (failed_ || fd_ < 0) {
        return false;
    }
    constexpr qsizetype block = 1 << 16;
    pending_ += data;
    return pending_.size() < block || write_out();
}

bool safe_save::commit()
{
    if (failed_ || fd_ < 0 || !write_out()) {
        return false;
    }
    // A write by a process without the administrator's rights clears the set-user and set-group bits:
    // given back once all is written.
    if ((mode_ & (S_ISUID | S_ISGID)) != 0 && ::fchmod(fd_, mode_) != 0) {
        return fail(failure(path_, errno));
    }
    int fsync_result = 0;
    do {
        fsync_result = ::fsync(fd_);
    } while (fsync_result != 0 && errno == EINTR);
    if (fsync_result != 0) {
        return fail(failure(path_, errno));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        return fail(failure(path_, errno));
    }
    // What is at the resolved name must be what open() checked there, at the moment the new file takes
    // its place: the two are exchanged in one step and what came out is looked at; anything else goes
    // back where it was. A name that was free is taken only if it still is.
    const char* from = temp_.constData();
    const char* to = resolved_.constData();
    // Why what lstat found (`there`: anything at all) is not what open() checked; empty when it is.
    const auto unlike_checked = [this](bool there, const struct stat& st) {
        if (!there) {
            return existed_ ? changed_reason(path_) : QString();
        }
        if (!S_ISREG(st.st_mode)) {
            return not_regular_reason(path_);
        }
        return existed_ && st.st_dev == device_ && st.st_ino == inode_ ? QString() : changed_reason(path_);
    };
    const int swapped = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, existed_ ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    if (swapped != 0 && (errno == EEXIST || errno == ENOENT)) {
        return fail(changed_reason(path_));  // something took the free name, or the file checked went
    }
    if (swapped != 0) {
        // A file system without the exchange (or any other refusal, which the rename then reports): a
        // last look, then the rename.
        struct stat st {};
        const bool there = ::lstat(to, &st) == 0;
        const QString why = there || errno == ENOENT ? unlike_checked(there, st) : changed_reason(path_);
        if (!why.isEmpty()) {
            return fail(why);
        }
        if (::rename(from, to) != 0) {
            return fail(failure(path_, errno));
        }
        temp_.clear();
        return true;
    }
    if (existed_) {
        // What came out of the name, now at the temporary name.
        struct stat st {};
        const QString why = unlike_checked(::lstat(from, &st) == 0, st);
        if (!why.isEmpty()) {
            // Put back what was found (at its name again, or at the name if it was left free); the new
            // file goes with cancel(), which removes it only if it is at the temporary name.
            if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0 && errno == ENOENT) {
                ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
            }
            return fail(why);
        }
        ::unlink(from);  // the old file
    }
    temp_.clear();
    return true;
}

bool safe_write_file(const QString& path, const QByteArray& data, QString* error, qint64 max_bytes)
{
    safe_save save(path, max_bytes);
    if (save.open() && save.write(data) && save.commit()) {
        return true;
    }
    set_error(error, save.error());
    return false;
}

bool safe_copy_file(const QString& from, const QString& to, QString* error)
{
    qint64 size = 0;
    const int fd = open_regular(from, size, error);
    if (fd < 0) {
        return false;
    }
    safe_save save(to);
    bool ok = save.open();
    constexpr size_t block = 1 << 20;
    QByteArray data(block, Qt::Uninitialized);
    while (ok) {
        const ssize_t n = ::read(fd, data.data(), block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            set_error(error, failure(from, errno));
            return false;
        }
        if (n == 0) {
            break;
        }
        ok = save.write(QByteArray::fromRawData(data.constData(), n));
    }
    ::close(fd);
    if (ok && save.commit()) {
        return true;
    }
    set_error(error, save.error());
    return false;
}

QString system_error_reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé (droits insuffisants)");
    case EROFS: return QStringLiteral("le disque est en lecture seule");
    case ENOSPC: return QStringLiteral("le disque est plein");
    case EDQUOT: return QStringLiteral("le quota de disque est atteint");
    case EFBIG: return QStringLiteral("le fichier dépasse la taille permise");
    case ENOENT: return QStringLiteral("le fichier ou son dossier n'existe pas");
    case ENOTDIR: return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR: return QStringLiteral("c'est un dossier");
    case ENAMETOOLONG: return QStringLiteral("le nom est trop long");
    case ELOOP: return QStringLiteral("trop de liens symboliques dans le chemin");
    case EIO: return QStringLiteral("erreur d'entrée-sortie sur le disque");
    case EMFILE:
    case ENFILE: return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM: return QStringLiteral("mémoire insuffisante");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("le fichier est occupé");
    case ENXIO:
    case ENODEV: return QStringLiteral("le périphérique est absent");
    case EXDEV: return QStringLiteral("le fichier et son remplaçant sont sur deux disques différents");
    case EINVAL:
    case EOPNOTSUPP: return QStringLiteral("opération refusée par le système de fichiers");
    default: return QStringLiteral("erreur système n° %1").arg(error);
    }
}
