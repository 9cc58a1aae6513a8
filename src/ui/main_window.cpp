// The main window: moves values between its controls and the row states, the field lists,
// the table entries and the restored set-up.

#include "ui/main_window.h"

#include "app/back_end_location.h"
#include "app/connection.h"
#include "app/program_places.h"
#include "app/start_up.h"
#include "app/version.h"
#include "mdb/database.h"
#include "query/restore_setup.h"
#include "query/save_setup.h"
#include "query/table_entries.h"
#include "query/table_entry.h"
#include "ui/about_box.h"
#include "ui/condition_file_browser.h"
#include "ui/database_selection_dialog.h"
#include "ui/excel_conversion_dialog.h"
#include "ui/export_runner.h"
#include "ui/extend_dialog.h"
#include "ui/focus_colouring.h"
#include "ui/form_conventions.h"
#include "ui/hourglass.h"
#include "ui/key_hooks.h"
#include "ui/look.h"
#include "ui/status_window.h"
#include "ui/value_picker_dialog.h"
#include "ui/worker_thread.h"
#include "ui_frmExcel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace tolvik::ui {

namespace {

using query::FocusTarget;

// First entry of every field combo, with item data 0; index 0 therefore means no field, which is
// why rows count as set only from index 1.
const QString kNoField = QStringLiteral("（なし）");
// What every database action answers after a failed reconnection left the window without one.
const QString kNotConnected = QStringLiteral("データベースに接続されていません。環境設定でデータベースを指定してください");
// An entry's position is its Pattern value: chosenPattern casts the combo index to Pattern, and
// PTN_SET sets the index from the value.
const QStringList kPatterns{QStringLiteral("＝"), QStringLiteral("≠"), QStringLiteral("＞"), QStringLiteral("≧"),
                            QStringLiteral("＜"), QStringLiteral("≦"), QStringLiteral("範囲"), QStringLiteral("曖昧検索")};
// querySetup reads index 1 as descending and every other index as ascending; PTN_SET sets the
// index from the SortOrder value.
const QStringList kOrders{QStringLiteral("昇順"), QStringLiteral("降順")};

// Looks up the controls named <name>_<i> for i from 0 to N-1; for "optMax", element 1 is
// "optMax_1". A name with no matching child leaves nullptr in its slot.
template <class T, std::size_t N>
void gather(std::array<T*, N>& array, QWidget* window, const char* name) {
    for (std::size_t i = 0; i < N; ++i)
        array[i] = window->findChild<T*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
}

// The field's type code, stored in the item's UserRole by chooseTable and showFieldLists; an item
// without one gives 0.
mdb::TypeCode typeOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).toInt(); }

}  // namespace

MainWindow::MainWindow(WindowContext& context, const DesktopSeams& desktop, QWidget* parent)
    : QMainWindow(parent), context_(context), desktop_(desktop), ui_(std::make_unique<Ui::frmExcel>()) {
    // setupUi must come first: gatherRows, the accessible names, prepareForm and the key hooks all
    // look up controls the form creates.
    ui_->setupUi(this);
    runner_ = std::make_unique<ExportRunner>(
        context_, RunServices{desktop_.launcher, desktop_.clock, desktop_.screenSaver, statusLine_}, this);
    // Together with setFixedSize below, the window can be neither maximised nor resized.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowIcon(programIcon());
    gatherRows();
    ui_->lblVer->setText(app::Ver_Text());
    ui_->lblVer->setAccessibleName(QStringLiteral("バージョン情報"));
    nameRowsAccessibly();
    prepareForm(this);
    hookKeys();
    connectControls();
    // Taken after every control is set up and named, so that the fixed size fits the finished
    // form.
    setFixedSize(sizeHint());

    // The window's loading.
    Frm_Center(*this);
    // Ptn_Init fills the table list and resets every row. firstActivate_ is set afterwards so that
    // event() gives the table combo the focus on the first activation.
    Ptn_Init();
    firstActivate_ = true;
    ui_->chkHeader->setChecked(context_.state.HeaderOn != 0);
    ui_->chkSql->setChecked(context_.state.SqlDisp != 0);
    // Without a converter path the convert button is hidden; its connection still exists.
    if (context_.state.ConverterPath.isEmpty()) ui_->cmdCnv->hide();
}

MainWindow::~MainWindow() = default;

void MainWindow::gatherRows() {
    gather(cmbSitem_, this, "cmbSitem");
    gather(cmbPtn_, this, "cmbPtn");
    gather(txtKey1_, this, "txtKey1");
    gather(txtKey2_, this, "txtKey2");
    gather(lblType_, this, "lblType");
    gather(cmdDetail_, this, "cmdDetail");
    gather(frame1_, this, "Frame1");
    gather(optAnd_, this, "optAnd");
    gather(optOr_, this, "optOr");
    gather(cmbKitem_, this, "cmbKitem");
    gather(cmbKptn_, this, "cmbKptn");
    gather(optMax_, this, "optMax");
    // The connector of the last row is only stored with its condition.
    frame1_[2]->hide();
    for (int i = 0; i < query::kConditionRows; ++i) lblType_[i]->setProperty("row", i);
}

void MainWindow::nameRowsAccessibly() {
    for (int i = 0; i < query::kConditionRows; ++i) {
        // Rows are numbered from 1 in the spoken names: row 0 is read as 検索条件1.
        const QString row = QStringLiteral("検索条件%1 ").arg(i + 1);
        cmbSitem_[i]->setAccessibleName(row + QStringLiteral("項目"));
        cmbPtn_[i]->setAccessibleName(row + QStringLiteral("条件"));
        txtKey1_[i]->setAccessibleName(row + QStringLiteral("キー1"));
        txtKey2_[i]->setAccessibleName(row + QStringLiteral("キー2"));
        lblType_[i]->setAccessibleDescription(row + QStringLiteral("型"));
        // Each condition row has two detail buttons: 2i for key 1 and 2i+1 for key 2, so row 1
        // owns buttons 2 and 3.
        cmdDetail_[2 * i]->setAccessibleName(row + QStringLiteral("キー1 内容"));
        cmdDetail_[2 * i + 1]->setAccessibleName(row + QStringLiteral("キー2 内容"));
        frame1_[i]->setAccessibleName(row + QStringLiteral("と次の条件のつなぎ"));
    }
    for (int i = 0; i < query::kSortRows; ++i) {
        const QString row = QStringLiteral("ソートキー%1 ").arg(i + 1);
        cmbKitem_[i]->setAccessibleName(row + QStringLiteral("項目"));
        cmbKptn_[i]->setAccessibleName(row + QStringLiteral("順序"));
    }
    ui_->lstSel->setAccessibleName(QStringLiteral("選択できる項目"));
    ui_->lstSelected->setAccessibleName(QStringLiteral("選択した項目"));
    ui_->txtMax->setAccessibleName(QStringLiteral("最大件数"));
    ui_->lblMsg->setAccessibleDescription(QStringLiteral("メッセージ"));
}

void MainWindow::hookKeys() {
    QList<QWidget*> coloured{ui_->txtName, ui_->cmbTable, ui_->lstSel, ui_->lstSelected, ui_->txtMax};
    for (int i = 0; i < query::kConditionRows; ++i) coloured << cmbSitem_[i] << cmbPtn_[i] << txtKey1_[i] << txtKey2_[i];
    for (int i = 0; i < query::kSortRows; ++i) coloured << cmbKitem_[i] << cmbKptn_[i];
    installFocusColouring(coloured);

    // Enter in each of these controls is swallowed, and the focus moves to whatever
    // rows_.enterTarget gives for the control. The control is named by its array name and row
    // index.
    const auto enterMoves = [this](QWidget* control, FocusTarget from) {
        onEnterKey(control, [this, from] { moveFocusOnEnter(from); });
    };
    enterMoves(ui_->txtName, {QStringLiteral("txtName")});
    enterMoves(ui_->cmbTable, {QStringLiteral("cmbTable")});
    enterMoves(ui_->lstSel, {QStringLiteral("lstSel")});
    enterMoves(ui_->lstSelected, {QStringLiteral("lstSelected")});
    enterMoves(ui_->txtMax, {QStringLiteral("txtMax")});
    for (int i = 0; i < query::kConditionRows; ++i) {
        enterMoves(cmbSitem_[i], {QStringLiteral("cmbSitem"), i});
        enterMoves(cmbPtn_[i], {QStringLiteral("cmbPtn"), i});
        enterMoves(txtKey1_[i], {QStringLiteral("txtKey1"), i});
        enterMoves(txtKey2_[i], {QStringLiteral("txtKey2"), i});
        // Delete in a field combo selects index -1, so no entry is shown, and then updates the
        // row's states.
        onDeleteKey(cmbSitem_[i], [this, i] { selectConditionField(i, -1); });
    }
    for (int i = 0; i < query::kSortRows; ++i) {
        enterMoves(cmbKitem_[i], {QStringLiteral("cmbKitem"), i});
        onDeleteKey(cmbKitem_[i], [this, i] { selectSortField(i, -1); });
    }
    // The maximum count box only takes what Str_KeyFilter keeps in mode 0.
    filterTypedKeys(ui_->txtMax, 0);
}

void MainWindow::connectControls() {
    // activated fires only on the user's choice, not on setCurrentIndex. The code that sets
    // indexes itself (Ptn_Init, PTN_SET, selectConditionField) therefore runs the row updates
    // itself.
    connect(ui_->cmbTable, &QComboBox::activated, this, &MainWindow::chooseTable);
    for (int i = 0; i < query::kConditionRows; ++i) {
        connect(cmbSitem_[i], &QComboBox::activated, this, [this, i] { conditionRowUpdate(i); });
        connect(cmbPtn_[i], &QComboBox::activated, this, [this, i] { patternChosen(i); });
    }
    for (int i = 0; i < query::kSortRows; ++i)
        connect(cmbKitem_[i], &QComboBox::activated, this, [this, i] { sortRowUpdate(i); });
    // A field name cut by its box is read whole from the box's tool tip.
    for (QComboBox* combo : cmbSitem_) connect(combo, &QComboBox::currentTextChanged, combo, &QWidget::setToolTip);
    for (QComboBox* combo : cmbKitem_) connect(combo, &QComboBox::currentTextChanged, combo, &QWidget::setToolTip);
    // Either limit option runs limitChosen, which reads which of the two is checked.
    for (QRadioButton* option : optMax_) connect(option, &QRadioButton::clicked, this, &MainWindow::limitChosen);

    connect(ui_->cmdSelAll, &QPushButton::clicked, this, [this] { moveFields(&query::FieldLists::moveAllToOutputs); });
    connect(ui_->cmdSel, &QPushButton::clicked, this, [this] { moveFields(&query::FieldLists::moveSelectedToOutputs); });
    connect(ui_->cmdCanAll, &QPushButton::clicked, this, [this] { moveFields(&query::FieldLists::moveAllToFields); });
    connect(ui_->cmdCan, &QPushButton::clicked, this, [this] { moveFields(&query::FieldLists::moveSelectedToFields); });
    connect(ui_->cmdUp, &QPushButton::clicked, this, [this] { moveOutputLine(&query::FieldLists::moveOutputUp); });
    connect(ui_->cmdDOwn, &QPushButton::clicked, this, [this] { moveOutputLine(&query::FieldLists::moveOutputDown); });

    // lblVer is a push button in the form, and a click on it opens the About box.
    connect(ui_->lblVer, &QPushButton::clicked, this, &MainWindow::showAbout);
    connect(ui_->cmdEnv, &QPushButton::clicked, this, &MainWindow::chooseDatabaseAgain);
    connect(ui_->cmdEnd, &QPushButton::clicked, this, &MainWindow::end);

    connect(ui_->cmdSql, &QPushButton::clicked, this, [this] { runExport(RunKind::Create); });
    connect(ui_->cmdExe, &QPushButton::clicked, this, [this] { runExport(RunKind::CreateAndOpen); });
    connect(ui_->cmdCnv, &QPushButton::clicked, this, [this] { runExport(RunKind::CreateAndConvert); });
    connect(ui_->cmdSave, &QPushButton::clicked, this, &MainWindow::saveConditionFile);
    connect(ui_->cmdRead, &QPushButton::clicked, this, &MainWindow::loadConditionFile);
    connect(ui_->cmdExtend, &QPushButton::clicked, this, &MainWindow::editExtended);
    // The button index goes to pickKey whole; pickKey splits it into a row and a key.
    for (int index = 0; index < static_cast<int>(cmdDetail_.size()); ++index)
        connect(cmdDetail_[index], &QPushButton::clicked, this, [this, index] { pickKey(index); });
}

// Only the first WindowActivate moves the focus to the table combo. Every event, that one
// included, still goes on to QMainWindow.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && firstActivate_) {
        ui_->cmbTable->setFocus();
        firstActivate_ = false;
    }
    return QMainWindow::event(event);
}

void MainWindow::Ptn_Init() {
    ui_->lstSel->clear();
    ui_->lstSelected->clear();
    // An empty CSV name in the state leaves whatever the box already holds.
    if (!context_.state.CsvFile.isEmpty()) ui_->txtName->setText(context_.state.CsvFile);

    ui_->cmbTable->clear();
    // After a failed reconnection there is no database: the list stays empty.
    if (context_.state.Database) {
        ui_->cmbTable->addItems(query::tableEntries(*context_.state.Database));
        if (const QString note = query::unreadableEntriesNote(*context_.state.Database); !note.isEmpty())
            showStatus(note);
    }
    // No table is current after the refill, so the rows stay without fields until the user chooses
    // one.
    ui_->cmbTable->setCurrentIndex(-1);

    for (int i = 0; i < query::kConditionRows; ++i) {
        cmbPtn_[i]->clear();
        cmbPtn_[i]->addItems(kPatterns);
        cmbPtn_[i]->setCurrentIndex(0);
        patternChosen(i);
        conditionRowUpdate(i);
    }
    for (int i = 0; i < query::kSortRows; ++i) {
        cmbKptn_[i]->clear();
        cmbKptn_[i]->addItems(kOrders);
        cmbKptn_[i]->setCurrentIndex(0);
        sortRowUpdate(i);
    }
    // The field combos stay empty until chooseTable fills them from the chosen entry's fields.
    for (QComboBox* combo : cmbSitem_) combo->clear();
    for (QComboBox* combo : cmbKitem_) combo->clear();

    // A stored count of 0 leaves the box and the options as they were; otherwise the count goes
    // into the box and the limit option is checked.
    if (context_.state.MaxCount != 0) {
        ui_->txtMax->setText(QString::number(context_.state.MaxCount));
        optMax_[0]->setChecked(true);
    }
    limitChosen();
}

// Returns the fields shown, or nullopt when no entry is current, the read was cut short, or the
// entry was refused. Called by activated, whose index it ignores, and by PTN_SET.
std::optional<QList<query::FieldEntry>> MainWindow::chooseTable() {
    // Reset first so that an empty choice leaves isQuery_ false.
    isQuery_ = false;
    if (ui_->cmbTable->currentIndex() < 0) return std::nullopt;
    const QString entry = ui_->cmbTable->currentText();
    const query::TableEntry chosen = query::parseTableEntry(entry);
    currentTable_ = chosen.name;
    isQuery_ = chosen.isQuery;

    // Without a database the result is an error. A query entry is read by readQueryFields, which
    // can give nullopt. A table is read directly under the hourglass.
    const std::optional<Result<QList<query::FieldEntry>>> read =
        [&]() -> std::optional<Result<QList<query::FieldEntry>>> {
        if (!context_.state.Database) return Result<QList<query::FieldEntry>>(Error{0, kNotConnected});
        if (chosen.isQuery) return readQueryFields(entry);
        const Hourglass busy;
        return query::fieldsOfEntry(*context_.state.Database, entry);
    }();
    // The read was cut short: the lists and rows keep what they held.
    if (!read) return std::nullopt;
    const Result<QList<query::FieldEntry>>& fields = *read;
    ui_->lstSel->clear();
    ui_->lstSelected->clear();
    // A query that reads a form's controls, or an entry the engine cannot read (a stored query
    // over a table that is gone): the lists stay empty and the rows keep what they held.
    // A linked table whose back-end was not found is read again once the user has found it.
    if (!fields) {
        // When the user locates the back-end, the entry is read again by recursion, and a new
        // failure can offer the search once more.
        if (app::offerToLocateBackEnd(context_.state, context_.prompter, context_.fileDialogs, fields.error()))
            return chooseTable();
        context_.prompter.show(fields.error().message, PromptButtons::Ok, PromptIcon::None);
        return std::nullopt;
    }

    for (const query::FieldEntry& field : *fields) {
        auto* line = new QListWidgetItem(field.name, ui_->lstSel);
        line->setData(Qt::UserRole, field.type);
    }
    // Each row's combo is refilled from lstSel and then set to entry 0, （なし）, with the row's
    // states updated.
    for (int i = 0; i < query::kConditionRows; ++i) {
        fillFieldCombo(cmbSitem_[i]);
        conditionRowUpdate(i);
        selectConditionField(i, 0);
    }
    for (int i = 0; i < query::kSortRows; ++i) {
        fillFieldCombo(cmbKitem_[i]);
        sortRowUpdate(i);
        selectSortField(i, 0);
    }
    return *fields;
}

// The cancel flag is zeroed before the read so that an earlier cancel does not stop it. The
// progress window opens only when the read lasts longer than kProgressAfterMs.
std::optional<Result<QList<query::FieldEntry>>> MainWindow::readQueryFields(const QString& entry) {
    // Most lists come at once; only a read that lasts shows the progress window.
    constexpr int kProgressAfterMs = 300;
    StatusWindow& progress = runner_->statusWindow();
    CancelFlag& cancel = context_.state.CancelReq;
    cancel = 0;
    WorkerThread worker(progress, &cancel);
    QTimer showProgress;
    showProgress.setSingleShot(true);
    connect(&showProgress, &QTimer::timeout, &progress, [&progress] { progress.openForReading(); });
    Result<QList<query::FieldEntry>> fields = QList<query::FieldEntry>();
    {
        const Hourglass busy;
        showProgress.start(kProgressAfterMs);
        // The single-shot timer can fire while run is waiting for the read and open the progress
        // window. The timer is stopped and the window closed once run returns.
        worker.run([&] { fields = query::fieldsOfEntry(*context_.state.Database, entry, &cancel); });
        showProgress.stop();
        progress.close();
    }
    // When the worker reports a close that was put off during the read, that close is carried out
    // now, and nullopt tells chooseTable to leave the lists alone.
    if (worker.closePutOff()) {
        worker.closeWindowsPutOff();
        return std::nullopt;
    }
    return fields;
}

// Reads lstSel, so it must run after lstSel holds the entry's fields. Entry 0 is kNoField with
// data 0, and each field follows with its type as data and its name as tool tip.
void MainWindow::fillFieldCombo(QComboBox* combo) {
    combo->clear();
    combo->addItem(kNoField, 0);
    for (int line = 0; line < ui_->lstSel->count(); ++line) {
        const QListWidgetItem* field = ui_->lstSel->item(line);
        combo->addItem(field->text(), typeOf(field));
        combo->setItemData(combo->count() - 1, field->text(), Qt::ToolTipRole);
    }
    // The box is narrower than a long field name; its list opens wide enough for every name,
    // beside the mark of the chosen entry and the scroll bar.
    constexpr int kMarkAndMargins = 40;
    QAbstractItemView* names = combo->view();
    int widest = 0;
    for (int entry = 0; entry < combo->count(); ++entry)
        widest = std::max(widest, names->fontMetrics().horizontalAdvance(combo->itemText(entry)));
    // For example, a widest name of 200 px and a scroll bar hint of 16 px give a minimum width of
    // 200 + 40 + 16 = 256 px.
    names->setMinimumWidth(widest + kMarkAndMargins + names->verticalScrollBar()->sizeHint().width());
}

// Applies the set-up saved in the state. A table entry the combo no longer lists leaves the window
// unchanged.
void MainWindow::PTN_SET() {
    const query::SavedSetup saved = query::savedSetupOf(context_.state);
    const int entry = ui_->cmbTable->findText(saved.query.TableName);
    if (entry < 0) return;
    ui_->cmbTable->setCurrentIndex(entry);
    // The entry's fields in the lists and rows, or its refusal said.
    const std::optional<QList<query::FieldEntry>> fields = chooseTable();
    if (!fields) return;
    const std::optional<query::RestoredSetup> loaded = query::restoreSetup(saved, *fields);
    // The lists and rows then keep the fresh state that chooseTable gave them.
    if (!loaded) return;
    const query::RestoredSetup& restored = *loaded;
    const query::QuerySetup& setup = restored.setup;

    query::FieldLists lists;
    // The lists are rebuilt from the restored set-up: the unused fields on the left and the
    // outputs on the right. An output of unknown type gets type 0.
    for (const query::FieldEntry& field : restored.unusedFields) lists.fields.append({field.name, field.type});
    for (const query::OutputLine& output : setup.outputs) lists.outputs.append({output.text, output.fieldType.value_or(0)});
    showFieldLists(lists);

    for (int i = 0; i < query::kSortRows; ++i) {
        const query::SortRow& row = setup.sorts[i];
        if (!row.set) continue;
        // A field the combo no longer has gives -1, which leaves the row without a field.
        selectSortField(i, cmbKitem_[i]->findText(row.field));
        // The order's enum value is the combo index.
        cmbKptn_[i]->setCurrentIndex(static_cast<int>(row.order));
    }
    for (int i = 0; i < query::kConditionRows; ++i) {
        const query::ConditionRow& row = setup.conditions[i];
        if (!row.set) continue;
        selectConditionField(i, cmbSitem_[i]->findText(row.field));
        cmbPtn_[i]->setCurrentIndex(static_cast<int>(row.pattern));
        // setCurrentIndex does not emit activated, so the pattern's states are applied here,
        // before the keys go into their boxes.
        patternChosen(i);
        txtKey1_[i]->setText(row.key1);
        txtKey2_[i]->setText(row.key2);
        (row.connector == query::Connector::Or ? optOr_[i] : optAnd_[i])->setChecked(true);
    }

    ui_->chkSql->setChecked(setup.showSql);
    ui_->chkHeader->setChecked(setup.writeHeader);
    // The count goes into its box before the option is chosen, so that the option's handler
    // takes the loaded count and not the one the box held before.
    if (setup.limitCount) ui_->txtMax->setText(setup.maxText);
    chooseLimit(setup.limitCount);

    // The file may name fields the table no longer has; the user should know what was left out.
    if (const QString skipped = query::skippedNote(restored); !skipped.isEmpty()) showStatus(skipped);
}

// Reads the controls as they stand. A field combo at index 0 (none) or -1 marks its row as not
// set, and the field type is taken only for a set row.
query::QuerySetup MainWindow::querySetup() const {
    query::QuerySetup setup;
    setup.tableName = currentTable_;
    for (int line = 0; line < ui_->lstSelected->count(); ++line) {
        const QListWidgetItem* item = ui_->lstSelected->item(line);
        setup.outputs.append({item->text(), typeOf(item)});
    }
    for (int i = 0; i < query::kConditionRows; ++i) {
        query::ConditionRow& row = setup.conditions[i];
        const int index = cmbSitem_[i]->currentIndex();
        row.set = index >= 1;
        row.field = cmbSitem_[i]->currentText();
        if (row.set) row.fieldType = cmbSitem_[i]->itemData(index).toInt();
        row.pattern = chosenPattern(i);
        row.key1 = txtKey1_[i]->text();
        row.key2 = txtKey2_[i]->text();
        // The enabled state left by showRowStates tells whether key 2 counts for the pattern.
        row.key2Enabled = txtKey2_[i]->isEnabled();
        row.connector = optOr_[i]->isChecked() ? query::Connector::Or : query::Connector::And;
    }
    for (int i = 0; i < query::kSortRows; ++i) {
        query::SortRow& row = setup.sorts[i];
        row.set = cmbKitem_[i]->currentIndex() >= 1;
        row.field = cmbKitem_[i]->currentText();
        row.order = cmbKptn_[i]->currentIndex() == 1 ? query::SortOrder::Descending : query::SortOrder::Ascending;
    }
    setup.limitCount = optMax_[0]->isChecked();
    setup.maxText = ui_->txtMax->text();
    setup.showSql = ui_->chkSql->isChecked();
    setup.writeHeader = ui_->chkHeader->isChecked();
    return setup;
}

// An empty control name in the target leaves the focus where it is.
void MainWindow::showStatus(const QString& text, const FocusTarget& focus) {
    ui_->lblMsg->setText(text);
    if (QWidget* target = control(focus)) target->setFocus();
}

query::Pattern MainWindow::chosenPattern(int row) const {
    // An empty pattern combo, index -1, counts as the first pattern.
    return static_cast<query::Pattern>(std::max(cmbPtn_[row]->currentIndex(), 0));
}

void MainWindow::conditionRowUpdate(int row) {
    const int index = cmbSitem_[row]->currentIndex();
    std::optional<mdb::TypeCode> chosenType;
    if (index >= 1) chosenType = cmbSitem_[row]->itemData(index).toInt();
    // rows_ works out every row's states and showRowStates copies them onto the widgets; each
    // update goes through both steps.
    rows_.conditionFieldChosen(row, chosenType, chosenPattern(row));
    showRowStates();
}

void MainWindow::patternChosen(int row) {
    rows_.patternChosen(row, chosenPattern(row));
    showRowStates();
}

void MainWindow::sortRowUpdate(int row) {
    rows_.sortFieldChosen(row, cmbKitem_[row]->currentIndex() >= 1);
    showRowStates();
}

void MainWindow::limitChosen() {
    rows_.limitChosen(optMax_[0]->isChecked(), ui_->txtMax->text(), context_.state.MaxCount);
    showRowStates();
}

// setCurrentIndex emits no activated, so the row update is run here; index -1 clears the field.
void MainWindow::selectConditionField(int row, int index) {
    cmbSitem_[row]->setCurrentIndex(index);
    conditionRowUpdate(row);
}

void MainWindow::selectSortField(int row, int index) {
    cmbKitem_[row]->setCurrentIndex(index);
    sortRowUpdate(row);
}

void MainWindow::chooseLimit(bool limit) {
    // Option 0 limits the count and option 1 does not; limitChosen then reads the option back.
    optMax_[limit ? 0 : 1]->setChecked(true);
    limitChosen();
}

void MainWindow::showRowStates() {
    for (int i = 0; i < query::kConditionRows; ++i) {
        const query::ConditionRowControls& row = rows_.condition(i);
        cmbPtn_[i]->setEnabled(row.patternEnabled);
        txtKey1_[i]->setEnabled(row.key1Enabled);
        txtKey2_[i]->setEnabled(row.key2Enabled);
        cmdDetail_[2 * i]->setEnabled(row.detail1Enabled);
        cmdDetail_[2 * i + 1]->setEnabled(row.detail2Enabled);
        lblType_[i]->setText(row.typeLabel);
        // The last row's connector frame, hidden in gatherRows, is still enabled or disabled like
        // the others.
        frame1_[i]->setEnabled(rows_.connectorEnabled(i));
    }
    for (int i = 0; i < query::kSortRows; ++i) cmbKptn_[i]->setEnabled(rows_.orderEnabled(i));
    for (QWidget* control : {static_cast<QWidget*>(ui_->lblMax1), static_cast<QWidget*>(ui_->lblMax2),
                             static_cast<QWidget*>(ui_->txtMax)})
        control->setEnabled(rows_.limitEnabled());
}

// Copies both lists with each line's text, type and selection; no current output line is given.
query::FieldLists MainWindow::fieldLists() const {
    const auto read = [](const QListWidget* list) {
        QList<query::ListLine> lines;
        for (int line = 0; line < list->count(); ++line) {
            const QListWidgetItem* item = list->item(line);
            lines.append({item->text(), typeOf(item), item->isSelected()});
        }
        return lines;
    };
    return {read(ui_->lstSel), read(ui_->lstSelected), std::nullopt};
}

void MainWindow::showFieldLists(const query::FieldLists& lists) {
    const auto show = [](QListWidget* list, const QList<query::ListLine>& lines) {
        list->clear();
        for (const query::ListLine& line : lines) {
            auto* item = new QListWidgetItem(line.text, list);
            item->setData(Qt::UserRole, line.type);
            item->setSelected(line.selected);
        }
    };
    show(ui_->lstSel, lists.fields);
    show(ui_->lstSelected, lists.outputs);
    if (lists.currentOutput)
        ui_->lstSelected->setCurrentRow(static_cast<int>(*lists.currentOutput), QItemSelectionModel::NoUpdate);
}

// The status message is cleared, the move is applied to a copy of both lists, and the lists are
// shown again from that copy.
void MainWindow::moveFields(void (query::FieldLists::*move)()) {
    ui_->lblMsg->clear();
    query::FieldLists lists = fieldLists();
    (lists.*move)();
    showFieldLists(lists);
}

void MainWindow::moveOutputLine(std::optional<QString> (query::FieldLists::*move)()) {
    query::FieldLists lists = fieldLists();
    // A refused move shows its reason in a message box and leaves the lists as they were.
    if (const std::optional<QString> refusal = (lists.*move)()) {
        context_.prompter.show(*refusal, PromptButtons::Ok, PromptIcon::None);
        return;
    }
    showFieldLists(lists);
}

void MainWindow::showAbout() {
    AboutBox about(this);
    about.exec();
}

void MainWindow::chooseDatabaseAgain() {
    const app::ChosenAgain again = tolvik::app::chooseDatabaseAgain(
        context_.state,
        [this] { return showDatabaseSelection(context_, this); },
        context_.prompter);
    // Ptn_Init comes before PTN_SET, because PTN_SET looks up the table in the refilled table
    // list.
    if (again.refill) Ptn_Init();
    if (again.applySetup) PTN_SET();
}

void MainWindow::end() {
    if (!app::confirmExit(context_.state, context_.prompter, context_.programFolder, ui_->chkSql->isChecked(),
                          ui_->chkHeader->isChecked()))
        return;
    // The window is closed before the database is closed.
    close();
    app::MDB_Close(context_.state, context_.prompter);
}

void MainWindow::Ptn_Save() {
    // With no current table entry, the saved entry name is empty.
    const QString tableEntry = ui_->cmbTable->currentIndex() < 0 ? QString() : ui_->cmbTable->currentText();
    const query::SavedSetup saved = query::saveSetup(querySetup(), tableEntry);
    app::AppState& state = context_.state;
    state.Query = saved.query;
    state.SqlDisp = saved.sqlDisp;
    state.HeaderOn = saved.headerOn;
    state.ExcelMaxRows = saved.excelMaxRows;
}

void MainWindow::saveConditionFile() {
    // The state is updated from the controls first, so that the browser saves what the window
    // shows.
    Ptn_Save();
    showConditionFileBrowser(context_, condfile::BrowserMode::Save, this);
}

void MainWindow::loadConditionFile() {
    if (showConditionFileBrowser(context_, condfile::BrowserMode::Load, this) != BrowserOutcome::Loaded) return;
    app::AppState& state = context_.state;
    // The loaded file names its own database; without it the set-up cannot be shown, and
    // the program ends before anything is written, as it does when the connection fails.
    if (app::MDB_OpenAsking(state, context_.prompter) != 0) {
        context_.prompter.show(QStringLiteral("ＤＢの接続に失敗しました。\r処理を終了します"), PromptButtons::Ok,
                               PromptIcon::Exclamation);
        close();
        QApplication::exit(0);
        return;
    }
    // The table list is refilled from the newly opened database before the loaded set-up is
    // applied to it.
    Ptn_Init();
    PTN_SET();
}

void MainWindow::runExport(RunKind kind) {
    // The checks start from an empty status line; a message of an earlier run must not stay
    // through the preview and the run.
    ui_->lblMsg->clear();
    if (!context_.state.Database) {
        showStatus(kNotConnected);
        return;
    }
    const query::QuerySetup setup = querySetup();
    const QString csvName = app::inFilesFolder(ui_->txtName->text(), context_.programFolder);
    // QPointer becomes null if that control is deleted during the run, so the focus is not given
    // back to it.
    const QPointer<QWidget> focusBefore = focusWidget();
    exporting::ExportResult result = exporting::ExportResult::NotWritten;
    switch (kind) {
    case RunKind::Create:
        result = runner_->createCsv(setup, csvName);
        break;
    case RunKind::CreateAndOpen:
        result = runner_->createAndOpen(setup, csvName);
        break;
    case RunKind::CreateAndConvert:
        result = runner_->createAndConvert(
            setup, csvName, [this, &csvName] { showExcelConversion(context_, desktop_.launcher, csvName, this); });
        break;
    }
    // Where the file went, in full: a bare name was taken in the files folder.
    if (result == exporting::ExportResult::Written)
        showStatus(QStringLiteral("ＣＳＶファイルを作成しました: ") + csvName);
    else if (result == exporting::ExportResult::Cancelled)
        showStatus(QStringLiteral("キャンセルしました。それまでの行を書き出しました: ") + csvName);
    // The keyboard comes back to where the run was started (the progress window may have
    // taken the window's activation), unless a refusal moved the focus to the control to
    // mend or the window was closed during the run.
    if (!isVisible() || focusWidget() != focusBefore) return;
    // The window is activated only when no window of the application is active.
    if (!QApplication::activeWindow()) activateWindow();
    if (focusBefore) focusBefore->setFocus();
}

void MainWindow::editExtended() {
    ExtendDialog dialog(fieldLists(), this);
    // The dialog's lists are shown whatever way the dialog was closed; the exec result is not
    // read.
    dialog.exec();
    showFieldLists(dialog.lists());
}

void MainWindow::pickKey(int index) {
    // Button index 5 is row 2, key 2: an even index fills key 1 and an odd index fills key 2.
    const int row = index / 2;
    const std::optional<QString> tableEntry =
        ui_->cmbTable->currentIndex() < 0 ? std::nullopt : std::optional<QString>(ui_->cmbTable->currentText());
    QComboBox* fieldCombo = cmbSitem_[row];
    std::optional<QString> field;
    std::optional<mdb::TypeCode> fieldType;
    // With （なし） or no entry chosen, the picker gets no field and no type.
    if (fieldCombo->currentIndex() > 0) {
        field = fieldCombo->currentText();
        fieldType = fieldCombo->currentData().toInt();
    }
    // When no key is picked, the box keeps its text.
    if (const std::optional<QString> key = pickKeyText(context_, desktop_.clock, this, tableEntry, field, fieldType))
        (index % 2 == 0 ? txtKey1_ : txtKey2_)[row]->setText(*key);
}

void MainWindow::moveFocusOnEnter(const FocusTarget& from) {
    // Without a target the focus stays where it is, and the Enter is still swallowed by its hook.
    if (const std::optional<FocusTarget> target = rows_.enterTarget(from))
        if (QWidget* next = control(*target)) next->setFocus();
}

QWidget* MainWindow::control(const FocusTarget& target) const {
    if (target.control.isEmpty()) return nullptr;
    // nullptr when no child has the target's object name.
    return findChild<QWidget*>(target.objectName());
}

}  // namespace tolvik::ui
