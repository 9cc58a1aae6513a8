// The benchmarks' table 受注: 10 columns of every common type, generated row by row.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tolvik::bench {

inline constexpr std::array<const char*, 10> kOrderColumns = {"番号", "得意先", "数量", "単価", "受注日",
                                                              "済",   "比率",   "重さ", "区分", "備考"};

// Writes a database holding the table 受注 with `rows` rows; exits the program on failure.
void writeOrderDatabase(const QString& path, uint64_t rows);

// The database with `rows` rows under the build's bench-data folder, written the first time.
QString orderDatabase(uint64_t rows);

}  // namespace tolvik::bench
