// Writing Memo and OLE values to long value pages.

#include "format/long_values.h"

namespace mkmdb::format {

namespace {

constexpr uint32_t kInline = 0x80000000;
constexpr uint32_t kSingleRow = 0x40000000;
constexpr size_t kChunk = kMaxRowSize - 4;

void appendReference(ByteBuffer& field, uint32_t lengthAndKind, uint32_t pointer)
{
    append32(field, lengthAndKind);
    append32(field, pointer);
    append32(field, 0);
}

}  // namespace

LongValues::LongValues(PageFile& file, size_t columnCount)
{
    for (size_t i = 0; i < columnCount; ++i)
        streams_.push_back(std::make_unique<DataPageStream>(file, kLongValueOwner));
}

tolvik::Result<void> LongValues::store(size_t column, const ByteBuffer& data, bool keepShort,
                                       ByteBuffer& field)
{
    const auto length = uint32_t(data.size());
    if ((keepShort && data.size() <= kInlineLimit) || data.empty()) {
        appendReference(field, length | kInline, 0);
        field.insert(field.end(), data.begin(), data.end());
        return {};
    }
    DataPageStream& stream = *streams_[column];
    if (data.size() <= kMaxRowSize) {
        auto pointer = stream.add(data.data(), data.size());
        if (!pointer)
            return pointer.error();
        appendReference(field, length | kSingleRow, *pointer);
        return {};
    }
    // A chain of rows, each starting with the pointer to the next; written from the last
    // piece backwards so that every pointer is known when its row is stored.
    ByteBuffer piece;
    uint32_t next = 0;
    const size_t pieces = (data.size() + kChunk - 1) / kChunk;
    for (size_t i = pieces; i-- > 0;) {
        const size_t begin = i * kChunk;
        const size_t end = std::min(data.size(), begin + kChunk);
        piece.clear();
        append32(piece, next);
        piece.insert(piece.end(), data.begin() + long(begin), data.begin() + long(end));
        auto pointer = stream.add(piece.data(), piece.size());
        if (!pointer)
            return pointer.error();
        next = *pointer;
    }
    appendReference(field, length, next);
    return {};
}

tolvik::Result<void> LongValues::finish()
{
    for (auto& stream : streams_) {
        if (auto done = stream->finish(); !done)
            return done;
    }
    return {};
}

}  // namespace mkmdb::format
