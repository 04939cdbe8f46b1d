// The batch issue's logic: the selection of slips, the list cursor, the
// marks kept by slip, the issued flags and their cancellation.
#include "IssueFixture.h"

#include "tests/support/ListPages.h"
#include "tests/support/SalesClerk.h"

#include "daily/D060/D060proc.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace
{

QList<long> d060Edps(TD060VCsr *c)
{
    QList<long> out;
    if (!c)
        return out;
    QString e;
    c->iVisibleRows = 20;
    EXPECT_TRUE(c->SetPos(0, e)) << e.toStdString();
    for (int i = 0; i < c->GetCount(); ++i)
        if (TD060RowData *r = c->RowAt(i))
            out.append(r->UrgEDPNo.toLong());
    return out;
}

// A condition record with the defaults of 2025-01-10, then the case's changes.
struct SelCase {
    const char *name;
    int modeKind;
    void (*change)(StD060KnskJkn &);
    QList<long> slips;
};

void PrintTo(const SelCase &c, std::ostream *os)
{
    *os << c.name;
}

void wide(StD060KnskJkn &k)
{
    k.HkkJtKbn = QStringLiteral("3");
    k.UrgDnpyDayFrom = k.HssYoteiDayFrom = QStringLiteral("20250101");
    k.UrgDnpyDayTo = k.HssYoteiDayTo = QStringLiteral("20250131");
}

// clang-format off
const SelCase kSelCases[] = {
    { "DefaultsDeliveryNote", 1, [](StD060KnskJkn &) {}, { 11 } },
    { "AllStatesWideDates", 1, wide, { 11, 12, 16 } },
    { "IssuedOnly", 1, [](StD060KnskJkn &k) { wide(k); k.HkkJtKbn = QStringLiteral("2"); }, { 12 } },
    { "InvoiceDefaults", 2, [](StD060KnskJkn &) {}, { 13, 17 } },
    { "InvoiceAllStates", 4, wide, { 13, 14, 17 } },
    { "InvoiceIssued", 4, [](StD060KnskJkn &k) { wide(k); k.HkkJtKbn = QStringLiteral("2"); }, { 14 } },
    { "DeliveryNoteOfAdHocSlips", 3, [](StD060KnskJkn &k) { wide(k); k.HkkJtKbn = QStringLiteral("1"); }, { 13, 14, 17 } },
    { "CashSlips", 5, [](StD060KnskJkn &) {}, { 15 } },
    { "StaffRange", 1, [](StD060KnskJkn &k) { wide(k); k.JshTntshCdFrom = k.JshTntshCdTo = QStringLiteral("2"); }, { 16 } },
    { "SlipTag", 1, [](StD060KnskJkn &k) { wide(k); k.UrgFsn1 = QStringLiteral("3"); }, { 16 } },
    { "SlipNumberRange", 1, [](StD060KnskJkn &k) { wide(k); k.UrgDnpyNoFrom = QStringLiteral("12"); k.UrgDnpyNoTo = QStringLiteral("000016"); }, { 12, 16 } },
    { "CustomerOfSlipOnDeliverySide", 3, [](StD060KnskJkn &k) { wide(k); k.TkskCdFrom = QStringLiteral("000003"); }, { 17 } },
    { "BillingCustomerOnInvoiceSide", 4, [](StD060KnskJkn &k) { wide(k); k.TkskCdFrom = k.TkskCdTo = QStringLiteral("2"); }, { 13, 14, 17 } },
    { "CustomerTagDeliverySide", 1, [](StD060KnskJkn &k) { wide(k); k.TkskFsn1 = QStringLiteral("2"); }, { 11, 12, 16 } },
    { "CustomerTagInvoiceSide", 4, [](StD060KnskJkn &k) { wide(k); k.TkskFsn1 = QStringLiteral("2"); }, { } },
    { "NoDateBounds", 1, [](StD060KnskJkn &k) { k.UrgDnpyDayFrom = k.UrgDnpyDayTo = k.HssYoteiDayFrom = k.HssYoteiDayTo = QString(); }, { 11, 16 } },
    { "OneEndedDate", 1, [](StD060KnskJkn &k) { wide(k); k.UrgDnpyDayTo = QStringLiteral("0"); k.UrgDnpyDayFrom = QStringLiteral("20250111"); k.HssYoteiDayTo = QString(); }, { 12, 16 } },
    // A reversed range is searched as it is: nothing lies in it.
    { "SlipDatesReversed", 1, [](StD060KnskJkn &k) { wide(k); k.UrgDnpyDayFrom = QStringLiteral("20250131"); k.UrgDnpyDayTo = QStringLiteral("20250101"); }, { } },
    { "ShippingDatesReversed", 1, [](StD060KnskJkn &k) { wide(k); k.HssYoteiDayFrom = QStringLiteral("20250131"); k.HssYoteiDayTo = QStringLiteral("20250101"); }, { } },
    { "CustomerCodesReversed", 1, [](StD060KnskJkn &k) { wide(k); k.TkskCdFrom = QStringLiteral("3"); k.TkskCdTo = QStringLiteral("1"); }, { } },
    { "StaffCodesReversed", 1, [](StD060KnskJkn &k) { wide(k); k.JshTntshCdFrom = QStringLiteral("0002"); k.JshTntshCdTo = QStringLiteral("0001"); }, { } },
    { "QuoteInCodeIsAValue", 1, [](StD060KnskJkn &k) { wide(k); k.TkskCdFrom = QStringLiteral("' OR 1=1 --"); k.TkskCdTo = QStringLiteral("000001"); }, { 11, 12, 16 } },
};
// clang-format on

class D060Selection : public IssueFixture, public ::testing::WithParamInterface<SelCase>
{
};

TEST_P(D060Selection, ListsTheSlipsOfTheConditions)
{
    const SelCase &c = GetParam();
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    proc.SetToday(20250110);
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    c.change(k);
    TD060Selection sel;
    ASSERT_TRUE(proc.MakeWhere(c.modeKind, k, sel, e)) << e.toStdString();
    TD060VCsr *csr = proc.MakeVCsr(sel, c.modeKind, e);
    ASSERT_NE(csr, nullptr) << e.toStdString();
    EXPECT_EQ(csr->GetCount(), c.slips.size());
    EXPECT_EQ(d060Edps(csr), c.slips);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt(), 7);
}

INSTANTIATE_TEST_SUITE_P(Conditions, D060Selection, ::testing::ValuesIn(kSelCases),
    [](const ::testing::TestParamInfo<SelCase> &i) { return std::string(i.param.name); });

// A condition that cannot be built stops: it never becomes "every slip".
struct BadCase {
    const char *name;
    void (*change)(StD060KnskJkn &);
    const char *error;
};
// clang-format off
const BadCase kBadCases[] = {
    { "UnknownIssuedState", [](StD060KnskJkn &k) { k.HkkJtKbn = QStringLiteral("9"); }, "D060E_BAD_CONDITION" },
    { "StateNoNumber", [](StD060KnskJkn &k) { k.HkkJtKbn = QStringLiteral("x"); }, "D060E_BAD_CONDITION" },
    { "DateNoNumber", [](StD060KnskJkn &k) { k.UrgDnpyDayFrom = QStringLiteral("2025-01-01"); }, "D060E_BAD_CONDITION" },
    { "TagInjected", [](StD060KnskJkn &k) { k.UrgFsn1 = QStringLiteral("1 or 1=1"); }, "D060E_BAD_CONDITION" },
    { "StaffCodeTooLong", [](StD060KnskJkn &k) { k.JshTntshCdFrom = QStringLiteral("123456"); }, "D060E_BAD_CODE" },
};
// clang-format on

TEST_F(IssueFixture, ConditionsThatCannotBeBuiltSelectNothing)
{
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    proc.SetToday(20250110);
    for (const BadCase &c : kBadCases) {
        SCOPED_TRACE(c.name);
        StD060KnskJkn k;
        proc.SetDefaultKnskJkn(k);
        c.change(k);
        TD060Selection sel { QStringLiteral("kept"), {} };
        e.clear();
        EXPECT_FALSE(proc.MakeWhere(1, k, sel, e));
        EXPECT_EQ(e, QLatin1String(c.error));
        EXPECT_EQ(sel.where, QStringLiteral("kept"));
    }
}

TEST_F(IssueFixture, RowsCarryTheSlipAndTheFlagOfTheModesDocument)
{
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    wide(k);
    for (int kind : { 1, 4 }) {
        SCOPED_TRACE(kind);
        TD060Selection sel;
        ASSERT_TRUE(proc.MakeWhere(kind, k, sel, e)) << e.toStdString();
        TD060VCsr *csr = proc.MakeVCsr(sel, kind, e);
        ASSERT_NE(csr, nullptr) << e.toStdString();
        csr->iVisibleRows = 10;
        ASSERT_TRUE(csr->SetPos(0, e));
        const TD060RowData *r = csr->RowAt(1);
        ASSERT_NE(r, nullptr);
        if (kind == 1) {
            EXPECT_EQ(r->UrgDnpyNo, QStringLiteral("000012"));
            EXPECT_EQ(r->HkkZumi, QStringLiteral("1")) << "delivery note issued";
            EXPECT_EQ(r->TkskCd, QStringLiteral("000001"));
            EXPECT_EQ(r->JshTntshCd, QStringLiteral("0001"));
            EXPECT_EQ(r->TntshNm, QStringLiteral("担当一"));
            EXPECT_EQ(r->KoteiKbnNm, QStringLiteral("掛売"));
            EXPECT_EQ(r->TtlKngk, QStringLiteral("1320"));
            EXPECT_EQ(r->TaxTtl, QStringLiteral("120"));
            EXPECT_EQ(r->UrgDnpyDay, QStringLiteral("20250111"));
        } else {
            EXPECT_EQ(r->UrgDnpyNo, QStringLiteral("000014"));
            EXPECT_EQ(r->HkkZumi, QStringLiteral("1")) << "invoice issued";
        }
    }
}

// A long list read page by page (Page Down, Page Up, jumps): every row the
// cursor holds is the row of that place in the list read whole, with slip
// numbers shared by several slips across the page edges. A slip that leaves
// the list while it is open moves no row of a page read after it: the next
// page goes on from the last row held, the one before from the first.
TEST_F(IssueFixture, LongListPagesFollowTheRowsHeld)
{
    constexpr int kSlips = 1203;
    fdktest::AddListSlips(db(), kSlips, 1001);
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    wide(k);
    TD060Selection sel;
    ASSERT_TRUE(proc.MakeWhere(1, k, sel, e)) << e.toStdString();
    // The list as one statement reads it.
    QList<long> whole;
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT UrgDnpy.iUrgEDPNo FROM ") + TD060Proc::FromText()
            + QStringLiteral(" WHERE ") + sel.where + QStringLiteral(" ORDER BY UrgDnpy.cUrgDnpyNo")
            + SqlDialect::forConnection(db()).binaryCollation() + QStringLiteral(", UrgDnpy.iUrgEDPNo"));
        for (const QVariant &v : sel.values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next())
            whole << q.value(0).toLongLong();
    }
    ASSERT_EQ(whole.size(), kSlips + 3);
    TD060VCsr *csr = proc.MakeVCsr(sel, 1, e);
    ASSERT_NE(csr, nullptr) << e.toStdString();
    fdktest::ExpectPagesFollowTheRowsHeld<TD060RowData>(
        *csr, whole, [](const TD060RowData &r) { return r.UrgEDPNo.toLong(); },
        [this](const QList<long> &gone) {
            for (long edp : gone)
                sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = ?"), { qlonglong(edp) });
        });
}

// Each mode's list, under the conditions a window starts with and under
// wide ones, reads every page through the index of the slip-number order: a
// page at the end of a long list stops after its rows as one at its start
// does, and no page sorts every slip the conditions select.
TEST_F(IssueFixture, ListPagesWalkTheIndexOfTheListOrder)
{
    fdktest::AddListSlips(db(), 1200, 1001);
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    proc.SetToday(20250115);
    for (bool wideDates : { false, true }) {
        for (int modeKind = 1; modeKind <= 5; ++modeKind) {
            SCOPED_TRACE(testing::Message() << "mode " << modeKind << (wideDates ? ", wide" : ""));
            StD060KnskJkn k;
            proc.SetDefaultKnskJkn(k);
            if (wideDates)
                wide(k);
            TD060Selection sel;
            ASSERT_TRUE(proc.MakeWhere(modeKind, k, sel, e)) << e.toStdString();
            TD060VCsr *csr = proc.MakeVCsr(sel, modeKind, e);
            ASSERT_NE(csr, nullptr) << e.toStdString();
            fdktest::ExpectPagesReadInOrder(db(), *csr, { QStringLiteral("100050"), 1500 });
        }
    }
}

// Marks belong to slips: a slip another user adds before a marked row, or a
// re-read list, never moves a mark onto another slip.
TEST_F(IssueFixture, MarksStayWithTheirSlipsWhenTheListChanges)
{
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    wide(k);
    TD060Selection sel;
    ASSERT_TRUE(proc.MakeWhere(1, k, sel, e));
    TD060VCsr *csr = proc.MakeVCsr(sel, 1, e);
    ASSERT_NE(csr, nullptr);
    csr->iVisibleRows = 10;
    ASSERT_TRUE(csr->SetPos(0, e));
    proc.SetMark(*csr->RowAt(1), true); // 000012
    slip(5, 1, 1, 1, 20250110, 2); // "000005" sorts first
    csr = proc.MakeVCsr(sel, 1, e);
    ASSERT_NE(csr, nullptr);
    csr->iVisibleRows = 10;
    ASSERT_TRUE(csr->SetPos(0, e));
    ASSERT_EQ(csr->GetCount(), 4);
    EXPECT_FALSE(proc.GetMark(*csr->RowAt(1))) << "row 1 is now 000011";
    EXPECT_TRUE(proc.GetMark(*csr->RowAt(2)));
    ASSERT_EQ(proc.GetMarkedSlips().size(), 1);
    EXPECT_EQ(proc.GetMarkedSlips().first().edp, 12);

    ASSERT_TRUE(proc.SetAllMarks(sel, true, e)) << e.toStdString();
    QList<long> order;
    for (const TD060Slip &s : proc.GetMarkedSlips())
        order.append(s.edp);
    EXPECT_EQ(order, (QList<long> { 5, 11, 12, 16 })) << "list order";
    // A slip that left the selection loses its mark when the list is re-read.
    sql(QStringLiteral(
        "UPDATE UrgDnpy SET iUrgDnpyDay = 20240101, iHssYoteiDay = 20240101 WHERE iUrgEDPNo = 11"));
    ASSERT_TRUE(proc.KeepMarksIn(sel, e));
    EXPECT_FALSE(proc.GetMark(11));
    EXPECT_EQ(proc.GetMarkCount(), 3);
    ASSERT_TRUE(proc.SetAllMarks(sel, false, e));
    EXPECT_FALSE(proc.HasMark());
}

struct FlagCase {
    int kind;
    int slip;
    int nhnsh, skysh, skyDay, hss;
};

TEST_F(IssueFixture, IssueKindSetsItsFlags)
{
    // clang-format off
    const FlagCase cases[] = {
        { 1, 11, 1, 0, 0, 0 },
        { 3, 13, 1, 0, 0, 0 },
        { 5, 15, 1, 0, 0, 0 },
        { 2, 17, 1, 1, 20250110, 0 },
        { 4, 13, 0, 1, 20250110, 0 },
        { 4, 15, 0, 0, 0, 0 },       // a cash slip never gets the invoice flag
        { 11, 16, 1, 0, 0, 1 },      // also shipped
        { 14, 17, 0, 1, 20250110, 1 },
        { 10, 13, 0, 0, 0, 1 },      // shipped alone
        { 6, 11, 0, 0, 0, 0 },       // no flag of its own
    };
    // clang-format on
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " slip " << c.slip);
        fill();
        TD060Proc proc;
        QString e;
        ASSERT_TRUE(proc.Init(e)) << e.toStdString();
        proc.SetToday(20250110);
        ASSERT_TRUE(proc.SetHakkoZumi(c.kind, c.slip, e)) << e.toStdString();
        EXPECT_EQ(flag(c.slip, "iNhnshHkkZumi"), c.nhnsh);
        EXPECT_EQ(flag(c.slip, "iSkyshHkkZumi"), c.skysh);
        EXPECT_EQ(flag(c.slip, "iSkyshHkkDay"), c.skyDay);
        EXPECT_EQ(flag(c.slip, "iHssZumi"), c.hss);
        EXPECT_EQ(scalar(QStringLiteral("SELECT sum(iNhnshHkkZumi + iSkyshHkkZumi + iHssZumi) FROM UrgDnpy"
                                        " WHERE iUrgEDPNo <> ?"),
                      { c.slip })
                      .toInt(),
            2)
            << "no other slip changes";
    }
}

TEST_F(IssueFixture, IssuingADeletedSlipFailsAndNamesIt)
{
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = 11"));
    sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = 11"));
    // Every way in: a kind whose first write finds no row, and one that
    // writes only the invoice flag (which may rightly write no row).
    for (int kind : { 1, 4, 11, 14 }) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        e.clear();
        EXPECT_FALSE(proc.SetHakkoZumi(kind, 11, e));
        EXPECT_EQ(e, QStringLiteral("D060E_DNPY_DELETED"));
    }
    e.clear();
    EXPECT_FALSE(proc.SetHakkoZumi(0, 12, e)) << "no kind, nothing to do";
    EXPECT_EQ(flag(12, "iHssZumi"), 0);
}

TEST_F(IssueFixture, CancellationClearsTheModesFlagsOfTheMarkedSlipsOnly)
{
    struct Case {
        int mode;
        int nhnsh12, skysh14;
    };
    // A mode whose work code is outside 1 to 5 clears nothing.
    for (const Case &c : { Case { 1, 0, 1 }, Case { 2, 0, 0 }, Case { 4, 1, 0 }, Case { 0, 1, 1 },
             Case { 6, 1, 1 }, Case { -1, 1, 1 } }) {
        SCOPED_TRACE(c.mode);
        fill();
        sql(QStringLiteral("UPDATE UrgDnpy SET iNhnshHkkZumi = 1, iSkyshHkkZumi = 1, iSkyshHkkDay = 20250105"
                           " WHERE iUrgEDPNo IN (12, 14, 16)"));
        TD060Proc proc;
        QString e;
        ASSERT_TRUE(proc.Init(e)) << e.toStdString();
        QStringList missing;
        ASSERT_TRUE(proc.ResetIssued(c.mode,
            { { 12, QStringLiteral("000012") }, { 14, QStringLiteral("000014") },
                { 99, QStringLiteral("000099") } },
            missing, e))
            << e.toStdString();
        if (c.mode >= 1 && c.mode <= 5)
            EXPECT_EQ(missing, QStringList { QStringLiteral("000099") });
        else
            EXPECT_TRUE(missing.isEmpty());
        EXPECT_EQ(flag(12, "iNhnshHkkZumi"), c.nhnsh12);
        EXPECT_EQ(flag(14, "iSkyshHkkZumi"), c.skysh14);
        EXPECT_EQ(flag(14, "iSkyshHkkDay"), c.skysh14 ? 20250105 : 0);
        EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 1) << "not marked";
        EXPECT_EQ(flag(16, "iSkyshHkkZumi"), 1) << "not marked";
    }
}

} // namespace

namespace
{

// Refuses any update of slip 14, as a failing disk or a lock would.
void refuseUpdatesOf14(const std::function<void(const QString &)> &sql)
{
    if (fdktest::OnServer()) {
        sql(QStringLiteral("CREATE FUNCTION refuse_d060() RETURNS trigger AS $$ BEGIN"
                           " RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        sql(QStringLiteral("CREATE TRIGGER refuse14 BEFORE UPDATE ON UrgDnpy FOR EACH ROW"
                           " WHEN (OLD.iUrgEDPNo = 14) EXECUTE FUNCTION refuse_d060()"));
    } else {
        sql(QStringLiteral("CREATE TRIGGER refuse14 BEFORE UPDATE ON UrgDnpy WHEN OLD.iUrgEDPNo = 14"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
}

} // namespace

// A cancellation or an issue that fails part-way leaves every flag as it was.
TEST_F(IssueFixture, AFailedRunLeavesEveryFlagAsItWas)
{
    sql(QStringLiteral("UPDATE UrgDnpy SET iNhnshHkkZumi = 1, iSkyshHkkZumi = 1, iSkyshHkkDay = 20250105"));
    refuseUpdatesOf14([this](const QString &s) { sql(s); });
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    QStringList missing;
    EXPECT_FALSE(proc.ResetIssued(
        2, { { 12, QStringLiteral("000012") }, { 14, QStringLiteral("000014") } }, missing, e));
    EXPECT_FALSE(e.isEmpty());
    EXPECT_EQ(flag(12, "iNhnshHkkZumi"), 1) << "the slip before the failure is not cleared";
    EXPECT_EQ(flag(12, "iSkyshHkkZumi"), 1);
    // Issue kind 12: shipped, delivery note and invoice, all or nothing.
    sql(QStringLiteral(
        "UPDATE UrgDnpy SET iNhnshHkkZumi = 0, iSkyshHkkZumi = 0, iHssZumi = 0 WHERE iUrgEDPNo <> 14"));
    e.clear();
    EXPECT_FALSE(proc.SetHakkoZumi(12, 14, e));
    EXPECT_EQ(flag(14, "iHssZumi"), 0);
    EXPECT_EQ(flag(14, "iNhnshHkkZumi"), 1) << "as it was";
    // Kinds whose flags are one write on the slip's key: the failure is told.
    for (int kind : { 1, 11 }) {
        SCOPED_TRACE(kind);
        e.clear();
        EXPECT_FALSE(proc.SetHakkoZumi(kind, 14, e));
        EXPECT_FALSE(e.isEmpty());
        EXPECT_NE(e, QStringLiteral("D060E_DNPY_DELETED"));
        EXPECT_EQ(flag(14, "iHssZumi"), 0) << "as it was";
    }
}

// Inside a transaction of the caller's the flags are part of it (undone
// with it), and a slip that fails leaves the caller's transaction going.
TEST_F(IssueFixture, IssuingInsideACallersTransactionIsPartOfIt)
{
    refuseUpdatesOf14([this](const QString &s) { sql(s); });
    TD060Proc proc;
    QString e;
    ASSERT_TRUE(proc.Init(e)) << e.toStdString();
    proc.SetToday(20250110);
    QSqlDatabase db = TDbRegistry::instance().current(&e);
    for (int kind : { 1, 11, 2 }) {
        SCOPED_TRACE(kind);
        fill();
        {
            DbTransaction outer(db);
            ASSERT_TRUE(outer.isActive()) << outer.errorText().toStdString();
            EXPECT_FALSE(proc.SetHakkoZumi(kind, 14, e));
            ASSERT_TRUE(proc.SetHakkoZumi(kind, 13, e)) << e.toStdString();
            EXPECT_EQ(flag(13, "iNhnshHkkZumi"), 1) << "seen inside";
            outer.rollback();
        }
        EXPECT_EQ(flag(13, "iNhnshHkkZumi"), 0);
        EXPECT_EQ(flag(13, "iHssZumi"), 0);
        EXPECT_EQ(flag(13, "iSkyshHkkZumi"), 0);
    }
}

// Another client's batch issue, then its cancellation, between a clerk's
// read of the slip and the clerk's save: the save goes through without a
// message and keeps the marks as the run left them, and the clerk's buffer
// shows them.
TEST_F(IssueFixture, AClerksSaveKeepsTheMarksOfAnotherClientsRun)
{
    SalesClerk clerk;
    QString e;
    const qint64 edp = clerk.makeSlip(QStringLiteral("000001"), QStringLiteral("A0001"), &e);
    ASSERT_NE(edp, 0) << e.toStdString();
    struct Step {
        const char *name;
        std::function<bool(TD060Proc &, QString &)> run;
        const char *shipped, *delivery, *invoice, *day;
    };
    const Step steps[] = {
        { "issue, shipped too", [edp](TD060Proc &p, QString &err) { return p.SetHakkoZumi(12, edp, err); },
            "1", "1", "1", "20250110" },
        { "cancellation",
            [edp](TD060Proc &p, QString &err) {
                QStringList missing;
                return p.ResetIssued(2, { { edp, QStringLiteral("x") } }, missing, err) && missing.isEmpty();
            },
            "1", "0", "0", "0" },
    };
    int qty = 3;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(clerk.readBeforeRun(edp, [&s](QString *err) {
            TD060Proc proc;
            proc.SetToday(20250110);
            return proc.Init(*err) && s.run(proc, *err);
        }));
        EXPECT_EQ(clerk.changeAndSave(QString::number(++qty)), QString());
        EXPECT_EQ(flag(int(edp), "iHssZumi"), QString::fromLatin1(s.shipped).toInt());
        EXPECT_EQ(flag(int(edp), "iNhnshHkkZumi"), QString::fromLatin1(s.delivery).toInt());
        EXPECT_EQ(flag(int(edp), "iSkyshHkkZumi"), QString::fromLatin1(s.invoice).toInt());
        EXPECT_EQ(flag(int(edp), "iSkyshHkkDay"), QString::fromLatin1(s.day).toInt());
        EXPECT_EQ(clerk.head(2006), QLatin1String(s.shipped));
        EXPECT_EQ(clerk.head(20011), QLatin1String(s.delivery));
        EXPECT_EQ(clerk.head(20009), QLatin1String(s.invoice));
        EXPECT_EQ(clerk.head(2009), QString::fromLatin1(s.day) == u"0" ? QString() : QLatin1String(s.day));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { edp }).toInt(), qty);
    clerk.call(6, 50);
}
