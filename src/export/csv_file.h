#pragma once

// The CSV file being written: lines in the configured code page, CR LF, a large buffer.

#include "export/output_file.h"

#include "app/app_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvik::exporting {

// The CSV file being written: lines in the configured code page, CR LF after each, through a
// large buffer so that a million rows take few system calls, into an OutputFile: the previous
// file is replaced only when close() succeeds. The first failed write or close (full disk,
// removed medium) is remembered; from then on nothing more is written.
class CsvFile {
public:
    // The reason when the file cannot be opened, also while another run writes it, and when
    // it is one of `inputs`, the files the run reads. A UTF-8 file starts with a byte order
    // mark so that spreadsheets recognise the code page.
    Result<void> open(const QString& path, app::CsvEncoding encoding, const QList<InputFile>& inputs);

    // The line being built is written straight into the buffer: room for `bytes` more of it,
    // valid until the next call; then the line's end within that room.
    char* room(qsizetype bytes) {
        if (qsizetype(buffer_.size()) - used_ < bytes) buffer_.resize(size_t(used_ + bytes));
        return buffer_.data() + used_;
    }
    void extendLine(const char* end) { used_ = end - buffer_.data(); }
    // Ends the line built, counting how many of its values had characters the code page has
    // not. False once a write has failed.
    bool endLine(int valuesReplaced);

    // Writes what is buffered and replaces the previous file with this one; false when this or
    // any earlier write failed, and then the previous file is left as it was.
    bool close(OutputFile::Durability durability = OutputFile::Durability::Synced);
    // The file was closed well but, at the request of a termination signal, did not replace
    // the previous one (see withdrawOutputs()).
    bool withdrawn() const { return withdrawn_; }
    // Why a write or the close failed, in the system's words ("File too large", "No space left
    // on device"); nothing while none has.
    const std::optional<Error>& failure() const { return failure_; }
    // Ends the file without replacing the previous one.
    void discard();

    // Values in which at least one character was written as "?" because the code page has
    // no such character.
    int valuesWithReplacedCharacters() const { return valuesReplaced_; }
    // Where the lines go, known once open() succeeded.
    OutputFile::Destination destination() const { return file_.destination(); }

private:
    bool flush();

    OutputFile file_;
    app::CsvEncoding encoding_ = app::CsvEncoding::ShiftJis;
    std::vector<char> buffer_;  // its size is the room; used_ bytes of it are the file's
    qsizetype used_ = 0;
    int valuesReplaced_ = 0;
    std::optional<Error> failure_;  // the first failed write or close
    bool withdrawn_ = false;
};

}  // namespace tolvik::exporting
