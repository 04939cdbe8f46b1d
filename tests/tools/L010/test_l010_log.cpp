// Error log "CONVERR.TXT" and the step counts of a conversion run.

#include "base/Cp932.h"
#include "platform/msg/TMsgMgr.h"
#include "tools/L010/L010log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// gtest builds a new fixture object for every test, so each test gets its own catalogue and its
// own empty folder. The catalogue holds one code of kind E and one of kind W, which is enough to
// tell logged elements from skipped ones.
class L010LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMsgCatalogue cat;
        ASSERT_TRUE(cat.Parse(QStringLiteral("code\tkind\tbuttons\tdefault\ttext\n"
                                             "Z000E_ONE\tE\tOK\t1\t一つ目の誤り\n"
                                             "Z000W_WARN\tW\tOK\t1\t注意\n")));
        TMsgMgr::Instance()->SetCatalogue(cat);
    }
    void TearDown() override { TMsgMgr::Release(); }

    QString logPath() const { return QDir(m_tmp.path()).filePath(QStringLiteral("CONVERR.TXT")); }
    QString logText() const
    {
        QFile f(logPath());
        // A log that does not exist reads as an empty string, so the tests can compare "no file"
        // with QString().
        return f.open(QIODevice::ReadOnly) ? cp932::decode(f.readAll()) : QString();
    }
    TL010Log makeLog() const
    {
        TL010Log log(logPath(), QStringLiteral("移行商事"), QStringLiteral("本店"), 2024);
        // The fixed time makes the header line predictable; the expected headers below repeat it
        // literally.
        log.SetNow(QStringLiteral("2026/12/14 10:00:00"));
        return log;
    }

    QTemporaryDir m_tmp;
};

TEST_F(L010LogTest, OneLinePerElementWarningsSkippedOneCountPerRecord)
{
    const QString header = QStringLiteral("移行商事 本店2024年度  処理日付 2026/12/14 10:00:00\r\n");
    // An error text is a list of elements parted by ";", each "number-number-code".
    // "2-5-Z000E_ONE" gives the columns 2 and 5 and the catalogue's text; missing or non-numeric
    // positions become -1, and an unknown code is written as it stands.
    const struct {
        const char *name;
        QString errorText;
        QString lines;
    } cases[] = {
        { "error and warning", QStringLiteral("2-5-Z000E_ONE;0-1-Z000W_WARN"),
            QStringLiteral("商品\tA1\t2\t5\t一つ目の誤り\r\n") },
        { "no position", QStringLiteral("Z000E_ONE"), QStringLiteral("商品\tA1\t-1\t-1\t一つ目の誤り\r\n") },
        { "position not numbers", QStringLiteral("x-y-Z000E_ONE"),
            QStringLiteral("商品\tA1\t-1\t-1\t一つ目の誤り\r\n") },
        { "code outside the catalogue", QStringLiteral("0-0-Z999E_OTHER"),
            QStringLiteral("商品\tA1\t0\t0\tZ999E_OTHER\r\n") },
        { "database text", QStringLiteral("[SQLEXCEPT]disk full"),
            QStringLiteral("商品\tA1\t-1\t-1\t[SQLEXCEPT]disk full\r\n") },
        { "warnings only", QStringLiteral("0-1-Z000W_WARN"), QString() },
        { "empty", QString(), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log appends to an existing file and the cases share one path, so without this a case
        // would also read the lines of those before it.
        QFile::remove(logPath());
        TL010Log log = makeLog();
        log.BeginStep();
        log.CountRecord();
        log.WriteErrLog(QStringLiteral("商品"), QStringLiteral("A1"), c.errorText);
        // A refused record counts whatever reached the log.
        EXPECT_EQ(log.ErrorCount(), 1);
        EXPECT_EQ(logText(), c.lines.isEmpty() ? QString() : header + c.lines);
        log.EndStep(QStringLiteral("商品"));
        // Holds for the cases that logged nothing too: the summary follows the count, not the
        // lines.
        EXPECT_FALSE(log.ErrorSummary().isEmpty());
    }
}

TEST_F(L010LogTest, RefusalsCountWhenTheLogCannotBeWritten)
{
    // The folders in this path do not exist, so the log file cannot be opened for writing.
    TL010Log log(
        QDir(m_tmp.path()).filePath(QStringLiteral("no/such/folder/CONVERR.TXT")), QString(), QString(), 0);
    log.BeginStep();
    for (int i = 0; i < 10; ++i) {
        log.CountRecord();
        // True for i = 0, 3, 6 and 9: four of the ten records are refused, which leaves six as
        // converted.
        if (i % 3 == 0)
            log.WriteErrLog(QStringLiteral("得意先"), QString::number(i), QStringLiteral("0-0-Z000E_ONE"));
    }
    log.EndStep(QStringLiteral("得意先"));
    EXPECT_EQ(log.ErrorCount(), 4);
    EXPECT_TRUE(log.LogIncomplete());
    EXPECT_EQ(log.ErrorSummary(), QStringLiteral("\n  得意先                      4件"));
    EXPECT_EQ(log.ConvertedSummary(), QStringLiteral("\n  得意先                      6件"));
}

TEST_F(L010LogTest, HeaderOncePerRunAndRunsAppend)
{
    // Each pass builds a new log object on the same path. The header belongs to the object's first
    // line, so the second pass adds its own header below the first run's lines.
    for (int run = 0; run < 2; ++run) {
        TL010Log log = makeLog();
        log.BeginStep();
        log.WriteErrLog(QStringLiteral("商品"), QStringLiteral("A"), QStringLiteral("Z000E_ONE"));
        log.WriteErrLog(QStringLiteral("商品"), QStringLiteral("B"), QStringLiteral("Z000E_ONE"));
    }
    const QString header = QStringLiteral("移行商事 本店2024年度  処理日付 2026/12/14 10:00:00\r\n");
    const QString lines
        = QStringLiteral("商品\tA\t-1\t-1\t一つ目の誤り\r\n商品\tB\t-1\t-1\t一つ目の誤り\r\n");
    EXPECT_EQ(logText(), header + lines + header + lines);
}

TEST_F(L010LogTest, StepsWithoutRefusalsAddNoSummaryLine)
{
    TL010Log log = makeLog();
    log.BeginStep();
    for (int i = 0; i < 5; ++i)
        log.CountRecord();
    log.EndStep(QStringLiteral("商品"));
    EXPECT_TRUE(log.ErrorSummary().isEmpty());
    EXPECT_TRUE(log.ConvertedSummary().isEmpty());
    // Creating the log object and counting records must not create the file; it appears with the
    // first line written.
    EXPECT_FALSE(QFile::exists(logPath()));
}

} // namespace
