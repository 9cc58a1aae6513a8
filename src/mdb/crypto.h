#pragma once

// The hashes and ciphers the Office encryption uses, from OpenSSL's libcrypto.

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>
#include <memory>

using EVP_MD = struct evp_md_st;
using EVP_CIPHER = struct evp_cipher_st;
using EVP_CIPHER_CTX = struct evp_cipher_ctx_st;

namespace tolvik::mdb {

// A hash by the name the Office encryption gives it (SHA1, SHA256, SHA384, SHA512); null for
// any other.
const EVP_MD* digestNamed(QByteArrayView officeName);

// The hash of the parts one after the other.
QByteArray hash(const EVP_MD* digest, std::initializer_list<QByteArrayView> parts);

// `bytes` cut or padded with `pad` to `length`, as the Office encryption sizes keys and
// initialisation vectors.
QByteArray sized(QByteArray bytes, qsizetype length, char pad);

// One cipher context, kept for many pages so that each costs no allocation.
class Decryptor {
public:
    Decryptor();
    ~Decryptor();
    Decryptor(const Decryptor&) = delete;
    Decryptor& operator=(const Decryptor&) = delete;

    // AES in CBC mode without padding (the key is 16, 24 or 32 bytes, `size` a whole number of
    // blocks); `in` and `out` may be the same.
    bool aesCbc(QByteArrayView key, QByteArrayView iv, const unsigned char* in, int size, unsigned char* out);
    // RC4 under a key of any length from 1 to 256 bytes.
    bool rc4(QByteArrayView key, const unsigned char* in, int size, unsigned char* out);

private:
    bool run(const EVP_CIPHER* cipher, QByteArrayView key, QByteArrayView iv, const unsigned char* in, int size,
             unsigned char* out);
    EVP_CIPHER_CTX* context_;
    // Set up for this cipher and key length: a new page only needs its key and vector.
    const EVP_CIPHER* cipher_ = nullptr;
    qsizetype keyLength_ = 0;
};

}  // namespace tolvik::mdb
