// The Prompter of the desktop program: Qt message boxes.
#pragma once

// The Prompter of the desktop program: modal Qt message boxes.

#include "common/prompter.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace tolvik::ui {

// The window a box or dialog belongs to: the modal dialog that is open, else the active window.
QWidget* activeOwner();

// The box the Prompter shows, made but not shown.
std::unique_ptr<QMessageBox> promptBox(const QString& text, PromptButtons buttons, PromptIcon icon, const QString& title,
                                       QWidget* owner);

// The Prompter of the desktop program: a modal Qt message box over the window the user works in.
class MessageBoxPrompter final : public Prompter {
public:
    PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                      const QString& title) override;
    // The password dialog over the window the user works in.
    std::optional<Password> askPassword(const QString& database, bool again) override;
};

}  // namespace tolvik::ui
