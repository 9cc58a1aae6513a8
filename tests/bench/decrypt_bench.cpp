// Pages of the encrypted test databases decrypted per second (Office RC4 CryptoAPI and Agile
// AES-256), against the page reader's rate for the same pages in the clear, and what an open
// costs: the key derivation and the clear copy in memory.
//
//   build/tests/bench/decrypt_bench [SECONDS]
#include "mdb/database.h"
#include "mdb/file_header.h"
#include "mdb/office_encryption.h"
#include "mdb/page_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvik;
using namespace tolvik::mdb;

namespace {

const QString kTestData = QStringLiteral(TOLVIK_TESTDATA_DIR);

// The memory the clear copies of encrypted files hold (anonymous in-memory files this process
// has open), in kB.
long long clearCopiesKb() {
    long long kb = 0;
    QSet<ino_t> counted;  // libmdb opens the copy once more by its /proc path
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::Files | QDir::System)) {
        const QString path = descriptors.filePath(entry);
        struct stat status {};
        if (QFile::symLinkTarget(path).contains(QLatin1String("memfd:tolvik-clear-pages")) &&
            ::stat(QFile::encodeName(path).constData(), &status) == 0 && !counted.contains(status.st_ino)) {
            counted.insert(status.st_ino);
            kb += static_cast<long long>(status.st_blocks) * 512 / 1024;
        }
    }
    return kb;
}

void measure(const char* name, double seconds) {
    const QString path = kTestData + QStringLiteral("/protected/") + QLatin1String(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("%s: not present\n", name);
        return;
    }
    const QByteArray bytes = file.readAll();
    const auto header = parseFileHeader(bytes);
    if (!header) return;
    const Password password(QStringLiteral("password"));

    QElapsedTimer timer;
    timer.start();
    auto decrypter = officePageDecrypter(*header, password);
    const double keyMs = timer.nsecsElapsed() / 1e6;
    if (!decrypter) {
        std::printf("%s: %s\n", name, decrypter.error().message.toUtf8().constData());
        return;
    }

    const uint32_t pages = static_cast<uint32_t>(bytes.size() / header->pageSize);
    std::vector<unsigned char> page(static_cast<size_t>(header->pageSize));
    uint64_t decrypted = 0;
    timer.restart();
    while (timer.nsecsElapsed() < seconds * 1e9) {
        for (uint32_t n = 1; n < pages; ++n) {
            std::memcpy(page.data(), bytes.constData() + static_cast<qsizetype>(n) * header->pageSize, page.size());
            (*decrypter)->decrypt(n, page.data(), header->pageSize);
            ++decrypted;
        }
    }
    const double decryptRate = decrypted / (timer.nsecsElapsed() / 1e9);

    // The page reader over the same file, its pages read one by one from the page cache.
    PageFile plain;
    plain.adopt(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC), bytes.size(), header->pageSize);
    uint64_t read = 0;
    timer.restart();
    while (timer.nsecsElapsed() < seconds * 1e9) {
        for (uint32_t n = 1; n < pages; ++n) read += plain.read(n, page.data()) ? 1 : 0;
    }
    const double readRate = read / (timer.nsecsElapsed() / 1e9);

    const long long copiesBefore = clearCopiesKb();
    timer.restart();
    OpenOptions options;
    options.password = password;
    const auto opened = Database::open(path, options);
    const double openMs = timer.nsecsElapsed() / 1e6;
    const long long copy = clearCopiesKb() - copiesBefore;

    std::printf("%s (%u pages of %d bytes)\n", name, pages, header->pageSize);
    std::printf("  key from the password:   %8.1f ms\n", keyMs);
    std::printf("  pages decrypted:         %10.0f pages/s  (%.0f MB/s)\n", decryptRate,
                decryptRate * header->pageSize / 1e6);
    std::printf("  pages read in the clear: %10.0f pages/s  (%.1f times the decryption rate)\n", readRate,
                readRate / decryptRate);
    std::printf("  whole open:              %8.1f ms, %s; clear copy in memory: %lld kB (file %lld kB)\n", openMs,
                opened ? "opened" : "failed", copy, static_cast<long long>(bytes.size() / 1024));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    measure("office-agile-4.2.accdb", seconds);
    measure("V2010_with-password.accdb", seconds);
    return 0;
}
