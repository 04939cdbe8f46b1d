// The label window driven by keys: the search dialog opens by itself and
// searches with F12 (slips or customers), Space and F3 mark rows, F8 prints
// labels for the marked rows to the PDF file the forms print to, read back
// as text with its positions (every marked row once, on its label of the
// sheet, the start position honoured), shipped flags and "発送処理" lines
// exactly for the printed slips, a start position beyond the sheet refused
// also for PDF, a label that cannot be filled stops the run, and the
// automatic run prints its task's labels and closes.
#include "LabelFixture.h"

#include "tests/support/ListKeys.h"
#include "tests/support/Patience.h"
#include "tests/support/PrintToFile.h"
#include "tests/support/TestApp.h"

#include "base/Cp932.h"
#include "daily/D070/D070wnd.h"
#include "daily/D070/D071dlg.h"
#include "daily/D070/D072dlg.h"
#include "daily/DailyWindows.h"
#include "platform/dialogs/TYC10DlgFrm.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

class D070WndTest : public LabelFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        LabelFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        TNameMgr::Release();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        m_pdf = m_dir.filePath(QStringLiteral("printer.pdf"));
        ASSERT_EQ(fdktest::PrintFormsToFile({ QStringLiteral("D070") }, m_pdf), 4)
            << "label sheet, two single labels, shipping form";
    }
    void TearDown() override
    {
        delete m_wnd.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMsgMgr::Release();
        TNameMgr::Release();
        TAutoTaskforFdk::Inst()->Reset();
        LabelFixture::TearDown();
    }

    // "D070AUTO" on a print task (search then print) of the slips of one
    // day; waits until the window has closed.
    void runPrintTask(int day)
    {
        StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
        task.Mode = 2;
        task.OutputKind = 2;
        task.FirstDay = task.LastDay = day;
        m_wnd = qobject_cast<TD070WndFrm *>(NewD070AutoWindow());
        ASSERT_TRUE(m_wnd);
        for (int i = 0; i < fdktest::kPatienceMs / 10 && m_wnd; ++i)
            QTest::qWait(10);
        EXPECT_FALSE(m_wnd) << "the window closes by itself";
    }

    // Runs `act` on a dialog of the window as soon as it is open.
    void onDialog(std::function<QWidget *(TD070WndFrm *)> get, std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, get, act] {
            QWidget *d = m_wnd ? get(m_wnd.data()) : nullptr;
            if (!d || !d->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            QApplication::setActiveWindow(d);
            act(d);
        });
        timer->start();
    }

    static void focus(QWidget *w)
    {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < fdktest::kPatienceMs / 5 && QApplication::focusWidget() != w; ++i)
            QTest::qWait(5);
    }

    static QWidget *ctrl(TScreenDlg *d, long group, long item, long index = 1)
    {
        QWidget *w = d->Ctrl(group, item, index);
        EXPECT_NE(w, nullptr) << item;
        return w;
    }

    // Opens the window; its search dialog searches January's slips of every
    // shipped state (kind 1) or every customer (kind 2, chosen with the keys).
    void openListed(int kind, int expected)
    {
        m_wnd = qobject_cast<TD070WndFrm *>(NewD070Window());
        ASSERT_TRUE(m_wnd);
        bool searched = false;
        onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->SearchDialog()); },
            [&searched, kind](QWidget *d) {
                auto *dlg = static_cast<TD071DlgFrm *>(d);
                TSurfaceGenerator *g = dlg->Generator();
                QWidget *kindBox = ctrl(dlg, TD071DlgFrm::kKind, 50091);
                focus(kindBox);
                if (kind == 2)
                    QTest::keyClick(kindBox, Qt::Key_End);
                QWidget *state = ctrl(dlg, TD071DlgFrm::kSlip, 50092);
                if (kind == 1) {
                    focus(state);
                    QTest::keyClick(state, Qt::Key_End);
                    EXPECT_EQ(qobject_cast<QComboBox *>(state)->currentText(), QStringLiteral("全て"));
                    (void)g->SetText(0, TD071DlgFrm::kSlip, 20002, 1, -1, QStringLiteral("20250101"));
                    (void)g->SetText(0, TD071DlgFrm::kSlip, 20002, 4, -1, QStringLiteral("20250131"));
                } else {
                    EXPECT_FALSE(state->isEnabled()) << "slip conditions are off for customers";
                }
                searched = true;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            });
        m_wnd->show();
        for (int i = 0; i < fdktest::kPatienceMs / 10 && (!searched || m_wnd->SearchDialog()); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(searched);
        ASSERT_EQ(m_wnd->RowCount(), expected);
        focus(m_wnd->ListGrid());
    }

    void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

    // F8, then in the print dialog: the form `form` chosen, `setup`
    // on the dialog, then `pressed`; waits for the run's end.
    void printWith(int form, int pressed, std::function<void(TD072DlgFrm *)> setup = {})
    {
        onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->PrintDialog()); },
            [form, pressed, setup](QWidget *d) {
                auto *dlg = static_cast<TD072DlgFrm *>(d);
                QWidget *forms = ctrl(dlg, TD072DlgFrm::kForm, 1175);
                focus(forms);
                qobject_cast<QComboBox *>(forms)->setCurrentIndex(form);
                EXPECT_EQ(qobject_cast<QComboBox *>(forms)->currentIndex(), form);
                if (setup)
                    setup(dlg);
                QTest::keyClick(
                    QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key(pressed));
            });
        key(Qt::Key_F8);
        for (int i = 0; i < fdktest::kPatienceMs / 10 && m_wnd && m_wnd->PrintHelper(); ++i)
            QTest::qWait(10);
    }

    // The words of the PDF with their page and position (points from the top left).
    struct Word {
        int page;
        double x, y;
        QString text;
    };
    QList<Word> pdfWords()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), m_pdf, QStringLiteral("-") });
        EXPECT_TRUE(p.waitForFinished(-1));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        QList<Word> out;
        int page = 0;
        static const QRegularExpression word(
            QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith(QLatin1String("<page"))) {
                ++page;
                continue;
            }
            out.append({ page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3) });
        }
        return out;
    }
    // The label (1 .. 12) of the A4 12-label sheet a point lies on.
    static int slotAt(double x, double y)
    {
        const double mm = 72.0 / 25.4;
        const int col = int((x / mm - 18.6) / 86.4), row = int((y / mm - 21.5) / 42.3);
        return col < 0 || col > 1 || row < 0 || row > 5 ? 0 : row * 2 + col + 1;
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    QPointer<TD070WndFrm> m_wnd;
};

TEST_F(D070WndTest, SlipsByKeysPrintedOnTheirLabelsAndOnlyTheyAreShipped)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScriptedResponder answers;
    openListed(1, 5);
    EXPECT_EQ(m_wnd->ListText(0, 20001), QStringLiteral("000021"));
    EXPECT_EQ(m_wnd->ListText(2, 2006), QStringLiteral("済"));
    EXPECT_EQ(m_wnd->ListText(0, 2006), QStringLiteral("未"));
    EXPECT_EQ(m_wnd->ListText(4, 2005), QStringLiteral("2025/01/15"));
    EXPECT_EQ(m_wnd->Proc()->GetCheckCount(), 5) << "every row found starts marked";
    // F3 clears, then rows 0, 1 and 4 marked with Space.
    key(Qt::Key_F3);
    EXPECT_TRUE(m_wnd->Bar()->Get_Mask(7)) << "nothing marked: F8 masked";
    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_EQ(m_wnd->Proc()->GetCheckCount(), 3);
    // Label sheet, start position 5.
    printWith(0, Qt::Key_F12, [](TD072DlgFrm *d) {
        QWidget *on = ctrl(d, TD072DlgFrm::kSheet, 70112, 0);
        focus(on);
        QTest::keyClick(on, Qt::Key_Space);
        QWidget *pos = ctrl(d, TD072DlgFrm::kSheet, 70113);
        focus(pos);
        QTest::keyClicks(pos, QStringLiteral("5"));
    });
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    EXPECT_EQ(m_wnd->LastShipped(), (QList<long> { 21, 22, 25 }));
    for (int slip : { 21, 22, 25 })
        EXPECT_EQ(shipped(slip), 1) << slip;
    EXPECT_EQ(shipped(24), 0) << "not marked";
    EXPECT_EQ(logTexts().size(), 3);
    EXPECT_EQ(logTexts().at(1), QStringLiteral("伝票番号：000022 伝票日付：2025/01/10 得意先名：みどり園芸"));
    // Each marked slip's customer once, on labels 5, 6 and 7 of page 1.
    QList<std::pair<QString, int>> seen;
    for (const Word &w : pdfWords())
        if (w.text.contains(QStringLiteral("山田商店")) || w.text.contains(QStringLiteral("みどり園芸"))
            || w.text.contains(QStringLiteral("北斗電機")))
            seen.append({ w.text, w.page * 100 + slotAt(w.x, w.y) });
    EXPECT_EQ(seen,
        (QList<std::pair<QString, int>> { { QStringLiteral("山田商店"), 105 },
            { QStringLiteral("みどり園芸"), 106 }, { QStringLiteral("山田商店"), 107 } }));
    // The list is read again, every row marked, and shows the shipped flags.
    EXPECT_EQ(m_wnd->ListText(1, 2006), QStringLiteral("済"));
    EXPECT_EQ(m_wnd->Proc()->GetCheckCount(), 5);
}

// Customers (mode 2) print on single labels; customers carry no slip, so no
// flag or log line changes.
TEST_F(D070WndTest, CustomersPrintOnSingleLabelsWithoutShippedFlags)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScriptedResponder answers;
    openListed(2, 2); // the customers that take labels: 000001 and A'01
    EXPECT_EQ(m_wnd->State(), 1) << "the customer layout";
    EXPECT_TRUE(m_wnd->Title().endsWith(QStringLiteral("（得意先）"))) << m_wnd->Title().toStdString();
    EXPECT_EQ(m_wnd->ListText(0, 13007), QStringLiteral("東京都千代田区神田須田町1-5"));
    printWith(1, Qt::Key_F12);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    QStringList names;
    QList<int> pages;
    for (const Word &w : pdfWords())
        if (w.text == QStringLiteral("山田商店") || w.text == QStringLiteral("北斗電機")
            || w.text == QStringLiteral("みどり園芸")) {
            names << w.text;
            pages << w.page;
        }
    EXPECT_EQ(names, (QStringList { "山田商店", "北斗電機" }));
    EXPECT_EQ(pages, (QList<int> { 1, 2 })) << "one label a page";
    for (int slip : { 21, 22, 24, 25 })
        EXPECT_EQ(shipped(slip), 0);
    EXPECT_TRUE(logTexts().isEmpty());
}

// Single labels print the addressee's customer code (it lies in the field
// group of the postal code's digits), on both single-label forms.
TEST_F(D070WndTest, SingleLabelsPrintTheCustomerCode)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScriptedResponder answers;
    openListed(1, 5);
    for (int form : { 1, 2 }) {
        SCOPED_TRACE(form);
        QFile::remove(m_pdf);
        printWith(form, Qt::Key_F12);
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
        QList<std::pair<int, QString>> codes;
        for (const Word &w : pdfWords()) {
            QString text = w.text;
            text.replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&#39;"), QLatin1String("'"));
            if (text == u"000001" || text == u"000002" || text == u"A'01")
                codes.append({ w.page, text });
        }
        EXPECT_EQ(codes,
            (QList<std::pair<int, QString>> {
                { 1, "000001" }, { 2, "000002" }, { 3, "000001" }, { 4, "A'01" }, { 5, "000001" } }));
        focus(m_wnd->ListGrid());
    }
}

// A start position beyond the labels of the sheet is refused before any
// output, PDF included; nothing is written.
TEST_F(D070WndTest, AStartPositionBeyondTheSheetIsRefusedAlsoForPdf)
{
    TScriptedResponder answers;
    openListed(1, 5);
    bool refused = false;
    printWith(0, Qt::Key_F8, [&refused, &answers](TD072DlgFrm *d) {
        QWidget *on = ctrl(d, TD072DlgFrm::kSheet, 70112, 0);
        focus(on);
        QTest::keyClick(on, Qt::Key_Space);
        QWidget *pos = ctrl(d, TD072DlgFrm::kSheet, 70113);
        focus(pos);
        QTest::keyClicks(pos, QStringLiteral("13"));
        QTest::keyClick(pos, Qt::Key_F8);
        refused = answers.Codes().contains(QStringLiteral("1000E_PRINTPOS_PAGEOVER"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_TRUE(refused) << answers.Codes().join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(m_pdf));
    EXPECT_TRUE(m_wnd->LastShipped().isEmpty());
}

// A label that cannot be filled (the customer of a listed slip was deleted
// by another user) stops the run with its message: nothing is printed and no
// slip is marked shipped.
TEST_F(D070WndTest, ALabelThatCannotBeFilledStopsTheRun)
{
    TScriptedResponder answers;
    openListed(1, 5);
    sql(QStringLiteral("DELETE FROM Tksk WHERE iTkskEDPNo = 2"));
    printWith(1, Qt::Key_F12);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("D070E_PAGE_FAILED")))
        << answers.Codes().join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(m_pdf));
    for (int slip : { 21, 22, 24, 25 })
        EXPECT_EQ(shipped(slip), 0) << slip;
    EXPECT_TRUE(logTexts().isEmpty());
}

// A slip another user deleted after the search gets no label and is named;
// the other marked slips print and only they are marked shipped.
TEST_F(D070WndTest, ASlipDeletedAfterTheSearchIsSkippedAndNamed)
{
    TScriptedResponder answers;
    openListed(1, 5);
    sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = 22"));
    sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = 22"));
    printWith(2, Qt::Key_F12);
    bool named = false;
    for (const TMsgShown &m : answers.Shown())
        if (m.code == u"D070W_ROWS_SKIPPED")
            named = m.params.join(QString()).contains(QStringLiteral("22"));
    EXPECT_TRUE(named) << answers.Codes().join(u',').toStdString();
    EXPECT_EQ(m_wnd->LastShipped(), (QList<long> { 21, 23, 24, 25 }));
    EXPECT_EQ(logTexts().size(), 4);
    EXPECT_TRUE(QFile::exists(m_pdf));
}

// Search dialog: a code that does not exist is named and nothing is
// searched; a search that finds nothing says so, empties the list behind
// the dialog and leaves the dialog open.
TEST_F(D070WndTest, SearchRefusesUnknownCodesAndReportsAnEmptyResult)
{
    TScriptedResponder answers;
    openListed(1, 5);
    QStringList seen;
    int rowsBehind = -1;
    onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->SearchDialog()); },
        [&](QWidget *d) {
            auto *dlg = static_cast<TD071DlgFrm *>(d);
            QWidget *code = ctrl(dlg, TD071DlgFrm::kCustomer, 1041);
            focus(code);
            QTest::keyClicks(code, QStringLiteral("999"));
            QTest::keyClick(code, Qt::Key_F12);
            seen = answers.Codes();
            QTest::keyClick(code, Qt::Key_Backspace);
            QTest::keyClick(code, Qt::Key_Backspace);
            QTest::keyClick(code, Qt::Key_Backspace);
            QWidget *from = ctrl(dlg, TD071DlgFrm::kSlip, 20001);
            focus(from);
            QTest::keyClicks(from, QStringLiteral("990"));
            QTest::keyClick(from, Qt::Key_F12); // nothing found: the dialog stays
            rowsBehind = m_wnd->RowCount();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    key(Qt::Key_F7);
    EXPECT_EQ(seen, (QStringList { "D070E_CODE_NOTFOUND" }));
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_NO_DATA")));
    EXPECT_EQ(rowsBehind, 0) << "the list behind the dialog is emptied";
    EXPECT_EQ(m_wnd->RowCount(), 0);
    EXPECT_TRUE(m_wnd->Bar()->Get_Mask(7));
    // The empty list offers no mark to tick.
    const QAbstractItemModel *rows = m_wnd->ListGrid()->model();
    for (int c = 0; c < rows->columnCount(); ++c)
        EXPECT_TRUE(rows->index(0, c).data(Qt::DecorationRole).isNull()) << "column " << c;
}

// The shipping form printed to PDF carries the company accounts the
// customer pays to, its own items and the slip's 送料 line.
TEST_F(D070WndTest, ShippingFormPdfCarriesAccountsOwnItemsAndCarriage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    sql(QStringLiteral("INSERT INTO JshKouza (iJshKouzaEDPNo, iJshKouzaCd, cKouzaNm, cKouzaNo) VALUES"
                       " (7, 91, 'みずほ本店', '1234567')"));
    sql(QStringLiteral(
        "UPDATE Tksk SET iJshKouzaEDPNo1 = 7, cDkjKmkNaiyou1 = '冷蔵品' WHERE iTkskEDPNo = 1"));
    sql(QStringLiteral(
        "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, iTaxRateKbCd,"
        " iTaxKb, mSry, mTnk, mKngk, cShhnNm) VALUES (21, 3, 6, 0, 4, 1, 1, 1880, 1880, '送料')"));
    TScriptedResponder answers;
    openListed(1, 5);
    printWith(3, Qt::Key_F12);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    QHash<int, QStringList> words;
    for (const Word &w : pdfWords())
        words[w.page] << w.text;
    ASSERT_EQ(words.size(), 5) << "one form a slip";
    for (const char *t : { "みずほ本店", "1234567", "冷蔵品", "1,880", "担当一", "商品21-2" })
        EXPECT_TRUE(words.value(1).contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(words.value(2).contains(QStringLiteral("みずほ本店"))) << "customer 2 names no account";
}

// The billing customer's conditions and the label-form condition, typed in
// the search dialog, select the slips; customers have no billing customer.
TEST_F(D070WndTest, BillingCustomerAndLabelFormConditionsSelect)
{
    sql(QStringLiteral("UPDATE UrgDnpy SET iSkyTkskEDPNo = 1 WHERE iUrgEDPNo = 22"));
    sql(QStringLiteral("UPDATE Tksk SET iShtTkhbnSeal = 700400 WHERE iTkskEDPNo = 3"));
    TScriptedResponder answers;
    openListed(1, 5);
    QString payerName;
    onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->SearchDialog()); },
        [&](QWidget *d) {
            auto *dlg = static_cast<TD071DlgFrm *>(d);
            QWidget *from = ctrl(dlg, TD071DlgFrm::kBilling, 1187, 1);
            focus(from);
            QTest::keyClicks(from, QStringLiteral("000001"));
            QWidget *to = ctrl(dlg, TD071DlgFrm::kBilling, 1187, 5);
            focus(to);
            (void)dlg->Generator()->GetText(0, TD071DlgFrm::kBilling, 1188, 1, -1, payerName);
            QTest::keyClicks(to, QStringLiteral("000001"));
            QTest::keyClick(to, Qt::Key_F12);
        });
    focus(m_wnd->ListGrid());
    key(Qt::Key_F7);
    EXPECT_EQ(payerName, QStringLiteral("山田商店")) << "the name shows when the code is left";
    ASSERT_EQ(m_wnd->RowCount(), 4) << answers.Codes().join(u',').toStdString();
    EXPECT_EQ(m_wnd->ListText(1, 20001), QStringLiteral("000022")) << "billed to customer 1";

    onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->SearchDialog()); },
        [&](QWidget *d) {
            auto *dlg = static_cast<TD071DlgFrm *>(d);
            for (long index : { 1, 5 })
                (void)dlg->Generator()->SetText(0, TD071DlgFrm::kBilling, 1187, index, -1, QString());
            auto *form = qobject_cast<QComboBox *>(ctrl(dlg, TD071DlgFrm::kCustomer, 1051));
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->itemText(0), QStringLiteral("指定なし"));
            focus(form);
            form->setCurrentIndex(form->findData(700400));
            QTest::keyClick(form, Qt::Key_F12);
        });
    focus(m_wnd->ListGrid());
    key(Qt::Key_F7);
    ASSERT_EQ(m_wnd->RowCount(), 1) << answers.Codes().join(u',').toStdString();
    EXPECT_EQ(m_wnd->ListText(0, 20001), QStringLiteral("000024"));

    bool billingOff = false;
    onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->SearchDialog()); },
        [&](QWidget *d) {
            auto *dlg = static_cast<TD071DlgFrm *>(d);
            QWidget *kindBox = ctrl(dlg, TD071DlgFrm::kKind, 50091);
            focus(kindBox);
            QTest::keyClick(kindBox, Qt::Key_End);
            billingOff = !ctrl(dlg, TD071DlgFrm::kBilling, 1187)->isEnabled();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    focus(m_wnd->ListGrid());
    key(Qt::Key_F7);
    EXPECT_TRUE(billingOff);
}

// Customers have no slip: the print dialog does not offer the marks for
// slips holding such a product.
TEST_F(D070WndTest, CustomersAreNotOfferedSlipOnlyMarks)
{
    TScriptedResponder answers;
    openListed(2, 2);
    QList<int> offered;
    printWith(3, Qt::Key_Escape, [&offered](TD072DlgFrm *d) {
        for (long item : { 70047, 70048 }) {
            auto *c = qobject_cast<QComboBox *>(ctrl(d, TD072DlgFrm::kMarks, item));
            ASSERT_NE(c, nullptr);
            offered << c->count() << c->findData(3);
        }
    });
    EXPECT_EQ(offered, (QList<int> { 2, -1, 2, -1 }));
}

// The print dialog's sender list follows the report and the addressee,
// chosen with the keys: "得意先" is offered only on the shipping form sent to
// the slip's ship-to; a sender "得意先" no longer offered becomes "印刷しない",
// any other sender stays.
TEST_F(D070WndTest, TheSenderListFollowsTheReportAndTheAddressee)
{
    struct SenderCase {
        const char *name;
        int form; // report chosen first (0 sheet, 1 and 2 single labels, 3 shipping form)
        int addressee; // 1 customer, 2 ship-to
        int sender; // 0 company, 2 customer, 3 none
        int changeForm; // -1: the report stays
        int changeAddressee; // 0: the addressee stays
        const char *shown;
        bool customerOffered;
    };
    // clang-format off
    const SenderCase cases[] = {
        { "shipping form to label sheet", 3, 2, 2, 0,  0, "印刷しない", false },
        { "shipping form to single label", 3, 2, 2, 2,  0, "印刷しない", false },
        { "the company stays", 3, 2, 0, 1,  0, "company", false },
        { "addressee becomes the customer", 3, 2, 2, -1, 1, "印刷しない", false },
        { "back to the shipping form", 1, 2, 3, 3,  0, "印刷しない", true },
    };
    // clang-format on
    TScriptedResponder answers;
    openListed(1, 5);
    StCMP company;
    ASSERT_EQ(TCmpMgr::Instance()->GetCmpData(company), 0);
    const QString companyName = (company.cKshNm1Jo + QLatin1Char(' ') + company.cKshNm1Ge).trimmed();
    for (const SenderCase &t : cases) {
        SCOPED_TRACE(t.name);
        QString shown;
        bool offered = true;
        onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->PrintDialog()); },
            [&](QWidget *d) {
                auto *dlg = static_cast<TD072DlgFrm *>(d);
                auto *forms = qobject_cast<QComboBox *>(ctrl(dlg, TD072DlgFrm::kForm, 1175));
                auto *to = qobject_cast<QComboBox *>(ctrl(dlg, TD072DlgFrm::kTo, 70043));
                auto *from = qobject_cast<QComboBox *>(ctrl(dlg, TD072DlgFrm::kFrom, 70044));
                ASSERT_TRUE(forms && to && from);
                fdktest::ChooseByKeys(forms, t.form);
                fdktest::ChooseByKeys(to, t.addressee - 1);
                fdktest::ChooseByKeys(from, from->findData(t.sender));
                if (t.changeForm >= 0)
                    fdktest::ChooseByKeys(forms, t.changeForm);
                if (t.changeAddressee)
                    fdktest::ChooseByKeys(to, t.changeAddressee - 1);
                shown = from->currentText();
                offered = from->findData(2) >= 0;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
        key(Qt::Key_F8);
        for (int i = 0; i < fdktest::kPatienceMs / 10 && m_wnd->PrintDialog(); ++i)
            QTest::qWait(10);
        EXPECT_EQ(shown, t.shown == std::string("company") ? companyName : QString::fromUtf8(t.shown));
        EXPECT_EQ(offered, t.customerOffered);
        focus(m_wnd->ListGrid());
    }
}

// F9 hands the marked slips or customers, in list order, to the linked
// output; F12 there writes their addressees to the offered file: CP932,
// CR LF, every field quoted (a quote doubled). A slip naming a ship-to goes
// to the ship-to.
TEST_F(D070WndTest, LinkedOutputWritesTheMarkedRowsAddresses)
{
    sql(QStringLiteral("UPDATE Tksk SET cTkskNm = ?, cShzkNm = '営業部' WHERE iTkskEDPNo = 3"),
        { QStringLiteral("北斗\"電機\"") });
    struct RenkeiCase {
        const char *name;
        int kind, rows;
        bool clearFirst; // F3, then Space on the first two rows
        const char *code;
        QList<long> ids;
        const char *file;
        const char *text;
    };
    // clang-format off
    const RenkeiCase cases[] = {
        { "slips", 1, 5, true, "D070-1", { 21, 22 }, "宛名_売上伝票_20250110.csv",
          "\"伝票番号\",\"伝票日付\",\"得意先コード\",\"得意先名\",\"宛先名\",\"郵便番号\",\"住所1\",\"住所2\","
          "\"部署名\",\"担当者名\",\"敬称\",\"電話番号\"\r\n"
          "\"000021\",\"2025/01/10\",\"000001\",\"山田商店\",\"山田商店 第二倉庫\",\"135-0061\","
          "\"東京都江東区豊洲5-1-1\",\"\",\"\",\"\",\"御中\",\"03-3531-0001\"\r\n"
          "\"000022\",\"2025/01/10\",\"000002\",\"みどり園芸\",\"みどり園芸\",\"101-0041\","
          "\"東京都武蔵野市吉祥寺本町2-3-4\",\"\",\"\",\"\",\"様\",\"03-0000-0002\"\r\n" },
        { "customers", 2, 2, false, "D070-2", { 1, 3 }, "宛名_得意先_20250110.csv",
          "\"得意先コード\",\"宛先名\",\"郵便番号\",\"住所1\",\"住所2\",\"部署名\",\"担当者名\",\"敬称\","
          "\"電話番号\"\r\n"
          "\"000001\",\"山田商店\",\"101-0041\",\"東京都千代田区神田須田町1-5\",\"山田ビル2F\",\"\",\"\","
          "\"様\",\"03-0000-0001\"\r\n"
          "\"A'01\",\"北斗\"\"電機\"\"\",\"101-0041\",\"大阪府大阪市北区梅田3-1-1\",\"北斗ビル10F\",\"営業部\","
          "\"\",\"様\",\"03-0000-0003\"\r\n" },
    };
    // clang-format on
    for (const RenkeiCase &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        openListed(c.kind, c.rows);
        if (c.clearFirst) {
            key(Qt::Key_F3);
            key(Qt::Key_Space);
            key(Qt::Key_Down);
            key(Qt::Key_Space);
        }
        QString code;
        QList<long> ids;
        QString first;
        onDialog([](TD070WndFrm *w) { return static_cast<QWidget *>(w->RenkeiDialog()); },
            [&](QWidget *d) {
                auto *dlg = static_cast<TYC10DlgFrm *>(d);
                code = dlg->Code();
                ids = dlg->Ids();
                first = dlg->RowGrid() ? dlg->RowGrid()->Get_CellText(0, 0) : QString();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            });
        key(Qt::Key_F9);
        EXPECT_EQ(code, QString::fromLatin1(c.code));
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(first, c.kind == 1 ? QStringLiteral("000021") : QStringLiteral("000001"));
        EXPECT_EQ(answers.Codes(), (QStringList { "YC10N_DONE" }));
        QFile written(m_dir.filePath(QString::fromUtf8(c.file)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << written.fileName().toStdString();
        bool ok = false;
        EXPECT_EQ(written.readAll(), cp932::encode(QString::fromUtf8(c.text), &ok));
        EXPECT_TRUE(ok);
        delete m_wnd.data();
    }
}

TEST_F(D070WndTest, TheAutomaticRunPrintsASavedConditionsLabelsAndCloses)
{
    TScriptedResponder answers;
    // A saved condition: single labels, mark shipped.
    {
        openListed(1, 5);
        printWith(1, Qt::Key_Escape, [](TD072DlgFrm *d) {
            QWidget *name = ctrl(d, TD072DlgFrm::kTop, 70053);
            focus(name);
            QTest::keyClicks(name, QStringLiteral("nifuda"));
            QTest::keyClick(name, Qt::Key_F3);
        });
        delete m_wnd.data();
    }
    ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn WHERE cDispID = 'D070'")).toInt(), 1);
    StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    task.PrintJknName = QStringLiteral("nifuda");
    task.ReportNo = 700200;
    ASSERT_NO_FATAL_FAILURE(runPrintTask(20250110));
    EXPECT_TRUE(QFile::exists(m_pdf));
    // Not shipped yet, slip date the task's day: 21, 22, 25.
    for (int slip : { 21, 22, 25 })
        EXPECT_EQ(shipped(slip), 1) << slip;
    EXPECT_EQ(shipped(24), 0);
    EXPECT_EQ(logTexts().size(), 3);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// An automatic run whose search finds nothing prints nothing, closes, and
// reports its task done (flag 1), telling batch printing it had nothing.
TEST_F(D070WndTest, AnAutomaticRunThatFindsNothingIsDone)
{
    TScriptedResponder answers;
    const StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    ASSERT_NO_FATAL_FAILURE(runPrintTask(20240101));
    EXPECT_FALSE(QFile::exists(m_pdf));
    EXPECT_EQ(task.ResultFlag, 1);
    EXPECT_TRUE(TAutoTaskforFdk::Inst()->IsNothingOutput());
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

} // namespace
