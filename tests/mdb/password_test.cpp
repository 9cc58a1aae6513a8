// Databases protected by a password: the right one opens them, any other is refused.
#include "common/error_catalog.h"
#include "mdb/database.h"
#include "mdb/table_reader.h"

#include "mkmdb.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

// Root of the shared sample files, fixed when the tests are built.
const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);

// Options with nothing set but the password, built fresh for each attempt.
OpenOptions withPassword(const QString& password) {
    OpenOptions options;
    options.password = Password(password);
    return options;
}

// The text values of a column, read row by row.
QStringList textColumn(const Database& database, const QString& table, int column) {
    QStringList values;
    auto rows = database.openTable(table);
    // A failed open comes back as a one-item list starting "error: ", so the comparison fails and
    // shows the message.
    if (!rows.ok()) return {QStringLiteral("error: ") + rows.error().message};
    for (;;) {
        const auto more = (*rows)->next();
        // Reading stops quietly at the end of the table or on an error.
        if (!more.ok() || !*more) break;
        const auto* text = std::get_if<QString>(&(*rows)->value(column));
        // A value that is not text shows as "(not text)", so a type mismatch appears in the
        // comparison.
        values.append(text ? *text : QStringLiteral("(not text)"));
    }
    return values;
}

// Each stored password must open its file, and every near miss must be refused with kBadPassword
// without the message quoting the stored one. The near misses are other case, a prefix, a trailing
// space, an extra character, no password, half-width kana for full-width, and an added NUL.
TEST(PasswordProtectedDatabase, MkmdbPasswordsOpenOnlyWithThemselves) {
    struct Case {
        const char* stored;
        QStringList refused;
    } cases[] = {
        {"s3cret", {QString(), QStringLiteral("S3CRET"), QStringLiteral("s3cre"), QStringLiteral("s3cret "),
                    QStringLiteral("s3crets")}},
        // As long as the header holds.
        {"abcdefghijklmnopqrst", {QStringLiteral("abcdefghijklmnopqrs"), QStringLiteral("abcdefghijklmnopqrstu")}},
        {"パスワード日本語", {QStringLiteral("パスワード"), QStringLiteral("ﾊﾟｽﾜｰﾄﾞ日本語")}},
        {"a", {QStringLiteral("b"), QString(QChar(u'a')) + QChar(0)}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        mkmdb::Database description;
        description.addTable("受注", {{"名前", mkmdb::dbText, 20}}).addRow({"山田"});
        description.setPassword(c.stored);
        const QString path = dir.filePath(QStringLiteral("protected.mdb"));
        ASSERT_TRUE(description.write(path.toStdString()).ok());

        // opensWithPassword tells from the file alone, before any open, that a password is needed.
        EXPECT_TRUE(Database::opensWithPassword(path));
        const auto opened = Database::open(path, withPassword(stored));
        ASSERT_TRUE(opened.ok()) << c.stored << ": " << opened.error().message.toStdString();
        EXPECT_EQ(textColumn(**opened, QStringLiteral("受注"), 0), QStringList{QStringLiteral("山田")});
        for (const QString& wrong : c.refused) {
            const auto refused = Database::open(path, withPassword(wrong));
            ASSERT_FALSE(refused.ok()) << c.stored << " opened with " << wrong.toStdString();
            EXPECT_EQ(refused.error().number, kBadPassword);
            EXPECT_FALSE(refused.error().message.contains(stored));
        }
    }
}

// The earlier case stores twenty characters; mkmdb refuses a twenty-one-character password when
// writing.
TEST(PasswordProtectedDatabase, MkmdbRefusesAPasswordTheHeaderCannotHold) {
    QTemporaryDir dir;
    mkmdb::Database description;
    description.addTable("t", {{"n", mkmdb::dbLong}});
    description.setPassword("abcdefghijklmnopqrstu");
    EXPECT_FALSE(description.write(dir.filePath(QStringLiteral("long.mdb")).toStdString()).ok());
}

TEST(PasswordProtectedDatabase, AJet4FileFromAccessOpensWithItsPassword) {
    const QString path = kTestData + QStringLiteral("/passwordV2000.mdb");
    if (!QFile::exists(path)) GTEST_SKIP() << "shared test data not present";
    // The password is kept in the header only: the file's database key is zero, so its pages
    // are read as they are.
    EXPECT_TRUE(Database::opensWithPassword(path));
    // Case matters: the capitalised form, the misspelled form and no password are all refused.
    for (const QString& wrong : {QString(), QStringLiteral("Password"), QStringLiteral("passwort")}) {
        const auto refused = Database::open(path, withPassword(wrong));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().number, kBadPassword);
    }
    const auto opened = Database::open(path, withPassword(QStringLiteral("password")));
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    ASSERT_TRUE((*opened)->tableNames().contains(QStringLiteral("Table1")));
    EXPECT_EQ(textColumn(**opened, QStringLiteral("Table1"), 1),
              QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
}

// Both files are encrypted page by page under a key made from the password: one with RC4
// CryptoAPI (version 4.2), one with Agile AES-256 and SHA-512 (version 4.4).
TEST(PasswordProtectedDatabase, EncryptedAceFilesOpenWithTheirPassword) {
    // Both samples take the same sample password and hold the same rows in Table1; the first
    // missing file skips the whole test.
    for (const char* name : {"protected/office-agile-4.2.accdb", "protected/V2010_with-password.accdb"}) {
        const QString path = kTestData + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::exists(path)) GTEST_SKIP() << "shared test data not present";
        EXPECT_TRUE(Database::opensWithPassword(path)) << name;
        // A trailing space and capitalisation are refused as well as no password.
        for (const QString& wrong : {QString(), QStringLiteral("Password"), QStringLiteral("password ")}) {
            const auto refused = Database::open(path, withPassword(wrong));
            ASSERT_FALSE(refused.ok()) << name;
            EXPECT_EQ(refused.error().number, kBadPassword) << name;
        }
        const auto opened = Database::open(path, withPassword(QStringLiteral("password")));
        ASSERT_TRUE(opened.ok()) << name << ": " << opened.error().message.toStdString();
        ASSERT_TRUE((*opened)->tableNames().contains(QStringLiteral("Table1"))) << name;
        const QStringList data = textColumn(**opened, QStringLiteral("Table1"), 1);
        EXPECT_EQ(data, QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")})) << name;
    }
}

// A file encrypted by a means no password opens is refused, and the message says which; the
// user is not asked for a password that cannot help.
TEST(PasswordProtectedDatabase, OtherEncryptionsAreRefusedSayingWhich) {
    // A description whose only key encryptor is a certificate one, so no password can give the
    // key.
    const QByteArray certificateOnly =
        "<?xml version=\"1.0\"?><encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\">"
        "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
        "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"DAyc3C2Oxxe+SnWgRTYBQQ==\"/>"
        "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
        "</keyEncryptor></keyEncryptors></encryption>";
    // A password encryptor whose count of hashings is no number the engine takes: a damaged
    // description, not a password to ask for.
    const auto spinCount = [](const char* count) {
        // Only the spinCount attribute changes between calls; the rest is one password key
        // encryptor description with its eight-byte prefix.
        return QByteArray("\x04\x00\x04\x00\x40\x00\x00\x00", 8) +
               "<?xml version=\"1.0\"?><encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
               "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
               "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
               "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"DAyc3C2Oxxe+SnWgRTYBQQ==\"/>"
               "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
               "<p:encryptedKey spinCount=\"" + QByteArray(count) + "\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" "
               "hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" "
               "saltValue=\"DAyc3C2Oxxe+SnWgRTYBQQ==\" encryptedVerifierHashInput=\"AAAAAAAAAAAAAAAAAAAAAA==\" "
               "encryptedVerifierHashValue=\"AAAAAAAAAAAAAAAAAAAAAA==\" encryptedKeyValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"/>"
               "</keyEncryptor></keyEncryptors></encryption>";
    };
    // Each case needs opensWithPassword false, a refusal with kBadPassword, and a message naming
    // the kind. The spin counts cover a non-number, 2^32, one more than ten million, and a
    // negative value.
    struct Case {
        const char* what;
        int version;                // 1 Jet 4, 3 ACE
        QByteArray encryptionInfo;  // the Office description, after its length
        QString saying;
    } cases[] = {
        {"Jet encoding", 1, {}, QStringLiteral("エンコード")},
        {"certificate", 3, QByteArray("\x04\x00\x04\x00\x40\x00\x00\x00", 8) + certificateOnly,
         QStringLiteral("証明書")},
        {"extensible", 3, QByteArray("\x04\x00\x03\x00\x00\x00\x00\x00", 8), QStringLiteral("拡張可能")},
        {"a spin count that is no number", 3, spinCount("many"), QStringLiteral("壊れた説明")},
        {"a spin count beyond an int", 3, spinCount("4294967296"), QStringLiteral("壊れた説明")},
        {"a spin count beyond the engine's limit", 3, spinCount("10000001"), QStringLiteral("壊れた説明")},
        {"a negative spin count", 3, spinCount("-1"), QStringLiteral("壊れた説明")},
    };
    // One folder serves every case, and each case writes its file to the same encrypted.mdb path.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        mkmdb::Database description;
        description.addTable("t", {{"n", mkmdb::dbLong}}).addRow({1});
        const QString path = dir.filePath(QStringLiteral("encrypted.mdb"));
        ASSERT_TRUE(description.write(path.toStdString()).ok());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray first = file.read(4096);
        // Byte 0x14 of the first page takes the version from the case.
        first[0x14] = static_cast<char>(c.version);
        // The key lies in the masked part of the page: XOR puts a key under the mask.
        for (int i = 0; i < 4; ++i) first[0x3e + i] = static_cast<char>(first[0x3e + i] ^ (0x11 * (i + 1)));
        if (!c.encryptionInfo.isEmpty()) {
            // The description's length is stored low byte first at 0x299 and 0x29a, and the
            // description itself starts at 0x29b.
            first[0x299] = static_cast<char>(c.encryptionInfo.size() & 0xff);
            first[0x29a] = static_cast<char>(c.encryptionInfo.size() >> 8);
            first.replace(0x29b, c.encryptionInfo.size(), c.encryptionInfo);
        }
        ASSERT_TRUE(file.seek(0));
        // Only the first 4096 bytes are written back, in place over the page that was read.
        ASSERT_EQ(file.write(first.left(4096)), 4096);
        file.close();

        // A password cannot help here, so opensWithPassword must say no; an open with a password
        // is still refused as kBadPassword.
        EXPECT_FALSE(Database::opensWithPassword(path)) << c.what;
        const auto refused = Database::open(path, withPassword(QStringLiteral("password")));
        ASSERT_FALSE(refused.ok()) << c.what;
        EXPECT_EQ(refused.error().number, kBadPassword) << c.what;
        EXPECT_TRUE(refused.error().message.contains(c.saying)) << c.what << ": " << refused.error().message.toStdString();
    }
}

// opensWithPassword is false, with no error, for an unprotected file, a missing path and a
// directory.
TEST(PasswordProtectedDatabase, OnlyAProtectedDatabaseAsksForAPassword) {
    QTemporaryDir dir;
    mkmdb::Database description;
    description.addTable("t", {{"n", mkmdb::dbLong}}).addRow({1});
    const QString plain = dir.filePath(QStringLiteral("plain.mdb"));
    ASSERT_TRUE(description.write(plain.toStdString()).ok());
    EXPECT_FALSE(Database::opensWithPassword(plain));
    EXPECT_FALSE(Database::opensWithPassword(dir.filePath(QStringLiteral("missing.mdb"))));
    EXPECT_FALSE(Database::opensWithPassword(dir.path()));
    // A password given for a database that has none does no harm.
    EXPECT_TRUE(Database::open(plain, withPassword(QStringLiteral("unused"))).ok());
}

}  // namespace
