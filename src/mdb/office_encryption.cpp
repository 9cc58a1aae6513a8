// Office RC4 CryptoAPI and Agile encryption of ACE pages, with OpenSSL doing the cryptography.

#include "office_encryption.h"

#include "common/error_catalog.h"
#include "mdb/crypto.h"

#include <QXmlStreamReader>
#include <QtEndian>

#include <openssl/evp.h>

#include <array>
#include <optional>
#include <variant>

namespace tolvik::mdb {

namespace {

// Longer passwords are cut before hashing, so two passwords that agree in their first 255
// characters give the same key.
constexpr qsizetype kMaxPasswordLength = 255;
constexpr uint32_t kCryptoApiFlag = 0x04;
constexpr uint32_t kAesFlag = 0x20;
constexpr int kRc4Algorithm = 0x6801;
constexpr qsizetype kRc4VerifierSize = 16;
constexpr qsizetype kSha1Size = 20;
const QLatin1String kPasswordEncryptorUri("http://schemas.microsoft.com/office/2006/keyEncryptor/password");

// Block keys of the Agile key derivation, one for each secret it guards.
constexpr std::array<char, 8> kVerifierInputBlock = {'\xfe', '\xa7', '\xd2', '\x76', '\x3b', '\x4b', '\x9e', '\x79'};
constexpr std::array<char, 8> kVerifierValueBlock = {'\xd7', '\xaa', '\x0f', '\x6d', '\x30', '\x61', '\x34', '\x4e'};
constexpr std::array<char, 8> kKeyValueBlock = {'\x14', '\x6e', '\x0b', '\xe7', '\xab', '\xac', '\xd0', '\xd6'};

// Lets a block key be passed to hash() without copying it into a QByteArray.
QByteArrayView view(const std::array<char, 8>& block) { return QByteArrayView(block.data(), block.size()); }

// The password as the encryption hashes it: UTF-16LE, at most 255 characters.
QByteArray passwordBytes(const Password& password) {
    const QString text = password.text().left(kMaxPasswordLength);
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Each page's key mixes the database key with the page number.
QByteArray pageKey(uint32_t databaseKey, uint32_t page) {
    QByteArray key(4, '\0');
    // For example, databaseKey 0x10 and page 3 give 0x13, stored as the little-endian bytes 13 00
    // 00 00.
    qToLittleEndian<uint32_t>(databaseKey ^ page, key.data());
    return key;
}

// Overwrites secrets before their memory is given back.
struct Wiped {
    QByteArray bytes;
    ~Wiped() { bytes.fill('\0'); }
};

// RC4 CryptoAPI: SHA-1 of the salt and the password, then for each page SHA-1 of that and the
// page's key, cut to the key size (a 40-bit key is stretched to 128 bits with zeros).
struct Rc4CryptoApi {
    // rc4CryptoApi reads 0 in the header as 40 and accepts only 40 to 128 in steps of 8.
    int keyBits = 0;
    QByteArray salt;
    QByteArray encryptedVerifier;      // 16 bytes, then
    QByteArray encryptedVerifierHash;  // its SHA-1, encrypted in the same stream
};

class Rc4CryptoApiDecrypter final : public PageDecrypter {
public:
    // The base hash is SHA-1 of the salt followed by the password bytes. The temporary Wiped
    // zeroes those password bytes when the initialiser's full expression ends.
    Rc4CryptoApiDecrypter(const Rc4CryptoApi& scheme, uint32_t databaseKey, const Password& password)
        : keyBits_(scheme.keyBits), databaseKey_(databaseKey),
          baseHash_{hash(EVP_sha1(), {scheme.salt, Wiped{passwordBytes(password)}.bytes})} {}

    bool verifies(const Rc4CryptoApi& scheme) {
        // The verifier and its hash are decrypted together in a single rc4 call, so they are read
        // as one continuous stream under the same key.
        const QByteArray encrypted = scheme.encryptedVerifier + scheme.encryptedVerifierHash;
        QByteArray clear(encrypted.size(), '\0');
        // Block 0, as four zero bytes, gives the key that guards the verifier.
        const Wiped key{blockKey(QByteArray(4, '\0'))};
        if (!cipher_.rc4(key.bytes, reinterpret_cast<const unsigned char*>(encrypted.constData()),
                         static_cast<int>(encrypted.size()), reinterpret_cast<unsigned char*>(clear.data())))
            return false;
        // The password is right when SHA-1 of the first 16 clear bytes equals the 20 bytes after
        // them.
        return hash(EVP_sha1(), {clear.left(kRc4VerifierSize)}) == clear.mid(kRc4VerifierSize, kSha1Size);
    }

    bool decrypt(uint32_t number, unsigned char* page, int size) override {
        // The key depends only on the base hash, databaseKey_ and the page number, so pages can be
        // decrypted in any order.
        const Wiped key{blockKey(pageKey(databaseKey_, number))};
        return cipher_.rc4(key.bytes, page, size, page);
    }

private:
    QByteArray blockKey(const QByteArray& block) const {
        // A 128-bit key keeps 16 of SHA-1's 20 bytes. A 40-bit key keeps 5, which are then sized
        // to 16 bytes with zero fill.
        QByteArray key = hash(EVP_sha1(), {baseHash_.bytes, block}).left(keyBits_ / 8);
        if (keyBits_ == 40) key = sized(key, 16, '\0');
        return key;
    }

    int keyBits_;
    uint32_t databaseKey_;
    Wiped baseHash_;
    Decryptor cipher_;
};

// Agile: the password, hashed spinCount times, gives keys that unlock the verifier and the
// file's own secret key; each page is AES-CBC under that key with an initialisation vector
// from the hash of the key data's salt and the page's key.
struct AgileKey {
    // Null when digestNamed does not know the named hash, in which case agileKey refuses the key.
    const EVP_MD* digest = nullptr;
    int keyBits = 0;
    // agileKey accepts only 16.
    int blockSize = 0;
    QByteArray salt;
};

struct Agile {
    // keyData describes the file's secret key and the page IVs, while passwordKey describes the
    // keys derived from the password.
    AgileKey keyData;
    AgileKey passwordKey;
    // agile() accepts only 0 to 10,000,000.
    int spinCount = 0;
    QByteArray encryptedVerifierHashInput;
    QByteArray encryptedVerifierHashValue;
    QByteArray encryptedKeyValue;
};

class AgileDecrypter final : public PageDecrypter {
public:
    AgileDecrypter(const Agile& scheme, uint32_t databaseKey, const Password& password)
        : scheme_(scheme), databaseKey_(databaseKey) {
        const AgileKey& key = scheme.passwordKey;
        // The first hash covers the salt and the password. Each round then hashes a 4-byte
        // little-endian round number ahead of the previous result: round 0 is H(00 00 00 00 ||
        // H(salt || password)), round 1 is H(01 00 00 00 || that), and so on. An empty hash stops
        // the loop and leaves spun_ empty.
        QByteArray hashed = hash(key.digest, {key.salt, Wiped{passwordBytes(password)}.bytes});
        QByteArray counter(4, '\0');
        for (int i = 0; i < scheme.spinCount && !hashed.isEmpty(); ++i) {
            qToLittleEndian<uint32_t>(static_cast<uint32_t>(i), counter.data());
            hashed = hash(key.digest, {counter, hashed});
        }
        spun_.bytes = hashed;
    }

    // Must run before decrypt, because secretKey_ stays empty until the verifier matches.
    bool verifies() {
        const Wiped input{unlock(kVerifierInputBlock, scheme_.encryptedVerifierHashInput)};
        const Wiped value{unlock(kVerifierValueBlock, scheme_.encryptedVerifierHashValue)};
        // The decrypted hash input is padded to whole blocks, so it is cut back to the salt's
        // length before hashing.
        const QByteArray expected = hash(scheme_.passwordKey.digest, {input.bytes.left(scheme_.passwordKey.salt.size())});
        // An empty expected hash means the digest failed. It counts as a mismatch rather than
        // matching an empty prefix.
        if (expected.isEmpty() || value.bytes.left(expected.size()) != expected) return false;
        // The decrypted key value is also block-padded, so only keyBits / 8 bytes are kept. For
        // example, 256 bits keeps 32 bytes.
        secretKey_.bytes = unlock(kKeyValueBlock, scheme_.encryptedKeyValue).left(scheme_.keyData.keyBits / 8);
        // A key value that decrypts to fewer bytes than the key size is refused.
        return secretKey_.bytes.size() == scheme_.keyData.keyBits / 8;
    }

    bool decrypt(uint32_t number, unsigned char* page, int size) override {
        const AgileKey& data = scheme_.keyData;
        // The IV is the hash of the keyData salt and the page key, brought to blockSize bytes by
        // sized with 0x36 as the fill byte.
        const QByteArray iv =
            sized(hash(data.digest, {data.salt, pageKey(databaseKey_, number)}), data.blockSize, '\x36');
        return cipher_.aesCbc(secretKey_.bytes, iv, page, size, page);
    }

private:
    // Decrypts one of the password key encryptor's secrets with the key for its block.
    QByteArray unlock(const std::array<char, 8>& block, const QByteArray& encrypted) {
        const AgileKey& key = scheme_.passwordKey;
        // Each block key gives a different key from the same spun hash. That key is sized to
        // passwordKey's key length, and the IV is passwordKey's salt sized to its block size.
        const Wiped derived{sized(hash(key.digest, {spun_.bytes, view(block)}), key.keyBits / 8, '\x36')};
        QByteArray clear(encrypted.size(), '\0');
        // AES-CBC needs whole 16-byte blocks. A ragged input or a failed decryption returns an
        // empty array, which makes verifies report a mismatch.
        if (encrypted.size() % 16 != 0 ||
            !cipher_.aesCbc(derived.bytes, sized(key.salt, key.blockSize, '\x36'),
                            reinterpret_cast<const unsigned char*>(encrypted.constData()), static_cast<int>(encrypted.size()),
                            reinterpret_cast<unsigned char*>(clear.data())))
            return {};
        return clear;
    }

    // Kept as a copy because unlock and decrypt read it long after the constructor returns.
    Agile scheme_;
    uint32_t databaseKey_;
    // Wiped on destruction, together with secretKey_.
    Wiped spun_;
    Wiped secretKey_;
    Decryptor cipher_;
};

// What the header's description says, or why no password opens the file.
using Scheme = std::variant<Rc4CryptoApi, Agile, Error>;

// Wraps the description of what was found in an encryptedOtherwise error.
Error unknownScheme(const QString& what) {
    return encryptedOtherwise(QStringLiteral("このプログラムが扱えない Office の暗号化（%1）").arg(what));
}

QString versionText(uint16_t major, uint16_t minor) { return QStringLiteral("バージョン %1.%2").arg(major).arg(minor); }

// Layout from offset 12: the header (headerSize bytes, with flags at 0, algorithm at 8, hash at 12
// and key bits at 16), then the salt size (4, must be 16), the salt (16), the encrypted verifier
// (16), the hash size (4) and the encrypted hash (20). For example, a 32-byte header needs at
// least 104 bytes.
Scheme rc4CryptoApi(const QByteArray& info) {
    // Version (4), flags (4), header size (4), header, then the verifier.
    if (info.size() < 12) return unknownScheme(QStringLiteral("壊れた説明"));
    const uint32_t headerSize = qFromLittleEndian<uint32_t>(info.constData() + 8);
    const qsizetype verifierAt = 12 + static_cast<qsizetype>(headerSize);
    // Requiring at least 32 bytes keeps the five header fields read below inside the header.
    if (headerSize < 32 || verifierAt + 4 + 16 + 16 + 4 + kSha1Size > info.size())
        return unknownScheme(QStringLiteral("壊れた説明"));
    const char* header = info.constData() + 12;
    const uint32_t flags = qFromLittleEndian<uint32_t>(header);
    const int algorithm = qFromLittleEndian<int32_t>(header + 8);
    const int hashAlgorithm = qFromLittleEndian<int32_t>(header + 12);
    Rc4CryptoApi scheme;
    scheme.keyBits = qFromLittleEndian<int32_t>(header + 16);
    if (!(flags & kCryptoApiFlag)) return unknownScheme(QStringLiteral("CryptoAPI によらない方式"));
    // An algorithm of 0 is taken as RC4, and a hash algorithm of 0 is also accepted below.
    if ((flags & kAesFlag) || (algorithm != 0 && algorithm != kRc4Algorithm))
        return unknownScheme(QStringLiteral("AES による標準暗号化"));
    if (hashAlgorithm != 0 && hashAlgorithm != 0x8004) return unknownScheme(QStringLiteral("SHA-1 以外のハッシュ"));
    if (scheme.keyBits == 0) scheme.keyBits = 40;
    if (scheme.keyBits < 40 || scheme.keyBits > 128 || scheme.keyBits % 8 != 0)
        return unknownScheme(QStringLiteral("鍵の長さ %1 ビット").arg(scheme.keyBits));
    const char* verifier = info.constData() + verifierAt;
    // The salt size field must say 16, since exactly 16 bytes are taken as the salt.
    if (qFromLittleEndian<uint32_t>(verifier) != 16) return unknownScheme(QStringLiteral("壊れた説明"));
    scheme.salt = QByteArray(verifier + 4, 16);
    scheme.encryptedVerifier = QByteArray(verifier + 20, 16);
    scheme.encryptedVerifierHash = QByteArray(verifier + 40, kSha1Size);
    return scheme;
}

// Only AES-CBC with 128-, 192- or 256-bit keys, 16-byte blocks, a hash digestNamed knows and a
// non-empty salt pass. Anything else yields nothing.
std::optional<AgileKey> agileKey(const QXmlStreamAttributes& attributes) {
    AgileKey key;
    key.digest = digestNamed(attributes.value(QLatin1String("hashAlgorithm")).toLatin1());
    key.keyBits = attributes.value(QLatin1String("keyBits")).toInt();
    key.blockSize = attributes.value(QLatin1String("blockSize")).toInt();
    key.salt = QByteArray::fromBase64(attributes.value(QLatin1String("saltValue")).toLatin1());
    const bool aesCbc = attributes.value(QLatin1String("cipherAlgorithm")) == QLatin1String("AES") &&
                        attributes.value(QLatin1String("cipherChaining")) == QLatin1String("ChainingModeCBC");
    const bool sizes = (key.keyBits == 128 || key.keyBits == 192 || key.keyBits == 256) && key.blockSize == 16;
    if (!key.digest || !aesCbc || !sizes || key.salt.isEmpty()) return std::nullopt;
    return key;
}

// Reads the XML, keeping keyData and the encryptedKey that follows each password keyEncryptor. If
// several password keys appear, the last one wins. Any other encryptor URI marks the file as
// certificate-encrypted.
Scheme agile(const QByteArray& info) {
    // Version (4), reserved (4), then the XML description.
    QXmlStreamReader xml(info.mid(8));
    std::optional<AgileKey> keyData;
    std::optional<Agile> scheme;
    bool certificate = false;
    QString encryptorUri;
    while (!xml.atEnd()) {
        // Only start elements carry the attributes read here, and they are matched by local name.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("keyData")) {
            keyData = agileKey(attributes);
            if (!keyData) return unknownScheme(QStringLiteral("AES-CBC と SHA 以外の組み合わせ"));
        } else if (xml.name() == QLatin1String("keyEncryptor")) {
            encryptorUri = attributes.value(QLatin1String("uri")).toString();
            certificate = certificate || encryptorUri != kPasswordEncryptorUri;
        } else if (xml.name() == QLatin1String("encryptedKey") && encryptorUri == kPasswordEncryptorUri) {
            const std::optional<AgileKey> passwordKey = agileKey(attributes);
            if (!passwordKey) return unknownScheme(QStringLiteral("AES-CBC と SHA 以外の組み合わせ"));
            Agile found;
            found.passwordKey = *passwordKey;
            bool counted = false;
            found.spinCount = attributes.value(QLatin1String("spinCount")).toInt(&counted);
            found.encryptedVerifierHashInput =
                QByteArray::fromBase64(attributes.value(QLatin1String("encryptedVerifierHashInput")).toLatin1());
            found.encryptedVerifierHashValue =
                QByteArray::fromBase64(attributes.value(QLatin1String("encryptedVerifierHashValue")).toLatin1());
            found.encryptedKeyValue = QByteArray::fromBase64(attributes.value(QLatin1String("encryptedKeyValue")).toLatin1());
            // The engine's own limit; a larger count would only make the open hang.
            if (!counted || found.spinCount < 0 || found.spinCount > 10'000'000)
                return unknownScheme(QStringLiteral("壊れた説明"));
            scheme = found;
        }
    }
    // A parse error or a missing keyData refuses the file, even when a password key was found.
    if (xml.hasError() || !keyData) return unknownScheme(QStringLiteral("壊れた説明"));
    if (!scheme) {
        // With no password key, a certificate encryptor explains the refusal; otherwise the
        // description is treated as damaged.
        return certificate ? encryptedOtherwise(QStringLiteral("証明書による暗号化"))
                           : unknownScheme(QStringLiteral("壊れた説明"));
    }
    // Attached last because keyData may come before or after the encryptedKey.
    scheme->keyData = *keyData;
    return *scheme;
}

// The version is the first four bytes. 4.4 is Agile; 2.2, 3.2 and 4.2 go to the RC4 CryptoAPI
// reader; 3.3 and 4.3 are refused as extensible; anything else is refused with its version.
Scheme schemeOf(const FileHeader& header) {
    const QByteArray& info = header.encryptionInfo;
    if (info.size() < 8) return unknownScheme(QStringLiteral("壊れた説明"));
    const uint16_t major = qFromLittleEndian<uint16_t>(info.constData());
    const uint16_t minor = qFromLittleEndian<uint16_t>(info.constData() + 2);
    if (major == 4 && minor == 4) return agile(info);
    if ((major == 2 || major == 3 || major == 4) && minor == 2) return rc4CryptoApi(info);
    if ((major == 3 || major == 4) && minor == 3)
        return unknownScheme(QStringLiteral("拡張可能な暗号化、%1").arg(versionText(major, minor)));
    return unknownScheme(versionText(major, minor));
}

}  // namespace

bool officeOpensWithPassword(const FileHeader& header) {
    // Only parses the description, so no password is needed. A file not marked Office returns
    // false without parsing.
    return header.protection == Protection::Office && !std::holds_alternative<Error>(schemeOf(header));
}

// Parses the description again, builds the decrypter and proves the password against the file's
// verifier before handing the decrypter out. On a mismatch it is dropped and wrongPassword() is
// returned.
Result<std::unique_ptr<PageDecrypter>> officePageDecrypter(const FileHeader& header, const Password& password) {
    const Scheme scheme = schemeOf(header);
    if (const auto* refused = std::get_if<Error>(&scheme)) return *refused;
    if (const auto* rc4 = std::get_if<Rc4CryptoApi>(&scheme)) {
        auto decrypter = std::make_unique<Rc4CryptoApiDecrypter>(*rc4, header.databaseKey, password);
        // The RC4 decrypter does not keep the scheme, so the verifier is passed in again.
        if (!decrypter->verifies(*rc4)) return wrongPassword();
        return std::unique_ptr<PageDecrypter>(std::move(decrypter));
    }
    // Error and Rc4CryptoApi are ruled out above, so Agile is the only alternative left and
    // std::get cannot throw.
    auto decrypter = std::make_unique<AgileDecrypter>(std::get<Agile>(scheme), header.databaseKey, password);
    if (!decrypter->verifies()) return wrongPassword();
    return std::unique_ptr<PageDecrypter>(std::move(decrypter));
}

}  // namespace tolvik::mdb
