// The Excel conversion dialog's behaviour: its checks on "変換開始" and the converter's run.
#pragma once

#include "app/app_state.h"
#include "common/result.h"
#include "common/worker.h"
#include "desktop/launcher.h"

#include <QString>

#include <optional>

namespace tolvik::desktop {

// The dialog's boxes as the user left them.
struct ConversionEntries {
    QString excelFile;
    QString sheet;
    QString startRow;
    QString startCol;
    QString maximum;
    bool clear = false;
};

enum class ConversionBox { StartCol, StartRow, Maximum };

// A value the dialog refuses: the message for its status line and the box to mend.
struct ConversionRefusal {
    QString message;
    ConversionBox box;
    friend bool operator==(const ConversionRefusal&, const ConversionRefusal&) = default;
};

// Whether the clear box may be ticked: the maximum box holds a number other than 0.
bool clearAllowed(const QString& maximumText);

// Stores the entries into the state and checks them, in this order: the workbook is stored;
// the column, row and maximum are checked against 255, 9999 and 16383; the sheet, row,
// column, maximum and clear option are stored; column and row must be 1 or more. What was
// stored before a refusal stays stored. Boxes are read by their leading digits, "" as 0.
std::optional<ConversionRefusal> storeConversionEntries(const ConversionEntries& entries, app::AppState& state);

// Starts the converter on a CSV file and the state's workbook and waits for it on the worker. A converter that cannot start, is killed or ends with
// an exit code other than 0 fails with a message that carries what it wrote on standard error.
Result<void> runConverter(Launcher& launcher, const app::AppState& state, const QString& csvFile, Worker& worker);

}  // namespace tolvik::desktop
