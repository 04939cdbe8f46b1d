// What the clerk typed or saw stays when a step of the slip window fails: a
// stopped copy keeps the edit and its question at the close, a number beyond
// its range is refused and stays in its cell for correction, and a move that
// cannot load the next slip leaves the slip shown as it was.

#include "tests/daily/D040/D040WndFixture.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/support/DriveDialog.h"
#include "tests/support/Patience.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace
{

QString codes(const TScriptedResponder &answers)
{
    return answers.Codes().join(QLatin1Char(','));
}

class SlipKeptTest : public D040WndTest
{
protected:
    // The window after the three typed lines were saved by F2 (it shows a
    // new slip); the saved slip's EDP number.
    qint64 openOnSaved(TD040WndFrm *&w, const TScriptedResponder &answers)
    {
        w = open();
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        typeThreeLines(w);
        key(w, Qt::Key_F2);
        EXPECT_EQ(slips(), 1) << codes(answers).toStdString();
        return scalar(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy")).toLongLong();
    }
};

} // namespace

// A copy from another slip stopped by its message gives the edit back with
// its change mark: closing the window asks before the edit is dropped.
TEST_F(SlipKeptTest, AStoppedCopyKeepsTheEditAndTheQuestionAtTheClose)
{
    TScriptedResponder answers;
    TD040WndFrm *w = nullptr;
    const qint64 source = openOnSaved(w, answers);
    ASSERT_GT(source, 0);

    // The new slip edited, then a copy of the saved slip chosen in the
    // dialog; another user deletes the source before it is read.
    typeHead(w, 1041, QStringLiteral("2"));
    const QString customer = head(w, 1041);
    ASSERT_FALSE(customer.trimmed().isEmpty());
    ASSERT_TRUE(seam(w).slip.Modified());
    answers.Clear();
    answers.Push(6); // the edit may be left for the dialog
    answers.Push(2); // the copy's message stops it
    w->ModalRunner = [this, source](QWidget *d) {
        auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->JknData.dateFrom = 20240101;
        dlg->JknData.dateTo = 0;
        const int r = fdktest::DriveModal(dlg, [dlg] { copyByKeys(dlg, 2); });
        EXPECT_EQ(dlg->Action, 1);
        EXPECT_EQ(dlg->EDPNo, source);
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { source }));
        EXPECT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = ?"), { source }));
        return r;
    };
    key(w, Qt::Key_F7);
    w->ModalRunner = nullptr;
    ASSERT_EQ(w->m_f7Result, 1) << codes(answers).toStdString();
    ASSERT_GT(answers.Codes().size(), 1) << "the copy's failure is shown";
    EXPECT_EQ(head(w, 1041), customer);
    EXPECT_EQ(w->Proc()->LineCount(), 0);

    answers.Clear();
    answers.Push(2); // the question is cancelled: the window stays
    key(w, Qt::Key_F12);
    ASSERT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_CONFIRM_END") }) << "closed without it";
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(head(w, 1041), customer);
}

// A quantity beyond the decimals' range is refused with its message: the
// slip keeps its quantity, the typed text stays in the cell with the focus
// for correction, and the corrected quantity is taken.
TEST_F(SlipKeptTest, AQuantityBeyondItsRangeIsRefusedAndKeptForCorrection)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    ASSERT_TRUE(answers.Codes().isEmpty()) << codes(answers).toStdString();
    const QString total = head(w, 2022);
    const QString typed = QStringLiteral("100000000000000");
    typeCell(w, 1, 1087, typed);
    ASSERT_EQ(answers.Codes(), QStringList { QStringLiteral("Z303E_OVERFLOW") });
    EXPECT_EQ(slipmath::text(slipmath::value(line(w, 1, 1087))), QStringLiteral("10"));
    EXPECT_EQ(head(w, 2022), total);
    TTGrid *g = w->GetGridPtr();
    ASSERT_NE(g, nullptr);
    // The focus comes back to the cell once the refusal's events have run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->GetIntegerProp(20) == g->ColumnOfItem(1087); },
        fdktest::kPatienceMs));
    EXPECT_EQ(g->GetIntegerProp(19), 1);
    EXPECT_EQ(g->GetIntegerProp(20), g->ColumnOfItem(1087));
    auto *editor = qobject_cast<QLineEdit *>(g->ActiveEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QString(editor->text()).remove(QLatin1Char(',')), typed);
    EXPECT_EQ(QApplication::focusWidget(), editor);

    // Corrected in place and left: taken.
    answers.Clear();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(answers.Codes().isEmpty()) << codes(answers).toStdString();
    EXPECT_EQ(slipmath::text(slipmath::value(line(w, 1, 1087))), QStringLiteral("12"));
}

// A quantity its cell holds but whose amount the slip cannot reckon is
// refused by the slip's own check: the message is the line's, the quantity
// before stays and the focus comes back to its cell.
TEST_F(SlipKeptTest, AQuantityWhoseAmountOverflowsIsRefusedOnItsCell)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    ASSERT_TRUE(answers.Codes().isEmpty()) << codes(answers).toStdString();
    const QString total = head(w, 2022);
    typeCell(w, 1, 1087, QStringLiteral("99999999999999"));
    ASSERT_EQ(answers.Codes().size(), 1) << codes(answers).toStdString();
    EXPECT_TRUE(answers.Codes().first().endsWith(QLatin1String("E_OVERFLOW"))) << codes(answers).toStdString();
    EXPECT_EQ(slipmath::text(slipmath::value(line(w, 1, 1087))), QStringLiteral("10"));
    EXPECT_EQ(head(w, 2022), total);
    TTGrid *g = w->GetGridPtr();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->GetIntegerProp(20) == g->ColumnOfItem(1087); },
        fdktest::kPatienceMs));
    EXPECT_EQ(g->GetIntegerProp(19), 1);
}

// Moving on from the last slip starts a new one; when the new slip cannot be
// made, the message says why and the slip shown before stays shown, buffer
// and all: a change of it is saved over it, not refused as deleted.
TEST_F(SlipKeptTest, AFailedMovePastTheLastSlipKeepsTheSlipShown)
{
    TScriptedResponder answers;
    TD040WndFrm *w = nullptr;
    const qint64 saved = openOnSaved(w, answers);
    ASSERT_GT(saved, 0);
    ASSERT_EQ(w->MovePrev(), 1);
    const QString number = head(w, 20001);
    ASSERT_FALSE(number.trimmed().isEmpty());

    // The counters cannot be read: the new slip's number cannot be offered.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE Saiban RENAME TO SaibanAway")));
    answers.Clear();
    QWidget *next = nullptr;
    long col = -1;
    ASSERT_EQ(w->Generator()->GetCtrlObject(0, 1, 99001, 2, next, col), 0);
    auto *button = qobject_cast<QAbstractButton *>(next);
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE SaibanAway RENAME TO Saiban")));
    EXPECT_FALSE(answers.Codes().isEmpty()) << "the failure is shown";
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(head(w, 20001), number);
    EXPECT_EQ(line(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("A0001"));

    answers.Clear();
    typeCell(w, 1, 1087, QStringLiteral("12"));
    key(w, Qt::Key_F2);
    EXPECT_FALSE(answers.Codes().contains(QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER")))
        << codes(answers).toStdString();
    EXPECT_EQ(slips(), 1);
    EXPECT_EQ(slipmath::value(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ? AND "
                                                    "iUrgMsNo = 2"),
                                  { saved })
                                  .toString()),
        slipmath::value(QStringLiteral("12")));
}
