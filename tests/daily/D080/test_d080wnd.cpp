// The billing window and its conditions dialog driven by keyboard: the
// dialog opens by itself, a closing group is chosen with the arrow keys, F12
// aggregates, the list shows the customers with their marks and the footer
// its totals (an amount too long for its item as the overflow mark); Space,
// F3 and F2 change the marks, F9 cuts off, F4 cancels; the progress window's
// Cancel stops an aggregation.

#include "tests/daily/D080/BillingFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include "daily/D080/D080prn.h"
#include "daily/D080/D080wait.h"
#include "daily/D080/D080wnd.h"
#include "daily/D080/D081dlg.h"
#include "daily/D080/D082dlg.h"
#include "daily/ScreenDlg.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{

class D080WndTest : public BillingFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        BillingFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
    }
    void TearDown() override
    {
        delete wnd;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMsgMgr::Release();
        BillingFixture::TearDown();
    }

    // Runs `act` on the conditions dialog as soon as it is open (inside its modal loop).
    void onDialog(std::function<void(TD081DlgFrm *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
            TD081DlgFrm *d = wnd ? wnd->ConditionsDialog() : nullptr;
            if (!d || !d->isVisible() || !d->Generator())
                return;
            timer->stop();
            timer->deleteLater();
            act(d);
        });
        timer->start();
    }

    // Gives a control the keyboard focus of the application (keys go to the focused control).
    static void focus(QWidget *w)
    {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < fdktest::kPatienceMs / 5 && QApplication::focusWidget() != w; ++i)
            QTest::qWait(5);
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    static QWidget *control(TD081DlgFrm *d, long area, long item, long index)
    {
        QWidget *w = nullptr;
        long col = 0;
        d->Generator()->GetCtrlObject(area, 0, item, index, w, col);
        return w;
    }

    // Chooses closing group 31 ("31 末日締め") by typing and presses F12.
    static void chooseGroup31(TD081DlgFrm *d)
    {
        QWidget *group = control(d, 3, 1035, 1);
        ASSERT_NE(group, nullptr);
        focus(group);
        // Arrow keys move between fields; typing picks the list entry.
        QTest::keyClicks(group, QStringLiteral("3"));
        EXPECT_EQ(qobject_cast<QComboBox *>(group)->currentText(), QStringLiteral("31 末日締め"));
        QString day;
        d->Generator()->GetText(3, 0, 15021, 1, -1, day);
        EXPECT_EQ(day, QStringLiteral("20250131"));
        bool enabled = true;
        d->Generator()->GetEnabled(3, 0, 2008, 1, enabled, -1);
        EXPECT_FALSE(enabled);
        QTest::keyClick(group, Qt::Key_F12);
    }

    // Runs `act` on the billing print dialog as soon as F9 has it open.
    void onPrintDialog(std::function<void(TD082DlgFrm *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
            TD082DlgFrm *d = wnd ? wnd->PrintDialogForm() : nullptr;
            if (!d || !d->isVisible() || !d->Generator())
                return;
            timer->stop();
            timer->deleteLater();
            QApplication::setActiveWindow(d);
            act(d);
        });
        timer->start();
    }

    static void press(QWidget *w, int key)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key));
    }

    void open()
    {
        wnd = new TD080WndFrm;
        wnd->SetToday(kDay);
        wnd->show();
    }

    // Opens the window and lists closing group 31 through the dialog:
    // 100001, 100002, its branch 100003 and 100004.
    void openGroup31()
    {
        auto ran = std::make_shared<bool>(false);
        onDialog([ran](TD081DlgFrm *d) {
            *ran = true;
            chooseGroup31(d);
        });
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return *ran && wnd->RowCount() == 4; }, fdktest::kPatienceMs));
    }

    QPointer<TD080WndFrm> wnd;
};

// After a print, the payment slips whose amount did not fit: six digits
// alone, 300,000 yen alone, or both in one message.
TEST(D080WndOverflow, PaymentSlipOverflowMessages)
{
    struct Case {
        bool six, man30;
        const char *code, *param;
    };
    // clang-format off
    const Case cases[] = {
        {false, false, "",                  nullptr},
        {true,  false, "D080E_OVERFLOW",    nullptr},
        {false, true,  "D080E_OVERFLOW_30", "30万円"},
        {true,  true,  "D080E_OVERFLOW_30", "30万円または６桁"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto [code, params] = TD080WndFrm::SlipOverflowMessage(c.six, c.man30);
        EXPECT_EQ(code, QString::fromLatin1(c.code));
        EXPECT_EQ(params, c.param ? QStringList { QString::fromUtf8(c.param) } : QStringList());
    }
}

TEST_F(D080WndTest, KeyboardCutoffAndCancellation)
{
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    EXPECT_EQ(wnd->Layout(), 0);
    EXPECT_EQ(wnd->HeaderText(15021), QStringLiteral("2025/01/31"));
    EXPECT_EQ(wnd->HeaderText(1035), QStringLiteral("末日締め"));
    EXPECT_TRUE(wnd->StatusText(1085).endsWith(QLatin1String("4")));
    // The list: code, status, amounts as shown, marks.
    EXPECT_EQ(wnd->ListText(0, 1041), QStringLiteral("100001"));
    EXPECT_EQ(wnd->ListText(0, 99021), QStringLiteral("未"));
    EXPECT_EQ(wnd->ListText(0, 15024), QStringLiteral("32,457"));
    EXPECT_EQ(wnd->ListText(1, 99025), QStringLiteral("4,755"));
    EXPECT_EQ(wnd->ListText(2, 1041), QStringLiteral("100003"));
    EXPECT_EQ(wnd->ListText(2, 15024), QStringLiteral("0"));
    EXPECT_EQ(wnd->ListText(3, 99026), QStringLiteral("73"));
    EXPECT_EQ(wnd->ListText(0, 20010), QStringLiteral("2025/02/28"));
    EXPECT_EQ(wnd->ListText(0, 99022), QStringLiteral("1"));
    EXPECT_EQ(wnd->FooterText(99027), QStringLiteral("48,524"));
    EXPECT_EQ(wnd->FooterText(99023), QStringLiteral("35,000"));
    EXPECT_EQ(wnd->Bar()->Get_Text(3), QStringLiteral("締め取消"));

    // Marks by keyboard: Space on the second row, F3 clears all (F9 masked), F2 checks all.
    TTGrid *grid = wnd->ListGrid();
    focus(grid);
    grid->SetIntegerProp(19, 1);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(wnd->Proc()->GetSelMark(1), 0);
    EXPECT_EQ(wnd->ListText(1, 99022), QStringLiteral("0"));
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_FALSE(wnd->Proc()->IsAnySelected());
    EXPECT_TRUE(wnd->Bar()->Get_Mask(8));
    QTest::keyClick(grid, Qt::Key_F9); // masked: nothing happens
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(wnd->Proc()->IsAnySelected());
    EXPECT_FALSE(wnd->Bar()->Get_Mask(8));

    // F9: the print dialog with the cutoff alone checked; F12 runs the cutoff and
    // the list shows the customers cut off.
    responder.Push(1);
    bool asked = false;
    onPrintDialog([&](TD082DlgFrm *d) {
        asked = true;
        QWidget *only = d->Ctrl(1, 70068, 0);
        press(only, Qt::Key_Space);
        EXPECT_FALSE(d->Ctrl(8, 99010, 0)->isEnabled());
        EXPECT_FALSE(d->Ctrl(8, 99002, 0)->isEnabled());
        press(only, Qt::Key_F12);
    });
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_TRUE(asked);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 4);
    EXPECT_TRUE(responder.Codes().contains(QStringLiteral("D080N_SEIKYU_END")));
    EXPECT_EQ(wnd->ListText(0, 99021), QStringLiteral("済"));
    EXPECT_EQ(wnd->ListText(0, 99022), QStringLiteral("0"));
    EXPECT_EQ(wnd->FooterText(99027), QStringLiteral("48,524"));

    // F4 cancels the latest cutoff of the checked customers (answered No first: nothing).
    focus(grid);
    grid->SetIntegerProp(19, 0);
    QTest::keyClick(grid, Qt::Key_Space);
    responder.Push(7);
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 4);
    responder.Push({ 6, 1 });
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 3);
    EXPECT_EQ(wnd->ListText(0, 99021), QStringLiteral("未"));
    EXPECT_EQ(wnd->ListText(0, 99022), QStringLiteral("1"));
}

// F9 with the print dialog answering an output: PDF cuts the checked
// customers off and writes the invoices; a print the engine refuses to start
// (no printer) or a PDF that cannot be written cuts off, shows why, reports
// no completed run and leaves no print running.
struct PrintOutcome {
    int mode;
    bool writable; // the PDF's folder exists
    const char *message;
};

class D080WndPrintTest : public D080WndTest, public ::testing::WithParamInterface<PrintOutcome>
{
};

TEST_P(D080WndPrintTest, F9CutsOffAndPrintsTheInvoices)
{
    const PrintOutcome c = GetParam();
    if (c.mode == 1 && !QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: a print job would start";
    QTemporaryDir out;
    const QString file
        = out.filePath(c.writable ? QStringLiteral("invoices.pdf") : QStringLiteral("gone/invoices.pdf"));
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    QString form;
    wnd->SetPrintDialog([&](TD080Prn &prn, bool cutoffLayout) {
        EXPECT_TRUE(cutoffLayout);
        EXPECT_EQ(prn.SplitList().size(), 4);
        form = prn.ReportInfo().cYoshikiCd;
        prn.SetPdf(file, QString(), 0);
        return c.mode;
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    EXPECT_EQ(form, QStringLiteral("D080A00"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 4);
    const QString expected = QString::fromLatin1(c.message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return responder.Codes().contains(expected); }, fdktest::kPatienceMs))
        << responder.Codes().join(u' ').toStdString();
    EXPECT_FALSE(wnd->Printing());
    const bool done = expected == u"D080N_SEIKYU_END";
    EXPECT_EQ(QFile::exists(file), done);
    if (done)
        EXPECT_EQ(wnd->PrintHelper()->WrittenFiles(), QStringList { file });
    else
        EXPECT_FALSE(responder.Codes().contains(QStringLiteral("D080N_SEIKYU_END")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, D080WndPrintTest, ::testing::Values(
    PrintOutcome { 3, true, "D080N_SEIKYU_END" }, PrintOutcome { 1, true, "ERR_PRT_002" },
    PrintOutcome { 3, false, "ERR_PRT_005" }));
// clang-format on

// Convenience-store slip invoices through a printer that writes a file: the
// company's module word (adjustment 2, width 18) goes to EanSetting.ini for
// the engine before the run, and the run ends as done.
TEST_F(D080WndTest, ConvenienceSlipInvoicesHandTheModuleSettingsToTheEngine)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: a print job would start";
    sql(QStringLiteral("UPDATE JshInfo SET iJshInfoNInt6 = ?"), { (2 << 16) | 18 });
    TCmpMgr::Release();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("slips.pdf"));
    ASSERT_TRUE(TNameMgr::Instance()->SetName(35, out.path() + QLatin1Char('/')));
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    wnd->SetPrintDialog([&](TD080Prn &prn, bool) {
        QList<tagStREPORTINFO> list;
        long count = 0;
        TPrtHelper *helper = wnd->PrintHelper();
        helper->GetReportsInfoList(QStringLiteral("D080"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == u"D040N09")
                prn.ReportInfo() = r;
        helper->SetPrinterForForm(prn.ReportInfo().lYoshikiNo, QStringLiteral("PDF"));
        helper->SetPrintFileForForm(prn.ReportInfo().lYoshikiNo, file);
        return 1;
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return responder.Codes().contains(QStringLiteral("D080N_SEIKYU_END")); }, fdktest::kPatienceMs))
        << responder.Codes().join(u' ').toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(wnd->Printer()->PrintInfo().moduleWidth, 18);
    EXPECT_EQ(wnd->Printer()->PrintInfo().moduleAdj, 2);
    const prtform::BarcodeSetting b = TPrtHelper::ReadBarcodeSetting();
    EXPECT_EQ(b.moduleWidth, 18);
    EXPECT_EQ(b.adjustment, 2);
    TNameMgr::Release();
}

// F9 -> D082 -> PDF by keys: the invoices are written with the options
// chosen. Without "自社情報" the own company's block is left off; D083 with
// the telephone unchecked leaves off the telephone only.
struct OwnLineCase {
    bool ownBlock; // 自社情報 stays checked
    bool telOffInD083; // D083: telephone unchecked, OK
    bool tel, fax; // printed
};

class D080WndPrintDlgTest : public D080WndTest, public ::testing::WithParamInterface<OwnLineCase>
{
};

TEST_P(D080WndPrintDlgTest, PdfByKeysFollowsTheChosenOptions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const OwnLineCase c = GetParam();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("invoices.pdf"));
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    bool ownDialog = false;
    onPrintDialog([&](TD082DlgFrm *d) {
        QWidget *own = d->Ctrl(31, 70069, 0);
        EXPECT_TRUE(qobject_cast<QAbstractButton *>(own)->isChecked());
        if (!c.ownBlock) {
            press(own, Qt::Key_Space);
            EXPECT_FALSE(d->Ctrl(31, 99009, 0)->isEnabled());
        }
        if (c.telOffInD083) {
            QTimer::singleShot(0, [&, d] {
                auto *o = qobject_cast<TScreenDlg *>(d->OwnCompanyDialog());
                ASSERT_NE(o, nullptr);
                ownDialog = true;
                QApplication::setActiveWindow(o);
                auto *names = qobject_cast<QComboBox *>(o->Ctrl(1, 3191));
                EXPECT_EQ(names->itemText(0), QStringLiteral("株式会社サンプル商事"));
                EXPECT_EQ(names->itemText(names->count() - 1), QStringLiteral("印刷しない"));
                EXPECT_FALSE(o->Ctrl(3, 1010, 0)->isEnabled());
                press(o->Ctrl(3, 3007, 0), Qt::Key_Space);
                press(o->Ctrl(3, 3007, 0), Qt::Key_F12);
            });
            press(d->Ctrl(31, 99009, 0), Qt::Key_Space);
            EXPECT_TRUE(d->Ctrl(31, 99009, 0)->font().bold());
        }
        QTimer::singleShot(0, [&, d] {
            TYC33DlgFrm *o = d->PdfOptions();
            ASSERT_NE(o, nullptr);
            EXPECT_TRUE(o->FileEdit()->text().contains(QStringLiteral("/株式会社サンプル商事-請求書")))
                << o->FileEdit()->text().toStdString();
            o->FileEdit()->setText(file);
            press(o->FileEdit(), Qt::Key_F12);
        });
        press(d->Ctrl(2, 1175), Qt::Key_F8);
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    EXPECT_EQ(ownDialog, c.telOffInD083);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return responder.Codes().contains(QStringLiteral("D080N_SEIKYU_END")); }, fdktest::kPatienceMs))
        << responder.Codes().join(u' ').toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 4);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(text.contains(QStringLiteral("締切分")));
    EXPECT_EQ(text.contains(QStringLiteral("TEL:03-1234-5678")), c.tel) << text.left(2000).toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("FAX:03-1234-5679")), c.fax);
    EXPECT_EQ(text.contains(QStringLiteral("株式会社サンプル商事")), c.ownBlock);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OwnLines, D080WndPrintDlgTest, ::testing::Values(
    OwnLineCase { true, false, true, true }, OwnLineCase { false, false, false, false },
    OwnLineCase { true, true, false, true }));
// clang-format on

// Saved conditions through the dialog: F3 saves the options under the typed
// name; Esc leaves the window's conditions as they were; choosing the name
// in the next F9 loads the options back.
TEST_F(D080WndTest, SavedPrintConditionsRoundTripThroughTheDialog)
{
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    const auto checked = [](TD082DlgFrm *d, long section, long item) {
        return qobject_cast<QAbstractButton *>(d->Ctrl(section, item, 0))->isChecked();
    };
    int shown = 0;
    onPrintDialog([&](TD082DlgFrm *d) {
        ++shown;
        auto *name = qobject_cast<QComboBox *>(d->Ctrl(1, 70053));
        EXPECT_EQ(name->count(), 0);
        EXPECT_FALSE(d->Ctrl(8, 99004, 0)->isEnabled());
        press(d->Ctrl(31, 70072, 0), Qt::Key_Space);
        press(d->Ctrl(31, 70069, 0), Qt::Key_Space);
        name->setFocus();
        name->lineEdit()->insert(QStringLiteral("月末")); // typed (no key events for kanji)
        EXPECT_TRUE(d->Ctrl(8, 99004, 0)->isEnabled());
        press(name, Qt::Key_F3);
        EXPECT_EQ(name->count(), 1);
        EXPECT_TRUE(d->Ctrl(8, 99005, 0)->isEnabled());
        press(name, Qt::Key_Escape);
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(TConditionKeeper().Exists(QStringLiteral("D080"), QStringLiteral("月末")));
    // Cancelled: the window's conditions and nothing cut off.
    EXPECT_EQ(wnd->Printer()->PrintInfo().tntsh, 0);
    EXPECT_EQ(wnd->Printer()->PrintInfo().jshInfo, 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);

    onPrintDialog([&](TD082DlgFrm *d) {
        ++shown;
        auto *name = qobject_cast<QComboBox *>(d->Ctrl(1, 70053));
        ASSERT_EQ(name->count(), 1);
        EXPECT_FALSE(checked(d, 31, 70072));
        EXPECT_TRUE(checked(d, 31, 70069));
        // The name picked from the list.
        name->setCurrentIndex(0);
        Q_EMIT name->activated(0);
        EXPECT_EQ(name->currentText(), QStringLiteral("月末"));
        EXPECT_TRUE(checked(d, 31, 70072));
        EXPECT_FALSE(checked(d, 31, 70069));
        press(name, Qt::Key_Escape);
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    EXPECT_EQ(shown, 2);
}

// A name of blanks is a name: F3 saves the options under it; F4 deletes
// nothing by it (its trimmed name is empty) and asks nothing.
TEST_F(D080WndTest, PrintConditionsAreSavedUnderANameOfBlanks)
{
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    int shown = 0;
    onPrintDialog([&](TD082DlgFrm *d) {
        ++shown;
        auto *name = qobject_cast<QComboBox *>(d->Ctrl(1, 70053));
        name->setFocus();
        QTest::keyClicks(name->lineEdit(), QStringLiteral("   "));
        EXPECT_EQ(name->currentText(), QStringLiteral("   "));
        EXPECT_TRUE(d->Ctrl(8, 99004, 0)->isEnabled()) << "the text is not empty";
        press(name, Qt::Key_F3);
        EXPECT_EQ(name->count(), 1);
        press(name, Qt::Key_F4);
        EXPECT_EQ(name->count(), 1);
        press(name, Qt::Key_Escape);
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn WHERE cDispID = 'D080'")).toInt(), 1);
    EXPECT_FALSE(responder.Codes().contains(QStringLiteral("1000N_PRINT_JOUKEN_DELETE")))
        << responder.Codes().join(u',').toStdString();
    EXPECT_TRUE(responder.Codes().isEmpty()) << responder.Codes().join(u',').toStdString();
}

// Subtotals by customer (kind 1) where the company does not allow them:
// preview and PDF stop with "1000N_GA_NO_INPUT" and the dialog stays open.
TEST_F(D080WndTest, SubtotalKindTheCompanyDoesNotAllowStopsTheOutput)
{
    sql(QStringLiteral("UPDATE JshInfo SET iSubTtlKb1Um = 0"));
    TCmpMgr::Release();
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    bool stayed = false;
    onPrintDialog([&](TD082DlgFrm *d) {
        press(d->Ctrl(43, 70100, 0), Qt::Key_Space);
        auto *kind = qobject_cast<QComboBox *>(d->Ctrl(43, 70101));
        ASSERT_TRUE(kind->isEnabled());
        kind->setCurrentIndex(0); // 得意先
        Q_EMIT kind->activated(0);
        for (int key : { Qt::Key_F7, Qt::Key_F8 }) {
            SCOPED_TRACE(key);
            responder.Push(1);
            const int before = int(responder.Codes().count(QStringLiteral("1000N_GA_NO_INPUT")));
            press(kind, key);
            EXPECT_EQ(responder.Codes().count(QStringLiteral("1000N_GA_NO_INPUT")), before + 1);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->OutputMode(), 0);
        }
        stayed = true;
        press(kind, Qt::Key_Escape);
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
}

// A user without the print right: print, preview and PDF each stop with
// "D080E_PRINT_KENGEN", the dialog stays open and nothing is cut off.
TEST_F(D080WndTest, PrintingWithoutThePrintRightIsRefused)
{
    sql(QStringLiteral("UPDATE Visitor SET iVisitorNInt1 = 1"));
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    bool stayed = false;
    onPrintDialog([&](TD082DlgFrm *d) {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : d;
        for (int key : { Qt::Key_F12, Qt::Key_F7, Qt::Key_F8 }) {
            SCOPED_TRACE(key);
            responder.Push(1);
            const auto before = responder.Codes().count(QStringLiteral("D080E_PRINT_KENGEN"));
            press(focus, key);
            EXPECT_EQ(responder.Codes().count(QStringLiteral("D080E_PRINT_KENGEN")), before + 1);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->OutputMode(), 0);
        }
        stayed = true;
        press(focus, Qt::Key_Escape);
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(responder.Codes().contains(QStringLiteral("0000E_SELECT_PRINTER")));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
}

// An amount whose text is longer than its item's 12 digits shows the overflow
// mark; one of exactly 12 digits still shows as a number.
TEST_F(D080WndTest, AmountsLongerThanTheirItemShowTheOverflowMark)
{
    // 100001 brings in 10,000,000,000,000; 100002 opens with 999,999,999,999.
    sql(QStringLiteral("UPDATE SkySmkr SET mZnSkyYn = 10000000000000 WHERE iTkskEDPNo = 1"));
    sql(QStringLiteral("UPDATE Tksk SET mUrikkKjnDayZndk = 999999999999 WHERE iTkskEDPNo = 2"));
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    const QString mark(15, QLatin1Char('*'));
    struct Cell {
        int row, item;
        QString text;
    };
    const Cell cells[] = {
        { 0, 15001, mark }, // 10000000000000
        { 0, 99023, QStringLiteral("52,000") },
        { 0, 99024, mark }, // 9999999970000
        { 0, 15011, mark },
        { 0, 15024, mark }, // 9999999982457
        { 1, 15001, QStringLiteral("999,999,999,999") },
        { 1, 99023, QStringLiteral("999,999,999,999") },
        { 1, 99024, QStringLiteral("999,999,994,999") },
        { 1, 15024, mark }, // 1000000000205
        { 1, 99026, QStringLiteral("451") },
    };
    for (const Cell &c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " item " << c.item);
        EXPECT_EQ(wnd->ListText(c.row, c.item), c.text);
    }
    EXPECT_EQ(wnd->FooterText(99021), mark); // 10999999999999
    EXPECT_EQ(wnd->FooterText(99023), QStringLiteral("35,000"));
}

TEST_F(D080WndTest, CancelInTheProgressWindowStopsTheAggregation)
{
    TScriptedResponder responder;
    const int tablesBefore = scalar(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'Tmp%'"))
                                 .toInt();
    bool cancelled = false, closed = false;
    onDialog([&](TD081DlgFrm *d) {
        // Once the wait window shows, press its Cancel button.
        auto *watch = new QTimer;
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(w);
                if (!dialog || !dialog->isVisible() || !dialog->findChild<QProgressBar *>() || cancelled)
                    continue;
                cancelled = true;
                watch->stop();
                watch->deleteLater();
                QPushButton *button = dialog->findChild<QPushButton *>();
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        });
        watch->start(0);
        chooseGroup31(d);
        // The run stopped: the dialog is still open with its entries; Esc closes it.
        EXPECT_TRUE(d->isVisible());
        QWidget *group = control(d, 3, 1035, 1);
        focus(group);
        QTest::keyClick(group, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        closed = true;
    });
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, fdktest::kPatienceMs));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(responder.Codes().isEmpty() || !responder.Shown().isEmpty());
    ASSERT_FALSE(responder.Shown().isEmpty());
    EXPECT_EQ(responder.Shown().last().text, QStringLiteral("集計処理を中断しました。"));
    EXPECT_EQ(wnd->RowCount(), 0);
    EXPECT_TRUE(wnd->WorkTable().isEmpty());
    EXPECT_TRUE(wnd->Bar()->Get_Mask(8));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'Tmp%'"))
            .toInt(),
        tablesBefore);
}

TEST_F(D080WndTest, AdHocGroupSwitchesTheLayoutAndNothingToBillStaysOpen)
{
    TScriptedResponder responder;
    bool done = false;
    onDialog([&](TD081DlgFrm *d) {
        // Group 20 and back to ad hoc ("0 随時請求"): the range is enabled, the billing day not.
        QWidget *group = control(d, 3, 1035, 1);
        focus(group);
        QTest::keyClicks(group, QStringLiteral("2"));
        EXPECT_EQ(qobject_cast<QComboBox *>(group)->currentText(), QStringLiteral("20 20日締め"));
        QTest::keyClick(group, Qt::Key_Home);
        EXPECT_EQ(qobject_cast<QComboBox *>(group)->currentText(), QStringLiteral("0 随時請求"));
        bool enabled = false;
        d->Generator()->GetEnabled(3, 0, 2008, 1, enabled, -1);
        EXPECT_TRUE(enabled);
        d->Generator()->GetEnabled(3, 0, 15021, 1, enabled, -1);
        EXPECT_FALSE(enabled);
        // Customers with sales in the period, in a range with none: the notice, the dialog stays.
        d->Generator()->SetValue(3, 0, 50121, 1, -1, 3 * 10000);
        d->Generator()->SetText(3, 0, 2008, 1, -1, QStringLiteral("20240101"));
        d->Generator()->SetText(3, 0, 2008, 4, -1, QStringLiteral("20240131"));
        QTest::keyClick(group, Qt::Key_F12);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(responder.Codes().contains(QStringLiteral("1000N_NO_DATA")));
        d->Generator()->SetText(3, 0, 2008, 1, -1, QStringLiteral("20250101"));
        d->Generator()->SetText(3, 0, 2008, 4, -1, QStringLiteral("20250131"));
        QTest::keyClick(group, Qt::Key_F12);
        done = true;
    });
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && wnd->RowCount() == 1; }, fdktest::kPatienceMs));
    EXPECT_EQ(wnd->Layout(), 1);
    EXPECT_EQ(wnd->ListText(0, 1041), QStringLiteral("100006"));
    EXPECT_EQ(wnd->ListText(0, 99028), QStringLiteral("3,040"));
    EXPECT_EQ(wnd->FooterText(99026), QStringLiteral("3,040"));
    EXPECT_EQ(wnd->Bar()->Get_Text(3), QString());
    EXPECT_TRUE(wnd->Bar()->Get_Mask(3));
    EXPECT_TRUE(wnd->HeaderText(2008).contains(QLatin1String("2025/01/01")));
}

// A search that finds nothing empties the list behind the dialog in the
// layout of its conditions; the dialog stays open, and Esc leaves it so.
TEST_F(D080WndTest, ASearchThatFindsNothingEmptiesTheListBehindTheDialog)
{
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    int rowsBehind = -1, layoutBehind = -1;
    bool stayed = false;
    onDialog([&](TD081DlgFrm *d) {
        QWidget *group = control(d, 3, 1035, 1);
        focus(group);
        QTest::keyClicks(group, QStringLiteral("0"));
        // Customers with sales in the period, in a range with none.
        d->Generator()->SetValue(3, 0, 50121, 1, -1, 3 * 10000);
        d->Generator()->SetText(3, 0, 2008, 1, -1, QStringLiteral("20240101"));
        d->Generator()->SetText(3, 0, 2008, 4, -1, QStringLiteral("20240131"));
        QTest::keyClick(group, Qt::Key_F12);
        stayed = d->isVisible();
        rowsBehind = wnd->RowCount();
        layoutBehind = wnd->Layout();
        QTest::keyClick(group, Qt::Key_Escape);
    });
    wnd->F7_Proc();
    EXPECT_TRUE(responder.Codes().contains(QStringLiteral("1000N_NO_DATA")));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(rowsBehind, 0);
    EXPECT_EQ(layoutBehind, 1);
    EXPECT_EQ(wnd->RowCount(), 0);
    EXPECT_TRUE(wnd->WorkTable().isEmpty());
}

// Each total of the footer stands under its column of the list, in both layouts.
TEST_F(D080WndTest, FooterTotalsStandUnderTheirColumns)
{
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    struct Pair {
        int footer, list;
    };
    const auto check = [&](const QList<Pair> &pairs) {
        TTGrid *list = wnd->ListGrid();
        // The footer of the layout shown (each layout has its own).
        TTGrid *footer = nullptr;
        for (TTGrid *g : wnd->findChildren<TTGrid *>(QStringLiteral("FooterGrid")))
            if (g->isVisible())
                footer = g;
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(list, nullptr);
        const auto column = [](TTGrid *g, int item) {
            for (int c = 0; c < g->columnCount(); ++c)
                if (g->ColumnItem(c) == item)
                    return c;
            return -1;
        };
        // Left edge in the window's coordinates, and width, of a grid's column.
        const auto place = [&](TTGrid *g, int col) {
            const QPoint at = g->viewport()->mapTo(wnd, QPoint(g->columnViewportPosition(col), 0));
            return QPair<int, int>(at.x(), g->columnWidth(col));
        };
        for (const Pair &p : pairs) {
            SCOPED_TRACE(p.footer);
            const int f = column(footer, p.footer), l = column(list, p.list);
            ASSERT_GE(f, 0);
            ASSERT_GE(l, 0);
            EXPECT_EQ(place(footer, f), place(list, l));
        }
    };
    check({ { 99021, 15001 }, { 99022, 99023 }, { 99023, 15010 }, { 99024, 99024 }, { 99025, 99025 },
        { 99026, 99026 }, { 99027, 15011 }, { 99028, 15024 } });
    // Ad hoc: the same after the layout switch.
    bool done = false;
    onDialog([&](TD081DlgFrm *d) {
        QWidget *group = control(d, 3, 1035, 1);
        focus(group);
        QTest::keyClicks(group, QStringLiteral("0"));
        d->Generator()->SetText(3, 0, 2008, 1, -1, QStringLiteral("20250101"));
        d->Generator()->SetText(3, 0, 2008, 4, -1, QStringLiteral("20250131"));
        QTest::keyClick(group, Qt::Key_F12);
        done = true;
    });
    wnd->F7_Proc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && wnd->Layout() == 1; }, fdktest::kPatienceMs));
    check({ { 99021, 99023 }, { 99022, 99024 }, { 99023, 99025 }, { 99024, 99026 }, { 99025, 99027 },
        { 99026, 99028 }, { 99027, 99029 } });
}

// Without a saved print condition the invoice shows the company's first bank
// account (by its code), none when the company has none.
TEST_F(D080WndTest, InvoicesShowTheCompanysFirstBankAccountByDefault)
{
    struct Case {
        const char *name, *change;
        int account;
    };
    const Case cases[] = {
        { "two accounts", "", 1 },
        { "the second only", "DELETE FROM JshKouza WHERE iJshKouzaCd = 1", 2 },
        { "none", "DELETE FROM JshKouza", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.change)
            sql(QString::fromLatin1(c.change));
        ASSERT_NO_FATAL_FAILURE(openGroup31());
        TD080Prn *prn = wnd->Printer();
        ASSERT_NE(prn, nullptr);
        EXPECT_EQ(prn->PrintInfo().kouzaCd, c.account);
        delete wnd;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The keyboard is back in the list after the conditions dialog, whether it
// was confirmed or cancelled.
TEST_F(D080WndTest, TheListHasTheKeyboardAfterTheConditionsDialog)
{
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    // The activation of the window comes back through the window system.
    const auto listHasFocus = [&] { return QApplication::focusWidget() == wnd->ListGrid(); };
    EXPECT_TRUE(QTest::qWaitFor(listHasFocus, fdktest::kPatienceMs));
    bool cancelled = false;
    onDialog([&](TD081DlgFrm *d) {
        QWidget *group = control(d, 3, 1035, 1);
        focus(group);
        QTest::keyClick(group, Qt::Key_Escape);
        cancelled = true;
    });
    QTest::keyClick(wnd->ListGrid(), Qt::Key_F7);
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(wnd->ConditionsDialog(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(listHasFocus, fdktest::kPatienceMs));
    // The keys reach the list: Space takes the first row's mark off.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(wnd->Proc()->GetSelMark(0), 0);
}

TEST_F(D080WndTest, EraDatesWhenTheCompanyShowsThem)
{
    sql(QStringLiteral("UPDATE JshInfo SET iWarekiFlg = 1"));
    TCmpMgr::Release();
    TScriptedResponder responder;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    EXPECT_EQ(wnd->HeaderText(15021), QStringLiteral("令和07年01月31日"));
    EXPECT_EQ(wnd->ListText(0, 20010), QStringLiteral("令和07年02月28日"));
    EXPECT_EQ(wnd->ListText(0, 15023), QStringLiteral("令和06年12月31日"));
    TCmpMgr::Release();
}

// The code fields of the conditions dialog: reference buttons and Space open
// the reference window, a chosen record fills code and name; a typed staff
// code is taken by Tab and put back when the field is left otherwise; a
// range whose from is after its to loses the other end.
TEST_F(D080WndTest, ConditionsDialogCodeFieldsAndRanges)
{
    TScriptedResponder responder;
    bool done = false;
    onDialog([&](TD081DlgFrm *d) {
        TSurfaceGenerator *g = d->Generator();
        auto textOf = [&](long area, long item, long index) {
            QString t;
            g->GetText(area, 0, item, index, -1, t);
            return t.trimmed();
        };
        // Ad hoc: page 1's staff is enabled.
        QWidget *group = control(d, 3, 1035, 1);
        focus(group);
        QTest::keyClick(group, Qt::Key_Home);
        QWidget *staff = control(d, 3, 1009, 1);
        ASSERT_NE(staff, nullptr);
        focus(staff);
        QTest::keyClicks(staff, QStringLiteral("0002"));
        QTest::keyClick(staff, Qt::Key_Tab);
        EXPECT_EQ(textOf(3, 1010, 1), QStringLiteral("佐藤 花子"));
        // Typed, then left without a key: the confirmed code comes back.
        focus(staff);
        qobject_cast<QLineEdit *>(staff)->setText(QStringLiteral("0003"));
        focus(group);
        EXPECT_EQ(textOf(3, 1009, 1), QStringLiteral("0002"));
        EXPECT_EQ(textOf(3, 1010, 1), QStringLiteral("佐藤 花子"));

        // Page 2: Space on the customer from field opens the list; the first record is taken.
        g->SetText(1, 0, 99011, 1, -1, QStringLiteral("1"));
        QWidget *from = control(d, 4, 1041, 1);
        ASSERT_NE(from, nullptr);
        focus(from);
        QTest::keyClick(from, Qt::Key_Space);
        TRefKen1 *ref = d->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isVisible());
        EXPECT_EQ(ref->iRefKind, 6);
        ref->Choose(0);
        EXPECT_EQ(textOf(4, 1041, 1), QStringLiteral("100001"));
        EXPECT_EQ(textOf(4, 1042, 1), QStringLiteral("得意先1"));
        // The staff range takes a typed code with its name.
        QWidget *staffFrom = control(d, 4, 1009, 1);
        focus(staffFrom);
        QTest::keyClicks(staffFrom, QStringLiteral("0001"));
        QTest::keyClick(staffFrom, Qt::Key_Tab);
        EXPECT_EQ(textOf(4, 1010, 1), QStringLiteral("山田 太郎"));
        // A to before the from: typed in the to field and left by Tab, the
        // from of page 2 goes with its name; page 1's staff stays.
        const struct {
            long item, nameItem;
            const char *to;
        } reversed[] = { { 1041, 1042, "100000" }, { 1009, 1010, "0000" } };
        for (const auto &r : reversed) {
            SCOPED_TRACE(r.item);
            QWidget *to = control(d, 4, r.item, 5);
            focus(to);
            QTest::keyClicks(to, QString::fromLatin1(r.to));
            QTest::keyClick(to, Qt::Key_Tab);
            EXPECT_EQ(textOf(4, r.item, 5), QString::fromLatin1(r.to));
            EXPECT_EQ(textOf(4, r.item, 1), QString());
            EXPECT_EQ(textOf(4, r.nameItem, 1), QString());
        }
        EXPECT_EQ(textOf(3, 1009, 1), QStringLiteral("0002"));

        // The reference button of class 1; closed without a choice nothing changes.
        QWidget *button = control(d, 4, 1056, 2);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ref = d->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->iRefKind, 4);
        EXPECT_EQ(ref->iOption, 1056);
        ref->reject();
        EXPECT_EQ(textOf(4, 1056, 1), QString());
        QTest::mouseClick(button, Qt::LeftButton);
        d->RefWindow()->Choose(1);
        EXPECT_EQ(textOf(4, 1056, 1), QStringLiteral("0002"));
        EXPECT_EQ(textOf(4, 1059, 1), QStringLiteral("関西地区"));

        // Scheduled days: a from after the to empties the to.
        g->SetText(1, 0, 99011, 1, -1, QStringLiteral("0"));
        g->SetText(3, 0, 2008, 4, -1, QStringLiteral("20250131"));
        g->SetText(3, 0, 2008, 1, -1, QStringLiteral("20250201"));
        QWidget *day = control(d, 3, 2008, 1);
        focus(day);
        focus(group);
        EXPECT_EQ(textOf(3, 2008, 4), QStringLiteral("0"));
        d->ESC_Proc();
        done = true;
    });
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, fdktest::kPatienceMs));
}

} // namespace
