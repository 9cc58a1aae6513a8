// The main window's three run buttons over the export run, with the real dialogs in its seams.
#pragma once

#include "export/export_seams.h"

#include "common/clock.h"
#include "desktop/launcher.h"
#include "query/query_setup.h"
#include "ui/status_window.h"
#include "ui/window_context.h"

#include <QString>

#include <functional>

class QWidget;

namespace tolvik::ui {

// What a run needs beyond the window: starting the viewer, today's date, the screen saver
// switch and the main window's status line.
struct RunServices {
    desktop::Launcher& launcher;
    const Clock& clock;
    exporting::ScreenSaver& screenSaver;
    exporting::CheckFailureDisplay& statusLine;
};

// A run reads and writes on a worker thread (WorkerThread) while the windows wait in their
// event loop: the progress window counts and takes "キャンセル", every other window takes no
// input. Closing the owner meanwhile cancels the run; the owner closes once the run has ended,
// and nothing is started on the file.
class ExportRunner {
public:
    ExportRunner(WindowContext& context, const RunServices& services, QWidget* owner);

    // "作成".
    exporting::ExportResult createCsv(const query::QuerySetup& setup, const QString& csvName);
    // "ＣＳＶファイル作成後、起動": after a finished run, the configured command or the
    // default application on the file, the text editor when that cannot start.
    exporting::ExportResult createAndOpen(const query::QuerySetup& setup, const QString& csvName);
    // "Excel に変換": after a finished run, the Excel conversion dialog.
    exporting::ExportResult createAndConvert(const query::QuerySetup& setup, const QString& csvName,
                                             const std::function<void()>& openConversionDialog);

    // The progress window the runs show, for whoever watches a run.
    StatusWindow& statusWindow() { return status_; }

private:
    // The run, then `afterWritten` when it wrote the file and no window asked to close.
    exporting::ExportResult run(const query::QuerySetup& setup, const QString& csvName,
                                const std::function<void()>& afterWritten);

    WindowContext& context_;
    RunServices services_;
    QWidget* owner_;
    StatusWindow status_;
};

}  // namespace tolvik::ui
