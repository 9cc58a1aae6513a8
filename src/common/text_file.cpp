// Writing a file atomically through a temporary file beside it.

#include "text_file.h"

#include "common/codepage.h"
#include "common/error_catalog.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik {

// QSaveFile writes to a temporary file beside the path, and only commit() renames it over the
// target; each early return leaves the commit undone, so the temporary is discarded when the
// QSaveFile is destroyed and the old file stays as it was.
Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{0, QStringLiteral("ファイルを作成できません: %1 (%2)").arg(path, file.errorString())};
    // A short write counts as a failure just like a failed commit, and the error text is taken
    // from whichever step failed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Error{0, QStringLiteral("ファイルを書き込めません: %1 (%2)").arg(path, file.errorString())};
    return {};
}

Result<int> writeTextFileAtomically(const QString& path, const QStringList& lines) {
    QString text;
    // Every line gets CR LF, the last one too, so ["a", "b"] becomes "a\r\nb\r\n"; an empty list
    // writes an empty file.
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    EncodedText encoded = CodePage::cp932().encode(text);
    if (Result<void> written = writeFileAtomically(path, encoded.bytes); !written)
        return written.error();
    return encoded.replaced;
}

Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
    // errno is read when the lambda is called, so it must be called right after the failing system
    // call, before anything else can change errno.
    const auto systemError = [] { return Error{0, QString::fromLocal8Bit(std::strerror(errno))}; };
    // Without waiting: opening a pipe nobody writes would block for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return systemError();
    struct stat st {};
    // The result starts out as a successful empty array and turns into the first error met; each
    // later step checks it before doing anything.
    Result<QByteArray> read = QByteArray();
    if (::fstat(fd, &st) != 0) read = systemError();
    else if (!S_ISREG(st.st_mode)) read = notARegularFile(path);
    else if (st.st_size > maxBytes) read = fileTooLarge(path, maxBytes);
    // After a failed check the buffer is empty, so the loop below does not run; otherwise the
    // buffer is sized to what fstat reported.
    QByteArray bytes(read ? st.st_size : 0, Qt::Uninitialized);
    qsizetype got = 0;
    while (read && got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) read = systemError();
        // A read of 0 bytes is the end of the file: a file that shrank after fstat stops early,
        // and the truncate below trims the buffer to the bytes actually read.
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    // The descriptor is already closed here, on the failing path and the successful one alike.
    if (!read) return read;
    bytes.truncate(got);
    return bytes;
}

Result<QStringList> readTextFileLines(const QString& path) {
    const Result<QByteArray> bytes = readRegularFile(path);
    if (!bytes) return Error{0, QStringLiteral("ファイルを開けません: %1 (%2)").arg(path, bytes.error().message)};
    const QString text = CodePage::cp932().decode(*bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

}  // namespace tolvik
