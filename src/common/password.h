#pragma once

// A database password as the user typed it: held in memory only, overwritten when dropped.

#include <QString>

namespace tolvik {

// A database password as the user typed it. It is held only in memory, never written, logged
// or shown, and its characters are overwritten when the holder lets go of them, so that they
// do not linger in freed memory.
class Password {
public:
    Password() = default;
    explicit Password(QString text) : text_(std::move(text)) {}
    Password(const Password&) = default;
    Password(Password&& other) noexcept : text_(std::move(other.text_)) {}
    Password& operator=(const Password& other) {
        if (this != &other) {
            clear();
            text_ = other.text_;
        }
        return *this;
    }
    Password& operator=(Password&& other) noexcept {
        if (this != &other) {
            clear();
            text_ = std::move(other.text_);
        }
        return *this;
    }
    ~Password() { clear(); }

    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // Overwrites the characters this holder has (a copy still shared is left to its holder).
    void clear() {
        if (!text_.isDetached()) {
            text_ = QString();
            return;
        }
        text_.fill(QChar(0));
        text_ = QString();
    }

private:
    QString text_;
};

}  // namespace tolvik
