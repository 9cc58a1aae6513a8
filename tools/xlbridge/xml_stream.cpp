// An XML part read as a stream of pieces, each with its own bytes.
#include "xml_stream.h"

#include "converter_errors.h"
#include "zip_package.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace tolvik::xlbridge {

namespace {

// Inflated bytes asked for at a time.
constexpr size_t kReadPiece = size_t{1} << 20;

// The four whitespace characters XML allows between markup.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns the position just past the match, which serves directly as a piece's end, or npos while
// the match is not yet in the buffer.
size_t find(const std::string& text, std::string_view what, size_t from) {
    const size_t at = text.find(what, from);
    return at == std::string::npos ? at : at + what.size();
}

// A start tag's attributes, one after the other: where each begins (at the blank before its name)
// and ends, its name and its value.
struct Attribute {
    // begin sits at the blank before the name, so cutting [begin, end) also removes the separating
    // blank: ' s="2"' goes as a whole.
    size_t begin = 0;
    size_t end = 0;
    std::string_view name;
    std::string_view value;
};

template <typename Visit>
void forEachAttribute(std::string_view tag, Visit visit) {
    // Starts at 1 to skip '<', then skips the tag name, stopping at a blank, '/' or '>'.
    size_t at = 1;
    while (at < tag.size() && !isBlank(tag[at]) && tag[at] != '/' && tag[at] != '>') ++at;
    while (at < tag.size()) {
        Attribute attribute;
        attribute.begin = at;
        while (at < tag.size() && isBlank(tag[at])) ++at;
        // Reaching '/' or '>' after blanks means the tag has no further attributes.
        if (at >= tag.size() || tag[at] == '/' || tag[at] == '>') return;
        const size_t nameStart = at;
        while (at < tag.size() && tag[at] != '=' && !isBlank(tag[at])) ++at;
        attribute.name = tag.substr(nameStart, at - nameStart);
        while (at < tag.size() && (isBlank(tag[at]) || tag[at] == '=')) ++at;
        if (at >= tag.size()) return;
        const char quote = tag[at];
        const size_t close = tag.find(quote, at + 1);
        if (close == std::string_view::npos) return;
        attribute.value = tag.substr(at + 1, close - at - 1);
        at = close + 1;
        attribute.end = at;
        // The visitor returns false to stop the walk early.
        if (!visit(attribute)) return;
    }
}

// Stops at the first attribute whose name matches exactly as written, prefix included.
std::optional<Attribute> findAttribute(std::string_view tag, std::string_view name) {
    std::optional<Attribute> found;
    forEachAttribute(tag, [&](const Attribute& attribute) {
        if (attribute.name == name) found = attribute;
        return !found;
    });
    return found;
}

}  // namespace

XmlStream::XmlStream(ByteSource source, std::string partName)
    : source_(std::move(source)), partName_(std::move(partName)) {}

Error XmlStream::damaged(const char* what) const {
    return workbookDamaged(QStringLiteral("%1: %2").arg(QString::fromStdString(partName_), QString::fromUtf8(what)));
}

Result<bool> XmlStream::fill() {
    // Discards the bytes before the hold, or before the read position when nothing is held, then
    // shifts every position by the same amount. Example: with nothing held and at_ at 5000, the
    // first 5000 bytes go and at_ becomes 0.
    const size_t keep = std::min(held_, at_);
    buffer_.erase(0, keep);
    at_ -= keep;
    pieceStart_ = pieceStart_ >= keep ? pieceStart_ - keep : 0;
    if (held_ != std::string::npos) held_ -= keep;
    // One element's text, held or not yet ended, is bounded as a part read whole is.
    if (buffer_.size() - std::min(held_, at_) > kLargestPart) return damaged("an element larger than 256 MB");
    const size_t filled = buffer_.size();
    buffer_.resize(filled + kReadPiece);
    Result<size_t> got = source_(buffer_.data() + filled, kReadPiece);
    // Shrinks back to what was actually read before a failure is returned, so the buffer never
    // keeps unread space. A read of zero bytes marks the source as ended.
    buffer_.resize(filled + (got ? *got : 0));
    if (!got) return got.error();
    sourceEnded_ = *got == 0;
    return true;
}

// Requires at_ < buffer_.size(). Returns npos to ask for more bytes, leaving kind unreliable until
// the end is found.
size_t XmlStream::endOfPiece(Kind& kind) const {
    const size_t size = buffer_.size();
    if (buffer_[at_] != '<') {
        kind = Kind::Text;
        const void* open = std::memchr(buffer_.data() + at_, '<', size - at_);
        if (open != nullptr) return static_cast<size_t>(static_cast<const char*>(open) - buffer_.data());
        // Text runs to the next '<'. Only once the source has ended does the rest of the buffer
        // count as text.
        return sourceEnded_ ? size : std::string::npos;
    }
    // A '<' as the last byte cannot yet be told apart as an end tag, declaration or start tag.
    if (at_ + 1 >= size) return std::string::npos;
    kind = Kind::Other;
    switch (buffer_[at_ + 1]) {
    case '/': kind = Kind::End; return find(buffer_, ">", at_);
    case '?': return find(buffer_, "?>", at_ + 2);
    case '!': {
        const std::string_view start = std::string_view(buffer_).substr(at_, 9);
        // "<![CDATA[" is nine bytes, so nine are needed to tell a CDATA section from a comment or
        // doctype unless no more data can come.
        if (start.size() < 9 && !sourceEnded_) return std::string::npos;
        if (start.starts_with("<!--")) return find(buffer_, "-->", at_ + 4);
        if (start.starts_with("<![CDATA[")) return find(buffer_, "]]>", at_ + 9);
        const size_t close = buffer_.find('>', at_);
        const size_t subset = buffer_.find('[', at_);
        // A doctype with an internal subset, "[...]", ends at "]>" after the '[' rather than at
        // its first '>'.
        return subset < close ? find(buffer_, "]>", subset) : find(buffer_, ">", at_);
    }
    default: break;
    }
    // Quotes are tracked so that a '>' inside an attribute value does not end the tag. A '/' just
    // before the closing '>' marks the element as empty.
    char quote = 0;
    for (size_t at = at_ + 1; at < size; ++at) {
        const char c = buffer_[at];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            kind = buffer_[at - 1] == '/' ? Kind::Empty : Kind::Start;
            return at + 1;
        }
    }
    return std::string::npos;
}

Result<bool> XmlStream::next(Piece& piece) {
    // Refills until a whole piece is in the buffer. Running out of data is accepted only with
    // everything consumed, no element open and a root element seen.
    while (true) {
        size_t end = std::string::npos;
        Kind kind = Kind::Other;
        if (at_ < buffer_.size()) end = endOfPiece(kind);
        if (end == std::string::npos) {
            if (sourceEnded_) {
                if (at_ < buffer_.size() || !open_.empty() || !rootSeen_) return damaged("unexpected end of data");
                return false;
            }
            if (Result<bool> filled = fill(); !filled) return filled.error();
            continue;
        }
        pieceStart_ = at_;
        at_ = end;
        piece.kind = kind;
        // The view points into buffer_, which fill erases and resizes, so it lasts only until the
        // next call.
        piece.raw = std::string_view(buffer_).substr(pieceStart_, end - pieceStart_);
        piece.name = {};
        switch (kind) {
        case Kind::Start:
        case Kind::Empty: {
            const std::string_view tag = piece.raw.substr(1);
            // The name runs up to the first blank, '/' or '>'.
            piece.name = tag.substr(0, std::min(tag.find_first_of(" \t\r\n/>"), tag.size()));
            if (piece.name.empty()) return damaged("a tag without a name");
            // A second top-level element is rejected, because open_ is empty again only after the
            // root has closed.
            if (open_.empty() && rootSeen_) return damaged("an element after the root element");
            rootSeen_ = true;
            if (kind == Kind::Start) open_.emplace_back(piece.name);
            break;
        }
        case Kind::End: {
            // Drops "</" and ">" and then trailing blanks, so "</row >" gives "row". It is
            // compared with the open name as written, prefix included.
            std::string_view name = piece.raw.substr(2, piece.raw.size() - 3);
            while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
            if (open_.empty() || open_.back() != name) return damaged("start and end tags do not match");
            piece.name = name;
            open_.pop_back();
            break;
        }
        case Kind::Text:
            // Blanks outside the root are allowed; any other text there is not.
            if (open_.empty() && !std::all_of(piece.raw.begin(), piece.raw.end(), isBlank))
                return damaged("text outside the root element");
            break;
        case Kind::Other: break;
        }
        return true;
    }
}

std::string_view localPart(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> attributeOf(std::string_view tag, std::string_view name) {
    const std::optional<Attribute> found = findAttribute(tag, name);
    if (!found) return std::nullopt;
    return found->value;
}

size_t attributeCount(std::string_view tag) {
    size_t count = 0;
    // The visitor always returns true, so every attribute is counted.
    forEachAttribute(tag, [&](const Attribute&) { return ++count > 0; });
    return count;
}

std::string withoutAttribute(std::string_view tag, std::string_view name) {
    const std::optional<Attribute> found = findAttribute(tag, name);
    if (!found) return std::string(tag);
    // Cuts from the blank before the name to the closing quote. When the attribute is absent, the
    // tag comes back unchanged.
    return std::string(tag.substr(0, found->begin)).append(tag.substr(found->end));
}

// Only an existing attribute is changed. The new value goes between the original quotes as given,
// without escaping: s="2" with "5" gives s="5".
std::string withAttributeValue(std::string_view tag, std::string_view name, std::string_view value) {
    const std::optional<Attribute> found = findAttribute(tag, name);
    if (!found) return std::string(tag);
    const size_t valueAt = static_cast<size_t>(found->value.data() - tag.data());
    return std::string(tag.substr(0, valueAt)).append(value).append(tag.substr(valueAt + found->value.size()));
}

}  // namespace tolvik::xlbridge
