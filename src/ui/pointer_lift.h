// The normal pointer for the length of a scope inside a run that shows the hourglass.
#pragma once

#include <QApplication>

namespace tolvik::ui {

// Takes the hourglass away while it lives (a question, the preview, the progress window with
// its own pointers) and puts it back on every way out; does nothing when no hourglass shows.
class PointerLift {
public:
    PointerLift() : lifted_(QApplication::overrideCursor() != nullptr) {
        if (lifted_) QApplication::restoreOverrideCursor();
    }
    ~PointerLift() {
        if (lifted_) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    PointerLift(const PointerLift&) = delete;
    PointerLift& operator=(const PointerLift&) = delete;

private:
    bool lifted_;
};

}  // namespace tolvik::ui
