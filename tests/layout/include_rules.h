#pragma once

// The rules every #include "..." of the project keeps, checked over a source tree: what a
// folder may use follows from the order of TOLVIK_FOLDERS in the root CMakeLists.txt.

#include <QString>
#include <QStringList>

namespace tolvik::test {

// TOLVIK_FOLDERS as the root CMakeLists.txt of `sourceDir` lists them; empty when it does not.
QStringList listedFolders(const QString& sourceDir);

// Every break of the rules in the listed folders of `sourceDir`, one message each, naming the
// file and line of the include at fault:
// - a folder includes a folder listed after it (a room, a sub-folder listed before its folder,
//   counting as a folder of its own);
// - tools/mkmdb includes anything but itself and src/common (a second, independent writer
//   checks the reader only while it shares none of its code);
// - two files include each other, a header and its source counting as one file;
// - a source file lies in a folder that is not listed.
QStringList includeRuleBreaks(const QString& sourceDir);

}  // namespace tolvik::test
