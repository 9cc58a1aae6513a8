/*
 * Checks usageMapPages, which turns a usage map into the list of page numbers it marks, over a
 * 1000-page file of 64-byte pages. An inline map gives a first page and a bitmap; a paged map
 * lists map pages, each covering its share of the file in order. The fixture writes two map pages
 * into the file before the tests read it through PageFile.
 */
#include "mdb/usage_map.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>

using tolvik::mdb::PageFile;
using tolvik::mdb::usageMapPages;

namespace {

constexpr int kPageSize = 64;  // 60 bitmap bytes on a map page: 480 pages each
constexpr uint32_t kPageCount = 1000;
constexpr char kMapPage = 0x05;

QByteArray le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian<uint32_t>(v, b.data());
    return b;
}

class UsageMap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QByteArray file(static_cast<qsizetype>(kPageCount) * kPageSize, '\0');
        // Map page 2 marks page 5 of the first 480; map page 3, third in the list, marks page 969.
        file[2 * kPageSize] = file[3 * kPageSize] = kMapPage;
        file[2 * kPageSize + 4] = char(1 << 5);
        file[3 * kPageSize + 4 + 1] = char(1 << 1);
        const QString path = dir.filePath(QStringLiteral("pages"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        pages.adopt(::open(path.toLocal8Bit().constData(), O_RDONLY), file.size(), kPageSize);
    }

    std::optional<std::vector<uint32_t>> read(const QByteArray& map) {
        return usageMapPages(pages, reinterpret_cast<const unsigned char*>(map.constData()), int(map.size()));
    }

    QTemporaryDir dir;
    PageFile pages;
};

TEST_F(UsageMap, AnInlineMapMarksPagesFromItsFirstPageOn) {
    // Kind 0, first page 10, bitmap 05 00 80: bits 0 and 2 give 10 and 12, and bit 7 of the third
    // byte gives 10 + 16 + 7 = 33.
    EXPECT_EQ(read(QByteArray(1, '\0') + le32(10) + QByteArray::fromHex("0500") + QByteArray(1, char(0x80))),
              (std::vector<uint32_t>{10, 12, 33}));
}

TEST_F(UsageMap, APagedMapReadsItsMapPagesEachCoveringItsShareOfTheFile) {
    // Map pages 2, 0 and 3 cover pages 0 to 479, 480 to 959 and 960 on; the zero entry marks
    // nothing, and 960 + 8 + 1 = 969.
    EXPECT_EQ(read(QByteArray(1, '\1') + le32(2) + le32(0) + le32(3)), (std::vector<uint32_t>{5, 969}));
}

TEST_F(UsageMap, AMarkedPageOutsideTheFileEndsTheListSoThatReadingItReportsTheDamage) {
    // From 998, sixteen set bits would reach 1013; the list stops at 1000, the first page past the
    // file.
    EXPECT_EQ(read(QByteArray(1, '\0') + le32(kPageCount - 2) + QByteArray::fromHex("ffff")),
              (std::vector<uint32_t>{kPageCount - 2, kPageCount - 1, kPageCount}));
}

TEST_F(UsageMap, AMapThatCannotBeReadWhollyIsRefused) {
    EXPECT_FALSE(read(QByteArray())) << "empty";
    EXPECT_FALSE(read(QByteArray(1, '\0') + QByteArray::fromHex("0a00"))) << "shorter than its header";
    EXPECT_FALSE(read(QByteArray(1, '\1') + le32(2) + le32(kPageCount))) << "a map page outside the file";
    EXPECT_FALSE(read(QByteArray(1, '\1') + le32(2) + le32(4))) << "a map page that is not one";
    EXPECT_FALSE(read(QByteArray(1, '\2') + le32(2))) << "a map of an unknown kind";
}

}  // namespace
