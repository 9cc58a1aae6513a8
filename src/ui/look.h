// The program's look: the style sheet and the icon, applied once to the application.
#pragma once

class QApplication;
class QIcon;

namespace tolvik::ui {

// Loads the style sheet resource and sets the window icon every window shows.
void applyLook(QApplication& application);

// The program's icon, as the main window and the About box show it.
QIcon programIcon();

}  // namespace tolvik::ui
