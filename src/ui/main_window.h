// frmExcel, the main window: the CSV file, the table, the output fields, the condition and
// sort rows, the maximum count and the run buttons.
#pragma once

#include "common/clock.h"
#include "common/result.h"
#include "desktop/launcher.h"
#include "export/export_seams.h"
#include "query/check_conditions.h"
#include "query/field_lists.h"
#include "query/query_setup.h"
#include "query/restore_setup.h"
#include "query/row_states.h"
#include "ui/window_context.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class frmExcel;
}

namespace tolvik::ui {

class ExportRunner;

// What the main window reaches the desktop through beyond its context: starting programs (the
// viewer, the converter), today's date (date parameters) and the screen saver's switch. The
// program gives the desktop's own, a test scripted ones; they outlive the window.
struct DesktopSeams {
    desktop::Launcher& launcher;
    const Clock& clock;
    exporting::ScreenSaver& screenSaver;
};

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(WindowContext& context, const DesktopSeams& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Fills the window anew from the open database and the settings: the table list, empty
    // field lists and rows, the patterns and orders, the maximum count.
    void Ptn_Init();
    // Puts the loaded set-up (Query, SqlDisp, HeaderOn, ExcelMaxRows) on the window, as if the
    // user had chosen its table, fields, rows and options.
    void PTN_SET();
    // Copies the set-up on the window into the state (Query, SqlDisp, HeaderOn, ExcelMaxRows)
    // for the condition file writer.
    void Ptn_Save();

    // The set-up on the window, as the statement builder and the condition checks read it.
    query::QuerySetup querySetup() const;
    // The table or stored query chosen last, without the query mark, and whether it is a query.
    const QString& currentTable() const { return currentTable_; }
    bool isQuery() const { return isQuery_; }

    // Shows guidance or a refusal on the status line and moves the focus to the control to mend.
    void showStatus(const QString& text, const query::FocusTarget& focus = {});

protected:
    bool event(QEvent* event) override;

private:
    void gatherRows();
    void hookKeys();
    void connectControls();
    void nameRowsAccessibly();

    // Table selection (the Click of cmbTable): the fields listed, or nothing when the entry was
    // refused.
    std::optional<QList<query::FieldEntry>> chooseTable();
    // A stored query's fields, read on a worker thread: a crosstab reads its headings to know
    // its columns, which may take long. The window keeps drawing itself meanwhile, and when the
    // read lasts the progress window shows and takes "キャンセル". Nothing when the window was
    // closed meanwhile: that cancels the read, and the window closes after it.
    std::optional<Result<QList<query::FieldEntry>>> readQueryFields(const QString& entry);
    // The pattern a condition row shows; its first one while none is chosen.
    query::Pattern chosenPattern(int row) const;
    // The row updates and handlers of the rows and the maximum-count frame.
    void conditionRowUpdate(int row);
    void patternChosen(int row);
    void sortRowUpdate(int row);
    void limitChosen();
    void showRowStates();
    void selectConditionField(int row, int index);
    void selectSortField(int row, int index);
    void chooseLimit(bool limit);
    void fillFieldCombo(QComboBox* combo);

    // The two field lists, read from and shown on the window.
    query::FieldLists fieldLists() const;
    void showFieldLists(const query::FieldLists& lists);
    void moveFields(void (query::FieldLists::*move)());
    void moveOutputLine(std::optional<QString> (query::FieldLists::*move)());

    // The frame's buttons: the version, "環境設定" and "閉じる".
    void showAbout();
    void chooseDatabaseAgain();
    void end();

    // "保　存" and "読　込": the condition file browser in save or load mode.
    void saveConditionFile();
    void loadConditionFile();
    // The three run buttons: "作成", "ＣＳＶファイル作成後、起動", "Excel に変換".
    enum class RunKind { Create, CreateAndOpen, CreateAndConvert };
    void runExport(RunKind kind);
    // "拡張指定" and the "内容" buttons beside the keys (index 2 * row + key).
    void editExtended();
    void pickKey(int index);

    void moveFocusOnEnter(const query::FocusTarget& from);
    QWidget* control(const query::FocusTarget& target) const;

    // The status line as the export run reports a refused set-up to it.
    class StatusLine final : public exporting::CheckFailureDisplay {
    public:
        explicit StatusLine(MainWindow& window) : window_(window) {}
        void show(const query::CheckFailure& failure) override { window_.showStatus(failure.message, failure.focus); }

    private:
        MainWindow& window_;
    };

    WindowContext& context_;
    DesktopSeams desktop_;
    std::unique_ptr<Ui::frmExcel> ui_;
    StatusLine statusLine_{*this};
    std::unique_ptr<ExportRunner> runner_;
    query::RowStates rows_;
    QString currentTable_;
    bool isQuery_ = false;
    bool firstActivate_ = false;

    std::array<QComboBox*, query::kConditionRows> cmbSitem_{};
    std::array<QComboBox*, query::kConditionRows> cmbPtn_{};
    std::array<QLineEdit*, query::kConditionRows> txtKey1_{};
    std::array<QLineEdit*, query::kConditionRows> txtKey2_{};
    std::array<QLabel*, query::kConditionRows> lblType_{};
    std::array<QPushButton*, 2 * query::kConditionRows> cmdDetail_{};
    std::array<QGroupBox*, query::kConditionRows> frame1_{};
    std::array<QRadioButton*, query::kConditionRows> optAnd_{};
    std::array<QRadioButton*, query::kConditionRows> optOr_{};
    std::array<QComboBox*, query::kSortRows> cmbKitem_{};
    std::array<QComboBox*, query::kSortRows> cmbKptn_{};
    std::array<QRadioButton*, 2> optMax_{};
};

}  // namespace tolvik::ui
