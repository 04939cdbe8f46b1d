// The shared dialogs of the slip windows through their parameters and keys.

#include "platform/dialogs/TYA00DlgFrm.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA30DlgFrm.h"
#include "platform/dialogs/TYA40DlgFrm.h"
#include "platform/dialogs/TYA60DlgFrm.h"
#include "platform/dialogs/TYB30DlgFrm.h"
#include "platform/dialogs/TRefKen1.h"

#include "base/CDecimal.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/TGrid.h"
#include "SampleDbTest.h"
#include "tests/support/DriveDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

// Drives each dialog as an operator would, by keys and typed text, then reads its result and
// properties after it has closed. TMsgMgr is released on both sides of a test, so that none starts
// with what another left there.
class SharedDlg : public SampleDbTest
{
protected:
    void SetUp() override
    {
        SampleDbTest::SetUp();
        TMsgMgr::Release();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the message manager goes while the base fixture still stands.
        TMsgMgr::Release();
        SampleDbTest::TearDown();
    }

    // Runs act while the dialog is open and gives back the dialog's result: 1 when it was
    // accepted, 2 when it was cancelled. An act may end with the dialog still open, as after a
    // refused entry; the call returns then too, with 2.
    static int runModal(TYSharedDlg *dlg, const std::function<void()> &act) { return fdktest::DriveModal(dlg, act); }
    static void key(QWidget *dlg, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        fdktest::DialogKey(dlg, k, mods);
    }
    static void type(QWidget *dlg, const QString &text) { fdktest::DialogType(dlg, text); }
    static void focus(QWidget *w)
    {
        // The assertion leaves only this helper. After a failure the calling test goes on to its
        // next key, so later failures in the same test may be mere consequences.
        ASSERT_NE(w, nullptr);
        fdktest::FocusOn(w);
    }

};

// Formula 1 multiplies the first two values: 2.5 by 4 shows 10.00, and with 3 typed over the first
// value 12.00. The 9 handed in as value 3 has no influence.
TEST_F(SharedDlg, FormulaDialogComputesAndReturnsTheAnswer)
{
    // Made before the dialog so that it receives the messages raised from here on. Its list of
    // codes is how the tests see which messages came up.
    TScriptedResponder responder;
    TYA40DlgFrm dlg;
    ASSERT_TRUE(dlg.Built());
    dlg.SetKsnCode(1);
    dlg.SetKsnData1(QStringLiteral("2.5"));
    dlg.SetKsnData2(QStringLiteral("4"));
    dlg.SetKsnData3(QStringLiteral("9"));
    const int r = runModal(&dlg, [&] {
        EXPECT_EQ(dlg.Text(3, 99402, 1), QStringLiteral("10.00"));
        // The last argument picks a part of the control: for this entry 0 is the label and 1 the
        // input field.
        EXPECT_EQ(dlg.Text(3, 1091, 0), QStringLiteral("幅(m)"));
        // The formula uses A and B only: value 3 is disabled, the focus starts on value 1.
        EXPECT_FALSE(dlg.Control(3, 1093, 1)->isEnabled());
        focus(dlg.Control(3, 1091, 1));
        // Selects the old value so that the typing replaces it; otherwise the 3 would be added to
        // the 2.5 already there.
        key(&dlg, Qt::Key_A, Qt::ControlModifier);
        type(&dlg, QStringLiteral("3"));
        // Leaving the field takes the new value over, and the answer must be up to date straight
        // after.
        key(&dlg, Qt::Key_Tab);
        EXPECT_EQ(dlg.Text(3, 99402, 1), QStringLiteral("12.00"));
        key(&dlg, Qt::Key_F12);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(dlg.GetKsnCode(), 1);
    // Compared as decimals, because the number matters here and not how many decimal places its
    // text has. The answer below is compared as text, its two decimals included.
    EXPECT_EQ(_CDecimal(dlg.GetKsnData1()), _CDecimal("3"));
    EXPECT_EQ(_CDecimal(dlg.GetKsnData2()), _CDecimal("4"));
    EXPECT_EQ(dlg.GetKsnAnser(), QStringLiteral("12.00"));
    EXPECT_TRUE(responder.Codes().isEmpty());
}

// With A/B and a B of 0 there is no answer: F12 reports the error and keeps the dialog open, and
// leaving by Escape hands back an empty answer.
TEST_F(SharedDlg, FormulaDialogRefusesWhatGivesNoAnswer)
{
    fdktest::ExpectSql(m_db,
        QStringLiteral("INSERT INTO IriSuKsnshk (iKsnshkCd, iKsnshkKb, cKsnshkNm, cKsnshk) VALUES (9, 2, '割る', 'A/B')"));
    TScriptedResponder responder;
    TYA40DlgFrm dlg;
    dlg.SetKsnCode(9);
    dlg.SetKsnData1(QStringLiteral("5"));
    dlg.SetKsnData2(QStringLiteral("0"));
    const int r = runModal(&dlg, [&] {
        key(&dlg, Qt::Key_F12);
        EXPECT_TRUE(dlg.isVisible()); // refused, still open
        EXPECT_EQ(responder.Codes(), QStringList({ "YA40E_ZERODIV" }));
        key(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(dlg.GetKsnAnser(), QString());
}

TEST_F(SharedDlg, SetsDialogTakesAWholeNumber)
{
    struct Case {
        const char *name;
        const char *typed;
        int result;
        // What GetParameters gives afterwards. A refused entry does not reach it: after typing 0
        // it still gives 1.
        long sets;
        // Null where no message may appear.
        const char *message;
    };
    const Case cases[] = {
        { "three sets", "3", 1, 3, nullptr },
        { "zero refused", "0", 2, 1, "YA60E_SETS" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder responder;
        TYA60DlgFrm dlg;
        dlg.SetParameters(QStringLiteral("A0010"));
        const int r = runModal(&dlg, [&] {
            // The components of the set are listed.
            TTGrid *g = qobject_cast<TTGrid *>(dlg.Control(1, 1013, 0));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->Get_CellText(2, 0), QStringLiteral("A0004"));
            focus(dlg.Control(3, 99601, 1));
            key(&dlg, Qt::Key_A, Qt::ControlModifier);
            type(&dlg, QString::fromLatin1(c.typed));
            key(&dlg, Qt::Key_F12);
        });
        EXPECT_EQ(r, c.result);
        long sets = 0;
        dlg.GetParameters(&sets);
        EXPECT_EQ(sets, c.sets);
        EXPECT_EQ(responder.Codes(), c.message ? QStringList({ c.message }) : QStringList());
    }
}

// Three ways out of the dialog: a price taken from the list, a price typed by hand, and a cancel.
// Each starts from a caller's text with a known content, to show whether it was overwritten.
TEST_F(SharedDlg, UnitPriceDialogTakesAListedOrTypedPrice)
{
    TScriptedResponder responder;
    {
        TYA30DlgFrm dlg;
        _CDecimal price;
        QString text = QStringLiteral("1");
        // The price comes back through both pointers, as a number and as text. The blocks below
        // pass null for the number and use the text alone.
        dlg.SetParameters(2, 0, 1, 1, &price, false, true, true, &text, 1);
        const int r = runModal(&dlg, [&] {
            ASSERT_FALSE(dlg.Prices().isEmpty());
            EXPECT_EQ(dlg.Prices().first().caption, QStringLiteral("得意先単価"));
            // Focus may sit on the grid itself or on a child widget of it; either way the arrow
            // keys reach the list.
            EXPECT_EQ(QApplication::focusWidget() == dlg.PriceGrid()
                    || dlg.PriceGrid()->isAncestorOf(QApplication::focusWidget()),
                true);
            // Down to the second line (標準小売単価), Enter takes it.
            key(&dlg, Qt::Key_Down);
            EXPECT_EQ(dlg.Text(3, 1088, 1).remove(QLatin1Char(',')).toDouble(), 150);
            key(&dlg, Qt::Key_Return);
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(text, QStringLiteral("150"));
        EXPECT_EQ(price, _CDecimal(150));
    }
    {
        TYA30DlgFrm dlg;
        QString text = QStringLiteral("1");
        // This variant names the product by its code, where SetParameters takes a number.
        dlg.SetParameters2(2, 0, QStringLiteral("A0001"), 0, nullptr, false, true, true, &text, 1);
        const int r = runModal(&dlg, [&] {
            focus(dlg.Control(3, 1088, 1));
            key(&dlg, Qt::Key_A, Qt::ControlModifier);
            type(&dlg, QStringLiteral("98.5"));
            key(&dlg, Qt::Key_F12);
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(text, QStringLiteral("98.5"));
        // The typed price is also available from the dialog itself, in the same form as the
        // caller's text.
        EXPECT_EQ(dlg.GetPrice(), QStringLiteral("98.5"));
    }
    {
        // Cancel leaves the caller's text alone.
        TYA30DlgFrm dlg;
        QString text = QStringLiteral("keep");
        dlg.SetParameters(2, 0, 1, 1, nullptr, false, true, true, &text, 1);
        EXPECT_EQ(runModal(&dlg, [&] { key(&dlg, Qt::Key_Escape); }), 2);
        EXPECT_EQ(text, QStringLiteral("keep"));
    }
    EXPECT_TRUE(responder.Codes().isEmpty());
}

// A slip record with every slot present but empty, apart from the kind in slot 0. The slots must
// exist before a test assigns to them by index, since indexing does not lengthen the list.
QStringList emptyRecord(const char *kind)
{
    QStringList r;
    for (int i = 0; i < ya20::kSlotCount; ++i)
        r << QString();
    r[0] = QString::fromLatin1(kind);
    return r;
}

// The blocks build on each other and must stay in this order: the first stores a preset, the
// second reads it back, the third must not see it from another slip kind, and the last deletes it.
TEST_F(SharedDlg, PresetDialogRegistersAndReturnsPresets)
{
    TScriptedResponder responder;
    // A slip of kind 3 with a single line, for product A0001. It is kept unchanged to be compared
    // with what the second dialog returns.
    QStringList slip = emptyRecord("3");
    slip[7] = QStringLiteral("000001");
    slip[ya20::kLineCountSlot] = QStringLiteral("1");
    slip[ya20::lineSlot(0, 5)] = QStringLiteral("A0001");
    {
        // F5 registers the slip on screen: result 1 with nothing to paste.
        TYA20DlgFrm dlg;
        dlg.OkimariRecord = slip;
        const int r = runModal(&dlg, [&] {
            // Nothing is stored yet, so the number offered is 1.
            EXPECT_EQ(dlg.Text(3, 99201, 1), QStringLiteral("1"));
            dlg.SetText(3, 99202, 1, QStringLiteral("定期")); // typed through the input method
            key(&dlg, Qt::Key_F5);
        });
        EXPECT_EQ(r, 1);
        EXPECT_NE(dlg.NoPasteFlg, 0);
    }
    {
        // Enter on the list returns the stored preset.
        TYA20DlgFrm dlg;
        dlg.OkimariRecord = emptyRecord("3");
        const int r = runModal(&dlg, [&] {
            // Fatal, because the next line reads the first entry.
            ASSERT_EQ(dlg.Entries().size(), 1);
            EXPECT_EQ(dlg.Entries().first().name, QStringLiteral("定期"));
            key(&dlg, Qt::Key_Return);
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(dlg.NoPasteFlg, 0);
        // The whole record is compared, so the empty slots must come back empty as well.
        EXPECT_EQ(dlg.OkimariRecord, slip);
    }
    {
        // Presets of another slip kind are not listed; a slip of 100 lines is not stored.
        TYA20DlgFrm dlg;
        // Kind 1, while the stored preset is of kind 3.
        dlg.OkimariRecord = emptyRecord("1");
        dlg.OkimariRecord[ya20::kLineCountSlot] = QStringLiteral("100");
        const int r = runModal(&dlg, [&] {
            EXPECT_TRUE(dlg.Entries().isEmpty());
            dlg.SetText(3, 99202, 1, QStringLiteral("多い"));
            key(&dlg, Qt::Key_F5);
            EXPECT_TRUE(dlg.isVisible());
        });
        // F5 was refused and the dialog was still open when the act ended, so this is the result
        // of a cancel.
        EXPECT_EQ(r, 2);
    }
    // Covers all three dialogs so far: storing and fetching raised no message, only the slip with
    // too many lines did.
    EXPECT_EQ(responder.Codes(), QStringList({ "1000N_MEISAI_99_OVER" }));
    // F4 deletes after the question.
    {
        responder.Clear();
        // The answer to the question has to be waiting before F4 is pressed, because the question
        // comes up while the key is being handled.
        responder.Push(6);
        TYA20DlgFrm dlg;
        dlg.OkimariRecord = emptyRecord("3");
        runModal(&dlg, [&] {
            key(&dlg, Qt::Key_F4);
            EXPECT_TRUE(dlg.Entries().isEmpty());
        });
        EXPECT_EQ(responder.Codes(), QStringList({ "YA20N_DELETE" }));
    }
}

TEST_F(SharedDlg, SearchDialogShowsOrCopiesAChosenSlip)
{
    // Gives slips 931, 932 and 933 on three successive days from 20260410. The middle one belongs
    // to customer 2 and the others to customer 1, so a search for customer 1 must find exactly
    // two.
    for (int i = 0; i < 3; ++i) {
        fdktest::ExpectSql(m_db,
            QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, mTtlKngk) "
                           "VALUES (?, ?, ?, ?, '得意先', 1000)"),
            { 931 + i, QStringLiteral("00093%1").arg(1 + i), 20260410 + i, i == 1 ? 2 : 1 });
    }
    // A slip of the other kind, the one that the copy below is expected to find.
    fdktest::ExpectSql(m_db,
        QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo) VALUES (941, '000941', 20260401, 1)"));
    TScriptedResponder responder;
    {
        TYA10DlgFrm dlg;
        dlg.PreCondition(9);
        dlg.JknData.dateFrom = 20260101;
        // Zero leaves the period open at its end, so the slips from April are found with only a
        // start date given.
        dlg.JknData.dateTo = 0;
        dlg.CallerKind = 2;
        const int r = runModal(&dlg, [&] {
            focus(dlg.Control(3, 1041, 1));
            type(&dlg, QStringLiteral("1"));
            // Leaving the field looks the customer up by the short code and shows its name.
            key(&dlg, Qt::Key_Tab);
            EXPECT_EQ(dlg.Text(3, 1042, 1), QStringLiteral("株式会社山田商店"));
            // F5 only fills the list; the dialog stays open for the choice.
            key(&dlg, Qt::Key_F5);
            ASSERT_EQ(dlg.Rows().size(), 2);
            // One step down reaches 931, the older slip, so the list shows the newest first, with
            // 933 on top.
            key(&dlg, Qt::Key_Down);
            key(&dlg, Qt::Key_Return);
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(dlg.Action, 2);
        EXPECT_EQ(dlg.JknFlg, 1);
        EXPECT_EQ(dlg.EDPNo, 931);
        // The condition keeps the code as it was typed, while the search term below holds the
        // customer's record number.
        EXPECT_EQ(dlg.JknData.partnerCode, QStringLiteral("1"));
        const QList<ya10::Term> terms = dlg.GetCondition();
        // One term for the date and one for the customer; conditions left empty add none.
        ASSERT_EQ(terms.size(), 2);
        EXPECT_EQ(terms.at(0).column, QStringLiteral("iUrgDnpyDay"));
        EXPECT_EQ(terms.at(1).column, QStringLiteral("iTkskEDPNo"));
        EXPECT_EQ(terms.at(1).value.toLongLong(), 1);
    }
    {
        // Copy: 複写 chosen by keys, the source kind order (受注), OK lists and takes the first.
        TYA10DlgFrm dlg;
        dlg.CallerKind = 2;
        const int r = runModal(&dlg, [&] {
            auto *copy = qobject_cast<QAbstractButton *>(dlg.Control(3, 99101, 2));
            focus(copy);
            // Checked by key as an operator would do it, because choosing copy is what must enable
            // the list of source kinds.
            key(&dlg, Qt::Key_Space);
            EXPECT_TRUE(copy->isChecked());
            auto *kind = qobject_cast<QComboBox *>(dlg.Control(3, 99102, 1));
            ASSERT_TRUE(kind->isEnabled());
            // Chosen by the value behind the entry and not by its position, so the order of the
            // entries may change.
            kind->setCurrentIndex(kind->findData(1));
            // No search was made before, so this one key both lists the slips and takes the first
            // of them.
            key(&dlg, Qt::Key_F12);
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(dlg.Action, 1);
        EXPECT_EQ(dlg.CopyKind, 1);
        EXPECT_EQ(dlg.CopyOption, 0);
        EXPECT_EQ(dlg.EDPNo, 941);
        // After a copy there are no search terms for the caller, unlike after the choice above.
        EXPECT_TRUE(dlg.GetCondition().isEmpty());
    }
    {
        // Nothing found: the message, the dialog stays; Esc gives 2 and action 0.
        responder.Clear();
        TYA10DlgFrm dlg;
        dlg.JknData.numberFrom = QStringLiteral("999999");
        const int r = runModal(&dlg, [&] {
            key(&dlg, Qt::Key_F12);
            EXPECT_TRUE(dlg.isVisible());
            key(&dlg, Qt::Key_Escape);
        });
        EXPECT_EQ(r, 2);
        EXPECT_EQ(dlg.Action, 0);
        EXPECT_EQ(responder.Codes(), QStringList({ "1000N_NO_DATA" }));
    }
}

TEST_F(SharedDlg, InformationDialogShowsCustomerAndBillingCustomer)
{
    // Makes customer 2 the billing customer of customer 1, so that the two codes on the screen
    // differ and cannot be mixed up unnoticed.
    fdktest::ExpectSql(m_db, QStringLiteral("UPDATE Tksk SET iSkyTkskEDPNo = 2 WHERE iTkskEDPNo = 1"));
    TYA00DlgFrm dlg;
    dlg.SetParameters(QStringLiteral("000001"), QString(), 1);
    const int r = runModal(&dlg, [&] {
        EXPECT_EQ(dlg.Text(3, 99012, 1), QStringLiteral("株式会社山田商店"));
        EXPECT_EQ(dlg.Text(3, 99011, 2), QStringLiteral("000002"));
        key(&dlg, Qt::Key_F12);
    });
    EXPECT_EQ(r, 1);
    // The facts stay readable after the dialog has closed.
    ASSERT_FALSE(dlg.BillingFacts().isEmpty());
    EXPECT_EQ(dlg.BillingFacts().first().value, QStringLiteral("000002"));
}

TEST_F(SharedDlg, LayoutDialogListsTheLayoutsOfAScreen)
{
    TYB30DlgFrm dlg;
    // The second argument is the layout selected at the start. One step up from 1 gives 0, the
    // result expected below.
    dlg.SetParameters(QStringLiteral("D040"), 1);
    const int r = runModal(&dlg, [&] {
        ASSERT_GE(dlg.LayoutNames().size(), 2);
        EXPECT_EQ(dlg.LayoutNames().at(0), QStringLiteral("標準"));
        key(&dlg, Qt::Key_Up);
        key(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(dlg.GetLayout(), 0);

    TScriptedResponder responder;
    TYB30DlgFrm bad;
    bad.SetParameters(QStringLiteral("../etc"), 0);
    // The screen name is checked already in Prepare, so the message comes without the dialog being
    // run.
    bad.Prepare();
    EXPECT_EQ(responder.Codes(), QStringList({ "YB30E_SCREEN" }));
}

} // namespace

// The product condition follows the product search pattern handed in: a
// shown pattern item makes it a class of that item (its name as the label,
// its class list on Space); otherwise it is a product code (the product list).
TEST_F(SharedDlg, SearchDialogProductFieldFollowsTheSearchPattern)
{
    struct Case {
        const char *pattern;
        const char *code;
        const char *label;
        const char *name;
        int listKind;
        int listOption;
        int taken; // productPattern of the conditions
    };
    // A pattern that is no pattern item, such as 1010, behaves exactly like an empty one. With
    // 1022 the code 2 is read as a class of that item, and its list is kind 4 with the item number
    // as option.
    const Case cases[] = {
        { "", "A0001", "商品", "ボールペン 黒", 105, 0, 0 },
        { "1010", "A0001", "商品", "ボールペン 黒", 105, 0, 0 }, // not a pattern item
        { "1022", "2", "商品区分１", "事務機器", 4, 1022, 1022 },
    };
    TScriptedResponder responder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        TYA10DlgFrm dlg;
        dlg.PreCondition(9);
        dlg.CallerKind = 2;
        dlg.ShhnSearchPattern = QString::fromLatin1(c.pattern);
        // Neither value occurs as a kind or an option in the cases, so a list that never opened
        // makes the checks fail.
        int kind = -1, option = -1;
        (void)runModal(&dlg, [&] {
            focus(dlg.Control(3, 1013, 1));
            type(&dlg, QString::fromLatin1(c.code));
            key(&dlg, Qt::Key_Tab);
            EXPECT_EQ(dlg.Text(3, 1013, 0), QString::fromUtf8(c.label));
            EXPECT_EQ(dlg.Text(3, 1014, 1), QString::fromUtf8(c.name));
            key(&dlg, Qt::Key_F5); // the conditions taken from the screen
            // Space opens the list of the pattern; closed without a choice.
            QTimer watch;
            // The list opened by Space runs its own modal loop, so the key call below does not
            // return until the list closes. The timer keeps firing inside that loop and is what
            // closes it.
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (auto *ref = qobject_cast<TRefKen1 *>(QApplication::activeModalWidget())) {
                    // Stopped before the list is rejected, so that no further tick can act on a
                    // window that is closing.
                    watch.stop();
                    // Both values are read while the list is still open.
                    kind = ref->iRefKind;
                    option = ref->iOption;
                    ref->reject();
                }
            });
            watch.start();
            // Tab moved the focus away earlier, and Space must reach the product field again.
            focus(dlg.Control(3, 1013, 1));
            key(&dlg, Qt::Key_Space);
            // For the case that no list came up and the timer is still running.
            watch.stop();
            key(&dlg, Qt::Key_Escape);
        });
        EXPECT_EQ(kind, c.listKind);
        EXPECT_EQ(option, c.listOption);
        // The dialog was left by Escape, yet the conditions taken at F5 remain. The code is kept
        // as typed, next to the pattern that tells how to read it.
        EXPECT_EQ(dlg.JknData.productCode, QString::fromLatin1(c.code));
        EXPECT_EQ(dlg.JknData.productPattern, c.taken);
    }
}
