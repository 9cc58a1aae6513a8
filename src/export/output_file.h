#pragma once
// The file a run writes into, replaced only once the run has ended well.

#include "common/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace tolvik::exporting {

// A file the program reads while it writes, which an output naming it would destroy.
struct InputFile {
    QString what;  // how a refusal names it: "データベース", "条件ファイル", "設定ファイル"
    QString path;
};

// Asks every OutputFile of the process to leave its target as it was: from then on commit()
// discards what was written instead and says so. Safe in a signal handler: a termination
// signal (SIGTERM, SIGHUP) ends a run as cancelled with the old file intact, where the user's
// own cancel keeps the lines written so far. It is looked at last just before the rename: a
// withdrawal that comes after it changes nothing, the run has written its file.
void withdrawOutputs();

// The two moments of commit() a withdrawal falls between: while it still keeps the target as it
// was, and once the new file has replaced it. Tests make a signal arrive at each; nothing else
// watches them.
enum class CommitMoment { BeforeReplacing, Replaced };
void watchCommits(void (*watcher)(CommitMoment));

// Whether the folder a file would be written in is there, asked before a long statement runs
// so that a mistyped folder is told at once; the file itself is not looked at. The errors are
// those of OutputFile::open().
Result<void> checkOutputFolder(const QString& path);

// Bytes go to a temporary file in the target's folder, which replaces the target by rename
// on commit(): until then, and for good when a write fails, the previous file stays as it was.
// The temporary file has no name until commit() where the file system allows it, so that a
// process killed while it writes leaves nothing behind; the target's name is never created
// before the rename. A symbolic link as the target is followed and its target replaced; the
// replaced file's permissions are kept, and its owner and group where the system permits.
// A terminal, or the process's own standard output (/dev/stdout), is written directly as a
// stream; any other target that is not a regular file (a named pipe, which would wait for a
// reader for ever, a device, a folder) is refused, and so is a target that is one of the
// inputs (by device and inode, so links and ".." count). While open, an existing target holds
// an advisory lock, so that a second writer is refused instead of mixing its rows into the
// first one's; two runs into a file that does not exist yet each write a whole file of their
// own, and the later rename wins.
//
// Errors carry the numbers of the language's file errors: 61 disk full, 70 permission
// denied (also a target another run is writing), 75 a target that is an input or not a
// file, 76 path not found, 57 any other failure.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Discards what was not committed.
    ~OutputFile();

    Result<void> open(const QString& path, const QList<InputFile>& inputs = {});

    // Where the bytes go, known once a file is open: a stream that takes them as they come,
    // or a file that commit() creates or replaces.
    enum class Destination { Stream, NewFile, ExistingFile };
    Destination destination() const { return destination_; }
    // The process's standard output as a stream; it is flushed, never closed.
    void openStandardOutput();

    // Writes all of the bytes. The first failure is kept: later writes and commit() fail.
    Result<void> write(QByteArrayView bytes);

    // When commit() waits for the last bytes to reach the disk.
    enum class Durability {
        Synced,  // before the file replaces the target: a crash leaves the old file or the new one
        Later,   // after: the file replaces the target at once, and reaches the disk on another
                 // thread, for a run the user stopped and waits on
    };

    // Ends the file: the written bytes reach the disk and replace the target, or, when
    // withdrawOutputs() was called before the rename, are discarded. On failure the target keeps
    // its previous content. The bytes have been sent to the disk all along, so little is left
    // to wait for here, but on a slow disk that can be a few hundred ms.
    enum class Ending { Written, Withdrawn };
    Result<Ending> commit(Durability durability = Durability::Synced);

    // Removes the temporary file; the target keeps its previous content.
    void discard();

private:
    Result<void> openTarget(const QByteArray& target);
    Result<void> openTemporary(const struct stat* replaced);
    Result<void> nameTemporary();
    Result<Ending> replaceTarget();
    Result<void> openStream(const QByteArray& path);
    Result<void> fail(int error);
    Result<void> fail(Error error);
    void sendToDisk();
    void closeAll();

    QString path_;               // as given, for messages
    QByteArray target_;          // the regular file to replace; empty for a stream
    QByteArray temporary_;       // the name of the file being written beside it, once it has one
    bool unnamed_ = false;       // the file being written has no name yet
    int targetFd_ = -1;          // holds the lock on the file replaced, when there is one
    int outFd_ = -1;             // where the bytes go
    bool ownsOutFd_ = true;      // false for standard output
    off_t written_ = 0;          // bytes written to the temporary file
    off_t sentToDisk_ = 0;       // of these, the ones whose writing to the disk has begun
    std::optional<Error> failure_;
    Destination destination_ = Destination::NewFile;
};

}  // namespace tolvik::exporting
