// The small picture of a sheet beside the Excel dialog's start cell boxes.
#pragma once

#include <QWidget>

namespace tolvik::ui {

// Holds the column and row boxes and draws a yellow sheet whose dotted first cell lies below
// the column box and beside the row box, with a line from each box to it, so that the boxes
// read as the column and row headings of the first cell.
class SheetPicture final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The boxes, children of the picture, that stand as the headings.
    void setHeadings(QWidget* rowBox, QWidget* columnBox);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* rowBox_ = nullptr;
    QWidget* columnBox_ = nullptr;
};

}  // namespace tolvik::ui
