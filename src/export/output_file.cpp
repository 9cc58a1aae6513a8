// Writing a run's file through a temporary file beside it, locked while open, renamed on commit.

#include "output_file.h"

#include "common/background_close.h"
#include "common/error_catalog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::exporting {

namespace {

std::atomic<bool> outputsWithdrawn{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void (*commitWatcher)(CommitMoment) = nullptr;

void reachCommitMoment(CommitMoment moment) {
    if (commitWatcher) commitWatcher(moment);
}

// How much written data may wait for the disk before its writing is started.
constexpr off_t kSendToDiskEvery = 8 * 1024 * 1024;

// Links are followed as the system does (at most 40 in a chain), also to a target that does
// not exist yet, so that the file behind the link is the one replaced, never the link.
// Nothing when the chain passes through /proc: /dev/stdout and its kind name a file some
// process already has open, which is written where it stands.
std::optional<QString> followLinks(const QString& path) {
    QString target = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink()) break;
        target = info.symLinkTarget();
        if (target.startsWith(QLatin1String("/proc/"))) return std::nullopt;
    }
    return target;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where /proc shows an open descriptor's file, also one without a name.
QByteArray procPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// Gives the new file the replaced one's owner and group, or its group alone, as far as the
// system lets this process: where it does not, the file is still written, as the user's own.
void keepOwner(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return;
    if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0) return;
}

// ".NAME.xxxxxxxx" beside the target: hidden, and never the name of a file a user chose.
QByteArray hiddenNameBeside(const QByteArray& target) {
    const QFileInfo info(QFile::decodeName(target));
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

}  // namespace

void withdrawOutputs() { outputsWithdrawn = true; }

void watchCommits(void (*watcher)(CommitMoment)) { commitWatcher = watcher; }

Result<void> checkOutputFolder(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) return fileWriteError(ENOENT, path);
    const std::optional<QString> target = followLinks(path);
    if (!target) return {};
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(*target).absolutePath()).constData(), &folder) != 0)
        return fileWriteError(errno, path);
    if (!S_ISDIR(folder.st_mode)) return fileWriteError(ENOTDIR, path);
    return {};
}

OutputFile::~OutputFile() { discard(); }

Result<void> OutputFile::open(const QString& path, const QList<InputFile>& inputs) {
    discard();
    failure_.reset();
    path_ = path;
    // The system would cut the path at the NUL and write another file.
    if (path.isEmpty() || path.contains(QChar(0))) return fail(ENOENT);
    const QByteArray given = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::stat(given.constData(), &st) == 0;
    if (exists) {
        for (const InputFile& input : inputs) {
            struct stat read {};
            if (!input.path.isEmpty() && ::stat(QFile::encodeName(input.path).constData(), &read) == 0 &&
                sameFile(st, read))
                return fail(outputIsInput(input.what, path));
        }
    }
    const std::optional<QString> target = followLinks(path);
    if (!target || (exists && !S_ISREG(st.st_mode))) return openStream(given);
    return openTarget(QFile::encodeName(*target));
}

// Opened without waiting, so that a pipe nobody reads is refused instead of blocking, and kept
// only when it is a terminal or where the process's output already goes.
Result<void> OutputFile::openStream(const QByteArray& path) {
    // Appended to, so that a shell's ">>" keeps what the file held.
    destination_ = Destination::Stream;
    outFd_ = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (outFd_ < 0 && (errno == ENXIO || errno == EISDIR)) return fail(notARegularFile(path_));
    if (outFd_ < 0) return fail(errno);
    ownsOutFd_ = true;
    struct stat opened {}, output {};
    if (::fstat(outFd_, &opened) != 0) return fail(errno);
    const bool standardOutput = ::fstat(STDOUT_FILENO, &output) == 0 && sameFile(opened, output);
    if (!S_ISREG(opened.st_mode) && !standardOutput && ::isatty(outFd_) != 1) return fail(notARegularFile(path_));
    if (::fcntl(outFd_, F_SETFL, O_WRONLY | O_APPEND) != 0) return fail(errno);
    return {};
}

void OutputFile::openStandardOutput() {
    discard();
    failure_.reset();
    path_ = QStringLiteral("/dev/stdout");
    outFd_ = STDOUT_FILENO;
    ownsOutFd_ = false;
    destination_ = Destination::Stream;
}

// Opens the file to be replaced, which both checks that it may be written and gives the lock
// its file, then the temporary file beside it. A target that another run renamed over
// between the open and the lock is opened again, so that the lock is always on the file the
// path names. A target that does not exist yet is not created: nothing holds its name before
// the rename.
Result<void> OutputFile::openTarget(const QByteArray& target) {
    target_ = target;
    for (int attempt = 0; attempt < 5; ++attempt) {
        targetFd_ = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        destination_ = targetFd_ < 0 && errno == ENOENT ? Destination::NewFile : Destination::ExistingFile;
        if (targetFd_ < 0 && errno == ENOENT) return openTemporary(nullptr);
        if (targetFd_ < 0) return fail(errno);
        if (::flock(targetFd_, LOCK_EX | LOCK_NB) != 0) return fail(errno);
        struct stat locked {}, named {};
        if (::fstat(targetFd_, &locked) != 0) return fail(errno);
        if (!S_ISREG(locked.st_mode)) return fail(notARegularFile(path_));
        if (::stat(target.constData(), &named) == 0 && sameFile(locked, named)) return openTemporary(&locked);
        ::close(targetFd_);
        targetFd_ = -1;
    }
    return fail(EWOULDBLOCK);
}

// Unnamed where the file system and /proc allow it (named at commit through /proc), else under
// a hidden name beside the target. The file replaced, when there is one, gives its permissions,
// and its owner and group where the system lets this process give them.
Result<void> OutputFile::openTemporary(const struct stat* replaced) {
    const QFileInfo info(QFile::decodeName(target_));
    outFd_ = ::open(QFile::encodeName(info.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    struct stat proc {};
    unnamed_ = outFd_ >= 0 && ::lstat(procPath(outFd_).constData(), &proc) == 0;
    if (outFd_ >= 0 && !unnamed_) ::close(outFd_);
    if (!unnamed_) {
        temporary_ = hiddenNameBeside(target_);
        outFd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (outFd_ < 0) {
            temporary_.clear();
            return fail(errno);
        }
    }
    ownsOutFd_ = true;
    if (!replaced) return {};
    keepOwner(outFd_, *replaced);
    if (::fchmod(outFd_, replaced->st_mode & 0777) != 0) return fail(errno);
    return {};
}

Result<void> OutputFile::write(QByteArrayView bytes) {
    if (failure_) return *failure_;
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(outFd_, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(errno);
        data += written;
        left -= written;
        written_ += written;
    }
    sendToDisk();
    return {};
}

// Starts writing the latest bytes to the disk, and waits for the ones sent before them, which
// have had a batch's time to arrive: commit()'s fsync then finds at most two batches of data
// still to write, however slow the disk (it still records where the file's blocks went, a
// few tens of milliseconds for a hundred megabytes). A failure here is met again at commit().
void OutputFile::sendToDisk() {
    if (target_.isEmpty() || written_ - sentToDisk_ < kSendToDiskEvery) return;
    const off_t sentBefore = sentToDisk_;
    ::sync_file_range(outFd_, sentBefore, written_ - sentBefore, SYNC_FILE_RANGE_WRITE);
    sentToDisk_ = written_;
    if (sentBefore > 0) ::sync_file_range(outFd_, 0, sentBefore, SYNC_FILE_RANGE_WAIT_BEFORE);
}

Result<OutputFile::Ending> OutputFile::commit(Durability durability) {
    if (failure_) return *failure_;
    if (outFd_ < 0) return fail(EBADF).error();
    if (target_.isEmpty()) {
        const int closed = ownsOutFd_ ? ::close(outFd_) : 0;
        outFd_ = -1;
        if (closed != 0) return fail(errno).error();
        return Ending::Written;
    }
    // Spares the wait for the disk; the withdrawal that counts is looked at before the rename.
    if (outputsWithdrawn) {
        discard();
        return Ending::Withdrawn;
    }
    // Written through to the disk before the rename, so that a crash leaves the old file or the
    // whole new one, never an empty file where the old one was.
    if (durability == Durability::Synced && ::fsync(outFd_) != 0) return fail(errno).error();
    if (const Result<void> named = nameTemporary(); !named) return named.error();
    if (durability == Durability::Synced) {
        const int closed = ::close(outFd_);
        outFd_ = -1;
        if (closed != 0) return fail(errno).error();
    }
    return replaceTarget();
}

// The rename that ends the run, with the last look at a withdrawal right before it: from the
// rename on, the new file is the target, whatever signal comes after.
Result<OutputFile::Ending> OutputFile::replaceTarget() {
    reachCommitMoment(CommitMoment::BeforeReplacing);
    if (outputsWithdrawn) {
        discard();
        return Ending::Withdrawn;
    }
    if (::rename(temporary_.constData(), target_.constData()) != 0) return fail(errno).error();
    reachCommitMoment(CommitMoment::Replaced);
    temporary_.clear();
    // A file the user stopped the run for reaches the disk on another thread, after the run.
    if (outFd_ >= 0) syncAndCloseInBackground(outFd_);
    outFd_ = -1;
    // The replaced file, whose descriptor held the lock, has no name now: its space is freed
    // as the descriptor closes, which another thread waits for.
    if (targetFd_ >= 0) closeInBackground(targetFd_);
    targetFd_ = -1;
    closeAll();
    return Ending::Written;
}

// Gives the unnamed file a hidden name beside the target, for the rename: only for the moment
// between the two does the finished file have a name of its own.
Result<void> OutputFile::nameTemporary() {
    if (!unnamed_) return {};
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QByteArray name = hiddenNameBeside(target_);
        if (::linkat(AT_FDCWD, procPath(outFd_).constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            unnamed_ = false;
            return {};
        }
        if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
}

void OutputFile::discard() {
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    temporary_.clear();
    unnamed_ = false;
    closeAll();
}

Result<void> OutputFile::fail(int error) { return fail(fileWriteError(error, path_)); }

Result<void> OutputFile::fail(Error error) {
    failure_ = std::move(error);
    discard();
    return *failure_;
}

void OutputFile::closeAll() {
    if (outFd_ >= 0 && ownsOutFd_) ::close(outFd_);
    outFd_ = -1;
    written_ = 0;
    sentToDisk_ = 0;
    if (targetFd_ >= 0) ::close(targetFd_);
    targetFd_ = -1;
    target_.clear();
}

}  // namespace tolvik::exporting
