// A one-line label for messages of any length: the status line.
#pragma once

#include <QLabel>

namespace tolvik::ui {

// Shows as much of its text as fits on one line, ending in "…" when cut, with the whole text
// as its tool tip. The text itself stays whole, so a screen reader reads all of it, and a
// long text never widens the window.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The text as drawn in the label's width.
    QString shownText() const;
};

}  // namespace tolvik::ui
