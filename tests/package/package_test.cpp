// The Debian package as a user gets it, made from this build by the test package_build: the
// files it holds, the packages it depends on, and its programs run from a scratch root where it
// is unpacked, with a scratch home.

#include "common/ini_file.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tolvik;

// The outcome of one finished program. exitCode stays -1 unless the program ended normally; out
// and err hold everything it printed, decoded as UTF-8.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with the given environment and blocks for up to waitMs (60 s by default). If
// it runs longer, it is killed and the test is marked failed, and whatever output it produced is
// still returned.
Ran run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int waitMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
    }
    // A crash or the kill above counts as exit code -1, so any check for exit code 0 catches it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Splits on newlines and drops empty lines, so a trailing newline adds nothing.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// What the preloaded window driver saw, key by key (a key seen twice keeps both, in order).
QMultiMap<QString, QString> readReport(const QString& path) {
    QFile file(path);
    QMultiMap<QString, QString> seen;
    // A missing report, for example when the driver never ran, gives an empty map, so value()
    // lookups return empty strings.
    if (!file.open(QIODevice::ReadOnly)) return seen;
    for (const QString& line : lines(QString::fromUtf8(file.readAll()))) {
        // Splits at the first '=', so a value may itself contain '='.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        seen.insert(line.left(equals), line.mid(equals + 1));
    }
    return seen;
}

class Package : public testing::Test {
protected:
    // Skips when the build is sanitized or dpkg-deb is absent. Otherwise it requires exactly one
    // package for this version in PACKAGE_FOLDER, so a second match fails the test rather than one
    // of them being picked.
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
        // scratch holds both root and home, so everything unpacked or written is removed along
        // with it.
        ASSERT_TRUE(scratch.isValid());
    }

    // Unpacks the package into root, as dpkg would install it under "/".
    void unpack() {
        // dpkg-deb -x only extracts the files: no maintainer scripts run and nothing is recorded
        // as installed.
        const Ran unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root()});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
    }

    // Appends an installed path to the scratch root, so root("/usr/bin/tolvik") is
    // "<scratch>/root/usr/bin/tolvik"; home works the same way.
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
        // dpkg-deb -c prints tar-style lines that end in the member path; taking the line from "
        // ./" onward gives, for example, "./usr/bin/tolvik".
        const QString path = line.mid(line.indexOf(QStringLiteral(" ./")) + 1);
        EXPECT_TRUE(path == QLatin1String("./") || path.startsWith(QLatin1String("./usr/"))) << path.toStdString();
        // Directories end in '/' and are left out; files are kept without the leading '.', as in
        // "/usr/bin/tolvik".
        if (!path.endsWith(QLatin1Char('/'))) files.insert(path.mid(1));
    }

    QStringList programs;
    for (const QString& file : files)
        if (file.startsWith(QLatin1String("/usr/bin/"))) programs.append(file);
    programs.sort();
    // Exactly these two programs may live in /usr/bin; the bridge executable is expected under
    // /usr/libexec instead.
    EXPECT_EQ(programs, QStringList({QStringLiteral("/usr/bin/tolvik"), QStringLiteral("/usr/bin/tolvik-cli")}));
    for (const char* expected :
         {"/usr/libexec/tolvik/XLBRIDGE.EXE", "/usr/share/tolvik/sample.mdb", "/usr/share/applications/tolvik.desktop",
          "/usr/share/icons/hicolor/128x128/apps/tolvik.png", "/usr/share/icons/hicolor/scalable/apps/tolvik.svg",
          "/usr/share/man/man1/tolvik.1.gz", "/usr/share/man/man1/tolvik-cli.1.gz",
          "/usr/share/doc/tolvik/copyright", "/usr/share/doc/tolvik/changelog.gz",
          "/usr/share/mime/packages/tolvik.xml", "/usr/share/metainfo/org.example.tolvik.metainfo.xml",
          "/usr/share/icons/hicolor/scalable/mimetypes/application-x-tolvik-condition.svg"})
        EXPECT_TRUE(files.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(Package, DependsOnThePackageOfEveryLibraryItsProgramsLinkAndOnWhatTheyStart) {
    unpack();
    QSet<QString> depends;
    const Ran control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    ASSERT_EQ(control.exitCode, 0) << control.err.toStdString();
    // Depends separates packages with commas and alternatives with '|'. Each alternative counts,
    // and keeping only its first word drops any version, so "libc6 (>= 2.34), xdg-utils" yields
    // libc6 and xdg-utils.
    static const QRegularExpression kSeparator(QStringLiteral("[,|]"));
    for (const QString& alternative : control.out.split(kSeparator))
        depends.insert(alternative.trimmed().section(QLatin1Char(' '), 0, 0));
    EXPECT_TRUE(depends.contains(QStringLiteral("xdg-utils"))) << control.out.toStdString();
    // Any Japanese font will do: the large one is only the first choice.
    EXPECT_TRUE(control.out.contains(QStringLiteral("fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")))
        << control.out.toStdString();

    // objdump -p prints one "NEEDED" line for each shared library an ELF file needs; the capture
    // is that library's soname.
    static const QRegularExpression kNeeded(QStringLiteral(R"(^\s*NEEDED\s+(\S+))"), QRegularExpression::MultilineOption);
    QMap<QString, QString> linkedBy;  // library -> a program that links it
    for (const char* program : {"/usr/bin/tolvik", "/usr/bin/tolvik-cli", "/usr/libexec/tolvik/XLBRIDGE.EXE"}) {
        const Ran headers = run(QStringLiteral("objdump"), {QStringLiteral("-p"), root(QString::fromUtf8(program))});
        ASSERT_EQ(headers.exitCode, 0) << headers.err.toStdString();
        for (auto match = kNeeded.globalMatch(headers.out); match.hasNext();)
            linkedBy.insert(match.next().captured(1), QString::fromUtf8(program));
    }
    // A sanity check that parsing found anything: the desktop program must link Qt Widgets.
    ASSERT_TRUE(linkedBy.contains(QStringLiteral("libQt6Widgets.so.6")));

    // One question for every library: "libqt6core6:amd64: /usr/lib/x86_64-linux-gnu/libQt6Core.so.6".
    QStringList patterns;
    for (const QString& library : linkedBy.keys()) patterns.append(QStringLiteral("*/") + library);
    const Ran owners = run(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + patterns);
    QMap<QString, QStringList> packagesOf;
    // Each output line is "owners: path". The library is the last segment of the path. The owners
    // are split at ", ", and each loses its ":amd64"-style architecture suffix.
    for (const QString& line : lines(owners.out)) {
        const QString library = line.section(QLatin1Char('/'), -1);
        for (const QString& owner : line.section(QStringLiteral(": "), 0, 0).split(QStringLiteral(", ")))
            packagesOf[library].append(owner.section(QLatin1Char(':'), 0, 0));
    }
    // Each linked library needs at least one owning package named in Depends, either directly or
    // as an alternative.
    for (auto [library, program] : linkedBy.asKeyValueRange()) {
        const QStringList packages = packagesOf.value(library);
        EXPECT_FALSE(packages.isEmpty()) << library.toStdString() << " belongs to no package";
        EXPECT_TRUE(std::any_of(packages.begin(), packages.end(), [&](const QString& p) { return depends.contains(p); }))
            << program.toStdString() << " links " << library.toStdString() << " of " << packages.join(u' ').toStdString()
            << ", not in Depends: " << control.out.toStdString();
    }
}

TEST_F(Package, IsCompressedWithXz) {
    // A .deb is an ar archive; ar t lists its members, and the suffix of the data member shows how
    // it is compressed.
    const Ran listed = run(QStringLiteral("ar"), {QStringLiteral("t"), deb});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(lines(listed.out).contains(QStringLiteral("data.tar.xz"))) << listed.out.toStdString();
}

// The icon theme's sizes from 16 to 256 px, each file as large as its folder says, and the
// scalable one; the condition files' type has its icon too.
TEST_F(Package, HoldsTheIconInEverySizeTheDesktopAsksFor) {
    unpack();
    // QImageReader takes the size and format from the file itself, so a PNG that is mislabelled or
    // the wrong size fails here.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon = root(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/tolvik.png").arg(size));
        QImageReader reader(icon);
        EXPECT_EQ(reader.size(), QSize(size, size)) << icon.toStdString();
        EXPECT_EQ(reader.format(), QByteArray("png")) << icon.toStdString();
    }
    EXPECT_TRUE(QFileInfo(root(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/tolvik.svg"))).size() > 0);
}

// A double-click on an Access or condition file starts the program on it: the desktop entry
// takes a file and names the types, and the condition files' type is defined by its glob, its
// first line and an icon that the package holds.
TEST_F(Package, TellsTheDesktopWhichFilesTheProgramOpens) {
    unpack();
    QFile entryFile(root(QStringLiteral("/usr/share/applications/tolvik.desktop")));
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    QMap<QString, QString> entry;
    // Keeps only lines with '=' after at least one character, which drops group headers such as
    // "[Desktop Entry]"; a repeated key keeps its last value.
    for (const QString& line : lines(QString::fromUtf8(entryFile.readAll())))
        if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) entry.insert(line.left(equals), line.mid(equals + 1));
    // %f makes the desktop pass one file path to the program.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("tolvik %f"));
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char* type : {"application/vnd.ms-access", "application/x-msaccess", "application/x-tolvik-condition"})
        EXPECT_TRUE(types.contains(QString::fromUtf8(type))) << type;

    QFile mimeFile(root(QStringLiteral("/usr/share/mime/packages/tolvik.xml")));
    ASSERT_TRUE(mimeFile.open(QIODevice::ReadOnly));
    QMultiMap<QString, QString> globs;  // type -> glob
    QMap<QString, QString> icons;       // type -> icon name
    QMap<QString, QString> magic;       // type -> the first match's value
    // type remembers the last mime-type element, so the glob, icon and match elements that follow
    // are filed under it.
    QString type;
    for (QXmlStreamReader xml(&mimeFile); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("mime-type")) type = attributes.value(QLatin1String("type")).toString();
        if (xml.name() == QLatin1String("glob")) globs.insert(type, attributes.value(QLatin1String("pattern")).toString());
        if (xml.name() == QLatin1String("icon")) icons.insert(type, attributes.value(QLatin1String("name")).toString());
        // Only the first match element of each type is kept.
        if (xml.name() == QLatin1String("match") && !magic.contains(type))
            magic.insert(type, attributes.value(QLatin1String("value")).toString());
    }
    const QString condition = QStringLiteral("application/x-tolvik-condition");
    EXPECT_EQ(globs.values(condition), QStringList({QStringLiteral("*.tkd")}));
    EXPECT_EQ(magic.value(condition), QStringLiteral("[TOLVIK START]"));
    EXPECT_TRUE(QFileInfo::exists(
        root(QStringLiteral("/usr/share/icons/hicolor/scalable/mimetypes/%1.svg").arg(icons.value(condition)))))
        << icons.value(condition).toStdString();
    QStringList accessGlobs = globs.values(QStringLiteral("application/vnd.ms-access"));
    accessGlobs.sort();
    // Once sorted, the Access type must list exactly these two globs and no others.
    EXPECT_EQ(accessGlobs, QStringList({QStringLiteral("*.accdb"), QStringLiteral("*.mde")}));

    // The desktop's own reading of it, where shared-mime-info is installed.
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) return;
    const QString mime = root(QStringLiteral("/usr/share/mime"));
    // update-mime-database compiles the unpacked packages folder into the files the desktop reads,
    // including globs2, whose lines have the form "weight:type:glob". The checks search for
    // ":type:glob" so that the weight does not matter.
    const Ran updated = run(QStringLiteral("update-mime-database"), {mime});
    ASSERT_EQ(updated.exitCode, 0) << updated.err.toStdString();
    QFile globs2(mime + QStringLiteral("/globs2"));
    ASSERT_TRUE(globs2.open(QIODevice::ReadOnly));
    const QString known = QString::fromUtf8(globs2.readAll());
    EXPECT_TRUE(known.contains(QStringLiteral(":application/x-tolvik-condition:*.tkd"))) << known.toStdString();
    EXPECT_TRUE(known.contains(QStringLiteral(":application/vnd.ms-access:*.accdb"))) << known.toStdString();
}

// The checkers of the desktop entry, the metainfo and the package, each where it is installed.
TEST_F(Package, PassesTheDesktopsAndDebiansCheckers) {
    unpack();
    const struct {
        const char* program;
        QStringList arguments;
    } checks[] = {
        {"desktop-file-validate", {root(QStringLiteral("/usr/share/applications/tolvik.desktop"))}},
        {"appstreamcli",
         {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
          root(QStringLiteral("/usr/share/metainfo/org.example.tolvik.metainfo.xml"))}},
        // The hardening tags only where the build has Debian's flags (scripts/package.sh).
        {"lintian",
         {QStringLiteral("--info"), QStringLiteral("--display-info"), QStringLiteral("--fail-on"),
          QStringLiteral("error,warning,info"),
#ifndef TOLVIK_DEBIAN_BUILD_FLAGS
          QStringLiteral("--suppress-tags"), QStringLiteral("hardening-no-bindnow,hardening-no-fortify-functions"),
#endif
          deb}},
    };
    // Checkers that are not installed are collected, and the test is skipped only after the others
    // have run, so their failures still count.
    QStringList missing;
    for (const auto& check : checks) {
        const QString program = QString::fromUtf8(check.program);
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            missing.append(program);
            continue;
        }
        // lintian reads the whole package with many checks: minutes on a busy machine.
        const Ran checked = run(program, check.arguments, QProcessEnvironment::systemEnvironment(), 600000);
        EXPECT_EQ(checked.exitCode, 0) << check.program << ":\n" << checked.out.toStdString() << checked.err.toStdString();
    }
    if (!missing.isEmpty()) GTEST_SKIP() << "not installed, so not run: " << missing.join(u' ').toStdString();
}

// The installed desktop program, started offscreen with the window driver preloaded.
class InstalledProgram : public Package {
protected:
    void SetUp() override {
        Package::SetUp();
        // Package::SetUp leaves only its own function on a skip or a failed ASSERT, so this SetUp
        // has to stop here too rather than go on to unpack.
        if (IsSkipped() || HasFatalFailure()) return;
        unpack();
        ASSERT_TRUE(QDir().mkpath(home()));
        environment = QProcessEnvironment::systemEnvironment();
        // HOME points to the scratch home and XDG_CONFIG_HOME is removed, so settings land in
        // home()/.config, the settings path the tests below expect.
        environment.insert(QStringLiteral("HOME"), home());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        // The offscreen platform lets the window program run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Starts the installed tolvik until it ends; the driver types `csv` (when given) at the
    // selection and answers the exit question with `save`.
    QMultiMap<QString, QString> startWindow(const QString& report, const QString& save, const QString& csv = {}) {
        QProcessEnvironment driven = environment;
        // The driver library is preloaded into the program; the TOLVIK_DRIVER_* variables tell it
        // where to write its report and what to answer.
        driven.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WINDOW_DRIVER));
        driven.insert(QStringLiteral("TOLVIK_DRIVER_REPORT"), scratch.filePath(report));
        driven.insert(QStringLiteral("TOLVIK_DRIVER_SAVE"), save);
        if (!csv.isEmpty()) driven.insert(QStringLiteral("TOLVIK_DRIVER_CSV"), csv);
        const Ran ran = run(root(QStringLiteral("/usr/bin/tolvik")), {}, driven);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        // The report is read only after the program has ended, so it is complete.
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
    const QString settings = home(QStringLiteral("/.config/tolvik/tolvik.ini"));
    const QString typed = home(QStringLiteral("/月次.csv"));

    // First start: the driver types the path typed at the CSV selection and answers "yes" when
    // asked about saving on exit.
    const auto first = startWindow(QStringLiteral("first.txt"), QStringLiteral("yes"), typed);
    EXPECT_EQ(first.value(QStringLiteral("database")), sample);
    // Before anything is saved, the CSV file defaults to sample.csv in the user's home.
    EXPECT_EQ(first.value(QStringLiteral("csv")), home(QStringLiteral("/sample.csv")));
    EXPECT_EQ(first.value(QStringLiteral("converter")), QStringLiteral("offered"));
    // values() lists every message seen, so exactly one question may have been asked.
    EXPECT_EQ(first.values(QStringLiteral("message")), QStringList({QStringLiteral("終了時に内容を保存しますか？")}));
    ASSERT_TRUE(QFileInfo::exists(settings));
    EXPECT_EQ(Ini_Read(settings, u"環境設定", u"ＤＢ情報"), sample);
    EXPECT_EQ(Ini_Read(settings, u"環境設定", u"ＣＳＶファイル"), typed);
    // Saving went into the user's config only: nothing was added next to the installed programs.
    EXPECT_EQ(QDir(root(QStringLiteral("/usr/bin"))).entryList(QDir::Files),
              QStringList({QStringLiteral("tolvik"), QStringLiteral("tolvik-cli")}));

    // The second start answers "no", so nothing new is saved, yet the values saved by the first
    // start are read back.
    const auto next = startWindow(QStringLiteral("next.txt"), QStringLiteral("no"));
    EXPECT_EQ(next.value(QStringLiteral("database")), sample);
    EXPECT_EQ(next.value(QStringLiteral("csv")), typed);
    EXPECT_EQ(next.value(QStringLiteral("converter")), QStringLiteral("offered"));
    // Found where the package put it at every start, never written: a later package may move it.
    EXPECT_EQ(Ini_Read(settings, u"外部連携", u"Ｅｘｃｅｌ連携"), kIniError);
}

}  // namespace
