// The label logic on a real company database: the search conditions select
// exactly their records with bound values (and refuse what cannot be a
// condition), the cursor reads rows of both modes, marks stay with their
// records, shipped flags and log lines, the saved print condition, and the
// fields a label page gets (address cuts on character boundaries, label
// slots and the start position).
#include "LabelFixture.h"

#include "tests/support/FormCopies.h"
#include "tests/support/ListPages.h"
#include "tests/support/SalesClerk.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestApp.h"

#include "daily/D070/D070prn.h"
#include "daily/D070/D070proc.h"
#include "daily/SlipPrnPages.h"
#include "platform/db/DbTransaction.h"
#include "platform/managers/PrintJknBlob.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtSlipReader.h"

#include <QFile>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

namespace
{

class D070ProcTest : public LabelFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        LabelFixture::SetUp();
        if (HasFatalFailure())
            return;
        QString e;
        ASSERT_TRUE(m_proc.Init(e)) << e.toStdString();
    }

    // The keys a condition selects, in list order.
    QList<long> keys(int mode, const StD070KnskJkn &k, QString *error = nullptr)
    {
        TD070Selection sel;
        QString e;
        if (!m_proc.MakeWhere(mode, k, sel, e)) {
            if (error)
                *error = e;
            return { -1 };
        }
        EXPECT_FALSE(sel.where.contains(u'\'')) << "values are bound: " << sel.where.toStdString();
        EXPECT_TRUE(m_proc.SetAllMarks(sel, true, e)) << e.toStdString();
        QList<TD070RowData> rows;
        EXPECT_TRUE(m_proc.ReadMarkedRows(sel, rows, e)) << e.toStdString();
        QList<long> out;
        for (const TD070RowData &r : rows)
            out << r.Key(mode);
        return out;
    }

    // The list cursor over the records a condition selects in a mode.
    TD070VCsr *cursor(int mode, const StD070KnskJkn &k)
    {
        TD070Selection sel;
        QString e;
        EXPECT_TRUE(m_proc.MakeWhere(mode, k, sel, e)) << e.toStdString();
        TD070VCsr *c = m_proc.MakeVCsr(sel, e);
        EXPECT_NE(c, nullptr) << e.toStdString();
        return c;
    }

    TD070Proc m_proc;
};

struct WhereCase {
    const char *name;
    int mode;
    void (*change)(StD070KnskJkn &);
    QList<long> keys;
    const char *error;
};

TEST_F(D070ProcTest, ConditionsSelectExactlyTheirRecords)
{
    // clang-format off
    const WhereCase cases[] = {
        { "start values: today's slips not shipped", 1, [](StD070KnskJkn &) {}, { 21, 22, 25 }, "" },
        { "start values select every customer in mode 2", 2, [](StD070KnskJkn &) {}, { 1, 2, 3 }, "" },
        { "shipped ones of January", 1, [](StD070KnskJkn &k) {
              k.cHssZumiKb = "2"; k.cUrgDnpyDayFrom = "20250101"; k.cUrgDnpyDayTo = "20250131"; }, { 23 }, "" },
        { "every state of January", 1, [](StD070KnskJkn &k) {
              k.cHssZumiKb = "3"; k.cUrgDnpyDayFrom = "20250101"; k.cUrgDnpyDayTo = "20250131"; },
          { 21, 22, 23, 24, 25 }, "" },
        { "no date bound", 1, [](StD070KnskJkn &k) { k.cUrgDnpyDayFrom = k.cUrgDnpyDayTo = "0"; },
          { 21, 22, 24, 25 }, "" },
        { "slip numbers typed short", 1, [](StD070KnskJkn &k) {
              k.cUrgDnpyNoFrom = "22"; k.cUrgDnpyNoTo = "25"; }, { 22, 25 }, "" },
        { "planned shipping date", 1, [](StD070KnskJkn &k) {
              k.cHssYoteiDayFrom = "20250115"; k.cHssYoteiDayTo = "20250115"; }, { 25 }, "" },
        { "ship-to code", 1, [](StD070KnskJkn &k) { k.cHssskCdFrom = k.cHssskCdTo = "1"; }, { 21 }, "" },
        { "slip tag", 1, [](StD070KnskJkn &k) { k.cUrgFsn1 = "1"; }, { 21 }, "" },
        { "customer code with a quote, bound", 2, [](StD070KnskJkn &k) { k.cTkskCdFrom = k.cTkskCdTo = "A'01"; },
          { 3 }, "" },
        { "a code that tries to widen the condition finds nothing", 2, [](StD070KnskJkn &k) {
              k.cTkskCdFrom = "x' OR '1'='1"; }, {}, "" },
        { "closing group 31", 2, [](StD070KnskJkn &k) { k.cTkskShmCd = "31"; }, { 2 }, "" },
        { "a closing group the company does not have", 2, [](StD070KnskJkn &k) { k.cTkskShmCd = "-2"; }, { 3 }, "" },
        { "customers that take labels", 2, [](StD070KnskJkn &k) { k.iTkskNInt2Flg = 0; }, { 1, 3 }, "" },
        { "customers with a slip of tag 1", 2, [](StD070KnskJkn &k) { k.cUrgFsn1 = "1"; }, { 1 }, "" },
        { "customer tag", 1, [](StD070KnskJkn &k) { k.cTkskFsn1 = "2"; }, { 21, 25 }, "" },
        { "staff of the customer", 2, [](StD070KnskJkn &k) { k.cJshTntshCd = "1"; }, { 1, 2, 3 }, "" },
        { "billing customer range", 1, [](StD070KnskJkn &k) {
              k.cSkyTkskCdFrom = k.cSkyTkskCdTo = "2"; }, { 22 }, "" },
        { "reversed date range", 1, [](StD070KnskJkn &k) {
              k.cUrgDnpyDayFrom = "20250131"; k.cUrgDnpyDayTo = "20250101"; }, { -1 }, "D070E_RANGE_REVERSED" },
        { "reversed code range", 2, [](StD070KnskJkn &k) {
              k.cTkskCdFrom = "3"; k.cTkskCdTo = "1"; }, { -1 }, "D070E_RANGE_REVERSED" },
        { "a tag that is no number", 1, [](StD070KnskJkn &k) { k.cUrgFsn2 = "1 OR 1=1"; }, { -1 },
          "D070E_BAD_CONDITION" },
        { "an unknown shipped state", 1, [](StD070KnskJkn &k) { k.cHssZumiKb = "9"; }, { -1 }, "D070E_BAD_CONDITION" },
        { "a code longer than its kind", 1, [](StD070KnskJkn &k) { k.cTkskKb1Cd = "123456"; }, { -1 },
          "D070E_BAD_CODE" },
    };
    // clang-format on
    for (const WhereCase &c : cases) {
        SCOPED_TRACE(c.name);
        StD070KnskJkn k;
        m_proc.InitKnskJkn(k);
        c.change(k);
        QString error;
        EXPECT_EQ(keys(c.mode, k, &error), c.keys);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

TEST_F(D070ProcTest, TheCursorReadsTheRowsOfBothModes)
{
    StD070KnskJkn k;
    m_proc.InitKnskJkn(k);
    k.cHssZumiKb = QStringLiteral("3");
    k.cUrgDnpyDayFrom = QStringLiteral("20250101");
    k.cUrgDnpyDayTo = QStringLiteral("20250131");
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        TD070VCsr *c = cursor(mode, k);
        ASSERT_NE(c, nullptr);
        QString e;
        c->iVisibleRows = 2;
        ASSERT_TRUE(c->SetPos(0, e)) << e.toStdString();
        ASSERT_EQ(c->GetCount(), mode == 1 ? 5 : 3);
        const TD070RowData *r = c->RowAt(mode == 1 ? 2 : 0);
        ASSERT_NE(r, nullptr);
        if (mode == 1) {
            EXPECT_EQ(r->cRowUrgDnpyNo, QStringLiteral("000023"));
            EXPECT_EQ(r->cRowHssZumi, QStringLiteral("1"));
            EXPECT_EQ(r->cRowTkskCd, QStringLiteral("000001"));
            EXPECT_EQ(r->cRowTkskNm, QStringLiteral("山田商店"));
            EXPECT_EQ(r->cRowTntshNm, QStringLiteral("担当一"));
            EXPECT_EQ(r->cRowUrgEDPNo, QStringLiteral("23"));
            EXPECT_EQ(c->RowAt(0)->cRowHssskNm, QStringLiteral("山田商店 第二倉庫"));
            EXPECT_EQ(c->RowAt(0)->cRowHssskEDPNo, QStringLiteral("1"));
        } else {
            EXPECT_EQ(r->cRowTkskCd, QStringLiteral("000001"));
            EXPECT_EQ(r->cRowAddress1, QStringLiteral("東京都千代田区神田須田町1-5"));
            EXPECT_EQ(r->cRowAddress2, QStringLiteral("山田ビル2F"));
            EXPECT_EQ(r->cRowPostNo, QStringLiteral("101-0041"));
            EXPECT_EQ(r->cRowTelNo1, QStringLiteral("03-0000-0001"));
            EXPECT_EQ(r->cRowTkskEDPNo, QStringLiteral("1"));
            EXPECT_EQ(c->RowAt(2)->cRowTkskCd, QStringLiteral("A'01")) << "byte order: digits before letters";
        }
    }
}

// Both modes read every page through the index of their order (slip number,
// customer code): no page sorts every record the conditions select.
TEST_F(D070ProcTest, ListPagesWalkTheIndexOfTheListOrder)
{
    fdktest::AddListSlips(db(), 1200, 1001);
    StD070KnskJkn k;
    m_proc.InitKnskJkn(k);
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        TD070VCsr *c = cursor(mode, k);
        ASSERT_NE(c, nullptr);
        fdktest::ExpectPagesReadInOrder(db(), *c,
            mode == 1 ? QVariantList { QStringLiteral("100050"), 1500 }
                      : QVariantList { QStringLiteral("000002"), 2 });
    }
}

// Marks belong to records: a slip another user adds between two reads gets
// no mark and moves no mark onto another slip.
TEST_F(D070ProcTest, MarksStayWithTheirRecords)
{
    StD070KnskJkn k;
    m_proc.InitKnskJkn(k);
    TD070Selection sel;
    QString e;
    ASSERT_TRUE(m_proc.MakeWhere(1, k, sel, e));
    ASSERT_TRUE(m_proc.SetAllMarks(sel, true, e));
    TD070VCsr *c = m_proc.MakeVCsr(sel, e);
    ASSERT_NE(c, nullptr);
    c->iVisibleRows = 3;
    ASSERT_TRUE(c->SetPos(0, e));
    m_proc.SetMark(*c->RowAt(1), false); // 000022
    slip(20, 2, 20250110, 0); // sorts first
    QList<TD070RowData> rows;
    ASSERT_TRUE(m_proc.ReadMarkedRows(sel, rows, e));
    QStringList numbers;
    for (const TD070RowData &r : rows)
        numbers << r.cRowUrgDnpyNo;
    EXPECT_EQ(numbers, (QStringList { "000021", "000025" }));
    ASSERT_TRUE(m_proc.SetAllMarks(sel, false, e));
    EXPECT_FALSE(m_proc.IsAnyChecked());
}

// Another client's label run marks a slip shipped between a clerk's read
// and the clerk's save: the save goes through without a message, the mark
// stays and the clerk's buffer shows it.
TEST_F(D070ProcTest, AClerksSaveKeepsTheShippedMarkOfAnotherClientsRun)
{
    SalesClerk clerk;
    QString e;
    const qint64 edp = clerk.makeSlip(QStringLiteral("000001"), QStringLiteral("A0001"), &e);
    ASSERT_NE(edp, 0) << e.toStdString();
    ASSERT_TRUE(clerk.readBeforeRun(edp, [edp](QString *err) {
        TD070Proc proc;
        return proc.Init(*err) && proc.SetHssZumi(long(edp), *err);
    }));
    EXPECT_EQ(clerk.changeAndSave(QStringLiteral("5")), QString());
    EXPECT_EQ(shipped(int(edp)), 1);
    EXPECT_EQ(clerk.head(2006), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { edp }).toInt(), 5);
    clerk.call(6, 50);
}

TEST_F(D070ProcTest, ShippedFlagsAndLogLines)
{
    QString e;
    ASSERT_TRUE(m_proc.SetHssZumi(21, e)) << e.toStdString();
    EXPECT_EQ(shipped(21), 1);
    for (int other : { 22, 24, 25 })
        EXPECT_EQ(shipped(other), 0) << other;
    sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = 22"));
    sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = 22"));
    EXPECT_FALSE(m_proc.SetHssZumi(22, e));
    EXPECT_EQ(e, QStringLiteral("D070E_DNPY_DELETED"));
    ASSERT_TRUE(m_proc.OutHssLog({ 25, 21 }, e)) << e.toStdString();
    EXPECT_EQ(logTexts(),
        (QStringList { "伝票番号：000025 伝票日付：2025/01/10 得意先名：山田商店",
            "伝票番号：000021 伝票日付：2025/01/10 得意先名：山田商店" }));
}

// The saved print condition: every key round-trips; a condition that lacks
// keys gives their defaults, whatever the order of the keys it has.
TEST_F(D070ProcTest, SavedPrintConditionRoundTripsAndFillsMissingKeys)
{
    TD070Prn prn(&m_proc);
    StD070PrintInfo &info = prn.PrintInfo();
    info.cJknNm = QStringLiteral("月末の荷札");
    info.iOkrskIdx = 2;
    info.iOkrnsIdx = 1;
    info.iHssDayIdx = 2;
    info.iNiniHssDay = 20250131;
    info.iWrmnIdx = 3;
    info.iStartPosOn = 1;
    info.iStartPos = 5;
    info.iHssZumiMark = 1;
    prn.ReportInfo().lYoshikiNo = 700100;
    QString version, e;
    const QByteArray blob = prn.PackPrntJkn(version);
    EXPECT_EQ(version, QStringLiteral("1"));
    const StD070PrintInfo saved = info;
    TD070Prn back(&m_proc);
    ASSERT_TRUE(back.UnpackPrntJkn(blob, e)) << e.toStdString();
    EXPECT_EQ(back.PrintInfo(), saved);
    EXPECT_EQ(back.ReportInfo().lYoshikiNo, 700100);

    prtjkn::Writer w;
    w.addInt(QStringLiteral("印刷開始位置Num"), 7);
    w.addInt(QStringLiteral("ワレモノIndex"), 2);
    w.addText(QStringLiteral("条件名称"), QStringLiteral("一部"));
    TD070Prn partial(&m_proc);
    partial.PrintInfo().iOkrnsIdx = 0;
    ASSERT_TRUE(partial.UnpackPrntJkn(w.finish(), e)) << e.toStdString();
    EXPECT_EQ(partial.PrintInfo().iStartPos, 7);
    EXPECT_EQ(partial.PrintInfo().iWrmnIdx, 2);
    EXPECT_EQ(partial.PrintInfo().cJknNm, QStringLiteral("一部"));
    EXPECT_EQ(partial.PrintInfo().iOkrnsIdx, 3) << "a missing sender is no sender";
    EXPECT_EQ(partial.PrintInfo().iOkrskIdx, 1);
    EXPECT_EQ(partial.PrintInfo().iStartPosOn, 0);
    EXPECT_FALSE(partial.UnpackPrntJkn(QByteArray("\x05\x00\x00", 3), e)) << "a broken block is refused";
}

// A new window's settings: the condition saved last when it loads with a
// name, else the defaults (the shipped marking as the company allows it).
TEST_F(D070ProcTest, ANewWindowStartsWithTheConditionSavedLast)
{
    StD070PrintInfo defaults;
    defaults.iHssZumiMark = m_proc.ShippedMarkAllowed() ? 1 : 0;
    StD070PrintInfo saved;
    saved.cJknNm = QStringLiteral("毎週の荷札");
    saved.iOkrskIdx = 2;
    saved.iWrmnIdx = 3;
    saved.iStartPosOn = 1;
    saved.iStartPos = 4;
    saved.iHssZumiMark = 1 - defaults.iHssZumiMark;
    QByteArray full;
    {
        TD070Prn from(&m_proc);
        from.PrintInfo() = saved;
        from.ReportInfo().lYoshikiNo = 700200;
        QString version;
        full = from.PackPrntJkn(version);
    }
    prtjkn::Writer nameless;
    nameless.addInt(QStringLiteral("ワレモノIndex"), 2);
    struct Case {
        const char *what;
        QByteArray block; // empty: nothing saved
        StD070PrintInfo info;
        int32_t reportNo;
    };
    const Case cases[] = {
        { "nothing saved", QByteArray(), defaults, 0 },
        { "a whole condition", full, saved, 700200 },
        { "a broken block", QByteArray("\x05\x00\x00", 3), defaults, 0 },
        { "a condition without its name", nameless.finish(), defaults, 0 },
    };
    for (const Case &c : cases) {
        sql(QStringLiteral("DELETE FROM PrintJkn WHERE cDispID = 'D070'"));
        QString e;
        if (!c.block.isEmpty()) {
            ASSERT_TRUE(TConditionKeeper().SavePrntJkn(QStringLiteral("D070"), QStringLiteral("毎週の荷札"),
                c.block, long(c.block.size()), QStringLiteral("1"), e, true))
                << e.toStdString();
        }
        TD070Prn prn(&m_proc);
        prn.ReportInfo().lYoshikiNo = 1;
        prn.InitPrintInfo();
        EXPECT_EQ(prn.PrintInfo(), c.info) << c.what;
        EXPECT_EQ(prn.ReportInfo().lYoshikiNo, c.reportNo) << c.what;
    }
}

// The pages of a run as the engine asks for them: the fields of each page.
class D070PageTest : public D070ProcTest
{
protected:
    void SetUp() override
    {
        D070ProcTest::SetUp();
        if (HasFatalFailure())
            return;
        TNameMgr::Release();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
    }
    void TearDown() override
    {
        TNameMgr::Release();
        D070ProcTest::TearDown();
    }

    // Runs the marked rows of `sel` on form `code` to a PDF; the fields of
    // every page. onPage (when set) sees each page filled; the run's helper
    // stays for pages asked after the run.
    QList<QHash<QString, QString>> run(
        const QString &code, const TD070Selection &sel, TD070Prn &prn, QString &e)
    {
        m_helper = std::make_unique<TPrtHelper>();
        TPrtHelper &helper = *m_helper;
        TPipe pipe;
        QList<QHash<QString, QString>> pages;
        pipe.OnRequestNextData = [&](TPipe *, long page) {
            QString pageError;
            if (!prn.RequestNextData(page, pageError)) {
                e = pageError;
                helper.AbortJob(pageError);
            }
            if (onPage)
                onPage(page);
            pages.append(helper.PageFields());
        };
        QList<tagStREPORTINFO> list;
        long count = 0;
        helper.GetReportsInfoList(QStringLiteral("D070"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == code)
                prn.ReportInfo() = r;
        EXPECT_EQ(prn.ReportInfo().cYoshikiCd, code);
        helper.SetFileNamePDF(m_dir.filePath(QStringLiteral("labels.pdf")));
        if (!prn.InitPrtMgr(&helper, e) || !prn.Connect(&pipe, 0, e) || !prn.Start(sel, 3, e))
            return {};
        (void)helper.RunPendingJob();
        prn.Disconnect();
        return pages;
    }

    TD070Selection all(int mode)
    {
        StD070KnskJkn k;
        m_proc.InitKnskJkn(k);
        k.cHssZumiKb = QStringLiteral("3");
        k.cUrgDnpyDayFrom = QStringLiteral("20250101");
        k.cUrgDnpyDayTo = QStringLiteral("20250131");
        TD070Selection sel;
        QString e;
        EXPECT_TRUE(m_proc.MakeWhere(mode, k, sel, e));
        EXPECT_TRUE(m_proc.SetAllMarks(sel, true, e));
        return sel;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TPrtHelper> m_helper;
    std::function<void(long)> onPage;
};

// The shipping form joins the address lines and cuts them at 30 bytes, the
// name at 40, never inside a double-byte character: each piece starts right
// after the bytes the one before took.
TEST_F(D070PageTest, ShippingFormCutsOnCharacterBoundaries)
{
    sql(QStringLiteral("UPDATE Tksk SET cTkskNm = ? WHERE iTkskEDPNo = 1"),
        { QStringLiteral("株式会社山田商店ABCDEFGHIJKLM") + QStringLiteral("本店") });
    sql(QStringLiteral("UPDATE UrgDnpy SET cTkskNm = (SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = 1)"
                       " WHERE iTkskEDPNo = 1"));
    TD070Prn prn(&m_proc);
    QString e;
    TD070Selection sel = all(1);
    const QList<QHash<QString, QString>> pages = run(QStringLiteral("D070D00"), sel, prn, e);
    ASSERT_EQ(pages.size(), 5) << e.toStdString();
    const auto f = [&](int page, int group, int item) {
        return pages.at(page).value(prtfield::Id(1, 1, 0, group, item));
    };
    // 東京都千代田区神田須田町1-5 is 27 bytes; 山 ends at 29, 田 would end at 31.
    EXPECT_EQ(f(0, 1, 80043), QStringLiteral("東京都千代田区神田須田町1-5山"));
    EXPECT_EQ(f(0, 2, 80043), QStringLiteral("田ビル2F"));
    EXPECT_EQ(f(0, 3, 80043), QString());
    // A name of 33 bytes stays whole on the first line.
    EXPECT_EQ(f(0, 1, 80045), QStringLiteral("株式会社山田商店ABCDEFGHIJKLM本店"));
    EXPECT_EQ(f(0, 2, 80045), QString());
    EXPECT_EQ(f(0, 1, 80035), QStringLiteral("1"));
    EXPECT_EQ(f(0, 1, 80041), QStringLiteral("1")) << "seventh digit of 101-0041";
    EXPECT_EQ(f(0, 1, 80066), QString()) << "fragile not chosen";
    EXPECT_EQ(f(0, 1, 80071), QStringLiteral("商品21-1"));
    EXPECT_EQ(f(0, 1, 80072), QStringLiteral("3"));
    EXPECT_EQ(f(0, 1, 80083), QStringLiteral("000021"));
    EXPECT_EQ(prn.FilledSlips(), (QList<long> { 21, 22, 23, 24, 25 }));

    // A 41-byte name: its first 40 bytes (a character that would cross them goes to the second line).
    sql(QStringLiteral("UPDATE UrgDnpy SET cTkskNm = ? WHERE iUrgEDPNo = 21"),
        { QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM") + QStringLiteral("山田") });
    prn.PrintInfo().iWrmnIdx = 3;
    prn.PrintInfo().iOkrnsIdx = 0;
    prn.PrintInfo().cOkrnsNm1 = QStringLiteral("サンプル商事");
    const QList<QHash<QString, QString>> again = run(QStringLiteral("D070D00"), sel, prn, e);
    ASSERT_EQ(again.size(), 5) << e.toStdString();
    EXPECT_EQ(again.at(0).value(prtfield::Id(1, 1, 0, 1, 80045)),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM"));
    EXPECT_EQ(again.at(0).value(prtfield::Id(1, 1, 0, 2, 80045)), QStringLiteral("山田"));
    EXPECT_EQ(again.at(0).value(prtfield::Id(1, 1, 0, 1, 80066)), QStringLiteral("○"))
        << "slip 21 holds a fragile product";
    EXPECT_EQ(again.at(1).value(prtfield::Id(1, 1, 0, 1, 80066)), QString());
    EXPECT_EQ(again.at(0).value(prtfield::Id(1, 1, 0, 1, 80060)), QStringLiteral("サンプル商事"));
}

// A label sheet of 12: the marked customers fill the slots in list order;
// with start position 5 the first four slots of page 1 stay empty and page 2
// goes on where page 1 ended.
TEST_F(D070PageTest, LabelSheetSlotsFollowTheStartPosition)
{
    for (int i = 4; i <= 20; ++i)
        customer(i, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("顧客%1").arg(i),
            QStringLiteral("住所%1").arg(i), QString(), 20, 0, 0);
    TD070Selection sel = all(2); // 20 customers: 000001, 000002, 000004 .. 000020, then A'01
    QString e;
    TD070Prn prn(&m_proc);
    prn.PrintInfo().iDispMode = 2;
    prn.PrintInfo().iStartPosOn = 1;
    prn.PrintInfo().iStartPos = 5;
    const QList<QHash<QString, QString>> pages = run(QStringLiteral("D070A00"), sel, prn, e);
    ASSERT_EQ(pages.size(), 2) << e.toStdString() << " 8 + 12 + 0 labels";
    const auto code
        = [&](int page, int slot) { return pages.at(page).value(prtfield::Id(1, 2, slot, 1, 80091)); };
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_FALSE(pages.at(0).contains(prtfield::Id(1, 2, slot, 1, 80523))) << "blank slot " << slot;
    EXPECT_EQ(code(0, 5), QStringLiteral("000001"));
    EXPECT_EQ(code(0, 7), QStringLiteral("000004"));
    EXPECT_EQ(code(0, 12), QStringLiteral("000009"));
    EXPECT_EQ(code(1, 1), QStringLiteral("000010"));
    EXPECT_EQ(code(1, 12), QStringLiteral("A'01"));
    EXPECT_EQ(pages.at(1).value(prtfield::Id(1, 2, 11, 1, 80523)), QStringLiteral("顧客20　様"))
        << "the honorific follows the name";
    EXPECT_TRUE(prn.FilledSlips().isEmpty()) << "customers carry no slip";

    // No start position: 12 and 8.
    prn.PrintInfo().iStartPosOn = 0;
    const QList<QHash<QString, QString>> plain = run(QStringLiteral("D070A00"), sel, prn, e);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.at(0).value(prtfield::Id(1, 2, 1, 1, 80091)), QStringLiteral("000001"));
    EXPECT_EQ(plain.at(1).value(prtfield::Id(1, 2, 8, 1, 80091)), QStringLiteral("A'01"));
    EXPECT_FALSE(plain.at(1).contains(prtfield::Id(1, 2, 9, 1, 80523)));
}

// A run of more labels than a chunk holds: every label gets its own
// addressee and free text, in list order across the chunks; the run holds
// the rows of one chunk at most and reads them a few statements a chunk,
// not a statement a label; a page asked again (a preview that goes back)
// reads its chunk again, and a page of the chunk held reads nothing.
TEST_F(D070PageTest, ALongRunReadsItsLabelsAChunkAtATime)
{
    const int more = int(prtslips::kPerRead) + 100;
    {
        DbTransaction tx(db());
        for (int i = 4; i < 4 + more; ++i)
            customer(i, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("顧客%1").arg(i),
                QStringLiteral("住所%1").arg(i), QString(), 20, 0, 0);
        ASSERT_TRUE(tx.commit());
    }
    QList<int> order { 1, 2 }; // the customers in list order: by code, A'01 last
    for (int i = 4; i < 4 + more; ++i)
        order << i;
    order << 3;
    TD070Selection sel = all(2);
    TD070Prn prn(&m_proc);
    prn.PrintInfo().iDispMode = 2;
    prn.PrintInfo().iStartPosOn = 1;
    prn.PrintInfo().iStartPos = 5;
    qsizetype most = 0;
    onPage = [&](long) { most = std::max(most, prn.HeldRows()); };
    QString e;
    QList<QHash<QString, QString>> pages;
    const QStringList statements = fdktest::StatementsDuring(
        [&] { pages = run(QStringLiteral("D070A00"), sel, prn, e); }, { QStringLiteral("fdk.db.run") });
    const int lead = 4, perSheet = 12;
    ASSERT_EQ(pages.size(), (int(order.size()) + lead + perSheet - 1) / perSheet) << e.toStdString();
    const auto slotOf
        = [&](int n) { return std::make_pair((n + lead) / perSheet, (n + lead) % perSheet + 1); };
    QStringList wrong;
    for (int n = 0; n < order.size(); ++n) {
        const auto [page, slot] = slotOf(n);
        const QHash<QString, QString> &f = pages.at(page);
        const int edp = order.at(n);
        const QString name = f.value(prtfield::Id(1, 2, slot, 1, 80523));
        const QString text = f.value(prtfield::Id(1, 2, slot, 1, 80565));
        if (!name.startsWith(
                scalar(QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = ?"), { edp }).toString()
                + QStringLiteral("　"))
            || text != QStringLiteral("自由%1").arg(edp))
            wrong << QStringLiteral("%1: %2 %3").arg(edp).arg(name, text);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 5).join(u'\n').toStdString();
    EXPECT_EQ(pages.constLast().value(prtfield::Id(1, 2, slotOf(int(order.size()) - 1).second, 1, 80522)),
        QStringLiteral("北斗ビル10F"));
    EXPECT_GT(most, 0);
    EXPECT_LE(most, prtslips::kPerRead) << "one chunk of rows at most";
    EXPECT_EQ(prn.HeldRows(), 0) << "the last chunk is let go after its last page";
    EXPECT_LE(fdktest::ReadingFrom(statements, QStringLiteral("Tksk")), 8)
        << "a few statements a chunk: " << fdktest::ReadingFrom(statements, QStringLiteral("Tksk"));

    // Asked again after the run: page 1 reads its chunk again (and sees a
    // change made since), page 2 of the same chunk reads nothing, the last
    // page reads its own chunk.
    sql(QStringLiteral("UPDATE Tksk SET cAddress1 = '新住所' WHERE iTkskEDPNo = 1"));
    struct Again {
        long page;
        bool reads;
    };
    const long last = long(pages.size());
    for (const Again &a :
        { Again { 1, true }, Again { 2, false }, Again { last, true }, Again { 1, true } }) {
        SCOPED_TRACE(a.page);
        bool filled = false;
        const QStringList again = fdktest::StatementsDuring(
            [&] { filled = prn.RequestNextData(a.page, e); }, { QStringLiteral("fdk.db.run") });
        ASSERT_TRUE(filled) << e.toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(again, QStringLiteral("Tksk")) > 0, a.reads)
            << again.join(u'\n').toStdString();
        EXPECT_LE(prn.HeldRows(), prtslips::kPerRead);
        if (a.page == 1) {
            EXPECT_EQ(m_helper->PageFields().value(prtfield::Id(1, 2, lead + 1, 1, 80521)),
                QStringLiteral("新住所"));
        }
    }
}

// A label whose addressee cannot be read stops the run with the reason;
// nothing of it counts as filled.
TEST_F(D070PageTest, AnUnreadableAddresseeStopsTheRun)
{
    TD070Selection sel = all(1);
    sql(QStringLiteral("DELETE FROM Tksk WHERE iTkskEDPNo = 2"));
    TD070Prn prn(&m_proc);
    QString e;
    (void)run(QStringLiteral("D070B00"), sel, prn, e);
    EXPECT_TRUE(e.contains(QStringLiteral("みどり園芸"))) << e.toStdString();
    EXPECT_EQ(prn.FilledSlips(), (QList<long> { 21 })) << "the run stopped at slip 22";
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("labels.pdf"))));
}

// A run of more pages than a run can number is refused by its records'
// count, before any label is read; one page fewer starts and reads a
// label's chunk only when its page is asked for.
TEST_F(D070PageTest, ARunPastThePageLimitIsRefusedBeforeItsLabelsAreRead)
{
    // Customers 4 .. kMaxPages + 1 beside the three of the fixture: kMaxPages + 1 tags.
    sql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, cPostNo, cAddress1, cKsh, iJshTntshEDPNo) "
            "SELECT i, 'C' || i, '顧客' || i, '101-0041', '住所' || i, '様', 1 FROM n"),
        { int(slipprn::kMaxPages) + 1 });
    const auto start = [&](QString &e, long &pages) {
        TD070Selection sel = all(2);
        TD070Prn prn(&m_proc);
        prn.PrintInfo().iDispMode = 2;
        TPrtHelper helper;
        TPipe pipe;
        QList<tagStREPORTINFO> list;
        long count = 0;
        helper.GetReportsInfoList(QStringLiteral("D070"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == u"D070B00")
                prn.ReportInfo() = r;
        helper.SetFileNamePDF(m_dir.filePath(QStringLiteral("tags.pdf")));
        bool started = false;
        const QStringList reads = fdktest::StatementsDuring(
            [&] { started = prn.InitPrtMgr(&helper, e) && prn.Connect(&pipe, 0, e) && prn.Start(sel, 3, e); },
            { QStringLiteral("fdk.db.run") });
        pages = prn.PageCount();
        EXPECT_EQ(fdktest::ReadingFrom(reads, QStringLiteral("Tksk")), 0) << "no label read at the start";
        if (started) {
            // The last page reads its own chunk only.
            QString pageError;
            const QStringList last = fdktest::StatementsDuring(
                [&] { EXPECT_TRUE(prn.RequestNextData(pages, pageError)) << pageError.toStdString(); },
                { QStringLiteral("fdk.db.run") });
            EXPECT_EQ(fdktest::ReadingFrom(last, QStringLiteral("Tksk")), 2) << "its rows and customers";
            EXPECT_LE(prn.HeldRows(), prtslips::kPerRead);
        }
        prn.Disconnect();
        return started;
    };
    QString e;
    long pages = -1;
    EXPECT_FALSE(start(e, pages));
    EXPECT_EQ(e, slipprn::PageOverText());
    sql(QStringLiteral("DELETE FROM Tksk WHERE iTkskEDPNo = ?"), { int(slipprn::kMaxPages) + 1 });
    e.clear();
    EXPECT_TRUE(start(e, pages)) << e.toStdString();
    EXPECT_EQ(pages, slipprn::kMaxPages);
}

// What a run reads does not grow with its labels: every form reads the
// rows, addressees, slips and lines of its labels, and the print manager's
// blocks their customers, payers, staff and products, a chunk at a time,
// so a run of five more slips of five more customers and products runs as
// many statements.
TEST_F(D070PageTest, ARunsStatementsDoNotGrowWithItsLabels)
{
    struct Case {
        const char *code;
        int16_t mode;
        int16_t to; // 1 the customer, 2 the slip's ship-to
        int16_t sender; // 2 the customer sends to its ship-to
    };
    const Case cases[] = { { "D070A00", 1, 1, 3 }, { "D070B00", 1, 2, 0 }, { "D070C00", 2, 1, 3 },
        { "D070D00", 1, 1, 0 }, { "D070D00", 1, 2, 2 }, { "D070D00", 2, 1, 0 } };
    const auto statements = [&](const Case &c, int &pages) {
        TD070Selection sel = all(c.mode);
        TD070Prn prn(&m_proc);
        prn.PrintInfo().iDispMode = c.mode;
        prn.PrintInfo().iOkrskIdx = c.to;
        prn.PrintInfo().iOkrnsIdx = c.sender;
        prn.PrintInfo().iWrmnIdx = prn.PrintInfo().iNmmnIdx = 3;
        QString e;
        const QStringList run = fdktest::StatementsDuring(
            [&] { pages = int(this->run(QLatin1String(c.code), sel, prn, e).size()); },
            { QStringLiteral("fdk.db.run"), QStringLiteral("fdk.db.statements") });
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        return run;
    };
    // The labels of a case: a sheet holds them all.
    const auto pagesOf = [](const Case &c, int slips, int customers) {
        return c.code == std::string_view("D070A00") ? 1 : c.mode == 1 ? slips : customers;
    };
    // A first run also looks up the tables the engine has not met yet.
    for (const Case &c : cases) {
        int pages = 0;
        (void)statements(c, pages);
    }
    QList<QStringList> before;
    for (const Case &c : cases) {
        int pages = 0;
        before << statements(c, pages);
        EXPECT_EQ(pages, pagesOf(c, 5, 3)) << c.code;
    }
    // Customers 4 .. 8 with a slip each (the first to the ship-to), each its
    // own payer, and a product of its own on its first line.
    for (int edp = 4; edp <= 8; ++edp) {
        customer(edp, QStringLiteral("%1").arg(edp, 6, 10, QLatin1Char('0')),
            QStringLiteral("顧客%1").arg(edp), QStringLiteral("住所%1").arg(edp), QString(), 20, 0, 0);
        slip(edp + 22, edp, 20250110, 0, edp == 4 ? 1 : 0);
        sql(QStringLiteral("INSERT INTO Shhn (iShhnEDPNo, cShhnCd, cShhnNm) VALUES (?, ?, ?)"),
            { 900 + edp, QStringLiteral("P%1").arg(edp), QStringLiteral("商品%1").arg(edp) });
        sql(QStringLiteral("UPDATE UrgDnpyMs SET iShhnEDPNo = ? WHERE iUrgEDPNo = ? AND iUrgMsNo = 1"),
            { 900 + edp, edp + 22 });
    }
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(std::string(c.code) + " mode " + std::to_string(c.mode) + " to " + std::to_string(c.to));
        int pages = 0;
        const QStringList after = statements(c, pages);
        EXPECT_EQ(pages, pagesOf(c, 10, 8));
        EXPECT_EQ(after.size(), before.at(i).size()) << after.join(u'\n').toStdString();
    }
}

// Customers another user deletes or renames while the run goes on print as
// the run's list read them, those of a later chunk too; the run's reads are
// let go after its last page.
TEST_F(D070PageTest, CustomersChangedDuringTheRunPrintAsTheListReadThem)
{
    const int more = int(prtslips::kPerRead) + 100;
    {
        DbTransaction tx(db());
        for (int i = 4; i < 4 + more; ++i)
            customer(i, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("顧客%1").arg(i),
                QStringLiteral("住所%1").arg(i), QString(), 20, 0, 0);
        ASSERT_TRUE(tx.commit());
    }
    const int deleted = 4 + more - 2, renamed = 4 + more - 1;
    TD070Selection sel = all(2);
    TD070Prn prn(&m_proc);
    prn.PrintInfo().iDispMode = 2;
    bool changed = false;
    onPage = [&](long) {
        if (changed)
            return;
        changed = true;
        OnOtherConnection([&] {
            QSqlDatabase other = TDbRegistry::instance().current(nullptr);
            ASSERT_TRUE(fdktest::ExpectSql(other, QStringLiteral("DELETE FROM Tksk WHERE iTkskEDPNo = ?"), { deleted }));
            ASSERT_TRUE(fdktest::ExpectSql(other,
                QStringLiteral("UPDATE Tksk SET cTkskNm = '改名', cAddress1 = '新住所' WHERE iTkskEDPNo = ?"), { renamed }));
        });
    };
    QString e;
    const QList<QHash<QString, QString>> pages = run(QStringLiteral("D070A00"), sel, prn, e);
    ASSERT_FALSE(pages.isEmpty()) << e.toStdString();
    QStringList names;
    for (const QHash<QString, QString> &page : pages)
        for (int slot = 1; slot <= 12; ++slot)
            names << page.value(prtfield::Id(1, 2, slot, 1, 80523)).section(QStringLiteral("　"), 0, 0);
    EXPECT_TRUE(names.contains(QStringLiteral("顧客%1").arg(deleted)));
    EXPECT_TRUE(names.contains(QStringLiteral("顧客%1").arg(renamed)));
    EXPECT_FALSE(names.contains(QStringLiteral("改名")));
    EXPECT_FALSE(prn.HoldsReads());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = ?"), { deleted }).isValid());
}

// A page asked again after its record was deleted fails with the reason
// (its chunk is read again); the other pages still fill.
TEST_F(D070PageTest, APageWhoseRecordWasDeletedSinceFailsWithTheReason)
{
    struct Case {
        int mode;
        const char *remove;
        int pages;
        const char *error;
    };
    const Case cases[] = {
        { 1, "DELETE FROM UrgDnpy WHERE iUrgEDPNo = 22", 5, "D070E_DNPY_DELETED" },
        { 2, "DELETE FROM Tksk WHERE iTkskEDPNo = 2", 3, "D070E_TKSK_DELETED" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        TD070Selection sel = all(c.mode);
        TD070Prn prn(&m_proc);
        prn.PrintInfo().iDispMode = int16_t(c.mode);
        QString e;
        ASSERT_EQ(run(QStringLiteral("D070B00"), sel, prn, e).size(), c.pages) << e.toStdString();
        sql(QLatin1String(c.remove));
        EXPECT_FALSE(prn.RequestNextData(2, e)) << "the record of page 2 is gone";
        EXPECT_EQ(e, QLatin1String(c.error));
        e.clear();
        EXPECT_TRUE(prn.RequestNextData(1, e)) << e.toStdString();
        EXPECT_TRUE(prn.RequestNextData(3, e)) << e.toStdString();
    }
}

// The shipping form also carries the print manager's blocks (the own
// company, the slip's header and every line, or in customer mode the
// customer), the slip's 送料 line, and for a customer addressee the company
// accounts it pays to and its own items.
TEST_F(D070PageTest, ShippingFormCarriesBlocksAccountsAndOwnItems)
{
    sql(QStringLiteral("INSERT INTO JshKouza (iJshKouzaEDPNo, iJshKouzaCd, cKouzaNm, cKouzaNo) VALUES"
                       " (7, 91, 'みずほ本店', '1234567'), (8, 92, 'りそな新宿', '7654321')"));
    sql(QStringLiteral(
        "UPDATE Tksk SET iJshKouzaEDPNo1 = 7, iJshKouzaEDPNo2 = 8, cDkjKmkNaiyou1 = '冷蔵',"
        " cDkjKmkNaiyou10 = '十番目', iDkjKmkSch1 = 1234567, iDkjKmkSch5 = 5 WHERE iTkskEDPNo = 1"));
    sql(QStringLiteral(
        "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, iTaxRateKbCd,"
        " iTaxKb, mSry, mTnk, mKngk, cShhnNm) VALUES (21, 3, 6, 0, 4, 1, 1, 1880, 1880, '送料')"));
    StCMP company;
    ASSERT_EQ(TCmpMgr::Instance()->GetCmpData(company), 0);
    TD070Prn prn(&m_proc);
    QString e;
    TD070Selection sel = all(1);
    const QList<QHash<QString, QString>> pages = run(QStringLiteral("D070D00"), sel, prn, e);
    ASSERT_EQ(pages.size(), 5) << e.toStdString();
    const auto f = [&](int page, int section, int row, int group, int item) {
        return pages.at(page).value(prtfield::Id(1, section, row, group, item), QStringLiteral("(none)"));
    };
    EXPECT_EQ(f(0, 1, 0, 51, 3005), company.cAddress1.trimmed()) << "the company block";
    EXPECT_EQ(f(0, 1, 0, 53, 20001), QStringLiteral("000021")) << "the slip header";
    EXPECT_EQ(f(0, 1, 0, 53, 1010), QStringLiteral("担当一"));
    EXPECT_EQ(f(0, 1, 0, 55, 13007), QStringLiteral("東京都千代田区神田須田町1-5")) << "the payer's block";
    EXPECT_EQ(f(3, 1, 0, 55, 13008), QStringLiteral("北斗ビル10F")) << "slip 24's payer";
    EXPECT_EQ(f(0, 2, 1, 1, 1014), QStringLiteral("商品21-1")) << "every line of the slip";
    EXPECT_EQ(f(0, 2, 3, 1, 1014), QStringLiteral("送料"));
    EXPECT_EQ(f(0, 2, 4, 1, 1014), QStringLiteral("(none)"));
    EXPECT_EQ(f(0, 1, 0, 1, 80571), QStringLiteral("1,880")) << "the 送料 line's amount";
    EXPECT_EQ(f(0, 1, 0, 2, 80571), QStringLiteral("1880"));
    EXPECT_EQ(f(1, 1, 0, 1, 80571), QString()) << "slip 22 has no 送料 line";
    const QStringList accounts { f(0, 1, 0, 1, 80079), f(0, 1, 0, 1, 80080), f(0, 1, 0, 1, 80081),
        f(0, 1, 0, 1, 80082) };
    EXPECT_EQ(accounts, (QStringList { "みずほ本店", "1234567", "りそな新宿", "7654321" }));
    EXPECT_EQ(f(1, 1, 0, 1, 80079), QString()) << "customer 2 names no account";
    EXPECT_EQ(f(0, 1, 0, 1, 13041), QStringLiteral("冷蔵"));
    EXPECT_EQ(f(0, 1, 0, 1, 13050), QStringLiteral("十番目"));
    EXPECT_EQ(f(0, 1, 0, 1, 13051), QStringLiteral("1,234,567"));
    EXPECT_EQ(f(0, 1, 0, 1, 13055), QStringLiteral("5"));

    // Sent to the slip's ship-to: neither the customer's accounts nor its items.
    prn.PrintInfo().iOkrskIdx = 2;
    const QList<QHash<QString, QString>> shipTo = run(QStringLiteral("D070D00"), sel, prn, e);
    ASSERT_EQ(shipTo.size(), 5) << e.toStdString();
    EXPECT_FALSE(shipTo.at(0).contains(prtfield::Id(1, 1, 0, 1, 80079)));
    EXPECT_FALSE(shipTo.at(0).contains(prtfield::Id(1, 1, 0, 1, 13041)));

    // Customers: the customer's block instead of the slip's.
    TD070Selection customers = all(2);
    prn.PrintInfo().iDispMode = 2;
    prn.PrintInfo().iOkrskIdx = 1;
    const QList<QHash<QString, QString>> byCustomer = run(QStringLiteral("D070D00"), customers, prn, e);
    ASSERT_EQ(byCustomer.size(), 3) << e.toStdString() << " customers 000001, 000002, A'01";
    EXPECT_EQ(byCustomer.at(0).value(prtfield::Id(1, 1, 0, 54, 1042)), QStringLiteral("山田商店"));
    EXPECT_EQ(byCustomer.at(0).value(prtfield::Id(1, 1, 0, 52, 13007)),
        QStringLiteral("東京都千代田区神田須田町1-5"));
    EXPECT_FALSE(byCustomer.at(0).contains(prtfield::Id(1, 1, 0, 53, 20001)));
    EXPECT_FALSE(byCustomer.at(0).contains(prtfield::Id(1, 1, 0, 1, 80571)));
    EXPECT_EQ(byCustomer.at(0).value(prtfield::Id(1, 1, 0, 1, 80080)), QStringLiteral("1234567"));
}

// Every label form shows what its labels fill: for each item a form shows,
// every field group a page fills with a text is on the form. A single
// label's customer code goes to the group of its postal-code digits (07, or
// 00 without any), so the single-label forms carry the code in each.
TEST_F(D070PageTest, EveryLabelFormShowsTheGroupsItsLabelsFill)
{
    customer(4, QStringLiteral("000004"), QStringLiteral("郵便番号なし商会"), QStringLiteral("住所4"),
        QString(), 20, 0, 0);
    sql(QStringLiteral("UPDATE Tksk SET cPostNo = '' WHERE iTkskEDPNo = 4"));
    sql(QStringLiteral(
        "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, iTaxRateKbCd,"
        " iTaxKb, mSry, mTnk, mKngk, cShhnNm) VALUES (21, 3, 6, 0, 4, 1, 1, 1880, 1880, '送料')"));
    struct FormCase {
        const char *code;
        int mode;
        int sender;
    };
    // clang-format off
    const FormCase cases[] = {
        { "D070A00", 2, 3 },
        { "D070B00", 2, 0 }, { "D070B00", 1, 0 },
        { "D070C00", 2, 0 }, { "D070C00", 1, 3 },
        { "D070D00", 1, 0 }, { "D070D00", 2, 0 },
    };
    // clang-format on
    for (const FormCase &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " mode " + std::to_string(c.mode));
        const QString code = QString::fromLatin1(c.code);
        QString e;
        const auto form = prtform::Load(code, e);
        ASSERT_TRUE(form) << e.toStdString();
        // The fields of the form by identifier, and the items it shows by section.
        QSet<QString> shown;
        QSet<std::pair<int, int>> items;
        for (int part = 1; part <= form->partCount(); ++part)
            for (const prtform::Field &f : form->blocks.value(form->parts.at(part - 1).block).fields) {
                items.insert({ f.section, f.item });
                if (!f.detail)
                    shown.insert(prtfield::Id(part, f.section, f.row, f.group, f.item));
                for (int row = 1; f.detail && row <= form->lines; ++row)
                    shown.insert(prtfield::Id(part, f.section, row, f.group, f.item));
            }
        TD070Selection sel = all(c.mode);
        TD070Prn prn(&m_proc);
        prn.PrintInfo().iDispMode = int16_t(c.mode);
        prn.PrintInfo().iOkrnsIdx = int16_t(c.sender);
        const QList<QHash<QString, QString>> pages = run(code, sel, prn, e);
        ASSERT_FALSE(pages.isEmpty()) << e.toStdString();
        QStringList lost;
        for (const QHash<QString, QString> &page : pages)
            for (auto it = page.begin(); it != page.end(); ++it) {
                // F pp s rr gg iiiii
                const int section = it.key().mid(3, 1).toInt(), group = it.key().mid(6, 2).toInt();
                const int item = it.key().mid(8).toInt();
                // The shipping form's 送料 amount as read, beside its edited text;
                // the print manager's blocks (groups 51 and up) fill every
                // column of their record and the form shows those it wants.
                const bool raw = (item == 80571 && group == 2) || group >= 51;
                if (!it.value().isEmpty() && items.contains({ section, item }) && !raw
                    && !shown.contains(it.key()) && !lost.contains(it.key()))
                    lost << it.key();
            }
        EXPECT_TRUE(lost.isEmpty()) << lost.join(u' ').toStdString();
        if (code == u"D070B00" || code == u"D070C00") {
            QStringList codes;
            for (const QHash<QString, QString> &page : pages)
                for (int group : { 0, 7 })
                    if (page.contains(prtfield::Id(1, 1, 0, group, 80091)))
                        codes << QString::number(group) + u':'
                                + page.value(prtfield::Id(1, 1, 0, group, 80091));
            EXPECT_TRUE(codes.contains(QStringLiteral("7:000001"))) << codes.join(u' ').toStdString();
            if (c.mode == 2) {
                EXPECT_TRUE(codes.contains(QStringLiteral("0:000004"))) << codes.join(u' ').toStdString();
            }
        }
    }
}

// What a label form prints (a sheet of labels, a tag, a shipping form) is
// the family its file names, whatever its code says: a copy of a form under
// another code prints as the form it was copied from.
TEST(D070FormKind, TheFormFileDecidesNotItsCode)
{
    fdktest::EnsureApplication();
    fdktest::FormCopies forms;
    ASSERT_TRUE(forms.isValid());
    struct Case {
        const char *from, *as;
        bool family;
        char kind;
        int labels;
    };
    // clang-format off
    const Case cases[] = {
        {"D070A00", "D070X01", true,  'A', 12}, // a sheet under a code of no class
        {"D070B00", "D070A09", true,  'B', 1},  // a tag under a sheet's letter
        {"D070D00", "D070B09", true,  'D', 1},  // a shipping form under a tag's letter
        {"D070A00", "D070D09", false, 0,   1},  // no family: no label form
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.as);
        ASSERT_TRUE(forms.Copy(QLatin1String(c.from), QLatin1String(c.as), [&](QJsonObject &o) {
            if (!c.family)
                o.remove(QStringLiteral("family"));
        }));
        tagStREPORTINFO r;
        r.cYoshikiCd = QString::fromLatin1(c.as);
        r.sLineCount = 12;
        EXPECT_EQ(TD070Prn::ReportClass(r), c.kind);
        EXPECT_EQ(TD070Prn::LabelsPerSheet(r), c.labels);
    }
}

// The label forms a customer can be given, by number.
TEST_F(D070ProcTest, LabelFormsAreListedByNumber)
{
    QList<int> numbers;
    QStringList names;
    QString e;
    ASSERT_TRUE(m_proc.ReadReportList(numbers, names, e)) << e.toStdString();
    EXPECT_EQ(numbers, (QList<int> { 700100, 700200, 700300, 700400 }));
    EXPECT_EQ(names.size(), 4);
    // The customers given the shipping form, as a condition of each mode.
    sql(QStringLiteral("UPDATE Tksk SET iShtTkhbnSeal = 700400 WHERE iTkskEDPNo = 3"));
    StD070KnskJkn k;
    m_proc.InitKnskJkn(k);
    k.cHssZumiKb = QStringLiteral("3");
    k.cUrgDnpyDayFrom = QStringLiteral("20250101");
    k.cUrgDnpyDayTo = QStringLiteral("20250131");
    k.cShtTkhbnSeal = QStringLiteral("700400");
    EXPECT_EQ(keys(1, k), (QList<long> { 24 }));
    k.cShtTkhbnSeal = QStringLiteral("-1");
    k.cSkyShtTkhbnSeal = QStringLiteral("0");
    EXPECT_EQ(keys(1, k), (QList<long> { 21, 22, 23, 25 })) << "billing customers without a label form";
}

} // namespace
