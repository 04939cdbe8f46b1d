// The sales slip window with the shared dialogs run for real: the pack and
// quantity calculation on entering its cell, the unit price, the search and
// copy dialog, the automatic run and the documents another function names.

#include "tests/daily/D040/D040WndFixture.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/Patience.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/dialogs/TYA30DlgFrm.h"
#include "platform/dialogs/TYA40DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/msg/TMsgResponder.h"

#include <QAbstractButton>
#include <QComboBox>

namespace
{

class D040DialogTest : public D040WndTest
{
protected:
    void TearDown() override
    {
        TAutoTaskforFdk::Inst()->Reset();
        TArgMgr::Reset();
        D040WndTest::TearDown();
    }

    // Enters a cell of the grid as the operator's cursor does.
    static void enter(TD040WndFrm *w, int row, int item)
    {
        TTGrid *g = w->GetGridPtr();
        activate(w);
        g->setFocus();
        QApplication::processEvents();
        g->SetCurCell(row, g->ColumnOfItem(item));
        QApplication::processEvents();
    }

    // A line of the product on row 0 of customer 000001's slip; every
    // calculation dialog that opens meanwhile is cancelled and counted by item.
    void typeProductLine(TD040WndFrm *w, const QString &kind, const QString &product)
    {
        w->ModalRunner = [this, w](QWidget *d) {
            if (qobject_cast<TYA40DlgFrm *>(d))
                m_calcOpened << seam(w).focus.editItem;
            return 2;
        };
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, 20014, kind);
        typeCell(w, 0, 1013, product);
    }

    QList<int> m_calcOpened;

    // One saved slip of three lines; the window then on a new slip.
    void savedSlipThenNew(TD040WndFrm *w)
    {
        typeThreeLines(w);
        key(w, Qt::Key_F2);
        ASSERT_EQ(slips(), 1);
        ASSERT_TRUE(w->MoveNew());
    }

    // F7 of an automatic run, the dialog running by itself; the conditions it was given.
    static ya10::Conditions automaticSearch(TD040WndFrm *w)
    {
        seam(w).iAutoFlg = 1;
        seam(w).iSearchMode = 0;
        ya10::Conditions seen;
        w->ModalRunner = [&seen](QWidget *d) {
            auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
            if (!dlg)
                return 2;
            seen = dlg->JknData;
            return dlg->ShowModal(); // the automatic run closes it by itself
        };
        w->F7_Proc();
        w->ModalRunner = nullptr;
        return seen;
    }

    // Alt+Down opens the name list, Down to the entry, Enter takes it.
    static void pickFromList(QWidget *dlg, QComboBox *box, int at)
    {
        fdktest::FocusOn(box);
        fdktest::DialogKey(dlg, Qt::Key_Down, Qt::AltModifier);
        QWidget *list = box->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, fdktest::kPatienceMs));
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < at; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The list closes (after its own flash of the chosen entry) with the entry taken.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !list->isVisible() && box->currentIndex() == at; }, fdktest::kPatienceMs));
    }
};

// Entering the pack or the quantity cell opens the calculation when the
// product's formula yields that cell, once per entry of another cell.
TEST_F(D040DialogTest, EnteringTheCalculatedCellOpensTheCalculation)
{
    struct Case {
        const char *product;
        int item;
        bool opens;
    };
    // D0002: formula of the quantity (area); C0003: of the pack size (boxes).
    const Case cases[] = {
        { "C0001", 1028, false },
        { "C0001", 1087, false },
        { "D0002", 1087, true },
        { "D0002", 1028, false },
        { "C0003", 1028, true },
        { "C0003", 1087, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.item));
        TD040WndFrm *w = open();
        ASSERT_NE(w, nullptr);
        typeProductLine(w, QStringLiteral("1"), QLatin1String(c.product));
        enter(w, 0, 20014);
        m_calcOpened.clear();
        enter(w, 0, c.item);
        // (Compared by size and value: Qt 6.4's list equality hands memcmp a
        // null pointer for two empty lists, which UBSan reports.)
        ASSERT_EQ(m_calcOpened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(m_calcOpened.first(), c.item);
        }
        // The same cell entered again (the focus back from the dialog) opens nothing.
        w->GetGridPtr()->SetCurCell(0, w->GetGridPtr()->ColumnOfItem(c.item));
        QApplication::processEvents();
        EXPECT_EQ(m_calcOpened.size(), c.opens ? 1 : 0);
        // A formula cell takes no typing; any other cell does.
        auto *editor = qobject_cast<QLineEdit *>(w->GetGridPtr()->ActiveEditor());
        if (c.opens) {
            ASSERT_NE(editor, nullptr);
        }
        if (editor) {
            EXPECT_EQ(editor->isReadOnly(), c.opens);
        }
        delete w;
    }
}

// The answer of the calculation goes into the line with the formula and its
// values; on a return line the quantity is negative to the answer's places.
// Cancel writes nothing but marks the slip changed.
TEST_F(D040DialogTest, CalculationAnswerIsWrittenIntoTheLine)
{
    struct Case {
        const char *kind;
        bool confirm;
        const char *quantity;
    };
    const Case cases[] = {
        { "1", true, "12.00" },
        { "2", true, "-12.00" },
        { "1", false, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.confirm ? " ok" : " cancel"));
        TD040WndFrm *w = open();
        ASSERT_NE(w, nullptr);
        typeProductLine(w, QLatin1String(c.kind), QStringLiteral("D0002"));
        enter(w, 0, 20014);
        const QString quantityBefore = line(w, 0, 1087);
        const QString formulaBefore = line(w, 0, 1089);
        const QString valueBefore = line(w, 0, 1091);
        seam(w).slip.SetModified(false);
        w->ModalRunner = [&c](QWidget *d) {
            auto *dlg = qobject_cast<TYA40DlgFrm *>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return 2;
            EXPECT_EQ(dlg->GetKsnCode(), 1);
            return fdktest::DriveModal(dlg, [&] {
                if (!c.confirm) {
                    fdktest::DialogKey(dlg, Qt::Key_Escape);
                    return;
                }
                // The focus starts on the first value.
                fdktest::DialogType(dlg, QStringLiteral("3"));
                fdktest::DialogKey(dlg, Qt::Key_Tab);
                fdktest::DialogType(dlg, QStringLiteral("4"));
                fdktest::DialogKey(dlg, Qt::Key_Tab);
                fdktest::DialogKey(dlg, Qt::Key_F12);
            });
        };
        enter(w, 0, 1087);
        EXPECT_EQ(line(w, 0, 1087), c.confirm ? QString::fromLatin1(c.quantity) : quantityBefore);
        EXPECT_EQ(line(w, 0, 1089), c.confirm ? QStringLiteral("1") : formulaBefore);
        EXPECT_EQ(slipmath::value(line(w, 0, 1091)),
            slipmath::value(c.confirm ? QStringLiteral("3") : valueBefore));
        EXPECT_TRUE(seam(w).slip.Modified());
        if (c.confirm) {
            EXPECT_EQ(slipmath::value(cell(w, 0, 1087).remove(QLatin1Char(','))),
                slipmath::value(QLatin1String(c.quantity)));
        }
        delete w;
    }
}

// Space in the unit-price cell opens the price dialog; the typed price is the line's.
TEST_F(D040DialogTest, SpaceInTheUnitPriceCellTakesThePriceOfTheDialog)
{
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeProductLine(w, QStringLiteral("1"), QStringLiteral("A0001"));
    typeCell(w, 0, 1087, QStringLiteral("10"));
    int shown = 0;
    w->ModalRunner = [&shown](QWidget *d) {
        auto *dlg = qobject_cast<TYA30DlgFrm *>(d);
        shown += dlg != nullptr;
        if (!dlg)
            return 2;
        return fdktest::DriveModal(dlg, [dlg] {
            fdktest::FocusOn(dlg->Control(3, 1088, 1));
            fdktest::DialogKey(dlg, Qt::Key_A, Qt::ControlModifier);
            fdktest::DialogType(dlg, QStringLiteral("98.5"));
            fdktest::DialogKey(dlg, Qt::Key_F12);
        });
    };
    enter(w, 0, 1088);
    key(w, Qt::Key_Space);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(slipmath::value(line(w, 0, 1088)), slipmath::value(QStringLiteral("98.5")));
    EXPECT_EQ(slipmath::value(line(w, 0, 2026)), slipmath::value(QStringLiteral("985")));
    EXPECT_TRUE(seam(w).slip.Modified());
}

// F7: the dialog's search puts the window in search mode on the chosen slip;
// its copy fills a new slip from a saved one.
TEST_F(D040DialogTest, SearchAndCopyThroughTheDialog)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(slips(), 1) << answers.Codes().join(',').toStdString();
    const QString number = scalar(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy")).toString();
    const qint64 saved = scalar(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy")).toLongLong();
    ASSERT_FALSE(seam(w).slip.Modified());

    searchByF7(w, saved, 2, QStringLiteral("D040"), answers);
    EXPECT_EQ(head(w, 20001), number);
    EXPECT_FALSE(seam(w).slip.IsNew());

    // Copy of the saved sales slip: leaves search mode, a new slip with its lines.
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
        if (!dlg)
            return 2;
        return fdktest::DriveModal(dlg, [dlg] {
            auto *copy = qobject_cast<QAbstractButton *>(dlg->Control(3, 99101, 2));
            fdktest::FocusOn(copy);
            fdktest::DialogKey(dlg, Qt::Key_Space);
            fdktest::DialogKey(dlg, Qt::Key_F12);
        });
    };
    key(w, Qt::Key_F7);
    EXPECT_EQ(w->m_f7Result, 1);
    EXPECT_EQ(seam(w).iSearchMode, 0);
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(w->Proc()->LineCount(), 3);
    EXPECT_EQ(line(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_FALSE(w->windowTitle().endsWith(QStringLiteral("(検索中)")));
    key(w, Qt::Key_F2);
    EXPECT_EQ(slips(), 2) << answers.Codes().join(',').toStdString();
}

// The automatic run with the real search dialog: modes 2 and 3 search at
// once; nothing found marks the task done, unasked; the window closes itself.
TEST_F(D040DialogTest, AutomaticRunWithNothingFoundMarksTheTaskDone)
{
    for (qint16 mode : { 2, 3 }) {
        SCOPED_TRACE(mode);
        TScriptedResponder answers;
        TAutoTaskforFdk::Inst()->Reset();
        TAutoTaskforFdk::Inst()->SetMode(mode);
        QString code = QStringLiteral("D040AUTO");
        QString caption;
        QPointer<TD040WndFrm> w = qobject_cast<TD040WndFrm *>(StartFunctionDailyMenuD(code, caption));
        ASSERT_TRUE(w);
        m_windows << w;
        for (int i = 0; i < 5 && w; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(TAutoTaskforFdk::Inst()->IsOutputDone());
        EXPECT_TRUE(!w || !w->isVisible());
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    }
}

// In automatic mode the dialog takes the task's slip dates and shows the
// first slip found at once.
TEST_F(D040DialogTest, AutomaticSearchTakesTheTaskDates)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    savedSlipThenNew(w);
    const long day = scalar(QStringLiteral("SELECT iUrgDnpyDay FROM UrgDnpy")).toLongLong();
    struct Case {
        long first, last;
        int result;
    };
    const Case cases[] = { { day, day, 1 }, { day + 1, day + 1, TYA10DlgFrm::kNothingFound } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        TAutoTaskforFdk::Inst()->Info().FirstDay = qint32(c.first);
        TAutoTaskforFdk::Inst()->Info().LastDay = qint32(c.last);
        const ya10::Conditions seen = automaticSearch(w);
        EXPECT_EQ(seen.dateFrom, c.first);
        EXPECT_EQ(seen.dateTo, c.last);
        EXPECT_EQ(w->m_f7Result, c.result);
        EXPECT_EQ(seam(w).iSearchMode, c.result == 1 ? 1 : 0);
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    }
}

// Another function names an order (key 3) or an estimate (key 2): the
// window opens on a new slip holding the copy, unasked and unsaved.
TEST_F(D040DialogTest, DocumentNamedByAnotherFunctionIsCopiedIn)
{
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iChksKb, iMtsmrEDPNo, cMtsmrNo, "
        "iTkskEDPNo, "
        "cTkskNm, iHssskEDPNo, cHssskNm, iJshTntshEDPNo, iSkyTkskEDPNo, cSkyTkskNm, cTky, iMstKbnEDPNo, "
        "iMsGyouSu) VALUES (3, '000005', 20240401, 1, 0, '', 4, '京都営業所', 2, '滋賀工場', 1, 3, "
        "'北斗電機 本社', '受注メモ', 3, 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iSoukoEDPNo, mJchZanSry, iShhnEDPNo, cShhnNm, "
        "iHnbIriSu, mSry, cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(3, 1, 1, 2, 4, 1, 'ボールペン 黒', 10, 10, '本', 100, 60, 4, 1, '', 1000)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, "
        "iHssskEDPNo, cHssskNm, cTky, iMstKbnEDPNo, iMsGyouSu) VALUES (7, '000012', NULL, 4, "
        "'北斗電機 京都営業所 御中', 2, 2, '滋賀工場 資材課', 'メモ', 2, 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cShhnNm, iHnbIriSu, mSry, "
        "cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, iKaniTaxJgyKb, cBikou, mKngk) VALUES "
        "(7, 1, 1, 6, '電卓 12桁', 1, 2, '台', 2000, 1500, 4, 1, 2, '特価', 4000)")));
    struct Case {
        const char *estimate;
        const char *order;
        const char *customer;
        const char *estimateNo;
    };
    const Case cases[] = {
        { "", "3", "000004", "" },
        { "7", "", "000004", "000012" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.estimate) + "/" + c.order);
        TScriptedResponder answers;
        StARGINFO info;
        info.SetCode(QStringLiteral("D040"));
        info.SetKey(1, QLatin1String(c.estimate));
        info.SetKey(2, QLatin1String(c.order));
        ASSERT_TRUE(TArgMgr().SetArgInfo(info));
        ASSERT_NE(open(), nullptr);
        QPointer<TD040WndFrm> w = m_windows.last();
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(seam(w).iSuppress, 0);
        EXPECT_TRUE(seam(w).slip.IsNew());
        EXPECT_TRUE(seam(w).slip.Modified());
        EXPECT_EQ(head(w, 1041), QLatin1String(c.customer));
        EXPECT_EQ(head(w, 18001), QLatin1String(c.estimateNo));
        EXPECT_EQ(w->Proc()->LineCount(), 1);
        EXPECT_EQ(slips(), 0);
        // The block is used up: the next window opens empty.
        StARGINFO after;
        TArgMgr().GetArgInfo(after);
        EXPECT_TRUE(after.Code().isEmpty());
        seam(w).slip.SetModified(false);
        delete w;
    }
}

} // namespace

// Named search conditions: kept per function under the code ending in "1",
// read back as saved, replaced by name, refused when the name is empty or
// too long or the stored block is not one of ours, and deleted.
TEST_F(D040DialogTest, NamedSearchConditionsAreKeptPerFunction)
{
    const QString d040 = QStringLiteral("D040");
    ya10::Conditions c;
    c.dateFrom = 20240401;
    c.dateTo = 20240430;
    c.numberFrom = QStringLiteral("000010");
    c.partnerCode = QStringLiteral("000001");
    c.staffCode = QStringLiteral("0001");
    c.memo = QStringLiteral("至急'; DROP TABLE UrgDnpy; --");
    QString e;
    ASSERT_TRUE(ya10::saveNamed(d040, QStringLiteral(" 月末締め "), c, &e)) << e.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cDispID FROM KnskJkn WHERE cJknNm = ?"), { QStringLiteral("月末締め") })
            .toString()
            .trimmed(),
        QStringLiteral("D041"));
    EXPECT_TRUE(TConditionKeeper::ExistsJoken(0, QStringLiteral("月末締め"), d040));
    EXPECT_FALSE(TConditionKeeper::ExistsJoken(1, QStringLiteral("月末締め"), d040))
        << "not a print condition";
    EXPECT_FALSE(TConditionKeeper::ExistsJoken(0, QStringLiteral("月末締め"), QStringLiteral("D020")));
    // The common search ("G090") keeps its conditions by title in KyotuKnsk.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO KyotuKnsk (cDispID, cJknTitle) VALUES ('G090', ?)"),
        { QStringLiteral("月末締め") }));
    EXPECT_TRUE(TConditionKeeper::ExistsJoken(0, QStringLiteral("月末締め"), QStringLiteral("G090")));
    EXPECT_FALSE(TConditionKeeper::ExistsJoken(0, QStringLiteral("月初"), QStringLiteral("G090")));
    ya10::Conditions back;
    ASSERT_TRUE(ya10::loadNamed(d040, QStringLiteral("月末締め"), &back, &e)) << e.toStdString();
    EXPECT_EQ(back, c);

    // The same name again replaces it.
    ya10::Conditions other;
    other.memo = QStringLiteral("別");
    ASSERT_TRUE(ya10::saveNamed(d040, QStringLiteral("月末締め"), other, &e));
    ASSERT_TRUE(ya10::saveNamed(d040, QStringLiteral("全件"), ya10::Conditions(), &e));
    ASSERT_TRUE(ya10::loadNamed(d040, QStringLiteral("月末締め"), &back, &e));
    EXPECT_EQ(back, other);
    QStringList names;
    ASSERT_TRUE(TConditionKeeper(TConditionKeeper::Store::Search).Names(d040, names, e));
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains(QStringLiteral("全件")) && names.contains(QStringLiteral("月末締め")));

    struct Refusal {
        bool save;
        const char *name;
        const char *code;
    };
    // clang-format off
    const Refusal refusals[] = {
        { true,  "  ", "YA10E_JKN_NAME_EMPTY" },
        { true,  "あいうえおかきくけこさしすせそたちつてとなにぬねのは", "YA10E_JKN_NAME_LONG" },
        { false, "ない条件", "0-0-Z000N_READ_EOF" },
        // Characters CP932 lacks would reach the 50-byte name buffers as '?'.
        { true,  "月末😀", "YA10E_JKN_NAME_CHAR" },
        { true,  "𠮷野家", "YA10E_JKN_NAME_CHAR" },
        { true,  "月末\t締め", "YA10E_JKN_NAME_CHAR" },
        { false, "月末\n締め", "YA10E_JKN_NAME_CHAR" },
    };
    // clang-format on
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        e.clear();
        const QString name = QString::fromUtf8(r.name);
        EXPECT_FALSE(r.save ? ya10::saveNamed(d040, name, c, &e) : ya10::loadNamed(d040, name, &back, &e));
        EXPECT_EQ(e, QLatin1String(r.code));
    }
    // The print store checks its names alike, with its own codes.
    const QByteArray blob("x");
    for (const char *name : { "月末😀", "月末\t締め" }) {
        SCOPED_TRACE(name);
        e.clear();
        EXPECT_FALSE(TConditionKeeper().SavePrntJkn(
            d040, QString::fromUtf8(name), blob, 1, QStringLiteral("1"), e, true));
        EXPECT_EQ(e, QStringLiteral("D040E_JKN_NAME_CHAR"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn"), {}).toInt(), 0);
    // A block that is not a condition of ours is refused, the conditions untouched.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE KnskJkn SET bJknData = ? WHERE cJknNm = ?"),
        { QByteArray("{\"dateFrom\":\"x\"}"), QStringLiteral("全件") }));
    back = c;
    EXPECT_FALSE(ya10::loadNamed(d040, QStringLiteral("全件"), &back, &e));
    EXPECT_EQ(e, QStringLiteral("YA10E_JKN_BROKEN"));
    EXPECT_EQ(back, c);

    ASSERT_TRUE(
        TConditionKeeper(TConditionKeeper::Store::Search).DeletePrntJkn(d040, QStringLiteral("月末締め"), e));
    EXPECT_FALSE(TConditionKeeper::ExistsJoken(0, QStringLiteral("月末締め"), d040));
    EXPECT_EQ(slips(), 0);
}

// In the search dialog the operator keeps the conditions under a name (F4),
// calls them up again from the name list and deletes them (F6), by keys.
TEST_F(D040DialogTest, SearchDialogSavesAndPicksNamedConditionsByKeys)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    QString memoAfterPick, nameAfterPick;
    int listed = -1;
    w->ModalRunner = [&](QWidget *d) {
        auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
        if (!dlg)
            return 2;
        EXPECT_EQ(dlg->FuncCode, QStringLiteral("D040"));
        return fdktest::DriveModal(dlg, [&, dlg] {
            // Japanese text goes in as an input method would put it.
            dlg->SetText(3, 99104, 1, QStringLiteral("至急"));
            auto *name = qobject_cast<QComboBox *>(dlg->Control(3, 99105, 1));
            fdktest::FocusOn(name);
            fdktest::DialogType(dlg, QStringLiteral("ab"));
            EXPECT_EQ(name->currentText(), QStringLiteral("ab"));
            name->setEditText(QStringLiteral("至急分"));
            fdktest::DialogKey(dlg, Qt::Key_F4);
            listed = name->count();
            fdktest::DialogKey(dlg, Qt::Key_F3); // conditions cleared
            EXPECT_TRUE(dlg->Text(3, 99104, 1).isEmpty());
            EXPECT_TRUE(name->currentText().isEmpty());
            fdktest::FocusOn(name);
            pickFromList(dlg, name, 0);
            memoAfterPick = dlg->Text(3, 99104, 1);
            nameAfterPick = dlg->JknName;
            answers.Push(1);
            fdktest::DialogKey(dlg, Qt::Key_F6);
            fdktest::DialogKey(dlg, Qt::Key_Escape);
        });
    };
    key(w, Qt::Key_F7);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(memoAfterPick, QStringLiteral("至急"));
    EXPECT_EQ(nameAfterPick, QStringLiteral("至急分"));
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("YA10I_JKN_SAVED")));
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("YA10N_JKN_DELETE")));
    EXPECT_FALSE(TConditionKeeper::ExistsJoken(0, QStringLiteral("至急分"), QStringLiteral("D040")));
}

// The automatic run applies the saved search condition the task names (the
// task's dates over it); a name that no longer exists runs without it. On
// hold, the dialog is the operator's and the name chosen goes back to the task.
TEST_F(D040DialogTest, AutomaticRunAppliesTheNamedSearchCondition)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    savedSlipThenNew(w);
    const QString number = scalar(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy")).toString().trimmed();
    QString e;
    ya10::Conditions nobody, ours;
    nobody.partnerCode = QStringLiteral("999999"); // names no customer: finds nothing
    ours.numberFrom = ours.numberTo = number;
    ASSERT_TRUE(ya10::saveNamed(QStringLiteral("D040"), QStringLiteral("該当なし"), nobody, &e))
        << e.toStdString();
    ASSERT_TRUE(ya10::saveNamed(QStringLiteral("D040"), QStringLiteral("この伝票"), ours, &e))
        << e.toStdString();

    struct Case {
        const char *name;
        int result;
        const char *partner; // the condition the dialog was given
    };
    const Case cases[] = {
        { "該当なし", TYA10DlgFrm::kNothingFound, "999999" },
        { "この伝票", 1, "" },
        { "消えた条件", 1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAutoTaskforFdk::Inst()->Reset();
        TAutoTaskforFdk::Inst()->Info().SearchJknName = QString::fromUtf8(c.name);
        const ya10::Conditions seen = automaticSearch(w);
        EXPECT_EQ(w->m_f7Result, c.result);
        EXPECT_EQ(seen.partnerCode, QString::fromUtf8(c.partner));
        if (QLatin1String(c.name) == QLatin1String("この伝票")) {
            EXPECT_EQ(seen.numberFrom, number);
        }
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    }

    // On hold: nothing runs by itself; the operator picks a name and confirms.
    TAutoTaskforFdk::Inst()->Reset();
    TAutoTaskforFdk::Inst()->Info().HoldFlag = 1;
    seam(w).iSearchMode = 0;
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
        if (!dlg)
            return 2;
        return fdktest::DriveModal(dlg, [dlg] {
            auto *name = qobject_cast<QComboBox *>(dlg->Control(3, 99105, 1));
            EXPECT_TRUE(dlg->Rows().isEmpty()) << "no search before the operator's";
            pickFromList(dlg, name, name->findText(QStringLiteral("この伝票")));
            fdktest::DialogKey(dlg, Qt::Key_F12);
        });
    };
    w->F7_Proc();
    EXPECT_EQ(w->m_f7Result, 1);
    EXPECT_EQ(TAutoTaskforFdk::Inst()->Info().SearchJknName, QStringLiteral("この伝票"));
    seam(w).iAutoFlg = 0;
}
