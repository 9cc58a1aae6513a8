#pragma once

// The rows a snapshot has read, kept so that MoveFirst can go back to them.

#include "common/result.h"
#include "mdb/value.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace tolvik::engine {

// The rows of a snapshot as they were read, so that MoveFirst can go back to them without
// running the statement again. Up to a megabyte stays in memory; beyond that the rows go to a
// temporary file that is removed with the spool, so any number of rows fits in bounded memory.
// Rows are all written first, then read in order, any number of times.
class RowSpool {
public:
    RowSpool();
    ~RowSpool();

    Result<void> append(const std::vector<mdb::Value>& row);
    // Ends writing (when still writing) and starts reading from the first row.
    Result<void> rewind();
    // The next row; only as many times as rows were appended since the last rewind.
    Result<void> read(std::vector<mdb::Value>& row);

private:
    Result<void> flush();
    Result<void> fill(qsizetype needed);

    QByteArray pending_;                     // written rows not yet in the file
    std::unique_ptr<QTemporaryFile> file_;   // created when pending_ first outgrows memory
    bool reading_ = false;
    QByteArray window_;                      // the part of the file being read
    qsizetype at_ = 0;                       // read position in window_
};

}  // namespace tolvik::engine
