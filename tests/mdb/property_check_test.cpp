/*
 * Builds property blocks byte by byte and checks that propertiesSound accepts a block only when
 * every length in it stays inside what holds it. Small little-endian helpers compose a block: a
 * four-byte signature, then records, each a 32-bit length and a 16-bit type before its body; a
 * record of type 0x80 lists the names that property sets refer to by index. The table of cases
 * starts from one good block and breaks one length at a time.
 */
#include "mdb/property_check.h"

#include <QList>
#include <QtEndian>

#include <gtest/gtest.h>

using tolvik::mdb::propertiesSound;

namespace {

QByteArray le16(int v) {
    QByteArray b(2, '\0');
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(v), b.data());
    return b;
}

QByteArray le32(int v) {
    QByteArray b(4, '\0');
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(v), b.data());
    return b;
}

// The length counts the record's own six header bytes unless claimed overrides it: names({"Title",
// "Count"}) is 2 + 5 + 2 + 5 = 14 bytes, so its record claims 20.
QByteArray record(int type, const QByteArray& body, int claimed = -1) {
    return le32(claimed >= 0 ? claimed : static_cast<int>(body.size()) + 6) + le16(type) + body;
}

QByteArray names(const QList<QByteArray>& list) {
    QByteArray body;
    for (const QByteArray& name : list) body += le16(static_cast<int>(name.size())) + name;
    return body;
}

// One property: record length, an unknown byte, type, name index, size, value.
QByteArray property(int type, int name, const QByteArray& value, int claimedLength = -1, int claimedSize = -1) {
    // Eight header bytes precede the value, so property(10, 0, "ab") is ten bytes long and claims
    // 10; claimedLength and claimedSize plant lengths that disagree with the value.
    const int length = claimedLength >= 0 ? claimedLength : static_cast<int>(value.size()) + 8;
    return le16(length) + QByteArray(1, '\0') + QByteArray(1, static_cast<char>(type)) + le16(name) +
           le16(claimedSize >= 0 ? claimedSize : static_cast<int>(value.size())) + value;
}

// Four zero bytes, then a 16-bit set name length of zero, then the properties.
QByteArray propertySet(const QByteArray& properties) { return le32(0) + le16(0) + properties; }

TEST(PropertyBlock, IsSoundOnlyWhenEveryLengthStaysInsideIt) {
    const QByteArray kkd("KKD\0", 4);
    const QByteArray nameList = record(0x80, names({"Title", "Count"}));
    const QByteArray goodSet = record(0, propertySet(property(10, 0, "ab") + property(4, 1, le32(7))));
    struct Case {
        const char* what;
        QByteArray block;
        bool sound;
    } cases[] = {
        {"empty", QByteArray(), true},
        {"a good block", kkd + nameList + goodSet, true},
        {"the other signature", QByteArray("MR2\0", 4) + nameList + goodSet, true},
        {"an unknown signature", QByteArray("XYZ\0", 4) + nameList, false},
        {"a record of length zero", kkd + record(0x80, names({"Title"}), 0), false},
        {"a record past the end", kkd + record(0x80, names({"Title"}), 400), false},
        {"a cut record header", kkd + QByteArray(3, '\0'), false},
        {"a name past its record", kkd + record(0x80, le16(50) + "Title"), false},
        {"a property of length zero", kkd + nameList + record(0, propertySet(property(10, 0, "ab", 0))), false},
        {"a property past its set", kkd + nameList + record(0, propertySet(property(10, 0, "ab", 90))), false},
        {"a value past its property", kkd + nameList + record(0, propertySet(property(10, 0, "ab", -1, 30))), false},
        {"a number shorter than its type", kkd + nameList + record(0, propertySet(property(7, 1, "ab"))), false},
        {"a set name past the set", kkd + nameList + record(0, le32(0) + le16(40)), false},
        // libmdb stops at a name index it does not have, and skips sets before any name list.
        {"an unknown name index", kkd + nameList + record(0, propertySet(property(10, 9, "ab") + "junk")), true},
        {"a set before the names", kkd + record(0, QByteArray("junk")) + nameList, true},
    };
    // The case's description is printed with any mismatch, so a failure names the block that was
    // judged wrongly.
    for (const Case& c : cases) EXPECT_EQ(propertiesSound(c.block), c.sound) << c.what;
}

}  // namespace
