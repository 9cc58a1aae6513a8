// The parts of a workbook file, a zip archive: read from an existing file, changed or added
// in memory, and written out as one new archive.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvik::xlbridge {

class ZipPackage {
public:
    // A package without parts, for a new workbook.
    ZipPackage() = default;

    // Opens an existing archive for reading; a file that is no consistent zip archive is an
    // Error. The file stays open until the package is gone.
    static Result<ZipPackage> open(const QString& path);

    bool contains(const std::string& name) const;

    // The bytes of a part; a part whose data does not check out (CRC, truncation) is an Error.
    Result<std::string> read(const std::string& name) const;

    // Replaces or adds a part.
    void write(const std::string& name, std::string bytes);
    void remove(const std::string& name);

    // The whole archive: parts left alone are copied from the old file as they are.
    Result<QByteArray> save() const;

private:
    struct Part {
        std::string name;
        std::optional<zip_uint64_t> sourceIndex;  // unchanged part of the old file
        std::string bytes;                         // otherwise its new content
    };
    struct ArchiveCloser {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };

    const Part* find(const std::string& name) const;

    std::unique_ptr<zip_t, ArchiveCloser> source_;
    std::vector<Part> parts_;
};

}  // namespace tolvik::xlbridge
