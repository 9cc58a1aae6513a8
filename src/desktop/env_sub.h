#pragma once

// EnvSub: starts a program and waits for it to end; opens documents with their applications.

#include "desktop/launcher.h"

#include "app/app_state.h"

#include "common/prompter.h"
#include "common/worker.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolvik::desktop {

// Starts a program and answers how it ended once it has, or nothing when it cannot start. The
// program is started and waited for on the worker, so a window waiting for it keeps handling
// its events.
std::optional<ProgramEnd> RunAndWait(Launcher& launcher, const QString& program, const QStringList& arguments,
                                     Worker& worker);

// The document that OpenWithAssociation looks up in a text that may carry arguments after the
// file name: the whole text when it has no blank; with a blank and a "." after the first
// blank, the text up to the first blank after that "." (so "My Documents/a.csv -x" gives
// "My Documents/a.csv"); with no "." after the first blank, the text before it.
QString associationFileName(const QString& text);

// Opens a document with the application associated with its type. 0 when it was handed to
// the desktop; -1 after an error, shown in a box titled "アプリ起動失敗" (none for a type
// without an associated application). When addOwner is "Y" the owner window's number is
// appended to the document text. The document text may be changed, as the callers see.
int OpenWithAssociation(QString& document, uint32_t ownerWindow, const QString& addOwner,
                        Launcher& launcher, Prompter& prompter);

// Opens the CSV file after a successful run: the configured command (settings key
// "Ｅｘｃｅｌ") with the file name as its last argument, else the default application; when
// that cannot be started or its opener finds no application, a text editor; when no editor
// starts either, the user is told. LibreOffice, configured or the default application, is told
// the file's character set and separator. Nothing is waited for: the default application's
// failure arrives later, so the launcher and the prompter must outlive the program's windows.
void openCsvAfterExport(Launcher& launcher, Prompter& prompter, const QString& excelCommand, const QString& csvName,
                        app::CsvEncoding encoding);

}  // namespace tolvik::desktop
