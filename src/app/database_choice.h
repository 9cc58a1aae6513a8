// "実行" of the database selection dialog: checks the two names, connects, and refuses a
// database that holds nothing to read.
#pragma once

#include "app/app_state.h"
#include "common/prompter.h"

#include <QString>

namespace tolvik::app {

struct DatabaseChoice {
    bool connected = false;  // the dialog closes
    QString status;          // for the status line, "" for none
    QString focus;           // object name of the control to mend, "" to leave the focus
    QString failureBox;      // a failed open, for a message box with an OK button; "" for none
};

// Takes the names as typed (blanks are kept) into DbName and CsvFile, closes the connection
// that is open and opens the named database. A database that fails to open is reported in a
// message box as well; one without a stored query and without a table of its own keeps its
// new connection and is refused on the status line.
DatabaseChoice connectChosenDatabase(AppState& state, const QString& databaseText, const QString& csvText,
                                     Prompter& prompter);

}  // namespace tolvik::app
