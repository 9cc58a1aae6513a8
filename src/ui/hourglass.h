// The hourglass pointer for the length of a scope.
#pragma once

#include <QApplication>

namespace tolvik::ui {

// Shows the hourglass while it lives and gives the pointer back on every way out of the scope.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace tolvik::ui
