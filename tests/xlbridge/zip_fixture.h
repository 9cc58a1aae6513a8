#pragma once

// Zip archives written byte by byte, so that a test can make one whose entries claim sizes
// no zip library would write: the hostile workbooks the converter must refuse.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvik::xlbridge::test {

struct ZipEntry {
    std::string name;
    QByteArray stored;  // the bytes in the archive, compressed when method is 8
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;  // what the entry claims to inflate to
};

inline std::uint32_t crc32Of(QByteArrayView bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// An entry holding bytes as they are.
inline ZipEntry storedEntry(const std::string& name, const QByteArray& bytes) {
    return ZipEntry{name, bytes, 0, crc32Of(bytes), static_cast<std::uint64_t>(bytes.size())};
}

// The raw deflate stream of the bytes (qCompress's zlib stream without its length, header
// and checksum).
inline QByteArray rawDeflate(const QByteArray& bytes) {
    const QByteArray zlib = qCompress(bytes, 9);
    return zlib.mid(6, zlib.size() - 10);
}

inline QByteArray zipArchive(const std::vector<ZipEntry>& entries) {
    QByteArray out, directory;
    const auto put = [](QByteArray& to, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) to.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    for (const ZipEntry& entry : entries) {
        const std::uint64_t offset = static_cast<std::uint64_t>(out.size());
        const std::uint64_t compressed = static_cast<std::uint64_t>(entry.stored.size());
        const bool zip64 = entry.size >= 0xFFFFFFFFu;
        QByteArray extra;
        if (zip64) {
            put(extra, 0x0001, 2);
            put(extra, 16, 2);
            put(extra, entry.size, 8);
            put(extra, compressed, 8);
        }
        const auto common = [&](QByteArray& to) {
            put(to, zip64 ? 45 : 20, 2);  // version needed
            put(to, 0, 2);                // flags
            put(to, entry.method, 2);
            put(to, 0, 2);       // time
            put(to, 0x0021, 2);  // 1980-01-01
            put(to, entry.crc, 4);
            put(to, zip64 ? 0xFFFFFFFFu : compressed, 4);
            put(to, zip64 ? 0xFFFFFFFFu : entry.size, 4);
            put(to, entry.name.size(), 2);
            put(to, static_cast<std::uint64_t>(extra.size()), 2);
        };
        put(out, 0x04034b50, 4);
        common(out);
        out.append(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        out.append(extra);
        out.append(entry.stored);

        put(directory, 0x02014b50, 4);
        put(directory, 45, 2);  // made by
        common(directory);
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory.append(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        directory.append(extra);
    }
    const std::uint64_t directoryOffset = static_cast<std::uint64_t>(out.size());
    out.append(directory);
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, entries.size(), 2);
    put(out, entries.size(), 2);
    put(out, static_cast<std::uint64_t>(directory.size()), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

}  // namespace tolvik::xlbridge::test
