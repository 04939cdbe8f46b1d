// The slip window base on a kind without products: a header of a number, a
// date and a memo, lines of a kind, an amount and a memo (as a deposit slip
// has). Its own screen and logic object; typed into with real key events and
// saved through the business object.

#include "daily/SlipProc.h"
#include "daily/SlipWnd.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/daily/D040/D040Typing.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/SlipWndAccess.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

using slip::ColType;
using slip::Column;

// clang-format off
const int kMemoHead[] = { -1, 21001, 21002, 21038, 2036, 1008 };
const int kMemoLine[] = { 21060, 20014, 2026, 21005 };
// The first number of a column is its place in kMemoHead: cTstNo has 1 and so holds item 21001,
// cTstMemo has 3 and holds 21038. Moving an entry in either array sends a typed value to another
// column. iTstEDPNo points at the entry -1, which is no screen item.
const Column kMemoHeadColumns[] = {
    {0, "iTstEDPNo", ColType::Key, 0, nullptr},
    {1, "cTstNo", ColType::Text, 13, nullptr},
    {2, "iTstDay", ColType::Date, 0, nullptr},
    {3, "cTstMemo", ColType::Text, 40, nullptr},
    {4, "iMsCnt", ColType::Int, 0, nullptr},
    {5, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};
// Places in kMemoLine: mKngk with 2 holds item 2026, cMsMemo with 3 holds 21005. The -1 of
// iTstEDPNo says that no item of the line supplies it; it is the key that ties a line to its
// header.
const Column kMemoLineColumns[] = {
    {-1, "iTstEDPNo", ColType::Key, 0, nullptr},
    {0, "iTstMsNo", ColType::LineNo, 0, nullptr},
    {1, "iTstMsKb", ColType::Int, 0, nullptr},
    {2, "mKngk", ColType::Money, 0, nullptr},
    {3, "cMsMemo", ColType::Text, 40, nullptr},
};
// What the engine's rules look for and this kind has not.
const int kMemoAbsentHead[] = { 1053, 1012, 1062, 1063, 1009, 1187, 1188, 2008, 2009, 2010, 2005, 2032,
                                2016, 2017, 2037, 2018, 2019, 2020, 2021, 2022, 2028, 1007 };
const int kMemoAbsentLine[] = { 1032, 19001, 1013, 1014, 1018, 1019, 1020, 1089, 1028, 1086, 1087, 1021,
                                1088, 10024, 1012, 1129, 2023, 2024, 2025, 2031, 1091, 1092, 1093 };
// The line kinds 1 and 8 are the codes that the 区分 combo box of kMemoScreen offers, so a kind
// added there needs a role here.
const slip::RoleOfWork kMemoRoles[] = { {1, slip::LineRole::Other}, {8, slip::LineRole::Comment} };
// clang-format on

const slip::Kind &memoKind()
{
    // Built on the first call and shared from then on: the base of the logic object and its engine
    // are both given this one object. It refers to the arrays above, which are constants of the
    // namespace and last until the program ends.
    static const slip::Kind k = [] {
        // The counts come from std::size, so an entry added to an array above is counted by
        // itself. Items set to 0, the customer and the tax timing among them, are those this kind
        // has no field for.
        return slip::Kind {
            .name = "TstDnpy",
            .msgScope = "Z399",
            .headTable = "TstDnpy",
            .lineTable = "TstDnpyMs",
            .keyColumn = "iTstEDPNo",
            .lineNoColumn = "iTstMsNo",
            .headCount = int(std::size(kMemoHead)),
            .lineItems = int(std::size(kMemoLine)),
            .maxLines = 99,
            .headCodes = kMemoHead,
            .lineCodes = kMemoLine,
            .headColumns = kMemoHeadColumns,
            .headColumnCount = int(std::size(kMemoHeadColumns)),
            .lineColumns = kMemoLineColumns,
            .lineColumnCount = int(std::size(kMemoLineColumns)),
            .items = {
                .number = 21001,
                .date = 21002,
                .trKind = 0,
                .sellKind = 0,
                .taxTiming = 0,
                .akaden = 0,
                .redSourceNo = 0,
                .customer = 0,
                .customerName = 0,
                .honorific = 0,
                .invoiceIssued = 0,
                .collectDay = 0,
                .lineNo = 21060,
            },
            .edpCounter = 190,
            .settingsNo = 90,
            .lineKindItem = 20014,
            .roles = kMemoRoles,
            .roleCount = int(std::size(kMemoRoles)),
            .absentHead = kMemoAbsentHead,
            .absentHeadCount = int(std::size(kMemoAbsentHead)),
            .absentLine = kMemoAbsentLine,
            .absentLineCount = int(std::size(kMemoAbsentLine)),
        };
    }();
    return k;
}

class MemoProc : public TSlipProc
{
public:
    explicit MemoProc(HWND owner)
        : TSlipProc(memoKind(), owner)
        , m_bo(memoKind())
    {
        // The base is constructed before m_bo, so the engine is handed over here in the body, once
        // it exists, and not through the base constructor.
        initBase(&m_bo);
    }

private:
    TSlipEngine m_bo;
};

// The window of the kind: its screen, logic object and the hooks it records.
class MemoWnd : public TSlipWnd
{
public:
    MemoWnd(const QString &screenFile)
        : m_screen(screenFile)
    {
    }
    void DisplayFoot() override { }

    // One entry for each call of DenNoChanged, in the order of the calls, so a test can compare
    // the whole sequence: { 3, 3, 2 } is two new numbers and then a stored one.
    QList<short> denNoResults;
    QList<int> committed;
    int saves = 0;
    bool lockLines = false;
    QList<int> refusedItems;

protected:
    QString ScreenCode() const override { return m_screen; }
    QString SlipName() const override { return QStringLiteral("入金伝票"); }
    std::unique_ptr<TSlipProc> CreateProc() override { return std::make_unique<MemoProc>(Handle()); }
    void DenNoChanged(short result) override { denNoResults << result; }
    void HeadCommitted(int item, const QString &) override { committed << item; }
    void AfterSave() override { ++saves; }
    // True refuses the change. The item is noted while the lock is on and not for changes let
    // through, so refusedItems holds refusals and nothing else.
    bool LineChangeRefused(int, int item) override
    {
        if (lockLines)
            refusedItems << item;
        return lockLines;
    }

private:
    QString m_screen;
};

// This must agree with memoKind: the fields and DetailGrid use the item codes of kMemoHead and
// kMemoLine, the byte limits 13 and 40 are the widths of the text columns, and 99 rows match
// maxLines. In functionBar the first twelve captions follow F1 to F12 and the rest the same keys
// with Shift: 登録 is second and so F2, 行挿入 is fifteenth and so Shift+F3.
const char kMemoScreen[] = R"({
  "screen": "TST",
  "caption": "入金伝票",
  "functionBar": ["ヘルプ", "登録", "検索解除", "削除", "", "", "", "", "", "", "", "閉じる",
                  "", "", "行挿入", "行削除", "最新表示", "行コピー", "行貼付", "", "", "", "", ""],
  "layouts": [ { "name": "標準", "size": [80, 20],
    "controls": [
      { "class": "TLabel", "area": 0, "kind": 1, "item": 21001, "index": 0, "pos": [1, 0], "size": [8, 1], "label": "伝票番号" },
      { "class": "TLEdit", "area": 0, "kind": 1, "item": 21001, "index": 1, "pos": [9, 0], "size": [12, 1], "bytes": 13 },
      { "class": "TLabel", "area": 0, "kind": 1, "item": 21002, "index": 0, "pos": [24, 0], "size": [6, 1], "label": "入金日" },
      { "class": "TDTPickerEx", "area": 0, "kind": 1, "item": 21002, "index": 1, "pos": [30, 0], "size": [14, 1] },
      { "class": "TLabel", "area": 0, "kind": 2, "item": 21038, "index": 0, "pos": [1, 1], "size": [8, 1], "label": "摘要" },
      { "class": "TLEdit", "area": 0, "kind": 2, "item": 21038, "index": 1, "pos": [9, 1], "size": [30, 1], "bytes": 40 }
    ],
    "grids": [
      { "area": 1, "kind": 1, "pos": [1, 3], "size": [78, 12], "rows": 99, "offered": 1, "titles": true,
        "anchor": "fill", "name": "DetailGrid",
        "columns": [
          { "item": 21060, "title": "行", "width": 3, "editor": "none", "align": "right" },
          { "item": 20014, "title": "区分", "width": 8, "editor": "TZelComboBox", "list": ["入金", "記事"], "codes": [1, 8] },
          { "item": 2026, "title": "金額", "width": 11, "editor": "TNumEdit", "decimals": 0, "align": "right" },
          { "item": 21005, "title": "備考", "width": 30, "bytes": 40 }
        ] },
      { "area": 5, "kind": 1, "pos": [1, 18], "size": [14, 1], "rows": 1, "titles": false, "name": "Status1085",
        "columns": [ { "item": 1085, "title": "", "width": 14, "editor": "none", "caption": "件数：" } ] }
    ] } ]
})";

class SlipWndBaseTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so its failure has to be
        // asked for before the tables are created.
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        // clang-format off
        ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE TstDnpy (iTstEDPNo INTEGER PRIMARY KEY, cTstNo VARCHAR(13), "
            "iTstDay INTEGER, cTstMemo VARCHAR(40), iMsCnt INTEGER, dLstUpdDay TIMESTAMP)")));
        ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE TstDnpyMs (iTstEDPNo INTEGER NOT NULL, iTstMsNo INTEGER NOT NULL, "
            "iTstMsKb INTEGER, mKngk NUMERIC(19,4), cMsMemo VARCHAR(40), PRIMARY KEY (iTstEDPNo, iTstMsNo))")));
        // clang-format on
        m_screenFile = path(QStringLiteral("TST.json"));
        QFile f(m_screenFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kMemoScreen);
    }

    void TearDown() override
    {
        // m_wnd turns null by itself if the window is already deleted. Otherwise the modified flag
        // is cleared first, since a test may end with typed data unsaved, as the one with locked
        // lines does.
        if (m_wnd) {
            seam(m_wnd).slip.SetModified(false);
            delete m_wnd;
        }
        QApplication::processEvents();
        SlipTestEnv::TearDown();
    }

    MemoWnd *open()
    {
        m_wnd = new MemoWnd(m_screenFile);
        m_wnd->show();
        // Typing needs an active window with a focus widget; the events processed next let the
        // showing and the activation take effect before the first key.
        QApplication::setActiveWindow(m_wnd);
        QApplication::processEvents();
        return m_wnd;
    }

    // A slip of the number and memo, with one line, typed and saved by F2; its EDP number.
    long saveMemoSlip(MemoWnd *w, const QString &number, const QString &memo)
    {
        // Works on a window that offers a new slip, as it does after opening and after a save, so
        // calls can follow one another. The number must not be in the table yet, because the row
        // is found again by it. A save that wrote nothing gives 0, not an error.
        d040typing::typeHead(w, 21001, number);
        d040typing::typeHead(w, 21038, memo);
        d040typing::typeCell(w, 0, 20014, QStringLiteral("1"));
        d040typing::typeCell(w, 0, 2026, QStringLiteral("100"));
        d040typing::key(w, Qt::Key_F2);
        return scalar(QStringLiteral("SELECT iTstEDPNo FROM TstDnpy WHERE cTstNo = ?"), { number })
            .toLongLong();
    }

    // The window searching the slips of the memo.
    static bool searchMemo(MemoWnd *w, const QString &memo)
    {
        slipnav::Condition cond;
        if (!cond.add(memoKind(), QStringLiteral("cTstMemo"), slipnav::Condition::Eq, memo))
            return false;
        // The condition and the search mode both have to be in place before InitCondition, which
        // starts the search from them.
        w->Proc()->SetSearchCondition(cond);
        seam(w).iSearchMode = 1;
        return w->InitCondition();
    }

    QString m_screenFile;
    QPointer<MemoWnd> m_wnd;
};

TEST_F(SlipWndBaseTest, AKindWithoutProductsOpensTakesTypingAndSaves)
{
    // Made before the window, so that a message shown while it opens is recorded too; the empty
    // list of codes at the end covers the whole test.
    TScriptedResponder answers;
    MemoWnd *w = open();
    ASSERT_NE(w->Proc(), nullptr);
    ASSERT_NE(w->GetGridPtr(), nullptr);
    EXPECT_TRUE(w->IsNewSlip());

    d040typing::typeHead(w, 21001, QStringLiteral("T-1"));
    d040typing::typeHead(w, 21038, QStringLiteral("FURIKOMI"));
    d040typing::typeCell(w, 0, 20014, QStringLiteral("1"));
    d040typing::typeCell(w, 0, 2026, QStringLiteral("1500"));
    d040typing::typeCell(w, 0, 21005, QStringLiteral("FEE"));
    EXPECT_EQ(w->Proc()->GetData(21038, 0, 0), QStringLiteral("FURIKOMI"));
    EXPECT_EQ(w->Proc()->GetData(2026, 1, 0), QStringLiteral("1500"));
    EXPECT_TRUE(w->IsModified());
    // A new number on a new slip: result 3, then the header commit of each field.
    EXPECT_EQ(w->denNoResults, QList<short>({ 3 }));
    EXPECT_TRUE(w->committed.contains(21001) && w->committed.contains(21038));

    d040typing::key(w, Qt::Key_F2);
    EXPECT_EQ(w->saves, 1);
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TstDnpy WHERE cTstNo = ? AND cTstMemo = ?"),
                  { QStringLiteral("T-1"), QStringLiteral("FURIKOMI") })
                  .toInt(),
        1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cMsMemo FROM TstDnpyMs")).toString(), QStringLiteral("FEE"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mKngk FROM TstDnpyMs")).toDouble(), 1500.0);
    EXPECT_EQ(answers.Codes(), QStringList());
}

// After a save the window offers a new slip: a new number there is taken at
// once (result 3); a saved number shows that slip (result 2) once the
// operator agrees to leave the typed one.
TEST_F(SlipWndBaseTest, TheSlipNumberResultReachesTheKind)
{
    TScriptedResponder answers;
    MemoWnd *w = open();
    d040typing::typeHead(w, 21001, QStringLiteral("T-7"));
    d040typing::typeCell(w, 0, 20014, QStringLiteral("1"));
    d040typing::typeCell(w, 0, 2026, QStringLiteral("300"));
    d040typing::key(w, Qt::Key_F2);
    ASSERT_EQ(w->saves, 1);
    const long saved
        = scalar(QStringLiteral("SELECT iTstEDPNo FROM TstDnpy WHERE cTstNo = 'T-7'")).toLongLong();
    ASSERT_GT(saved, 0);

    EXPECT_TRUE(w->IsNewSlip());
    d040typing::typeHead(w, 21001, QStringLiteral("T-8"));
    EXPECT_EQ(answers.Codes(), QStringList());
    // The question comes up inside typeHead, so the answer 6, yes, has to be waiting beforehand.
    // The empty list just checked shows that T-8 was taken without a question.
    answers.Push(6);
    d040typing::typeHead(w, 21001, QStringLiteral("T-7"));
    EXPECT_EQ(answers.Codes(), QStringList({ QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT") }));
    EXPECT_EQ(w->denNoResults, QList<short>({ 3, 3, 2 }));
    EXPECT_EQ(w->EdpNo(), saved);
    EXPECT_FALSE(w->IsNewSlip());
    EXPECT_EQ(w->Proc()->GetData(2026, 1, 0), QStringLiteral("300"));
}

// A slip whose lines its state locks (an order carried forward): a cell
// change and a line insert are refused through the kind and change nothing.
TEST_F(SlipWndBaseTest, LockedLinesRefuseCellsAndLineOperations)
{
    TScriptedResponder answers;
    MemoWnd *w = open();
    d040typing::typeHead(w, 21001, QStringLiteral("T-9"));
    d040typing::typeCell(w, 0, 20014, QStringLiteral("1"));
    d040typing::typeCell(w, 0, 2026, QStringLiteral("100"));
    // Set after the first typing, so that the line exists and has an amount, 100, that a change
    // could overwrite.
    w->lockLines = true;
    d040typing::typeCell(w, 0, 2026, QStringLiteral("900"));
    EXPECT_EQ(w->Proc()->GetData(2026, 1, 0), QStringLiteral("100"));
    d040typing::key(w, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(w->Proc()->GetData(20014, 1, 0), QStringLiteral("1"));
    // The cell is refused under its item, 2026, and the insert, which concerns no single cell,
    // under item 0.
    EXPECT_EQ(w->refusedItems, QList<int>({ 2026, 0 }));
    EXPECT_EQ(answers.Codes(), QStringList());
}

} // namespace

// A slip that a save takes out of the search set: F2 shows its neighbour
// after it in the set, searched from its own number and date (not the first
// slip of the set, as a search from the cleared key would).
TEST_F(SlipWndBaseTest, SlipLeavingTheSearchShowsItsNextNeighbour)
{
    TScriptedResponder answers;
    MemoWnd *w = open();
    QList<long> edps;
    // The slips differ in number and share the memo X, so the search finds all three; edps keeps
    // their keys in the order of saving.
    for (const char *no : { "T-1", "T-2", "T-3" })
        edps << saveMemoSlip(w, QString::fromLatin1(no), QStringLiteral("X"));
    ASSERT_EQ(w->saves, 3);
    ASSERT_TRUE(searchMemo(w, QStringLiteral("X")));
    // The middle slip has a neighbour on both sides, so going back to T-1 can be told from going
    // on to T-3.
    ASSERT_TRUE(w->MovePos(edps.at(1)));
    answers.Clear();

    d040typing::typeHead(w, 21038, QStringLiteral("Y"));
    d040typing::key(w, Qt::Key_F2);
    QStringList texts;
    for (const TMsgShown &m : answers.Shown())
        texts << m.code + QLatin1Char(':') + m.text;
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_SERCH_CURRENT_ADJUST_2")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->EdpNo(), edps.at(2));
    EXPECT_EQ(w->Proc()->GetData(21001, 0, 0), QStringLiteral("T-3"));
}

// Deleting the only slip of a search set: the window turns to a new slip,
// says so and opens the search dialog on the same conditions.
TEST_F(SlipWndBaseTest, DeletingTheLastSlipOfASearchOpensTheSearchAgain)
{
    TScriptedResponder answers;
    MemoWnd *w = open();
    // The search for X finds this slip alone. The slip with memo Y stays in the table and shows
    // that the search has run out of slips, not the table.
    const long found = saveMemoSlip(w, QStringLiteral("T-X"), QStringLiteral("X"));
    (void)saveMemoSlip(w, QStringLiteral("T-Y"), QStringLiteral("Y"));
    ASSERT_EQ(w->saves, 2);
    ASSERT_TRUE(searchMemo(w, QStringLiteral("X")));
    ASSERT_TRUE(w->MovePos(found));
    answers.Clear();
    QStringList dialogs;
    // Takes the place of running the dialog: the class name is noted and 2 returned at once, so
    // the test does not block in a modal loop.
    w->ModalRunner = [&](QWidget *dialog) {
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        return 2;
    };

    answers.Push(6); // delete: yes
    d040typing::key(w, Qt::Key_F4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TstDnpy WHERE iTstEDPNo = ?"), { qlonglong(found) })
                  .toLongLong(),
        0);
    EXPECT_EQ(answers.Codes(),
        QStringList({ QStringLiteral("1000N_CONFIRM_DELETE_DATA"),
            QStringLiteral("1000N_SERCH_CURRENT_ADJUST_ME") }));
    EXPECT_EQ(dialogs, QStringList({ QStringLiteral("TYA10DlgFrm") }));
    // A new slip has no key yet: EdpNo is -1 and the number field is blank.
    EXPECT_EQ(w->EdpNo(), -1);
    EXPECT_TRUE(w->Proc()->GetData(21001, 0, 0).trimmed().isEmpty());
}
