#pragma once

// Page 0 of a Jet 4 file: the signature and the database definition.

#include "format/constants.h"
#include "mkmdb.h"

#include <array>

namespace mkmdb::format {

// Page 0: the format's signature and the database definition. Part of it is stored RC4-
// encrypted with a key every Jet 4 file shares; the password field inside it is written so
// that it decodes to no password.
std::array<uint8_t, kPageSize> headerPage(DateTime created);

}  // namespace mkmdb::format
