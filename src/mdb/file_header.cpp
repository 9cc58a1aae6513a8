// Reading the first page of an Access file.

#include "file_header.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace tolvik::mdb {

namespace {

constexpr int kVersionOffset = 0x14;
constexpr int kMaskedStart = 0x18;
constexpr int kJet3SortOrderOffset = 0x3a;
constexpr int kJet4SortOrderOffset = 0x6e;
constexpr int kCodePageOffset = 0x3c;
constexpr int kDatabaseKeyOffset = 0x3e;
constexpr int kPasswordOffset = 0x42;
constexpr int kCreationDateOffset = 0x72;
constexpr int kHighestKnownVersion = 5;  // ACE 16
constexpr int kFirstAceVersion = 2;
// Past the masked part: the length of the Office encryption's description, then the description.
constexpr int kEncryptionInfoOffset = 0x299;

// The header from offset 0x18 on is masked with an RC4 key stream of a fixed key.
void unmask(unsigned char* bytes, int length) {
    // This is the RC4 key schedule followed by its key stream XORed over the bytes, so applying it
    // again restores the masked form.
    const std::array<unsigned char, 4> key = {0xc7, 0xda, 0x39, 0x6b};
    std::array<unsigned char, 256> state;
    for (int i = 0; i < 256; ++i) state[i] = static_cast<unsigned char>(i);
    unsigned char j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<unsigned char>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    unsigned char x = 0, y = 0;
    for (int n = 0; n < length; ++n) {
        x = static_cast<unsigned char>(x + 1);
        y = static_cast<unsigned char>(y + state[x]);
        std::swap(state[x], state[y]);
        bytes[n] ^= state[static_cast<unsigned char>(state[x] + state[y])];
    }
}

}  // namespace

std::optional<FileHeader> parseFileHeader(QByteArrayView firstPage) {
    static constexpr char jetMagic[] = "\x00\x01\x00\x00Standard Jet DB";
    static constexpr char aceMagic[] = "\x00\x01\x00\x00Standard ACE DB";
    constexpr int magicLength = sizeof(jetMagic) - 1;
    constexpr int headerLength = kMaskedStart + 128;
    // Both magics have the same length, which excludes the literal's terminator. The header must
    // be at least 0x18 + 128 = 152 bytes.
    if (firstPage.size() < headerLength) return std::nullopt;
    const auto* raw = reinterpret_cast<const unsigned char*>(firstPage.data());
    if (std::memcmp(raw, jetMagic, magicLength) != 0 && std::memcmp(raw, aceMagic, magicLength) != 0)
        return std::nullopt;

    FileHeader header;
    header.jetVersion = raw[kVersionOffset];
    // Versions above 5 are refused. Version 0 uses 2048-byte pages and every later version uses
    // 4096.
    if (header.jetVersion > kHighestKnownVersion) return std::nullopt;
    header.pageSize = header.isJet3() ? 2048 : 4096;

    // The header is unmasked in a copy, so the caller's page stays untouched. Jet 3 unmasks 126
    // bytes and later versions unmask 128.
    std::array<unsigned char, headerLength> bytes;
    std::memcpy(bytes.data(), raw, headerLength);
    unmask(bytes.data() + kMaskedStart, header.isJet3() ? 126 : 128);

    header.codePage = qFromLittleEndian<uint16_t>(bytes.data() + kCodePageOffset);
    header.sortOrder = qFromLittleEndian<uint16_t>(
        bytes.data() + (header.isJet3() ? kJet3SortOrderOffset : kJet4SortOrderOffset));

    // The password is stored masked; the Jet 4 formats mask it once more with the integer
    // part of the creation date.
    header.databaseKey = qFromLittleEndian<uint32_t>(bytes.data() + kDatabaseKeyOffset);
    const int passwordLength = header.isJet3() ? 20 : 40;
    std::array<unsigned char, 4> dateMask = {0, 0, 0, 0};
    if (!header.isJet3()) {
        // The day count is cut toward zero, and a date that is out of range or NaN gives 0. For
        // example, 36526.75 gives 36526, whose four little-endian bytes are XORed over the
        // password bytes in a repeating cycle of four.
        const double created = qFromLittleEndian<double>(bytes.data() + kCreationDateOffset);
        const int32_t days = created > -2147483648.0 && created < 2147483647.0
                                 ? static_cast<int32_t>(created)
                                 : 0;
        qToLittleEndian(days, dateMask.data());
    }
    header.storedPassword.resize(passwordLength);
    for (int i = 0; i < passwordLength; ++i)
        header.storedPassword[i] = static_cast<char>(bytes[kPasswordOffset + i] ^ dateMask[i % 4]);
    // A password counts as present when any of its bytes is nonzero.
    const bool password = header.storedPassword.count('\0') != passwordLength;

    // A nonzero key decides the protection before any password does: it means Office encryption
    // from version 2 on, and Jet encoding below that.
    if (header.databaseKey != 0 && header.jetVersion >= kFirstAceVersion) {
        header.protection = Protection::Office;
        const qsizetype infoEnd = kEncryptionInfoOffset + 2;
        // On a page too short to hold the length field, encryptionInfo stays empty. Otherwise the
        // description is cut off at the end of the page.
        if (firstPage.size() >= infoEnd) {
            const qsizetype length = qFromLittleEndian<uint16_t>(raw + kEncryptionInfoOffset);
            header.encryptionInfo = QByteArray(firstPage.data() + infoEnd,
                                               std::min<qsizetype>(length, firstPage.size() - infoEnd));
        }
    } else if (header.databaseKey != 0) {
        header.protection = Protection::JetEncoded;
    } else if (password) {
        header.protection = Protection::Password;
    }
    return header;
}

}  // namespace tolvik::mdb
