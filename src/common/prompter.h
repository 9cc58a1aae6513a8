#pragma once

// The seam through which the program shows message boxes and asks questions.

#include "common/password.h"
#include "common/result.h"

#include <QString>

#include <optional>

namespace tolvik {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Exclamation, Critical };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Message boxes and questions, the password of a protected database among them. The program
// shows them through this seam so that tests can script the answers and read what would have
// been shown.
class Prompter {
public:
    virtual ~Prompter() = default;

    // The application's title, carried by every box that gives no title of its own.
    static QString applicationTitle() { return QStringLiteral("Tolvik for ACCESS"); }

    virtual PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                              const QString& title = applicationTitle()) = 0;

    // An error of the engine or of a file, in a box as any message: its text alone. A console
    // gives its number too, as every error it prints carries one.
    virtual void showError(const Error& error) { show(error.message, PromptButtons::Ok, PromptIcon::None); }

    // Asks for the password of the protected database at `database`; `again` after a wrong
    // one. Nothing when the user cancels, and where nobody can be asked.
    virtual std::optional<Password> askPassword(const QString& database, bool again) {
        Q_UNUSED(database);
        Q_UNUSED(again);
        return std::nullopt;
    }
};

}  // namespace tolvik
