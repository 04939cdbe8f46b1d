// Journal runs over the April fixture: the file in layout A and B byte for
// byte, summarisation modes, the creation history, and runs that fail or are
// cancelled leaving nothing behind.

#include "tests/tools/L030/L030Fixture.h"
#include "tools/L030/L030run.h"
#include "tools/L030/L030sum.h"
#include "tools/L030/L030writer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{

// One journal entry as the formats derive it from the fixture.
struct Entry {
    const char *day;
    const char *dr;
    const char *drCd;
    const char *drSyr;
    const char *cr;
    const char *crCd;
    const char *crSyr;
    const char *rate; // the row's rate ("0" on deposits and payments)
    const char *amount;
    const char *T;
    const char *remark;
    const char *name;
};

const char *const kYamada = "山田商事";
const char *const kLong = "A株式会社長い名前の取引先グループ本社";
const char *const kTanaka = "田中製作所";

// clang-format off
const Entry kApril[] = {
    { "20240405", "134", "0", "3", "500", "11", "2", "10", "10000", "2", "商品売上", kYamada },
    { "20240405", "134", "0", "3", "360", "0", "3", "10", "1000", "3", "消費税", kYamada },
    { "20240410", "134", "0", "3", "500", "11", "2", "10", "10000", "2", "商品売上", kYamada },
    { "20240410", "134", "0", "3", "360", "0", "3", "10", "1000", "3", "消費税", kYamada },
    { "20240412", "134", "0", "3", "500", "11", "2", "8", "3000", "2", "商品売上", kYamada },
    { "20240412", "134", "0", "3", "500", "11", "2", "10", "5000", "2", "商品売上", kYamada },
    { "20240412", "134", "0", "3", "360", "0", "3", "8", "240", "3", "消費税", kYamada },
    { "20240412", "134", "0", "3", "360", "0", "3", "10", "500", "3", "消費税", kYamada },
    { "20240415", "550", "11", "2", "134", "0", "3", "10", "2000", "2", "商品返品", kYamada },
    { "20240415", "360", "0", "3", "134", "0", "3", "10", "200", "3", "消費税", kYamada },
    { "20240418", "100", "0", "3", "500", "11", "2", "10", "1000", "2", "商品売上", kLong },
    { "20240418", "100", "0", "3", "360", "0", "3", "10", "100", "3", "消費税", kLong },
    { "20240420", "100", "0", "3", "134", "0", "3", "0", "5000", "3", "現金入金", kYamada },
    { "20240420", "106", "0", "3", "134", "0", "3", "0", "6000", "3", "振込入金", kYamada },
    { "20240420", "762", "21", "3", "134", "0", "3", "0", "440", "3", "振込料", kYamada },
    { "20240422", "610", "21", "2", "300", "0", "3", "10", "8000", "2", "商品仕入", kTanaka },
    { "20240422", "195", "0", "3", "300", "0", "3", "10", "800", "3", "消費税", kTanaka },
    { "20240425", "300", "0", "3", "104", "0", "3", "0", "8140", "3", "振込支払", kTanaka },
    { "20240425", "762", "21", "3", "104", "0", "3", "0", "660", "3", "自社負担振込料", kTanaka },
};
// clang-format on

QByteArray quoted(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i)
        out += (i ? ",\"" : "\"") + fields[i] + "\"";
    return out + "\r\n";
}

QByteArray sj(const char *utf8)
{
    return cp932::encode(QString::fromUtf8(utf8));
}

// Blank-padded to n bytes; a longer name is cut to n bytes, or n - 1 when
// the n-th byte would be the first half of a double-byte character (the long
// name is "A" and double-byte characters: the cut at an even width splits).
QByteArray padded(const char *utf8, int n)
{
    const QByteArray b = sj(utf8);
    if (b.size() > n)
        return b.left(n % 2 ? n : n - 1);
    return b + QByteArray(n - b.size(), ' ');
}

QByteArray layoutA(int slip, const Entry &e)
{
    const QByteArray day(e.day);
    // No rate on the row: the standard rate in force that day (10 %).
    const QByteArray rate = QByteArray(e.rate) == "0" ? "10" : e.rate;
    return quoted({ QByteArray::number(slip), day.mid(0, 4), day.mid(4, 2), day.mid(6, 2), "0", e.T, rate,
        e.dr, "0", "0", e.drCd, e.cr, "0", "0", e.crCd, e.amount, "0", e.amount, "0", "0", sj(e.remark),
        padded(e.name, 20) });
}

QByteArray layoutBExtended(int slip, const Entry &e)
{
    const QByteArray day(e.day);
    return quoted({ QByteArray::number(slip), "1", day.mid(0, 4) + "/" + day.mid(4, 2) + "/" + day.mid(6, 2),
        e.dr, "0", "0", e.drCd, "0", e.drSyr, e.rate, e.amount, "0", e.cr, "0", "0", e.crCd, "0", e.crSyr,
        e.rate, e.amount, "0", sj(e.remark), padded(e.name, 30) });
}

// Layout B before the extension: the remark, a full-width blank and the
// name in one field of 80 bytes.
QByteArray layoutB(int slip, const Entry &e)
{
    const QByteArray day(e.day);
    const std::string remark = std::string(e.remark) + "　" + e.name;
    return quoted({ QByteArray::number(slip), "1", day.mid(0, 4) + "/" + day.mid(4, 2) + "/" + day.mid(6, 2),
        e.dr, "0", "0", e.drCd, "0", e.drSyr, e.rate, e.amount, "0", e.cr, "0", "0", e.crCd, "0", e.crSyr,
        e.rate, e.amount, "0", padded(remark.c_str(), 80) });
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Line by line first (a readable difference), then byte for byte.
void ExpectSameFile(const QByteArray &expected, const QByteArray &actual)
{
    const QStringList e = cp932::decode(expected).split(QStringLiteral("\r\n"));
    const QStringList a = cp932::decode(actual).split(QStringLiteral("\r\n"));
    EXPECT_EQ(e.size(), a.size());
    for (qsizetype i = 0; i < qMin(e.size(), a.size()); ++i)
        EXPECT_EQ(e[i].toStdString(), a[i].toStdString()) << "line " << i + 1;
    EXPECT_TRUE(expected == actual);
}

} // namespace

class L030JournalTest : public L030Env
{
protected:
    void SetUp() override
    {
        L030Env::SetUp();
        if (HasFatalFailure())
            return;
        MakeEngine(true);
        if (HasFatalFailure())
            return;
        WriteSlips();
        m_file = path(QStringLiteral("SIWAKE.TXT"));
    }

    void Store(const L030_R1DATA &j)
    {
        QString err;
        ASSERT_TRUE(m_proc->SaveKkoSwkSksJkn(j, 0, err)) << err.toStdString();
    }

    L030RunResult Run(bool checkRates = false)
    {
        TL030Run run(*m_proc);
        run.setAppVersion(QStringLiteral("9.1.0"));
        if (!checkRates)
            run.setTaxRateCheckClass(0);
        return run.Execute(m_kaisha, m_file, false);
    }

    QString m_file;
};

TEST_F(L030JournalTest, LayoutBExtendedFileIsByteExact)
{
    Store(AprilConditions(26));
    const L030RunResult r = Run();
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_EQ(19, r.count);
    EXPECT_EQ(100, r.firstSlipNo);
    EXPECT_EQ(118, r.lastSlipNo);

    const QByteArray file = readAll(m_file);
    const qsizetype h1 = file.indexOf("\r\n");
    ASSERT_GT(h1, 0);
    const QString header1 = cp932::decode(file.left(h1));
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral(
            "^//QFD FMTNAME=\"SIWAKE\" FMTVER=\"2\\.00\\.00\" APPNAME=\"トレビオ\" APPVER=\"9\\.1\\.0\""
            " RTNDATE=\"\\d{8}\" RTNTIME=\"\\d{6}\"$"))
                    .match(header1)
                    .hasMatch())
        << header1.toStdString();
    QByteArray expected = "//QFD HUSEN1=\"OFF\" HUSEN2=\"OFF\"\r\n";
    int slip = 100;
    for (const Entry &e : kApril)
        expected += layoutBExtended(slip++, e);
    ExpectSameFile(expected, file.mid(h1 + 2));
}

TEST_F(L030JournalTest, LayoutBFileIsByteExact)
{
    Store(AprilConditions(2));
    const L030RunResult r = Run();
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    const QByteArray file = readAll(m_file);
    const qsizetype h1 = file.indexOf("\r\n"), h2 = file.indexOf("\r\n", h1 + 2);
    ASSERT_GT(h2, h1);
    EXPECT_TRUE(file.left(h1).contains("FMTVER=\"1.00.00\""));
    QByteArray expected;
    int slip = 100;
    for (const Entry &e : kApril)
        expected += layoutB(slip++, e);
    ExpectSameFile(expected, file.mid(h2 + 2));
}

TEST_F(L030JournalTest, LayoutAFileIsByteExact)
{
    Store(AprilConditions(0));
    const L030RunResult r = Run();
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    QByteArray expected; // format 0: no header
    int slip = 100;
    for (const Entry &e : kApril)
        expected += layoutA(slip++, e);
    ExpectSameFile(expected, readAll(m_file));
}

TEST_F(L030JournalTest, OlderFormatsAskAboutRatesAboveTheClassTwoRate)
{
    Store(AprilConditions(0));
    const L030RunResult r = Run(true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(QStringLiteral("L030E_MISMATCH_TAXRATE"), r.err);
    EXPECT_FALSE(QFile::exists(m_file));
    EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(1));

    // The operator is asked with the class's rate; "no" stops as before,
    // "yes" writes today's rates.
    for (const bool yes : { false, true }) {
        SCOPED_TRACE(yes);
        TL030Run run(*m_proc);
        QString asked;
        run.setAskTaxRate([&](const QString &rate) {
            asked = rate;
            return yes;
        });
        const L030RunResult rr = run.Execute(m_kaisha, m_file, false);
        EXPECT_EQ(QStringLiteral("5"), asked);
        EXPECT_EQ(yes, rr.ok) << rr.err.toStdString();
        EXPECT_EQ(yes, QFile::exists(m_file));
        EXPECT_EQ(yes ? 5 : 0, m_proc->CountKkoSwkSksRrk(1));
    }
    // Today's format asks nothing.
    Store(AprilConditions(26));
    QString err;
    ASSERT_TRUE(m_proc->DeleteKkoSwkSksRrk(L030_R5DATA(), err));
    TL030Run run(*m_proc);
    bool asked = false;
    run.setAskTaxRate([&](const QString &) { return asked = true; });
    EXPECT_TRUE(run.Execute(m_kaisha, m_file, false).ok);
    EXPECT_FALSE(asked);
}

TEST_F(L030JournalTest, HistoryKeepsSlipsFromBeingExportedTwice)
{
    Store(AprilConditions(26));
    ASSERT_TRUE(Run().ok);
    EXPECT_EQ(5, m_proc->CountKkoSwkSksRrk(1));
    EXPECT_EQ(1, m_proc->CountKkoSwkSksRrk(2));
    EXPECT_EQ(1, m_proc->CountKkoSwkSksRrk(3));
    EXPECT_EQ(1, m_proc->CountKkoSwkSksRrk(4));
    L030_R1DATA after;
    ASSERT_TRUE(m_proc->ReadKkoSwkSksJkn(after));
    EXPECT_EQ(19, after.iSwkSksKns);
    EXPECT_EQ(119, after.iKsDnpyNo); // numbering goes on after the last line
    const QByteArray first = readAll(m_file);

    // Nothing left to export: the run says so and touches nothing.
    L030RunResult again = Run();
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(QStringLiteral("0000E_DATA_ZERO"), again.err);
    EXPECT_EQ(first, readAll(m_file));

    // A deleted history entry brings that slip back, numbered on.
    QString err;
    L030_R5DATA h;
    h.iDnpyShbts = 1;
    h.iDnpyEDPNo = 1001;
    ASSERT_TRUE(m_proc->DeleteKkoSwkSksRrk(h, err));
    again = Run();
    ASSERT_TRUE(again.ok) << again.err.toStdString();
    EXPECT_EQ(2, again.count);
    const QByteArray file = readAll(m_file);
    EXPECT_TRUE(file.endsWith(layoutBExtended(119, kApril[0]) + layoutBExtended(120, kApril[1])));

    // Everything again ("not yet output" off): one history row per slip
    // still, with the last update the slip has now.
    Sql(QStringLiteral("update UrgDnpy set iLstUpdU = 31, dLstUpdDay = '2024-06-02 09:30:00.000'"
                       " where iUrgEDPNo = 1002"));
    L030_R1DATA all = AprilConditions(26);
    all.iMsytrk = 0;
    Store(all);
    again = Run();
    ASSERT_TRUE(again.ok) << again.err.toStdString();
    EXPECT_EQ(19, again.count);
    EXPECT_EQ(5, m_proc->CountKkoSwkSksRrk(1));
    EXPECT_EQ(1, m_proc->CountKkoSwkSksRrk(4));
    EXPECT_EQ(1,
        fdktest::ScalarSql(m_db,
            QStringLiteral("select count(*) from KkoSwkSksRrk as R inner join UrgDnpy as H"
                           " on H.iUrgEDPNo = R.iDnpyEDPNo where R.iDnpyShbts = 1"
                           " and R.iDnpyEDPNo = 1002 and R.iLstUpdU = 31"
                           " and R.dLstUpdDay = H.dLstUpdDay"))
            .toInt());
}

TEST_F(L030JournalTest, SummarisationModes)
{
    struct Case {
        int mode;
        int lines;
        const char *mergedSales; // the credit sales at 10 % in one line
    };
    const Case cases[] = { { 2, 15, "25000" }, { 3, 15, "25000" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        QString err;
        ASSERT_TRUE(m_proc->DeleteKkoSwkSksRrk(L030_R5DATA(), err));
        L030_R1DATA j = AprilConditions(26);
        j.iSykHh = c.mode;
        Store(j);
        const L030RunResult r = Run();
        ASSERT_TRUE(r.ok) << r.err.toStdString();
        EXPECT_EQ(c.lines, r.count);
        const QString text = cp932::decode(readAll(m_file));
        // Every line is dated with the period's last day.
        EXPECT_EQ(c.lines, text.count(QStringLiteral("\"2024/04/30\"")));
        EXPECT_TRUE(text.contains(QStringLiteral("\"134\",\"0\",\"0\",\"0\",\"0\",\"3\",\"10\",\"%1\"")
                                      .arg(QLatin1String(c.mergedSales))))
            << text.toStdString();
    }
}

TEST_F(L030JournalTest, CancelledRunLeavesNoFileAndNoHistory)
{
    Store(AprilConditions(26));
    for (int stopAt : { 25, 80, 95, 98 }) {
        SCOPED_TRACE(stopAt);
        TL030Run run(*m_proc);
        run.setProgress([stopAt](int scale, const QString &) { return scale < stopAt; });
        const L030RunResult r = run.Execute(m_kaisha, m_file, false);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(QFile::exists(m_file));
        EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(1));
        EXPECT_FALSE(m_proc->InTransaction());
    }
}

TEST_F(L030JournalTest, MissingAccountStopsOrSkipsTheSlipPart)
{
    // No pattern account and no customer account for the sales tax rows.
    L030_R2DATA p;
    p.iSwkSybt = 1;
    p.iMsKbn = 8;
    QString err;
    ASSERT_TRUE(m_proc->UpdateSwkStt(p, err));
    Store(AprilConditions(26));
    L030RunResult r = Run();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(QStringLiteral("L030N_KAMOKU_UNMATCH"), r.err);
    EXPECT_EQ(QStringLiteral("売掛金科目"), r.details[2]);
    EXPECT_EQ(QStringLiteral("得意先"), r.details[3]);
    EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(1));

    // Going on leaves those rows out; the rest is written.
    TL030Run run(*m_proc);
    int asked = 0;
    run.setAskContinue([&](const std::array<QString, 5> &) {
        ++asked;
        return true;
    });
    r = run.Execute(m_kaisha, m_file, false);
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_EQ(1, asked); // one answer for the run: the other credit-sales slips pass unasked
    EXPECT_EQ(14, r.count);
    EXPECT_EQ(5, m_proc->CountKkoSwkSksRrk(1));
}

TEST_F(L030JournalTest, SlipLeftOutWhollyGetsNoHistory)
{
    // No account for any deposit line: the deposit slip gives no journal line.
    QString err;
    for (int ms = 1; ms <= 8; ++ms) {
        L030_R2DATA p;
        p.iSwkSybt = 3;
        p.iMsKbn = ms;
        ASSERT_TRUE(m_proc->UpdateSwkStt(p, err));
    }
    Store(AprilConditions(26));
    TL030Run run(*m_proc);
    run.setAskContinue([](const std::array<QString, 5> &) { return true; });
    const L030RunResult r = run.Execute(m_kaisha, m_file, false);
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_EQ(5, m_proc->CountKkoSwkSksRrk(1));
    EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(2)); // it stays to be exported later
    EXPECT_EQ(1, m_proc->CountKkoSwkSksRrk(3));
    EXPECT_EQ(1, m_proc->CountKkoSwkSksRrk(4));
}

TEST_F(L030JournalTest, DirectTransferWithoutTheProductIsRefused)
{
    Store(AprilConditions(26));
    TNoAccBridge none;
    TL030Run run(*m_proc, &none);
    const L030RunResult r = run.Execute(m_kaisha, m_file, true);
    EXPECT_EQ(QStringLiteral("L030E_NOT_INSTALL"), r.err);
    EXPECT_FALSE(QFile::exists(m_file));

    struct Refusing : IAccBridge {
        int LoadBridgeDll() override { return 0; }
        int SetSwkData(const QString &p, QString &) override
        {
            sawFile = QFile::exists(p);
            return -5;
        }
        int CloseAccData() override { return 0; }
        bool sawFile = false;
    } refusing;
    TL030Run run2(*m_proc, &refusing);
    const L030RunResult r2 = run2.Execute(m_kaisha, m_file, true);
    EXPECT_EQ(QStringLiteral("L030E_FORWARD_ACCDATA"), r2.err);
    EXPECT_TRUE(refusing.sawFile);
    EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(1)); // the slips stay unexported
}

// A first summarised row of amount 0 writes no line but takes the start
// number: the first written line carries start + 1, and the next run starts
// after the last written number.
TEST_F(L030JournalTest, ZeroFirstRowTakesTheStartNumber)
{
    // Slip 1000 comes first in every summary and sums to 0.
    Sql(QStringLiteral("insert into UrgDnpy (iUrgEDPNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, iSkyTkskEDPNo,"
                       " iTaxRateKbCd, mZnkTaxTtl, iLstUpdU, dLstUpdDay)"
                       " values (1000, 20240401, 2, 901, 901, 4, 0, 3, '2024-04-01 09:00:00.000')"));
    Sql(QStringLiteral("insert into UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxKb, iTaxRateKbCd, mKngk,"
                       " mZnkTaxYn, mZkmTaxYn) values (1000, 1, 1, 1, 4, 0, 0, 0)"));
    for (const int outType : { 0, 26 }) {
        SCOPED_TRACE(outType);
        QString err;
        ASSERT_TRUE(m_proc->DeleteKkoSwkSksRrk(L030_R5DATA(), err));
        Store(AprilConditions(outType));
        const L030RunResult r = Run();
        ASSERT_TRUE(r.ok) << r.err.toStdString();
        EXPECT_EQ(19, r.count);
        EXPECT_EQ(101, r.firstSlipNo);
        EXPECT_EQ(119, r.lastSlipNo);
        L030_R1DATA after;
        ASSERT_TRUE(m_proc->ReadKkoSwkSksJkn(after));
        EXPECT_EQ(120, after.iKsDnpyNo);

        QByteArray file = readAll(m_file);
        QByteArray expected;
        if (outType == 26) {
            file = file.mid(file.indexOf("\r\n") + 2); // the first header line carries the time
            expected = "//QFD HUSEN1=\"OFF\" HUSEN2=\"OFF\"\r\n";
        }
        int slip = 101;
        for (const Entry &e : kApril)
            expected += outType == 0 ? layoutA(slip++, e) : layoutBExtended(slip++, e);
        ExpectSameFile(expected, file);
    }
}

namespace
{

// The database refuses the final commit (and rolls back, as a failed commit does).
class RefusingCommitProc : public TL030Proc
{
public:
    using TL030Proc::TL030Proc;
    bool Commit(DbTransaction &tx, QString &err) override
    {
        tx.rollback();
        err = QStringLiteral("[SQLEXCEPT]commit refused");
        return false;
    }
};

struct RefusingBridge : IAccBridge {
    int LoadBridgeDll() override { return 0; }
    int SetSwkData(const QString &p, QString &) override
    {
        handed = readAll(p);
        return -5;
    }
    int CloseAccData() override { return 0; }
    QByteArray handed;
};

} // namespace

// Whatever ends a run after its lines were written, the previous journal
// file stays byte for byte, no temporary file is left beside it and the
// database is as it was.
TEST_F(L030JournalTest, FailedRunKeepsThePreviousFile)
{
    m_file = path(QStringLiteral("out/SIWAKE.TXT"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    const QByteArray previous = sj("\"前回の仕訳\",\"1\"\r\n");
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(previous.size(), f.write(previous));
    }
    Store(AprilConditions(26));

    enum How { CommitRefused, BridgeRefused, UnencodableName, StoppedLast };
    struct Case {
        const char *name;
        How how;
        const char *err;
    };
    const Case cases[] = {
        { "commit refused", CommitRefused, "[SQLEXCEPT]commit refused" },
        { "hand-over refused", BridgeRefused, "L030E_FORWARD_ACCDATA" },
        { "name CP932 cannot hold", UnencodableName, "L030E_INVALID_NAME" },
        { "stopped at the last step", StoppedLast, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sql(QStringLiteral("update Tksk set cTkskNm = ? where iTkskEDPNo = 901"),
            { QString::fromUtf8(c.how == UnencodableName ? "𠮷田商事" : kYamada) });
        RefusingCommitProc refusing(m_db, 7);
        RefusingBridge bridge;
        TL030Run run(c.how == CommitRefused ? refusing : *m_proc, &bridge);
        run.setTaxRateCheckClass(0);
        if (c.how == StoppedLast)
            run.setProgress([](int scale, const QString &) { return scale < 98; });
        const L030RunResult r = run.Execute(m_kaisha, m_file, c.how == BridgeRefused);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(QString::fromUtf8(c.err), r.err);
        if (c.how == BridgeRefused) { // the product was offered the whole new file
            EXPECT_TRUE(bridge.handed.endsWith(layoutBExtended(118, kApril[18])));
        }

        EXPECT_TRUE(previous == readAll(m_file));
        EXPECT_EQ(QStringList { QStringLiteral("SIWAKE.TXT") },
            QDir(path(QStringLiteral("out"))).entryList(QDir::Files));
        EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(1));
        L030_R1DATA after;
        ASSERT_TRUE(m_proc->ReadKkoSwkSksJkn(after));
        EXPECT_EQ(100, after.iKsDnpyNo);
        EXPECT_EQ(0, after.iSwkSksKns);
        EXPECT_FALSE(m_proc->InTransaction());
    }
    // The same run that commits replaces the file.
    Sql(QStringLiteral("update Tksk set cTkskNm = ? where iTkskEDPNo = 901"), { QString::fromUtf8(kYamada) });
    ASSERT_TRUE(Run().ok);
    EXPECT_TRUE(readAll(m_file).endsWith(layoutBExtended(118, kApril[18])));
    EXPECT_EQ(QStringList { QStringLiteral("SIWAKE.TXT") },
        QDir(path(QStringLiteral("out"))).entryList(QDir::Files));
}

// A partner name with a character CP932 cannot hold is reported with the
// partner wherever the file would carry the name; where no name is written
// (layout A summarising everything) the run goes through.
TEST_F(L030JournalTest, NameTheFileCannotHoldIsReported)
{
    struct Case {
        const char *name;
        int outType;
        int mode;
        bool reported;
    };
    // clang-format off
    const Case cases[] = {
        { "𠮷田商事",   26, 1, true },  // extended layout B: the name field
        { "Müller商会", 2,  1, true },  // layout B: in the remark
        { "Müller商会", 0,  2, true },  // layout A per partner
        { "Müller商会", 0,  3, false }, // layout A, all together: no name
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.outType) + "/" + std::to_string(c.mode));
        QString err;
        ASSERT_TRUE(m_proc->DeleteKkoSwkSksRrk(L030_R5DATA(), err));
        QFile::remove(m_file);
        Sql(QStringLiteral("update Tksk set cTkskNm = ? where iTkskEDPNo = 901"),
            { QString::fromUtf8(c.name) });
        L030_R1DATA j = AprilConditions(c.outType);
        j.iSykHh = c.mode;
        Store(j);
        const L030RunResult r = Run();
        EXPECT_EQ(!c.reported, r.ok) << r.err.toStdString();
        if (c.reported) {
            EXPECT_EQ(QStringLiteral("L030E_INVALID_NAME"), r.err);
            EXPECT_EQ(QStringLiteral("T001"), r.details[0]);
            EXPECT_EQ(QString::fromUtf8(c.name), r.details[1]);
            EXPECT_FALSE(QFile::exists(m_file));
            EXPECT_EQ(0, m_proc->CountKkoSwkSksRrk(1));
        } else {
            EXPECT_FALSE(readAll(m_file).contains('?'));
        }
    }
}

// One summarised sales row straight through the writer: the slip number by
// numbering method, and the gross amount (amount + tax in whole yen, half
// up) whether the texts are whole, negative, of fourteen digits or decimal.
struct WriterCase {
    const char *label;
    int format; // 1 layout A, 27 layout B
    int numbering;
    const char *amount;
    const char *tax;
    const char *slip;
    const char *written; // the amount column
};

// clang-format off
const WriterCase kWriterCases[] = {
    { "B numbered, whole",            27, 3, "10000",           "1000",   "7", "11000" },
    { "B by the product, negative",   27, 2, "-2000",           "-200",   "*", "-2200" },
    { "B unnumbered, decimals",       27, 1, "1000.5",          "100.25", "0", "1101" },
    { "B numbered, fourteen digits",  27, 3, "99999999999998",  "1",      "7", "99999999999999" },
    { "A numbered, whole",            1,  3, "10000",           "1000",   "7", "11000" },
    { "A unnumbered, below the half", 1,  1, "1000.25",         "0.2",    "",  "1000" },
    { "A by the product, no tax",     1,  2, "1000.5",          "0",      "*", "1000.5" },
};
// clang-format on

TEST(L030WriterTest, SlipNumberAndGrossAmountOfOneRow)
{
    for (const WriterCase &w : kWriterCases) {
        SCOPED_TRACE(w.label);
        L030_R1DATA j;
        j.iSytrykKsk = w.format;
        j.iDnpyNoFbnHh = w.numbering;
        j.iKsDnpyNo = 7;
        const bool layoutA = w.format == 1;
        TL030Writer writer(j, StKaisha(), !layoutA, {});
        ASSERT_EQ(layoutA, writer.layoutA());
        const QStringList texts = { "1", "B001", "20240405", "1", "1", "134", "0", "0", "0", "3", "10", "500",
            "0", "0", "0", "3", "10", w.amount, QString::fromUtf8("商品売上"), QString::fromUtf8(kYamada),
            "1", "", "0", w.amount, w.tax };
        L030SumRow row;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = texts.at(qsizetype(i));
        TL030Writer::Counters c;
        QByteArray line;
        ASSERT_TRUE(writer.line(row, c, line));
        const QByteArray amount(w.written);
        const QByteArray expected = layoutA
            ? quoted({ w.slip, "2024", "04", "05", "0", "3", "10", "134", "0", "0", "0", "500", "0", "0", "0",
                amount, "0", amount, "0", "0", sj("商品売上"), padded(kYamada, 20) })
            : quoted({ w.slip, "1", "2024/04/05", "134", "0", "0", "0", "0", "3", "10", amount, "0", "500",
                "0", "0", "0", "0", "3", "10", amount, "0", sj("商品売上"), padded(kYamada, 30) });
        EXPECT_EQ(expected.toStdString(), line.toStdString());
        EXPECT_EQ(1, c.written);
        EXPECT_EQ(7, c.slipNo);
    }
}

// The in-memory summary groups and orders the same whatever order its rows
// came in (in slip order, or not), and a second summary of the same rows in
// another mode gives that mode's texts, not the first one's.
TEST(L030JournalRowsTest, SummaryDoesNotDependOnTheRowsOrder)
{
    struct Line {
        int slip, kind, rate;
        qint64 amount; // ten-thousandths
        const char *remark;
    };
    // clang-format off
    const Line lines[] = {
        { 2, 1, 10, 10000000, "商品売上" },
        { 2, 1, 8,  5000000,  "商品売上" },
        { 2, 8, 10, 0,        "消費税" },
        { 1, 1, 10, 3005000,  "商品売上" },
        { 2, 1, 10, 20000000, "商品売上" },
    };
    struct Case {
        const char *label;
        std::vector<int> order; // of the lines
    };
    const Case cases[] = {
        { "in slip order", { 3, 0, 1, 2, 4 } },
        { "as made",       { 0, 1, 2, 3, 4 } },
        { "backwards",     { 4, 3, 2, 1, 0 } },
    };
    // clang-format on
    // (least slip, detail kind, rate, summed amount) of each summary row:
    // per slip, kind and rate, and per kind and rate.
    const QStringList perSlip = { "1 1 10 300.5", "2 1 8 500", "2 1 10 3000", "2 8 10 0" };
    const QStringList perKind = { "2 1 8 500", "1 1 10 3300.5", "2 8 10 0" };

    std::array<L030JournalRows::Kind, L030JournalRows::kColumns> kinds;
    kinds.fill(L030JournalRows::Kind::Int);
    for (int c : { 1, 18, 19 })
        kinds[size_t(c)] = L030JournalRows::Kind::Text;
    kinds[21] = L030JournalRows::Kind::DateTime;
    kinds[L030JournalRows::kAmount] = kinds[L030JournalRows::kTax] = L030JournalRows::Kind::Money;
    const std::vector<int> slipGroup = { 0, 3, 4, 10, 16 }, kindGroup = { 3, 4, 10 };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        L030JournalRows rows(kinds);
        for (const int i : c.order) {
            const Line &l = lines[i];
            const QByteArray remark(l.remark);
            L030JournalRows::Cell cells[L030JournalRows::kColumns];
            cells[0].value = l.slip;
            cells[1].text = "T001";
            cells[3].value = 1;
            cells[4].value = l.kind;
            cells[10].value = cells[16].value = l.rate;
            cells[L030JournalRows::kAmount].value = l.amount;
            cells[18].text = remark;
            cells[19].text = "山田商事";
            cells[21].null = true;
            rows.add(cells);
        }
        auto summary = [&rows](const std::vector<int> &group) {
            rows.summarise(group);
            QStringList out;
            L030SumRow r;
            while (rows.nextSummary(r)) {
                out << QStringList { r[0].toString(), r[4].toString(), r[10].toString(), r[23].toString() }.join(
                    QLatin1Char(' '));
            }
            return out;
        };
        EXPECT_EQ(perSlip, summary(slipGroup));
        EXPECT_EQ(perKind, summary(kindGroup));
        EXPECT_EQ(perSlip, summary(slipGroup));
    }
}

// The file's lines go out in blocks and to the disk beside the caller's
// work: what was written is there whole once finished, and a file left
// while its sync runs (a run stopped before its commit) leaves nothing.
TEST(L030JournalFileTest, StartedFinishKeepsEveryLineOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("SIWAKE.TXT"));
    QByteArray all;
    for (int i = 0; i < 5000; ++i) // several blocks and a part of one
        all += QByteArray("\"") + QByteArray::number(i) + QByteArray("\",\"1\",\"2024/04/05\"\r\n");
    {
        TL030JournalFile left(target);
        ASSERT_TRUE(left.open());
        ASSERT_TRUE(left.write(all));
        ASSERT_TRUE(left.startFinish());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    TL030JournalFile file(target);
    ASSERT_TRUE(file.open());
    for (qsizetype at = 0; at < all.size(); at += 1000)
        ASSERT_TRUE(file.write(all.mid(at, 1000)));
    ASSERT_TRUE(file.startFinish());
    ASSERT_TRUE(file.finish());
    ASSERT_TRUE(file.publish());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(all == f.readAll());
}
