// Draws the sheet picture from the places of its two heading boxes.

#include "ui/sheet_picture.h"

#include <QPainter>

namespace tolvik::ui {

namespace {

constexpr int kGapToSheet = 12;  // between the row box and the sheet's left edge
constexpr int kGapAbove = 10;    // between the column box and the sheet's top edge

}  // namespace

void SheetPicture::setHeadings(QWidget* rowBox, QWidget* columnBox) {
    rowBox_ = rowBox;
    columnBox_ = columnBox;
    update();
}

void SheetPicture::paintEvent(QPaintEvent*) {
    if (!rowBox_ || !columnBox_) return;
    const QRect row = rowBox_->geometry();
    const QRect column = columnBox_->geometry();
    const QRect sheet(QPoint(row.right() + kGapToSheet, column.bottom() + kGapAbove),
                      QPoint(width() - 2, height() - 2));
    const QRect firstCell(column.left(), row.top(), column.width(), row.height());

    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xFF, 0xFF, 0x80));
    painter.drawRect(sheet);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(firstCell);
    painter.setPen(QPen(Qt::black, 1));
    const int rowMiddle = row.center().y();
    const int columnMiddle = column.center().x();
    painter.drawLine(row.right() + 1, rowMiddle, sheet.left(), rowMiddle);
    painter.drawLine(columnMiddle, column.bottom() + 1, columnMiddle, firstCell.top());
}

}  // namespace tolvik::ui
