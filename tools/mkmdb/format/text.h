#pragma once

// Text as the writer stores it: UTF-16LE, compressed where every character fits a byte.

#include "format/constants.h"

#include <optional>
#include <string>
#include <string_view>

namespace mkmdb::format {

// UTF-8 to UTF-16; nullopt when `utf8` is not valid UTF-8.
std::optional<std::u16string> toUtf16(std::string_view utf8);

// The stored bytes of a Text or Memo value. With `compress`, a value whose characters all lie
// in U+0001..U+00FF is written in the format's compressed form (0xFF 0xFE, then one byte per
// character); anything else is plain UTF-16LE.
ByteBuffer encodeText(const std::u16string& text, bool compress);

// A name in a table definition: length in bytes (2), then UTF-16LE.
void appendName(ByteBuffer& out, const std::u16string& name);

}  // namespace mkmdb::format
