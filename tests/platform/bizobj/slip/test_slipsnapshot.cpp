// A slip read sees one saved version: another program that saves the slip
// between the header and the lines statements changes neither half of it.
// The other program's save is made deterministic by running it from SQLite's
// statement trace, at the moment the lines statement starts.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/bizobj/TQcomMtsmr.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cstring>

namespace
{

class SlipSnapshotTest : public SlipTestEnv
{
protected:
    void TearDown() override
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
        if (QSqlDatabase::contains(kWriter))
            QSqlDatabase::removeDatabase(kWriter);
        SlipTestEnv::TearDown();
    }

    // Runs the statements on a connection of their own (as another program
    // would) when the next statement of this process that contains marker starts.
    void saveBetweenStatements(const char *marker, QStringList statements)
    {
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriter);
            w.setDatabaseName(TDbRegistry::instance().filePath(m_company));
            ASSERT_TRUE(w.open());
        }
        m_marker = marker;
        m_statements = std::move(statements);
        const QVariant h = db().driver()->handle();
        ASSERT_STREQ(h.typeName(), "sqlite3*");
        m_handle = *static_cast<sqlite3 *const *>(h.data());
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &SlipSnapshotTest::onStatement, this);
    }

    static int onStatement(unsigned, void *self, void *, void *sql)
    {
        auto *t = static_cast<SlipSnapshotTest *>(self);
        if (t->m_statements.isEmpty() || !std::strstr(static_cast<const char *>(sql), t->m_marker))
            return 0;
        QSqlQuery q(QSqlDatabase::database(kWriter));
        for (const QString &s : std::as_const(t->m_statements))
            t->m_saved += q.exec(s) ? 1 : 0;
        t->m_statements.clear();
        return 0;
    }

    static inline const QString kWriter = QStringLiteral("another-program");
    sqlite3 *m_handle = nullptr;
    const char *m_marker = "";
    QStringList m_statements;
    int m_saved = 0;
};

} // namespace

TEST_F(SlipSnapshotTest, HeaderAndLinesComeFromOneSavedVersion)
{
    if (qEnvironmentVariableIsSet("FDK_TEST_PG"))
        GTEST_SKIP() << "uses SQLite's statement trace";
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, mTtlKngk, iMsGyouSu) VALUES "
        "(7, '000012', 20240410, 1, 3600, 1)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, "
                                    "mSry, mTnk, mKngk) VALUES (7, 1, 1, 6, 1.5, 2400, 3600)")));

    // The next version: two lines, total 6000.
    saveBetweenStatements("FROM MtsmrMs",
        { QStringLiteral("BEGIN IMMEDIATE"),
            QStringLiteral("UPDATE Mtsmr SET mTtlKngk = 6000, iMsGyouSu = 2 WHERE iMtsmrEDPNo = 7"),
            QStringLiteral("UPDATE MtsmrMs SET mSry = 1, mKngk = 2400 WHERE iMtsmrEDPNo = 7"),
            QStringLiteral("INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, mSry, mTnk, "
                           "mKngk) VALUES (7, 2, 1, 6, 1.5, 2400, 3600)"),
            QStringLiteral("COMMIT") });

    TQcomMtsmr obj;
    QStringList b(TQcomMtsmr::kSlotCount, QString());
    QString err;
    long ret = 0;
    obj.DoProc(6, 49, 0, 0, b, err, ret);
    b[0] = QStringLiteral("[=7]");
    obj.DoProc(0, 0, 0, 0, b, err, ret);
    ASSERT_EQ(err, QString());
    ASSERT_EQ(m_saved, 5) << "the other program saved while the slip was read";

    const auto line = [&](int row, int pos) { return b.at(TQcomMtsmr::kHeadCount + row * TQcomMtsmr::kLineItems + pos); };
    EXPECT_EQ(b.at(57), QStringLiteral("3600")) << "the header of the version read first";
    EXPECT_EQ(line(0, 24), QStringLiteral("3600")) << "the lines of the same version";
    EXPECT_EQ(line(0, 13), QStringLiteral("1.5"));
    EXPECT_TRUE(line(1, 1).isEmpty()) << "no line of the next version";

    // The next read sees the next version whole.
    obj.DoProc(6, 49, 0, 0, b, err, ret);
    b[0] = QStringLiteral("[=7]");
    obj.DoProc(0, 0, 0, 0, b, err, ret);
    EXPECT_EQ(b.at(57), QStringLiteral("6000"));
    EXPECT_EQ(line(0, 24), QStringLiteral("2400"));
    EXPECT_EQ(line(1, 24), QStringLiteral("3600"));
}
