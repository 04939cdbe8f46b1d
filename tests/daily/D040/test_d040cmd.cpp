// Commands of the sales slip window: line operations with their backup and
// the error list's line marks, red slips, presets and set products, copies
// from estimates and orders, batch sales and the code change.

#include "tests/daily/D040/D040WndFixture.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgResponder.h"
#include "daily/D040/D041dlg.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA50DlgFrm.h"
#include "platform/dialogs/TYA52DlgFrm.h"
#include "platform/dialogs/TYA60DlgFrm.h"
#include "platform/dialogs/TYA70DlgFrm.h"
#include "platform/dialogs/TYC20DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/ScreenColor.h"
#include "platform/text/CConv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QScrollArea>
#include <QMenu>
#include <QRadioButton>

#include <functional>

namespace
{

class D040CmdTest : public D040WndTest
{
protected:
    // The window on the three-line slip, the focus on a cell of the row.
    TD040WndFrm *openThreeLines()
    {
        TD040WndFrm *w = open();
        if (!w)
            return nullptr;
        typeThreeLines(w);
        return w;
    }

    // The three-line slip saved and shown again.
    TD040WndFrm *openSavedSlip()
    {
        TD040WndFrm *w = openThreeLines();
        if (!w)
            return nullptr;
        key(w, Qt::Key_F2);
        EXPECT_EQ(w->MovePrev(), 1);
        return w;
    }

    // Puts the grid's current cell on the row (line-kind column) as the operator would.
    static void toRow(TD040WndFrm *w, int row)
    {
        TTGrid *g = w->GetGridPtr();
        activate(w);
        g->setFocus();
        QApplication::processEvents();
        g->SetCurCell(row, g->ColumnOfItem(20014));
        QApplication::processEvents();
    }

    static QStringList products(TD040WndFrm *w, int rows)
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << line(w, r, 1013);
        return out;
    }

    // The slip code change dialog, given a new number and confirmed.
    static std::function<int(QWidget *)> numberChange(const QString &number)
    {
        return [number](QWidget *d) {
            auto *dlg = qobject_cast<TYA50DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->NumberEdit()->setText(number);
            return dlg->Confirm() ? 1 : 2;
        };
    }

    // The customer change dialog, given both codes and confirmed.
    static std::function<int(QWidget *)> customerChange(const QString &code)
    {
        return [code](QWidget *d) {
            auto *dlg = qobject_cast<TYA52DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->CustomerEdit()->setText(code);
            dlg->BillingEdit()->setText(code);
            return dlg->Confirm() ? 1 : 2;
        };
    }

    static QStringList lineNumbers(TD040WndFrm *w, int rows)
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << line(w, r, 20052);
        return out;
    }
};

TEST_F(D040CmdTest, InsertDeleteKeepNumbersAmountsAndMarks)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    const QString total = head(w, 2022);
    // A warning accepted on line 3 (grid row 2).
    answers.Push(1);
    ASSERT_TRUE(w->MMHelper()->DispErrMsg(QStringLiteral("3-28-Z303W_GENKAWARE")));
    ASSERT_EQ(w->MMHelper()->AcceptedWarnings().size(), 1);

    toRow(w, 1);
    key(w, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(products(w, 4), (QStringList { "C0001", "", "A0001", "" }));
    EXPECT_EQ(lineNumbers(w, 4), (QStringList { "1", "2", "3", "4" }));
    EXPECT_EQ(w->Proc()->LineCount(), 4);
    EXPECT_EQ(w->Proc()->GetSgyCd(20014, line(w, 1, 20014)), 1); // the new line is a product line
    EXPECT_EQ(line(w, 3, 2026), QStringLiteral("-100.00"));
    EXPECT_EQ(head(w, 2022), total);
    EXPECT_EQ(w->MMHelper()->AcceptedWarnings().value(0).row, 4);
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(cell(w, 2, 1013), QStringLiteral("A0001"));

    // Delete the first line: asked with its number, the rest move up.
    answers.Clear();
    toRow(w, 0);
    answers.Push(6);
    key(w, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_CONFIRM_DELETE_DETAIL")));
    EXPECT_EQ(products(w, 4), (QStringList { "", "A0001", "", "" }));
    EXPECT_EQ(lineNumbers(w, 3), (QStringList { "1", "2", "3" }));
    EXPECT_EQ(w->MMHelper()->AcceptedWarnings().value(0).row, 3);
    EXPECT_EQ(cell(w, 3, 1013), QString());

    // Answering No deletes nothing.
    answers.Push(7);
    toRow(w, 1);
    key(w, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(line(w, 1, 1013), QStringLiteral("A0001"));
}

TEST_F(D040CmdTest, InsertRefusedAtTheLineLimit)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    TSlipProc *p = w->Proc();
    for (int r = 3; r < p->maxLines(); ++r) {
        p->SetData(20014, 1, r, QStringLiteral("8"));
        p->SetData(1014, 1, r, QStringLiteral("メモ"));
    }
    QString err;
    ASSERT_TRUE(p->SetAllData(1, err)) << err.toStdString();
    ASSERT_EQ(p->LineCount(), 99);
    w->DisplayDetail();
    toRow(w, 1);
    key(w, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_MEISAI_99_OVER")));
    EXPECT_EQ(line(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(line(w, 98, 1014), QStringLiteral("メモ"));
}

TEST_F(D040CmdTest, CopyAndPasteLines)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    // Paste is masked until a line was copied.
    toRow(w, 0);
    w->Mask();
    EXPECT_TRUE(w->Bar()->Get_Mask(18));

    // A total discount cannot be copied.
    typeCell(w, 3, 20014, QStringLiteral("4"));
    typeCell(w, 3, 2026, QStringLiteral("50"));
    toRow(w, 3);
    key(w, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_GOUKEI_NEBIKI_COPY")));
    EXPECT_EQ(seam(w).iClipFilled, 0);

    // Copy line 2 (with an order link), paste into the empty line after the last: no question.
    w->Proc()->SetData(19001, 1, 1, QStringLiteral("000777"));
    w->Proc()->SetData(19045, 1, 1, QStringLiteral("3"));
    w->Proc()->SetMeisaiData(1, 4, QStringLiteral("12"));
    toRow(w, 1);
    key(w, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(seam(w).iClipFilled, 1);
    answers.Clear();
    toRow(w, 4);
    key(w, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(line(w, 4, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(slipmath::value(line(w, 4, 1087)), slipmath::value(QStringLiteral("10")));
    EXPECT_EQ(line(w, 4, 2026), line(w, 1, 2026));
    EXPECT_EQ(line(w, 4, 20052), QStringLiteral("5"));
    EXPECT_EQ(line(w, 4, 19001), QString());
    EXPECT_EQ(line(w, 4, 19045), QString());
    EXPECT_EQ(w->Proc()->GetMeisaiData(4, 4), QString());
    EXPECT_EQ(cell(w, 4, 1013), QStringLiteral("A0001"));

    // Pasting over a line with a kind asks; No keeps it.
    answers.Clear();
    answers.Push(7);
    toRow(w, 0);
    key(w, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_DETAILPASTE") });
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("C0001"));
    answers.Push(6);
    key(w, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("A0001"));

    // A move to another slip empties the clipboard flag.
    answers.Push(6);
    ASSERT_EQ(w->MoveNew(), 1);
    EXPECT_EQ(seam(w).iClipFilled, 0);
}

TEST_F(D040CmdTest, RedSlipCancelsTheSlipToTheYenAndLocksIt)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    // A quantity with decimals and a tax line of kind 9.
    typeCell(w, 0, 1087, QStringLiteral("2.5"));
    typeCell(w, 3, 20014, QStringLiteral("9"));
    typeCell(w, 3, 2034, QStringLiteral("55"));
    ASSERT_EQ(line(w, 3, 2025), QStringLiteral("55"));
    key(w, Qt::Key_F2);
    ASSERT_EQ(slips(), 1) << answers.Codes().join(',').toStdString();
    ASSERT_EQ(w->MovePrev(), 1);
    const long source = seam(w).slip.Edp();
    const QString number = head(w, 20001);
    QStringList amounts, quantities;
    for (int r = 0; r < 4; ++r) {
        amounts << line(w, r, 2026);
        quantities << line(w, r, 1087);
    }
    const QString total = head(w, 2022);

    clickAkaden(w);
    EXPECT_EQ(head(w, 20007), QStringLiteral("2"));
    EXPECT_EQ(head(w, 20060), number);
    EXPECT_EQ(w->Proc()->GetHeadData(10), QString::number(source));
    EXPECT_NE(head(w, 20001), number);
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_TRUE(seam(w).slip.Modified());
    // Quantities and amounts turned and written plain with two places.
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        if (!amounts[r].isEmpty()) {
            EXPECT_EQ(line(w, r, 2026), CConv::NotCommaStr(slipmath::value(amounts[r]) * -1, 2));
        }
        if (!quantities[r].isEmpty()) {
            EXPECT_EQ(line(w, r, 1087), CConv::NotCommaStr(slipmath::value(quantities[r]) * -1, 2));
        }
    }
    EXPECT_EQ(line(w, 0, 1087), QStringLiteral("-2.50"));
    EXPECT_EQ(line(w, 2, 2026), QStringLiteral("100.00"));
    EXPECT_EQ(line(w, 3, 2025), QStringLiteral("-55"));
    EXPECT_EQ(slipmath::value(head(w, 2022)), slipmath::value(total) * -1);

    key(w, Qt::Key_F2);
    EXPECT_EQ(slips(), 2) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(mTtlKngk) FROM UrgDnpy")).toDouble(), 0.0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iAkdnSht FROM UrgDnpy WHERE iUrgEDPNo = ?"), { qlonglong(source) })
            .toInt(),
        3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMotoUrgEDPNo FROM UrgDnpy WHERE iUrgEDPNo <> ?"),
                  { qlonglong(source) })
                  .toLongLong(),
        source);
}

TEST_F(D040CmdTest, RedSlipStoppedBringsBackTheSavedSlip)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openSavedSlip();
    ASSERT_NE(w, nullptr);
    const QString number = head(w, 20001);
    const QString qty = line(w, 1, 1087);
    w->OnStep = [w](int step) {
        if (step == 3)
            w->WaitMgr()->RequestAbort();
    };
    clickAkaden(w);
    w->OnStep = nullptr;
    EXPECT_EQ(head(w, 20007), QStringLiteral("1"));
    EXPECT_EQ(head(w, 20001), number);
    EXPECT_EQ(line(w, 1, 1087), qty);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_FALSE(seam(w).slip.Modified());
    EXPECT_EQ(slips(), 1);

    // A new slip does not become a red slip.
    answers.Push(6);
    ASSERT_EQ(w->MoveNew(), 1);
    QWidget *box = nullptr;
    long col = -1;
    ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, 20007, 1, box, col), 0);
    EXPECT_FALSE(box->isEnabled());
}

// The argument blocks handed to other functions, by the focused item.
TEST_F(D040CmdTest, ArgumentBlocksOfTheHandOverKeys)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openSavedSlip();
    ASSERT_NE(w, nullptr);
    const long edp = seam(w).slip.Edp();
    struct Case {
        const char *name;
        int focusInHead;
        int item;
        int key;
        bool shift;
        const char *code;
        QStringList keys;
    };
    // clang-format off
    const Case cases[] = {
        { "F5 customer",         1, 1041, Qt::Key_F5,  false, "C020", { "000001" } },
        { "F5 billing customer", 1, 1187, Qt::Key_F5,  false, "C020", { "000001" } },
        { "F5 product",          0, 1013, Qt::Key_F5,  false, "C010", { "C0001" } },
        { "Shift+F9 ledger",     1, 1041, Qt::Key_F9,  true,  "H010", { "000001" } },
        { "F11 deposit",         1, 1041, Qt::Key_F11, false, "D090",
          { "", head(w, 2022), "000001", QString::number(edp) } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TArgMgr::Reset();
        seam(w).focus.inHead = c.focusInHead;
        seam(w).focus.item = c.item;
        seam(w).focus.editRow = 0;
        w->Mask();
        ASSERT_TRUE(w->RunKey(c.key, c.shift));
        StARGINFO info;
        TArgMgr().GetArgInfo(info);
        EXPECT_EQ(info.Code(), QString::fromLatin1(c.code));
        for (int i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(info.Key(i), c.keys.at(i)) << i;
    }
    // F5 on a field without a master hands nothing over.
    TArgMgr::Reset();
    seam(w).focus.IntoHead(20002);
    w->Mask();
    EXPECT_TRUE(w->Bar()->Get_Mask(4));
    ASSERT_TRUE(w->RunKey(Qt::Key_F5, false));
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(info.Code(), QString());
}

// Masked keys do nothing; the pop-up entries follow the masks.
TEST_F(D040CmdTest, MaskedKeysAndPopupEntries)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    // A new slip: Shift+F2 (position 13) is masked; the key does nothing.
    w->Mask();
    EXPECT_TRUE(w->Bar()->Get_Mask(13));
    key(w, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_TRUE(answers.Codes().isEmpty());
    // Line operations are masked while the header has the focus.
    seam(w).focus.inHead = true;
    w->Mask();
    for (int pos : { 14, 15, 17, 18 })
        EXPECT_TRUE(w->Bar()->Get_Mask(pos)) << pos;
    const QString number = head(w, 20001);
    key(w, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(w->Proc()->LineCount(), 0);

    std::unique_ptr<QMenu> grid(w->BuildPopup(0, nullptr));
    std::unique_ptr<QMenu> window(w->BuildPopup(1, nullptr));
    auto action
        = [](QMenu *m, const char *name) { return m->findChild<QAction *>(QString::fromLatin1(name)); };
    ASSERT_NE(action(grid.get(), "Sounyu"), nullptr);
    EXPECT_FALSE(action(grid.get(), "Sounyu")->isEnabled());
    EXPECT_FALSE(action(grid.get(), "Paste")->isEnabled());
    EXPECT_TRUE(action(window.get(), "Sinki")->isEnabled());
    EXPECT_FALSE(action(window.get(), "Codehenkou")->isEnabled());
    EXPECT_FALSE(action(window.get(), "TokuiSakiSeikyuSaki")->isEnabled());
    EXPECT_TRUE(action(window.get(), "Kinou")->isEnabled());
    // The bar's drop-downs carry their commands.
    ASSERT_NE(w->Bar()->FuncBarMenu(5), nullptr);
    ASSERT_NE(w->Bar()->FuncBarMenu(13), nullptr);
    EXPECT_EQ(w->Bar()->FuncBarMenu(13)->actions().size(), 2);

    // On a saved slip the number change is offered.
    typeThreeLines(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(w->MovePrev(), 1);
    w->Mask();
    EXPECT_FALSE(w->Bar()->Get_Mask(13));
    std::unique_ptr<QMenu> saved(w->BuildPopup(1, nullptr));
    EXPECT_TRUE(action(saved.get(), "Codehenkou")->isEnabled());
    EXPECT_TRUE(action(saved.get(), "TokuiSakiSeikyuSaki")->isEnabled());
}

TEST_F(D040CmdTest, SlipNumberAndCustomerChange)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openSavedSlip();
    ASSERT_NE(w, nullptr);
    const long edp = seam(w).slip.Edp();
    w->ModalRunner = numberChange(QStringLiteral("X-77"));
    w->RunCommand(1202);
    EXPECT_EQ(head(w, 20001), QStringLiteral("X-77")) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo = ?"), { qlonglong(edp) })
                  .toString(),
        QStringLiteral("X-77"));

    // The customer change, with an unsaved quantity kept apart: cancelled
    // brings the change back; confirmed writes the stored slip.
    typeCell(w, 1, 1087, QStringLiteral("11"));
    ASSERT_TRUE(seam(w).slip.Modified());
    answers.Push(7); // do not save first
    w->ModalRunner = [](QWidget *) { return 2; };
    w->RunCommand(1203);
    EXPECT_EQ(slipmath::value(line(w, 1, 1087)), slipmath::value(QStringLiteral("11")));
    EXPECT_TRUE(seam(w).slip.Modified());

    answers.Push(6); // save first
    w->ModalRunner = customerChange(QStringLiteral("000002"));
    w->RunCommand(1203);
    w->ModalRunner = nullptr;
    EXPECT_EQ(head(w, 1041), QStringLiteral("000002")) << answers.Codes().join(',').toStdString();
    EXPECT_FALSE(seam(w).slip.Modified());
    EXPECT_EQ(slipmath::value(line(w, 1, 1087)), slipmath::value(QStringLiteral("11")));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT t.cTkskCd FROM UrgDnpy u JOIN Tksk t ON t.iTkskEDPNo = u.iTkskEDPNo "
                              "WHERE u.iUrgEDPNo = ?"),
            { qlonglong(edp) })
            .toString(),
        QStringLiteral("000002"));
}

// A change of a billed slip warns ("Z303W_CHANGE_SEIKYUJYOUTAI", a warning
// although its name holds "E_"); accepted, the change is written.
TEST_F(D040CmdTest, ChangesOfABilledSlipStandWhenTheWarningIsAccepted)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openSavedSlip();
    ASSERT_NE(w, nullptr);
    const qlonglong edp = seam(w).slip.Edp();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay) VALUES (1, 20240430)")));
    struct Case {
        const char *name;
        long command;
        std::function<int(QWidget *)> dialog;
        const char *stored; // the changed value as the stored slip has it
        const char *expected;
    };
    const Case cases[] = {
        { "slip number", 1202, numberChange(QStringLiteral("X-78")),
            "SELECT cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo = ?", "X-78" },
        { "customer", 1203, customerChange(QStringLiteral("000002")),
            "SELECT t.cTkskCd FROM UrgDnpy u JOIN Tksk t ON t.iTkskEDPNo = u.iTkskEDPNo WHERE u.iUrgEDPNo = "
            "?",
            "000002" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        for (int i = 0; i < 4; ++i)
            answers.Push(6); // every warning accepted
        w->ModalRunner = c.dialog;
        w->RunCommand(c.command);
        w->ModalRunner = nullptr;
        EXPECT_TRUE(answers.Codes().contains(QStringLiteral("Z303W_CHANGE_SEIKYUJYOUTAI")))
            << answers.Codes().join(',').toStdString();
        EXPECT_EQ(scalar(QString::fromLatin1(c.stored), { edp }).toString(), QString::fromLatin1(c.expected))
            << answers.Codes().join(',').toStdString();
        EXPECT_FALSE(seam(w).slip.Modified());
    }
}

// The slip number typed into the header: the number of a stored slip shows
// that slip without a question (the typed number stands); a free number on
// a saved slip asks, then makes a new normal slip of the shown one, without
// the links of the shown slip (the slip a red slip cancels, the order
// references of its lines).
TEST_F(D040CmdTest, SlipNumberTypedIntoTheHeader)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openSavedSlip();
    ASSERT_NE(w, nullptr);
    const long first = seam(w).slip.Edp();
    const QString firstNo = head(w, 20001);

    // A new unchanged slip: the stored number is taken at once.
    ASSERT_EQ(w->MoveNew(), 1);
    answers.Clear();
    typeHead(w, 20001, firstNo);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(seam(w).slip.Edp(), first);
    EXPECT_EQ(head(w, 20001), firstNo);
    EXPECT_FALSE(seam(w).slip.IsNew());

    // The red slip of the saved slip, saved and shown.
    clickAkaden(w);
    ASSERT_EQ(head(w, 20007), QStringLiteral("2"));
    key(w, Qt::Key_F2);
    ASSERT_EQ(slips(), 2) << answers.Codes().join(',').toStdString();
    ASSERT_EQ(w->MoveLast(), 1);
    ASSERT_EQ(head(w, 20007), QStringLiteral("2"));
    ASSERT_EQ(w->Proc()->GetHeadData(10), QString::number(first));
    w->Proc()->SetData(19001, 1, 0, QStringLiteral("000777"));
    w->Proc()->SetMeisaiData(0, 4, QStringLiteral("12"));

    answers.Clear();
    answers.Push(6);
    typeHead(w, 20001, QStringLiteral("N-900"));
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_CONFIRM_COPY_NEW_DATA") });
    EXPECT_EQ(head(w, 20001), QStringLiteral("N-900"));
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(head(w, 20007), QStringLiteral("1"));
    EXPECT_EQ(w->Proc()->GetHeadData(10), QString());
    EXPECT_EQ(head(w, 20060), QString());
    EXPECT_EQ(line(w, 0, 19001), QString());
    EXPECT_EQ(w->Proc()->GetMeisaiData(0, 4), QString());

    answers.Clear();
    key(w, Qt::Key_F2);
    EXPECT_EQ(slips(), 3) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT coalesce(iMotoUrgEDPNo, 0) FROM UrgDnpy WHERE cUrgDnpyNo = 'N-900'"))
            .toLongLong(),
        0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iAkdnSht FROM UrgDnpy WHERE cUrgDnpyNo = 'N-900'")).toInt(), 1);

    // Numbers may repeat: the number of a stored slip, taken for a new slip
    // in the dialog that asks, stays on the new slip.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = 1")));
    ASSERT_EQ(w->MoveNew(), 1);
    answers.Clear();
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA70DlgFrm *>(d);
        if (!dlg)
            return 2;
        d->findChildren<QRadioButton *>().first()->setChecked(true); // a new slip with this number
        return dlg->GetType() == 0 ? 1 : 2;
    };
    typeHead(w, 20001, firstNo);
    w->ModalRunner = nullptr;
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(head(w, 20001), firstNo);
    EXPECT_EQ(seam(w).slip.Edp(), -1);
    EXPECT_TRUE(seam(w).slip.IsNew());
}

// A number that several slips carry (saved while numbers could repeat): typed
// on a new slip and left with Enter, the reference window lists those slips
// and the typed number stays in the field, without a message; the slip chosen
// there is shown. Whether numbers may repeat now or no longer, and with the
// dialog's choice to show the stored slip.
TEST_F(D040CmdTest, SlipNumberOfSeveralSlipsOpensTheirList)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = 1")));
    TD040WndFrm *w = openSavedSlip();
    ASSERT_NE(w, nullptr);
    const QString shared = head(w, 20001);
    auto dialogAnswer = [](bool newSlip) {
        return [newSlip](QWidget *d) {
            auto *dlg = qobject_cast<TYA70DlgFrm *>(d);
            if (!dlg)
                return 2;
            (newSlip ? dlg->NewButton() : dlg->ShowButton())->setChecked(true);
            return 1;
        };
    };
    ASSERT_EQ(w->MoveNew(), 1);
    w->ModalRunner = dialogAnswer(true);
    typeHead(w, 20001, shared);
    typeThreeLines(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE cUrgDnpyNo = ?"), { shared }).toInt(), 2)
        << answers.Codes().join(',').toStdString();
    const QList<long> carriers {
        long(scalar(QStringLiteral("SELECT min(iUrgEDPNo) FROM UrgDnpy WHERE cUrgDnpyNo = ?"), { shared })
                 .toLongLong()),
        long(scalar(QStringLiteral("SELECT max(iUrgEDPNo) FROM UrgDnpy WHERE cUrgDnpyNo = ?"), { shared })
                 .toLongLong())
    };

    for (int reuse : { 0, 1 }) {
        SCOPED_TRACE(reuse);
        ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = ?"), { reuse }));
        w->ModalRunner = dialogAnswer(false);
        ASSERT_EQ(w->MoveNew(), 1);
        const QString offered = head(w, 20001);
        answers.Clear();
        typeHead(w, 20001, shared);
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
        QString shown;
        (void)w->Generator()->GetText(0, 0, 20001, 1, -1, shown);
        EXPECT_EQ(shown.trimmed(), shared);
        EXPECT_EQ(head(w, 20001), offered);
        EXPECT_TRUE(seam(w).slip.IsNew());
        TRefKen1 *list = nullptr;
        for (TRefKen1 *r : w->findChildren<TRefKen1 *>())
            list = r->isVisible() ? r : list;
        ASSERT_NE(list, nullptr) << "no list of the slips";
        ASSERT_EQ(list->ListView()->rowCount(), 2);
        list->Choose(1);
        QApplication::processEvents();
        EXPECT_TRUE(carriers.contains(seam(w).slip.Edp())) << seam(w).slip.Edp();
        EXPECT_EQ(head(w, 20001), shared);
        EXPECT_FALSE(seam(w).slip.IsNew());
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt(), 2);
    }
    w->ModalRunner = nullptr;
}

// The layout of setting 4035 chosen in the function settings (Shift+F11):
// the window switches to it and keeps the slip as shown, a cell the window
// marked with its own colour and style included; the status cells keep the
// colours of the paint rules.
TEST_F(D040CmdTest, LayoutSwitchKeepsMarkedCells)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    TTGrid *g = w->GetGridPtr();
    const int qty = g->ColumnOfItem(1087);
    g->Set_CellColor(1, qty, 255);
    g->Set_CellStyle(1, qty, TTGrid::kStyleOwnColour);
    const QString shown = cell(w, 1, 1087);
    const QString total = foot(w, 2022);
    ASSERT_FALSE(total.isEmpty());

    struct Case {
        int choice; // value of the layout list (class 1576)
        int layout;
        bool hasPacks; // item 1028 is a column of the layout
    };
    const Case cases[] = { { 30000, 2, false }, { 20000, 1, true }, { 10000, 0, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        seam(w).focus.inHead = true;
        w->ModalRunner = [&c](QWidget *d) {
            auto *dlg = qobject_cast<TD041DlgFrm *>(d);
            dlg->show();
            QApplication::processEvents();
            (void)dlg->Generator()->SetValue(0, 4, 1576, 1, -1, c.choice);
            dlg->Ok();
            return int(TZelForm::mrOk);
        };
        w->Mask();
        ASSERT_FALSE(w->Bar()->Get_Mask(22));
        if (c.layout == 2)
            answers.Push(6); // the simple layout hides the title items: go on
        key(w, Qt::Key_F11, Qt::ShiftModifier);
        w->ModalRunner = nullptr;
        QApplication::processEvents();
        ASSERT_EQ(seam(w).iLayout, c.layout) << answers.Codes().join(',').toStdString();
        ASSERT_EQ(w->Generator()->Layout(), c.layout);
        g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->ColumnOfItem(1028) >= 0, c.hasPacks);
        EXPECT_EQ(g->palette().color(QPalette::Base), FromTColor(0x00FFE5CC)); // the symbol colour of D040
        const int col = g->ColumnOfItem(1087);
        EXPECT_EQ(cell(w, 1, 1087), shown);
        EXPECT_TRUE(g->HasCellColor(1, col));
        EXPECT_EQ(g->Get_CellColor(1, col), 255u);
        EXPECT_EQ(g->Get_CellStyle(1, col), TTGrid::kStyleOwnColour);
        EXPECT_FALSE(g->HasCellColor(0, col)); // the neighbours stay as they were
        EXPECT_EQ(cell(w, 0, 1013), QStringLiteral("C0001"));
        EXPECT_EQ(foot(w, 2022), total);
        QString status;
        ASSERT_EQ(w->Generator()->GetText(5, 0, 20009, 1, 0, status), 0);
        EXPECT_EQ(status, QStringLiteral("請求書未発行"));
    }
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D040W_NODISPLAY_TITKMK") });
}

TEST_F(D040CmdTest, FunctionSettingsDialog)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    TSlipProc *p = w->Proc();
    p->SetKinouStt(1094, QStringLiteral("0"));
    p->SetKinouStt(4032, QStringLiteral("0"));
    p->SetKinouStt(4035, QStringLiteral("0"));
    QString err;
    ASSERT_TRUE(p->HozonKinouStt(0, err)) << err.toStdString();
    {
        TD041DlgFrm dlg(w, p);
        dlg.show();
        QApplication::processEvents();
        TSurfaceGenerator *g = dlg.Generator();
        ASSERT_NE(g, nullptr);
        // The whole screen is shown, buttons included: no scroll bar.
        for (QScrollArea *view : dlg.findChildren<QScrollArea *>()) {
            EXPECT_FALSE(view->verticalScrollBar()->isVisible());
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        }
        // Stored 0 shows the first choice; numbering by hand disables the notices.
        qint64 v = 0;
        ASSERT_EQ(g->GetValue(0, 4, 1233, 1, -1, v), 0);
        EXPECT_EQ(v, 10000);
        QWidget *notice = nullptr;
        long col = 0;
        ASSERT_EQ(g->GetCtrlObject(0, 5, 20106, 1, notice, col), 0);
        EXPECT_FALSE(notice->isEnabled());
        // Cancel without changes asks nothing.
        dlg.Cancel();
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    }
    {
        TD041DlgFrm dlg(w, p);
        dlg.show();
        QApplication::processEvents();
        TSurfaceGenerator *g = dlg.Generator();
        ASSERT_EQ(g->SetValue(0, 1, 1094, 1, -1, 10000), 0);
        dlg.ApplyEnableRules();
        QWidget *notice = nullptr, *changed = nullptr;
        long col = 0;
        ASSERT_EQ(g->GetCtrlObject(0, 5, 20106, 1, notice, col), 0);
        ASSERT_EQ(g->GetCtrlObject(0, 5, 20107, 1, changed, col), 0);
        EXPECT_TRUE(notice->isEnabled());
        EXPECT_FALSE(changed->isEnabled());
        qobject_cast<QCheckBox *>(notice)->setChecked(true);
        dlg.ApplyEnableRules();
        EXPECT_TRUE(changed->isEnabled());
        ASSERT_EQ(g->SetValue(0, 4, 1576, 1, -1, 20000), 0); // 明細拡大
        answers.Push(7);
        dlg.Cancel(); // changed: asked, and No keeps the dialog
        EXPECT_EQ(answers.Codes().value(0), QStringLiteral("D040N_FUNCUPDCHK"));
        EXPECT_EQ(dlg.ModalResult(), 0);
        answers.Push(6);
        dlg.Cancel();
        EXPECT_EQ(dlg.ModalResult(), int(TZelForm::mrCancel));
        QString s1094;
        p->GetKinouStt(1094, s1094);
        EXPECT_EQ(s1094.trimmed(), QStringLiteral("0")); // nothing of the cancelled dialog stays
    }
    // Through Shift+F11: OK saves and the window takes the layout.
    answers.Clear();
    seam(w).focus.inHead = true;
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TD041DlgFrm *>(d);
        dlg->show();
        QApplication::processEvents();
        (void)dlg->Generator()->SetValue(0, 4, 1576, 1, -1, 20000);
        (void)dlg->Generator()->SetValue(0, 1, 1094, 1, -1, 10000);
        dlg->Ok();
        return int(TZelForm::mrOk);
    };
    w->Mask();
    ASSERT_FALSE(w->Bar()->Get_Mask(22));
    key(w, Qt::Key_F11, Qt::ShiftModifier);
    w->ModalRunner = nullptr;
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(seam(w).iLayout, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = 1 AND iKinouSttNo = 8 "
                                    "AND iSlotNo = 16"))
                  .toString(),
        QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = 1 AND iKinouSttNo = 8 "
                                    "AND iSlotNo = 2"))
                  .toString(),
        QStringLiteral("1"));
}

} // namespace

// Another function opens the sales slip with an argument block: key 1 a slip
// to show, key 3 an order taken in at once (no question), a block of
// another function left alone, a slip that is gone refused.
TEST_F(D040CmdTest, ArgumentsOfAnotherFunction)
{
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iChksKb, iTkskEDPNo, cTkskNm, "
        "iJshTntshEDPNo, iSkyTkskEDPNo, cSkyTkskNm, iMsGyouSu) VALUES (3, '000005', 20240401, 1, 4, "
        "'京都営業所', 1, 3, '北斗電機 本社', 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iSoukoEDPNo, mJchZanSry, iShhnEDPNo, cShhnNm, "
        "iHnbIriSu, mSry, cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(3, 1, 1, 2, 4, 1, 'ボールペン 黒', 10, 10, '本', 100, 60, 4, 1, '', 1000)")));
    qint64 saved = 0;
    {
        TD040WndFrm *w = openSavedSlip();
        ASSERT_NE(w, nullptr);
        saved = seam(w).slip.Edp();
        ASSERT_GT(saved, 0);
        delete w;
        QApplication::processEvents();
    }
    struct Case {
        const char *name;
        const char *code;
        QStringList keys;
        bool opens;
        long shown; // EDP number shown, -1 a new slip
        int lines;
        bool modified;
        const char *message;
        bool blockTaken;
    };
    const QString slip = QString::number(saved);
    // clang-format off
    const Case cases[] = {
        { "slip to show",        "D040", { slip },               true,  saved, 3, false, "", true },
        { "order taken in",      "D040", { "", "", "3" },        true,  -1,    1, true,  "", true },
        { "another function",    "D090", { slip },               true,  -1,    0, false, "", false },
        { "empty keys",          "D040", { "", "0", "" },        true,  -1,    0, false, "", true },
        { "slip that is gone",   "D040", { "999" },              false, -1,    0, false,
          "1000N_NOT_FOUND_SPECIFY_DATA", true },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        TArgMgr::Reset();
        StARGINFO info;
        info.SetCode(QString::fromLatin1(c.code));
        for (int i = 0; i < c.keys.size(); ++i)
            info.SetKey(i, c.keys.at(i));
        ASSERT_TRUE(TArgMgr().SetArgInfo(info));
        QPointer<TD040WndFrm> w = open();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answers.Codes().value(0), QString::fromLatin1(c.message));
        StARGINFO left;
        TArgMgr().GetArgInfo(left);
        EXPECT_EQ(left.Code().isEmpty(), c.blockTaken);
        if (!c.opens) {
            EXPECT_TRUE(!w || !w->isVisible());
            continue;
        }
        ASSERT_TRUE(w);
        EXPECT_EQ(seam(w).slip.Edp(), c.shown);
        EXPECT_EQ(w->Proc()->LineCount(), c.lines);
        EXPECT_EQ(seam(w).slip.Modified(), c.modified);
        if (c.lines == 1) {
            EXPECT_EQ(line(w, 0, 19001), QStringLiteral("000005"));
            EXPECT_EQ(cell(w, 0, 1013), QStringLiteral("A0001"));
            EXPECT_FALSE(head(w, 20001).isEmpty()); // the number the new slip was offered
        }
        seam(w).slip.SetModified(false);
        delete w;
        QApplication::processEvents();
    }
    TArgMgr::Reset();
}

// The automatic run ("D040AUTO"): hidden, the task's mode decides what runs,
// and the window closes itself; a search that finds nothing marks the task
// done.
TEST_F(D040CmdTest, AutomaticRun)
{
    struct Case {
        int mode;
        int searchAnswer; // what the search dialog answers
        QStringList dialogs; // the dialogs the run opened
        bool done;
    };
    const Case cases[] = {
        { 0, 0, {}, false },
        { 2, 7, { "TYA10DlgFrm" }, true },
        { 3, 2, { "TYA10DlgFrm" }, false },
    };
    for (const bool shown : { false, true }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("mode %1 shown at once %2").arg(c.mode).arg(shown).toStdString());
            EXPECT_EQ(runAutoTask(QStringLiteral("D040AUTO"), c.mode, c.searchAnswer, shown), c.dialogs);
            EXPECT_EQ(TAutoTaskforFdk::Inst()->IsOutputDone(), c.done);
        }
    }
    TAutoTaskforFdk::Inst()->Reset();
}

// An order and an estimate named by number in the header: their lines, links and messages.
TEST_F(D040CmdTest, OrderAndEstimateTakenByNumber)
{
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iChksKb, iMtsmrEDPNo, cMtsmrNo, "
        "iTkskEDPNo, "
        "cTkskNm, iHssskEDPNo, cHssskNm, iJshTntshEDPNo, iSkyTkskEDPNo, cSkyTkskNm, cTky, iMstKbnEDPNo, "
        "iMsGyouSu) VALUES (3, '000005', 20240401, 1, 0, '', 4, '京都営業所', 2, '滋賀工場', 1, 3, "
        "'北斗電機 本社', '受注メモ', 3, 4)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iSoukoEDPNo, mJchZanSry, iShhnEDPNo, cShhnNm, "
        "iHnbIriSu, mSry, cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(3, 1, 1, 2, 0, 1, 'ボールペン 黒', 10, 10, '本', 100, 60, 4, 1, '', 1000), "
        "(3, 2, 1, 2, 4, 1, 'ボールペン 黒', 10, 10, '本', 100, 60, 4, 1, '至急', 1000), "
        "(3, 3, 2, 0, 0, 0, '値引', 0, 0, '', 0, 0, 4, 1, '', -100), "
        "(3, 4, 7, 0, 0, 0, '', 0, 0, '', 0, 0, 0, 0, '記事', 0)")));
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    answers.Push(6);
    ASSERT_EQ(w->TakeSourceSlip(19001, 3), 2) << answers.Codes().join(',').toStdString();
    seam(w).slip.MarkChanged(); // as the reference window's close does after a copy
    w->DisplayAll();
    EXPECT_EQ(answers.Codes().value(0), QStringLiteral("1000N_HARAIDASI_CONFIRMATION"));
    EXPECT_EQ(head(w, 1041), QStringLiteral("000004"));
    // The delivered line is left out; the open one carries its backlog and the links.
    EXPECT_EQ(w->Proc()->LineCount(), 3);
    EXPECT_EQ(slipmath::value(line(w, 0, 1087)), slipmath::value(QStringLiteral("4")));
    EXPECT_EQ(slipmath::value(line(w, 0, 2026)), slipmath::value(QStringLiteral("400")));
    EXPECT_EQ(line(w, 0, 19001), QStringLiteral("000005"));
    EXPECT_EQ(line(w, 0, 19045), QStringLiteral("2"));
    EXPECT_EQ(line(w, 1, 20014), QStringLiteral("3"));
    EXPECT_EQ(line(w, 2, 20015), QStringLiteral("記事"));
    EXPECT_EQ(head(w, 18001), QString());
    EXPECT_EQ(w->Proc()->GetHeadData(12), QString());
    EXPECT_EQ(cell(w, 0, 1013), QStringLiteral("A0001"));
    // A line taken from an order keeps the code change away.
    EXPECT_TRUE(w->GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki());

    // All delivered: refused before anything is asked.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpyMs WHERE iJchEDPNo = 3 AND iJchMsNo > 2")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JchDnpyMs SET mJchZanSry = 0 WHERE iJchEDPNo = 3")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JchDnpy SET iMsGyouSu = 2 WHERE iJchEDPNo = 3")));
    answers.Clear();
    answers.Push(6);
    ASSERT_EQ(w->MoveNew(), 1);
    EXPECT_EQ(w->TakeSourceSlip(19001, 3), 0);
    EXPECT_EQ(answers.Codes().last(), QStringLiteral("1000N_JYUTYUZAN_0"));
    EXPECT_EQ(w->Proc()->LineCount(), 0);

    // An estimate: lines below the headings, and the link to it.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, "
        "iHssskEDPNo, cHssskNm, cTky, iMstKbnEDPNo, iMsGyouSu) VALUES (7, '000012', NULL, 4, "
        "'北斗電機 京都営業所 御中', 2, 2, '滋賀工場 資材課', 'メモ', 2, 4)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cShhnNm, iHnbIriSu, mSry, "
        "cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, iKaniTaxJgyKb, cBikou, mKngk) VALUES "
        "(7, 1, 1, 6, '電卓 12桁', 1, 2, '台', 2000, 1500, 4, 1, 2, '特価', 4000), "
        "(7, 2, 9, 0, '事務用品', 0, 0, '', 0, 0, 0, 0, 0, '', 0), "
        "(7, 3, 2, 0, '値引', 0, 0, '', 0, 0, 4, 1, 0, '', -500), "
        "(7, 4, 7, 0, '', 0, 0, '', 0, 0, 0, 0, 0, '納期は別途', 0)")));
    answers.Clear();
    answers.Push(6);
    ASSERT_EQ(w->TakeSourceSlip(18001, 7), 2) << answers.Codes().join(',').toStdString();
    seam(w).slip.MarkChanged();
    w->DisplayAll();
    EXPECT_EQ(answers.Codes().value(0), QStringLiteral("D040N_MTSMRCOPY"));
    EXPECT_EQ(head(w, 18001), QStringLiteral("000012"));
    EXPECT_EQ(w->Proc()->GetHeadData(12), QStringLiteral("7"));
    EXPECT_EQ(w->Proc()->LineCount(), 3);
    EXPECT_EQ(line(w, 0, 2026), QStringLiteral("4000"));
    EXPECT_EQ(line(w, 1, 20014), QStringLiteral("3"));
    EXPECT_EQ(line(w, 2, 20014), QStringLiteral("8"));
    // Saved, the slip keeps the estimate it was made from.
    key(w, Qt::Key_F2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrEDPNo FROM UrgDnpy")).toInt(), 7)
        << answers.Codes().join(',').toStdString();
}

// A preset pasted over a longer slip; a preset beyond 99 lines is refused and changes nothing.
TEST_F(D040CmdTest, PresetPastedOverTheSlip)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    QStringList preset;
    static_cast<TD040Proc *>(w->Proc())->SetOkimariDlg(preset);
    ASSERT_EQ(preset.value(50), QStringLiteral("3"));
    typeCell(w, 3, 20014, QStringLiteral("8"));
    typeCell(w, 3, 1014, QStringLiteral("メモ1"));
    typeCell(w, 4, 20014, QStringLiteral("8"));
    typeCell(w, 4, 1014, QStringLiteral("メモ2"));
    ASSERT_EQ(w->Proc()->LineCount(), 5);
    const QString total = head(w, 2022);
    w->ModalRunner = [&preset](QWidget *d) {
        auto *dlg = qobject_cast<TYA20DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->OkimariRecord = preset;
        dlg->NoPasteFlg = 0;
        return 1;
    };
    answers.Push(6);
    w->RunCommand(1200);
    EXPECT_EQ(answers.Codes().value(0), QStringLiteral("1000N_PASTE_OKIMARI"));
    EXPECT_EQ(w->Proc()->LineCount(), 3);
    EXPECT_EQ(line(w, 3, 1014), QString());
    EXPECT_EQ(line(w, 4, 20014), QString());
    EXPECT_EQ(line(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(head(w, 2022), total);
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(w->GetGridPtr()->GetIntegerProp(22), 4); // the emptied lines are no longer offered

    // A record claiming 120 lines: refused, the slip stays as it was.
    typeCell(w, 3, 20014, QStringLiteral("8"));
    typeCell(w, 3, 1014, QStringLiteral("残る"));
    preset[50] = QStringLiteral("120");
    answers.Clear();
    answers.Push(6);
    w->RunCommand(1200);
    w->ModalRunner = nullptr;
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_MEISAI_99_OVER")))
        << answers.Codes().join(',').toStdString();
    EXPECT_EQ(w->Proc()->LineCount(), 4);
    EXPECT_EQ(line(w, 3, 1014), QStringLiteral("残る"));
}

// A set product taken into a line becomes one line per component; the lines after it move down.
TEST_F(D040CmdTest, SetProductExpandsIntoItsComponents)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    int shown = 0;
    w->ModalRunner = [&shown](QWidget *d) {
        shown += qobject_cast<TYA60DlgFrm *>(d) != nullptr;
        return 1; // one set
    };
    typeCell(w, 1, 1013, QStringLiteral("A0010"));
    w->ModalRunner = nullptr;
    EXPECT_EQ(shown, 1) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(products(w, 5), (QStringList { "C0001", "A0001", "A0002", "A0004", "" }));
    EXPECT_EQ(lineNumbers(w, 5), (QStringList { "1", "2", "3", "4", "5" }));
    EXPECT_EQ(line(w, 4, 2026), QStringLiteral("-100.00")); // the discount moved down
    EXPECT_EQ(slipmath::value(line(w, 3, 1087)), slipmath::value(QStringLiteral("1")));
    EXPECT_EQ(slipmath::value(line(w, 3, 1088)), slipmath::value(QStringLiteral("180")));
    EXPECT_EQ(w->Proc()->LineCount(), 5);
    EXPECT_EQ(cell(w, 2, 1013), QStringLiteral("A0002"));

    // Not enough lines left: refused before the dialog, nothing changes.
    TSlipProc *p = w->Proc();
    for (int r = 5; r < 98; ++r) {
        p->SetData(20014, 1, r, QStringLiteral("8"));
        p->SetData(1014, 1, r, QStringLiteral("メモ"));
    }
    QString err;
    ASSERT_TRUE(p->SetAllData(1, err)) << err.toStdString();
    w->DisplayDetail();
    shown = 0;
    w->ModalRunner = [&shown](QWidget *) {
        ++shown;
        return 1;
    };
    typeCell(w, 0, 1013, QStringLiteral("A0010"));
    w->ModalRunner = nullptr;
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_MEISAI_99_OVER")));
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("C0001"));
    EXPECT_EQ(p->LineCount(), 98);
}

// Batch sales: refused without automatic numbering; a new slip goes on to a fresh one.
TEST_F(D040CmdTest, BatchSales)
{
    TScriptedResponder answers;
    TD040WndFrm *w = openThreeLines();
    ASSERT_NE(w, nullptr);
    int shown = 0;
    w->ModalRunner = [&shown](QWidget *d) {
        shown += qobject_cast<TYC20DlgFrm *>(d) != nullptr;
        return 2;
    };
    // Changed slip, answered OK: the dialog gets 0 (a new slip) without a save.
    answers.Push(1);
    w->RunCommand(1201);
    EXPECT_EQ(answers.Codes().value(0), QStringLiteral("1000N_CONFIRM_IKKATU1"));
    EXPECT_EQ(slips(), 0);
    EXPECT_EQ(shown, 1);
    // Answered Yes: saved first, the dialog gets the saved slip.
    answers.Clear();
    answers.Push(6);
    w->RunCommand(1201);
    EXPECT_EQ(slips(), 1);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(shown, 2);

    // Numbering by hand: refused at once.
    TSlipProc *p = w->Proc();
    p->SetKinouStt(1094, QStringLiteral("0"));
    QString err;
    ASSERT_TRUE(p->HozonKinouStt(0, err)) << err.toStdString();
    answers.Clear();
    w->RunCommand(1201);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D040E_GETNEWCODE") });
    EXPECT_EQ(shown, 2);
}
