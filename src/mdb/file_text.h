#pragma once

// Text as the Jet 4 and ACE formats store it: UTF-16LE or its compressed form.

#include <QString>

namespace tolvik::mdb {

// Text as the Jet 4 and ACE formats store it: UTF-16LE, or, after the marker FF FE, the
// compressed form in which runs of characters below U+0100 take one byte each and a zero
// byte switches between one-byte and two-byte runs.
QString decodeUnicodeText(const unsigned char* bytes, int length);

}  // namespace tolvik::mdb
