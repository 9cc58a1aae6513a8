/*
 * Checks where a file dialog opens for a path: the folder and the file name, split at the last
 * slash. Empty and relative paths are taken from a base folder. A second test checks how a filter
 * text becomes a file pattern.
 */
#include "common/file_dialog.h"

#include <gtest/gtest.h>

namespace {

using tolvik::FileDialogStart;
using tolvik::fileDialogStart;

struct StartCase {
    const char* path;
    FileDialogStart expected;
};

class FileDialogStartOf : public testing::TestWithParam<StartCase> {};

TEST_P(FileDialogStartOf, SplitsAtTheLastSlash) {
    const StartCase& c = GetParam();
    // The second argument is the base folder for empty or relative paths. '..' is resolved against
    // it, so '../受注.csv' opens in /opt.
    EXPECT_EQ(fileDialogStart(QString::fromUtf8(c.path), QStringLiteral("/opt/tolvik")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileDialogStartOf,
    testing::Values(StartCase{"", {"/opt/tolvik", ""}},
                    StartCase{"/data/販売/受注.mdb", {"/data/販売", "受注.mdb"}},
                    StartCase{"/data/販売/", {"/data/販売", ""}},
                    StartCase{"/受注.mdb", {"/", "受注.mdb"}},
                    StartCase{"受注.mdb", {"/opt/tolvik", "受注.mdb"}},
                    StartCase{"月次/受注.csv", {"/opt/tolvik/月次", "受注.csv"}},
                    StartCase{"../受注.csv", {"/opt", "受注.csv"}}));

TEST(MatchingPattern, AnExtensionAloneMatchesFilesWithThatExtension) {
    // A bare extension gains '*.' in front, while texts already holding a wildcard stay as given.
    EXPECT_EQ(tolvik::matchingPattern(QStringLiteral("csv")), QStringLiteral("*.csv"));
    EXPECT_EQ(tolvik::matchingPattern(QStringLiteral("*.mdb")), QStringLiteral("*.mdb"));
    EXPECT_EQ(tolvik::matchingPattern(QStringLiteral("*.*")), QStringLiteral("*.*"));
    EXPECT_EQ(tolvik::matchingPattern(QStringLiteral("data?.csv")), QStringLiteral("data?.csv"));
}

}  // namespace
