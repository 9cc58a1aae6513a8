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
#include "ui/sql_preview_dialog.h"
#include "ui/status_window.h"
#include "ui/value_picker_dialog.h"
#include "ui/main_window.h"
#include "ui/window_context.h"

#include "mdb/database.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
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
    ui::WindowContext context{state, prompter, fileDialogs, QStringLiteral(TOLVIK_BINARY_DIR "/sample"), {}};
    QString sampleDatabase = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 3, 5)};
    test::QuietScreenSaver screenSaver;

    // The sample database open, as after the start-up.
    void openSample() {
        if (auto database = db::Database::open(sampleDatabase)) state.Database = *database;
    }

    // Connected to the sample database, as after the selection dialog.
    void connectSample() {
        state.DbName = sampleDatabase;
        state.CsvFile = QStringLiteral("/home/user/受注.csv");
        MDB_Open(state);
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
        condfile::writeConditionFile(folder.filePath(QString::fromUtf8(file.name)), scene.state);
    }
    scene.state.WorkFolder = folder.path() + QLatin1Char('/');
}

std::unique_ptr<QWidget> browser(Scene& scene, int mode) {
    fillConditionFolder(scene);
    scene.state.CondFileMode = static_cast<int16_t>(mode);
    auto window = std::make_unique<ui::ConditionFileBrowserWindow>(scene.context);
    window->findChild<QListWidget*>(QStringLiteral("lstDetail"))->setCurrentRow(mode == 1 ? 3 : 0);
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

// The preview of the statement the builder writes for a total by customer and day, with two
// conditions and a sort key.
std::unique_ptr<QWidget> previewOfStatement(Scene& scene) {
    query::QuerySetup setup;
    setup.tableName = QStringLiteral("受注");
    setup.outputs = {{QStringLiteral("受注日"), db::dbDate},
                     {QStringLiteral("得意先ID"), db::dbLong},
                     {QStringLiteral("合計:合計<数量>"), db::dbInteger}};
    const auto condition = [](QString field, db::TypeCode type, query::Pattern pattern, QString key) {
        query::ConditionRow row;
        row.set = true;
        row.field = std::move(field);
        row.fieldType = type;
        row.pattern = pattern;
        row.key1 = std::move(key);
        return row;
    };
    setup.conditions[0] = condition(QStringLiteral("受注日"), db::dbDate, query::Pattern::GreaterEqual,
                                    QStringLiteral("#%%TODAY-1M%%#"));
    setup.conditions[1] = condition(QStringLiteral("担当者"), db::dbText, query::Pattern::Equal, QStringLiteral("'佐藤'"));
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

// The extended dialog with a count loaded into the editing area.
std::unique_ptr<QWidget> extendWithCount(Scene&) {
    query::FieldLists lists;
    lists.fields = {{QStringLiteral("備考"), db::dbMemo}, {QStringLiteral("出荷済"), db::dbBoolean}};
    lists.outputs = {{QStringLiteral("得意先ID"), db::dbLong},
                     {QStringLiteral("件数:カウント<受注ID>"), db::dbLong},
                     {QStringLiteral("合計:合計<数量>"), db::dbInteger},
                     {QStringLiteral("担当者"), db::dbText}};
    auto dialog = std::make_unique<ui::ExtendDialog>(lists);
    auto* selected = dialog->findChild<QListWidget*>(QStringLiteral("lstSelected"));
    selected->setCurrentRow(1);
    emit selected->itemClicked(selected->item(1));
    return dialog;
    }
// A set-up on the sample's orders: three output fields and a count, a date range and a text
// key joined by And, two sort keys, at most 1000 rows.
void loadOrderSetup(AppState& state) {
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("受注日")}, {QStringLiteral("得意先ID")}, {QStringLiteral("商品ID")},
                         {QStringLiteral("件数:カウント<受注ID>")}};
    state.Query.Searches = {{QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1M%%#"), QStringLiteral("#%%TODAY%%#"), 0},
                            {QStringLiteral("担当者"), 0, QStringLiteral("'佐藤'"), QString(), 0}};
    state.Query.Keys = {{QStringLiteral("受注日"), 1}, {QStringLiteral("得意先ID"), 0}};
    state.SqlDisp = 1;
    state.HeaderOn = 1;
    state.ExcelMaxRows = 1000;
    state.CondFileMode = 1;
}

// One picture: the file it is saved as, and the window in the state it shows.
struct Shot {
    QString file;
    std::function<std::unique_ptr<QWidget>(Scene&)> open;
};

// Add a window here to have it drawn; keep the README's pictures in this list.
const QList<Shot>& shots() {
    static const QList<Shot> list{
        {QStringLiteral("about.png"), [](Scene&) { return std::make_unique<ui::AboutBox>(); }},
        {QStringLiteral("condition-load.png"), [](Scene& scene) { return browser(scene, 1); }},
        {QStringLiteral("condition-save.png"), [](Scene& scene) { return browser(scene, 2); }},
        {QStringLiteral("folder.png"), folderDialog},
        {QStringLiteral("excel.png"), excelDialog},
        {QStringLiteral("progress.png"), progressPartWay},
        {QStringLiteral("sql-preview.png"), previewOfStatement},
        {QStringLiteral("value-picker.png"), pickerOfStaff},
        {QStringLiteral("extended-fields.png"), extendWithCount},
        {QStringLiteral("database-selection.png"),
         [](Scene& scene) {
             scene.state.DbName = scene.sampleDatabase;
             scene.state.CsvFile = QStringLiteral("/home/user/sample.csv");
             return std::make_unique<ui::DatabaseSelectionDialog>(scene.context);
         }},
        {QStringLiteral("main-window.png"),
         [](Scene& scene) {
             scene.connectSample();
             loadOrderSetup(scene.state);
             scene.state.ConverterPath = QStringLiteral("XLBRIDGE.EXE");  // shows "Excel に変換"
             return std::make_unique<ui::MainWindow>(scene.context,
                                                     ui::DesktopSeams{scene.launcher, scene.clock, scene.screenSaver});
         }},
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
