#pragma once

#include "desktop/launcher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tolvik::test {

// A Launcher for tests: records every start as "what: program arguments..." and answers as
// told; a watched program ends as told (once `running` has returned), and counts the waits for it.
class ScriptedLauncher final : public desktop::Launcher {
public:
    QStringList calls;
    bool startSucceeds = true;
    bool defaultApplicationSucceeds = true;
    bool textEditorSucceeds = true;
    bool watchedStarts = true;
    int waits = 0;
    desktop::ProgramEnd programEnd;  // how every watched program ends
    std::function<void()> running;   // what happens, on the waiting thread, before it ends
    desktop::Association association{33, QStringLiteral("/usr/bin/office")};
    QString lookedUp;
    // The default application's program and its arguments before the document; none when empty.
    QStringList defaultApplication;

    bool start(const QString& program, const QStringList& arguments) override {
        calls << QStringList{QStringLiteral("start:"), program, arguments.join(QLatin1Char('|'))}.join(QLatin1Char(' '));
        return startSucceeds;
    }

    std::unique_ptr<desktop::RunningProgram> startWatched(const QString& program,
                                                            const QStringList& arguments) override {
        calls << QStringList{QStringLiteral("watch:"), program, arguments.join(QLatin1Char('|'))}.join(QLatin1Char(' '));
        if (!watchedStarts) return nullptr;
        return std::make_unique<Watched>(*this);
    }

    void openWithDefaultApplication(const QString& document, std::function<void()> failed) override {
        calls << QStringLiteral("default: ") + document;
        if (!defaultApplicationSucceeds && failed) failed();
    }

    bool openInTextEditor(const QString& file) override {
        calls << QStringLiteral("editor: ") + file;
        return textEditorSucceeds;
    }

    desktop::Association findAssociation(const QString& document) override {
        lookedUp = document;
        return association;
    }

    QStringList defaultApplicationCommand(const QString& document) override {
        return defaultApplication.isEmpty() ? QStringList() : defaultApplication + QStringList{document};
    }

private:
    struct Watched final : desktop::RunningProgram {
        explicit Watched(ScriptedLauncher& owner) : owner(owner) {}
        desktop::ProgramEnd waitForEnd() override {
            ++owner.waits;
            if (owner.running) owner.running();
            return owner.programEnd;
        }
        ScriptedLauncher& owner;
    };
};

}  // namespace tolvik::test
