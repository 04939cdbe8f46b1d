// The slip logic base driven by a kind other than the sales slip: an
// estimate logic object made of TSlipProc and the estimate's kind alone
// types, saves, reads and moves over estimates, keeps its own settings
// block and tells empty lines by the estimate's items.

#include "daily/D020/D020proc.h"
#include "daily/D040/D040proc.h"
#include "daily/SlipCopy.h"
#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/msg/TMsgCatalogue.h"

#include "tests/daily/D040/SlipProcTyping.h"

#include <QSet>

#include <functional>
#include <memory>

namespace
{

using sliptyping::Commit;
using sliptyping::Save;

// The least an estimate logic object adds to the base: its business object.
class EstimateProc : public TSlipProc
{
public:
    EstimateProc()
        : TSlipProc(TQcomMtsmr::kind(), 0)
        , m_estimate(TQcomMtsmr::kind())
    {
        m_estimate.setToday(20240415);
        initBase(&m_estimate);
    }

private:
    TSlipEngine m_estimate;
};

class SlipProcKindTest : public SlipTestEnv
{
protected:
    // A new estimate of the customer with one product line per entry.
    QString typeEstimate(
        TSlipProc &p, const char *customer, const QList<std::pair<const char *, const char *>> &lines)
    {
        QString err;
        EXPECT_EQ(p.NewDnpy(err), 1) << err.toStdString();
        QString all = Commit(p, 1041, 0, 0, QString::fromLatin1(customer));
        for (int row = 0; row < lines.size(); ++row) {
            all += Commit(p, 18022, 1, row, QStringLiteral("1"));
            all += Commit(p, 1013, 1, row, QString::fromLatin1(lines.at(row).first));
            all += Commit(p, 1087, 1, row, QString::fromLatin1(lines.at(row).second));
        }
        return all;
    }
};

} // namespace

TEST_F(SlipProcKindTest, EstimateNewSaveReadAndNavigate)
{
    EstimateProc p;
    QString err;
    // Three estimates; the last one ends in an empty line, dropped by the save.
    const QList<QList<std::pair<const char *, const char *>>> estimates = {
        { { "A0001", "2" }, { "A0003", "1" } },
        { { "A0001", "5" } },
        { { "A0003", "3" }, { "A0001", "1" } },
    };
    QList<long> edps;
    for (const auto &lines : estimates) {
        ASSERT_EQ(typeEstimate(p, "000003", lines), QString());
        ASSERT_EQ(p.SetAllData(1, err), 1) << err.toStdString();
        ASSERT_EQ(Save(p, true), QString());
        edps << p.GetHeadData(0).toLong();
    }
    EXPECT_EQ(edps, QList<long>({ 1, 2, 3 }));
    EXPECT_EQ(count("Mtsmr"), 3);
    EXPECT_EQ(count("MtsmrMs"), 5);
    // An estimate moves no stock.
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("500"));

    // Another logic object reads the second one back.
    EstimateProc q;
    ASSERT_EQ(q.ReadDnpy(2, err), 1) << err.toStdString();
    EXPECT_EQ(q.GetData(1041, 0, 0), QStringLiteral("000003"));
    EXPECT_FALSE(q.GetData(1042, 0, 0).isEmpty());
    EXPECT_FALSE(q.GetData(18001, 0, 0).isEmpty());
    EXPECT_NE(q.GetData(18001, 0, 0), p.GetData(18001, 0, 0));
    EXPECT_EQ(q.GetData(2036, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(q.GetData(1013, 1, 0), QStringLiteral("A0001"));
    EXPECT_EQ(q.GetData(1087, 1, 0), QStringLiteral("5"));
    EXPECT_EQ(q.GetData(18002, 0, 0), QStringLiteral("20240415"));

    // Keyset moves in key order over the estimates.
    q.SetNavOrder(slipnav::Order::Key);
    long count = 0;
    ASSERT_EQ(q.GetDnpyCount(count, 0, err), 1) << err.toStdString();
    EXPECT_EQ(count, 3);
    long edp = 2, date = 20240415;
    QString number = q.GetData(18001, 0, 0);
    ASSERT_EQ(q.MoveNextKey(edp, number, err, date), 1) << err.toStdString();
    EXPECT_EQ(edp, 3);
    EXPECT_EQ(q.MoveNextKey(edp, number, err, date), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
    ASSERT_EQ(q.MovePrevKey(edp, number, err, date), 1);
    EXPECT_EQ(edp, 2);
    long found = 0, edpOfNumber = 0;
    EXPECT_TRUE(q.SearchDenNo(p.GetData(18001, 0, 0), found, edpOfNumber));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(edpOfNumber, 3);
}

TEST_F(SlipProcKindTest, EstimateEmptyLinesAndSettings)
{
    EstimateProc p;
    QString err;
    ASSERT_EQ(typeEstimate(p, "000005", { { "B0001", "1" } }), QString());
    ASSERT_EQ(Commit(p, 18022, 1, 1, QStringLiteral("1")), QString());
    // A new line holds its kind and the customer's tax handling only.
    EXPECT_EQ(p.IsEmptyRow(1), 1);
    EXPECT_EQ(p.IsEmptyRow(0), 0);
    // Items of the estimate's own: the line memo counts, the amount may be 0.
    p.SetData(18023, 1, 1, QStringLiteral("x"));
    EXPECT_EQ(p.IsEmptyRow(1), 0);
    p.SetData(18023, 1, 1, QString());
    p.SetData(2026, 1, 1, QStringLiteral("0"));
    EXPECT_EQ(p.IsEmptyRow(1), 1);
    p.SetData(2026, 1, 1, QStringLiteral("5"));
    EXPECT_EQ(p.IsEmptyRow(1), 0);
    p.SetData(2026, 1, 1, QString());
    p.SetData(2003, 1, 1, QStringLiteral("1"));
    EXPECT_EQ(p.IsEmptyRow(1), 1);

    // Settings of function 5 in the estimate's slots, the order by 4032.
    ASSERT_EQ(p.ReadKinouStt(err), 1) << err.toStdString();
    p.SetKinouStt(4030, QStringLiteral("1"));
    p.SetKinouStt(4031, QStringLiteral("0"));
    p.SetKinouStt(4037, QStringLiteral("7"));
    p.SetKinouStt(4036, QStringLiteral("x"));
    p.SetKinouStt(4032, QStringLiteral("2"));
    EXPECT_EQ(p.Navigator().order(), slipnav::Order::Number);
    ASSERT_EQ(p.HozonKinouStt(0, err), 1) << err.toStdString();
    const auto slot = [&](int n) {
        return scalar(
            QStringLiteral("SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = 1 AND iKinouSttNo = 5 AND "
                           "iSlotNo = ?"),
            { n })
            .toString();
    };
    EXPECT_EQ(slot(11), QStringLiteral("0"));
    EXPECT_EQ(slot(12), QStringLiteral("1"));
    EXPECT_EQ(slot(13), QStringLiteral("2"));
    EXPECT_EQ(slot(18), QStringLiteral("7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UserKinouStt WHERE iKinouSttNo = 8")).toInt(), 0);

    EstimateProc q;
    ASSERT_EQ(q.ReadKinouStt(err), 1) << err.toStdString();
    EXPECT_EQ(q.Navigator().order(), slipnav::Order::Number);
    QString value;
    for (const auto &[code, text] :
        { std::pair { 4030, "1" }, { 4031, "0" }, { 4032, "2" }, { 4037, "7" }, { 4036, "" } }) {
        SCOPED_TRACE(code);
        q.GetKinouStt(code, value);
        EXPECT_EQ(value, QString::fromLatin1(text));
    }
}

// A sales slip copied into a new estimate by the copy tables of the pair:
// the header items, the lines with their kinds by work code, the return
// left out and the lines numbered without its gap; then saved as an estimate.
TEST_F(SlipProcKindTest, SalesSlipCopiedIntoAnEstimate)
{
    TD040Proc sales;
    ASSERT_EQ(sales.Init(), 1);
    sales.UrgDnpyObject()->engine().setToday(kToday);
    QString err;
    ASSERT_EQ(sales.NewDnpy(err), 1) << err.toStdString();
    QString messages = Commit(sales, 1041, 0, 0, QStringLiteral("000003"));
    messages += Commit(sales, 20013, 0, 0, QStringLiteral("見積へ"));
    // clang-format off
    const struct { int row; int code; const char *text; } typed[] = {
        {0, 20014, "1"}, {0, 1013, "A0001"}, {0, 1087, "2"}, {0, 20015, "一行目"},
        {1, 20014, "2"}, {1, 1013, "A0003"}, {1, 1087, "1"},
        {2, 20014, "3"}, {2, 2026, "100"},
    };
    // clang-format on
    for (const auto &t : typed)
        messages += Commit(sales, t.code, 1, t.row, QString::fromUtf8(t.text));
    ASSERT_EQ(messages, QString());
    ASSERT_EQ(Save(sales, true), QString());
    const long source = sales.GetHeadData(0).toLong();

    EstimateProc p;
    ASSERT_EQ(p.NewDnpy(err), 1) << err.toStdString();
    const slip::Kind &from = TqcomUrgDnpy::kind();
    const slipcopy::Pair *pair = slipcopy::pairOf(from, p.kind());
    ASSERT_NE(pair, nullptr);
    std::unique_ptr<TqcomUrgDnpy> reader;
    QStringList block;
    ASSERT_TRUE(slipcopy::readKept(reader, block, source, err)) << err.toStdString();
    slipcopy::copyHead(p, from, block, *pair);
    ASSERT_EQ(p.SetField(1041, 0, err, 1, 0, QString(), 1), 0) << err.toStdString();
    p.SetData(2036, 0, 0, QString::number(slipcopy::copyLines(p, from, block, *pair)));
    slipcopy::releaseSource(reader, block);
    ASSERT_EQ(p.SetAllData(1, err), 1) << err.toStdString();

    EXPECT_EQ(p.GetData(1041, 0, 0), QStringLiteral("000003"));
    EXPECT_EQ(p.GetData(18017, 0, 0), QStringLiteral("見積へ"));
    EXPECT_EQ(p.GetData(2036, 0, 0), QStringLiteral("2"));
    // clang-format off
    const struct { int row; int code; const char *text; } expect[] = {
        {0, 18060, "1"}, {0, 18022, "1"}, {0, 1013, "A0001"}, {0, 1087, "2"}, {0, 18023, "一行目"},
        {1, 18060, "2"}, {1, 18022, "2"}, {1, 1013, ""}, {1, 2026, "-100"},
        {2, 18022, ""},
    };
    // clang-format on
    for (const auto &e : expect) {
        SCOPED_TRACE(e.code);
        EXPECT_EQ(p.GetData(e.code, 1, e.row), QString::fromUtf8(e.text)) << "line " << e.row;
    }
    ASSERT_EQ(Save(p, true), QString());
    EXPECT_EQ(count("Mtsmr"), 1);
    EXPECT_EQ(count("MtsmrMs"), 2);
}

// The preset record of the sales and the order slip: the builder writes
// slot 0, the header slots and, per line of the slip, its marker and 28 item
// slots; every other slot is the dialog's and keeps what it held.
TEST_F(SlipProcKindTest, PresetRecordKeepsTheDialogsSlots)
{
    using sliptyping::TypeSlip;
    auto sales = std::make_unique<TD040Proc>();
    ASSERT_EQ(sales->Init(), 1);
    sales->UrgDnpyObject()->engine().setToday(kToday);
    auto order = std::make_unique<TD020Proc>();
    ASSERT_EQ(order->Init(), 1);
    order->JchDnpyObject()->engine().setToday(kToday);
    struct Case {
        const char *name;
        TSlipProc *proc;
        int lineKind;
        std::function<void(QStringList &)> build;
        QList<int> head; // the header slots written (0-based)
    };
    const QList<Case> cases = {
        { "sales", sales.get(), 20014, [&](QStringList &r) { sales->SetOkimariDlg(r); },
            { 0, 3, 7, 9, 10, 11, 12, 13, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 50 } },
        { "order", order.get(), 19007, [&](QStringList &r) { order->MakeOkimariData(r); },
            { 0, 7, 9, 10, 11, 12, 13, 15, 19, 20, 24, 25, 26, 27, 28, 29, 50 } },
    };
    constexpr int kSlots = TSlipProc::kPresetRecordSlots, kHead = 53, kLine = 38;
    const QString mark = QStringLiteral("dlg");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(TypeSlip(*c.proc, { { 1041, "000003" } },
                      { { { c.lineKind, "1" }, { 1013, "A0001" }, { 1087, "2" } },
                          { { c.lineKind, "1" }, { 1013, "A0003" }, { 1087, "1" } } }),
            QString());
        QStringList record(kSlots, mark);
        c.build(record);
        ASSERT_EQ(record.size(), kSlots);
        QSet<int> written(c.head.cbegin(), c.head.cend());
        for (int k = 0; k < 2; ++k) {
            written.insert(kHead + kLine * k);
            for (int i = 2; i < 30; ++i)
                written.insert(kHead + kLine * k + i);
        }
        for (int i = 0; i < kSlots; ++i) {
            if (!written.contains(i)) {
                EXPECT_EQ(record.at(i), mark) << "slot " << i;
            }
        }
        EXPECT_EQ(record.at(7), QStringLiteral("000003"));
        EXPECT_EQ(record.at(50), QStringLiteral("2"));
        EXPECT_EQ(record.at(kHead + kLine + 5), QStringLiteral("A0003"));
        EXPECT_EQ(record.at(kHead + kLine * 2), mark); // no third line
        // A record handed in short grows to the whole layout.
        QStringList fresh;
        c.build(fresh);
        EXPECT_EQ(fresh.size(), kSlots);
        EXPECT_EQ(fresh.at(kHead + 5), QStringLiteral("A0001"));
    }
}
