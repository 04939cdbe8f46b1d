// Copies from other slips into the sales slip on the sample company: another
// sales slip, an estimate, an order and the purchase slips, step by step as
// the window runs them, then saved as a slip of its own; the copy tables.

#include "tests/daily/D040/SlipProcTyping.h"

#include "daily/D040/D040proc.h"
#include "daily/SlipCopy.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/msg/TMsgCatalogue.h"

#include <QSet>
#include <QSqlRecord>

#include <functional>
#include <memory>

namespace
{

using sliptyping::Commit;
using sliptyping::Head;
using sliptyping::Item;
using sliptyping::Line;
using sliptyping::TypeSlip;

// Each helper leaves the inherited proc alone: savedSlip types its source in an instance of its
// own, stored reads the tables directly, and run drives whatever copy it is handed. A test can
// therefore compare its target slip before and after a copy without the helpers having touched it.
class D040CopyTest : public D040ProcEnv
{
protected:
    // A saved sales slip to copy from: its EDP number.
    long savedSlip(const QList<Item> &header, const QList<QList<Item>> &lines)
    {
        // The source is typed and saved through a second instance, so the slip being copied into
        // does not start with the source's values in its buffer. The checks are EXPECT because
        // gtest's ASSERT needs a void function; after a failure the caller still gets a number and
        // goes on.
        auto p = makeProc();
        EXPECT_EQ(TypeSlip(*p, header, lines), QString());
        EXPECT_EQ(sliptyping::Save(*p, true), QString());
        // Item -1 holds the EDP number, which becomes a real key with the save. On a slip not yet
        // saved it reads "-1", so it must be read after Save.
        return Head(*p, -1).toLong();
    }

    // Every stored value of a slip, header and lines, as text.
    QStringList stored(long edp)
    {
        // Header and line values go into one flat list, so two snapshots are equal only if the
        // number of rows, their order and each column's text agree. A NULL and an empty string
        // both come out as empty text and count as equal.
        QStringList out;
        // Line rows are sorted by their number because SQL promises no order without it, and the
        // snapshots are compared position by position.
        for (const char *sql : { "SELECT * FROM UrgDnpy WHERE iUrgEDPNo = ?",
                 "SELECT * FROM UrgDnpyMs WHERE iUrgEDPNo = ? ORDER BY iUrgMsNo" }) {
            QSqlQuery q(db());
            q.prepare(QString::fromLatin1(sql));
            q.addBindValue(qlonglong(edp));
            EXPECT_TRUE(q.exec());
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    out.append(q.value(i).toString());
            }
        }
        return out;
    }

    // Runs a copy as the window does: after a stop the operator goes on
    // (the sales-slip copy then confirmed), while the step is below the limit.
    template <class F> int run(F copy, int limit, QStringList *messages)
    {
        // The copy gets back the step it last returned, starting from 0. 0 means finished; a step
        // at or above limit is a stop the operator cannot pass. Both end the loop at once without
        // recording err, so messages holds just the stops that were continued.
        int step = 0;
        bool confirmed = false;
        // Eight calls bound the loop, so a copy that keeps stopping at the same step ends with -1
        // instead of hanging the test.
        for (int i = 0; i < 8; ++i) {
            QString err;
            step = copy(step, confirmed, err);
            if (step == 0 || step >= limit)
                return step;
            messages->append(err);
            // The first call runs unconfirmed and later ones confirmed, as if the operator had
            // answered the message. A copy without a confirmation argument ignores the flag and
            // relies on the step alone.
            confirmed = true;
        }
        return -1;
    }
};

} // namespace

// --- another sales slip

TEST_F(D040CopyTest, SalesSlipCopiedIntoANewSlipAndSavedAsItsOwn)
{
    // The source has a date of its own, a memo, two goods lines and a comment line between them,
    // so the checks can tell what is carried over from what the new slip keeps, and can see that
    // the line order survives.
    const long source = savedSlip({ { 1041, "000001" }, { 20002, "20240425" }, { 20013, "至急配送" } },
        { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" }, { 20015, "箱入り" } },
            { { 20014, "8" }, { 20015, "記事の行" } },
            { { 20014, "1" }, { 1013, "A0003" }, { 1087, "3" } } });
    // Taken before the copy and compared after the save, so a change to any column of the source,
    // header or line, would show.
    const QStringList before = stored(source);
    ASSERT_FALSE(before.isEmpty());

    TD040Proc &p = *proc;
    QString err;
    ASSERT_EQ(p.NewDnpy(err), 1);
    // The offered number is noted before the copy, since afterwards it could no longer be told
    // from one the copy had put there.
    const QString offered = Head(p, 20001);
    // The first argument picks the extent: 0 takes header and lines, 1 the lines alone. The last
    // two are the step to start from and whether warnings are confirmed. A result of 0 means the
    // copy ran to its end.
    ASSERT_EQ(p.CopyFromUrgDnpy(0, source, 1, err, 0, false), 0) << err.toStdString();
    EXPECT_EQ(err, QString());

    EXPECT_EQ(Head(p, 1041), QStringLiteral("000001"));
    EXPECT_EQ(Head(p, 1042), QStringLiteral("株式会社山田商店"));
    EXPECT_EQ(Head(p, 1187), QStringLiteral("000001"));
    EXPECT_EQ(Head(p, 20003), QStringLiteral("2"));
    EXPECT_EQ(Head(p, 20013), QStringLiteral("至急配送"));
    // The slip keeps its own number and date; the billing day follows the date.
    EXPECT_EQ(Head(p, 20001), offered);
    EXPECT_EQ(Head(p, 20002), QString::number(kToday));
    EXPECT_EQ(Head(p, 2008), QStringLiteral("20240420"));
    EXPECT_EQ(Head(p, -1), QStringLiteral("-1")); // still a new slip

    // Lines as the source had them, the derived items worked out again.
    EXPECT_EQ(Head(p, 2036), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 0, 20052), QStringLiteral("1"));
    EXPECT_EQ(Line(p, 0, 1013), QStringLiteral("B0001"));
    EXPECT_EQ(Line(p, 0, 1032), QStringLiteral("001"));
    EXPECT_EQ(Line(p, 0, 20015), QStringLiteral("箱入り"));
    EXPECT_EQ(Line(p, 0, 2026), QStringLiteral("2400"));
    EXPECT_EQ(Line(p, 0, 2031), QStringLiteral("900"));
    EXPECT_EQ(Line(p, 1, 20014), QStringLiteral("8"));
    EXPECT_EQ(Line(p, 1, 20015), QStringLiteral("記事の行"));
    EXPECT_EQ(Line(p, 2, 2026), QStringLiteral("1440"));
    // The totals must be the sum of the copied lines: 2400 + 1440 = 3840, tax 384, together 4224.
    // The profit of 1590 is the first line's 900 plus 690 from the third; the comment line adds
    // nothing.
    EXPECT_EQ(Head(p, 2019), QStringLiteral("3840"));
    EXPECT_EQ(Head(p, 2016), QStringLiteral("384"));
    EXPECT_EQ(Head(p, 2022), QStringLiteral("4224"));
    EXPECT_EQ(Head(p, 2028), QStringLiteral("1590"));

    // Saved as a slip of its own; the source stays as it was.
    ASSERT_EQ(sliptyping::Save(p, true), QString());
    // Saving replaces the "-1" with a new key. If the copy had carried the source's key along, the
    // save could overwrite the source instead of adding a slip.
    EXPECT_NE(Head(p, -1).toLong(), source);
    EXPECT_EQ(Head(p, 20001), QStringLiteral("000002"));
    // Two slips of three lines each, the comment line counted as a row like the others, make six
    // line rows.
    EXPECT_EQ(count("UrgDnpy"), 2);
    EXPECT_EQ(count("UrgDnpyMs"), 6);
    EXPECT_EQ(stored(source), before);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT mTtlKngk FROM UrgDnpy WHERE iUrgEDPNo = ?"), { Head(p, -1) }).toInt(),
        4224);
}

TEST_F(D040CopyTest, CashSlipAndLinesOnly)
{
    const long cash
        = savedSlip({ { 1041, "000008" } }, { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "2" } } });
    // Confirms that customer 000008 really gives a slip of kind 1; the checks on the copied kind
    // below would mean nothing otherwise.
    ASSERT_EQ(
        scalar(QStringLiteral("SELECT iUrgDnpyKb FROM UrgDnpy WHERE iUrgEDPNo = ?"), { qlonglong(cash) })
            .toInt(),
        1);

    // Header and lines: a cash slip has no billing or collection day.
    TD040Proc &p = *proc;
    // Customer 000001 is entered first so that the billing day is filled. The copy then has to
    // clear it, which an already empty slip could not show.
    ASSERT_EQ(TypeSlip(p, { { 1041, "000001" } }, {}), QString());
    ASSERT_FALSE(Head(p, 2008).isEmpty());
    QString err;
    ASSERT_EQ(p.CopyFromUrgDnpy(0, cash, 1, err, 0, false), 0) << err.toStdString();
    EXPECT_EQ(Head(p, 1041), QStringLiteral("000008"));
    EXPECT_EQ(Head(p, 20003), QStringLiteral("1"));
    EXPECT_EQ(Head(p, 2008), QString());
    EXPECT_EQ(Head(p, 20010), QString());
    EXPECT_EQ(Line(p, 0, 1087), QStringLiteral("2"));

    // Lines only: the header stays the slip's own, the transaction kind is the source's.
    auto q = makeProc();
    // Two lines are typed where the source has one. After the copy the first must be replaced and
    // the second emptied, with the line count down to 1, so nothing of the old slip is left behind
    // the copied lines.
    ASSERT_EQ(
        TypeSlip(*q, { { 1041, "000003" }, { 20013, "自分の摘要" } },
            { { { 20014, "1" }, { 1013, "A0001" }, { 1087, "9" } }, { { 20014, "1" }, { 1013, "A0002" } } }),
        QString());
    ASSERT_EQ(q->CopyFromUrgDnpy(1, cash, 1, err, 0, false), 0) << err.toStdString();
    EXPECT_EQ(Head(*q, 1041), QStringLiteral("000003"));
    EXPECT_EQ(Head(*q, 20013), QStringLiteral("自分の摘要"));
    EXPECT_EQ(Head(*q, 20003), QStringLiteral("1"));
    EXPECT_EQ(Head(*q, 2036), QStringLiteral("1"));
    EXPECT_EQ(Line(*q, 0, 1013), QStringLiteral("B0001"));
    EXPECT_EQ(Line(*q, 1, 1013), QString());
    EXPECT_EQ(Line(*q, 1, 20014), QString());
}

TEST_F(D040CopyTest, SalesSlipWarningsStopUntilConfirmedErrorsAlways)
{
    const long source
        = savedSlip({ { 1041, "000003" } }, { { { 20014, "1" }, { 1013, "A0001" }, { 1087, "5" } } });
    // The customer is flagged after the source has been saved, so the copy is the first operation
    // to meet the warning.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTrhkChuiKb = 1 WHERE cTkskCd = '000003'")));

    TD040Proc &p = *proc;
    QString err;
    ASSERT_EQ(p.NewDnpy(err), 1);
    // The returned 2 is also the step to resume from, and the next calls pass it back. Resuming is
    // not itself a confirmation: step 2 with false stops again, step 2 with true finishes and
    // clears err.
    EXPECT_EQ(p.CopyFromUrgDnpy(0, source, 1, err, 0, false), 2);
    EXPECT_EQ(err, QStringLiteral("0-15-Z303W_BLACK_WARNING"));
    // Going on without the confirmation stops at the same warning.
    EXPECT_EQ(p.CopyFromUrgDnpy(0, source, 1, err, 2, false), 2);
    EXPECT_EQ(err, QStringLiteral("0-15-Z303W_BLACK_WARNING"));
    EXPECT_EQ(p.CopyFromUrgDnpy(0, source, 1, err, 2, true), 0);
    EXPECT_EQ(err, QString());
    EXPECT_EQ(Line(p, 0, 1087), QStringLiteral("5"));
    EXPECT_EQ(Line(p, 0, 2026), QStringLiteral("600"));

    // An error stops the copy even when confirmed.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iUrgDnpyKb = 7")));
    auto q = makeProc();
    ASSERT_EQ(q->NewDnpy(err), 1);
    // The copy is confirmed from its first call and still returns 2, the same value as for the
    // warning. A caller can tell the two apart by the message in err, not by the result.
    EXPECT_EQ(q->CopyFromUrgDnpy(0, source, 1, err, 0, true), 2);
    EXPECT_EQ(err, QStringLiteral("0-4-Z303E_KUBUN_INVALID"));
}

TEST_F(D040CopyTest, UnreadableSourceLeavesTheSlipAlone)
{
    TD040Proc &p = *proc;
    // The slip is filled first, so that a copy which clears or overwrites the buffer before it has
    // read its source would be noticed.
    ASSERT_EQ(TypeSlip(p, { { 1041, "000001" } }, { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } } }),
        QString());
    const QStringList before = p.WorkBuffer();
    // The lambdas all work on the same p and are checked against one snapshot, so a trace left by
    // one copy would also fail the cases after it.
    struct Case {
        const char *name;
        std::function<int(QString &)> copy;
    };
    const Case cases[] = {
        { "sales slip", [&](QString &e) { return p.CopyFromUrgDnpy(0, 42, 1, e, 0, true); } },
        { "estimate", [&](QString &e) { return p.CopyFromMtsmr(0, 42, 1, e, 0); } },
        { "order", [&](QString &e) { return p.CopyFromJchDnpy(0, 42, 1, e, 0); } },
        { "purchase order", [&](QString &e) { return p.CopyFromHtchDnpy(0, 42, 1, e, 0); } },
        { "purchase slip", [&](QString &e) { return p.CopyFromShirDnpy(0, 42, 1, e, 0); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        // No table has a slip with key 42, so each copy stops at step 1 with the read error. The
        // sales-slip case passes true as confirmation, which must not carry it past a failed read.
        EXPECT_EQ(c.copy(err), 1);
        EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
        EXPECT_EQ(p.WorkBuffer(), before);
    }
}

// --- an estimate

// An estimate of the branch office billed through its head office, with a
// heading line that is the estimate's own, a discount and a comment; the
// memo is 31 bytes, one more than the slip's memo holds, and its 30th byte
// is the first of a character.
class D040EstimateCopyTest : public D040CopyTest
{
protected:
    void SetUp() override
    {
        // The base environment has to be set up first, because the inserts below need its
        // database.
        D040CopyTest::SetUp();
        // The memo is one single-byte letter and fifteen two-byte characters, 1 + 30 = 31 bytes.
        // Customer and delivery names are worded for this estimate, so the test can see that they
        // come from here and not from the masters.
        ASSERT_TRUE(exec(
            QStringLiteral(
                "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, "
                "iHssskEDPNo, cHssskNm, cTky, iMstKbnEDPNo, iMsGyouSu) VALUES (7, '000012', NULL, 4, "
                "'北斗電機 京都営業所 御中', 2, 2, '滋賀工場 資材課', ?, 2, 4)"),
            { QStringLiteral("a") + QString(15, QChar(0x3042)) }));
        // Estimate line kinds are numbered differently from those of a sales slip. In the tests 1
        // stays 1, discount 2 becomes 3, comment 7 becomes 8, and heading 9 has no counterpart and
        // is dropped, so four lines turn into three.
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cShhnNm, iHnbIriSu, mSry, "
            "cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, iKaniTaxJgyKb, cBikou, mKngk) VALUES "
            "(7, 1, 1, 6, '電卓 12桁', 1, 2, '台', 2000, 1500, 4, 1, 2, '特価', 4000), "
            "(7, 2, 9, 0, '事務用品', 0, 0, '', 0, 0, 0, 0, 0, '', 0), "
            "(7, 3, 2, 0, '値引', 0, 0, '', 0, 0, 4, 1, 0, '', -500), "
            "(7, 4, 7, 0, '', 0, 0, '', 0, 0, 0, 0, 0, '納期は別途', 0)")));
    }
};

TEST_F(D040EstimateCopyTest, HeaderAndLinesOfTheEstimate)
{
    TD040Proc &p = *proc;
    QString err;
    ASSERT_EQ(p.NewDnpy(err), 1);
    // The estimate has no transaction kind to give, so the one the new slip started with is noted
    // and must still be there after the copy.
    const QString kind = Head(p, 20003);
    ASSERT_EQ(p.CopyFromMtsmr(0, 7, 1, err, 0), 0) << err.toStdString();

    EXPECT_EQ(Head(p, 1041), QStringLiteral("000004"));
    EXPECT_EQ(Head(p, 1042), QStringLiteral("北斗電機 京都営業所 御中"));
    // Billed through the head office, as the customer master says.
    EXPECT_EQ(Head(p, 1187), QStringLiteral("000003"));
    EXPECT_EQ(Head(p, 1188), QStringLiteral("株式会社北斗電機"));
    EXPECT_EQ(Head(p, 1062), QStringLiteral("000002"));
    EXPECT_EQ(Head(p, 1063), QStringLiteral("滋賀工場 資材課"));
    EXPECT_EQ(Head(p, 1009), QStringLiteral("0002"));
    EXPECT_EQ(Head(p, 2032), QStringLiteral("0002"));
    EXPECT_EQ(Head(p, 20003), kind);
    // 30 bytes would end inside a character: 29 are taken.
    EXPECT_EQ(Head(p, 20013), QStringLiteral("a") + QString(14, QChar(0x3042)));

    // The heading is left out, the kinds are the sales kinds of the same work.
    EXPECT_EQ(Head(p, 2036), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 0, 20014), QStringLiteral("1"));
    EXPECT_EQ(Line(p, 0, 1013), QStringLiteral("B0001"));
    EXPECT_EQ(Line(p, 0, 1087), QStringLiteral("2"));
    EXPECT_EQ(Line(p, 0, 1088), QStringLiteral("2000"));
    EXPECT_EQ(Line(p, 0, 2003), QStringLiteral("2"));
    EXPECT_EQ(Line(p, 0, 20015), QStringLiteral("特価"));
    // Estimate lines have no warehouse, so the item stays empty rather than getting a default.
    EXPECT_EQ(Line(p, 0, 1032), QString());
    // 2 × 2000 = 4000, tax 400, and profit 4000 − 2 × 1500 = 1000 from the estimate's own cost
    // price.
    EXPECT_EQ(Line(p, 0, 2026), QStringLiteral("4000"));
    EXPECT_EQ(Line(p, 0, 2023), QStringLiteral("400"));
    EXPECT_EQ(Line(p, 0, 2031), QStringLiteral("1000"));
    EXPECT_EQ(Line(p, 1, 20052), QStringLiteral("2"));
    EXPECT_EQ(Line(p, 1, 20014), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 1, 2026), QStringLiteral("-500"));
    EXPECT_EQ(Line(p, 2, 20014), QStringLiteral("8"));
    EXPECT_EQ(Line(p, 2, 20015), QStringLiteral("納期は別途"));
    EXPECT_EQ(Line(p, 3, 20014), QString());
    // 4000 − 500 = 3500, plus 350 tax. The discount lowers the taxed amount too.
    EXPECT_EQ(Head(p, 2022), QStringLiteral("3850"));

    ASSERT_EQ(sliptyping::Save(p, true), QString());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { Head(p, -1) }).toInt(),
        3);
    // The memo is shortened in the sales slip alone; the estimate keeps its full 31 bytes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cTky FROM Mtsmr")).toString(),
        QStringLiteral("a") + QString(15, QChar(0x3042)));
}

TEST_F(D040EstimateCopyTest, TheSlipsBillingCustomerComesBackAfterTheCustomer)
{
    TD040Proc &p = *proc;
    // Billing customer 000007 is neither customer 000001 itself nor the head office 000003 of the
    // estimate's customer. Finding it after the copy shows that the value was kept and put back
    // once the new customer had brought in its own.
    ASSERT_EQ(TypeSlip(p, { { 1041, "000001" }, { 1187, "000007" } }, {}), QString());
    QString err;
    ASSERT_EQ(p.CopyFromMtsmr(0, 7, 1, err, 0), 0) << err.toStdString();
    EXPECT_EQ(Head(p, 1041), QStringLiteral("000004"));
    EXPECT_EQ(Head(p, 1187), QStringLiteral("000007"));
    EXPECT_EQ(Head(p, 1188), QStringLiteral("東和システム株式会社"));
    EXPECT_EQ(Head(p, 2036), QStringLiteral("3"));

    // Stopped at a warning of the customer: the call that goes on takes the
    // billing customer the slip has then, the head office of the new customer.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTrhkChuiKb = 1 WHERE cTkskCd = '000004'")));
    auto q = makeProc();
    ASSERT_EQ(TypeSlip(*q, { { 1041, "000001" }, { 1187, "000007" } }, {}), QString());
    QStringList messages;
    // The lambda drops the confirmation flag, since this copy takes none: passing the returned
    // step back is what continues it. With a limit of 4, a stop at step 4 or later would come back
    // as the result instead of 0.
    const int result = run(
        [&](int step, bool, QString &e) { return q->CopyFromMtsmr(0, 7, 1, e, short(step)); }, 4, &messages);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(messages, QStringList { QStringLiteral("0-15-Z303W_BLACK_WARNING") });
    EXPECT_EQ(Head(*q, 1041), QStringLiteral("000004"));
    EXPECT_EQ(Head(*q, 1187), QStringLiteral("000003"));
    EXPECT_EQ(Head(*q, 1188), QStringLiteral("株式会社北斗電機"));
    EXPECT_EQ(Line(*q, 0, 1013), QStringLiteral("B0001"));
}

TEST_F(D040EstimateCopyTest, LinesOnlyLeaveTheHeader)
{
    TD040Proc &p = *proc;
    // Four typed lines against three copied ones: the fourth has to be emptied, which the check on
    // row 3 looks for.
    ASSERT_EQ(TypeSlip(p, { { 1041, "000001" }, { 20013, "自分の摘要" } },
                  { { { 20014, "1" }, { 1013, "A0001" } }, { { 20014, "1" }, { 1013, "A0002" } },
                      { { 20014, "1" }, { 1013, "A0004" } }, { { 20014, "1" }, { 1013, "A0005" } } }),
        QString());
    QString err;
    ASSERT_EQ(p.CopyFromMtsmr(1, 7, 1, err, 0), 0) << err.toStdString();
    EXPECT_EQ(Head(p, 1041), QStringLiteral("000001"));
    EXPECT_EQ(Head(p, 1187), QStringLiteral("000001"));
    EXPECT_EQ(Head(p, 20013), QStringLiteral("自分の摘要"));
    // The estimate's person in charge would give 0002, as in the header copy; 0001 shows that the
    // slip kept its own.
    EXPECT_EQ(Head(p, 1009), QStringLiteral("0001"));
    EXPECT_EQ(Head(p, 2036), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 0, 1013), QStringLiteral("B0001"));
    EXPECT_EQ(Line(p, 3, 1013), QString());
    // The estimate's price stays; the tax follows this slip's customer.
    EXPECT_EQ(Line(p, 0, 1088), QStringLiteral("2000"));
    EXPECT_EQ(Line(p, 0, 2023), QStringLiteral("400"));
}

// --- an order

TEST_F(D040CopyTest, OrderCopiedWithoutItsLinks)
{
    // The order names an estimate as its origin, so the copy has link values at hand that it must
    // not pass on.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iChksKb, iMtsmrEDPNo, cMtsmrNo, "
        "iTkskEDPNo, "
        "cTkskNm, iHssskEDPNo, cHssskNm, iJshTntshEDPNo, iSkyTkskEDPNo, cSkyTkskNm, cTky, iMstKbnEDPNo, "
        "iMsGyouSu) VALUES (3, '000005', 20240401, 1, 7, '000012', 4, '京都営業所', 2, '滋賀工場', 1, 3, "
        "'北斗電機 本社', '受注メモ', 3, 3)")));
    // The first line has 10 ordered but a backlog of 4, which makes it visible which quantity the
    // copy takes. Kinds 1, 2 and 7 have to arrive as 1, 3 and 8, as they do from an estimate.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iSoukoEDPNo, mJchZanSry, iShhnEDPNo, cShhnNm, "
        "iHnbIriSu, mSry, cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(3, 1, 1, 2, 4, 1, 'ボールペン 黒', 10, 10, '本', 100, 60, 4, 1, '至急', 1000), "
        "(3, 2, 2, 0, 0, 0, '値引', 0, 0, '', 0, 0, 4, 1, '', -100), "
        "(3, 3, 7, 0, 0, 0, '', 0, 0, '', 0, 0, 0, 0, '記事', 0)")));

    TD040Proc &p = *proc;
    QString err;
    ASSERT_EQ(p.NewDnpy(err), 1);
    // What an earlier copy of an estimate left.
    p.SetData(18001, 0, 0, QStringLiteral("000012"));
    p.SetHeadData(12, QStringLiteral("7"));
    p.SetData(1048, 0, 0, QStringLiteral("1"));
    const QString kind = Head(p, 20003);
    ASSERT_EQ(p.CopyFromJchDnpy(0, 3, 1, err, 0), 0) << err.toStdString();

    EXPECT_EQ(Head(p, 1041), QStringLiteral("000004"));
    EXPECT_EQ(Head(p, 1042), QStringLiteral("京都営業所"));
    EXPECT_EQ(Head(p, 1187), QStringLiteral("000003"));
    EXPECT_EQ(Head(p, 1188), QStringLiteral("北斗電機 本社"));
    EXPECT_EQ(Head(p, 1062), QStringLiteral("000002"));
    EXPECT_EQ(Head(p, 1063), QStringLiteral("滋賀工場"));
    EXPECT_EQ(Head(p, 1009), QStringLiteral("0001"));
    EXPECT_EQ(Head(p, 2004), QStringLiteral("1"));
    EXPECT_EQ(Head(p, 20013), QStringLiteral("受注メモ"));
    EXPECT_EQ(Head(p, 2032), QStringLiteral("0003"));
    EXPECT_EQ(Head(p, 20003), kind);
    EXPECT_EQ(Head(p, 18001), QString());
    EXPECT_EQ(p.GetHeadData(12), QString());
    EXPECT_EQ(Head(p, 1048), QString());

    EXPECT_EQ(Head(p, 2036), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 0, 1032), QStringLiteral("002"));
    EXPECT_EQ(Line(p, 0, 1013), QStringLiteral("A0001"));
    // The ordered 10 and not the backlog of 4. The amounts follow from it: 10 × 100 = 1000, and
    // profit 1000 − 10 × 60 = 400.
    EXPECT_EQ(Line(p, 0, 1087), QStringLiteral("10"));
    EXPECT_EQ(Line(p, 0, 20015), QStringLiteral("至急"));
    EXPECT_EQ(Line(p, 0, 2026), QStringLiteral("1000"));
    EXPECT_EQ(Line(p, 0, 2031), QStringLiteral("400"));
    // The F7 copy takes the lines as they are, not tied to the order's backlog.
    EXPECT_EQ(Line(p, 0, 2014), QString());
    EXPECT_EQ(Line(p, 0, 19001), QString());
    EXPECT_EQ(p.GetMeisaiData(0, 4), QString());
    EXPECT_EQ(Line(p, 1, 20014), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 2, 20014), QStringLiteral("8"));
    EXPECT_EQ(Line(p, 2, 20015), QStringLiteral("記事"));

    // Lines only: the header is the slip's own.
    auto q = makeProc();
    // No delivery place or memo is typed. The order has both, so their staying empty shows that
    // nothing of its header came over.
    ASSERT_EQ(TypeSlip(*q, { { 1041, "000001" } }, {}), QString());
    ASSERT_EQ(q->CopyFromJchDnpy(1, 3, 1, err, 0), 0) << err.toStdString();
    EXPECT_EQ(Head(*q, 1041), QStringLiteral("000001"));
    EXPECT_EQ(Head(*q, 1187), QStringLiteral("000001"));
    EXPECT_EQ(Head(*q, 1062), QString());
    EXPECT_EQ(Head(*q, 20013), QString());
    EXPECT_EQ(Line(*q, 0, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(Head(*q, 2036), QStringLiteral("3"));
}

// --- purchase order and purchase slip

TEST_F(D040CopyTest, PurchaseLinesIntoTheSlipOfItsCustomer)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Shirsk (iShirskEDPNo, cShirskCd, cShirskNm) VALUES (1, "
                                    "'000101', '株式会社文具卸')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HtchDnpy (iHtchEDPNo, cHtchDnpyNo, iShirskEDPNo, iMsGyouSu) "
                                    "VALUES (5, 'H0001', 1, 3)")));
    // Purchase order kinds have their own numbering: goods 1 stays 1, charge 4 becomes 7, comment
    // 5 becomes 8.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO HtchDnpyMs (iHtchEDPNo, iHtchMsNo, iHtchMsKb, iSoukoEDPNo, iShhnEDPNo, cShhnNm, "
        "iShirIrisu, mSry, cTni, mTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(5, 1, 1, 1, 1, 'ボールペン 黒', 10, 20, '本', 60, 4, 1, '発注分', 1200), "
        "(5, 2, 4, 0, 13, '配送料', 0, 1, '式', 500, 4, 1, '', 500), "
        "(5, 3, 5, 0, 0, '', 0, 0, '', 0, 0, 0, '記事', 0)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ShirDnpy (iShirEDPNo, cShirDnpyNo, iShirskEDPNo, iMsGyouSu) "
                                    "VALUES (6, 'S0001', 1, 2)")));
    // In a purchase slip 5 is the charge and becomes 7, while the same 5 in a purchase order
    // becomes 8, so each source needs its own conversion. Return 2 stays 2 and keeps its negative
    // quantity and amount.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO ShirDnpyMs (iShirEDPNo, iShirMsNo, iShirMsKb, iSoukoEDPNo, iShhnEDPNo, cShhnNm, mSry, "
        "cTni, mTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(6, 1, 2, 2, 6, '電卓 12桁', -1, '台', 1500, 4, 1, '返品', -1500), "
        "(6, 2, 5, 0, 14, '設置作業費', 1, '式', 3000, 4, 1, '', 3000)")));

    // A negative row marks a header item, so line values and slip totals fit in one list.
    struct Expect {
        int row;
        int code;
        const char *text;
    };
    // The copy takes the target as an argument because each case runs on a fresh instance. Totals
    // to expect: 1200 + 500 = 1700 plus 170 tax is 1870 for the order, −1500 + 3000 = 1500 plus
    // 150 is 1650 for the slip.
    struct Case {
        const char *name;
        std::function<int(TD040Proc &, QString &)> copy;
        QList<Expect> expect;
    };
    // clang-format off
    const Case cases[] = {
        {"purchase order", [](TD040Proc &p, QString &e) { return p.CopyFromHtchDnpy(0, 5, 1, e, 0); },
         {{0, 20014, "1"}, {0, 1032, "001"}, {0, 1013, "A0001"}, {0, 1028, "10"}, {0, 1087, "20"},
          {0, 1088, "60"}, {0, 20015, "発注分"}, {0, 2026, "1200"}, {0, 2023, "120"},
          {1, 20014, "7"}, {1, 1013, "S0001"}, {1, 2026, "500"},
          {2, 20014, "8"}, {2, 20015, "記事"}, {-1, 2036, "3"}, {-1, 2022, "1870"}}},
        {"purchase slip", [](TD040Proc &p, QString &e) { return p.CopyFromShirDnpy(0, 6, 1, e, 0); },
         {{0, 20014, "2"}, {0, 1032, "002"}, {0, 1013, "B0001"}, {0, 1087, "-1"}, {0, 1088, "1500"},
          {0, 20015, "返品"}, {0, 2026, "-1500"}, {1, 20014, "7"}, {1, 1013, "S0002"}, {1, 2026, "3000"},
          {-1, 2036, "2"}, {-1, 2022, "1650"}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makeProc();
        // The typed goods line has to give way to the copied ones, while customer and memo must
        // survive although the copies are called with 0, header and lines.
        ASSERT_EQ(TypeSlip(*p, { { 1041, "000001" }, { 20013, "自分の摘要" } },
                      { { { 20014, "1" }, { 1013, "C0001" }, { 1087, "1" } } }),
            QString());
        QString err;
        ASSERT_EQ(c.copy(*p, err), 0) << err.toStdString();
        for (const Expect &e : c.expect) {
            SCOPED_TRACE(e.code);
            EXPECT_EQ(e.row < 0 ? Head(*p, e.code) : Line(*p, e.row, e.code), QString::fromUtf8(e.text));
        }
        // No header item comes from the purchase; the cost and the simplified-tax kind stay empty.
        EXPECT_EQ(Head(*p, 1041), QStringLiteral("000001"));
        EXPECT_EQ(Head(*p, 20013), QStringLiteral("自分の摘要"));
        EXPECT_EQ(Line(*p, 0, 10024), QString());
        EXPECT_EQ(Line(*p, 0, 2003), QString());
        // Saving shows that the slip is complete enough for storage even with the items the
        // purchase could not supply.
        ASSERT_EQ(sliptyping::Save(*p, true), QString());
    }
    EXPECT_EQ(count("HtchDnpyMs"), 3);
    EXPECT_EQ(count("ShirDnpyMs"), 2);
}

// --- the copy tables

// Every pair's items name a destination item of the destination kind once
// and a source item of the source kind (or a source position without code).
TEST(SlipCopyTables, ItemsOfBothKinds)
{
    const slip::Kind *kinds[] = { &TqcomUrgDnpy::kind(), &TQcomMtsmr::kind(), &TqcomJchDnpy::kind(),
        &TqcomHtchDnpy::kind(), &TqcomShirDnpy::kind() };
    // The pairs name their kinds as text, so the kind is found by comparing contents, not
    // pointers. A name outside the list gives null, which the loop stops on before using it.
    auto kindOf = [&](const char *name) -> const slip::Kind * {
        for (const slip::Kind *k : kinds) {
            if (QByteArray(k->name) == name)
                return k;
        }
        return nullptr;
    };
    int count = 0;
    const slipcopy::Pair *pairs = slipcopy::pairs(&count);
    // With an empty table the loop would check nothing and still pass.
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const slipcopy::Pair &pair = pairs[i];
        SCOPED_TRACE(std::string(pair.from) + " -> " + pair.to);
        const slip::Kind *from = kindOf(pair.from);
        const slip::Kind *to = kindOf(pair.to);
        ASSERT_TRUE(from && to);
        // The lookup must return this very entry. A second entry for the same two kinds would fail
        // here, as one of them could not be reached.
        EXPECT_EQ(slipcopy::pairOf(*from, *to), &pair);
        for (bool isHead : { true, false }) {
            const slipcopy::Map &m = isHead ? pair.head : pair.line;
            // The set is new for header and for lines, so a code may stand once in each; twice in
            // one map would let the later item overwrite the earlier.
            QSet<int> seen;
            for (int j = 0; j < m.count; ++j) {
                const slipcopy::Item &item = m.items[j];
                SCOPED_TRACE(item.to);
                EXPECT_FALSE(seen.contains(item.to));
                seen.insert(item.to);
                EXPECT_GE(isHead ? to->headPositionOf(item.to) : to->linePositionOf(item.to), 0);
                // A source code of 0 means that the item is taken from the slot fromPos instead.
                if (item.from != 0) {
                    EXPECT_GE(isHead ? from->headPositionOf(item.from) : from->linePositionOf(item.from), 0);
                } else {
                    // Only a line slot without a code of its own is named by position.
                    ASSERT_FALSE(isHead);
                    // The bounds are asserted before the slot is used as an index, so a bad table
                    // entry ends the test instead of reading outside the array.
                    ASSERT_GE(item.fromPos, 0);
                    ASSERT_LT(item.fromPos, from->lineItems);
                    EXPECT_EQ(from->lineCodes[item.fromPos], -1);
                }
            }
        }
    }
    // Sales slips and estimates take copies of these; nothing is copied into a purchase.
    for (const slip::Kind *k : kinds) {
        // The loop includes a kind copied into itself, such as sales slip to sales slip. A pair
        // that does not exist is reported as null.
        EXPECT_NE(slipcopy::pairOf(*k, TqcomUrgDnpy::kind()), nullptr) << k->name;
        EXPECT_NE(slipcopy::pairOf(*k, TQcomMtsmr::kind()), nullptr) << k->name;
    }
    EXPECT_EQ(slipcopy::pairOf(TqcomUrgDnpy::kind(), TqcomHtchDnpy::kind()), nullptr);
}
