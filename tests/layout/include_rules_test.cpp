/*
 * Tests the include rules in two ways. The first is the project's own source tree, where no break
 * may be found and the folder list must keep its order. The second is a set of small trees written
 * into a temporary folder, each with the same CMakeLists.txt and then its own files. For each
 * small tree the full list of break messages is compared with the expected one, so the wording,
 * file, line and order of each message all matter.
 */
#include "include_rules.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace tolvik::test;

TEST(IncludeRules, HoldForTheProject) {
    const QStringList breaks = includeRuleBreaks(QStringLiteral(TOLVIK_SOURCE_DIR));
    // Joining with newlines prints each break on its own line when the check fails.
    EXPECT_TRUE(breaks.isEmpty()) << breaks.join(u'\n').toStdString();
}

TEST(IncludeRules, FoldersAreReadInTheirOrder) {
    const QStringList folders = listedFolders(QStringLiteral(TOLVIK_SOURCE_DIR));
    // indexOf gives -1 for a missing folder. So common must be listed first, and a missing mdb
    // gives 0 < -1, which fails.
    const qsizetype common = folders.indexOf(QStringLiteral("src/common"));
    const qsizetype mdb = folders.indexOf(QStringLiteral("src/mdb"));
    const qsizetype engine = folders.indexOf(QStringLiteral("src/engine"));
    EXPECT_EQ(common, 0);
    EXPECT_LT(common, mdb);
    EXPECT_LT(mdb, engine);
    // The engine's rooms, in the order they may use each other, all before the engine.
    qsizetype previous = mdb;
    // Each room must come after the one before it. A missing room gives -1, which fails against
    // the previous index.
    for (const char* room : {"values", "functions", "syntax", "stored", "bind", "run", "results"}) {
        const qsizetype at = folders.indexOf(QStringLiteral("src/engine/") + QLatin1StringView(room));
        EXPECT_LT(previous, at) << room;
        previous = at;
    }
    EXPECT_LT(previous, engine);
}

// Lists syntax and bind before src/engine, so they count as earlier folders of their own. The
// trailing # comment checks that listedFolders drops such comments.
const char* const kCMakeLists = R"(
set(TOLVIK_FOLDERS
  src/common
  src/mdb
  src/engine/syntax
  src/engine/bind
  src/engine  # a comment
  tools/mkmdb
)
)";

struct TreeCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // path, text
    QStringList breaks;
};

class IncludeRulesOf : public testing::TestWithParam<TreeCase> {};

TEST_P(IncludeRulesOf, NameEachBreakWhereItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Makes the file's folder first, so a path may name folders that do not exist yet.
    auto write = [&](const QString& path, const QByteArray& text) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(path).path()));
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("CMakeLists.txt"), kCMakeLists);
    for (const auto& [path, text] : GetParam().files) write(QString::fromUtf8(path), text);

    // Compared as whole lists, so a missing, extra or reworded message fails.
    EXPECT_EQ(includeRuleBreaks(dir.path()), GetParam().breaks);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, IncludeRulesOf,
    testing::Values(
        TreeCase{"EarlierFoldersAndOwnFolder",
                 {{"src/common/text.h", ""},
                  {"src/mdb/page.h", "#include \"common/text.h\"\n"},
                  {"src/mdb/page.cpp", "#include \"page.h\"\n#include <vector>\n"},
                  {"src/engine/run.cpp", "#include \"mdb/page.h\"\n#include \"common/text.h\"\n"}},
                 {}},
        TreeCase{"LaterFolder",
                 {{"src/engine/run.h", ""},
                  {"src/mdb/page.cpp", "// reads pages\n\n#include \"engine/run.h\"\n"}},
                 {QStringLiteral("src/mdb/page.cpp:3 includes \"engine/run.h\": src/engine comes after src/mdb")}},
        TreeCase{"WriterUsesTheReader",
                 {{"src/mdb/value.h", ""},
                  {"src/common/result.h", ""},
                  {"tools/mkmdb/mkmdb.h", "#include \"common/result.h\"\n#include \"mdb/value.h\"\n"}},
                 {QStringLiteral("tools/mkmdb/mkmdb.h:2 includes \"mdb/value.h\": tools/mkmdb uses only "
                                 "tools/mkmdb, src/common")}},
        TreeCase{"HeaderAndSourceIncludeEachOther",
                 {{"src/mdb/a.h", ""},
                  {"src/mdb/a.cpp", "#include \"a.h\"\n#include \"mdb/b.h\"\n"},
                  {"src/mdb/b.h", "#include \"mdb/a.h\"\n"}},
                 {QStringLiteral("src/mdb/a.cpp:2 includes \"mdb/b.h\" and src/mdb/b.h:1 includes "
                                 "\"mdb/a.h\": they include each other")}},
        TreeCase{"RoomsUseEarlierRoomsAndFolders",
                 {{"src/mdb/value.h", ""},
                  {"src/engine/syntax/ast.h", "#include \"mdb/value.h\"\n"},
                  {"src/engine/bind/binder.h", "#include \"engine/syntax/ast.h\"\n"},
                  {"src/engine/bind/binder.cpp", "#include \"binder.h\"\n"},
                  {"src/engine/run.cpp", "#include \"engine/bind/binder.h\"\n"}},
                 {}},
        TreeCase{"RoomIncludesALaterRoom",
                 {{"src/engine/bind/binder.h", ""},
                  {"src/engine/syntax/parser.cpp", "#include \"engine/bind/binder.h\"\n"}},
                 {QStringLiteral("src/engine/syntax/parser.cpp:1 includes \"engine/bind/binder.h\": "
                                 "src/engine/bind comes after src/engine/syntax")}},
        TreeCase{"RoomIncludesItsFolder",
                 {{"src/engine/run.h", ""},
                  {"src/engine/bind/binder.cpp", "#include \"engine/run.h\"\n"}},
                 {QStringLiteral("src/engine/bind/binder.cpp:1 includes \"engine/run.h\": "
                                 "src/engine comes after src/engine/bind")}},
        TreeCase{"UnlistedFolder",
                 {{"src/extra/x.cpp", ""}},
                 {QStringLiteral("src/extra/x.cpp is in no folder of TOLVIK_FOLDERS")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
