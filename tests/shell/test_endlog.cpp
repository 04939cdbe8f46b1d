// END.LOG: the company list every exit leaves for an outside reader.

#include "ShellTestEnv.h"

#include "base/Cp932.h"
#include "shell/EndLog.h"

#include <QBuffer>

namespace
{

// Runs the list against the test databases and keeps the result in memory, so most checks need no
// file.
class EndLogTest : public ShellTestEnv
{
protected:
    QSqlDatabase Manage() { return OpenDb(QStringLiteral("FrontMng")); }

    // Gives the list as bytes. The result 1 stands for success, even when no company is listed.
    QByteArray Written()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_EQ(1, endlog::WriteCompanyList(QStringLiteral("FrontMng"), &buffer));
        return buffer.data();
    }
};

// The titles are spelled out here and encoded separately from the code under test, so HeaderLine
// is compared with an independent copy.
const QByteArray kHeader = cp932::encode(QStringLiteral(
    "会社管理ｺｰﾄﾞ,データ名,データベース名,フォルダー名,最終バックアップ日時,最終自動バックアップ日時,"
    "最終自動バックアップ先,備考,最終バックアップ時　商品件数,最終バックアップ時　得意先件数,"
    "最終バックアップ時　発送先件数,最終バックアップ時　仕入先件数,最終バックアップ時　見積件数,"
    "最終バックアップ時　受注件数,最終バックアップ時　売上件数,最終バックアップ時　入金件数,"
    "最終バックアップ時　発注件数,最終バックアップ時　仕入件数,最終バックアップ時　支払件数,"
    "最終バックアップ時　在庫振替件数,最終バックアップ時　組立件数,最終バックアップ時（サーバー機上パス）\r\n"));

TEST_F(EndLogTest, HeaderIsTheTwentyTwoTitlesInCp932)
{
    const QByteArray h = endlog::HeaderLine();
    EXPECT_EQ(kHeader, h);
    // Twenty-two titles need 21 separators; the header has none after the last title.
    EXPECT_EQ(21, h.count(','));
    EXPECT_TRUE(h.endsWith("\xEF\xBC\x89\r\n") == false); // not UTF-8
    // The first title mixes widths: its four kanji take two bytes each, 89 EF to 97 9D, and the
    // half-width kana that follow take one byte each, BA B0 C4 DE.
    EXPECT_TRUE(h.startsWith(QByteArray("\x89\xEF\x8E\xD0\x8A\xC7\x97\x9D\xBA\xB0\xC4\xDE")));
    // Full-width blank inside titles 9 to 21.
    EXPECT_EQ(13, h.count(QByteArray("\x81\x40")));
}

TEST_F(EndLogTest, CompaniesInCodeOrderWithoutRowZero)
{
    MakeDatabases();
    ASSERT_FALSE(HasFatalFailure());
    QSqlDatabase m = Manage();
    // The rows go in as 7, 0, 3, next to the sample company 1, so that the expected order 1, 3, 7
    // cannot come from the order of insertion.
    ASSERT_TRUE(fdktest::ExpectSql(m,
        QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm, cFldNm, dLstBackUpDay, "
                       "cLstAutoBackUpSaki, cBikou, iLstBkupShhnKns, iLstBkupKmttKns, cLstBkupSrvrPass) "
                       "VALUES (7, '有限会社 北,南', 'FDK_DATA07', 'D:\\data', '2026-05-01 10:20:30', "
                       "'', '¥備考', 12, 3, '\\\\srv\\bk')")));
    ASSERT_TRUE(fdktest::ExpectSql(m,
        QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm) VALUES (0, '保守', 'FDK_MAINT')")));
    ASSERT_TRUE(fdktest::ExpectSql(
        m, QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm) VALUES (3, '三号', 'FDK_DATA03')")));

    QByteArray expected = kHeader;
    // Empty columns give empty fields and unset counts give 0. Unlike the header, a company line
    // has a comma after its last field too.
    expected += cp932::encode(QStringLiteral(
        "1,株式会社サンプル商事,FDK_SAMPLE01,,,,,サンプルデータ,0,0,0,0,0,0,0,0,0,0,0,0,0,,\r\n"));
    expected += cp932::encode(QStringLiteral("3,三号,FDK_DATA03,,,,,,0,0,0,0,0,0,0,0,0,0,0,0,0,,\r\n"));
    // The comma of the name is written as it stands and shifts the later fields.
    expected += cp932::encode(QStringLiteral("7,有限会社 北,南,FDK_DATA07,D:\\data,20260501 10:20:30.000,,,"
                                             "¥備考,12,0,0,0,0,0,0,0,0,0,0,0,3,\\\\srv\\bk,\r\n"));
    const QByteArray got = Written();
    EXPECT_EQ(expected, got);
    // The yen sign is the CP932 backslash byte, as the reader expects.
    EXPECT_TRUE(got.contains(QByteArray(",\x5C\x94\xF5\x8D\x6C,")));
}

TEST_F(EndLogTest, NoCompanyGivesTheHeaderOnly)
{
    MakeDatabases();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fdktest::ExpectSql(Manage(), QStringLiteral("DELETE FROM KshKnr WHERE iKshKnrCd <> 0")));
    EXPECT_EQ(kHeader, Written());
}

TEST_F(EndLogTest, FileInTheUserFolderIsRewrittenEachTime)
{
    MakeDatabases();
    ASSERT_FALSE(HasFatalFailure());
    const QString file = NameOf(nameidx::UserFolder) + QStringLiteral("END.LOG");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the new list, so a write that did not cut the file would leave a tail of x.
        f.write(QByteArray(5000, 'x'));
    }
    EXPECT_EQ(1, WriteCompanyList());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(Written(), bytes) << "the old content is gone";
}

TEST_F(EndLogTest, UnreadableManageDbLeavesTheFileAlone)
{
    MakeDatabases();
    ASSERT_FALSE(HasFatalFailure());
    // With no manage database named, the call must fail before it creates END.LOG.
    ASSERT_EQ(TRegMgr::Ok, TRegMgr().SetString(EditionKey(), QStringLiteral("ManageDb"), QString()));
    EXPECT_EQ(0, WriteCompanyList());
    EXPECT_FALSE(QFile::exists(NameOf(nameidx::UserFolder) + QStringLiteral("END.LOG")));
}

} // namespace

// A list that cannot be read is a failure, not an empty list.
TEST_F(EndLogTest, AnUnreadableListFails)
{
    MakeDatabases();
    ASSERT_FALSE(HasFatalFailure());
    for (const char *table : { "NoSuchDb", "FrontMng..NoSuchTable" }) {
        SCOPED_TRACE(table);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The result must be 0; a header with result 1 would look like a system that has no
        // companies.
        EXPECT_EQ(0, endlog::WriteCompanyList(QString::fromLatin1(table), &buffer));
    }
}
