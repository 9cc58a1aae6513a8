#pragma once

// The program-wide state every subsystem reads and writes, and the settings it keeps.

#include "app/query_ptn.h"
#include "common/cancel_flag.h"
#include "common/password.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tolvik::mdb {
class Database;
}  // namespace tolvik::mdb

namespace tolvik::app {

class Workspace;

// The code page of CSV files (settings key "ＣＳＶ文字コード"): Shift-JIS, which Excel in
// Japan reads, or UTF-8 with a byte order mark for spreadsheets that expect Unicode.
enum class CsvEncoding { ShiftJis, Utf8 };

// The program-wide state: one instance lives for the whole run and every subsystem reads
// and writes it. Created with every text empty, every number 0 and every object unset.
// Flags that mirror a check box hold 1 (set) or 0 (clear).
struct AppState {
    QString DbName;
    QString CsvFile;
    int16_t SqlDisp = 0;
    int16_t HeaderOn = 0;
    // Set by the cancel buttons and Ctrl+C; the run and the engine stop when they see it.
    CancelFlag CancelReq;
    int32_t MaxCount = 0;
    QString ConverterPath;
    QString ExcelFile;
    QString SheetName;
    int16_t StartRow = 0;
    int16_t StartCol = 0;
    int16_t ExcelMaxRows = 0;
    int16_t ClearToMax = 0;
    QString ExcelCommand;
    CsvEncoding CsvCharset = CsvEncoding::ShiftJis;
    QueryPtn Query;
    QString LastSql;
    QString CondComment;
    QString WorkFolder;
    // Folders the user chose linked tables' back-ends in, kept in the settings file: a back-end
    // is looked for there after the path its link keeps and the database's own folder.
    QStringList LinkFolders;
    int16_t Connected = 0;
    // Where the settings were read from, and the condition file a scripted run takes its
    // set-up from (empty in the window): with the open database, the files no output may
    // replace.
    QString SettingsFile;
    QString RunConditionFile;
    // Owned by the connection module; null until it takes them.
    std::shared_ptr<tolvik::app::Workspace> Workspace;
    std::shared_ptr<mdb::Database> Database;
    // The password `Database` was opened with, so that the same database opens again without
    // asking; empty when it has none. Only ever in memory: MDB_Close and the opening of
    // another database let go of it.
    Password DbPassword;
};

}  // namespace tolvik::app
