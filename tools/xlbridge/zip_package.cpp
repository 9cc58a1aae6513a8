// The parts of a workbook file, a zip archive: read from an existing file, changed or added,
// and written out as one new archive.
#include "zip_package.h"

#include "converter_errors.h"
#include "replacing_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace tolvik::xlbridge {

namespace {

// Deflate cannot inflate one stored byte into more than this many.
constexpr std::uint64_t kDeflateMostPerByte = 1032;
// Bytes asked of libzip per read when a part is read whole.
constexpr size_t kReadPiece = 1 << 16;

QString zipReason(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

QString zipReason(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString reason = zipReason(&error);
    zip_error_fini(&error);
    return reason;
}

// A part's bytes handed to libzip as they are made, while it writes the archive.
class StreamedPart {
public:
    // Keeps references to the writer and to the shared failure slot, so both must live until
    // zip_close in save has finished.
    StreamedPart(const PartWriter& writer, std::optional<Error>& failure) : writer_(writer), failure_(failure) {
        zip_error_init(&error_);
    }
    ~StreamedPart() { zip_error_fini(&error_); }

    // libzip calls this with the pointer given to zip_source_function. It forwards the call to
    // that object.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<StreamedPart*>(state)->answer(data, length, command);
    }

private:
    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        // Each open starts from an empty chunk, with the writer not yet marked finished.
        case ZIP_SOURCE_OPEN:
            chunk_.clear();
            at_ = 0;
            finished_ = false;
            return 0;
        case ZIP_SOURCE_READ: return fill(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            // The size is not known before the last byte is made.
            zip_stat_init(static_cast<zip_stat_t*>(data));
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
        // Once zip_source_function has succeeded, the source owns this object, so the object
        // deletes itself when libzip frees the source.
        case ZIP_SOURCE_FREE: delete this; return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        // Any command not listed in SUPPORTS is refused with an error that ZIP_SOURCE_ERROR can
        // report.
        default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    // Draws chunks from the writer until the request is met. true from the writer means more
    // follows; false means this chunk is the last, and it may still hold bytes. A result below
    // length happens only at the end, and 0 tells libzip the part is over.
    zip_int64_t fill(char* out, zip_uint64_t length) {
        zip_uint64_t given = 0;
        while (given < length) {
            if (at_ == chunk_.size()) {
                if (finished_) break;
                chunk_.clear();
                at_ = 0;
                Result<bool> more = writer_(chunk_);
                if (!more) {
                    // The writer's own error is kept for save to return, while libzip only gets a
                    // read error.
                    failure_ = more.error();
                    zip_error_set(&error_, ZIP_ER_READ, 0);
                    return -1;
                }
                finished_ = !*more;
                continue;
            }
            const size_t piece = std::min<size_t>(length - given, chunk_.size() - at_);
            std::memcpy(out + given, chunk_.data() + at_, piece);
            at_ += piece;
            given += piece;
        }
        return static_cast<zip_int64_t>(given);
    }

    const PartWriter& writer_;
    std::optional<Error>& failure_;
    zip_error_t error_;
    std::string chunk_;
    size_t at_ = 0;
    bool finished_ = false;
};

}  // namespace

Result<ZipPackage> ZipPackage::open(const QString& path) {
    int code = 0;
    // ZIP_CHECKCONS has libzip check the archive's consistency on opening. The archive stays open
    // in source_, because parts are read from it only when asked for.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) return workbookUnreadable(path, zipReason(code));
    ZipPackage package;
    package.source_.reset(archive);
    package.sourceSize_ = static_cast<std::uint64_t>(QFileInfo(path).size());
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // Entries without a name are skipped. Each other entry keeps its index, which later reads
        // and copies use.
        if (name == nullptr) continue;
        package.parts_.push_back(Part{name, static_cast<zip_uint64_t>(i), {}, {}});
    }
    return package;
}

// A linear search that returns the first part with the name.
ZipPackage::Part* ZipPackage::find(const std::string& name) {
    const auto part = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; });
    return part == parts_.end() ? nullptr : &*part;
}

const ZipPackage::Part* ZipPackage::find(const std::string& name) const {
    return const_cast<ZipPackage*>(this)->find(name);
}

bool ZipPackage::contains(const std::string& name) const { return find(name) != nullptr; }

Result<std::string> ZipPackage::read(const std::string& name) const {
    const Part* part = find(name);
    const QString partName = QString::fromStdString(name);
    if (part == nullptr) return partMissing(partName);
    // A part given bytes in memory is returned as those bytes.
    if (!part->sourceIndex) return part->bytes;
    Result<std::uint64_t> size = checkedSize(*part, false);
    if (!size) return size.error();

    zip_file_t* file = zip_fopen_index(source_.get(), *part->sourceIndex, 0);
    if (file == nullptr) return partNotReadable(partName);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(std::min<std::uint64_t>(*size, kReadPiece)));
    bool whole = true;
    while (true) {
        const size_t filled = bytes.size();
        bytes.resize(filled + kReadPiece);
        const zip_int64_t got = zip_fread(file, bytes.data() + filled, kReadPiece);
        bytes.resize(filled + static_cast<size_t>(std::max<zip_int64_t>(got, 0)));
        // Reading to the end is what makes libzip compare the checksum.
        if (got <= 0 || bytes.size() > *size) {
            whole = got == 0 && bytes.size() == *size;
            break;
        }
    }
    zip_fclose(file);
    if (!whole) return partNotReadable(partName);
    return bytes;
}

Result<std::uint64_t> ZipPackage::checkedSize(const Part& part, bool streamed) const {
    const QString partName = QString::fromStdString(part.name);
    zip_stat_t stat;
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    // Size, compressed size and method are all needed, and only stored and deflated entries are
    // read.
    if (zip_stat_index(source_.get(), *part.sourceIndex, 0, &stat) != 0 || (stat.valid & kNeeded) != kNeeded)
        return partNotReadable(partName);
    const bool stored = stat.comp_method == ZIP_CM_STORE;
    if (!stored && stat.comp_method != ZIP_CM_DEFLATE) return partNotReadable(partName);
    // Sizes that cannot be true are refused: a compressed size beyond the file, a stored entry
    // whose sizes differ, or deflate beyond 1032 to 1. For example, 2,064,000 bytes from 1,000
    // gives 2064 / 1 > 1032.
    if (stat.comp_size > sourceSize_ || (stored && stat.size != stat.comp_size) ||
        (!stored && stat.size / kDeflateMostPerByte > stat.comp_size))
        return partSizeImpossible(partName, stat.size, stat.comp_size);
    if (stat.size <= kLargestPart) return stat.size;
    // A part larger than kLargestPart can only be streamed, and then only within the tighter ratio
    // kMostStreamedPerByte.
    if (!streamed) return partTooLarge(partName, stat.size, kLargestPart);
    if (stat.size / kMostStreamedPerByte > stat.comp_size)
        return partTooDense(partName, stat.size, stat.comp_size, kMostStreamedPerByte);
    return stat.size;
}

Result<ByteSource> ZipPackage::stream(const std::string& name) const {
    const Part* part = find(name);
    const QString partName = QString::fromStdString(name);
    if (part == nullptr) return partMissing(partName);
    if (!part->sourceIndex) {
        // A part with bytes in memory is served from a copy of those bytes, which the source owns.
        // Each call gives up to most bytes and returns 0 at the end.
        return ByteSource([bytes = part->bytes, at = size_t{0}](char* into, size_t most) mutable -> Result<size_t> {
            const size_t given = std::min(most, bytes.size() - at);
            std::memcpy(into, bytes.data() + at, given);
            at += given;
            return given;
        });
    }
    Result<std::uint64_t> size = checkedSize(*part, true);
    if (!size) return size.error();
    zip_file_t* opened = zip_fopen_index(source_.get(), *part->sourceIndex, 0);
    if (opened == nullptr) return partNotReadable(partName);
    // The entry is closed when the last copy of the returned source is destroyed.
    std::shared_ptr<zip_file_t> file(opened, zip_fclose);
    return ByteSource([file, partName, size = *size, read = std::uint64_t{0}](char* into, size_t most) mutable
                      -> Result<size_t> {
        const zip_int64_t got = zip_fread(file.get(), into, most);
        if (got > 0) read += static_cast<std::uint64_t>(got);
        // Reading to the end is what makes libzip compare the checksum.
        if (got < 0 || read > size || (got == 0 && read != size)) return partNotReadable(partName);
        return static_cast<size_t>(got);
    });
}

ZipPackage::Part& ZipPackage::replaced(const std::string& name) {
    Part* part = find(name);
    // An existing part keeps its place in the package; a new name is appended. Clearing
    // sourceIndex makes save write the bytes instead of copying the entry.
    if (part == nullptr) part = &parts_.emplace_back(Part{name, std::nullopt, {}, {}});
    part->sourceIndex.reset();
    part->bytes.clear();
    part->writer = nullptr;
    return *part;
}

void ZipPackage::write(const std::string& name, std::string bytes) { replaced(name).bytes = std::move(bytes); }

void ZipPackage::write(const std::string& name, PartWriter writer) {
    // Removes every part of that name, then appends the new one.
    remove(name);
    parts_.push_back(Part{name, std::nullopt, {}, std::move(writer)});
}

void ZipPackage::remove(const std::string& name) {
    std::erase_if(parts_, [&](const Part& p) { return p.name == name; });
}

Result<void> ZipPackage::save(const QString& path) const {
    ReplacingFile file(path);
    zip_error_t openError;
    zip_error_init(&openError);
    zip_t* archive = file.createArchive(&openError);
    const QString openReason = zipReason(&openError);
    zip_error_fini(&openError);
    if (archive == nullptr) return workbookNotWritten(path, openReason);
    std::optional<Error> writerFailure;
    // Discards the unfinished archive. A failure that the file reports is preferred over libzip's
    // reason.
    const auto fail = [&](const QString& reason) {
        zip_discard(archive);
        return workbookNotWritten(path, file.failure().value_or(reason));
    };

    // Parts copied or held in memory are added first, then the streamed parts. Each group keeps
    // the package's order.
    std::vector<const Part*> order;
    for (const Part& part : parts_)
        if (!part.writer) order.push_back(&part);
    for (const Part& part : parts_)
        if (part.writer) order.push_back(&part);
    for (const Part* part : order) {
        zip_source_t* data = nullptr;
        if (part->sourceIndex) {
            // Copies the entry from the source archive. Compression is set below only for parts
            // that are not copied.
            data = zip_source_zip(archive, source_.get(), *part->sourceIndex, 0, 0, -1);
        } else if (part->writer) {
            auto* streamed = new StreamedPart(part->writer, writerFailure);
            data = zip_source_function(archive, &StreamedPart::callback, streamed);
            // When the source could not be made, nothing owns the object yet, so it is deleted
            // here.
            if (data == nullptr) delete streamed;
        } else {
            data = zip_source_buffer(archive, part->bytes.data(), part->bytes.size(), 0);
        }
        const zip_int64_t index = data == nullptr ? -1 : zip_file_add(archive, part->name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refused is still the caller's to free.
            if (data != nullptr) zip_source_free(data);
            return fail(QStringLiteral("%1: %2").arg(QString::fromStdString(part->name), zipReason(zip_get_error(archive))));
        }
        // Level 1 packs worksheet XML in a third of the default level's time, a third larger.
        if (!part->sourceIndex) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // Streamed writers run inside zip_close. When one of them failed, its own error is returned in
    // place of libzip's read error.
    if (zip_close(archive) != 0) {
        if (writerFailure) {
            zip_discard(archive);
            return *writerFailure;
        }
        return fail(zipReason(zip_get_error(archive)));
    }
    return {};
}

}  // namespace tolvik::xlbridge
