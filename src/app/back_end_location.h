#pragma once

// Asking the user where a linked table's back-end is when it was not found.

#include "app/app_state.h"
#include "common/file_dialog.h"
#include "common/prompter.h"
#include "common/result.h"

namespace tolvik::app {

// After a read of the open database failed for want of a linked table's back-end (3044 naming
// the path its link keeps), says which file was not found and offers a file dialog to find it.
// The chosen file's folder is added to the folders the database looks for back-ends in and to
// LinkFolders, which the settings file keeps. True when a folder was added, so that the read
// may be tried again; false for any other failure, or when the user declines or cancels.
bool offerToLocateBackEnd(AppState& state, Prompter& prompter, FileDialogs& fileDialogs, const Error& failure);

}  // namespace tolvik::app
