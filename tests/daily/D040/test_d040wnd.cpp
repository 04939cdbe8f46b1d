// The sales slip window, driven headless through its real widgets: opened
// from the daily package's entry, typed with keys and cell edits, saved,
// moved over, changed, deleted; a second window meets the other user's save.

#include "tests/daily/D040/D040WndFixture.h"

#include "daily/D040/D042dlg.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace
{

TEST_F(D040WndTest, OpensFromTheMenuOnANewSlip)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Generator(), nullptr);
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_EQ(seam(w).slip.Edp(), -1);
    EXPECT_FALSE(head(w, 20001).isEmpty()); // the number the slip is offered
    EXPECT_EQ(head(w, 20002), QString::number(kToday));
    ASSERT_NE(w->Bar(), nullptr);
    EXPECT_TRUE(w->Bar()->Get_Mask(1)); // no customer yet
    EXPECT_TRUE(w->Bar()->Get_Mask(3)); // nothing to cancel
    EXPECT_FALSE(w->Bar()->Get_Mask(7)); // printing
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// The header's tax-rate combo lists the tax table; a new slip takes the class
// in force on its date, and an entry chosen and left is committed.
TEST_F(D040WndTest, TaxRateComboFollowsTheTaxTable)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    QWidget *made = nullptr;
    long col = -1;
    ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, 1012, 1, made, col), 0);
    auto *combo = qobject_cast<QComboBox *>(made);
    ASSERT_NE(combo, nullptr);
    QStringList names;
    QList<StTaxTable> table;
    QString err;
    ASSERT_EQ(w->Proc()->ReadTaxTable(&names, table, err), 1) << err.toStdString();
    ASSERT_GE(table.size(), 2);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    EXPECT_EQ(shown, names);
    int inForce = -1;
    for (int i = 0; i < table.size() && inForce < 0; ++i)
        if (table.at(i).iTaxRateKaiseiKshDay <= kToday && kToday <= table.at(i).iTaxRateKaiseiShryDay)
            inForce = i;
    ASSERT_GE(inForce, 0);
    EXPECT_EQ(combo->currentIndex(), inForce);
    EXPECT_EQ(head(w, 1012).trimmed(), QString::number(table.at(inForce).iTaxRateKbCd));
    EXPECT_EQ(w->CurrentTaxClass(), table.at(inForce).iTaxRateKbCd);

    const int other = inForce == 0 ? 1 : 0;
    combo->setCurrentIndex(other);
    w->Ctrl_Exit(combo);
    EXPECT_EQ(head(w, 1012).trimmed(), QString::number(table.at(other).iTaxRateKbCd));
    EXPECT_EQ(w->CurrentTaxClass(), table.at(other).iTaxRateKbCd);
    // The calculator takes the rate in whole percent (the table stores 0.08).
    EXPECT_EQ(w->CalcTaxRate(), long(std::lround(table.at(other).mTaxRate * 100)));
    EXPECT_GT(w->CalcTaxRate(), 0);
}

TEST_F(D040WndTest, TypeSaveNavigateChangeDelete)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    ASSERT_EQ(head(w, 1041), QStringLiteral("000001"));
    EXPECT_EQ(head(w, 1042), QStringLiteral("株式会社山田商店"));
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("C0001"));
    EXPECT_EQ(slipmath::value(line(w, 0, 1087)), slipmath::value(QStringLiteral("2")));
    EXPECT_EQ(slipmath::value(line(w, 1, 1087)), slipmath::value(QStringLiteral("10")));
    EXPECT_EQ(line(w, 2, 2026), QStringLiteral("-100.00")); // a discount carries the minus sign
    EXPECT_TRUE(seam(w).slip.Modified());
    // The reduced-rate line is taxed at 8 %, the pens at 10 %.
    EXPECT_EQ(line(w, 0, 1012), QStringLiteral("5"));
    const QString total = head(w, 2022);
    EXPECT_FALSE(total.isEmpty());
    EXPECT_EQ(foot(w, 2022), CConv::CommaStr(slipmath::value(total), 0));
    EXPECT_EQ(
        foot(w, 2016), CConv::CommaStr(slipmath::value(head(w, 2016)) + slipmath::value(head(w, 2018)), 0));
    EXPECT_FALSE(w->Bar()->Get_Mask(1));

    // F2 saves and leaves the window on a new slip.
    key(w, Qt::Key_F2);
    EXPECT_EQ(slips(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_EQ(seam(w).lDnpyCount, 1);
    const qint64 saved = scalar(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy")).toLongLong();

    // Previous from the new slip is the saved one.
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(foot(w, 2022), CConv::CommaStr(slipmath::value(total), 0));

    // Change a quantity and save again.
    typeCell(w, 1, 1087, QStringLiteral("12"));
    EXPECT_TRUE(seam(w).slip.Modified());
    key(w, Qt::Key_F2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT m.mSry FROM UrgDnpyMs m WHERE m.iUrgEDPNo = ? AND m.iUrgMsNo = 2"),
            { saved })
            .toString(),
        QStringLiteral("12"));

    // Delete: asked, answered Yes, the window ends on a new slip.
    ASSERT_EQ(w->MovePrev(), 1);
    answers.Push(6);
    key(w, Qt::Key_F4);
    EXPECT_EQ(slips(), 0);
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_CONFIRM_DELETE_DATA")));
}

// F8 on a changed slip saves it first, then opens the print dialog over it; a
// preview opens the dialog again when its window closes, and printing (to a
// PDF printer) ends through the end-of-print path.
TEST_F(D040WndTest, PrintKeyPreviewThenPrint)
{
    TScriptedResponder answers;
    QTemporaryDir dir;
    TNameMgr::Release();
    ASSERT_TRUE(TNameMgr::Instance()->SetName(35, dir.path() + QLatin1Char('/')));
    const QString file = dir.filePath(QStringLiteral("printer.pdf"));
    {
        // The forms print to a PDF file, as chosen in the printer settings.
        TPrtHelper h;
        QList<tagStREPORTINFO> list;
        long count = 0;
        h.GetReportsInfoList(QStringLiteral("D040"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            h.SetPrintFileForForm(r.lYoshikiNo, file);
    }
    const auto printLogs = [&] {
        return scalar(
            QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = 'D040' AND cOpeNm = '印刷'"))
            .toInt();
    };
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    answers.Push(6); // save before printing
    int dialogs = 0;
    // Once the print dialog is up (set up and shown), the key is pressed in it.
    std::function<void(int, int)> onDialog = [&](int pressed, int tries) {
        QTimer::singleShot(tries > 0 ? 10 : 0, w, [&, pressed, tries] {
            TD042DlgFrm *d = w->PrintDialog();
            if ((!d || !d->isVisible() || !d->Generator()) && tries < 200) {
                onDialog(pressed, tries + 1);
                return;
            }
            ASSERT_NE(d, nullptr);
            ++dialogs;
            QApplication::setActiveWindow(d);
            QWidget *current = nullptr;
            long col = 0;
            ASSERT_EQ(d->Generator()->GetCtrlObject(0, 1, 20103, 0, current, col), 0);
            EXPECT_TRUE(current->isEnabled()) << "a saved slip is shown";
            current->setFocus();
            QTest::keyClick(current, Qt::Key(pressed));
            if (d->isVisible())
                d->close();
        });
    };
    onDialog(Qt::Key_F7, 0);
    key(w, Qt::Key_F8);
    EXPECT_EQ(slips(), 1);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(w->PreviewRunning());
    ASSERT_NE(w->PrintHelper(), nullptr);
    w->PrintHelper()->RunPendingJob();
    QWidget *preview = w->PrintHelper()->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    // The preview's own print button, its print dialog confirmed.
    QPushButton *print = nullptr;
    for (QPushButton *b : preview->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("印刷(&P)"))
            print = b;
    ASSERT_NE(print, nullptr);
    QTimer::singleShot(0, w, [] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    print->click();
    EXPECT_TRUE(QFile::exists(file));
    onDialog(Qt::Key_F12, 0);
    preview->close();
    for (int i = 0; i < fdktest::kPatienceMs / 10 && dialogs < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(dialogs, 2) << "the dialog opens again after the preview";
    for (int i = 0; i < fdktest::kPatienceMs / 10 && w->PrintHelper(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(w->PrintHelper(), nullptr) << "the run ended";
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(-1));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(head(w, 20001).trimmed()))
        << "the printed slip carries its number";
    EXPECT_EQ(printLogs(), 2) << "the preview's print and the print job are both logged";
    EXPECT_FALSE(answers.Codes().contains(QStringLiteral("1000E_PRINT_KENGEN")));
    TNameMgr::Release();
}

TEST_F(D040WndTest, SecondWindowGetsTheOtherUserMessage)
{
    TScriptedResponder answers;
    addSecondUser();
    TD040WndFrm *a = open();
    ASSERT_NE(a, nullptr);
    typeThreeLines(a);
    key(a, Qt::Key_F2);
    ASSERT_EQ(slips(), 1);
    ASSERT_EQ(a->MovePrev(), 1);
    TD040WndFrm *b = open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->MovePrev(), 1);

    // The same user saves in the first window, then in the second.
    QApplication::setActiveWindow(a);
    typeCell(a, 0, 1087, QStringLiteral("3"));
    key(a, Qt::Key_F2);
    answers.Clear();
    QApplication::setActiveWindow(b);
    typeCell(b, 0, 1087, QStringLiteral("5"));
    key(b, Qt::Key_F2);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("Z000E_CHANGE_ANOTHERPROC") });
    // The saved change stands; the second window shows it again, unchanged.
    EXPECT_EQ(slipmath::value(line(b, 0, 1087)), slipmath::value(QStringLiteral("3")));
    EXPECT_FALSE(seam(b).slip.Modified());

    // The first window reads the slip, the second saves it, then another
    // user saves the first window's stale copy.
    QApplication::setActiveWindow(a);
    ASSERT_EQ(a->MovePrev(), 1);
    expectTheOtherUsersSaveStands(
        a, b, answers, QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgMsNo = 1"));
    EXPECT_EQ(slipmath::value(line(a, 0, 1087)), slipmath::value(QStringLiteral("4")));
}

TEST_F(D040WndTest, RefusedSaveWritesNothingAndKeepsTheSlip)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("1"));
    typeCell(w, 0, 20014, QStringLiteral("1"));
    // A line without its product is refused by the check pass.
    typeCell(w, 1, 20014, QStringLiteral("1"));
    typeCell(w, 1, 1014, QStringLiteral("名前だけ"));
    const QString number = head(w, 20001);
    seam(w).slip.MarkChanged();
    (void)w->HozonDnpy();
    EXPECT_EQ(slips(), 0);
    EXPECT_EQ(head(w, 20001), number);
    EXPECT_EQ(head(w, 1041), QStringLiteral("000001"));
}

// Function-bar masks by the state of the window and slip.
TEST_F(D040WndTest, MaskTable)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char *name;
        int newSlip, modified, searchMode, focusInHead;
        const char *customer;
        const char *trKind;
        int position;
        bool masked;
    };
    // clang-format off
    const Case cases[] = {
        { "F2 new without customer",      1, 0, 0, 1, "",       "2", 1,  true  },
        { "F2 new with customer",         1, 0, 0, 1, "000001", "2", 1,  false },
        { "F2 saved slip",                0, 0, 0, 1, "",       "2", 1,  false },
        { "F3 outside search",            1, 0, 0, 1, "000001", "2", 2,  true  },
        { "F3 in search",                 1, 0, 1, 1, "000001", "2", 2,  false },
        { "F4 new unchanged",             1, 0, 0, 1, "000001", "2", 3,  true  },
        { "F4 new changed",               1, 1, 0, 1, "000001", "2", 3,  false },
        { "F4 saved",                     0, 0, 0, 1, "000001", "2", 3,  false },
        { "Shift+F5 with a number",       1, 0, 0, 1, "000001", "2", 16, false },
        { "F12 always",                   1, 0, 0, 1, "",       "2", 11, false },
        { "F8 always",                    1, 0, 0, 1, "",       "2", 7,  false },
        { "Shift+F3 not built",           0, 0, 0, 0, "000001", "2", 14, true  },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seam(w).slip.SetNew(c.newSlip);
        seam(w).slip.SetModified(c.modified);
        seam(w).iSearchMode = c.searchMode;
        seam(w).focus.inHead = c.focusInHead;
        w->Proc()->SetData(1041, 0, 0, QString::fromLatin1(c.customer));
        w->Proc()->SetData(20003, 0, 0, QString::fromLatin1(c.trKind));
        w->Mask();
        EXPECT_EQ(w->Bar()->Get_Mask(c.position), c.masked);
    }
    seam(w).slip.SetModified(false);
    seam(w).iSearchMode = 0;
}

// Which detail items a line kind opens.
TEST_F(D040WndTest, EnableTableByLineKind)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        int kind;
        QList<int> open;
        QList<int> closed;
    };
    // clang-format off
    const Case cases[] = {
        { 1, { 1021, 1032, 1087, 1088, 10024, 1129, 2003, 2026, 2030, 2031 }, { 2034, 1018, 1019, 1020, 1028 } },
        { 3, { 1129, 2030, 2031, 2003, 2026 }, { 1018, 1019, 1020, 1021, 1028, 1032, 1086, 1087, 1088, 2014, 10024, 2034 } },
        { 8, { 1013, 1014 }, { 1129, 2030, 2031, 2003, 2026, 2034 } },
        { 9, { 2003, 2034 }, { 1129, 2030, 2031, 2026 } },
        { 5, { 2003, 2026 }, { 1129, 2030, 2031, 1087 } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        for (int item : c.open)
            EXPECT_TRUE(w->GetEnable(c.kind, item, 0)) << item;
        for (int item : c.closed)
            EXPECT_FALSE(w->GetEnable(c.kind, item, 0)) << item;
    }
}

// How a line is painted: the tax column by tax handling, the gross margin.
TEST_F(D040WndTest, DisplayRulesOfALine)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    TSlipProc *p = w->Proc();
    struct Case {
        const char *name;
        const char *kind;
        const char *taxKb;
        const char *t2023;
        const char *t2024;
        const char *t2025;
        const char *amount;
        const char *profit;
        const char *taxCell;
        const char *rate;
    };
    // clang-format off
    const Case cases[] = {
        { "added",             "1", "1", "100", "",    "",    "1000", "250", "100",  "25.00%" },
        { "included",          "1", "2", "",    "80",  "",    "1080", "250", "(80)", "25.00%" },
        { "included tiny",     "1", "2", "",    "0.0005", "", "1000", "250", "",     "25.00%" },
        { "tax line",          "9", "1", "",    "",    "55",  "",     "",    "55",   "" },
        { "margin base small", "1", "1", "0",   "",    "",    "0.05", "1",   "",     "" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p->SetData(20014, 1, 5, QString::fromLatin1(c.kind));
        p->SetData(1129, 1, 5, QString::fromLatin1(c.taxKb));
        p->SetData(2023, 1, 5, QString::fromLatin1(c.t2023));
        p->SetData(2024, 1, 5, QString::fromLatin1(c.t2024));
        p->SetData(2025, 1, 5, QString::fromLatin1(c.t2025));
        p->SetData(2026, 1, 5, QString::fromLatin1(c.amount));
        p->SetData(2031, 1, 5, QString::fromLatin1(c.profit));
        w->DisplayDetailLine(5);
        const QTableWidgetItem *tax = w->GetGridPtr()->item(5, w->GetGridPtr()->ColumnOfItem(2034));
        EXPECT_EQ(tax ? tax->text() : QString(), QString::fromLatin1(c.taxCell));
        EXPECT_EQ(cell(w, 5, 2030), QString::fromUtf8(c.rate));
        EXPECT_EQ(cell(w, 5, 20052), QStringLiteral("6"));
    }
    for (int pos = 0; pos < p->lineItems(); ++pos)
        p->SetMeisaiData(5, pos, QString());
}

// A value typed into a return or discount line takes the line's sign and is
// kept plain with two places; a sale keeps its value as the cell gives it.
TEST_F(D040WndTest, TypedValuesTakeTheSignOfTheirLine)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("1"));
    struct Case {
        const char *name;
        const char *kind;
        const char *product;
        int item;
        const char *typed;
        const char *stored;
    };
    // clang-format off
    const Case cases[] = {
        { "return quantity",        "2", "A0001", 1087, "24",  "-24.00" },
        { "return quantity places", "2", "A0001", 1087, "2.5", "-2.50" },
        { "discount",               "3", "",      2026, "100", "-100.00" },
        { "total discount",         "4", "",      2026, "50",  "-50.00" },
        { "sale",                   "1", "A0001", 1087, "3",   "3.00" },
    };
    // clang-format on
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        typeCell(w, row, 20014, QString::fromLatin1(c.kind));
        if (*c.product)
            typeCell(w, row, 1013, QString::fromLatin1(c.product));
        typeCell(w, row, c.item, QString::fromLatin1(c.typed));
        EXPECT_EQ(line(w, row, c.item), QString::fromLatin1(c.stored))
            << answers.Codes().join(',').toStdString();
        ++row;
    }
}

// The red-slip box offers its grey state only to a slip of kind 3 (so that a
// click on a normal slip ticks it); 2 shows it ticked; an unknown kind leaves it.
TEST_F(D040WndTest, RedSlipBoxGreysOnlyForKindThree)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    QWidget *c = nullptr;
    long col = -1;
    ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, 20007, 1, c, col), 0);
    auto *box = qobject_cast<QCheckBox *>(c);
    ASSERT_NE(box, nullptr);
    struct Case {
        const char *kind;
        bool greyAllowed;
        Qt::CheckState shown;
    };
    // clang-format off
    const Case cases[] = {
        { "1", false, Qt::Unchecked },
        { "3", true,  Qt::PartiallyChecked },
        { "0", false, Qt::Unchecked },
        { "2", false, Qt::Checked },
        { "7", false, Qt::Checked }, // as it was
    };
    // clang-format on
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind);
        w->Proc()->SetData(20007, 0, 0, QString::fromLatin1(k.kind));
        w->DisplayHead();
        EXPECT_EQ(box->isTristate(), k.greyAllowed);
        EXPECT_EQ(box->checkState(), k.shown);
    }
}

} // namespace
