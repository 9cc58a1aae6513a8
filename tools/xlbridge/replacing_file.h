// The file a new workbook is written into: unnamed in the workbook's folder while it is written,
// and put in the workbook's place only when every byte is there, so that neither a failure nor
// the end of the process leaves anything beside the workbook.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <memory>
#include <optional>

namespace tolvik::xlbridge {

// Makes SIGTERM, SIGINT and SIGHUP end the converter with the workbook as it was, removing the
// file being written when it has a name, and SIGXFSZ a write error instead of the end: a
// file-size limit reached is reported as such.
void installTerminationHandlers();

class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // An archive of no parts that libzip writes into this file; its zip_close puts the file in
    // the target's place. The archive owns the source, this object the file.
    zip_t* createArchive(zip_error_t* error);

    // Why the file could not be written or put in place, when the failure was this file's own
    // (the disk, the limit, the folder) rather than libzip's.
    const std::optional<QString>& failure() const { return failure_; }

private:
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command);
    bool begin();
    bool write(const void* data, zip_uint64_t length);
    bool commit();
    void discard();
    zip_int64_t failed(int code, int systemError);

    const QByteArray target_;
    QByteArray folder_;
    int fd_ = -1;
    bool unnamed_ = false;  // otherwise the file has the hidden name registered
                            // for the signals
    zip_uint64_t at_ = 0;
    zip_uint64_t size_ = 0;
    zip_error_t error_;
    std::optional<QString> failure_;
};

}  // namespace tolvik::xlbridge
