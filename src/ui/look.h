// The program's look: the style sheet, the icon and the language of Qt's own texts, applied
// once to the application.
#pragma once

class QApplication;
class QIcon;

namespace tolvik::ui {

// Loads the style sheet resource, sets the window icon every window shows, and installs Qt's
// Japanese translation whatever the machine's locale, so that message boxes answer
// はい / いいえ / キャンセル and file dialogs say 開く and 保存. Where the translation is not
// installed the standard texts stay English.
void applyLook(QApplication& application);

// The program's icon, as the main window and the About box show it.
QIcon programIcon();

}  // namespace tolvik::ui
