// The Debian package as a user gets it, made from this build by the test package_build: the
// files it holds, the packages it depends on, and its programs run from a scratch root where it
// is unpacked, with a scratch home.

#include "common/ini_file.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tolvik;

struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

Ran run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QStringList lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// What the preloaded window driver saw, key by key (a key seen twice keeps both, in order).
QMultiMap<QString, QString> readReport(const QString& path) {
    QFile file(path);
    QMultiMap<QString, QString> seen;
    if (!file.open(QIODevice::ReadOnly)) return seen;
    for (const QString& line : lines(QString::fromUtf8(file.readAll()))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        seen.insert(line.left(equals), line.mid(equals + 1));
    }
    return seen;
}

class Package : public testing::Test {
protected:
    void SetUp() override {
#ifdef TOLVIK_SANITIZED
        GTEST_SKIP() << "a sanitizer build is not packaged: its programs are not what users get";
#endif
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
            GTEST_SKIP() << "dpkg-deb is not installed: no Debian package is made here";
        const QDir made(QStringLiteral(PACKAGE_FOLDER));
        const QStringList found = made.entryList({QStringLiteral("tolvik_" TOLVIK_VERSION "_*.deb")}, QDir::Files);
        ASSERT_EQ(found.size(), 1) << "no package in " PACKAGE_FOLDER ": the CTest test package_build makes it";
        deb = made.filePath(found.first());
        ASSERT_TRUE(scratch.isValid());
    }

    // Unpacks the package into root, as dpkg would install it under "/".
    void unpack() {
        const Ran unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root()});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
    }

    QString root(const QString& installed = {}) const { return scratch.filePath(QStringLiteral("root")) + installed; }
    QString home(const QString& inside = {}) const { return scratch.filePath(QStringLiteral("home")) + inside; }

    QString deb;
    QTemporaryDir scratch;
};

TEST_F(Package, HoldsTheTwoProgramsInBinAndEverythingElseInTheUsualFolders) {
    const Ran listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QSet<QString> files;
    for (const QString& line : lines(listed.out)) {
        const QString path = line.mid(line.indexOf(QStringLiteral(" ./")) + 1);
        EXPECT_TRUE(path == QLatin1String("./") || path.startsWith(QLatin1String("./usr/"))) << path.toStdString();
        if (!path.endsWith(QLatin1Char('/'))) files.insert(path.mid(1));
    }

    QStringList programs;
    for (const QString& file : files)
        if (file.startsWith(QLatin1String("/usr/bin/"))) programs.append(file);
    programs.sort();
    EXPECT_EQ(programs, QStringList({QStringLiteral("/usr/bin/tolvik"), QStringLiteral("/usr/bin/tolvik-cli")}));
    for (const char* expected :
         {"/usr/libexec/tolvik/XLBRIDGE.EXE", "/usr/share/tolvik/sample.mdb", "/usr/share/applications/tolvik.desktop",
          "/usr/share/icons/hicolor/128x128/apps/tolvik.png", "/usr/share/icons/hicolor/scalable/apps/tolvik.svg",
          "/usr/share/man/man1/tolvik.1.gz", "/usr/share/man/man1/tolvik-cli.1.gz",
          "/usr/share/doc/tolvik/copyright", "/usr/share/doc/tolvik/changelog.gz"})
        EXPECT_TRUE(files.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(Package, DependsOnThePackageOfEveryLibraryItsProgramsLinkAndOnWhatTheyStart) {
    unpack();
    QSet<QString> depends;
    const Ran control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    ASSERT_EQ(control.exitCode, 0) << control.err.toStdString();
    static const QRegularExpression kSeparator(QStringLiteral("[,|]"));
    for (const QString& alternative : control.out.split(kSeparator))
        depends.insert(alternative.trimmed().section(QLatin1Char(' '), 0, 0));
    EXPECT_TRUE(depends.contains(QStringLiteral("xdg-utils"))) << control.out.toStdString();
    EXPECT_TRUE(depends.contains(QStringLiteral("fonts-noto-cjk"))) << control.out.toStdString();

    static const QRegularExpression kNeeded(QStringLiteral(R"(^\s*NEEDED\s+(\S+))"), QRegularExpression::MultilineOption);
    QMap<QString, QString> linkedBy;  // library -> a program that links it
    for (const char* program : {"/usr/bin/tolvik", "/usr/bin/tolvik-cli", "/usr/libexec/tolvik/XLBRIDGE.EXE"}) {
        const Ran headers = run(QStringLiteral("objdump"), {QStringLiteral("-p"), root(QString::fromUtf8(program))});
        ASSERT_EQ(headers.exitCode, 0) << headers.err.toStdString();
        for (auto match = kNeeded.globalMatch(headers.out); match.hasNext();)
            linkedBy.insert(match.next().captured(1), QString::fromUtf8(program));
    }
    ASSERT_TRUE(linkedBy.contains(QStringLiteral("libQt6Widgets.so.6")));

    // One question for every library: "libqt6core6:amd64: /usr/lib/x86_64-linux-gnu/libQt6Core.so.6".
    QStringList patterns;
    for (const QString& library : linkedBy.keys()) patterns.append(QStringLiteral("*/") + library);
    const Ran owners = run(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + patterns);
    QMap<QString, QStringList> packagesOf;
    for (const QString& line : lines(owners.out)) {
        const QString library = line.section(QLatin1Char('/'), -1);
        for (const QString& owner : line.section(QStringLiteral(": "), 0, 0).split(QStringLiteral(", ")))
            packagesOf[library].append(owner.section(QLatin1Char(':'), 0, 0));
    }
    for (auto [library, program] : linkedBy.asKeyValueRange()) {
        const QStringList packages = packagesOf.value(library);
        EXPECT_FALSE(packages.isEmpty()) << library.toStdString() << " belongs to no package";
        EXPECT_TRUE(std::any_of(packages.begin(), packages.end(), [&](const QString& p) { return depends.contains(p); }))
            << program.toStdString() << " links " << library.toStdString() << " of " << packages.join(u' ').toStdString()
            << ", not in Depends: " << control.out.toStdString();
    }
}

// The installed desktop program, started offscreen with the window driver preloaded.
class InstalledProgram : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        unpack();
        ASSERT_TRUE(QDir().mkpath(home()));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Starts the installed tolvik until it ends; the driver types `csv` (when given) at the
    // selection and answers the exit question with `save`.
    QMultiMap<QString, QString> startWindow(const QString& report, const QString& save, const QString& csv = {}) {
        QProcessEnvironment driven = environment;
        driven.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WINDOW_DRIVER));
        driven.insert(QStringLiteral("TOLVIK_DRIVER_REPORT"), scratch.filePath(report));
        driven.insert(QStringLiteral("TOLVIK_DRIVER_SAVE"), save);
        if (!csv.isEmpty()) driven.insert(QStringLiteral("TOLVIK_DRIVER_CSV"), csv);
        const Ran ran = run(root(QStringLiteral("/usr/bin/tolvik")), {}, driven);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        return readReport(scratch.filePath(report));
    }

    QProcessEnvironment environment;
};

TEST_F(InstalledProgram, TheCommandLineProgramReadsTheInstalledSampleDatabase) {
    const Ran tables = run(root(QStringLiteral("/usr/bin/tolvik-cli")),
                           {QStringLiteral("tables"), root(QStringLiteral("/usr/share/tolvik/sample.mdb"))}, environment);
    ASSERT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    EXPECT_TRUE(lines(tables.out).contains(QStringLiteral("受注"))) << tables.out.toStdString();
}

TEST_F(InstalledProgram, FirstStartOffersTheSampleAndTheConverterAndSavesIntoTheUsersConfig) {
    const QString sample = root(QStringLiteral("/usr/share/tolvik/sample.mdb"));
    const QString converter = root(QStringLiteral("/usr/libexec/tolvik/XLBRIDGE.EXE"));
    const QString settings = home(QStringLiteral("/.config/tolvik/tolvik.ini"));
    const QString typed = home(QStringLiteral("/月次.csv"));

    const auto first = startWindow(QStringLiteral("first.txt"), QStringLiteral("yes"), typed);
    EXPECT_EQ(first.value(QStringLiteral("database")), sample);
    EXPECT_EQ(first.value(QStringLiteral("csv")), home(QStringLiteral("/sample.csv")));
    EXPECT_EQ(first.value(QStringLiteral("converter")), QStringLiteral("offered"));
    EXPECT_EQ(first.values(QStringLiteral("message")), QStringList({QStringLiteral("終了時に内容を保存しますか？")}));
    ASSERT_TRUE(QFileInfo::exists(settings));
    EXPECT_EQ(Ini_Read(settings, u"環境設定", u"ＤＢ情報"), sample);
    EXPECT_EQ(Ini_Read(settings, u"環境設定", u"ＣＳＶファイル"), typed);
    EXPECT_EQ(QDir(root(QStringLiteral("/usr/bin"))).entryList(QDir::Files),
              QStringList({QStringLiteral("tolvik"), QStringLiteral("tolvik-cli")}));

    const auto next = startWindow(QStringLiteral("next.txt"), QStringLiteral("no"));
    EXPECT_EQ(next.value(QStringLiteral("database")), sample);
    EXPECT_EQ(next.value(QStringLiteral("csv")), typed);
    EXPECT_EQ(next.value(QStringLiteral("converter")), QStringLiteral("offered"));
    EXPECT_EQ(Ini_Read(settings, u"外部連携", u"Ｅｘｃｅｌ連携"), converter);
}

}  // namespace
