#pragma once

// Page 0 of a Jet 4 file: the signature and the database definition.

#include "format/constants.h"
#include "mkmdb.h"

#include <array>
#include <string>

namespace mkmdb::format {

// Page 0: the format's signature and the database definition. Part of it is stored RC4-
// encrypted with a key every Jet 4 file shares; the database password inside it (at most 20
// UTF-16 units, none when empty) is masked once more with the creation day number.
std::array<uint8_t, kPageSize> headerPage(DateTime created, const std::u16string& password, uint16_t sortOrder);

}  // namespace mkmdb::format
