// tolvik-cli opening a database protected by a password: from a file or the environment, never
// from an argument, and never with a wrong one.
#include "mkmdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one run of tolvik-cli left behind; exitCode stays -1 unless the process ended normally, so
// a crash never matches 0, 1 or 2.
struct Listing {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh temporary folder holding a password-protected database with one table,
// 得意先, and no rows.
class PasswordCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The database's name is not ASCII, so every run also passes a non-ASCII path as an
        // argument.
        database = dir.filePath(QStringLiteral("保護.mdb"));
        mkmdb::Database db;
        db.addTable("得意先", {{"番号", mkmdb::dbLong}});
        // The password holds a space and non-ASCII characters, and a later case shows it is
        // compared with case kept: "PASS" is refused.
        db.setPassword("開けゴマ pass");
        ASSERT_TRUE(db.write(database.toStdString()).ok());
    }

    // Every call writes to the same password.txt and truncates it, so each call replaces what an
    // earlier one wrote; the file is closed when `file` goes out of scope, before the path is
    // used.
    QString passwordFile(const QByteArray& contents) {
        const QString path = dir.filePath(QStringLiteral("password.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }

    // `tolvik-cli tables` with standard input closed (no terminal to ask at).
    Listing tables(const QStringList& options, const QString& environmentPassword = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the variable first keeps any value in the test runner's own environment from
        // reaching the program; a null string leaves it unset, while an empty non-null one would
        // set it empty.
        environment.remove(QStringLiteral("TOLVIK_DB_PASSWORD"));
        if (!environmentPassword.isNull()) environment.insert(QStringLiteral("TOLVIK_DB_PASSWORD"), environmentPassword);
        process.setProcessEnvironment(environment);
        // With standard input on the null device, any attempt to prompt reads end of file at once
        // instead of waiting.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TOLVIK_BINARY_DIR "/src/cli/tolvik-cli"),
                      QStringList{QStringLiteral("tables")} + options + QStringList{database});
        EXPECT_TRUE(process.waitForFinished(60000));
        // A crash is mapped to -1 rather than taking whatever exitCode() reports.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir;
    QString database;
};

TEST_F(PasswordCli, TheFirstLineOfThePasswordFileOrTheEnvironmentOpensTheDatabase) {
    // The file has CR LF after the password and then a second line, so success shows that only the
    // first line is used, without its line ending.
    const Listing fromFile = tables({QStringLiteral("--password-file"), passwordFile("開けゴマ pass\r\nsecond line\n")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    EXPECT_TRUE(fromFile.out.contains(QStringLiteral("得意先\n")));

    // No option at all: the password comes only from the environment.
    const Listing fromEnvironment = tables({}, QStringLiteral("開けゴマ pass"));
    ASSERT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.err.toStdString();
    EXPECT_TRUE(fromEnvironment.out.contains(QStringLiteral("得意先\n")));

    // The file is the user's explicit choice and wins over the environment.
    const Listing fileFirst =
        tables({QStringLiteral("--password-file"), passwordFile("開けゴマ pass")}, QStringLiteral("wrong"));
    EXPECT_EQ(fileFirst.exitCode, 0) << fileFirst.err.toStdString();
}

TEST_F(PasswordCli, NoPasswordOrAWrongOneIsRefusedWithoutShowingIt) {
    // Three refusals: no password anywhere, a file whose password differs only in case, and an
    // environment value that is only the password's first part.
    struct Case {
        QStringList options;
        QString environment;
    } cases[] = {
        {{}, QString()},
        {{QStringLiteral("--password-file"), passwordFile("開けゴマ PASS\n")}, QString()},
        {{}, QStringLiteral("開けゴマ")},
    };
    for (const Case& c : cases) {
        const Listing run = tables(c.options, c.environment);
        EXPECT_EQ(run.exitCode, 1);
        // Every refusal carries the same engine number, 3031.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("3031: "))) << run.err.toStdString();
        // The fragment shared by all three inputs and the real password must not appear in the
        // message, so no password is echoed.
        EXPECT_FALSE(run.err.contains(QStringLiteral("開けゴマ")));
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// A password file that cannot be read is the whole story: no wrong password follows it.
TEST_F(PasswordCli, APasswordFileThatCannotBeReadIsTheOnlyError) {
    // A folder named like a text file cannot be read as one, a second way for reading to fail
    // beside a file that does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    for (const char* name : {"none.txt", "folder.txt"}) {
        SCOPED_TRACE(name);
        const Listing run = tables({QStringLiteral("--password-file"), dir.filePath(QString::fromUtf8(name))});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("パスワードファイル '"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(name)));
        // One newline means one message; no password error is added after the file error.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("3031"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(PasswordCli, APasswordIsNeverTakenAsAnArgument) {
    const Listing run = tables({QStringLiteral("--password"), QStringLiteral("開けゴマ pass")});
    // Exit code 2 is the code that usage failures get in the catalog tests, and nothing is listed,
    // so the database is never opened with it.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
}

}  // namespace
