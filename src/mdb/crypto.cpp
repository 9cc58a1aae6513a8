// OpenSSL behind the few calls the Office encryption needs.

#include "crypto.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace tolvik::mdb {

namespace {

// RC4 lives in OpenSSL's legacy provider, which the default library context does not load;
// a context of our own loads it beside the default one, leaving the process's untouched.
struct Library {
    // Built once, on first use of library(): the providers are loaded into this private context
    // and each cipher is fetched from it a single time, so later decrypts do no fetching. Nothing
    // here is freed, so the objects live until the process ends.
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(context, "default");
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(context, "RC4", nullptr);
    EVP_CIPHER* aes128 = EVP_CIPHER_fetch(context, "AES-128-CBC", nullptr);
    EVP_CIPHER* aes192 = EVP_CIPHER_fetch(context, "AES-192-CBC", nullptr);
    EVP_CIPHER* aes256 = EVP_CIPHER_fetch(context, "AES-256-CBC", nullptr);
};

// A function-local static, so the language guarantees it is built once even when the first calls
// come from several threads at the same time.
const Library& library() {
    static const Library loaded;
    return loaded;
}

}  // namespace

// Only these four names are matched, and the match is case-sensitive; callers must check for null
// before passing the result to hash().
const EVP_MD* digestNamed(QByteArrayView officeName) {
    if (officeName == "SHA1") return EVP_sha1();
    if (officeName == "SHA256") return EVP_sha256();
    if (officeName == "SHA384") return EVP_sha384();
    if (officeName == "SHA512") return EVP_sha512();
    return nullptr;
}

// `done` chains the steps, so after the first failure no later OpenSSL call is made; the context
// is freed on every path. An empty result means failure, since a success always has the digest's
// size.
QByteArray hash(const EVP_MD* digest, std::initializer_list<QByteArrayView> parts) {
    QByteArray out(EVP_MD_get_size(digest), '\0');
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool done = context && EVP_DigestInit_ex(context, digest, nullptr) == 1;
    for (const QByteArrayView part : parts) done = done && EVP_DigestUpdate(context, part.data(), part.size()) == 1;
    unsigned int length = 0;
    done = done && EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()), &length) == 1;
    EVP_MD_CTX_free(context);
    return done ? out : QByteArray();
}

// For example, "abcdef" sized to 4 gives "abcd", and "abc" sized to 5 with pad '\0' gives "abc"
// followed by two zero bytes.
QByteArray sized(QByteArray bytes, qsizetype length, char pad) {
    if (bytes.size() > length) bytes.truncate(length);
    else bytes.append(length - bytes.size(), pad);
    return bytes;
}

Decryptor::Decryptor() : context_(EVP_CIPHER_CTX_new()) {}

Decryptor::~Decryptor() { EVP_CIPHER_CTX_free(context_); }

// The key's length chooses the cipher; for example, 24 bytes picks AES-192. Any other length gives
// null, which run() refuses, and the IV must be exactly one 16-byte block.
bool Decryptor::aesCbc(QByteArrayView key, QByteArrayView iv, const unsigned char* in, int size, unsigned char* out) {
    const Library& openssl = library();
    const EVP_CIPHER* cipher = key.size() == 16 ? openssl.aes128 : key.size() == 24 ? openssl.aes192
                             : key.size() == 32 ? openssl.aes256 : nullptr;
    return iv.size() == 16 && run(cipher, key, iv, in, size, out);
}

// A key that is empty or longer than 256 bytes is refused before OpenSSL sees it. RC4 takes no IV,
// so the empty view becomes a null IV in run().
bool Decryptor::rc4(QByteArrayView key, const unsigned char* in, int size, unsigned char* out) {
    return !key.isEmpty() && key.size() <= 256 && run(library().rc4, key, {}, in, size, out);
}

bool Decryptor::run(const EVP_CIPHER* cipher, QByteArrayView key, QByteArrayView iv, const unsigned char* in,
                    int size, unsigned char* out) {
    if (!cipher || !context_) return false;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.data());
    // The full set-up runs only when the cipher or the key length changes. cipher_ is cleared
    // first, so a set-up that fails partway is redone in full on the next call.
    if (cipher != cipher_ || key.size() != keyLength_) {
        cipher_ = nullptr;
        if (EVP_DecryptInit_ex2(context_, cipher, nullptr, nullptr, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_key_length(context_, static_cast<int>(key.size())) != 1 ||
            EVP_CIPHER_CTX_set_padding(context_, 0) != 1)
            return false;
        cipher_ = cipher;
        keyLength_ = key.size();
    }
    int written = 0;
    // A second init with a null cipher keeps the cipher, the key length and the disabled padding,
    // and loads only this page's key and IV. With padding off, an AES input that is not whole
    // blocks leaves `written` short, so the call returns false.
    return EVP_DecryptInit_ex2(context_, nullptr, keyBytes, ivBytes, nullptr) == 1 &&
           EVP_DecryptUpdate(context_, out, &written, in, size) == 1 && written == size;
}

}  // namespace tolvik::mdb
