#pragma once
// Whole-file writes that never lose the previous file: the new contents go to a temporary file in
// the target's folder, which then takes the target's name (see safe_save::commit). On any failure the
// target keeps its previous contents (or stays absent) and no temporary file is left behind.
// Only regular files are read or replaced: a FIFO, a device, a folder or a socket (symbolic links
// followed) is refused at once, never waited on, and a read takes at most the bytes it asks for.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// [bytes] More than any project file (energy, attitude, orbit) holds: a larger file is no project, and
// a save that keeps the tail of the old file reads no more than this.
constexpr qint64 max_project_file_bytes = 4 * 1024 * 1024;

// Reads the start of the regular file at path, at most max_bytes, into data. False (data unchanged)
// when path is missing, unreadable or not a regular file; the file is opened without blocking and its
// kind checked again on the open file. size (when given) receives the file's whole size [bytes].
bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error = nullptr,
                       qint64* size = nullptr);

// The same for a file that must be read whole: a file larger than max_bytes is refused without
// being read.
bool read_whole_regular_file(const QString& path, qint64 max_bytes, QByteArray& data, QString* error = nullptr);

// One save, the only way the program replaces a file. open() resolves the target's name once (symbolic
// links followed, so a link to a regular file stays a link and the file it points to is replaced),
// checks what is there (nothing, or a regular file of at most max_bytes when max_bytes >= 0, that this
// process may write and replace, in a folder it may write) and creates the temporary file beside it,
// with the owner, the group and the permissions of the file it replaces as far as the system lets this
// process give them (the administrator all; an ordinary user his own name, a group he belongs to, the
// set-user and set-group bits only with the owner and the group kept). commit() writes out and syncs
// the temporary file, then puts it at the resolved name in one step that does not follow a link in the
// last component: when a file was checked there, the two names are exchanged (renameat2
// RENAME_EXCHANGE) and what came out is looked at; unless it is the file checked (same device and
// inode, still a regular file) it is put back by a second exchange and the save fails, else it is
// removed. When nothing was there, the name is taken only if it is still free (RENAME_NOREPLACE). A file
// system that refuses the exchange gets a last look at the name (lstat) and a plain rename instead.
// Every write, the flush, the sync and the exchange or rename are checked; on any failure, or when the
// save ends without commit(), the temporary file is dropped and the target stays as it was. error()
// tells why a step failed.
class safe_save {
public:
    explicit safe_save(const QString& path, qint64 max_bytes = -1);
    ~safe_save();
    safe_save(const safe_save&) = delete;
    safe_save& operator=(const safe_save&) = delete;

    bool open();
    // The whole file that open() checked (empty when nothing was there), read from that very file:
    // it is opened once, without following a link or blocking, and must be the file checked.
    bool read_previous(QByteArray& data);
    // Appends to the temporary file (written out in blocks); false once a write has failed.
    bool write(const QByteArray& data);
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();
    const QString& error() const { return error_; }

private:
    bool fail(const QString& reason);
    bool write_out();

    QString path_;         // the name the caller gave, for messages
    qint64 max_bytes_;     // [bytes] largest file replaced; < 0: any size
    QByteArray resolved_;  // the target's name with every link resolved
    QByteArray temp_;      // the temporary file beside it, empty when there is none
    int fd_ = -1;          // the temporary file, open for writing
    bool existed_ = false; // a regular file was there when checked
    mode_t mode_ = 0;      // the permissions the new file takes (when a file was there)
    dev_t device_ = 0;     // of the file checked
    ino_t inode_ = 0;      // of the file checked
    dev_t temp_device_ = 0;  // of the new file
    ino_t temp_inode_ = 0;
    QByteArray pending_;   // written, not yet handed to the system
    bool failed_ = false;
    QString error_;
};

// What a save to path would find, checked as safe_save::open checks it, for a question asked before the
// save (the save checks again): false, with the reason (when given), when something other than a
// regular file, or a file larger than max_bytes (when max_bytes >= 0), is there.
bool save_target_ok(const QString& path, QString* reason = nullptr, qint64 max_bytes = -1);

// Whether a save to path could be written, checked as safe_save::open checks it (the save checks again):
// false, with the reason (when given), when the folder is missing or cannot be reached or written, when
// the file there cannot be written, or when it is another user's in a folder that lets only a file's
// owner replace it (the restricted deletion or "sticky" bit of a folder shared by all), by this
// process's rights ("<path> : le fichier est protégé en écriture.", "<path> : le dossier n'existe pas.",
// "<path> : le fichier appartient à un autre utilisateur et le dossier ne permet qu'à son propriétaire
// de le remplacer.").
bool save_target_writable(const QString& path, QString* reason = nullptr);

// The reason of a failed read or save as the user reads it, in French, from the system's error number
// (EACCES "accès refusé (droits insuffisants)", ENOSPC "le disque est plein", ...): no system text in
// English reaches the user. Every failure the functions here report is a sentence that names the file:
// "<path> : <reason>." for those the system reports by an error number, "<path> n'est pas un fichier
// ordinaire." and the like for the others.
QString system_error_reason(int error);

// Replaces the contents of path with data through a safe_save. Returns false when the target is not a
// regular file (or larger than max_bytes when max_bytes >= 0), when the temporary file cannot be
// created or written, or when the target changed or could not be replaced; error (when given) then
// receives the reason.
bool safe_write_file(const QString& path, const QByteArray& data, QString* error = nullptr, qint64 max_bytes = -1);

// Replaces the contents of path `to` with those of the file `from`, copied in blocks through a
// safe_save. False when `from` cannot be read or `to` cannot be written; error (when given) then
// receives the reason.
bool safe_copy_file(const QString& from, const QString& to, QString* error = nullptr);
