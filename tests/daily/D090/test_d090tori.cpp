// The deposit data import: registration of each kind through the deposit
// business object with its reconciliation, the two logs byte for byte, a
// file imported twice, stopped and aborted runs, the settings record and
// the rename of an imported file.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "base/Cp932.h"
#include "daily/D090/D090proc.h"
#include "daily/D090/D090tori.h"
#include "platform/db/DbError.h"
#include "daily/FurikomiPrn.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "tests/daily/D040prn/D040PrintRun.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/managers/TSaveMgr.h"
#include "tests/support/FreshStatements.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <cstdio>

#include <memory>

namespace
{

const QString kEanText = QStringLiteral("EAN91929023123451");
const QString kPostalAgency = QStringLiteral("059961");

// One data line of each shape with a printed payment number.
QString conveniLine(int kind, long customer, long slip, const QString &amount, const char *time = "0915")
{
    const QString no = QString::asprintf("1%06ld01%07ld", customer, slip);
    return QStringLiteral("%1,20240410,%2,%3,%4,%5,,%6,,,,20240412,")
        .arg(kind)
        .arg(QLatin1String(time))
        .arg(kEanText, no.left(8), no.mid(8), amount);
}

QString postalLine(int kind, long customer, long slip, const QString &amount)
{
    const QString no = QString::asprintf("1%07ld01%07ld", customer, slip);
    return QStringLiteral("%1,20240410,1230,%2,012345,,,%3,%4,%5,,,,20240413,x")
        .arg(kind)
        .arg(kPostalAgency, no.left(8), no.mid(8), amount);
}

class D090ToriTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        m_user = path(QStringLiteral("user/"));
        ASSERT_TRUE(QDir().mkpath(m_user));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD")));
        m_proc = std::make_unique<TD090Proc>();
        ASSERT_EQ(m_proc->Init(), 1);
        m_tori = std::make_unique<TD090Torikomi>(m_proc.get(), m_user);
        m_tori->InitTorikomiStt();
        m_tori->SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"));
        // Credit sales slips of customer 3 (EDP 3) and 5.
        sale(701, 3, 21600);
        sale(702, 3, 5400);
        sale(703, 5, 1000);
        sale(704, 3, 3000);
    }
    void TearDown() override
    {
        m_tori.reset();
        m_proc.reset();
        SlipTestEnv::TearDown();
    }
    void sale(int edp, int customer, int amount)
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, "
                                "iTkskEDPNo, iSkyTkskEDPNo, mTtlKngk) VALUES (?, ?, 20240401, 2, ?, ?, ?)"),
                { edp, QStringLiteral("U%1").arg(edp), customer, customer, amount }));
    }
    QString file(const QStringList &lines, const QString &name = QStringLiteral("nyukin0401.csv"))
    {
        const QString p = path(QStringLiteral("in/") + name);
        EXPECT_TRUE(QDir().mkpath(path(QStringLiteral("in"))));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return p;
    }
    bool run(const QString &p, int rows, TD090Progress *progress = nullptr)
    {
        m_tori->Stt().filePath = p;
        return m_tori->ExecTorikomi(QList<bool>(rows, true), progress);
    }
    QByteArray bytes(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QString resultLog() { return cp932::decode(bytes(m_user + QStringLiteral("nyukin0401_取込.txt"))); }
    int deposits() { return count("NyknDnpy"); }
    int mark(const char *table, const char *key, qint64 edp)
    {
        return scalar(QStringLiteral("SELECT iKshkmZumi FROM %1 WHERE %2 = ?")
                          .arg(QLatin1String(table), QLatin1String(key)),
            { edp })
            .toInt();
    }
    // Number, date, customer, total and description of the deposits in EDP order.
    QStringList depositRows()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(
            QStringLiteral("SELECT h.cNyknDnpyNo, h.iNyknDnpyDay, t.cTkskCd, h.mTtlKngk, m.cBikou, "
                           "m.iNyknMsKb, h.iKshkmZumi "
                           "FROM NyknDnpy h JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo JOIN NyknDnpyMs m ON "
                           "m.iNyknEDPNo = h.iNyknEDPNo ORDER BY h.iNyknEDPNo")));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(q.value(0).toString())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toString())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toString())
                       .arg(q.value(5).toInt())
                       .arg(q.value(6).toInt());
        return out;
    }
    QString slipNo(int n)
    {
        return scalar(
            QStringLiteral("SELECT cNyknDnpyNo FROM NyknDnpy ORDER BY iNyknEDPNo LIMIT 1 OFFSET ?"), { n })
            .toString()
            .trimmed();
    }

    QString m_user;
    std::unique_ptr<TD090Proc> m_proc;
    std::unique_ptr<TD090Torikomi> m_tori;
};

const char kLogHead[] = "行数, 区分, 入金伝票番号, 得意先コード, 得意先名称, 売上伝票番号, 処理内容\r\n";

// Confirmed, postal and corrected payments each become a deposit of the
// paying customer; the first two reconcile their sales slip in the same
// save, the correction never does. The result log names each row.
TEST_F(D090ToriTest, EachKindRegistersAndReconcilesAsItsKindSays)
{
    const QString p = file({ QStringLiteral("種別,収納日"), conveniLine(2, 3, 701, QStringLiteral("21600")),
        postalLine(12, 3, 702, QStringLiteral("5400")), postalLine(22, 3, 704, QStringLiteral("2900")) });
    ASSERT_TRUE(run(p, 3));
    EXPECT_EQ(m_tori->Count().total, 3);
    EXPECT_EQ(m_tori->Count().kakutei, 1);
    EXPECT_EQ(m_tori->Count().yubin, 1);
    EXPECT_EQ(m_tori->Count().teisei, 1);
    EXPECT_EQ(m_tori->Count().errors, 0);
    const QStringList rows = depositRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], slipNo(0) + QStringLiteral(" 20240412 000003 21600 コンビニ 入金【確定】 3 1"));
    EXPECT_EQ(rows[1], slipNo(1) + QStringLiteral(" 20240413 000003 5400 コンビニ 入金【郵便振替】 3 1"));
    EXPECT_EQ(rows[2], slipNo(2) + QStringLiteral(" 20240413 000003 2900 コンビニ 入金【振替訂正】 3 0"));
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 702), 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 704), 0);
    const QString name
        = scalar(QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = 3")).toString().trimmed();
    const QString want = QString::fromUtf8(kLogHead)
        + QStringLiteral("1行目,【確定】,%1,000003,\"%2\",U701,【確定】を入金伝票として登録しました。\r\n")
              .arg(slipNo(0), name)
        + QStringLiteral(
            "2行目,【郵便振替】,%1,000003,\"%2\",U702,【郵便振替】を入金伝票として取り込みました。\r\n")
              .arg(slipNo(1), name)
        + QStringLiteral(
            "3行目,【振替訂正】,%1,000003,\"%2\",U704,【振替訂正】を入金伝票として取り込みました。"
            "金額が訂正されていますので該当の売上伝票を確認してください。\r\n")
              .arg(slipNo(2), name);
    EXPECT_EQ(bytes(m_tori->GetTorikomiLogPath()), cp932::encode(want));
    // No failure: no error log.
    EXPECT_TRUE(m_tori->GetErrLogPath().isEmpty());
    EXPECT_FALSE(QFile::exists(m_user + QStringLiteral("入金取込ERROR.TXT")));
}

// A row refused in the middle of a file (its sales slip reconciled by hand
// already) leaves no deposit and no mark of its own; the rows around it are
// stored and reconciled as every row is, and each log line names its sales
// slip, whether its number came with the mark or was read for the refusal.
TEST_F(D090ToriTest, ARefusedRowLeavesOnlyItselfUnwritten)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iKshkmZumi = 1 WHERE iUrgEDPNo = 704")));
    const QString p = file({ conveniLine(2, 3, 701, QStringLiteral("21600")),
        postalLine(12, 3, 704, QStringLiteral("3000")), postalLine(12, 3, 702, QStringLiteral("5400")) });
    ASSERT_TRUE(run(p, 3));
    EXPECT_EQ(m_tori->Count().kakutei, 1);
    EXPECT_EQ(m_tori->Count().yubin, 1);
    EXPECT_EQ(m_tori->Count().errors, 1);
    const QStringList rows = depositRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], slipNo(0) + QStringLiteral(" 20240412 000003 21600 コンビニ 入金【確定】 3 1"));
    EXPECT_EQ(rows[1], slipNo(1) + QStringLiteral(" 20240413 000003 5400 コンビニ 入金【郵便振替】 3 1"));
    // Each paid sales slip names the deposit that reconciled it; the refused
    // one keeps its mark by hand and names none.
    const auto paidBy = [this](int urg) {
        return scalar(
            QStringLiteral("SELECT n.cNyknDnpyNo FROM UrgDnpy u LEFT JOIN NyknDnpy n ON n.iNyknEDPNo = "
                           "u.iKshkmNyknEDPNo WHERE u.iUrgEDPNo = ?"),
            { urg })
            .toString()
            .trimmed();
    };
    EXPECT_EQ(paidBy(701), slipNo(0));
    EXPECT_EQ(paidBy(702), slipNo(1));
    EXPECT_EQ(paidBy(704), QString());
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 704), 1);
    const QStringList log = resultLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("1行目,【確定】,%1,000003,").arg(slipNo(0))))
        << log[1].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral(",U701,【確定】を入金伝票として登録しました。")))
        << log[1].toStdString();
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("2行目,【郵便振替】,,"))) << log[2].toStdString();
    EXPECT_TRUE(
        log[2].endsWith(QStringLiteral(",U704,エラーのため登録できませんでした。（内容はエラーログ参照）")))
        << log[2].toStdString();
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("3行目,【郵便振替】,%1,000003,").arg(slipNo(1))))
        << log[3].toStdString();
    EXPECT_TRUE(log[3].contains(QStringLiteral(",U702,【郵便振替】を入金伝票として取り込みました。")))
        << log[3].toStdString();
}

// An imported row prepares no statement of its own: a run of three rows
// prepares what a run of one row does (the fixed tables it reads once a run),
// nothing for each row's deposit, import key or reconciliation.
TEST_F(D090ToriTest, ImportedRowsPrepareNoStatementOfTheirOwn)
{
    if (fdktest::OnServer())
        GTEST_SKIP() << "uses SQLite's statement list";
    for (int edp = 705; edp <= 706; ++edp)
        sale(edp, 3, 100);
    ASSERT_TRUE(run(file({ postalLine(12, 3, 701, QStringLiteral("21600")),
                        conveniLine(2, 3, 702, QStringLiteral("5400")) }),
        2));
    ASSERT_EQ(m_tori->Count().imported(), 2);
    // The engine's own checks of its schema before a kept look-up do not count.
    const auto prepared = [&](const QStringList &lines, const QString &name) {
        bool done = false;
        QStringList fresh
            = fdktest::FreshStatements(db(), [&] { done = run(file(lines, name), int(lines.size())); });
        EXPECT_TRUE(done);
        EXPECT_EQ(m_tori->Count().imported(), lines.size());
        fresh.removeIf([](const QString &sql) {
            return sql.contains(QLatin1String("sqlite_master LIMIT 1"))
                || sql.contains(QLatin1String(".schema_version"));
        });
        return fresh;
    };
    const QStringList one
        = prepared({ postalLine(12, 3, 704, QStringLiteral("3000")) }, QStringLiteral("one.csv"));
    const QStringList three = prepared(
        { postalLine(12, 3, 705, QStringLiteral("100")), conveniLine(2, 5, 703, QStringLiteral("1000")),
            postalLine(12, 3, 706, QStringLiteral("100")) },
        QStringLiteral("three.csv"));
    EXPECT_EQ(three, one);
    for (const qint64 slip : { 701, 702, 703, 704, 705, 706 })
        EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", slip), 1) << slip;
}

// The same file twice: the second run registers nothing, whatever the row
// (reconciled or not) and reports each row as an error.
TEST_F(D090ToriTest, TheSameFileTwiceRegistersNothingTheSecondTime)
{
    const QString p = file({ conveniLine(2, 3, 701, QStringLiteral("21600")),
        postalLine(22, 3, 704, QStringLiteral("2900")), postalLine(12, 3, 0, QStringLiteral("800")) });
    ASSERT_TRUE(run(p, 3));
    EXPECT_EQ(deposits(), 3);
    m_tori->InitTorikomiStt();
    ASSERT_TRUE(run(p, 3));
    EXPECT_EQ(deposits(), 3);
    EXPECT_EQ(m_tori->Count().errors, 3);
    EXPECT_EQ(m_tori->Count().imported(), 0);
    const QByteArray err = bytes(m_user + QStringLiteral("入金取込ERROR.TXT"));
    EXPECT_TRUE(cp932::decode(err).contains(
        QStringLiteral("行番号[3] エラー項目[ヘッダ部:] この入金データはすでに取り込まれています。\r\n")))
        << cp932::decode(err).toStdString();
}

// Two imports at once (two clients) both pass the count check before either
// commits: the unique index of the import key refuses the second row, which
// the deposit object reports as imported already; hand-entered deposits
// (an empty key) are many.
TEST_F(D090ToriTest, TheImportKeyIsUniqueInTheTable)
{
    const QString p = file(
        { conveniLine(2, 3, 701, QStringLiteral("21600")), postalLine(22, 3, 704, QStringLiteral("2900")) });
    ASSERT_TRUE(run(p, 2));
    ASSERT_EQ(deposits(), 2);
    EXPECT_TRUE(exec(QStringLiteral("UPDATE NyknDnpy SET cTrkmKey = ''")));
    EXPECT_TRUE(exec(QStringLiteral("UPDATE NyknDnpy SET cTrkmKey = 'K-1' WHERE iNyknEDPNo = "
                                    "(SELECT min(iNyknEDPNo) FROM NyknDnpy)")));
    QSqlQuery q(db());
    EXPECT_FALSE(q.exec(QStringLiteral("UPDATE NyknDnpy SET cTrkmKey = 'K-1'")));
    EXPECT_TRUE(dberror::isUniqueViolation(q.lastError())) << q.lastError().nativeErrorCode().toStdString();
    EXPECT_FALSE(dberror::isBusy(q.lastError()));
}

// Preliminary reports: a confirmation turns the preliminary deposit into the
// confirmed one (no second deposit, no second reconciliation); a
// cancellation deletes it and takes the sales slip's mark away.
TEST_F(D090ToriTest, ConfirmationAndCancellationOfPreliminaryReports)
{
    m_tori->Stt().sokuho = 1;
    ASSERT_TRUE(run(file({ conveniLine(1, 3, 701, QStringLiteral("21600")),
                        conveniLine(1, 3, 702, QStringLiteral("5400"), "1000") }),
        2));
    EXPECT_EQ(m_tori->Count().sokuho, 2);
    ASSERT_EQ(deposits(), 2);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 702), 1);
    const qint64 first = scalar(QStringLiteral("SELECT min(iNyknEDPNo) FROM NyknDnpy")).toLongLong();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cHrkmNo FROM NyknDnpy WHERE iNyknEDPNo = ?"), { first }).toString(),
        QStringLiteral("1000003010000701"));

    ASSERT_TRUE(run(file({ conveniLine(2, 3, 701, QStringLiteral("21600"), "1100"),
                             conveniLine(3, 3, 702, QStringLiteral("5400"), "1100") },
                        QStringLiteral("kakutei.csv")),
        2));
    EXPECT_EQ(m_tori->Count().kakutei, 1);
    EXPECT_EQ(m_tori->Count().torikeshi, 1);
    EXPECT_EQ(m_tori->Count().errors, 0);
    const QStringList rows = depositRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], slipNo(0) + QStringLiteral(" 20240412 000003 21600 コンビニ 入金【確定】 3 1"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cHrkmNo FROM NyknDnpy WHERE iNyknEDPNo = ?"), { first }).toString(),
        QString());
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 702), 0);
    const QString log = cp932::decode(bytes(m_user + QStringLiteral("kakutei_取込.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("1行目,【確定】,%1,000003,").arg(slipNo(0))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("【速報】で登録した伝票を確定に変更しました。\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("【速報】で登録した入金伝票を削除しました。\r\n")));
}

// With the switch off, preliminary reports and cancellations are not
// subject to processing: empty columns, an empty kind column for a
// cancellation, nothing registered.
TEST_F(D090ToriTest, PreliminaryReportsOffAreNotProcessed)
{
    ASSERT_TRUE(run(file({ conveniLine(1, 3, 701, QStringLiteral("21600")),
                        conveniLine(3, 3, 701, QStringLiteral("21600")) }),
        2));
    EXPECT_EQ(deposits(), 0);
    EXPECT_EQ(m_tori->Count().notSubject, 2);
    EXPECT_EQ(resultLog(),
        QString::fromUtf8(kLogHead) + QStringLiteral("1行目,【速報】,,,\"\",,【速報】は処理対象外です。\r\n")
            + QStringLiteral("2行目,,,,\"\",,【速報取消】は処理対象外です。\r\n"));
    EXPECT_FALSE(m_tori->GetTorikomiMsg().contains(QStringLiteral("速報取込件数")));
}

// Bad rows: each gets its line in the error log with its row number (an
// amount that is not a whole number too); an unknown kind is counted and
// left alone; the good rows around them are registered.
TEST_F(D090ToriTest, BadRowsAreLoggedAndTheRestRegistered)
{
    const QString p = file({ QStringLiteral("2,20240410,0915,EAN,1,2,3"),
        conveniLine(2, 3, 701, QStringLiteral("\"1,000\"")), conveniLine(9, 3, 701, QStringLiteral("1")),
        conveniLine(2, 3, 702, QStringLiteral("5400")), conveniLine(12, 999, 703, QStringLiteral("1000")),
        QStringLiteral("2,20240410,0915,EAN91929023123451,1000003,990000701,,100,,,,20240412,") });
    ASSERT_TRUE(run(p, 6));
    EXPECT_EQ(deposits(), 1);
    EXPECT_EQ(m_tori->Count().errors, 4);
    EXPECT_EQ(m_tori->Count().notSubject, 1);
    EXPECT_EQ(m_tori->Count().kakutei, 1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(bytes(m_tori->GetErrLogPath()),
        cp932::encode(
            QStringLiteral("処理日:%1\r\n"
                           "行番号[1] 取込ファイルの形式が正しくありません。\r\n"
                           "行番号[2] 金額が整数ではありません。\r\n"
                           "行番号[5] エラー項目[ヘッダ部:得意先コード] 得意先を入力してください。\r\n"
                           "行番号[6] データIDの異なるデータは取込めません。\r\n")
                .arg(today)));
    EXPECT_TRUE(m_tori->GetTorikomiMsg().contains(
        QStringLiteral("    エラー件数\t\t4 件\n取込できなかったものについてはログを参照してください。")));
}

// A row of another company stops the run: the rows before it stay
// registered, the counts are the real ones and the message says it stopped.
TEST_F(D090ToriTest, AnotherCompanyStopsTheRunWithItsRealCounts)
{
    const QString other = conveniLine(2, 3, 702, QStringLiteral("5400"))
                              .replace(kEanText, QStringLiteral("EAN91929023543211"));
    const QString p = file({ conveniLine(2, 3, 701, QStringLiteral("21600")), other,
        conveniLine(2, 3, 704, QStringLiteral("3000")) });
    EXPECT_FALSE(run(p, 3));
    EXPECT_TRUE(m_tori->Stopped());
    EXPECT_EQ(deposits(), 1);
    EXPECT_EQ(m_tori->Count().total, 1);
    EXPECT_EQ(m_tori->Count().imported(), 1);
    EXPECT_TRUE(m_tori->GetTorikomiMsg().contains(QStringLiteral("    全体件数\t\t1 件\n")));
    EXPECT_TRUE(m_tori->GetTorikomiMsg().endsWith(
        QStringLiteral("\n\n※企業識別コードの異なるデータがあったため処理を中止しました。 取込ファイルの 1 "
                       "行目まで処理されています。")));
}

class AbortAt : public TD090Progress
{
public:
    explicit AbortAt(int step)
        : m_at(step)
    {
    }
    bool Step(int) override { return ++m_n == m_at; }

private:
    int m_at, m_n = 0;
};

// Aborted at the 4th of 10 rows: three rows registered, the message names
// them; unmarked rows count as not processed.
TEST_F(D090ToriTest, AnAbortedRunKeepsWhatItRegistered)
{
    QStringList lines { QStringLiteral("種別,x") };
    for (int i = 0; i < 10; ++i)
        lines << postalLine(22, 3, 701, QString::number(100 + i));
    m_tori->Stt().filePath = file(lines);
    AbortAt abort(4);
    QList<bool> marks(10, true);
    marks[1] = false;
    EXPECT_FALSE(m_tori->ExecTorikomi(marks, &abort));
    EXPECT_TRUE(m_tori->Aborted());
    EXPECT_EQ(deposits(), 2);
    EXPECT_EQ(m_tori->Count().unchecked, 1);
    EXPECT_TRUE(m_tori->GetTorikomiMsg().endsWith(
        QStringLiteral("\n\n※処理を中断しました。 取込ファイルの 2 行目まで処理されています。")))
        << m_tori->GetTorikomiMsg().toStdString();
}

TEST_F(D090ToriTest, AFileThatCannotBeReadRegistersNothingAndWritesNoLogs)
{
    m_tori->Stt().filePath = path(QStringLiteral("in/none.csv"));
    EXPECT_FALSE(m_tori->ExecTorikomi({ true }, nullptr));
    EXPECT_EQ(
        m_tori->GetTorikomiMsg(), QStringLiteral("内部処理に失敗しました。 取込ファイルが読み込めません。"));
    EXPECT_FALSE(QFile::exists(m_user + QStringLiteral("入金取込ERROR.TXT")));
}

// The rename follows a completed run only; the name gets "(済)".
TEST_F(D090ToriTest, RenameAddsTheDoneMark)
{
    const QString p = file({ postalLine(22, 3, 701, QStringLiteral("100")) }, QStringLiteral("abc.csv"));
    m_tori->Stt().filePath = p;
    ASSERT_TRUE(m_tori->RenameTorikomiFile());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("in/abc(済).csv"))));
    EXPECT_FALSE(QFile::exists(p));
    m_tori->Stt().rename = 0;
    EXPECT_TRUE(m_tori->RenameTorikomiFile());
    m_tori->Stt().rename = 1;
    EXPECT_FALSE(m_tori->RenameTorikomiFile()); // the file is gone
}

// The settings record: 1236 bytes at the offsets of the stored format; an
// earlier 1232-byte record loads with the preliminary switch off; the
// fixed date is not taken over.
TEST_F(D090ToriTest, SettingsRecordRoundTripsThroughSlot8)
{
    StD090TorikomiStt &s = m_tori->Stt();
    EXPECT_EQ(s.filePath, m_user + QStringLiteral("*.CSV"));
    EXPECT_EQ(s.dateMode, 2);
    EXPECT_EQ(s.nyknKb, 3);
    EXPECT_EQ(s.bikou, QStringLiteral("コンビニ 入金"));
    EXPECT_EQ(s.kshkm, 1);
    EXPECT_EQ(s.sokuho, 0);
    s.filePath = QStringLiteral("/data/入金/nyukin.csv");
    s.rename = 0;
    s.dateMode = 0;
    s.fixedDate = 20240501;
    s.fsn1 = 3;
    s.fsn2 = 4;
    s.tntshMode = 1;
    s.tntshCd = QStringLiteral("0002");
    s.nyknKb = 1;
    s.bikou = QStringLiteral("郵便 入金");
    s.kshkm = 0;
    s.sokuho = 1;
    const QByteArray rec = m_tori->PackStt();
    ASSERT_EQ(rec.size(), 1236);
    EXPECT_EQ(rec.left(12), cp932::encode(QStringLiteral("/data/入金/")) + QByteArray(1, '\0'));
    EXPECT_EQ(rec.mid(300, 22), cp932::encode(QStringLiteral("/data/入金/nyukin.csv")) + QByteArray(1, '\0'));
    EXPECT_EQ(rec.mid(604, 8), QByteArray::fromHex("0000000075d83401"));
    EXPECT_EQ(rec.mid(1228, 8), QByteArray::fromHex("0000000001000000"));
    ASSERT_TRUE(m_tori->SaveTorikomiStt(8));

    m_tori->InitTorikomiStt();
    EXPECT_EQ(s.filePath, QStringLiteral("/data/入金/*.CSV"));
    EXPECT_EQ(s.lastFile, QStringLiteral("/data/入金/nyukin.csv"));
    EXPECT_EQ(s.fixedDate, 0);
    EXPECT_EQ(s.tntshCd, QStringLiteral("0002"));
    EXPECT_EQ(s.bikou, QStringLiteral("郵便 入金"));
    EXPECT_EQ(s.sokuho, 1);

    // An earlier version's record.
    TSaveMgr *mgr = TSaveMgr::Instance();
    ASSERT_EQ(mgr->Open(m_user + QStringLiteral("LocalEnv.FD")), TSaveMgr::Ok);
    ASSERT_EQ(mgr->Save(8, 1232, rec.constData()), TSaveMgr::Ok);
    mgr->Close();
    m_tori->InitTorikomiStt();
    EXPECT_EQ(s.sokuho, 0);
    EXPECT_EQ(s.nyknKb, 1);

    // A settings file that cannot be written is reported.
    QFile::remove(m_user + QStringLiteral("LocalEnv.FD"));
    ASSERT_TRUE(QDir().mkpath(m_user + QStringLiteral("LocalEnv.FD")));
    EXPECT_FALSE(m_tori->SaveTorikomiStt(8));
}

TEST_F(D090ToriTest, PathCharactersAndErrorPositions)
{
    // clang-format off
    const struct { const char *path; bool ok; } paths[] = {
        {"C:\\data\\in.csv", true}, {"C:\\data\\in?.csv", false}, {"data\\a|b.csv", false},
        {"C:\\data\\a:b.csv", false}, {"C:\\data\\\"a.csv", false}, {"C:\\data\\ポ.csv", true},
        {"C:\\data\\*.CSV", false}, {"/home/a/入金/in.csv", true}, {"/home/a/in?.csv", false},
    };
    // clang-format on
    for (const auto &c : paths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TD090Torikomi::CheckPathChar(QString::fromUtf8(c.path)), c.ok);
    }
    // "ポ" is 0x83 0x7C in CP932: its second byte is the code of "|".
    ASSERT_EQ(cp932::encode(QStringLiteral("ポ")), QByteArray("\x83\x7c"));
    int pos = -1, line = -1;
    TD090Torikomi::SplitErrPos(QStringLiteral("3-0-"), pos, line);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(line, 0);
    TD090Torikomi::SplitErrPos(QStringLiteral("7-1-"), pos, line);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(line, 1);
    TD090Torikomi::SplitErrPos(QString(), pos, line);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(line, 0);
}

} // namespace

namespace
{

// A cancellation whose deletion is refused leaves the preliminary deposit
// and the sales slip's mark as they were: the mark goes only with the deposit.
TEST_F(D090ToriTest, AFailedCancellationKeepsTheSalesSlipsMark)
{
    m_tori->Stt().sokuho = 1;
    ASSERT_TRUE(run(file({ conveniLine(1, 3, 701, QStringLiteral("21600")) }), 1));
    ASSERT_EQ(deposits(), 1);
    ASSERT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
    if (fdktest::OnServer()) {
        ASSERT_TRUE(exec(QStringLiteral("CREATE FUNCTION keep_nykn() RETURNS trigger AS $$ BEGIN RAISE "
                                        "EXCEPTION 'kept'; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(exec(QStringLiteral(
            "CREATE TRIGGER keep_nykn BEFORE DELETE ON NyknDnpy FOR EACH ROW EXECUTE FUNCTION keep_nykn()")));
    } else {
        ASSERT_TRUE(exec(QStringLiteral(
            "CREATE TRIGGER keep_nykn BEFORE DELETE ON NyknDnpy BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    }
    ASSERT_TRUE(
        run(file({ conveniLine(3, 3, 701, QStringLiteral("21600"), "1100") }, QStringLiteral("c.csv")), 1));
    EXPECT_EQ(m_tori->Count().errors, 1);
    EXPECT_EQ(deposits(), 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
    const QString log = cp932::decode(bytes(m_user + QStringLiteral("c_取込.txt")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("1行目,【速報取消】,,000003,\"%1\",U701,"
                                            "エラーのため登録できませんでした。（内容はエラーログ参照）\r\n")
                                 .arg(scalar(QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = 3"))
                                          .toString()
                                          .trimmed())))
        << log.toStdString();
}

} // namespace

namespace
{

// Payment slips printed for sales slips of customers of one to six digits
// (the codes as the slip printing fills them: OCR lines or barcode),
// reported back in a collection file, imported: every sales slip is
// reconciled by a deposit of its customer with its amount.
TEST_F(D090ToriTest, PrintedPaymentSlipsImportBackToTheirSalesSlips)
{
    const qint64 customers[] = { 9, 88, 123, 4567, 23456, 123456 };
    QStringList lines;
    struct Paid {
        qint64 urg, customer;
        long amount;
    };
    QList<Paid> paid;
    qint64 urg = 800;
    for (FurikomiKind kind : { FurikomiKind::Postal, FurikomiKind::Conveni })
        for (qint64 c : customers) {
            if (kind == FurikomiKind::Postal) {
                ASSERT_TRUE(
                    exec(QStringLiteral("INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iSkyTkskEDPNo) "
                                        "VALUES (?, ?, ?, ?)"),
                        { c, QStringLiteral("R%1").arg(c), QStringLiteral("得意先%1").arg(c), c }));
            }
            const long amount = 1000 + long(c % 997) + (kind == FurikomiKind::Conveni ? 500 : 0);
            sale(int(++urg), int(c), int(amount));
            StFurikomiData d;
            d.kind = kind;
            d.routingCode = kind == FurikomiKind::Postal ? 59961 : 929023;
            d.companyCode = 12345;
            d.customerNo = c;
            d.dataId = 1;
            d.slipNo = urg;
            d.deadline = kind == FurikomiKind::Postal ? 99999 : 999999;
            d.amount = amount;
            d.agencyAccount = QStringLiteral("00120912345");
            QMap<int, QString> printed;
            const furikomiprn::Flags f = furikomiprn::SetCodes(
                [&](int group, int item, const QString &text) {
                    if (group == 1)
                        printed[item] = text;
                },
                d, QString::number(amount), QStringLiteral("0"));
            ASSERT_FALSE(f.overflow6);
            StFurikomiCodes codes;
            codes.ocr
                = { printed.value(99023), printed.value(99024), printed.value(99025), printed.value(99022) };
            codes.barcode = printed.value(99040);
            const QString no = TFurikomiCode::PaymentNo(kind, codes);
            ASSERT_FALSE(no.isEmpty());
            lines << (kind == FurikomiKind::Postal
                    ? QStringLiteral("12,20240410,1230,0%1,0%2,,,%3,%4,%5,,,,20240413,x")
                          .arg(codes.ocr.line4.mid(1, 5), codes.ocr.line1.mid(1, 5), no.left(8), no.mid(8))
                          .arg(amount)
                    : QStringLiteral("2,20240410,0915,EAN%1,%2,%3,,%4,,,,20240412,")
                          .arg(codes.barcode.left(13), no.left(8), no.mid(8))
                          .arg(amount));
            paid.append({ urg, c, amount });
        }
    ASSERT_TRUE(run(file(lines), int(lines.size())));
    EXPECT_EQ(m_tori->Count().errors, 0) << cp932::decode(bytes(m_tori->GetErrLogPath())).toStdString();
    EXPECT_EQ(deposits(), paid.size());
    for (const Paid &p : paid) {
        SCOPED_TRACE(p.urg);
        EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", p.urg), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy WHERE iTkskEDPNo = ? AND mTtlKngk = ? "
                                        "AND iKshkmZumi = 1"),
                      { p.customer, qlonglong(p.amount) })
                      .toInt(),
            1);
    }
}

} // namespace

namespace
{

// The kill test's child: this program again, running ToriKillChild with
// FDK_TORI_* set: it imports the file of its parent and reports each row.
class ToriKillChild : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        fdktest::ReleaseDataManagers();
        TDbRegistry::instance().reset();
        if (fdktest::OnServer()) {
            DbServer s = fdktest::TestServer();
            s.database = qEnvironmentVariable("FDK_TORI_SERVER_DB");
            TDbRegistry::instance().setServer(s);
        }
        UseDataFolder(qEnvironmentVariable("FDK_TORI_DATA"), 2000);
        fdktest::LogIn(qEnvironmentVariable("FDK_TORI_DB"), 1);
        CConvYmd::SetNowDate(20240415);
    }
    void TearDown() override
    {
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }
};

class RowReporter : public TD090Progress
{
public:
    bool Step(int) override
    {
        std::printf("ROW\n");
        std::fflush(stdout);
        return false;
    }
};

TEST_F(ToriKillChild, DISABLED_Run)
{
    ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD")));
    TD090Proc proc;
    ASSERT_EQ(proc.Init(), 1);
    TD090Torikomi tori(&proc, qEnvironmentVariable("FDK_TORI_USER"));
    tori.InitTorikomiStt();
    tori.SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"));
    tori.Stt().filePath = qEnvironmentVariable("FDK_TORI_FILE");
    RowReporter report;
    EXPECT_TRUE(tori.ExecTorikomi(QList<bool>(1000, true), &report));
}

// An import killed at random moments: every row is registered with its
// reconciliation or not at all, and imports run again afterwards complete
// the file without registering any row twice.
TEST_F(D090ToriTest, AnImportKilledAtRandomMomentsLeavesEveryRowWholeOrUntouched)
{
    fdktest::EnsureApplication();
    constexpr int kRows = 120;
    QStringList lines;
    for (int i = 0; i < kRows; ++i) {
        sale(1000 + i, 3, 100 + i);
        lines << postalLine(12, 3, 1000 + i, QString::number(100 + i));
    }
    const QString p = file(lines);
    const auto whole = [this] {
        // A deposit is reconciled with its sales slip or neither exists.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy WHERE iKshkmZumi <> 1")).toInt(), 0);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy h WHERE h.iMsGyouSu <> (SELECT count(*) "
                                  "FROM NyknDnpyMs m WHERE m.iNyknEDPNo = h.iNyknEDPNo)"))
                .toInt(),
            0);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo >= 1000 AND iKshkmZumi = 1"))
                .toInt(),
            deposits());
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(DISTINCT cTrkmKey) FROM NyknDnpy")).toInt(), deposits());
    };
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FDK_TORI_DATA"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("FDK_TORI_DB"), m_company);
        env.insert(QStringLiteral("FDK_TORI_SERVER_DB"), m_server.server().database);
        env.insert(QStringLiteral("FDK_TORI_USER"), m_user);
        env.insert(QStringLiteral("FDK_TORI_FILE"), p);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=ToriKillChild.*"), QStringLiteral("--gtest_brief=1") });
        ASSERT_TRUE(child.waitForStarted(-1));
        // Into the rows, then a moment later.
        QByteArray out;
        while (!out.contains("ROW") && child.waitForReadyRead(-1))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ROW"));
        QThread::msleep(random.bounded(0, 150));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(-1));
        whole();
        RecordProperty(QStringLiteral("depositsAfterKill%1").arg(round).toStdString(), deposits());
    }
    // The rest of the file, as often as it takes; no row twice.
    ASSERT_TRUE(run(p, kRows));
    whole();
    EXPECT_EQ(deposits(), kRows);
    ASSERT_TRUE(run(p, kRows));
    EXPECT_EQ(deposits(), kRows);
}

} // namespace

namespace
{

// The preview: one row per data row with its verdict; rows that cannot be
// imported start unmarked, "select all" marks every row; the run registers
// the marked rows only.
TEST_F(D090ToriTest, PreviewRowsVerdictsAndMarks)
{
    m_tori->SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"), QStringLiteral("サンプル商事"));
    QString otherId = conveniLine(2, 3, 702, QStringLiteral("5400"));
    otherId.replace(QStringLiteral("10000030,10000702"), QStringLiteral("10000039,90000702"));
    QString anyId = conveniLine(2, 3, 704, QStringLiteral("3000"));
    anyId.replace(QStringLiteral("10000030,10000704"), QStringLiteral("10000030,00000704"));
    const QString other = QString(conveniLine(2, 3, 701, QStringLiteral("100")))
                              .replace(kEanText, QStringLiteral("EAN91929023543211"));
    m_tori->Stt().filePath
        = file({ QStringLiteral("種別,収納日"), conveniLine(2, 3, 701, QStringLiteral("21600")),
            conveniLine(5, 3, 701, QStringLiteral("1")), conveniLine(1, 3, 701, QStringLiteral("1")), other,
            otherId, anyId, conveniLine(12, 999, 703, QStringLiteral("1000")), QStringLiteral("1,2,3") });
    QList<StD090ConveniData> rows;
    ASSERT_TRUE(m_tori->MakePreviewData(rows));
    ASSERT_EQ(rows.size(), 8);
    const auto texts = [&](int n) { return m_tori->PreviewTexts(rows[n]).join(u'|'); };
    // clang-format off
    const char *const want[] = {
        "12345|01|サンプル商事|2:確定|000003|%1|U701|21600||20240410|0915||||20240412|",
        "12345|01|サンプル商事|*不正なデータ種別(5)が設定されたデータは取込めません|000003|%1|U701|1||20240410|0915||||20240412|",
        "12345|01|*速報情報を取込対象としない設定の場合、速報データは取り込めません|1:速報|000003|%1|U701|1||20240410|0915||||20240412|",
        "54321|01|*企業識別コードの異なるデータは取込めません|2:確定||||100||20240410|0915||||20240412|",
        "12345|99|*データIDの異なるデータは取込めません|2:確定||||5400||20240410|0915||||20240412|",
        "12345|00|サンプル商事|2:確定|000003|%1|U704|3000||20240410|0915||||20240412|",
        "12345|01|サンプル商事|12:郵便振替||*得意先が見つからないデータは取込めません|U703|1000||20240410|0915||||20240412|",
        "|||*取込ファイルの形式が正しくありません||||||||||||",
    };
    // clang-format on
    const QString name
        = scalar(QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = 3")).toString().trimmed();
    const bool importable[] = { true, false, false, false, false, true, false, false };
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(texts(n), QString::fromUtf8(want[n]).replace(QStringLiteral("%1"), name));
        EXPECT_EQ(rows[n].importable, importable[n]);
        EXPECT_EQ(rows[n].checked, importable[n]);
    }
    TD090Torikomi::CheckAll(rows, false);
    EXPECT_EQ(TD090Torikomi::Marks(rows), QList<bool>(8, false));
    // "Select all" marks every row, whatever its verdict.
    TD090Torikomi::CheckAll(rows, true);
    EXPECT_EQ(TD090Torikomi::Marks(rows), QList<bool>(8, true));
    for (int n = 0; n < 8; ++n)
        rows[n].checked = importable[n] && n != 5;
    ASSERT_TRUE(m_tori->ExecTorikomi(TD090Torikomi::Marks(rows), nullptr));
    EXPECT_EQ(deposits(), 1);
    EXPECT_EQ(m_tori->Count().unchecked, 7);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
}

// A long file names few customers and slips again and again: the preview
// reads each table once, whatever the number of rows, and every row still
// finds its customer (an unknown one is refused) and its slip.
TEST_F(D090ToriTest, PreviewLooksUpEachCustomerAndSlipOnce)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << conveniLine(2, i % 3 == 2 ? 999 : 3 + 2 * (i % 3), 701 + i % 4, QStringLiteral("100"));
    m_tori->Stt().filePath = file(lines);
    QList<StD090ConveniData> rows;
    const QStringList statements
        = fdktest::StatementsDuring([&] { ASSERT_TRUE(m_tori->MakePreviewData(rows)); },
            { QStringLiteral("fdk.db.statements"), QStringLiteral("fdk.db.run") });
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("Tksk")), 1) << statements.join(u'\n').toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpy")), 1);
    ASSERT_EQ(rows.size(), 60);
    QList<bool> marks;
    for (int i = 0; i < 60; ++i)
        marks << (i % 3 != 2);
    EXPECT_EQ(TD090Torikomi::Marks(rows), marks);
}

} // namespace

namespace
{

// The file deleted while its preview was open: nothing is registered, the
// run does not complete (so the file would not be marked imported) and the
// message says the file cannot be read.
// A look-up that fails (an injected fault, or a statement the database
// refuses) fails the preview with the read's error, as the import's row does,
// instead of marking every row as a customer not found.
TEST_F(D090ToriTest, AFailedLookUpFailsThePreviewWithTheReadsError)
{
    m_tori->SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"), QStringLiteral("サンプル商事"));
    m_tori->Stt().filePath = file({ conveniLine(2, 3, 701, QStringLiteral("21600")),
        conveniLine(2, 3, 704, QStringLiteral("3000")) });
    struct Case {
        const char *name;
        const char *faultOn; // the table whose look-up is told to fail
        const char *renamed; // a table renamed away for the preview
    };
    const Case cases[] = {
        { "customers' look-up", "Tksk", nullptr },
        { "sales slips' look-up", "UrgDnpy", nullptr },
        { "customers' table gone", nullptr, "Tksk" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_tori->LookupFault = [&c](const QString &table) {
            return c.faultOn && table == QLatin1String(c.faultOn) ? QStringLiteral("[SQLEXCEPT]look-up failed")
                                                                  : QString();
        };
        if (c.renamed) {
            ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE %1 RENAME TO GoneAway").arg(QLatin1String(c.renamed))));
        }
        QList<StD090ConveniData> rows;
        const bool built = m_tori->MakePreviewData(rows);
        if (c.renamed) {
            ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE GoneAway RENAME TO %1").arg(QLatin1String(c.renamed))));
        }
        EXPECT_FALSE(built);
        EXPECT_TRUE(rows.isEmpty());
        if (c.faultOn) {
            EXPECT_EQ(m_tori->GetTorikomiMsg(), QStringLiteral("[SQLEXCEPT]look-up failed"));
        } else {
            EXPECT_FALSE(m_tori->GetTorikomiMsg().isEmpty());
        }
    }
    // Without the failure both rows are there, with their customer.
    m_tori->LookupFault = nullptr;
    QList<StD090ConveniData> rows;
    ASSERT_TRUE(m_tori->MakePreviewData(rows)) << m_tori->GetTorikomiMsg().toStdString();
    ASSERT_EQ(rows.size(), 2);
    for (const StD090ConveniData &row : std::as_const(rows)) {
        EXPECT_TRUE(row.importable);
        EXPECT_EQ(m_tori->PreviewTexts(row).value(4), QStringLiteral("000003"));
    }
}

TEST_F(D090ToriTest, AFileDeletedAfterThePreviewRegistersNothing)
{
    m_tori->Stt().filePath = file({ conveniLine(2, 3, 701, QStringLiteral("21600")) });
    QList<StD090ConveniData> rows;
    ASSERT_TRUE(m_tori->MakePreviewData(rows));
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(QFile::remove(m_tori->Stt().filePath));
    EXPECT_FALSE(m_tori->ExecTorikomi(TD090Torikomi::Marks(rows), nullptr));
    EXPECT_EQ(deposits(), 0);
    EXPECT_EQ(
        m_tori->GetTorikomiMsg(), QStringLiteral("内部処理に失敗しました。 取込ファイルが読み込めません。"));
}

} // namespace

namespace
{

// "Select all" in the preview marks the rows that cannot be imported too:
// the run reports each of them in its logs and stops at the first row of
// another company; the rows before it stand.
TEST_F(D090ToriTest, SelectAllHandsEveryRowToTheRun)
{
    QString otherId = conveniLine(2, 3, 702, QStringLiteral("5400"));
    otherId.replace(QStringLiteral("10000030,10000702"), QStringLiteral("10000039,90000702"));
    const QString other = QString(conveniLine(2, 3, 704, QStringLiteral("3000")))
                              .replace(kEanText, QStringLiteral("EAN91929023543211"));
    struct Row {
        QString line;
        const char *errorLog; // its line in the error log, or null
        const char *result; // its result in the result log, or null: no line
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // clang-format off
    const Row rows[] = {
        {conveniLine(2, 3, 701, QStringLiteral("21600")), nullptr, "【確定】を入金伝票として登録しました。"},
        {conveniLine(5, 3, 701, QStringLiteral("1")), nullptr, nullptr},
        {conveniLine(1, 3, 701, QStringLiteral("1")), nullptr, "【速報】は処理対象外です。"},
        {otherId, "行番号[4] データIDの異なるデータは取込めません。", nullptr},
        {conveniLine(12, 999, 703, QStringLiteral("1000")),
         "行番号[5] エラー項目[ヘッダ部:得意先コード] 得意先を入力してください。",
         "エラーのため登録できませんでした。（内容はエラーログ参照）"},
        {QStringLiteral("1,2,3"), "行番号[6] 取込ファイルの形式が正しくありません。", nullptr},
        {other, nullptr, nullptr},
        {conveniLine(2, 3, 702, QStringLiteral("5400")), nullptr, nullptr},
    };
    // clang-format on
    QStringList lines;
    for (const Row &r : rows)
        lines << r.line;
    m_tori->Stt().filePath = file(lines);
    QList<StD090ConveniData> preview;
    ASSERT_TRUE(m_tori->MakePreviewData(preview));
    ASSERT_EQ(preview.size(), int(std::size(rows)));
    TD090Torikomi::CheckAll(preview, true);
    EXPECT_FALSE(m_tori->ExecTorikomi(TD090Torikomi::Marks(preview), nullptr));
    EXPECT_TRUE(m_tori->Stopped());
    EXPECT_EQ(deposits(), 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 702), 0);
    const StD090TorikomiCount &n = m_tori->Count();
    EXPECT_EQ(n.total, 6);
    EXPECT_EQ(n.kakutei, 1);
    EXPECT_EQ(n.notSubject, 2);
    EXPECT_EQ(n.errors, 3);
    EXPECT_EQ(n.unchecked, 0);
    const QString errors = cp932::decode(bytes(m_user + QStringLiteral("入金取込ERROR.TXT")));
    const QString results = resultLog();
    QString wantErrors = QStringLiteral("処理日:%1\r\n").arg(today);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i + 1);
        const Row &r = rows[i];
        if (r.errorLog)
            wantErrors += QString::fromUtf8(r.errorLog) + QStringLiteral("\r\n");
        const QString head = QStringLiteral("\r\n%1行目,").arg(i + 1);
        EXPECT_EQ(results.contains(head), r.result != nullptr) << results.toStdString();
        if (r.result) {
            EXPECT_TRUE(results.contains(QString::fromUtf8(r.result) + QStringLiteral("\r\n")));
        }
    }
    EXPECT_EQ(errors, wantErrors);
    EXPECT_TRUE(m_tori->GetTorikomiMsg().endsWith(
        QStringLiteral("※企業識別コードの異なるデータがあったため処理を中止しました。 取込ファイルの 6 "
                       "行目まで処理されています。")))
        << m_tori->GetTorikomiMsg().toStdString();
}

// A reconciliation the deposit object refuses fails the row, and the error
// log says why in the import's words: nothing of the window's advice to
// save again.
TEST_F(D090ToriTest, RefusedReconciliationsAreLoggedInTheImportsWords)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iKshkmZumi = 1 WHERE iUrgEDPNo = 704")));
    struct Case {
        QString line;
        const char *text;
    };
    // clang-format off
    const Case cases[] = {
        {conveniLine(2, 3, 704, QStringLiteral("3000")), "売上伝票は、他の入金ですでに消込済みです。"},
        {conveniLine(2, 3, 703, QStringLiteral("1000")), "売上伝票の請求先と入金データの得意先が異なるため、消込できません。"},
        {conveniLine(2, 3, 799, QStringLiteral("1000")), "消込する売上伝票が見つかりません。"},
    };
    // clang-format on
    QStringList lines;
    for (const Case &c : cases)
        lines << c.line;
    ASSERT_TRUE(run(file(lines), int(lines.size())));
    EXPECT_EQ(deposits(), 0);
    EXPECT_EQ(m_tori->Count().errors, int(std::size(cases)));
    const QString errors = cp932::decode(bytes(m_user + QStringLiteral("入金取込ERROR.TXT")));
    QString want
        = QStringLiteral("処理日:%1\r\n").arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    for (int i = 0; i < int(std::size(cases)); ++i)
        want += QStringLiteral("行番号[%1] エラー項目[ヘッダ部:] %2\r\n")
                    .arg(i + 1)
                    .arg(QString::fromUtf8(cases[i].text));
    EXPECT_EQ(errors, want);
    EXPECT_FALSE(errors.contains(QStringLiteral("保存")));
}

// A look-up that fails (not one that finds nothing) stops its row with its
// message: no second deposit beside a preliminary one, nothing registered
// without its customer, sales slip or staff.
TEST_F(D090ToriTest, AFailedLookUpStopsTheRow)
{
    struct Case {
        const char *table;
        int kind; // of the row after the preliminary report
        int staffMode;
    };
    // clang-format off
    const Case cases[] = {
        {"NyknDnpy", 2, 0},
        {"Tksk", 2, 0},
        {"UrgDnpy", 2, 0},
        {"Tntsh", 12, 2},
    };
    // clang-format on
    m_tori->Stt().sokuho = 1;
    ASSERT_TRUE(run(file({ conveniLine(1, 3, 701, QStringLiteral("21600")) }), 1));
    ASSERT_EQ(deposits(), 1);
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iJshTntshEDPNo = 1 WHERE iTkskEDPNo = 3")));
    const QString preliminary = depositRows().value(0);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(QLatin1String(c.table)).arg(c.kind).toStdString());
        m_tori->Stt().tntshMode = c.staffMode;
        m_tori->LookupFault = [&c](const QString &table) {
            return table == QLatin1String(c.table) ? QStringLiteral("[SQLEXCEPT]look-up failed") : QString();
        };
        const QString name = QStringLiteral("f%1.csv").arg(++n);
        const QString line = c.kind == 2 ? conveniLine(2, 3, 701, QStringLiteral("21600"), "1100")
                                         : postalLine(12, 3, 702, QStringLiteral("5400"));
        ASSERT_TRUE(run(file({ line }, name), 1));
        EXPECT_EQ(m_tori->Count().errors, 1);
        EXPECT_EQ(m_tori->Count().imported(), 0);
        EXPECT_EQ(depositRows(), QStringList { preliminary });
        EXPECT_EQ(cp932::decode(bytes(m_user + QStringLiteral("入金取込ERROR.TXT"))),
            QStringLiteral("処理日:%1\r\n行番号[1] [SQLEXCEPT]look-up failed\r\n")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
        // Without the failure the row goes through.
        m_tori->LookupFault = nullptr;
    }
    ASSERT_TRUE(
        run(file({ conveniLine(2, 3, 701, QStringLiteral("21600"), "1100") }, QStringLiteral("g.csv")), 1));
    EXPECT_EQ(m_tori->Count().kakutei, 1);
    EXPECT_EQ(deposits(), 1);
}

// Round trip of a branch billed through its head office: its sales slips'
// payment slips, printed by the sales printing (postal OCR lines and the
// convenience-store barcode), carry the head office; their collection file
// imports as deposits of the head office that reconcile the branch's slips.
TEST_F(D090ToriTest, ABranchsPrintedPaymentSlipsImportForItsHeadOffice)
{
    fdktest::EnsureApplication();
    TNameMgr::Release();
    ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_user));
    ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cJshInfoNChr2 = '12345', cJshInfoNChr8 = '01'")));
    ASSERT_TRUE(TCmpMgr::Instance()->ReLoad());
    // The collection agency's routing codes, as its contract gives them.
    const QString root = TRegMgr::ConfigRoot();
    TRegMgr::SetConfigRoot(path(QStringLiteral("config")));
    const auto restore = qScopeGuard([root] { TRegMgr::SetConfigRoot(root); });
    TFurikomiSetting agency = TFurikomiSetting::Samples();
    agency.ocrRoutingCode = 59961;
    agency.barcodeRoutingCode = 929023;
    QString why;
    ASSERT_TRUE(TFurikomiSetting::Save(agency, why)) << why.toStdString();
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpy")));
    // 000004 (京都営業所) is billed through 000003.
    ASSERT_EQ(scalar(QStringLiteral("SELECT iSkyTkskEDPNo FROM Tksk WHERE iTkskEDPNo = 4")).toInt(), 3);
    struct Slip {
        int edp;
        const char *form;
        FurikomiKind kind;
        qint64 amount;
    };
    const Slip slips[]
        = { { 750, "D040N08", FurikomiKind::Postal, 5500 }, { 751, "D040N09", FurikomiKind::Conveni, 3300 } };
    for (const Slip &s : slips)
        d040test::AddSlip(db(), s.edp, QStringLiteral("B%1").arg(s.edp), 1, s.amount, 0, 4, 3);
    TD040Proc sales;
    ASSERT_EQ(sales.Init(), 1);
    QStringList lines;
    for (const Slip &s : slips) {
        SCOPED_TRACE(s.form);
        std::unique_ptr<TD040Prn> prn;
        std::unique_ptr<TPrtHelper> helper;
        std::unique_ptr<TPipe> pipe;
        bool ended = false;
        // The codes of the page of this slip, as printed (group 1 of the payment slip).
        QList<StFurikomiCodes> printed;
        QString err;
        ASSERT_TRUE(d040test::PrintForm(&sales, { prn, helper, pipe, ended }, QLatin1String(s.form),
            path(QStringLiteral("%1.pdf").arg(s.edp)), err, {},
            [&] {
                // Field "F", part, section, row, group, item: the slips of a sheet are its parts.
                QMap<QString, QMap<int, QString>> parts;
                const QHash<QString, QString> &page = helper->PageFields();
                for (auto it = page.begin(); it != page.end(); ++it)
                    if (it.key().size() == 13 && it.key().mid(6, 2) == QLatin1String("01"))
                        parts[it.key().mid(1, 2)][it.key().mid(8).toInt()] = it.value();
                for (const QMap<int, QString> &f : std::as_const(parts)) {
                    StFurikomiCodes c;
                    c.ocr = { f.value(99023), f.value(99024), f.value(99025), f.value(99022) };
                    c.barcode = f.value(99040);
                    printed << c;
                }
            }))
            << err.toStdString();
        bool found = false;
        for (const StFurikomiCodes &c : std::as_const(printed)) {
            const QString no = TFurikomiCode::PaymentNo(s.kind, c);
            StPaymentNo pn;
            if (no.isEmpty() || !TFurikomiCode::Decode(s.kind, no, pn) || pn.slipNo != s.edp)
                continue;
            found = true;
            EXPECT_EQ(pn.customerNo, 3);
            lines << (s.kind == FurikomiKind::Postal
                    ? QStringLiteral("12,20240410,1230,0%1,0%2,,,%3,%4,%5,,,,20240413,x")
                          .arg(c.ocr.line4.mid(1, 5), c.ocr.line1.mid(1, 5), no.left(8), no.mid(8))
                          .arg(s.amount)
                    : QStringLiteral("2,20240410,0915,EAN%1,%2,%3,,%4,,,,20240412,")
                          .arg(c.barcode.left(13), no.left(8), no.mid(8))
                          .arg(s.amount));
            break;
        }
        EXPECT_TRUE(found) << "no payment slip of the sales slip printed";
    }
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(run(file(lines), int(lines.size())));
    EXPECT_EQ(m_tori->Count().errors, 0) << cp932::decode(bytes(m_tori->GetErrLogPath())).toStdString();
    EXPECT_EQ(m_tori->Count().imported(), 2);
    for (const Slip &s : slips) {
        SCOPED_TRACE(s.edp);
        EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", s.edp), 1);
        EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT count(*) FROM NyknDnpy n JOIN UrgDnpy u ON u.iKshkmNyknEDPNo = "
                             "n.iNyknEDPNo WHERE u.iUrgEDPNo = ? AND n.iTkskEDPNo = 3 AND n.mTtlKngk = ? "
                             "AND n.iKshkmZumi = 1"),
                      { s.edp, s.amount })
                      .toInt(),
            1);
    }
}

} // namespace
