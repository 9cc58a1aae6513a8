// The export's statement read on a worker thread while the windows go on handling events.
#pragma once

#include "export/export_seams.h"

class QWidget;

namespace tolvik::ui {

// Reads the statement on a worker thread while the window's thread waits in an event loop:
// the windows repaint, and a click on the progress window's cancel reaches the engine's read
// through AppState's CancelReq. Meanwhile the user's input reaches the progress window only,
// as if it were modal: every other action of the windows (choosing a table, the value picker,
// loading a condition file, closing) could use the database the worker is reading.
class WorkerReading final : public exporting::StatementReading {
public:
    explicit WorkerReading(QWidget& progressWindow) : progressWindow_(progressWindow) {}

    void run(const std::function<void()>& read) override;

private:
    QWidget& progressWindow_;
};

}  // namespace tolvik::ui
