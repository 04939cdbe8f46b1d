// Generations of the backup at exit: daily, weekly and monthly files under
// "qMente", and the numbered "QBK_" files.

#include "BackupTestEnv.h"

#include <QFile>

// Checks how old backup files move from the daily folder to its W and M subfolders and when they
// are dropped, with one-byte files whose names carry the dates. A test lays out files with Touch
// or Days, calls one step of the driver and compares the listings. The daily step reports the file
// it moved through the weekly list, while the weekly and monthly steps are given the list of names
// to work on.
class GenerationTest : public BackupTestEnv
{
protected:
    QString Folder() const { return path("gen/qMente"); }

    void Touch(const QString &relative)
    {
        const QString file = Folder() + u'/' + relative;
        // The name may start with a subfolder such as W/, so the parent of the file is created,
        // not just the main folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // Daily files of consecutive days from the given date.
    void Days(const QDate &from, int count, const QString &sub = QString())
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("DB1_%1.fpro").arg(from.addDays(i).toString(QStringLiteral("yyyyMMdd")));
            Touch(sub.isEmpty() ? name : sub + u'/' + name);
        }
    }

    QStringList In(const QString &sub = QString()) const
    {
        // Sorting by name is also sorting by date, because the dates are written year first with
        // fixed width.
        return QDir(sub.isEmpty() ? Folder() : Folder() + u'/' + sub).entryList(QDir::Files, QDir::Name);
    }

    // No file of this name has to exist; the path tells the steps which folder and database they
    // work on.
    QString GenPath() const { return Folder() + QStringLiteral("/DB1_20240120.fpro"); }

    TAutoBackup driver { nullptr };
};

TEST_F(GenerationTest, SevenDailyFilesStayTheEighthOldestMovesIntoWeekly)
{
    Days(QDate(2024, 1, 1), 7);
    QStringList weekly;
    EXPECT_EQ(0, driver.RotateDaily(GenPath(), weekly));
    EXPECT_EQ(7, In().size());

    // The eighth file is one more than the daily folder keeps. The oldest, 20240101, moves into W
    // because no weekly file covers its week yet, and the result counts that one move.
    Days(QDate(2024, 1, 8), 1);
    EXPECT_EQ(1, driver.RotateDaily(GenPath(), weekly));
    EXPECT_EQ(QStringList { "DB1_20240101.fpro" }, In("W"));
    EXPECT_EQ(QStringList { "DB1_20240101.fpro" }, weekly);
    EXPECT_EQ(7, In().size());
}

TEST_F(GenerationTest, OldestDailyOfAWeekAlreadyKeptIsDropped)
{
    // Newest weekly file Wednesday 2024-01-10: its week runs Friday 01-05 to Friday 01-12.
    Touch(QStringLiteral("W/DB1_20240110.fpro"));
    struct Case {
        QDate oldest;
        int result;
        bool moved;
    };
    // Both edges of the week are tried from either side: 01-05 and 01-12 still belong to it, so
    // the file is deleted and the result is 0, while 01-04 and 01-13 lie just outside and move.
    const Case cases[] = {
        { QDate(2024, 1, 12), 0, false },
        { QDate(2024, 1, 13), 1, true },
        { QDate(2024, 1, 5), 0, false },
        { QDate(2024, 1, 4), 1, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.oldest.toString().toStdString());
        // Starts afresh each round, since a file moved to W, such as 20240113, would become the
        // newest weekly one and shift the week compared against.
        QDir(Folder()).removeRecursively();
        Touch(QStringLiteral("W/DB1_20240110.fpro"));
        Days(c.oldest, 8);
        QStringList weekly;
        EXPECT_EQ(c.result, driver.RotateDaily(GenPath(), weekly));
        const QString oldest = QStringLiteral("DB1_%1.fpro").arg(c.oldest.toString(QStringLiteral("yyyyMMdd")));
        EXPECT_FALSE(In().contains(oldest));
        EXPECT_EQ(c.moved, In("W").contains(oldest));
        EXPECT_EQ(7, In().size());
    }
}

TEST_F(GenerationTest, WeeklyIntoMonthlyUnlessTheMonthIsKept)
{
    for (bool sameMonth : { false, true }) {
        SCOPED_TRACE(sameMonth);
        QDir(Folder()).removeRecursively();
        Touch(QStringLiteral("W/DB1_20240103.fpro"));
        Touch(QStringLiteral("W/DB1_20240110.fpro"));
        Touch(QStringLiteral("W/DB1_20240117.fpro"));
        Touch(QStringLiteral("W/DB1_20240124.fpro"));
        Touch(QStringLiteral("W/DB1_20240131.fpro"));
        // The oldest weekly file is of January 2024. A monthly file 20240102 already covers that
        // month, so it is deleted; with only 20231201 kept it moves into M.
        Touch(sameMonth ? QStringLiteral("M/DB1_20240102.fpro") : QStringLiteral("M/DB1_20231201.fpro"));
        QStringList weekly = In("W");
        QStringList monthly;
        EXPECT_EQ(sameMonth ? 0 : 1, driver.RotateWeekly(GenPath(), weekly, monthly));
        EXPECT_FALSE(In("W").contains("DB1_20240103.fpro"));
        EXPECT_EQ(!sameMonth, In("M").contains("DB1_20240103.fpro"));
    }
}

TEST_F(GenerationTest, SevenMonthlyFilesLoseTheOldest)
{
    // The month is padded to two digits, giving 20230101 to 20230701, so that the names sort by
    // month.
    for (int m = 1; m <= 7; ++m)
        Touch(QStringLiteral("M/DB1_2023%1%2.fpro").arg(m, 2, 10, QLatin1Char('0')).arg("01"));
    QStringList monthly = In("M");
    driver.PruneMonthly(GenPath(), monthly);
    EXPECT_EQ(6, In("M").size());
    EXPECT_FALSE(In("M").contains("DB1_20230101.fpro"));
}

TEST_F(GenerationTest, NumberedGenerationsDropOneOldestPerRunAndNothingElse)
{
    for (int d = 1; d <= 5; ++d)
        Touch(QStringLiteral("QBK_DB1_202401%1.fpro").arg(d, 2, 10, QLatin1Char('0')));
    Touch(QStringLiteral("QBK_DB2_20240101.fpro")); // another database
    Touch(QStringLiteral("notes.txt"));
    const QString gen = Folder() + QStringLiteral("/QBK_DB1_20240105.fpro");
    // Three are to be kept and five exist, but one run removes a single file, 20240101. DB2 and
    // notes.txt do not match the database's prefix and are not counted.
    EXPECT_TRUE(driver.PruneGenerations(gen, 3));
    EXPECT_EQ((QStringList { "QBK_DB1_20240102.fpro", "QBK_DB1_20240103.fpro", "QBK_DB1_20240104.fpro",
                  "QBK_DB1_20240105.fpro", "QBK_DB2_20240101.fpro", "notes.txt" }),
        In());
    EXPECT_TRUE(driver.PruneGenerations(gen, 3));
    // The second run brings DB1 down to its three files, which together with the two unrelated
    // ones makes five.
    EXPECT_EQ(5, In().size());
}

TEST_F(GenerationTest, FileNamesOfTheSchemes)
{
    QString name;
    QString folder;
    driver.MakeFileName(QStringLiteral("DB1"), name, folder, 1);
    EXPECT_EQ(NameOf(nameidx::UserFolder) + QStringLiteral("QBK_DB1_20240115.") + NameOf(nameidx::ShortName), name);
    // The default name differs in folder and form: it goes under qMente in the data folder and has
    // no QBK_ prefix.
    driver.MakeDefaultFileName(QStringLiteral("DB1"), name);
    EXPECT_EQ(NameOf(nameidx::DataFolder) + QStringLiteral("qMente/DB1_20240115.") + NameOf(nameidx::ShortName), name);
    // A stored folder that is not absolute falls back to the user folder.
    TBkupProc proc;
    ASSERT_TRUE(proc.SaveBackupFolder(QStringLiteral("relative/folder")));
    driver.MakeFileName(QStringLiteral("DB1"), name, folder, 1);
    EXPECT_TRUE(name.startsWith(NameOf(nameidx::UserFolder)));
}
