#pragma once

#include <QString>

#include <ostream>

// Lets gtest show Qt text as text in failure messages (found by argument-dependent lookup).
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
