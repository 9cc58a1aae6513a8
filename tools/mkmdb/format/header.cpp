// Writing page 0: signature, database definition and its RC4 mask.

#include "format/header.h"

#include <cmath>
#include <cstring>

namespace mkmdb::format {

namespace {

constexpr size_t kEncryptedStart = 0x18;
constexpr size_t kEncryptedSize = 128;
constexpr uint8_t kHeaderKey[] = {0xC7, 0xDA, 0x39, 0x6B};

void rc4(const uint8_t* key, size_t keySize, uint8_t* data, size_t size)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + s[i] + key[size_t(i) % keySize]);
        std::swap(s[i], s[j]);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (size_t k = 0; k < size; ++k) {
        a = uint8_t(a + 1);
        b = uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        data[k] ^= s[uint8_t(s[a] + s[b])];
    }
}

}  // namespace

std::array<uint8_t, kPageSize> headerPage(DateTime created, const std::u16string& password, uint16_t sortOrder)
{
    std::array<uint8_t, kPageSize> p{};
    p[1] = 0x01;
    std::memcpy(&p[4], "Standard Jet DB", 15);
    p[0x14] = 0x01;  // Jet 4
    p[0x19] = 0x01;
    p[0x1C] = 0x01;
    p[0x1D] = 0x01;
    p[0x20] = 0x02;
    p[0x24] = 0x03;
    p[0x28] = 0x04;
    p[0x2C] = 0x05;
    put16(&p[0x3C], 1252);  // code page of the text the engine sorts
    // 0x3E: database key, zero (the file is not encoded).
    // 0x42: the password, 20 UTF-16 units, each 4 bytes masked with the creation day number.
    const auto day = uint32_t(int32_t(std::floor(created.days)));
    for (size_t at = 0x42; at < 0x42 + 40; at += 4)
        put32(&p[at], day);
    for (size_t i = 0; i < password.size() && i < 20; ++i) {
        p[0x42 + 2 * i] ^= uint8_t(password[i]);
        p[0x43 + 2 * i] ^= uint8_t(password[i] >> 8);
    }
    put16(&p[0x6A], 0x21AA);
    put16(&p[0x6E], sortOrder);
    uint64_t bits;
    std::memcpy(&bits, &created.days, 8);
    put64(&p[0x72], bits);
    put32(&p[0x98], 0x0654);
    std::memcpy(&p[0x9C], "4.0", 3);
    rc4(kHeaderKey, sizeof kHeaderKey, &p[kEncryptedStart], kEncryptedSize);
    return p;
}

}  // namespace mkmdb::format
