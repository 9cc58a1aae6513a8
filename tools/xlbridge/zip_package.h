// The parts of a workbook file, a zip archive: read from an existing file, changed or added,
// and written out as one new archive.
#pragma once

#include "common/result.h"

#include <QString>

#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvik::xlbridge {

// The most a part the converter reads may hold once inflated. Far above what a worksheet
// of any real workbook holds, and low enough that reading it cannot exhaust the machine.
inline constexpr std::uint64_t kLargestPart = std::uint64_t{256} << 20;

// A part larger than kLargestPart is read only as a stream (a worksheet of a million rows), and
// only when it inflates to at most this many times its stored size: worksheet XML packs far
// less tightly, a zip bomb far more. Reading it then takes time in proportion to the file's
// size, whatever the part claims.
inline constexpr std::uint64_t kMostStreamedPerByte = 100;

// Fills into with up to most of a part's next bytes as they inflate; 0 at its end.
using ByteSource = std::function<Result<size_t>(char* into, size_t most)>;

// Makes a part's bytes while the archive is written: appends the next piece to chunk and
// says whether more follows. An Error stops the writing and becomes the save's Error.
using PartWriter = std::function<Result<bool>(std::string& chunk)>;

class ZipPackage {
public:
    // A package without parts, for a new workbook.
    ZipPackage() = default;

    // Opens an existing archive for reading; a file that is no consistent zip archive is an
    // Error. The file stays open until the package is gone.
    static Result<ZipPackage> open(const QString& path);

    bool contains(const std::string& name) const;

    // The bytes of a part. Its sizes are checked before anything is inflated: a part that
    // claims more than its stored bytes can give, or more than kLargestPart, is an Error, as
    // is one whose data does not check out (CRC, truncation).
    Result<std::string> read(const std::string& name) const;

    // The bytes of a part as they inflate, for a part too large to hold: its sizes are checked
    // as read()'s are, except that a part above kLargestPart is taken when it inflates to at
    // most kMostStreamedPerByte times its stored size. The source reads from this package's
    // file, which must stay open while it is used.
    Result<ByteSource> stream(const std::string& name) const;

    // Replaces or adds a part.
    void write(const std::string& name, std::string bytes);
    // Replaces or adds a part made while the archive is written. Such parts are written
    // after all the others, in the order they were given, so a writer may depend on what
    // an earlier one did.
    void write(const std::string& name, PartWriter writer);
    void remove(const std::string& name);

    // Writes the archive to path: parts left alone are copied from the old file as they
    // are. The new file is written beside path (see ReplacingFile) and put in its place only
    // when complete, so a failure (full disk, no folder, a writer's Error) leaves path as it
    // was, and nothing beside it.
    Result<void> save(const QString& path) const;

private:
    struct Part {
        std::string name;
        std::optional<zip_uint64_t> sourceIndex;  // unchanged part of the old file
        std::string bytes;                         // otherwise its new content,
        PartWriter writer;                         // or what makes it
    };
    struct ArchiveCloser {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };

    Part* find(const std::string& name);
    const Part* find(const std::string& name) const;
    Part& replaced(const std::string& name);
    // The inflated size the part's entry claims, once the claim checks out.
    Result<std::uint64_t> checkedSize(const Part& part, bool streamed) const;

    std::unique_ptr<zip_t, ArchiveCloser> source_;
    std::uint64_t sourceSize_ = 0;
    std::vector<Part> parts_;
};

}  // namespace tolvik::xlbridge
