// The parts of a workbook file, a zip archive: read from an existing file, changed or added
// in memory, and written out as one new archive.
#include "zip_package.h"

#include <QFile>

#include <algorithm>

namespace tolvik::xlbridge {

namespace {

Error zipError(const QString& what, zip_error_t* error) {
    return Error{1, QStringLiteral("%1 (%2)").arg(what, QString::fromUtf8(zip_error_strerror(error)))};
}

}  // namespace

Result<ZipPackage> ZipPackage::open(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Error failed = zipError(QStringLiteral("Ｅｘｃｅｌファイルを読めません。壊れているか、.xlsx 形式ではありません: %1")
                                    .arg(path),
                                &error);
        zip_error_fini(&error);
        return failed;
    }
    ZipPackage package;
    package.source_.reset(archive);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr) continue;
        package.parts_.push_back(Part{name, static_cast<zip_uint64_t>(i), {}});
    }
    return package;
}

const ZipPackage::Part* ZipPackage::find(const std::string& name) const {
    const auto part = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; });
    return part == parts_.end() ? nullptr : &*part;
}

bool ZipPackage::contains(const std::string& name) const { return find(name) != nullptr; }

Result<std::string> ZipPackage::read(const std::string& name) const {
    const Part* part = find(name);
    const QString partName = QString::fromStdString(name);
    if (part == nullptr) return Error{1, QStringLiteral("ブックに %1 がありません").arg(partName)};
    if (!part->sourceIndex) return part->bytes;

    const auto damaged = [&] {
        return Error{1, QStringLiteral("Ｅｘｃｅｌファイルが壊れています（%1 を読めません）").arg(partName)};
    };
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(source_.get(), *part->sourceIndex, 0);
    if (file == nullptr || zip_stat_index(source_.get(), *part->sourceIndex, 0, &stat) != 0) {
        if (file != nullptr) zip_fclose(file);
        return damaged();
    }
    std::string bytes(stat.size, '\0');
    zip_uint64_t filled = 0;
    while (filled < stat.size) {
        const zip_int64_t got = zip_fread(file, bytes.data() + filled, stat.size - filled);
        if (got <= 0) break;
        filled += static_cast<zip_uint64_t>(got);
    }
    // Reading to the end is what makes libzip compare the checksum.
    char extra;
    const bool whole = filled == stat.size && zip_fread(file, &extra, 1) == 0;
    zip_fclose(file);
    if (!whole) return damaged();
    return bytes;
}

void ZipPackage::write(const std::string& name, std::string bytes) {
    const auto part = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; });
    if (part == parts_.end()) {
        parts_.push_back(Part{name, std::nullopt, std::move(bytes)});
        return;
    }
    part->sourceIndex.reset();
    part->bytes = std::move(bytes);
}

void ZipPackage::remove(const std::string& name) {
    std::erase_if(parts_, [&](const Part& p) { return p.name == name; });
}

Result<QByteArray> ZipPackage::save() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer == nullptr ? nullptr : zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        if (buffer != nullptr) zip_source_free(buffer);
        Error failed = zipError(QStringLiteral("Ｅｘｃｅｌファイルを組み立てられません"), &error);
        zip_error_fini(&error);
        return failed;
    }
    zip_error_fini(&error);
    zip_source_keep(buffer);

    const auto fail = [&](const QString& what) {
        Error failed = zipError(what, zip_get_error(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return failed;
    };
    for (const Part& part : parts_) {
        zip_source_t* data = part.sourceIndex
                                 ? zip_source_zip(archive, source_.get(), *part.sourceIndex, 0, 0, -1)
                                 : zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
        const zip_int64_t index =
            data == nullptr ? -1 : zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            if (data != nullptr) zip_source_free(data);
            return fail(QStringLiteral("Ｅｘｃｅｌファイルに %1 を入れられません").arg(QString::fromStdString(part.name)));
        }
        // Level 1 packs worksheet XML in a third of the default level's time, a third larger.
        if (!part.sourceIndex) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(archive) != 0) return fail(QStringLiteral("Ｅｘｃｅｌファイルを組み立てられません"));

    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(static_cast<qsizetype>(stat.size));
        const zip_int64_t got = zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
        if (got != static_cast<zip_int64_t>(stat.size)) bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty()) return Error{1, QStringLiteral("Ｅｘｃｅｌファイルを組み立てられません")};
    return bytes;
}

}  // namespace tolvik::xlbridge
