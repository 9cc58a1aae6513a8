// Walking a property block's records to see that every length fits.

#include "property_check.h"

#include <mdbtools.h>

#include <QtEndian>

#include <cstring>

namespace tolvik::mdb {

namespace {

constexpr uint16_t kNamesRecord = 0x80;
constexpr int kRecordHeader = 6;
constexpr int kPropertyHeader = 8;

// The number of names in a name list record, or -1 when a name runs past the record.
qsizetype nameCount(const unsigned char* body, qsizetype length) {
    qsizetype count = 0;
    for (qsizetype at = 0; at < length; ++count) {
        if (length - at < 2) return -1;
        const qsizetype nameLength = qFromLittleEndian<uint16_t>(body + at);
        at += 2;
        if (nameLength > length - at) return -1;
        at += nameLength;
    }
    return count;
}

// The bytes libmdb reads of a property value of a fixed-size type, whatever size it claims.
int fixedSize(int type) {
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

bool propertySetSound(const unsigned char* body, qsizetype length, qsizetype names) {
    // Without a name list libmdb skips the set.
    if (names < 0) return true;
    if (length < kRecordHeader) return false;
    const qsizetype nameLength = qFromLittleEndian<uint16_t>(body + 4);
    if (nameLength > length - kRecordHeader) return false;
    for (qsizetype at = kRecordHeader + nameLength; at < length;) {
        if (length - at < kPropertyHeader) return false;
        const qsizetype recordLength = qFromLittleEndian<uint16_t>(body + at);
        const int type = body[at + 3];
        const qsizetype name = qFromLittleEndian<uint16_t>(body + at + 4);
        const qsizetype size = qFromLittleEndian<uint16_t>(body + at + 6);
        if (recordLength < kPropertyHeader || recordLength > length - at) return false;
        // libmdb stops at a name it does not have.
        if (name >= names) return true;
        if (size > recordLength - kPropertyHeader || size < fixedSize(type)) return false;
        at += recordLength;
    }
    return true;
}

}  // namespace

bool propertiesSound(QByteArrayView block) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    const qsizetype length = block.size();
    if (length == 0) return true;
    if (length < 4 || (std::memcmp(bytes, "KKD\0", 4) != 0 && std::memcmp(bytes, "MR2\0", 4) != 0)) return false;
    qsizetype names = -1;
    for (qsizetype at = 4; at < length;) {
        if (length - at < kRecordHeader) return false;
        const qsizetype recordLength = qFromLittleEndian<uint32_t>(bytes + at);
        const uint16_t type = qFromLittleEndian<uint16_t>(bytes + at + 4);
        if (recordLength < kRecordHeader || recordLength > length - at) return false;
        const unsigned char* body = bytes + at + kRecordHeader;
        const qsizetype bodyLength = recordLength - kRecordHeader;
        if (type == kNamesRecord) {
            names = nameCount(body, bodyLength);
            if (names < 0) return false;
        } else if (type <= 0x02) {
            if (!propertySetSound(body, bodyLength, names)) return false;
        }
        at += recordLength;
    }
    return true;
}

}  // namespace tolvik::mdb
