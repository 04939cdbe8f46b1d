/*
 * Checks how a window shows the error text of an operation and learns whether it may go on.
 * DispErrMsg() splits the text, shows messages through the shared TMsgMgr and returns false with a
 * row and item when the user has to correct something. TScriptedResponder stands in for the user:
 * it supplies the answers and records what was shown. The helper also keeps state between calls,
 * namely accepted warnings, stopped codes and the switch for passing over repeats, and the later
 * tests follow how that state is cleared or moved with the grid.
 */
#include "platform/msg/TMMHelper.h"

#include "platform/msg/TMsgMgr.h"
#include "tests/platform/msg/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

// No case expects this as a row or item (-1 is a real result), so finding it afterwards proves the
// output was not written.
constexpr int untouched = -99;

// Gives each test a new message manager with a small catalogue and a helper that has been through
// InitErr().
class MMHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        TMsgMgr::Release();
        TMsgCatalogue cat;
        // Codes such as INTERNAL, UNKNOWN and 0000E_OUTOFMEMORY are left out on purpose of the
        // cases: they must still be recorded under their own code when shown.
        // Z303W_CHANGE_SEIKYUJYOUTAI is a warning with only an OK button, so it cannot be refused.
        ASSERT_TRUE(cat.Parse(QStringLiteral(
            "code\tkind\tbuttons\tdefault\ttext\n"
            "Z303W_BEFORE_KJNDAY\tW\tYESNO\t1\t伝票日付（%s）が締日（%s）より前です。\\n続けますか？\n"
            "Z303W_BLACK_WARNING1\tW\tYESNO\t1\t取引注意の得意先です。\n"
            "Z303W_BLACK_WARNING2\tW\tYESNO\t1\t与信限度額を超えています。\n"
            "Z303W_CHANGE_SEIKYUJYOUTAI\tW\tOK\t1\t請求済みの伝票です。\n"
            "Z303W_ZAIKO\tW\tYESNO\t1\t在庫が不足しています。\n"
            "Z303E_SHHN_NOTFOUND\tE\tOK\t1\t商品が登録されていません。\n"
            "Z000N_READ_EOF\tI\tOK\t1\t該当なし\n"
            "0000E_UNDEFINED\tE\tOK\t1\tエラー（%s）\n"
            "SQLEXCEPT\tE\tOK\t1\tDBエラー\\n%s\n")));
        TMsgMgr::Instance()->SetCatalogue(cat);
        // The number is no real window. It is only compared later with the owner of a shown
        // message.
        helper.InitErr(0x1234);
    }
    void TearDown() override
    {
        helper.TermErr();
        TMsgMgr::Release();
    }

    // Resets both outputs before the call, so a value from an earlier call cannot be taken for a
    // new one.
    bool disp(const QString &text, const QStringList &params = {})
    {
        row = untouched;
        item = untouched;
        return helper.DispErrMsg(text, &row, &item, params);
    }

    TMMHelper helper;
    int row = untouched;
    int item = untouched;
};

// With an error in the text only the error is shown, and the scripted answers for the warnings
// around it stay unused. Without one the warnings are asked in order until the first No: with
// answers 6 and 7 both are shown and the position of the second, 0 and 5, is returned. The
// position is written only when the result is false, as -1 and -1 if the text gave none.
TEST_F(MMHelperTest, AnswersWhetherTheWindowMayGoOn)
{
    struct Case {
        const char *name;
        QString text;
        QList<int> answers;
        bool result;
        int row;
        int item;
        QStringList shown;
    };
    const QString kjn = QStringLiteral("Z303W_BEFORE_KJNDAY");
    const QString black = QStringLiteral("Z303W_BLACK_WARNING1");
    const QString notFound = QStringLiteral("Z303E_SHHN_NOTFOUND");
    // clang-format off
    const Case cases[] = {
        {"warning accepted", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY"), {6},
         true, untouched, untouched, {kjn}},
        {"warning refused gives its position", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY"), {7},
         false, 0, 24, {kjn}},
        {"error gives its position", QStringLiteral("2-13-Z303E_SHHN_NOTFOUND"), {},
         false, 2, 13, {notFound}},
        {"an error wins over the warnings around it",
         QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;3-13-Z303E_SHHN_NOTFOUND;0-5-Z303W_BLACK_WARNING1"), {6, 6},
         false, 3, 13, {notFound}},
        {"all warnings accepted", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;0-5-Z303W_BLACK_WARNING1"), {6, 6},
         true, untouched, untouched, {kjn, black}},
        {"second warning refused", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;0-5-Z303W_BLACK_WARNING1"), {6, 7},
         false, 0, 5, {kjn, black}},
        {"first warning refused stops", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;0-5-Z303W_BLACK_WARNING1"), {7},
         false, 0, 24, {kjn}},
        {"an OK-only warning goes on", QStringLiteral("0-0-Z303W_CHANGE_SEIKYUJYOUTAI"), {},
         true, untouched, untouched, {QStringLiteral("Z303W_CHANGE_SEIKYUJYOUTAI")}},
        {"notice goes on", QStringLiteral("0-0-Z000N_READ_EOF"), {},
         true, untouched, untouched, {QStringLiteral("Z000N_READ_EOF")}},
        {"error without position", QStringLiteral("0000E_OUTOFMEMORY"), {},
         false, -1, -1, {QStringLiteral("0000E_OUTOFMEMORY")}},
        {"sql exception", QStringLiteral("[SQLEXCEPT]disk I/O error; retry"), {},
         false, -1, -1, {QStringLiteral("SQLEXCEPT")}},
        {"internal step", QStringLiteral("[INTERNAL]0006"), {},
         false, -1, -1, {QStringLiteral("INTERNAL")}},
        {"empty text is a failure", QString(), {},
         false, -1, -1, {QStringLiteral("UNKNOWN")}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The helper is shared by all the cases, so warnings accepted in one must be forgotten
        // before the next.
        helper.ClrErr();
        TScriptedResponder responder;
        for (int a : c.answers)
            responder.Push(a);
        // This call has to come first, as it fills the row, the item and the recorded codes
        // checked below.
        EXPECT_EQ(disp(c.text), c.result);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(responder.Codes(), c.shown);
    }
}

TEST_F(MMHelperTest, ParametersFillTheMessages)
{
    // 6 is Yes. The two parameters fill the two places of the date warning in order.
    TScriptedResponder responder { 6 };
    EXPECT_TRUE(disp(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY"),
        { QStringLiteral("2024/03/05"), QStringLiteral("2024/03/10") }));
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().text,
        QStringLiteral("伝票日付（2024/03/05）が締日（2024/03/10）より前です。\n続けますか？"));
    EXPECT_EQ(responder.Shown().first().owner, HWND(0x1234));
}

TEST_F(MMHelperTest, DetailLineMessagesNameTheLineAndItsItem)
{
    QObject form;
    QObject *seenForm = nullptr;
    int seenLine = 0;
    // Calls InitErr() again, now with a form and a callback that supplies the item code and name
    // of a detail line.
    helper.InitErr(
        0x1234,
        [&](QObject *f, int line, QString &code, QString &name) {
            seenForm = f;
            seenLine = line;
            // The trailing blank is deliberate: the message must show the code without it, joined
            // to the name by one full-width space.
            code = QStringLiteral("A-001 ");
            name = QStringLiteral("ボールペン");
        },
        &form);

    TScriptedResponder responder { 6, 6 };
    EXPECT_TRUE(disp(QStringLiteral("3-13-Z303W_ZAIKO;0-5-Z303W_BLACK_WARNING1")));
    EXPECT_EQ(seenForm, &form);
    // The second message has row 0, the header. The line is still 3, so the callback was not
    // called for it.
    EXPECT_EQ(seenLine, 3);
    ASSERT_EQ(responder.Shown().size(), 2);
    EXPECT_EQ(responder.Shown().at(0).text,
        QStringLiteral("明細3行目（A-001　ボールペン）\n在庫が不足しています。"));
    // The header's messages are shown as they are.
    EXPECT_EQ(responder.Shown().at(1).text, QStringLiteral("取引注意の得意先です。"));
}

// A warning is the same only if row, item and code all match.
TEST_F(MMHelperTest, SameWarningIsPassedOverOnlyWhileAsked)
{
    const QString text = QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;2-13-Z303W_ZAIKO");
    // No answers are scripted here. The responder then accepts these YESNO warnings by itself.
    TScriptedResponder responder;

    // Check pass, then real pass of a save.
    helper.SetIgnrSameWng(1);
    EXPECT_TRUE(disp(text));
    EXPECT_EQ(responder.Shown().size(), 2);
    // The second pass still returns true, but the count stays at 2 because both warnings were
    // accepted before.
    EXPECT_TRUE(disp(text));
    EXPECT_EQ(responder.Shown().size(), 2);
    // The same warning at another place is asked.
    EXPECT_TRUE(disp(QStringLiteral("4-13-Z303W_ZAIKO")));
    EXPECT_EQ(responder.Shown().size(), 3);

    // Outside a save every warning is asked again.
    helper.SetIgnrSameWng(0);
    // With the switch off both warnings are shown again, which takes the count from 3 to 5.
    EXPECT_TRUE(disp(text));
    EXPECT_EQ(responder.Shown().size(), 5);
}

// Only a Yes is remembered. The first answer, 7, is No, so the same warning is asked a second time
// although the switch is on.
TEST_F(MMHelperTest, RefusedWarningIsNotTakenAsAccepted)
{
    TScriptedResponder responder { 7, 6 };
    helper.SetIgnrSameWng(1);
    EXPECT_FALSE(disp(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY")));
    EXPECT_TRUE(disp(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY")));
    EXPECT_EQ(responder.Shown().size(), 2);
}

TEST_F(MMHelperTest, StoppedWarningsStayOffUntilCleared)
{
    TScriptedResponder responder;
    // Stopping goes by code alone and works without SetIgnrSameWng(). The stopped warning is
    // skipped and counts as passed.
    helper.StopErr(QStringLiteral("Z303W_CHANGE_SEIKYUJYOUTAI"));
    EXPECT_TRUE(disp(QStringLiteral("0-0-Z303W_CHANGE_SEIKYUJYOUTAI;0-5-Z303W_BLACK_WARNING1")));
    EXPECT_EQ(responder.Codes(), QStringList { QStringLiteral("Z303W_BLACK_WARNING1") });

    // Clearing a code also lifts its stop, so the warning is shown again and the count goes from 1
    // to 2.
    helper.ClrErr(QStringLiteral("Z303W_CHANGE_SEIKYUJYOUTAI"));
    EXPECT_TRUE(disp(QStringLiteral("0-0-Z303W_CHANGE_SEIKYUJYOUTAI")));
    EXPECT_EQ(responder.Shown().size(), 2);
}

TEST_F(MMHelperTest, ClearingForgetsAcceptedWarnings)
{
    TScriptedResponder responder;
    helper.SetIgnrSameWng(1);
    EXPECT_TRUE(
        disp(QStringLiteral("0-5-Z303W_BLACK_WARNING1;0-5-Z303W_BLACK_WARNING2;0-24-Z303W_BEFORE_KJNDAY")));
    EXPECT_EQ(responder.Shown().size(), 3);

    // The customer changed: its warnings are asked again, the date warning is not.
    helper.ClrErr(QStringLiteral("Z303W_BLACK_WARNING1"));
    helper.ClrErr(QStringLiteral("Z303W_BLACK_WARNING2"));
    // Empties the record of shown messages, so the codes compared below come from the next call
    // alone.
    responder.Clear();
    EXPECT_TRUE(
        disp(QStringLiteral("0-5-Z303W_BLACK_WARNING1;0-5-Z303W_BLACK_WARNING2;0-24-Z303W_BEFORE_KJNDAY")));
    EXPECT_EQ(responder.Codes(),
        (QStringList { QStringLiteral("Z303W_BLACK_WARNING1"), QStringLiteral("Z303W_BLACK_WARNING2") }));

    // Without a code everything accepted is forgotten, including the date warning kept so far.
    helper.ClrErr();
    EXPECT_TRUE(helper.AcceptedWarnings().isEmpty());
}

// Accepted warnings hold line numbers, where 0 is the header and lines start at 1, while the grid
// calls count rows from 0. Grid row n is therefore line n + 1. A helper that did not follow the
// grid would pass over a warning on the wrong line.
TEST_F(MMHelperTest, RowsFollowTheGrid)
{
    TScriptedResponder responder;
    helper.SetIgnrSameWng(1);
    // Accepted on the header and on lines 2 and 4 (grid rows 1 and 3).
    EXPECT_TRUE(disp(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;2-13-Z303W_ZAIKO;4-13-Z303W_ZAIKO")));
    using A = TMMHelper::Accepted;

    // The header entry stays at 0, as it belongs to no grid row.
    helper.InsertRow(0); // a line before line 1: lines 2 and 4 become 3 and 5
    EXPECT_EQ(helper.AcceptedWarnings(),
        (QList<A> { { 0, 24, QStringLiteral("Z303W_BEFORE_KJNDAY") },
            { 3, 13, QStringLiteral("Z303W_ZAIKO") }, { 5, 13, QStringLiteral("Z303W_ZAIKO") } }));

    helper.DeleteRow(2); // line 3 goes, line 5 becomes 4
    EXPECT_EQ(helper.AcceptedWarnings(),
        (QList<A> {
            { 0, 24, QStringLiteral("Z303W_BEFORE_KJNDAY") }, { 4, 13, QStringLiteral("Z303W_ZAIKO") } }));

    // Forgets what was accepted on that line, whose content is gone.
    helper.ClearRow(3); // line 4
    EXPECT_EQ(helper.AcceptedWarnings(), (QList<A> { { 0, 24, QStringLiteral("Z303W_BEFORE_KJNDAY") } }));

    // What was forgotten is asked again; what moved is still known at its new place.
    responder.Clear();
    EXPECT_TRUE(disp(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;4-13-Z303W_ZAIKO")));
    EXPECT_EQ(responder.Codes(), QStringList { QStringLiteral("Z303W_ZAIKO") });
}

// TermErr() has to reset all three kinds of state: the switch, the stopped codes and the accepted
// warnings. TearDown() calls it once more after this test.
TEST_F(MMHelperTest, TermErrEndsTheList)
{
    TScriptedResponder responder;
    helper.SetIgnrSameWng(1);
    helper.StopErr(QStringLiteral("Z303W_ZAIKO"));
    EXPECT_TRUE(disp(QStringLiteral("0-24-Z303W_BEFORE_KJNDAY")));
    helper.TermErr();
    EXPECT_FALSE(helper.IgnrSameWng());
    EXPECT_FALSE(helper.IsStopped(QStringLiteral("Z303W_ZAIKO")));
    EXPECT_TRUE(helper.AcceptedWarnings().isEmpty());
}

} // namespace
