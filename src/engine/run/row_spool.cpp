// Keeping a snapshot's rows in memory and, beyond a megabyte, in a temporary file.

#include "row_spool.h"

#include "common/background_close.h"
#include "common/error_catalog.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tolvik::engine {

namespace {

// Once the unwritten rows reach 1,048,576 bytes they go to the file. Reading also pulls at least
// this much from the file at a time.
constexpr qsizetype kMemoryLimit = 1 << 20;

// Each value is stored as one tag byte, followed by that variant's payload. The byte values follow
// the enumerator order, which serialize and read share, so both must keep the same order.
enum Tag : char { Null, Boolean, Byte, Integer, Long, Money, Single, Double, Date, Text, Bytes, LargeNumber, Exact, DateExtended };

// Appends the raw bytes of `v` in the machine's own byte order. Only this spool reads them back.
template <class T>
void put(QByteArray& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Uses memcpy because `at` can point anywhere in the window, with no alignment. The caller must
// already have made sure, through fill, that sizeof(T) bytes lie past `at`.
template <class T>
T get(const QByteArray& in, qsizetype& at) {
    T v;
    std::memcpy(&v, in.constData() + at, sizeof v);
    at += sizeof v;
    return v;
}

// A value is its tag byte, then a fixed-size payload. For example, int32_t 7 takes five bytes:
// Long, then its four bytes. Text and Bytes take an 8-byte count, then their data. Any alternative
// not matched above is written as Bytes.
void serialize(QByteArray& out, const mdb::Value& value) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) out.append(char(Null));
            else if constexpr (std::is_same_v<T, bool>) out.append(char(Boolean)).append(char(x ? 1 : 0));
            else if constexpr (std::is_same_v<T, uint8_t>) out.append(char(Byte)).append(char(x));
            else if constexpr (std::is_same_v<T, int16_t>) put(out.append(char(Integer)), x);
            else if constexpr (std::is_same_v<T, int32_t>) put(out.append(char(Long)), x);
            else if constexpr (std::is_same_v<T, Currency>) put(out.append(char(Money)), x.scaled);
            else if constexpr (std::is_same_v<T, float>) put(out.append(char(Single)), x);
            else if constexpr (std::is_same_v<T, double>) put(out.append(char(Double)), x);
            else if constexpr (std::is_same_v<T, mdb::DateTime>) put(out.append(char(Date)), x.days);
            else if constexpr (std::is_same_v<T, int64_t>) put(out.append(char(LargeNumber)), x);
            else if constexpr (std::is_same_v<T, Decimal>) put(out.append(char(Exact)), x);
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) put(out.append(char(DateExtended)), x.ticks);
            else if constexpr (std::is_same_v<T, QString>) {
                // The count is in QChars, not bytes. For example, "abc" is written as count 3
                // followed by 6 bytes of UTF-16.
                put(out.append(char(Text)), qint64(x.size()));
                out.append(reinterpret_cast<const char*>(x.constData()), x.size() * qsizetype(sizeof(QChar)));
            } else {
                put(out.append(char(Bytes)), qint64(x.size()));
                out.append(x);
            }
        },
        value);
}

// Written through the descriptor, so that a failure is named in the system's words ("File too
// large" under a file size limit): a write the system cut short has no reason in QFile's.
Result<void> writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take only part of the buffer, so the loop moves past what was written. For
        // example, 1,048,600 bytes with 65,536 written leaves 983,064 for the next pass. A write
        // interrupted by a signal is simply retried.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return spoolNotWritten(QString::fromLocal8Bit(std::strerror(errno)));
        data += written;
        left -= written;
    }
    return {};
}

}  // namespace

RowSpool::RowSpool() = default;
// The file of a large result holds hundreds of megabytes, which the file system frees as the
// last descriptor closes: that is left to another thread, once the file has lost its name.
RowSpool::~RowSpool() {
    if (!file_) return;
    // The duplicate is taken before the reset, because resetting closes the QTemporaryFile's own
    // handle and removes the file's name.
    const int spent = ::dup(file_->handle());
    file_.reset();
    closeInBackground(spent);
}

Result<void> RowSpool::append(const std::vector<mdb::Value>& row) {
    // A row is an 8-byte column count followed by its values. The limit is checked only after a
    // whole row, so memory can exceed it by one row.
    put(pending_, qint64(row.size()));
    for (const mdb::Value& v : row) serialize(pending_, v);
    if (pending_.size() >= kMemoryLimit) return flush();
    return {};
}

Result<void> RowSpool::flush() {
    // The file is made on the first flush only, so a result under the limit never touches the
    // disk.
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tolvik-snapshot-XXXXXX"));
        if (!file_->open()) return spoolNotCreated(file_->errorString());
    }
    if (const Result<void> written = writeAll(file_->handle(), pending_); !written) return written;
    // If the write fails, the error returns before this line, so pending_ keeps its bytes.
    pending_.clear();
    return {};
}

Result<void> RowSpool::rewind() {
    // Only the first rewind moves the last unwritten rows to the file. Without a file, the rows
    // stay in pending_, and fill reads them from there.
    if (!reading_ && file_) {
        auto flushed = flush();
        if (!flushed.ok()) return flushed;
    }
    reading_ = true;
    at_ = 0;
    // Clearing the window and seeking to the start makes a later rewind read the rows again from
    // the first byte.
    window_.clear();
    if (file_) file_->seek(0);
    return {};
}

// Makes sure `needed` bytes past the read position are in the window.
Result<void> RowSpool::fill(qsizetype needed) {
    if (window_.size() - at_ >= needed) return {};
    if (!file_) {
        // With no file, pending_ holds every row. Asking for more than it has means a value was
        // cut off, so the spool is damaged.
        if (window_.isEmpty() && !pending_.isEmpty()) window_ = pending_;
        if (window_.size() - at_ >= needed) return {};
        return spoolDamaged();
    }
    // Consumed bytes are dropped so the window holds little beyond one read chunk.
    window_.remove(0, at_);
    at_ = 0;
    // This reads at least the limit, or enough for a large value. For example, with 10 unread
    // bytes and 3,000,000 needed for a long text, it reads 2,999,990 bytes.
    const QByteArray more = file_->read(std::max(kMemoryLimit, needed - window_.size()));
    window_.append(more);
    // A file that ends before `needed` bytes is reported as a read failure.
    if (window_.size() < needed) return spoolNotRead();
    return {};
}

Result<void> RowSpool::read(std::vector<mdb::Value>& row) {
    auto ok = fill(sizeof(qint64));
    if (!ok.ok()) return ok;
    const auto count = get<qint64>(window_, at_);
    row.resize(size_t(count));
    for (auto& value : row) {
        if (!(ok = fill(1)).ok()) return ok;
        // A tag byte outside the enumerators falls through to the damaged case below.
        const char tag = window_[at_++];
        auto fixed = [&](qsizetype n) { return fill(n); };
        switch (tag) {
        case Null: value = mdb::Value{}; break;
        case Boolean:
            if (!(ok = fixed(1)).ok()) return ok;
            value = window_[at_++] != 0;
            break;
        case Byte:
            if (!(ok = fixed(1)).ok()) return ok;
            value = uint8_t(window_[at_++]);
            break;
        case Integer:
            if (!(ok = fixed(2)).ok()) return ok;
            value = get<int16_t>(window_, at_);
            break;
        case Long:
            if (!(ok = fixed(4)).ok()) return ok;
            value = get<int32_t>(window_, at_);
            break;
        case Money:
            if (!(ok = fixed(8)).ok()) return ok;
            value = Currency{get<int64_t>(window_, at_)};
            break;
        case Single:
            if (!(ok = fixed(4)).ok()) return ok;
            value = get<float>(window_, at_);
            break;
        case Double:
            if (!(ok = fixed(8)).ok()) return ok;
            value = get<double>(window_, at_);
            break;
        case Date:
            if (!(ok = fixed(8)).ok()) return ok;
            value = mdb::DateTime{get<double>(window_, at_)};
            break;
        case LargeNumber:
            if (!(ok = fixed(8)).ok()) return ok;
            value = get<int64_t>(window_, at_);
            break;
        case Exact:
            if (!(ok = fixed(sizeof(Decimal))).ok()) return ok;
            value = get<Decimal>(window_, at_);
            break;
        case DateExtended:
            if (!(ok = fixed(8)).ok()) return ok;
            value = ExtendedDateTime{get<int64_t>(window_, at_)};
            break;
        case Text:
        case Bytes: {
            if (!(ok = fixed(8)).ok()) return ok;
            const auto n = get<qint64>(window_, at_);
            // A Text count is in QChars, so a count of 5 means 10 bytes, while a Bytes count is
            // already in bytes.
            const qsizetype bytes = tag == Text ? qsizetype(n) * qsizetype(sizeof(QChar)) : qsizetype(n);
            if (!(ok = fixed(bytes)).ok()) return ok;
            if (tag == Text) value = QString(reinterpret_cast<const QChar*>(window_.constData() + at_), qsizetype(n));
            else value = QByteArray(window_.constData() + at_, bytes);
            // Variable-length data is read in place, so the position is moved past it here; get is
            // not used for it.
            at_ += bytes;
            break;
        }
        default: return spoolDamaged();
        }
    }
    return {};
}

}  // namespace tolvik::engine
