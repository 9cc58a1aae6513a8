// Saves a PNG of each window in a given state, for the README: run by scripts/screenshots.sh
// on a virtual X server, never by ctest.

#include "app/connection.h"
#include "condfile/condition_file.h"
#include "query/build_sql.h"
#include "support/quiet_screen_saver.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_launcher.h"
#include "support/scripted_prompter.h"
#include "ui/about_box.h"
#include "ui/condition_file_browser.h"
#include "ui/database_selection_dialog.h"
#include "ui/excel_conversion_dialog.h"
#include "ui/extend_dialog.h"
#include "ui/folder_dialog.h"
#include "ui/look.h"
#include "ui/message_box_prompter.h"
#include "ui/sql_preview_dialog.h"
#include "ui/status_window.h"
#include "ui/value_picker_dialog.h"
#include "ui/main_window.h"
#include "ui/window_context.h"

#include "mdb/database.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace tolvik;

// Everything a window needs, with scripted seams: nothing is asked while the shots are taken.
struct Scene {
    app::AppState state;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    ui::WindowContext context{state, prompter, fileDialogs, QStringLiteral(TOLVIK_BINARY_DIR "/sample")};
    QString sampleDatabase = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 3, 5)};
    test::QuietScreenSaver screenSaver;

    // The sample database open, as after the start-up.
    void openSample() {
        if (auto database = mdb::Database::open(sampleDatabase)) state.Database = *database;
    }

    // Connected to the sample database, as after the selection dialog.
    void connectSample() {
        state.DbName = sampleDatabase;
        state.CsvFile = QStringLiteral("/home/user/受注.csv");
        app::MDB_Open(state);
    }
};

// A few condition files with comments, as a user's folder holds them, in a folder of a fixed
// name so that the pictures do not change from run to run; WorkFolder points there.
void fillConditionFolder(Scene& scene) {
    QDir folder(QDir::temp().filePath(QStringLiteral("条件ファイル")));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("過去分"));
    const struct {
        const char* name;
        const char* comment;
    } files[] = {
        {"月次売上.tkd", "毎月初めに前月分の売上を得意先別に集計"},
        {"受注一覧.tkd", "当日の受注明細（営業部向け）"},
        {"in_stock_by_warehouse.tkd", "倉庫別の在庫数"},
        {"得意先.tkd", "得意先マスタ全件"},
    };
    for (const auto& file : files) {
        scene.state.CondComment = QString::fromUtf8(file.comment);
        static_cast<void>(condfile::writeConditionFile(folder.filePath(QString::fromUtf8(file.name)), scene.state));
    }
    scene.state.WorkFolder = folder.path() + QLatin1Char('/');
}

std::unique_ptr<QWidget> browser(Scene& scene, condfile::BrowserMode mode) {
    fillConditionFolder(scene);
    auto window = std::make_unique<ui::ConditionFileBrowserWindow>(scene.context, mode);
    window->findChild<QListWidget*>(QStringLiteral("lstDetail"))->setCurrentRow(mode == condfile::BrowserMode::Load ? 3 : 0);
    return window;
}

std::unique_ptr<QWidget> folderDialog(Scene& scene) {
    fillConditionFolder(scene);
    auto dialog = std::make_unique<ui::FolderDialog>(scene.context);
    dialog->findChild<QLineEdit*>(QStringLiteral("txtDir"))->setText(QStringLiteral("２０２６年度"));
    return dialog;
}

std::unique_ptr<QWidget> excelDialog(Scene& scene) {
    scene.state.ExcelFile = QStringLiteral("/home/user/データ/受注集計.xlsx");
    scene.state.SheetName = QStringLiteral("受注");
    scene.state.StartRow = 3;
    scene.state.StartCol = 2;
    scene.state.ExcelMaxRows = 500;
    scene.state.ClearToMax = 1;
    return std::make_unique<ui::ExcelConversionDialog>(scene.context, scene.launcher,
                                                       QStringLiteral("/home/user/データ/受注一覧.csv"));
}

// The progress window part-way through a run.
std::unique_ptr<QWidget> progressPartWay(Scene& scene) {
    auto window = std::make_unique<ui::StatusWindow>(scene.state);
    window->open(20000);
    window->setCount(16383);
    window->close();
    return window;
}

// The preview of the statement the builder writes for 40 output fields, two conditions and a
// sort key: longer than the box, so it wraps and scrolls.
std::unique_ptr<QWidget> previewOfStatement(Scene& scene) {
    query::QuerySetup setup;
    setup.tableName = QStringLiteral("受注");
    const QStringList names{QStringLiteral("受注日"), QStringLiteral("得意先ID"), QStringLiteral("得意先名"),
                            QStringLiteral("担当者"),  QStringLiteral("商品名"),   QStringLiteral("数量"),
                            QStringLiteral("単価"),    QStringLiteral("出荷日")};
    for (int i = 0; i < 40; ++i)
        setup.outputs.append({names[i % names.size()] + QString::number(i / names.size() + 1), mdb::dbText});
    const auto condition = [](QString field, mdb::TypeCode type, query::Pattern pattern, QString key) {
        query::ConditionRow row;
        row.set = true;
        row.field = std::move(field);
        row.fieldType = type;
        row.pattern = pattern;
        row.key1 = std::move(key);
        return row;
    };
    setup.conditions[0] = condition(QStringLiteral("受注日"), mdb::dbDate, query::Pattern::GreaterEqual,
                                    QStringLiteral("#%%TODAY-1M%%#"));
    setup.conditions[1] = condition(QStringLiteral("担当者"), mdb::dbText, query::Pattern::Equal, QStringLiteral("'佐藤'"));
    setup.sorts[0] = {true, QStringLiteral("受注日"), query::SortOrder::Descending};
    return std::make_unique<ui::SqlPreviewDialog>(query::buildSql(setup, scene.clock));
}

// The value picker on the sample's 担当者, the date option chosen.
std::unique_ptr<QWidget> pickerOfStaff(Scene& scene) {
    scene.openSample();
    auto picker = std::make_unique<ui::ValuePickerDialog>(scene.state, scene.clock, QStringLiteral("受注"),
                                                          QStringLiteral("担当者"));
    picker->findChild<QWidget*>(QStringLiteral("lstData"))->setFocus();
    return picker;
}

// The extended dialog on a table of 40 fields, with a count loaded into the editing area.
std::unique_ptr<QWidget> extendWithCount(Scene&) {
    query::FieldLists lists;
    for (int i = 1; i <= 36; ++i) lists.fields.append({QStringLiteral("項目%1").arg(i, 2, 10, QLatin1Char('0')), mdb::dbText});
    lists.outputs = {{QStringLiteral("得意先ID"), mdb::dbLong},
                     {QStringLiteral("件数:カウント<受注ID>"), mdb::dbLong},
                     {QStringLiteral("合計:合計<数量>"), mdb::dbInteger},
                     {QStringLiteral("担当者"), mdb::dbText}};
    auto dialog = std::make_unique<ui::ExtendDialog>(lists);
    auto* selected = dialog->findChild<QListWidget*>(QStringLiteral("lstSelected"));
    selected->setCurrentRow(1);
    emit selected->itemClicked(selected->item(1));
    return dialog;
}

// A set-up on the sample's orders: three output fields and a count, a date range and a text
// key joined by And, two sort keys, at most 1000 rows.
void loadOrderSetup(app::AppState& state) {
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("受注日")}, {QStringLiteral("得意先ID")}, {QStringLiteral("商品ID")},
                         {QStringLiteral("件数:カウント<受注ID>")}};
    state.Query.Searches = {{QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1M%%#"), QStringLiteral("#%%TODAY%%#"), 0},
                            {QStringLiteral("担当者"), 0, QStringLiteral("'佐藤'"), QString(), 0}};
    state.Query.Keys = {{QStringLiteral("受注日"), 1}, {QStringLiteral("得意先ID"), 0}};
    state.SqlDisp = 1;
    state.HeaderOn = 1;
    state.ExcelMaxRows = 1000;
}

// The main window with the set-up loaded, as after start-up.
std::unique_ptr<QWidget> mainWindow(Scene& scene) {
    scene.connectSample();
    loadOrderSetup(scene.state);
    scene.state.ConverterPath = QStringLiteral("XLBRIDGE.EXE");  // shows "Excel に変換"
    auto window =
        std::make_unique<ui::MainWindow>(scene.context, ui::DesktopSeams{scene.launcher, scene.clock, scene.screenSaver});
    window->PTN_SET();
    return window;
}

// The exit question as the program asks it, with Qt's Japanese buttons.
std::unique_ptr<QWidget> exitQuestion(Scene&) {
    return ui::promptBox(QStringLiteral("終了時に内容を保存しますか？"), PromptButtons::YesNoCancel, PromptIcon::None,
                         Prompter::applicationTitle(), nullptr);
}

// The window itself, as it draws.
QPixmap windowAlone(QWidget& window) { return window.grab(); }

// The first condition row's field list opened, the pointer on its fifth entry: the list is a
// window of its own, so the picture is taken from the screen around the box and the list.
QPixmap openFieldList(QWidget& window) {
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("cmbSitem_0"));
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTest::qWait(200);
    const QPoint entry = list->visualRect(list->model()->index(4, 0)).center();
    QTest::mouseMove(list->viewport(), entry);
    QTest::qWait(200);
    const QRect popup(list->window()->mapToGlobal(QPoint(0, 0)), list->window()->size());
    const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    const QRect shown = popup.united(box).adjusted(-60, -40, 60, 40);
    return window.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
}

// One picture: the file it is saved as, the window in the state it shows, and how it is drawn.
struct Shot {
    QString file;
    std::function<std::unique_ptr<QWidget>(Scene&)> open;
    std::function<QPixmap(QWidget&)> draw = windowAlone;
};

// Add a window here to have it drawn; keep the README's pictures in this list.
const QList<Shot>& shots() {
    static const QList<Shot> list{
        {QStringLiteral("about.png"), [](Scene&) { return std::make_unique<ui::AboutBox>(); }},
        {QStringLiteral("condition-load.png"), [](Scene& scene) { return browser(scene, condfile::BrowserMode::Load); }},
        {QStringLiteral("condition-save.png"), [](Scene& scene) { return browser(scene, condfile::BrowserMode::Save); }},
        {QStringLiteral("folder.png"), folderDialog},
        {QStringLiteral("excel.png"), excelDialog},
        {QStringLiteral("progress.png"), progressPartWay},
        {QStringLiteral("sql-preview.png"), previewOfStatement},
        {QStringLiteral("value-picker.png"), pickerOfStaff},
        {QStringLiteral("extended-fields.png"), extendWithCount},
        {QStringLiteral("database-selection.png"),
         [](Scene& scene) {
             // The picture names folders of no particular machine.
             scene.state.DbName = QStringLiteral("/home/user/データ/sample.mdb");
             scene.state.CsvFile = QStringLiteral("/home/user/sample.csv");
             return std::make_unique<ui::DatabaseSelectionDialog>(scene.context);
         }},
        {QStringLiteral("main-window.png"), mainWindow},
        {QStringLiteral("field-list-open.png"), mainWindow, openFieldList},
        {QStringLiteral("exit-question.png"), exitQuestion},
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
    return shot.draw(*window).save(folder.filePath(shot.file));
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
