// The file a new workbook is written into, put in the workbook's place only when whole.
#include "replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::xlbridge {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The name of the file being written while it has one, for the signal handler to remove.
char temporaryName[4096];
volatile std::sig_atomic_t hasTemporaryName = 0;
bool handlersInstalled = false;

void onTermination(int number) {
    if (hasTemporaryName) ::unlink(temporaryName);
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// Keeps the termination signals waiting while a name is made, given or taken away, so that the
// handler never sees half of one.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int number : kTerminationSignals) sigaddset(&held, number);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// "book.xlsx.k3Xq9Z": beside the workbook, where an office suite does not list it.
QByteArray hiddenNameBeside(const QByteArray& target) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::system()->bounded(int{sizeof kLetters} - 1)];
    return name;
}

void registerName(const QByteArray& name) {
    const size_t length = std::min<size_t>(static_cast<size_t>(name.size()), sizeof temporaryName - 1);
    std::memcpy(temporaryName, name.constData(), length);
    temporaryName[length] = '\0';
    hasTemporaryName = 1;
}

QByteArray procPath(int fd) { return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd); }

QString reasonOf(int code) {
    const QString text = QString::fromLocal8Bit(std::strerror(code));
    rlimit limit{};
    if (code == EFBIG && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return QStringLiteral(
                   "このプロセスに許されたファイルの大きさの上限 %1 "
                   "バイト（ulimit -f）を超えます: %2")
            .arg(static_cast<qulonglong>(limit.rlim_cur))
            .arg(text);
    return text;
}

}  // namespace

void installTerminationHandlers() {
    // Without this a write past the file-size limit ends the process before it can say so.
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    for (const int number : kTerminationSignals) sigaction(number, &action, nullptr);
    handlersInstalled = true;
}

ReplacingFile::ReplacingFile(const QString& target) : target_(QFile::encodeName(target)) { zip_error_init(&error_); }

ReplacingFile::~ReplacingFile() {
    discard();
    zip_error_fini(&error_);
}

zip_t* ReplacingFile::createArchive(zip_error_t* error) {
    zip_source_t* source = zip_source_function_create(&ReplacingFile::callback, this, error);
    if (source == nullptr) return nullptr;
    zip_t* archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, error);
    if (archive == nullptr) zip_source_free(source);
    return archive;
}

zip_int64_t ReplacingFile::callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ReplacingFile*>(state)->answer(data, length, command);
}

zip_int64_t ReplacingFile::answer(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
    // Read as an empty file: the archive is made anew, never read back.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SEEK: return zip_source_seek_compute_offset(0, 0, data, length, &error_) < 0 ? -1 : 0;
    case ZIP_SOURCE_STAT: zip_stat_init(static_cast<zip_stat_t*>(data)); return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_BEGIN_WRITE: return begin() ? 0 : -1;
    case ZIP_SOURCE_WRITE: return write(data, length) ? static_cast<zip_int64_t>(length) : -1;
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t offset = zip_source_seek_compute_offset(at_, size_, data, length, &error_);
        if (offset < 0) return -1;
        at_ = static_cast<zip_uint64_t>(offset);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(at_);
    case ZIP_SOURCE_COMMIT_WRITE: return commit() ? 0 : -1;
    case ZIP_SOURCE_ROLLBACK_WRITE: discard(); return 0;
    default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

zip_int64_t ReplacingFile::failed(int code, int systemError) {
    zip_error_set(&error_, code, systemError);
    if (!failure_) failure_ = reasonOf(systemError);
    return -1;
}

// Unnamed where the file system and /proc allow it, else under a hidden name beside the workbook
// that the signal handler removes. A workbook replaced gives its permissions, and its owner where
// the system lets this process give them.
bool ReplacingFile::begin() {
    discard();
    folder_ = QFile::encodeName(QFileInfo(QFile::decodeName(target_)).absolutePath());
    fd_ = ::open(folder_.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    struct stat proc {};
    unnamed_ = fd_ >= 0 && ::lstat(procPath(fd_).constData(), &proc) == 0;
    if (fd_ >= 0 && !unnamed_) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!unnamed_) {
        const SignalsHeld held;
        do {
            const QByteArray name = hiddenNameBeside(target_);
            fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd_ >= 0) registerName(name);
        } while (fd_ < 0 && errno == EEXIST);
        if (fd_ < 0) return failed(ZIP_ER_TMPOPEN, errno) == 0;
    }
    struct stat replaced {};
    if (::stat(target_.constData(), &replaced) == 0) {
        static_cast<void>(::fchown(fd_, replaced.st_uid, replaced.st_gid));
        static_cast<void>(::fchmod(fd_, replaced.st_mode & 07777));
    }
    at_ = size_ = 0;
    return true;
}

bool ReplacingFile::write(const void* data, zip_uint64_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = ::pwrite(fd_, bytes, length, static_cast<off_t>(at_));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return failed(ZIP_ER_WRITE, errno) == 0;
        bytes += written;
        length -= static_cast<zip_uint64_t>(written);
        at_ += static_cast<zip_uint64_t>(written);
    }
    size_ = std::max(size_, at_);
    return true;
}

// Once the file has the workbook's name the conversion has succeeded: a signal after that changes
// nothing, so it is ignored rather than reported as a failure.
bool ReplacingFile::commit() {
    if (::fsync(fd_) != 0) return failed(ZIP_ER_WRITE, errno) == 0;
    const SignalsHeld held;
    if (unnamed_) {
        QByteArray name;
        int linked = -1;
        do {
            name = hiddenNameBeside(target_);
            linked = ::linkat(AT_FDCWD, procPath(fd_).constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
        } while (linked != 0 && errno == EEXIST);
        if (linked != 0) return failed(ZIP_ER_WRITE, errno) == 0;
        registerName(name);
    }
    if (::rename(temporaryName, target_.constData()) != 0) {
        const int code = errno;
        discard();
        return failed(ZIP_ER_RENAME, code) == 0;
    }
    hasTemporaryName = 0;
    if (handlersInstalled)
        for (const int number : kTerminationSignals) ::signal(number, SIG_IGN);
    ::close(fd_);
    fd_ = -1;
    // The new name itself is on the disk only once the folder is.
    const int folder = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void ReplacingFile::discard() {
    const SignalsHeld held;
    if (hasTemporaryName) ::unlink(temporaryName);
    hasTemporaryName = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace tolvik::xlbridge
