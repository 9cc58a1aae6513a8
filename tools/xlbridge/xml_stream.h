// An XML part read as a stream of pieces, each with its own bytes, for a part too large to hold
// as a tree (a worksheet of a million rows): what the converter changes it reads, the rest it
// passes on as it was. It checks what the converter relies on, that tags close in the order they
// opened and that the document ends, and leaves the rest to the part's reader.
#pragma once

#include "common/result.h"
#include "zip_package.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::xlbridge {

class XmlStream {
public:
    enum class Kind {
        Start,  // <row r="1">
        End,    // </row>
        Empty,  // <c r="A1" s="2"/>
        Text,   // text between tags
        Other,  // a declaration, comment, CDATA section or processing instruction
    };
    struct Piece {
        Kind kind = Kind::Other;
        std::string_view raw;   // the piece's bytes as they stand
        std::string_view name;  // a tag's name as written ("x:row")
    };

    XmlStream(ByteSource source, std::string partName);

    // The next piece, false after the last. Its views stay valid until the next call, those of a
    // held element until it is released.
    Result<bool> next(Piece& piece);

    // Elements open after the last piece: 1 inside the root element.
    int depth() const { return static_cast<int>(open_.size()); }

    // Keeps the bytes from the last piece's start on, so that a whole element can be looked at or
    // passed on once its end has been read.
    void hold() { held_ = pieceStart_; }
    // The bytes from the hold to the end of the last piece.
    std::string_view held() const { return std::string_view(buffer_).substr(held_, at_ - held_); }
    void release() { held_ = std::string::npos; }

    // A part that is not what a worksheet's XML must be.
    Error damaged(const char* what) const;

private:
    Result<bool> fill();
    // Where the piece starting at at_ ends, or npos while its end is not yet in the buffer.
    size_t endOfPiece(Kind& kind) const;

    ByteSource source_;
    const std::string partName_;
    std::string buffer_;
    size_t at_ = 0;  // the first byte not yet read
    size_t pieceStart_ = 0;
    size_t held_ = std::string::npos;
    bool sourceEnded_ = false;
    bool rootSeen_ = false;
    std::vector<std::string> open_;  // names of the elements open, outermost first
};

// The local name of a tag's name: "row" for "x:row".
std::string_view localPart(std::string_view name);

// An attribute of a start tag's raw text, by its name as written, as it stands (references are
// not replaced: the attributes read here are numbers and cell references).
std::optional<std::string_view> attributeOf(std::string_view tag, std::string_view name);

size_t attributeCount(std::string_view tag);

// The start tag's raw text without the attribute, or with its value replaced.
std::string withoutAttribute(std::string_view tag, std::string_view name);
std::string withAttributeValue(std::string_view tag, std::string_view name, std::string_view value);

}  // namespace tolvik::xlbridge
