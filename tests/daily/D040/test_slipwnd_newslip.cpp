// What every slip window (estimate, order, sales, deposit) does with a new
// slip, worked with keys on its real widgets: its offered number taking
// the focus, a number typed into a new slip nobody has touched, and a copy
// (F7) taken while a stored slip is shown.

#include "daily/SlipWnd.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"

#include "tests/support/KeyInput.h"
#include "tests/support/SlipWndFixture.h"


#include <functional>

namespace
{

class SlipNewSlipTest : public SlipWndTest<TSlipWnd>
{
protected:
    struct Kind {
        const char *function;
        const char *title;
        const char *table; // header table
        const char *edp; // its EDP number column
        int ya10; // the search dialog's kind of the window's slips
        bool copies; // a copy of its own kind fills the slip
        std::function<void(TSlipWnd *)> fill; // a customer and a line: a slip that saves
    };

    static QList<Kind> kinds()
    {
        auto product = [](int lineKind) {
            return [lineKind](TSlipWnd *w) {
                typeHead(w, 1041, QStringLiteral("1"));
                typeCell(w, 0, lineKind, QStringLiteral("1"));
                typeCell(w, 0, 1013, QStringLiteral("A0001"));
                typeCell(w, 0, 1087, QStringLiteral("2"));
            };
        };
        // clang-format off
        return {
            { "D010", "見積入力",     "Mtsmr",    "iMtsmrEDPNo",  0, true,   product(18022) },
            { "D020", "受注入力",     "JchDnpy",  "iJchEDPNo",    1,  true,  product(19007) },
            { "D040", "売上伝票入力", "UrgDnpy",  "iUrgEDPNo",    2,  true,  product(20014) },
            { "D090", "入金伝票入力", "NyknDnpy", "iNyknEDPNo",   3,  false, [](TSlipWnd *w) {
                  typeHead(w, 1115, QStringLiteral("3"));
                  typeCell(w, 0, 21003, QStringLiteral("1"));
                  typeCell(w, 0, 2026, QStringLiteral("1000"));
              } },
        };
        // clang-format on
    }

    TSlipWnd *open(const Kind &k)
    {
        return openCode(QString::fromLatin1(k.function), QString::fromUtf8(k.title));
    }

    static int numberItem(TSlipWnd *w) { return w->Proc()->kind().items.number; }

    // The header item whose control has the focus, 0 when none has.
    static int focusedItem(TSlipWnd *w)
    {
        long area = 0, kind = 0, item = 0, index = 0;
        QWidget *f = QApplication::focusWidget();
        if (!f || w->Generator()->GetKmkCd(area, kind, item, index, f, -1) != 0 || area != 0)
            return 0;
        return int(item);
    }

    long count(const Kind &k) { return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(k.table)).toLongLong(); }

    // A slip typed and saved by F2; its number. The window is on a new slip after it.
    QString saveOne(TSlipWnd *w, const Kind &k, TScriptedResponder &answers)
    {
        k.fill(w);
        const QString number = head(w, numberItem(w)).trimmed();
        const long before = count(k);
        key(w, Qt::Key_F2);
        EXPECT_EQ(count(k), before + 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(seam(w).iNewDnpy, 1);
        return number;
    }
};

// The slip number the focus reaches as the main window brings the window
// to the front is selected whole: a typed number replaces the offered one
// (never "0000017").
TEST_F(SlipNewSlipTest, TheNumberTakesTheFocusSelected)
{
    TScriptedResponder answers;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = open(k);
        ASSERT_NE(w, nullptr);
        const QString offered = head(w, numberItem(w)).trimmed();
        ASSERT_FALSE(offered.isEmpty());
        QWidget *number = nullptr;
        long col = -1;
        ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, numberItem(w), 1, number, col), 0);
        activate(w);
        number->setFocus(Qt::ActiveWindowFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(focusedItem(w), numberItem(w));
        fdktest::Press(w, '7');
        fdktest::Press(w, Qt::Key_Return);
        EXPECT_EQ(head(w, numberItem(w)).trimmed(), QStringLiteral("7").rightJustified(offered.size(), u'0'));
        seam(w).iModified = 0;
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// A new slip with nothing typed but its number takes another number without
// a question, the number of a stored slip showing that slip; once the slip
// holds input, showing another slip asks first (No keeps the input).
TEST_F(SlipNewSlipTest, AnUntouchedNewSlipTakesAnotherNumberWithoutAQuestion)
{
    TScriptedResponder answers;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = open(k);
        ASSERT_NE(w, nullptr);
        const QString stored = saveOne(w, k, answers);
        const long storedEdp
            = scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(QLatin1String(k.edp), QLatin1String(k.table)))
                  .toLongLong();
        answers.Clear();

        typeHead(w, numberItem(w), QStringLiteral("900"));
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(head(w, numberItem(w)).trimmed().toInt(), 900);
        EXPECT_EQ(seam(w).iNewDnpy, 1);
        EXPECT_EQ(seam(w).iModified, 0);
        typeHead(w, numberItem(w), stored);
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(seam(w).iNewDnpy, 0);
        EXPECT_EQ(seam(w).lEDPNo, storedEdp);

        ASSERT_EQ(w->MoveNew(), 1);
        typeHead(w, numberItem(w), QStringLiteral("900"));
        k.fill(w);
        answers.Push(7);
        typeHead(w, numberItem(w), stored);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT") });
        EXPECT_EQ(seam(w).iNewDnpy, 1);
        EXPECT_EQ(head(w, numberItem(w)).trimmed().toInt(), 900);
        seam(w).iModified = 0;
    }
}

// F7's copy taken while a stored slip is shown makes a new slip of the
// copy, under a number of its own: the stored slip stays as it was, and F2
// saves the copy beside it.
TEST_F(SlipNewSlipTest, CopyWhileAStoredSlipIsShownMakesANewSlip)
{
    TScriptedResponder answers;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = open(k);
        ASSERT_NE(w, nullptr);
        const QString stored = saveOne(w, k, answers);
        typeHead(w, numberItem(w), stored);
        ASSERT_EQ(seam(w).iNewDnpy, 0);
        const long storedEdp = seam(w).lEDPNo;
        answers.Clear();

        const int ya10 = k.ya10;
        w->ModalRunner = [ya10](QWidget *d) {
            auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->JknData.dateFrom = 20000101;
            dlg->JknData.dateTo = 0;
            return fdktest::DriveModal(dlg, [dlg, ya10] { copyByKeys(dlg, ya10); });
        };
        key(w, Qt::Key_F7);
        w->ModalRunner = nullptr;
        EXPECT_EQ(w->m_f7Result, 1);
        EXPECT_EQ(seam(w).iNewDnpy, 1);
        EXPECT_EQ(seam(w).lEDPNo, -1);
        EXPECT_NE(head(w, numberItem(w)).trimmed(), stored);
        EXPECT_EQ(count(k), 1);
        if (k.copies) {
            EXPECT_EQ(head(w, 1041).trimmed(), QStringLiteral("000001"));
            EXPECT_EQ(seam(w).iModified, 1);
            key(w, Qt::Key_F2);
            EXPECT_EQ(count(k), 2) << answers.Codes().join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(w->MovePos(storedEdp));
            EXPECT_EQ(head(w, numberItem(w)).trimmed(), stored);
        }
        seam(w).iModified = 0;
    }
}

} // namespace
