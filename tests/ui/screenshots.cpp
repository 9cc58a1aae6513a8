// Saves a PNG of each window in a given state, for the README: run by scripts/screenshots.sh
// on a virtual X server, never by ctest.

#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/about_box.h"
#include "ui/look.h"
#include "ui/window_context.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace tolvik;

// Everything a window needs, with scripted seams: nothing is asked while the shots are taken.
struct Scene {
    AppState state;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    ui::WindowContext context{state, prompter, fileDialogs, QStringLiteral(TOLVIK_BINARY_DIR "/sample")};
    QString sampleDatabase = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");
};

// One picture: the file it is saved as, and the window in the state it shows.
struct Shot {
    QString file;
    std::function<std::unique_ptr<QWidget>(Scene&)> open;
};

// Add a window here to have it drawn; keep the README's pictures in this list.
const QList<Shot>& shots() {
    static const QList<Shot> list{
        {QStringLiteral("about.png"), [](Scene&) { return std::make_unique<ui::AboutBox>(); }},
    };
    return list;
}

bool save(const Shot& shot, const QDir& folder) {
    Scene scene;
    std::unique_ptr<QWidget> window = shot.open(scene);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get())) return false;
    QTest::qWait(200);  // the first paint of fonts and the focus colouring
    return window->grab().save(folder.filePath(shot.file));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::applyLook(application);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) return 1;
    int failed = 0;
    for (const Shot& shot : shots()) {
        const bool saved = save(shot, folder);
        std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save",
                     qPrintable(folder.filePath(shot.file)));
        if (!saved) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
