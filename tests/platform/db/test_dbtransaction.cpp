#include "platform/db/DbBackend.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TQcomConn.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"

#include "DbTestEnv.h"
#include "tests/support/Patience.h"

#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace
{

class TransactionTest : public DbTestEnv
{
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        db = company();
        other = OpenObserver(QStringLiteral("observer"), QStringLiteral("Comp01"));
        ASSERT_TRUE(other.isOpen());
    }
    void TearDown() override
    {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("observer"));
        db = QSqlDatabase();
        DbTestEnv::TearDown();
    }

    // Rows of Kmk as another connection sees them (committed data only).
    int committedRows() { return scalar(other, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(); }
    int visibleRows() { return scalar(db, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(); }
    bool insert(int code)
    {
        return exec(db, QStringLiteral("INSERT INTO Kmk VALUES (%1, 'x', 1)").arg(code));
    }

    QSqlDatabase db;
    QSqlDatabase other;
};

TEST_F(TransactionTest, CommitsOrRollsBackAtScopeEnd)
{
    const int base = committedRows();
    {
        DbTransaction t(db);
        ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
        EXPECT_FALSE(t.isNested());
        ASSERT_TRUE(insert(1));
        EXPECT_EQ(committedRows(), base) << "nothing is seen before the commit";
        ASSERT_TRUE(t.commit()) << t.errorText().toStdString();
    }
    EXPECT_EQ(committedRows(), base + 1);
    {
        DbTransaction t(db);
        ASSERT_TRUE(insert(2));
        // No commit: an error path leaving the scope.
    }
    EXPECT_EQ(committedRows(), base + 1);
    EXPECT_EQ(visibleRows(), base + 1);
    EXPECT_EQ(TDbRegistry::instance().transactionDepth(db), 0);
}

// A long run asks for a larger page cache in its transaction: the embedded
// engine takes the setting and answers the one to give back; the server is
// sent nothing (a statement it refused would break the open transaction).
TEST_F(TransactionTest, PageCacheIsSetOnlyWhereTheEngineTakesIt)
{
    const DbBackend &backend = DbBackend::of(db);
    const int base = committedRows();
    DbTransaction t(db);
    ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
    const int old = backend.setPageCache(db, -8192);
    ASSERT_TRUE(insert(1));
    if (!fdktest::OnServer()) {
        EXPECT_NE(0, old);
        EXPECT_EQ(-8192, scalar(db, QStringLiteral("PRAGMA cache_size")).toInt());
        EXPECT_EQ(-8192, backend.setPageCache(db, old));
        EXPECT_EQ(old, scalar(db, QStringLiteral("PRAGMA cache_size")).toInt());
    } else {
        EXPECT_EQ(0, old);
    }
    ASSERT_TRUE(t.commit()) << t.errorText().toStdString();
    EXPECT_EQ(committedRows(), base + 1);
}

// A batch calls the same save as a window inside its own transaction.
bool saveSlip(QSqlDatabase db, int code, bool fail)
{
    DbTransaction t(db);
    if (!t.isActive())
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO Kmk VALUES (%1, 'slip', 1)").arg(code)))
        return false;
    if (fail)
        return false; // the guard rolls back
    return t.commit();
}

TEST_F(TransactionTest, NestedGuardsAreSavepoints)
{
    const int base = committedRows();
    {
        DbTransaction batch(db);
        ASSERT_TRUE(batch.isActive());
        EXPECT_TRUE(saveSlip(db, 10, false));
        EXPECT_FALSE(saveSlip(db, 11, true));
        EXPECT_TRUE(saveSlip(db, 12, false));
        EXPECT_EQ(TDbRegistry::instance().transactionDepth(db), 1);
        EXPECT_EQ(visibleRows(), base + 2) << "only the failed inner save is undone";
        EXPECT_EQ(committedRows(), base) << "inner commits are not visible outside before the outer one";
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(committedRows(), base + 2);

    {
        DbTransaction batch(db);
        EXPECT_TRUE(saveSlip(db, 20, false));
        // The batch fails later: the inner save goes too.
    }
    EXPECT_EQ(committedRows(), base + 2);
}

// A mark tells whether what was written at it still stands: released
// levels keep theirs, a rolled-back level takes those of every level inside
// it, and the end of the transaction takes all of them.
TEST_F(TransactionTest, MarksTellWhichWritesARollbackUndid)
{
    TDbRegistry &r = TDbRegistry::instance();
    EXPECT_EQ(r.transactionMark(db), 0u);
    EXPECT_FALSE(r.writtenAtMarkStands(db, 0));
    quint64 outer = 0, kept = 0, undoneInner = 0, undone = 0, after = 0;
    {
        DbTransaction run(db);
        ASSERT_TRUE(run.isActive());
        outer = r.transactionMark(db);
        EXPECT_NE(outer, 0u);
        {
            DbTransaction record(db);
            kept = r.transactionMark(db);
            EXPECT_GT(kept, outer);
            ASSERT_TRUE(record.commit());
        }
        EXPECT_EQ(r.transactionMark(db), outer);
        {
            DbTransaction part(db);
            undone = r.transactionMark(db);
            {
                DbTransaction record(db);
                undoneInner = r.transactionMark(db);
                ASSERT_TRUE(record.commit());
            }
            EXPECT_TRUE(r.writtenAtMarkStands(db, undoneInner));
            part.rollback();
        }
        {
            DbTransaction record(db);
            after = r.transactionMark(db);
            EXPECT_GT(after, undoneInner) << "a mark is never given twice";
            ASSERT_TRUE(record.commit());
        }
        for (quint64 m : { outer, kept, after })
            EXPECT_TRUE(r.writtenAtMarkStands(db, m)) << m;
        for (quint64 m : { undone, undoneInner })
            EXPECT_FALSE(r.writtenAtMarkStands(db, m)) << m;
        ASSERT_TRUE(run.commit());
    }
    for (quint64 m : { outer, kept, after })
        EXPECT_FALSE(r.writtenAtMarkStands(db, m)) << "the transaction has ended";
    DbTransaction next(db);
    EXPECT_FALSE(r.writtenAtMarkStands(db, kept)) << "a mark of an earlier transaction";
    EXPECT_TRUE(r.writtenAtMarkStands(db, r.transactionMark(db)));
}

// The savepoints of many small saves (kept prepared where the engine allows
// it) go on working round after round: each inner level undoes only its own
// rows, nothing of them holds a table against DROP, and a connection the
// registry opens anew works the same.
TEST_F(TransactionTest, SavepointsRunAgainAndAgainAlsoOnAReopenedConnection)
{
    const int base = committedRows();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; ++i) {
            DbTransaction batch(db);
            ASSERT_TRUE(batch.isActive()) << batch.errorText().toStdString();
            EXPECT_TRUE(saveSlip(db, 100 + 10 * round + 2 * i, false));
            EXPECT_FALSE(saveSlip(db, 101 + 10 * round + 2 * i, true));
            ASSERT_TRUE(batch.commit()) << batch.errorText().toStdString();
        }
        EXPECT_EQ(committedRows(), base + 3 * (round + 1));
        ASSERT_TRUE(exec(db, QStringLiteral("CREATE TABLE Tmp_Savepoints (a INTEGER)")));
        ASSERT_TRUE(exec(db, QStringLiteral("DROP TABLE Tmp_Savepoints")));
        db = QSqlDatabase();
        TDbRegistry::instance().close(QStringLiteral("Comp01"));
        db = company();
    }
    EXPECT_EQ(TDbRegistry::instance().transactionDepth(db), 0);
}

TEST_F(TransactionTest, OutOfOrderCommitIsRefusedAndRolledBack)
{
    const int base = committedRows();
    DbTransaction outer(db);
    {
        DbTransaction inner(db);
        ASSERT_TRUE(inner.isNested());
        ASSERT_TRUE(insert(30));
        EXPECT_FALSE(outer.commit()) << "the outer level cannot commit while an inner one is open";
        EXPECT_TRUE(outer.errorText().startsWith(QStringLiteral("[INTERNAL]")));
    }
    outer.rollback();
    EXPECT_FALSE(outer.isActive());
    EXPECT_EQ(committedRows(), base);
    EXPECT_EQ(TDbRegistry::instance().transactionDepth(db), 0);
}

TEST_F(TransactionTest, ConnectionObjectTransactionsShareTheLevels)
{
    const int base = committedRows();
    {
        TQcomConn conn;
        QString error;
        ASSERT_TRUE(conn.BeginTrans(&error)) << error.toStdString();
        EXPECT_TRUE(conn.InTransaction());
        EXPECT_TRUE(saveSlip(db, 40, false)) << "a guard inside nests as a savepoint";
        EXPECT_EQ(committedRows(), base);
        // The object goes away without CommitTrans: rolled back.
    }
    EXPECT_EQ(committedRows(), base);
    {
        TQcomConn conn;
        QString error;
        ASSERT_TRUE(conn.BeginTrans(&error));
        ASSERT_TRUE(conn.Execute(QStringLiteral("INSERT INTO Kmk VALUES (41, 'a', 1)"), &error));
        ASSERT_TRUE(conn.CommitTrans(&error)) << error.toStdString();
        EXPECT_FALSE(conn.CommitTrans(&error));
    }
    EXPECT_EQ(committedRows(), base + 1);
}

// A write guard keeps the writers of another connection off until it ends,
// and they go on after its commit; on the embedded engine it holds them off
// from its start, before its first write, so that two writers wait for each
// other instead of one failing half-way. A reading guard holds no writer off
// and keeps seeing the version it began with.
TEST_F(TransactionTest, WriteGuardHoldsOtherWritersOffAndAReadingGuardDoesNot)
{
    // The other connection is refused at once instead of waiting for the lock.
    ASSERT_TRUE(exec(other,
        fdktest::OnServer() ? QStringLiteral("SET lock_timeout = 1")
                            : QStringLiteral("PRAGMA busy_timeout = 0")));
    ASSERT_TRUE(insert(60));
    const auto otherRenames = [&](const char *name) {
        return exec(
            other, QStringLiteral("UPDATE Kmk SET cKmkNm = '%1' WHERE iKmkCd = 60").arg(QLatin1String(name)));
    };
    const auto nameSeen
        = [&] { return scalar(db, QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = 60")).toString(); };
    {
        DbTransaction t(db);
        ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
        if (!fdktest::OnServer()) {
            EXPECT_FALSE(otherRenames("early")) << "the lock is taken as the guard begins";
        }
        ASSERT_TRUE(exec(db, QStringLiteral("UPDATE Kmk SET cKmkNm = 'mine' WHERE iKmkCd = 60")));
        EXPECT_FALSE(otherRenames("theirs")) << "refused while the guard is open";
        ASSERT_TRUE(t.commit()) << t.errorText().toStdString();
    }
    EXPECT_EQ(nameSeen(), QStringLiteral("mine"));
    EXPECT_TRUE(otherRenames("theirs")) << "free again after the commit";
    {
        DbTransaction r(db, DbTransaction::ReadSnapshot);
        ASSERT_TRUE(r.isActive()) << r.errorText().toStdString();
        EXPECT_EQ(nameSeen(), QStringLiteral("theirs"));
        EXPECT_TRUE(otherRenames("later")) << "a reading guard holds no writer off";
        EXPECT_EQ(nameSeen(), QStringLiteral("theirs")) << "the version it began with";
        r.rollback();
    }
    EXPECT_EQ(nameSeen(), QStringLiteral("later"));
}

TEST_F(TransactionTest, TransactionOpenedWithoutTheGuardIsNestedUnder)
{
    const int base = committedRows();
    ASSERT_TRUE(exec(db, QStringLiteral("BEGIN")));
    {
        DbTransaction t(db);
        ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
        ASSERT_TRUE(insert(50));
        ASSERT_TRUE(t.commit());
    }
    EXPECT_EQ(committedRows(), base) << "the guard released its savepoint only";
    ASSERT_TRUE(exec(db, QStringLiteral("ROLLBACK")));
    EXPECT_EQ(visibleRows(), base);
}

// No box waits for the operator while a write transaction is open: the
// message is refused (Cancel) and the refusal reported; reads and the time
// after the transaction show it.
TEST_F(TransactionTest, MessagesAreRefusedWhileAWriteTransactionIsOpen)
{
    QStringList refused;
    const TMsgMgr::RefusalHandler previous
        = TMsgMgr::SetRefusalHandler([&refused](const TMsgShown &m) { refused << m.code; });
    TScriptedResponder responder;
    const auto ask = [&responder] {
        responder.Push(IDYES);
        return TMsgMgr::Instance()->DispMsg(QStringLiteral("0000N_TEST_QUESTION"));
    };
    const struct {
        const char *name;
        std::function<void(std::function<void()>)> around;
        bool shown;
    } cases[] = {
        { "no transaction", [](auto show) { show(); }, true },
        { "write transaction",
            [this](auto show) {
                DbTransaction t(db);
                ASSERT_TRUE(t.isActive());
                show();
            },
            false },
        { "savepoint inside it",
            [this](auto show) {
                DbTransaction t(db);
                DbTransaction inner(db);
                ASSERT_TRUE(inner.isActive());
                show();
            },
            false },
        { "read snapshot",
            [this](auto show) {
                DbTransaction t(db, DbTransaction::ReadSnapshot);
                ASSERT_TRUE(t.isActive());
                show();
            },
            true },
        { "begun without the guard",
            [this](auto show) {
                ASSERT_TRUE(exec(db, QStringLiteral("BEGIN")));
                show();
                ASSERT_TRUE(exec(db, QStringLiteral("ROLLBACK")));
            },
            false },
        { "after the commit",
            [this](auto show) {
                {
                    DbTransaction t(db);
                    ASSERT_TRUE(t.commit());
                }
                show();
            },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        refused.clear();
        responder.Clear();
        int answer = 0;
        c.around([&] { answer = ask(); });
        EXPECT_EQ(answer, c.shown ? IDYES : IDCANCEL);
        EXPECT_EQ(responder.Codes(), c.shown ? QStringList { QStringLiteral("0000N_TEST_QUESTION") } : QStringList());
        EXPECT_EQ(refused, c.shown ? QStringList() : QStringList { QStringLiteral("0000N_TEST_QUESTION") });
        EXPECT_EQ(TDbRegistry::instance().transactionDepth(db), 0);
    }
    (void)TMsgMgr::SetRefusalHandler(previous);
}

} // namespace

namespace
{

qint64 logSize(const QString &dbName)
{
    return QFileInfo(TDbRegistry::instance().filePath(dbName) + QStringLiteral("-wal")).size();
}

// The embedded engine's write-ahead log grows behind a read snapshot (no
// checkpoint passes it) and is cut back to its bound when the snapshot ends.
TEST_F(TransactionTest, LogGrownBehindASnapshotShrinksWhenTheSnapshotEnds)
{
    if (fdktest::OnServer())
        GTEST_SKIP() << "the server keeps its own log";
    ASSERT_TRUE(exec(other, QStringLiteral("CREATE TABLE Bulk (b BLOB)")));
    {
        DbTransaction snapshot(db, DbTransaction::ReadSnapshot);
        ASSERT_TRUE(snapshot.isActive()) << snapshot.errorText().toStdString();
        const int seen = visibleRows(); // the snapshot begins at its first read
        for (int i = 0; logSize(QStringLiteral("Comp01")) <= DbBackend::kLogBound; ++i) {
            ASSERT_LT(i, 100) << "the log does not grow";
            ASSERT_TRUE(exec(other, QStringLiteral("INSERT INTO Bulk VALUES (zeroblob(1048576))")));
        }
        EXPECT_EQ(visibleRows(), seen);
        ASSERT_TRUE(snapshot.commit()) << snapshot.errorText().toStdString();
    }
    EXPECT_LE(logSize(QStringLiteral("Comp01")), DbBackend::kLogBound);
}

// Another client saving while a snapshot is held (a print run, a preview)
// is never refused as busy: not while the snapshot holds the log back, nor
// while its end or the client's own saves copy and cut the log. Saves come
// one after another here, far faster than an office's one a second.
TEST_F(TransactionTest, SavesBesideASnapshotAreNeverBusy)
{
    const QString blobType = DbBackend::of(db).columnType(DbBackend::ColumnType::Binary);
    ASSERT_TRUE(exec(db, QStringLiteral("CREATE TABLE Bulk (b %1)").arg(blobType)));
    const int saves = 48;
    const int savesBeforeTheEnd = int(DbBackend::kLogBound >> 20) + 4; // of 1 MiB each
    std::atomic<int> saved { 0 };
    QMutex failureMutex;
    QString failure;
    QThread *writer = QThread::create([&] {
        auto fail = [&](const QString &text) {
            QMutexLocker lock(&failureMutex);
            failure = text;
        };
        {
            QString error;
            QSqlDatabase conn = TDbRegistry::instance().open(QStringLiteral("Comp01"), &error);
            if (!conn.isOpen())
                fail(error);
            const QByteArray blob(1 << 20, 'z');
            for (int i = 0; conn.isOpen() && i < saves; ++i) {
                DbTransaction t(conn);
                if (!t.isActive()) {
                    fail(t.errorText());
                    break;
                }
                QSqlQuery q(conn);
                q.prepare(QStringLiteral("INSERT INTO Bulk (b) VALUES (?)"));
                q.addBindValue(blob);
                if (!q.exec()) {
                    fail(q.lastError().text());
                    break;
                }
                if (!t.commit()) {
                    fail(t.errorText());
                    break;
                }
                ++saved;
            }
        }
        TDbRegistry::instance().closeThreadConnections();
    });
    writer->start();
    {
        DbTransaction snapshot(db, DbTransaction::ReadSnapshot);
        // No assertion returns early here: the writer reads this scope's variables.
        EXPECT_TRUE(snapshot.isActive()) << snapshot.errorText().toStdString();
        const int seen = visibleRows();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return saved >= savesBeforeTheEnd || writer->isFinished(); }, fdktest::kPatienceMs));
        EXPECT_EQ(visibleRows(), seen);
        if (!fdktest::OnServer()) {
            EXPECT_GT(logSize(QStringLiteral("Comp01")), DbBackend::kLogBound);
        }
        EXPECT_TRUE(snapshot.commit()) << snapshot.errorText().toStdString();
    }
    writer->wait();
    delete writer;
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(saved, saves);
    // A checkpoint that found the log busy at the writer's last end is tried
    // again at the next end of a transaction.
    {
        DbTransaction next(db, DbTransaction::ReadSnapshot);
        EXPECT_TRUE(next.commit()) << next.errorText().toStdString();
    }
    if (!fdktest::OnServer()) {
        EXPECT_LE(logSize(QStringLiteral("Comp01")), DbBackend::kLogBound);
    }
}

} // namespace
