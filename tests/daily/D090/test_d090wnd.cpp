// The deposit window, driven headless through its real widgets: opened from
// the daily package's entry, a deposit of three payment kinds typed with
// keys and cell edits, its footer checked against hand-computed figures,
// saved, moved over, searched and deleted; a second window meets the other
// user's save; opened by another function for a sales slip, its save
// reconciles both slips; bad input gets its message; the billing cutoff
// counts the deposits typed here; the automatic run opens and closes; F8
// and the automatic run print to PDF, whose text is read back.

#include "base/Cp932.h"
#include "daily/D090/D090prn.h"
#include "daily/D090/D090proc.h"
#include "daily/D090/D090tori.h"
#include "daily/D090/D090wnd.h"
#include "daily/D090/D091dlg.h"
#include "daily/D090/D092dlg.h"
#include "daily/D090/D095dlg.h"
#include "daily/D090/D093dlg.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TKshkmEditer.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/dialogs/YA10Search.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TQcomConn.h"
#include "platform/managers/TExcMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"

#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/KeyInput.h"
#include "tests/support/Patience.h"
#include "tests/support/SlipWndFixture.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace
{

class D090WndTest : public SlipWndTest<TD090WndFrm>
{
protected:
    void SetUp() override
    {
        SlipWndTest<TD090WndFrm>::SetUp();
        if (HasFatalFailure())
            return;
        // Customer 000003: month-end billing, base day 2024-01-31 with
        // 50,000 owed, cut off on 2024-03-31 for 80,000; a deposit of 3,000
        // in the billed period and two of 7,000 after it.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iUrikkKjnDay = 20240131, mUrikkKjnDayZndk = 50000 "
                                        "WHERE iTkskEDPNo = 3")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, mKnkSkyYn, mZnSkyYn) "
                                        "VALUES (3, 20240331, 80000, 80000)")));
        for (const auto &[edp, day, amount] :
            { std::tuple { 901, 20240320, 3000 }, { 902, 20240405, 7000 }, { 903, 20240410, 7000 } })
            ASSERT_TRUE(exec(
                QStringLiteral("INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, "
                               "mTtlKngk) VALUES (?, ?, ?, 3, ?)"),
                { edp, QStringLiteral("F%1").arg(edp), day, amount }));
        m_fixtureDeposits = 3;
    }
    void TearDown() override
    {
        TArgMgr::Reset();
        SlipWndTest<TD090WndFrm>::TearDown();
    }

    TD090WndFrm *open() { return openCode(QStringLiteral("D090"), QStringLiteral("入金伝票入力")); }

    long deposits()
    {
        return scalar(QStringLiteral("SELECT count(*) FROM NyknDnpy")).toLongLong() - m_fixtureDeposits;
    }

    static QString money(const char *text)
    {
        return CConv::CommaStr(slipmath::value(QLatin1String(text)), 0);
    }

    // Cash 10,000, transfer 5,000 and a bill of 20,000 due 2024-07-31 from customer 000003.
    void typeThreeKinds(TD090WndFrm *w)
    {
        typeHead(w, 1115, QStringLiteral("3"));
        typeCell(w, 0, 21003, QStringLiteral("1"));
        typeCell(w, 0, 2026, QStringLiteral("10000"));
        typeCell(w, 1, 21003, QStringLiteral("3"));
        typeCell(w, 1, 2026, QStringLiteral("5000"));
        typeCell(w, 1, 21005, QStringLiteral("4月分"));
        typeCell(w, 2, 21003, QStringLiteral("4"));
        typeCell(w, 2, 2026, QStringLiteral("20000"));
        typeCell(w, 2, 21006, QStringLiteral("20240731"));
        typeCell(w, 2, 21007, QStringLiteral("TG-1"));
    }

    // The fixture's deposits are numbered from 901, above what the counter gives.
    qint64 lastDeposit()
    {
        return scalar(QStringLiteral("SELECT max(iNyknEDPNo) FROM NyknDnpy WHERE iNyknEDPNo < 900"))
            .toLongLong();
    }

    // The three kinds typed and saved by F2: the deposit's EDP number.
    qint64 saveThreeKinds(TD090WndFrm *w, const TScriptedResponder &answers)
    {
        typeThreeKinds(w);
        key(w, Qt::Key_F2);
        const qint64 saved = lastDeposit();
        EXPECT_GT(saved, 0) << answers.Codes().join(QLatin1Char(',')).toStdString();
        return saved;
    }

    // The window opened by another function for a new deposit (keys 2 to 4).
    TD090WndFrm *openFor(const QString &amount, const QString &customer, qint64 urg)
    {
        StARGINFO info;
        info.SetCode(QStringLiteral("D090"));
        info.SetKey(1, amount);
        info.SetKey(2, customer);
        info.SetKey(3, QString::number(urg));
        EXPECT_TRUE(TArgMgr().SetArgInfo(info));
        return open();
    }

    qint64 salesSlip(const QString &customer)
    {
        SlipDriver s;
        EXPECT_EQ(s.newSlip(), QString());
        EXPECT_EQ(s.setHead(1041, customer), QString());
        EXPECT_EQ(s.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("5")), QString());
        EXPECT_EQ(s.saveBoth(), QString());
        s.call(6, 50);
        return s.edp();
    }

    int mark(const char *table, const char *key, qint64 edp)
    {
        return scalar(QStringLiteral("SELECT iKshkmZumi FROM %1 WHERE %2 = ?")
                          .arg(QLatin1String(table), QLatin1String(key)),
            { edp })
            .toInt();
    }

    // The local folder (PDF files, local settings) in the test's own folder;
    // every deposit form prints on a printer that writes a file.
    void useLocalFolder()
    {
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.fdk")));
        TPrtHelper helper;
        QList<tagStREPORTINFO> forms;
        long count = 0;
        helper.GetReportsInfoList(QStringLiteral("D090"), count, forms, -1, 0);
        ASSERT_FALSE(forms.isEmpty());
        for (const tagStREPORTINFO &r : std::as_const(forms)) {
            helper.SetPrinterForForm(r.lYoshikiNo, QStringLiteral("PDF"));
            helper.SetPrintFileForForm(r.lYoshikiNo, m_dir.filePath(QStringLiteral("printer.pdf")));
        }
    }

    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
        if (!p.waitForFinished(-1))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static QWidget *dlgCtrl(TD093DlgFrm *d, long section, long item, long index)
    {
        QWidget *c = nullptr;
        long col = 0;
        return d->Generator() && d->Generator()->GetCtrlObject(0, section, item, index, c, col) == 0
            ? c
            : nullptr;
    }

    // F8 as a key, then in D093 inDialog, and PDF (F8 of the dialog) into file.
    void f8ToPdf(TD090WndFrm *w, const QString &file, const std::function<void(TD093DlgFrm *)> &inDialog)
    {
        int shown = 0;
        std::function<void(int)> onDialog = [&](int tries) {
            QTimer::singleShot(tries > 0 ? 10 : 0, w, [&, tries] {
                TD093DlgFrm *d = w->PrintDialog();
                if ((!d || !d->isVisible() || !d->Generator()) && tries < 300) {
                    onDialog(tries + 1);
                    return;
                }
                ASSERT_NE(d, nullptr);
                ++shown;
                inDialog(d);
                QTimer::singleShot(0, d, [d, file] {
                    TYC33DlgFrm *o = d->PdfOptions();
                    ASSERT_NE(o, nullptr);
                    o->FileEdit()->setText(file);
                    if (o->Accept())
                        o->accept();
                });
                d->ExportPdf();
                if (d->isVisible())
                    d->close();
            });
        };
        onDialog(0);
        key(w, Qt::Key_F8);
        EXPECT_EQ(shown, 1);
    }

    // Runs the started job and lets its end arrive: the modal state ends with it.
    static void finishRun(TD090WndFrm *w)
    {
        ASSERT_NE(w->PrintHelper(), nullptr) << "the run started";
        w->PrintHelper()->RunPendingJob();
        for (int i = 0; i < fdktest::kPatienceMs / 5 && w->PrintHelper(); ++i)
            QTest::qWait(5);
        EXPECT_EQ(w->PrintHelper(), nullptr) << "the run ended";
    }

    QString number(qint64 edp)
    {
        return scalar(QStringLiteral("SELECT cNyknDnpyNo FROM NyknDnpy WHERE iNyknEDPNo = ?"), { edp })
            .toString()
            .trimmed();
    }

    int m_fixtureDeposits = 0;
    QTemporaryDir m_dir;
};

TEST_F(D090WndTest, OpensFromTheMenuOnANewDeposit)
{
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_EQ(head(w, 21002).trimmed(), QStringLiteral("20240415"));
    EXPECT_FALSE(head(w, 21001).trimmed().isEmpty()); // the number offered
    EXPECT_TRUE(w->Bar()->Get_Mask(1)); // no customer yet: F2 masked
    EXPECT_FALSE(w->Bar()->Get_Mask(7)); // F8 prints (the selection, on a new deposit)
    EXPECT_FALSE(w->Bar()->Get_Mask(22)); // Shift+F11: function settings
    // No customer yet: every footer figure shows 0, none is left blank.
    for (int item : { 21049, 21050, 13022, 2022 })
        EXPECT_EQ(foot(w, item), QStringLiteral("0")) << item;
}

// Footer for the typed 35,000 on 2024-04-15, by hand:
//   last billed  80,000
//   deposits     7,000 + 7,000 + 35,000 = 49,000 (the two equal deposits both count)
//   balance      50,000 - (3,000 + 7,000 + 7,000) - 35,000 = -2,000
TEST_F(D090WndTest, ThreePaymentKindsFootAsComputedByHandAndSave)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeKinds(w);
    EXPECT_EQ(head(w, 1116), QStringLiteral("株式会社北斗電機"));
    EXPECT_EQ(cell(w, 2, 21006), QStringLiteral("20240731"));
    EXPECT_EQ(foot(w, 2022), money("35000"));
    EXPECT_EQ(foot(w, 21049), money("80000"));
    EXPECT_EQ(foot(w, 21050), money("49000"));
    EXPECT_EQ(foot(w, 13022), money("-2000"));
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_FALSE(w->Bar()->Get_Mask(1));

    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 edp = lastDeposit();
    EXPECT_EQ(
        slipmath::value(
            scalar(QStringLiteral("SELECT mTtlKngk FROM NyknDnpy WHERE iNyknEDPNo = ?"), { edp }).toString()),
        slipmath::value(QStringLiteral("35000")));
    for (const auto &[no, kind] : { std::pair { 1, 1 }, { 2, 3 }, { 3, 4 } })
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT iNyknMsKb FROM NyknDnpyMs WHERE iNyknEDPNo = ? AND iNyknMsNo = ?"),
                { edp, no })
                .toInt(),
            kind);
    EXPECT_FALSE(seam(w).slip.Modified());

    // Shown again: the stored deposit's figures leave its stored total out once.
    ASSERT_EQ(w->MovePos(long(edp)), 1);
    EXPECT_EQ(foot(w, 21050), money("49000"));
    EXPECT_EQ(foot(w, 13022), money("-2000"));
}

TEST_F(D090WndTest, NavigateSearchChangeAndDelete)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeKinds(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 saved = lastDeposit();

    // Previous from the new deposit: the saved one, then the fixture's in date order.
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_EQ(cell(w, 2, 21007), QStringLiteral("TG-1"));
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(seam(w).slip.Edp(), 903);
    ASSERT_EQ(w->MoveNext(), 1);
    EXPECT_EQ(seam(w).slip.Edp(), saved);

    // Change an amount and save: stored, the footer follows.
    typeCell(w, 0, 2026, QStringLiteral("12000"));
    EXPECT_EQ(foot(w, 2022), money("37000"));
    key(w, Qt::Key_F2);
    EXPECT_EQ(slipmath::value(
                  scalar(QStringLiteral("SELECT mTtlKngk FROM NyknDnpy WHERE iNyknEDPNo = ?"), { saved })
                      .toString()),
        slipmath::value(QStringLiteral("37000")));

    // F7 searches deposits and the window moves within what it found.
    expectSearchByF7(w, saved, 3, QStringLiteral("D090"), answers);

    // Delete: asked, answered Yes, gone with its lines.
    ASSERT_EQ(w->MovePos(long(saved)), 1);
    answers.Push(6);
    key(w, Qt::Key_F4);
    EXPECT_EQ(deposits(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM NyknDnpyMs WHERE iNyknEDPNo = ?"), { saved }).toInt(), 0);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_CONFIRM_DELETE_DATA")));
}

TEST_F(D090WndTest, SecondWindowGetsTheOtherUserMessage)
{
    TScriptedResponder answers;
    addSecondUser();
    TD090WndFrm *a = open();
    ASSERT_NE(a, nullptr);
    typeThreeKinds(a);
    key(a, Qt::Key_F2);
    const qint64 saved = lastDeposit();
    ASSERT_EQ(a->MovePos(long(saved)), 1);
    TD090WndFrm *b = open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->MovePos(long(saved)), 1);

    // The amount of the first line: 4,000 by the other user, 6,000 stale.
    expectTheOtherUsersSaveStands(a, b, answers,
        QStringLiteral("SELECT mKngk FROM NyknDnpyMs WHERE iNyknEDPNo = %1 AND iNyknMsNo = 1").arg(saved),
        2026, QStringLiteral("4000"), QStringLiteral("6000"));
    EXPECT_EQ(slipmath::value(line(a, 0, 2026)), slipmath::value(QStringLiteral("4000")));
}

// Opened by another function for a sales slip: a new deposit preset with
// the customer and the amount; its save marks the sales slip and the
// deposit reconciled, both checked in the tables; deleting the deposit
// takes the sales slip's mark off again.
TEST_F(D090WndTest, ReconcilesTheSalesSlipItWasOpenedFor)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iKshkmKb = 1")));
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    TD090WndFrm *w = openFor(QStringLiteral("8800"), QStringLiteral("000003"), urg);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ArgUrgEdpNo(), urg);
    EXPECT_EQ(head(w, 1115).trimmed(), QStringLiteral("000003"));
    EXPECT_EQ(line(w, 0, 21003).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(slipmath::value(line(w, 0, 2026)), slipmath::value(QStringLiteral("8800")));
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 0);

    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 nykn = lastDeposit();
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 1);
    EXPECT_EQ(mark("NyknDnpy", "iNyknEDPNo", nykn), 1);
    EXPECT_EQ(w->ArgUrgEdpNo(), -1);
    ASSERT_EQ(w->MovePos(long(nykn)), 1);
    QString status;
    (void)w->Generator()->GetText(5, 0, 2012, 1, 0, status);
    EXPECT_EQ(status, QStringLiteral("消込済"));

    // Deleted with F4: the sales slip it paid is unmarked with it; a new
    // deposit for it reconciles it again.
    answers.Push(6);
    key(w, Qt::Key_F4);
    EXPECT_EQ(deposits(), 0) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 0);
    TArgMgr::Reset();
    TD090WndFrm *again = openFor(QStringLiteral("8800"), QStringLiteral("000003"), urg);
    ASSERT_NE(again, nullptr);
    key(again, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 1);
}

// The own company does not reconcile on deposits: the deposit opened for a
// sales slip is saved unreconciled, and the operator is told why.
TEST_F(D090WndTest, ACompanyThatDoesNotReconcileSaysSoOnTheSave)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iKshkmKb = 0")));
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    TD090WndFrm *w = openFor(QStringLiteral("8800"), QStringLiteral("000003"), urg);
    ASSERT_NE(w, nullptr);
    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 0);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D090N_KSHKM_OFF") });
}

// The window opened for a sales slip, then another slip chosen (新規 from
// the window's menu, or the previous slip and back to a new one): the
// request is dropped, and a deposit typed by hand for the same customer
// pays nothing of that sales slip.
TEST_F(D090WndTest, LeavingThePresetDepositDropsTheReconciliation)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iKshkmKb = 1")));
    struct Case {
        const char *name;
        std::function<void(TD090WndFrm *)> leave;
    };
    const auto popup = [](TD090WndFrm *w, const char *name) {
        std::unique_ptr<QMenu> menu(w->BuildPopup(1, w));
        auto *a = menu->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
    };
    // clang-format off
    const Case cases[] = {
        {"新規", [&](TD090WndFrm *w) { popup(w, "New2"); }},
        {"previous slip, then next to a new one", [&](TD090WndFrm *w) {
             popup(w, "BeforDnpy2");
             EXPECT_FALSE(seam(w).slip.IsNew());
             popup(w, "NextDnpy2");
             popup(w, "NextDnpy2");
             popup(w, "NextDnpy2"); }},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        answers.Push(6); // drop the preset deposit
        const qint64 urg = salesSlip(QStringLiteral("000003"));
        const long made = deposits();
        TD090WndFrm *w = openFor(QStringLiteral("1000"), QStringLiteral("000003"), urg);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->ArgUrgEdpNo(), urg);
        c.leave(w);
        EXPECT_TRUE(seam(w).slip.IsNew());
        EXPECT_EQ(w->ArgUrgEdpNo(), -1);
        typeHead(w, 1115, QStringLiteral("3"));
        typeCell(w, 0, 21003, QStringLiteral("1"));
        typeCell(w, 0, 2026, QStringLiteral("1000"));
        key(w, Qt::Key_F2);
        ASSERT_EQ(deposits(), made + 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 0);
        EXPECT_EQ(mark("NyknDnpy", "iNyknEDPNo", lastDeposit()), 0);
        seam(w).slip.SetModified(false);
        w->close();
        QApplication::processEvents();
        TArgMgr::Reset();
    }
}

// A reconciled deposit given a new number becomes a new deposit with its
// lines but without the reconciliation marks.
TEST_F(D090WndTest, ANewNumberDropsTheReconciliationMarks)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeKinds(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 saved = lastDeposit();
    TKshkmEditer editor;
    QString err;
    ASSERT_TRUE(editor.SetKshkm(2, 1, QString::number(saved), QString(), err)) << err.toStdString();
    ASSERT_EQ(w->MovePos(long(saved)), 1);
    EXPECT_EQ(line(w, 1, 2012).trimmed(), QStringLiteral("1"));
    answers.Push(6);
    typeHead(w, 21001, QStringLiteral("N-0100"));
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_CONFIRM_COPY_NEW_DATA")));
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_EQ(line(w, 1, 2026).trimmed(), QStringLiteral("5000"));
    EXPECT_EQ(line(w, 1, 2012).trimmed(), QString());
    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 2) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT max(m.iKshkmZumi) FROM NyknDnpyMs m JOIN NyknDnpy h ON h.iNyknEDPNo = "
                              "m.iNyknEDPNo WHERE h.cNyknDnpyNo = 'N-0100'"))
            .toInt(),
        0);
    EXPECT_EQ(mark("NyknDnpy", "iNyknEDPNo", saved), 1);
}

// A request the save cannot carry out: its message, nothing written, no
// mark; the next F2 saves the deposit unreconciled. A deposit whose
// customer was changed from the requested one is saved unreconciled at once.
TEST_F(D090WndTest, ReconciliationThatCannotBeMade)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iKshkmKb = 1")));
    struct Case {
        const char *name;
        std::function<qint64()> sales;
        const char *requested; // the customer of the request
        const char *typed; // a customer typed over it, or null
        const char *message; // null: saved at once, unreconciled
    };
    const auto ofCustomer3 = [this] { return salesSlip(QStringLiteral("000003")); };
    // clang-format off
    const Case cases[] = {
        {"no such sales slip", [] { return qint64(4242); }, "000003", nullptr, "D090E_KSHKM_NOURG"},
        {"reconciled by another user",
         [this] {
             const qint64 u = salesSlip(QStringLiteral("000003"));
             EXPECT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iKshkmZumi = 1 WHERE iUrgEDPNo = ?"), { u }));
             return u; },
         "000003", nullptr, "D090E_KSHKM_ZUMI"},
        {"sales slip of another customer", ofCustomer3, "000005", nullptr, "D090E_KSHKM_TKSK"},
        {"customer changed from the request", ofCustomer3, "000003", "5", nullptr},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        const qint64 urg = c.sales();
        const int before = scalar(QStringLiteral("SELECT coalesce(sum(iKshkmZumi), 0) FROM UrgDnpy")).toInt();
        const long made = deposits();
        TD090WndFrm *w = openFor(QStringLiteral("1000"), QString::fromLatin1(c.requested), urg);
        ASSERT_NE(w, nullptr);
        if (c.typed)
            typeHead(w, 1115, QString::fromLatin1(c.typed));
        key(w, Qt::Key_F2);
        if (c.message) {
            EXPECT_TRUE(answers.Codes().contains(QLatin1String(c.message)))
                << answers.Codes().join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(deposits(), made);
            EXPECT_TRUE(seam(w).slip.Modified());
            w->ErrFocus(); // the focus move the message leaves pending
            key(w, Qt::Key_F2);
        }
        EXPECT_EQ(deposits(), made + 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(mark("NyknDnpy", "iNyknEDPNo", lastDeposit()), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT coalesce(sum(iKshkmZumi), 0) FROM UrgDnpy")).toInt(), before);
        seam(w).slip.SetModified(false);
        w->close();
        QApplication::processEvents();
        TArgMgr::Reset();
    }
}

// The sales slip's kind cannot be read: the save stops with the read's
// message and writes nothing; once it can be read again, the save
// reconciles as asked.
TEST_F(D090WndTest, AFailedReadOfTheSalesSlipStopsTheSave)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iKshkmKb = 1")));
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    TD090WndFrm *w = openFor(QStringLiteral("500"), QStringLiteral("000003"), urg);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE UrgDnpy RENAME TO UrgDnpyAway")));
    key(w, Qt::Key_F2);
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE UrgDnpyAway RENAME TO UrgDnpy")));
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("SQLEXCEPT")))
        << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(deposits(), 0);
    EXPECT_EQ(w->ArgUrgEdpNo(), urg);
    w->ErrFocus();
    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", urg), 1);
    EXPECT_EQ(mark("NyknDnpy", "iNyknEDPNo", lastDeposit()), 1);
}

// Bad input typed into the window: each gets its message and nothing is
// saved. (Over-long texts stop at the cells' byte limits; the business
// object's own refusal of them is tested with it.)
TEST_F(D090WndTest, BadInputGetsItsMessageAndNothingIsSaved)
{
    struct Case {
        const char *name;
        std::function<void(TD090WndFrm *)> type;
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {"bill due date not a date", [](TD090WndFrm *w) {
             typeCell(w, 0, 21003, QStringLiteral("4"));
             typeCell(w, 0, 21006, QStringLiteral("20241301")); }, "Z304E_DATE_INVALID"},
        {"amount beyond its digits", [](TD090WndFrm *w) {
             typeCell(w, 0, 2026, QStringLiteral("1000000000000"));
             key(w, Qt::Key_F2); }, "Z304E_OVERFLOW"},
        {"bill without its due date", [](TD090WndFrm *w) {
             typeCell(w, 0, 21003, QStringLiteral("4"));
             key(w, Qt::Key_F2); }, "Z304E_TGTKJT_REQUIRED"},
        {"a transfer of no amount names the amount", [](TD090WndFrm *w) {
             typeCell(w, 0, 21003, QStringLiteral("3"));
             typeCell(w, 0, 2026, QStringLiteral("0"));
             key(w, Qt::Key_F2); }, "Z304E_KNGK_REQUIRED"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        TD090WndFrm *w = open();
        ASSERT_NE(w, nullptr);
        typeHead(w, 1115, QStringLiteral("3"));
        typeCell(w, 0, 21003, QStringLiteral("1"));
        typeCell(w, 0, 2026, QStringLiteral("1000"));
        c.type(w);
        EXPECT_TRUE(answers.Codes().contains(QLatin1String(c.message)))
            << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(deposits(), 0);
        seam(w).slip.SetModified(false);
        w->close();
        QApplication::processEvents();
    }
}

// A deposit dated years ahead (a mistyped year) is asked for before it is
// saved, as every slip kind asks: No keeps it unsaved, Yes saves it.
TEST_F(D090WndTest, ADateYearsAheadIsAskedForBeforeTheSave)
{
    const QDate ahead = QDate::currentDate().addYears(3);
    for (const int answer : { 7, 6 }) {
        SCOPED_TRACE(answer);
        TScriptedResponder answers({ answer });
        TD090WndFrm *w = open();
        ASSERT_NE(w, nullptr);
        typeHead(w, 21002, ahead.toString(QStringLiteral("yyyyMMdd")));
        ASSERT_EQ(head(w, 21002).trimmed(), ahead.toString(QStringLiteral("yyyyMMdd")));
        typeHead(w, 1115, QStringLiteral("3"));
        typeCell(w, 0, 21003, QStringLiteral("3"));
        typeCell(w, 0, 2026, QStringLiteral("1000"));
        key(w, Qt::Key_F2);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("Z304W_DATE_FUTURE") });
        EXPECT_EQ(deposits(), answer == 6 ? 1 : 0);
        seam(w).slip.SetModified(false);
        w->close();
        QApplication::processEvents();
    }
}

// An unknown customer code left by a key opens the customer list with it,
// and the slip keeps the customer it had.
TEST_F(D090WndTest, AnUnknownCustomerCodeOpensTheList)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1115, QStringLiteral("3"));
    typeHead(w, 1115, QStringLiteral("999999"));
    EXPECT_EQ(head(w, 1115).trimmed(), QStringLiteral("000003"));
    EXPECT_NE(w->RefForm1(), nullptr);
    if (w->RefForm1())
        w->RefForm1()->close();
    QApplication::processEvents();
}

// The billing cutoff of 2024-04-30 over the deposits typed here: previous
// billed 80,000 (brought in), minus the deposits of the period (7,000 +
// 7,000 + the typed 35,000), plus the sales and their tax.
TEST_F(D090WndTest, BillingCutoffCountsTheTypedDeposits)
{
    TScriptedResponder answers;
    const qint64 urg = salesSlip(QStringLiteral("000003"));
    const QString sales
        = scalar(QStringLiteral("SELECT mTtlKngk FROM UrgDnpy WHERE iUrgEDPNo = ?"), { urg }).toString();
    // Five pens at 120 with 10 % added tax per line: 600 + 60.
    EXPECT_EQ(slipmath::value(sales), slipmath::value(QStringLiteral("660")));
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeKinds(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(deposits(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(RunCutoff(QStringLiteral("000003"), 20240430), QString());
    // 80,000 - 49,000 + 600 + 60 = 31,660
    EXPECT_EQ(slipmath::value(scalar(QStringLiteral("SELECT mKnkSkyYn FROM SkySmkr WHERE iTkskEDPNo = 3 AND "
                                                    "iSkyshHkkDay = 20240430"))
                                  .toString()),
        slipmath::value(QStringLiteral("31660")));
    EXPECT_EQ(slipmath::value(scalar(QStringLiteral("SELECT mKnkNyknYn FROM SkySmkr WHERE iTkskEDPNo = 3 AND "
                                                    "iSkyshHkkDay = 20240430"))
                                  .toString()),
        slipmath::value(QStringLiteral("49000")));
}

// "D090AUTO": the automatic run of the window base, hidden; a search the
// operator declines marks the task done; the window closes itself.
TEST_F(D090WndTest, AutomaticRunSearchesAndCloses)
{
    struct Case {
        int mode;
        int searchAnswer;
        QStringList dialogs;
        bool done;
    };
    const Case cases[] = {
        { 0, 0, {}, false },
        { 2, 7, { "TYA10DlgFrm" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(runAutoTask(QStringLiteral("D090AUTO"), c.mode, c.searchAnswer), c.dialogs);
        EXPECT_EQ(TAutoTaskforFdk::Inst()->IsOutputDone(), c.done);
    }
    TAutoTaskforFdk::Inst()->Reset();
}

// F8 on the deposit shown: D093 opens on it, the list form goes to PDF; the
// text holds the deposit's number, customer and amounts. Without "the shown
// deposit only" every deposit of the window's selection is printed.
TEST_F(D090WndTest, F8PrintsTheShownDepositOrTheSelectionToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    useLocalFolder();
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 first = saveThreeKinds(w, answers);
    ASSERT_GT(first, 0);
    ASSERT_EQ(w->MoveNew(), 1);
    typeHead(w, 1115, QStringLiteral("3"));
    typeCell(w, 0, 21003, QStringLiteral("1"));
    typeCell(w, 0, 2026, QStringLiteral("4321"));
    key(w, Qt::Key_F2);
    const qint64 second = lastDeposit();
    ASSERT_NE(second, first);
    ASSERT_EQ(w->MovePos(long(first)), 1);
    ASSERT_FALSE(w->Bar()->Get_Mask(7));
    ASSERT_NE(w->Printer(), nullptr);

    struct Case {
        bool shownOnly;
        bool secondPrinted;
    };
    for (const Case &c : { Case { true, false }, Case { false, true } }) {
        SCOPED_TRACE(c.shownOnly);
        const QString file = m_dir.filePath(QStringLiteral("deposit%1.pdf").arg(int(c.shownOnly)));
        f8ToPdf(w, file, [&](TD093DlgFrm *d) {
            auto *forms = qobject_cast<QComboBox *>(dlgCtrl(d, 2, 1175, 1));
            ASSERT_NE(forms, nullptr);
            // The operator picks the list form.
            for (int i = 0; i < forms->count() && w->Printer()->ReportInfo().cYoshikiCd != "D090A00"; ++i) {
                forms->setCurrentIndex(i);
                Q_EMIT forms->activated(i);
            }
            ASSERT_EQ(w->Printer()->ReportInfo().cYoshikiCd, QStringLiteral("D090A00"));
            auto *shown = qobject_cast<QAbstractButton *>(dlgCtrl(d, 1, 20103, 0));
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isChecked()) << "F8 starts on the deposit shown";
            shown->setChecked(c.shownOnly);
        });
        finishRun(w);
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(number(first))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("株式会社北斗電機"))) << text.toStdString();
        for (const char *amount : { "10,000", "5,000", "20,000", "35,000" })
            EXPECT_TRUE(text.contains(QLatin1String(amount))) << amount;
        EXPECT_EQ(text.contains(number(second)), c.secondPrinted);
        EXPECT_EQ(text.contains(QStringLiteral("4,321")), c.secondPrinted);
    }
    EXPECT_FALSE(answers.Codes().contains(QStringLiteral("1000E_PRINT_KENGEN")));
}

// A start the print object refuses (the shown deposit has no lines for the
// list form) says why and ends the run: nothing is left started, and the
// next F8 opens the dialog again.
TEST_F(D090WndTest, ARefusedPrintStartIsReportedAndEndsTheRun)
{
    useLocalFolder();
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->MovePos(901), 1);
    const QString file = m_dir.filePath(QStringLiteral("refused.pdf"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const qsizetype asked = answers.Codes().size();
        f8ToPdf(w, file, [&](TD093DlgFrm *d) {
            auto *forms = qobject_cast<QComboBox *>(dlgCtrl(d, 2, 1175, 1));
            ASSERT_NE(forms, nullptr);
            for (int i = 0; i < forms->count() && w->Printer()->ReportInfo().cYoshikiCd != "D090A00"; ++i) {
                forms->setCurrentIndex(i);
                Q_EMIT forms->activated(i);
            }
        });
        EXPECT_TRUE(answers.Codes().mid(asked).contains(QStringLiteral("1000N_PRINT_DATA_NOTHING")))
            << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(w->PrintHelper(), nullptr) << "nothing left started";
        EXPECT_EQ(w->PrintDialog(), nullptr);
        EXPECT_FALSE(QFile::exists(file));
    }
}

// F8 on a changed stored deposit, the offer to save first answered No: the
// stored deposit is read again (the change is dropped) and the print dialog
// opens on it.
TEST_F(D090WndTest, F8AnsweredNoOnAChangedStoredDepositPrintsItAsStored)
{
    useLocalFolder();
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 saved = saveThreeKinds(w, answers);
    ASSERT_GT(saved, 0);
    ASSERT_EQ(w->MovePos(long(saved)), 1);
    typeCell(w, 0, 2026, QStringLiteral("12345"));
    ASSERT_TRUE(seam(w).slip.Modified());
    answers.Clear();
    answers.Push(7);
    int shown = 0;
    std::function<void(int)> onDialog = [&](int tries) {
        QTimer::singleShot(tries > 0 ? 10 : 0, w, [&, tries] {
            TD093DlgFrm *d = w->PrintDialog();
            if ((!d || !d->isVisible()) && tries < 300) {
                onDialog(tries + 1);
                return;
            }
            ASSERT_NE(d, nullptr);
            ++shown;
            EXPECT_FALSE(seam(w).slip.Modified());
            EXPECT_EQ(slipmath::text(slipmath::value(line(w, 0, 2026))), QStringLiteral("10000"));
            d->close();
        });
    };
    onDialog(0);
    key(w, Qt::Key_F8);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_CONFIRM_PRINT_START") });
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_FALSE(seam(w).slip.Modified());
    EXPECT_EQ(slipmath::text(slipmath::value(line(w, 0, 2026))), QStringLiteral("10000"));
    EXPECT_EQ(slipmath::value(scalar(QStringLiteral("SELECT mTtlKngk FROM NyknDnpy WHERE iNyknEDPNo = ?"),
                                  { saved })
                                  .toString()),
        slipmath::value(QStringLiteral("35000")));
}

// "D090AUTO" as batch printing runs it: the task's saved search (customer
// 000003) and print condition, receipts to PDF in the proposed file; the
// deposits of the search are printed, another customer's is not, and the
// window closes itself.
TEST_F(D090WndTest, AutomaticRunPrintsTheSearchedDepositsToPdfAndCloses)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    useLocalFolder();
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, "
                            "mTtlKngk) VALUES (904, 'X904', 20240412, 1, 1234)")));
    ++m_fixtureDeposits;
    QString err;
    ya10::Conditions search;
    search.partnerCode = QStringLiteral("000003");
    ASSERT_TRUE(ya10::saveNamed(QStringLiteral("D090"), QStringLiteral("北斗"), search, &err))
        << err.toStdString();
    TPrtHelper helper;
    QList<tagStREPORTINFO> forms;
    long count = 0;
    helper.GetReportsInfoList(QStringLiteral("D090"), count, forms, -1, 0);
    tagStREPORTINFO receipt;
    for (const tagStREPORTINFO &r : std::as_const(forms))
        if (r.cYoshikiCd == QStringLiteral("D090B08"))
            receipt = r;
    ASSERT_EQ(receipt.cYoshikiCd, QStringLiteral("D090B08"));
    {
        TD090Prn p;
        p.PrintInfo().iPrnHikae = 0;
        p.PrintInfo().cJknNm = QStringLiteral("自動");
        p.ReportInfo() = receipt;
        QString version;
        const QByteArray blob = p.PackPrntJkn(version);
        ASSERT_TRUE(TConditionKeeper().SavePrntJkn(
            QStringLiteral("D090"), QStringLiteral("自動"), blob, long(blob.size()), version, err, true))
            << err.toStdString();
    }
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", m_dir.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });

    TScriptedResponder answers;
    TAutoTaskforFdk::Inst()->Reset();
    StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    task.Mode = 2;
    task.OutputKind = 3;
    task.SearchJknName = QStringLiteral("北斗");
    task.PrintJknName = QStringLiteral("自動");
    task.ReportNo = receipt.lYoshikiNo;
    const auto resetTask = qScopeGuard([] { TAutoTaskforFdk::Inst()->Reset(); });
    QString code = QStringLiteral("D090AUTO"), caption;
    QPointer<TD090WndFrm> w = qobject_cast<TD090WndFrm *>(StartFunctionDailyMenuD(code, caption));
    ASSERT_TRUE(w);
    // The search dialog runs as it would: its automatic mode takes the saved search.
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
        return dlg ? dlg->ShowModal() : 2;
    };
    for (int i = 0; i < fdktest::kPatienceMs / 5 && w; ++i) {
        QTest::qWait(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(w) << "the window closes itself";
    if (w)
        delete w;
    EXPECT_TRUE(TAutoTaskforFdk::Inst()->IsOutputDone());
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    const QStringList pdfs = QDir(m_dir.path()).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(',').toStdString();
    const QString text = pdfText(m_dir.filePath(pdfs.first()));
    for (const char *number : { "F901", "F902", "F903" })
        EXPECT_TRUE(text.contains(QLatin1String(number))) << number << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("X904")));
}

// Shift+F11: the settings dialog of screen "D091" on the deposit's own
// settings (the slip order is 4030, the ledger after a save 4031). OK
// stores them; a cancelled change is asked about and leaves the stored
// settings in the logic object.
// Settings 4028 and 4029 show the footer's last billed amount (21049) and
// the deposits since (21050) in their own styles, or hide them (title row
// and body, style 0x8010): shown while never stored, as the settings dialog
// offers them; a change in the dialog applies at once, and a window opened
// later reads the stored choice.
TEST_F(D090WndTest, FooterColumnsFollowTheirSettings)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Column {
        TTGrid *grid = nullptr;
        long col = -1;
    };
    const auto column = [](TD090WndFrm *x, int item) {
        Column c;
        QWidget *made = nullptr;
        if (x->Generator()->GetCtrlObject(3, 0, item, 0, made, c.col) == 0)
            c.grid = qobject_cast<TTGrid *>(made);
        return c;
    };
    const auto style = [&](TD090WndFrm *x, int item, long part) {
        const Column c = column(x, item);
        if (!c.grid)
            return -1L;
        c.grid->SelectPart(part);
        const long v = c.grid->Get_ColStyle(c.col);
        c.grid->SelectPart(0);
        return v;
    };
    const auto hidden = [&](TD090WndFrm *x, int item) {
        const Column c = column(x, item);
        return c.grid && c.grid->isColumnHidden(int(c.col));
    };
    ASSERT_NE(column(w, 21049).grid, nullptr);
    for (int item : { 21049, 21050 }) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(hidden(w, item));
        EXPECT_EQ(style(w, item, -1), 0);
        EXPECT_EQ(style(w, item, 0), 0);
    }
    // The dialog offers both checked; 4028 off.
    const auto settings = [&](bool lastBilled, bool deposits) {
        w->ModalRunner = [&](QWidget *d) {
            auto *dlg = qobject_cast<TD091DlgFrm *>(d);
            if (!dlg)
                return 2;
            return confirm(dlg, [&] {
                auto *b1 = qobject_cast<QAbstractButton *>(dlg->Ctrl(3, 21052));
                auto *b2 = qobject_cast<QAbstractButton *>(dlg->Ctrl(3, 21053));
                ASSERT_NE(b1, nullptr);
                ASSERT_NE(b2, nullptr);
                b1->setChecked(lastBilled);
                b2->setChecked(deposits);
            });
        };
        key(w, Qt::Key_F11, Qt::ShiftModifier);
        QApplication::processEvents();
        w->ModalRunner = nullptr;
    };
    bool offered = false;
    w->ModalRunner = [&](QWidget *d) {
        auto *dlg = qobject_cast<TD091DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->show();
        QApplication::processEvents();
        auto *b1 = qobject_cast<QAbstractButton *>(dlg->Ctrl(3, 21052));
        auto *b2 = qobject_cast<QAbstractButton *>(dlg->Ctrl(3, 21053));
        offered = b1 && b2 && b1->isChecked() && b2->isChecked();
        return 2;
    };
    key(w, Qt::Key_F11, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(offered);

    settings(false, true);
    EXPECT_TRUE(hidden(w, 21049));
    EXPECT_FALSE(hidden(w, 21050));
    EXPECT_EQ(style(w, 21049, -1), 0x8010);
    EXPECT_EQ(style(w, 21049, 0), 0x8010);
    EXPECT_EQ(style(w, 21050, 0), 0);
    // Still computed: only not shown.
    typeThreeKinds(w);
    EXPECT_EQ(foot(w, 21050), money("49000"));
    EXPECT_TRUE(hidden(w, 21049));

    TD090WndFrm *later = open();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(hidden(later, 21049));
    EXPECT_FALSE(hidden(later, 21050));

    settings(true, false);
    EXPECT_FALSE(hidden(w, 21049));
    EXPECT_TRUE(hidden(w, 21050));
    EXPECT_EQ(style(w, 21049, -1), 0);
    EXPECT_EQ(style(w, 21049, 0), 0);
    EXPECT_EQ(answers.Codes().filter(QStringLiteral("E_")), QStringList());
}

// The status cells: the slip count, the login user and the customer's memo,
// each after the caption its cell was built with.
TEST_F(D090WndTest, StatusCellsShowTheCustomersMemoAfterTheirCaptions)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET cMemo = '月末締め翌月末払い' WHERE iTkskEDPNo = 3")));
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const auto status = [w](int item) {
        QString t;
        (void)w->Generator()->GetText(5, 0, item, 1, 0, t);
        return t;
    };
    EXPECT_EQ(status(13013), QStringLiteral("得意先メモ："));
    EXPECT_EQ(status(1085), QStringLiteral("件数：3"));
    EXPECT_TRUE(status(4002).startsWith(QStringLiteral("入力者："))) << status(4002).toStdString();
    typeHead(w, 1115, QStringLiteral("3"));
    EXPECT_EQ(status(13013), QStringLiteral("得意先メモ：月末締め翌月末払い"));
    seam(w).slip.SetModified(false);
    ASSERT_EQ(w->MovePos(901), 1);
    EXPECT_EQ(status(13013), QStringLiteral("得意先メモ：月末締め翌月末払い"));
    ASSERT_EQ(w->MoveNew(), 1);
    EXPECT_EQ(status(13013), QStringLiteral("得意先メモ："));
}

// The slip-number list (reference kind 19) by keys: Space in the number
// field lists the deposits with their dates; typing narrows the list,
// Enter shows the deposit. Of two deposits with one number, Down and Enter
// choose the other one, also from the first; a typed number that two
// deposits carry lists both, and Esc leaves the shown slip as it was.
TEST_F(D090WndTest, SlipNumberListByKeys)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NyknDnpy SET cNyknDnpyNo = 'F902' WHERE iNyknEDPNo = 903")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = 0")));
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const auto list = [w]() -> TRefKen1 * {
        for (TRefKen1 *r : w->findChildren<TRefKen1 *>())
            if (r->isVisible())
                return r;
        return nullptr;
    };
    const auto spaceInNumber = [&] {
        activate(w);
        EXPECT_EQ(w->Generator()->SetFocus(0, 0, 21001, 1, -1), 0);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QApplication::processEvents();
        return list();
    };
    const auto rowOf = [](TRefKen1 *r, const QString &date) {
        for (int i = 0; i < r->ListView()->rowCount(); ++i)
            if (r->ListView()->item(i, 3) && r->ListView()->item(i, 3)->text() == date)
                return i;
        return -1;
    };
    const auto pick = [&](TRefKen1 *r, const QString &typed, const QString &date) {
        QTest::keyClicks(r->SearchEdit(), typed);
        QApplication::processEvents();
        const int row = rowOf(r, date);
        ASSERT_GE(row, 0) << date.toStdString();
        for (int i = 0; i < row; ++i)
            QTest::keyClick(r->SearchEdit(), Qt::Key_Down);
        QTest::keyClick(r->SearchEdit(), Qt::Key_Return);
        QApplication::processEvents();
    };

    TRefKen1 *r = spaceInNumber();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iRefKind, 19);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("入金伝票一覧"));
    EXPECT_EQ(r->ListView()->rowCount(), 3);
    EXPECT_GE(rowOf(r, QStringLiteral("2024/03/20")), 0);
    pick(r, QStringLiteral("F901"), QStringLiteral("2024/03/20"));
    EXPECT_EQ(seam(w).slip.Edp(), 901);
    EXPECT_EQ(head(w, 21001).trimmed(), QStringLiteral("F901"));

    r = spaceInNumber();
    ASSERT_NE(r, nullptr);
    pick(r, QStringLiteral("F902"), QStringLiteral("2024/04/05"));
    EXPECT_EQ(seam(w).slip.Edp(), 902);
    r = spaceInNumber();
    ASSERT_NE(r, nullptr);
    pick(r, QStringLiteral("F902"), QStringLiteral("2024/04/10"));
    EXPECT_EQ(seam(w).slip.Edp(), 903) << "the other deposit of the shown number";

    ASSERT_EQ(w->MoveNew(), 1);
    typeHead(w, 21001, QStringLiteral("F902"));
    r = list();
    ASSERT_NE(r, nullptr) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(r->iRefKind, 19);
    EXPECT_EQ(r->ListView()->rowCount(), 2);
    QTest::keyClick(r->SearchEdit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(seam(w).slip.IsNew());
}

// Esc on the settings dialog without a change closes it without a
// question, whatever the store holds: nothing yet (the footer's two marks
// offered checked), or stored marks and an order.
TEST_F(D090WndTest, SettingsClosedUnchangedAskNothing)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char *name;
        QList<std::pair<long, const char *>> stored; // empty: nothing stored
    };
    // clang-format off
    const Case cases[] = {
        {"never stored", {}},
        {"footer marks stored off", {{4028, "0"}, {4029, "0"}, {4031, "1"}}},
        {"footer marks stored on, order 0", {{4028, "1"}, {4029, "1"}, {4030, "0"}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.stored.isEmpty()) {
            for (const auto &[code, value] : c.stored)
                w->Proc()->SetKinouStt(code, QLatin1String(value));
            QString err;
            ASSERT_EQ(w->Proc()->HozonKinouStt(0, err), 1) << err.toStdString();
        }
        int result = 0;
        w->ModalRunner = [&](QWidget *d) {
            auto *dlg = qobject_cast<TD091DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->show();
            QApplication::processEvents();
            QApplication::setActiveWindow(dlg);
            fdktest::DialogKey(dlg, Qt::Key_Escape);
            QApplication::processEvents();
            result = dlg->ModalResult();
            return result;
        };
        const qsizetype asked = answers.Codes().size();
        key(w, Qt::Key_F11, Qt::ShiftModifier);
        QApplication::processEvents();
        w->ModalRunner = nullptr;
        EXPECT_EQ(result, 2);
        EXPECT_EQ(answers.Codes().mid(asked), QStringList()) << answers.Codes().join(u',').toStdString();
    }
}

TEST_F(D090WndTest, FunctionSettingsStoreOnOkAndCancelRestores)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const auto setting = [w](long code) {
        QString s;
        w->Proc()->GetKinouStt(code, s);
        return s.trimmed();
    };
    const QString order = setting(4030);
    struct Case {
        bool ok;
        int closeAnswer; // the question before dropping changes (0: none asked)
        QString order, ledger;
    };
    const Case cases[] = {
        { false, 6, order, setting(4031) },
        { true, 0, QStringLiteral("2"), QStringLiteral("1") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ok);
        bool shown = false;
        w->ModalRunner = [&](QWidget *d) {
            auto *dlg = qobject_cast<TD091DlgFrm *>(d);
            if (!dlg)
                return 2;
            shown = true;
            auto change = [dlg] {
                auto *sort = qobject_cast<QComboBox *>(dlg->Ctrl(3, 1233));
                auto *ledger = qobject_cast<QAbstractButton *>(dlg->Ctrl(3, 1235));
                ASSERT_NE(sort, nullptr);
                ASSERT_NE(ledger, nullptr);
                EXPECT_FALSE(ledger->isChecked());
                sort->setCurrentIndex(1); // 伝票番号順
                ledger->setChecked(true);
            };
            if (c.ok)
                return confirm(dlg, change);
            dlg->show();
            QApplication::processEvents();
            change();
            QApplication::setActiveWindow(dlg);
            fdktest::DialogKey(dlg, Qt::Key_Escape);
            QApplication::processEvents();
            return dlg->ModalResult();
        };
        if (c.closeAnswer)
            answers.Push(c.closeAnswer);
        const qsizetype asked = answers.Codes().size();
        key(w, Qt::Key_F11, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_TRUE(shown);
        EXPECT_EQ(
            answers.Codes().mid(asked).contains(QStringLiteral("D090N_FUNCUPDCHK")), c.closeAnswer != 0);
        EXPECT_EQ(setting(4030), c.order);
        EXPECT_EQ(setting(4031), c.ledger);
        // What the store holds.
        QString err;
        ASSERT_TRUE(w->Proc()->ReadKinouStt(err)) << err.toStdString();
        EXPECT_EQ(setting(4030), c.order);
        EXPECT_EQ(setting(4031), c.ledger);
    }
}

} // namespace

namespace
{

// Runs act once the form is up and active, then closes it unless act did.
template <typename Dlg> int d090ToriModal(Dlg *dlg, const std::function<void(Dlg *)> &act)
{
    QTimer::singleShot(0, dlg, [dlg, act] {
        QApplication::setActiveWindow(dlg);
        QApplication::processEvents();
        act(dlg);
        if (dlg->isVisible())
            dlg->close();
    });
    return dlg->ShowModal();
}

// F6 imports a collection file: the settings dialog takes the file (F12),
// the preview refuses a start without marks, F5 marks every row (the run
// leaves the one of an unknown kind alone) and F12 starts; the deposit
// reconciles its sales slip, the
// finishing message shows, the result log is shown and the file is renamed.
TEST_F(D090WndTest, F6ImportsAFileThroughTheSettingsAndThePreview)
{
    TScriptedResponder answers;
    const QString user = path(QStringLiteral("user/"));
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(TNameMgr::Instance()->SetName(35, user));
    ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cJshInfoNChr2 = '12345', cJshInfoNChr8 = '01'")));
    ASSERT_TRUE(TCmpMgr::Instance()->ReLoad());
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, "
                       "iSkyTkskEDPNo, mTtlKngk) VALUES (701, 'U701', 20240401, 2, 3, 3, 21600)")));
    const QString file = path(QStringLiteral("nyukin.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2,20240410,0915,EAN91929023123451,10000030,10000701,,21600,,,,20240412,\r\n"
                "5,20240410,0915,EAN91929023123451,10000030,10000701,,1,,,,20240412,\r\n");
    }
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const long before = deposits();
    QStringList shown;
    w->OpenLog = [&shown](const QString &p) {
        shown << p;
        return true;
    };
    int previews = 0;
    w->ModalRunner = [&](QWidget *d) {
        auto *dlg = qobject_cast<TD092DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->PreviewRunner = [&](QWidget *p) {
            auto *pv = qobject_cast<TD095DlgFrm *>(p);
            if (!pv)
                return 2;
            ++previews;
            return d090ToriModal<TD095DlgFrm>(pv, [&](TD095DlgFrm *x) {
                ASSERT_NE(x->Grid(), nullptr);
                EXPECT_EQ(x->Grid()->Get_CellText(0, x->MarkColumn()), QStringLiteral("1"));
                EXPECT_EQ(x->Grid()->Get_CellText(1, x->MarkColumn()), QStringLiteral("0"));
                fdktest::DialogKey(x, Qt::Key_F6);
                fdktest::DialogKey(x, Qt::Key_F12);
                EXPECT_TRUE(x->isVisible());
                EXPECT_TRUE(answers.Codes().contains(QStringLiteral("D090E_EMPTY_CHECKDATA")));
                fdktest::DialogKey(x, Qt::Key_F5);
                EXPECT_EQ(x->Grid()->Get_CellText(0, x->MarkColumn()), QStringLiteral("1"));
                EXPECT_EQ(x->Grid()->Get_CellText(1, x->MarkColumn()), QStringLiteral("1"));
                fdktest::DialogKey(x, Qt::Key_F12);
            });
        };
        return d090ToriModal<TD092DlgFrm>(dlg, [&](TD092DlgFrm *x) {
            fdktest::DialogKey(x, Qt::Key_F12); // the first-use path is a mask
            EXPECT_TRUE(answers.Codes().contains(QStringLiteral("D090E_INVALID_CHARACTER")));
            (void)x->Generator()->SetText(0, 1, 99010, 1, 0, file);
            fdktest::DialogKey(x, Qt::Key_F12);
        });
    };
    key(w, Qt::Key_F6);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(deposits(), before + 1);
    EXPECT_EQ(mark("UrgDnpy", "iUrgEDPNo", 701), 1);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("D090N_CSVREAD_FINISH")))
        << answers.Codes().join(u',').toStdString();
    EXPECT_EQ(shown, QStringList { user + QStringLiteral("nyukin_取込.txt") });
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("nyukin(済).csv"))));
}

// The import is entered as function "D092" for as long as its dialogs and
// run last (the functions that wait for an idle company see it), and taken
// out when the operator cancels; an import already entered is refused.
TEST_F(D090WndTest, F6EntersTheImportAsAFunctionWhileItRuns)
{
    TScriptedResponder answers;
    TD090WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    TDbRegistry &r = TDbRegistry::instance();
    const auto entries = [&r] {
        QString e;
        QSqlDatabase m = r.open(r.manageDbName(), &e);
        return fdktest::ScalarSql(
            m, QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE cSyoriCd = 'D092'"))
            .toInt();
    };
    int dialogs = 0, during = -1;
    w->ModalRunner = [&](QWidget *) {
        ++dialogs;
        during = entries();
        return 2;
    };
    key(w, Qt::Key_F6);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(entries(), 0);

    TExcMgr other;
    qint16 ru = 0;
    QString rc;
    const qint16 user = TQcomConn().GetUserCd();
    ASSERT_EQ(other.EntryProc(user, QStringLiteral("D092"), ru, rc), TExcMgr::kOk)
        << other.lastError().toStdString();
    key(w, Qt::Key_F6);
    EXPECT_EQ(dialogs, 1) << "no dialog while the import is entered";
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("D090E_TORIKOMI_ENTRY")))
        << answers.Codes().join(u',').toStdString();
    EXPECT_TRUE(other.RemoveProc(user, QStringLiteral("D092"), false));
}

} // namespace

namespace
{

// The import dialogs on an import object of their own, over the window
// test's company: the user folder and settings file in the test folder.
class D090ImportDlgTest : public D090WndTest
{
protected:
    void SetUp() override
    {
        D090WndTest::SetUp();
        if (HasFatalFailure())
            return;
        m_user = path(QStringLiteral("user/"));
        ASSERT_TRUE(QDir().mkpath(m_user));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("in"))));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_user));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD")));
        m_proc = std::make_unique<TD090Proc>();
        ASSERT_EQ(m_proc->Init(), 1);
        m_tori = std::make_unique<TD090Torikomi>(m_proc.get(), m_user);
        m_tori->SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"));
    }
    void TearDown() override
    {
        m_tori.reset();
        m_proc.reset();
        D090WndTest::TearDown();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(QStringLiteral("in/") + name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return p;
    }
    // The settings dialog shown modally; act runs once it is up. A preview
    // it opens counts and is cancelled.
    void settingsDialog(const std::function<void(TD092DlgFrm *)> &act)
    {
        TD092DlgFrm dlg(nullptr, m_tori.get());
        dlg.PreviewRunner = [this](QWidget *) {
            ++m_previews;
            return 2;
        };
        (void)d090ToriModal<TD092DlgFrm>(&dlg, act);
    }
    static QString text(TScreenDlg *d, long section, long item, long index = 1)
    {
        QString t;
        (void)d->Generator()->GetText(0, section, item, index, -1, t);
        return t.trimmed();
    }

    QString m_user;
    std::unique_ptr<TD090Proc> m_proc;
    std::unique_ptr<TD090Torikomi> m_tori;
    int m_previews = 0;
};

// F12 checks the entries in a fixed order: the first failing check shows
// its message alone and puts the focus on its field; the same file as last
// time asks first, and only Yes goes on; a first line of neither 15 nor 13
// fields is logged.
TEST_F(D090ImportDlgTest, SettingsChecksInOrderWithTheirFocus)
{
    const QString good = writeFile(QStringLiteral("nyukin.csv"),
        "2,20240410,0915,EAN91929023123451,10000030,10000701,,21600,,,,20240412,\r\n");
    const QString bad = writeFile(QStringLiteral("bad.csv"), "\r\n2,1,2,3,4,5,6,7,8,9,10,11,12,13\r\n");
    // Another program's binary file, and a file without a line.
    static const char zip[] = "PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0\x82\x0a\xe0\x01";
    const QString binary = writeFile(QStringLiteral("book.csv"), QByteArray(zip, sizeof zip - 1));
    const QString empty = writeFile(QStringLiteral("empty.csv"), "\r\n\r\n");
    const QString same = QFileInfo(good).path() + QStringLiteral("/NYUKIN.csv");
    struct Place {
        long section, item, index;
    };
    const Place file { 1, 99010, 1 }, date { 2, 21002, 1 }, start { 9, 99001, 0 }, none { 0, 0, 0 };
    struct Case {
        const char *name;
        QString path;
        int dateMode; // 0 or 2
        const char *fixedDate;
        QString lastFile;
        int answer; // to the same-file question
        QStringList codes;
        Place focus;
        int previews;
    };
    const auto codes
        = [](const char *c) { return c ? QStringList { QString::fromLatin1(c) } : QStringList(); };
    // clang-format off
    const Case cases[] = {
        {"empty path, date missing too", QString(), 0, "", QString(), 0, codes("D090E_NO_INPUT"), file, 0},
        {"? in the file name", QFileInfo(good).path() + QStringLiteral("/in?.csv"), 0, "", QString(), 0,
            codes("D090E_INVALID_CHARACTER"), file, 0},
        {"missing file", path(QStringLiteral("in/none.csv")), 0, "", QString(), 0,
            codes("D090E_FILE_NOTFOUND"), file, 0},
        {"fixed date missing", good, 0, "", QString(), 0, codes("D090E_DATE_NO_INPUT"), date, 0},
        {"same file in other case, No", good, 2, "", same, 7, codes("D090N_ASK_SAME_FILE"), start, 0},
        {"same file, Yes goes on", good, 0, "20240501", same, 6, codes("D090N_ASK_SAME_FILE"), none, 1},
        {"14 fields in the first line", bad, 2, "", QString(), 0, codes("D090E_INVALID_FILE"), file, 0},
        {"a binary file: unreadable, no log named", binary, 2, "", QString(), 0, codes("D090E_FILE_NOT_TEXT"), file, 0},
        {"only empty lines: a preview without rows", empty, 2, "", QString(), 0, codes(nullptr), none, 1},
        {"a good file opens the preview", good, 0, "20240501", QString(), 0, codes(nullptr), none, 1},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        if (c.answer)
            answers.Push(c.answer);
        m_previews = 0;
        (void)QFile::remove(m_user + QStringLiteral("入金取込ERROR.TXT"));
        bool open = false;
        QString focused, wanted; // the focused control's and the wanted one's item
        settingsDialog([&](TD092DlgFrm *x) {
            TSurfaceGenerator *g = x->Generator();
            ASSERT_NE(g, nullptr);
            (void)g->SetText(0, 1, 99010, 1, -1, c.path);
            // Chosen by keys, without the drop-down list: Home the first mode, End the last.
            QWidget *mode = x->Ctrl(2, 99012);
            fdktest::FocusOn(mode);
            QTest::keyClick(mode, c.dateMode == 0 ? Qt::Key_Home : Qt::Key_End);
            ASSERT_EQ(qobject_cast<QComboBox *>(mode)->currentIndex(), c.dateMode);
            (void)g->SetText(0, 2, 21002, 1, -1, QString::fromLatin1(c.fixedDate));
            m_tori->Stt().lastFile = c.lastFile;
            fdktest::FocusOn(x->Ctrl(2, 1048));
            fdktest::DialogKey(x, Qt::Key_F12);
            open = x->isVisible();
            long area = 0, section = 0, item = 0, index = 0;
            if (x->Generator()->GetKmkCd(area, section, item, index, QApplication::focusWidget(), -1) == 0)
                focused = QStringLiteral("%1/%2/%3").arg(section).arg(item).arg(index);
            wanted = QStringLiteral("%1/%2/%3").arg(c.focus.section).arg(c.focus.item).arg(c.focus.index);
        });
        EXPECT_EQ(answers.Codes(), c.codes);
        EXPECT_TRUE(open) << "a failed check or a cancelled preview keeps the dialog open";
        if (c.focus.item) {
            EXPECT_EQ(focused, wanted);
        }
        EXPECT_EQ(m_previews, c.previews);
        QFile log(m_user + QStringLiteral("入金取込ERROR.TXT"));
        if (c.path != bad) {
            EXPECT_FALSE(log.exists());
            continue;
        }
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().endsWith(
            cp932::encode(QStringLiteral("行番号[1] 取込ファイルの形式が正しくありません。\r\n"))));
        // The message names the log that holds the line.
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().at(0).params, QStringList { QDir::toNativeSeparators(log.fileName()) });
    }
}

// The staff code: its name on show; a typed code that names one staff
// member is taken by Tab; an unknown one opens the reference window, whose
// Cancel puts the code back with the focus on it; the reference button and
// Space open the whole list, a choice fills code and name and moves on.
TEST_F(D090ImportDlgTest, StaffCodeReferenceWindowAndName)
{
    TScriptedResponder answers;
    m_tori->InitTorikomiStt();
    m_tori->Stt().tntshMode = 0;
    m_tori->Stt().tntshCd = QStringLiteral("0002");
    ASSERT_TRUE(m_tori->SaveTorikomiStt(TD090Torikomi::kSlot));
    bool done = false;
    settingsDialog([&](TD092DlgFrm *x) {
        QWidget *code = x->Ctrl(2, 1009, 1);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(text(x, 2, 1009), QStringLiteral("0002"));
        EXPECT_EQ(text(x, 2, 1010), QStringLiteral("佐藤 花子"));

        fdktest::FocusOn(code);
        qobject_cast<QLineEdit *>(code)->clear();
        QTest::keyClicks(code, QStringLiteral("0001"));
        QTest::keyClick(code, Qt::Key_Tab);
        EXPECT_TRUE(!x->RefWindow() || !x->RefWindow()->isVisible());
        EXPECT_EQ(text(x, 2, 1009), QStringLiteral("0001"));
        EXPECT_EQ(text(x, 2, 1010), QStringLiteral("山田 太郎"));

        fdktest::FocusOn(code);
        qobject_cast<QLineEdit *>(code)->clear();
        QTest::keyClicks(code, QStringLiteral("0009"));
        QTest::keyClick(code, Qt::Key_Tab);
        TRefKen1 *ref = x->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isVisible());
        EXPECT_EQ(ref->iRefKind, 2);
        EXPECT_EQ(ref->cStartText, QStringLiteral("0009"));
        ref->reject();
        EXPECT_EQ(text(x, 2, 1009), QStringLiteral("0001"));
        EXPECT_EQ(text(x, 2, 1010), QStringLiteral("山田 太郎"));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == code; }, fdktest::kPatienceMs));

        // Space empties the field and lists every staff member.
        QTest::keyClick(code, Qt::Key_Space);
        ref = x->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isVisible());
        EXPECT_EQ(ref->cStartText, QString());
        EXPECT_EQ(text(x, 2, 1009), QString());
        ASSERT_GE(ref->ListView()->rowCount(), 3);
        ref->Choose(2);
        EXPECT_EQ(text(x, 2, 1009), QStringLiteral("0003"));
        EXPECT_EQ(text(x, 2, 1010), QStringLiteral("鈴木 一郎"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() && QApplication::focusWidget() != code; },
            fdktest::kPatienceMs))
            << "the focus moves on after a choice";

        QWidget *button = x->Ctrl(2, 1009, 2);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ref = x->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isVisible());
        ref->Choose(1);
        EXPECT_EQ(text(x, 2, 1009), QStringLiteral("0002"));
        EXPECT_EQ(text(x, 2, 1010), QStringLiteral("佐藤 花子"));

        // Another staff source disables the code and its button.
        auto *mode = qobject_cast<QComboBox *>(x->Ctrl(2, 5025));
        mode->setCurrentIndex(1);
        x->ZelComboBox_CloseUp(mode);
        EXPECT_FALSE(code->isEnabled());
        EXPECT_FALSE(button->isEnabled());
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(answers.Codes(), QStringList());
}

// The preview shows dates, times and amounts in their display forms: era
// dates when the company shows dates so, yyyy/mm/dd otherwise; "0" and
// year 9999 empty; hh:mm; thousands separators, a text that is no integer
// as the file has it. The 13-field files have the barcode's 17th digit as
// a column of their own.
TEST_F(D090ImportDlgTest, PreviewShowsDatesTimesAndAmountsInTheirDisplayForms)
{
    struct Case {
        const char *name;
        int shape;
        bool era;
        QByteArray bytes;
        QList<QStringList> rows; // items 99030 to 99038
    };
    const auto l = [](std::initializer_list<const char *> t) {
        QStringList out;
        for (const char *s : t)
            out << QString::fromUtf8(s);
        return out;
    };
    // clang-format off
    const Case cases[] = {
        {"13 fields, Western dates", 1, false,
            "2,20240410,0915,EAN91929023123451,10000030,100007019,,21600,,,,20240412,\r\n"
            "2,99991231,0,EAN91929023123451,10000030,10000701,,-1500,a,b,c,0,20240101\r\n",
            {l({"21,600", "9", "2024/04/10", "09:15", "", "", "", "2024/04/12", ""}),
             l({"-1,500", "", "", "", "a", "b", "c", "", "2024/01/01"})}},
        {"15 fields, era dates", 0, true,
            "2,20240410,1230,059961,012345,,,10000030,010000701,1234567,p,q,r,20240413,x\r\n"
            "2,20190501,0005,059961,012345,,,10000030,010000701,10.5,,,,0,99990101\r\n",
            {l({"1,234,567", "令和06年04月10日", "12:30", "p", "q", "r", "令和06年04月13日", "", "(none)"}),
             l({"10.5", "令和01年05月01日", "00:05", "", "", "", "", "", "(none)"})}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iWarekiFlg = ?"), { c.era ? 1 : 2 }));
        ASSERT_TRUE(TCmpMgr::Instance()->ReLoad());
        m_tori->Stt().filePath = writeFile(QStringLiteral("view.csv"), c.bytes);
        int lines = 0, shape = -1;
        ASSERT_TRUE(m_tori->CheckImportFile(lines, shape));
        ASSERT_EQ(shape, c.shape);
        TD095DlgFrm dlg(nullptr, m_tori.get(), lines, shape);
        QList<QStringList> shown;
        (void)d090ToriModal<TD095DlgFrm>(&dlg, [&](TD095DlgFrm *x) {
            TTGrid *grid = x->Grid();
            ASSERT_NE(grid, nullptr);
            for (int r = 0; r < c.rows.size(); ++r) {
                QStringList row;
                for (int item = 99030; item <= 99038; ++item) {
                    const int col = grid->ColumnOfItem(item);
                    row << (col < 0 ? QStringLiteral("(none)") : grid->Get_CellText(r, col).trimmed());
                }
                shown << row;
            }
        });
        EXPECT_EQ(shown, c.rows);
    }
}

// A cell narrower than its text shows the whole text as a hint under the
// mouse; a cell that holds its text shows none.
TEST_F(D090ImportDlgTest, PreviewHintsTheWholeTextOfANarrowCell)
{
    m_tori->Stt().filePath = writeFile(QStringLiteral("hint.csv"),
        cp932::encode(QStringLiteral("2,20240410,0915,EAN91929023123451,10000030,10000701,,21600,"
                                     "とても長いお客様のお名前がここに入ります,,,20240412,\r\n")));
    int lines = 0, shape = -1;
    ASSERT_TRUE(m_tori->CheckImportFile(lines, shape));
    TD095DlgFrm dlg(nullptr, m_tori.get(), lines, shape);
    bool done = false;
    (void)d090ToriModal<TD095DlgFrm>(&dlg, [&](TD095DlgFrm *x) {
        TTGrid *grid = x->Grid();
        ASSERT_NE(grid, nullptr);
        const auto hintAt = [grid](int item) {
            const int col = grid->ColumnOfItem(item);
            EXPECT_GE(col, 0) << item;
            const QRect r = grid->visualItemRect(grid->item(0, col));
            QHelpEvent e(QEvent::ToolTip, r.center(), grid->viewport()->mapToGlobal(r.center()));
            QCoreApplication::sendEvent(grid->viewport(), &e);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        EXPECT_EQ(hintAt(99032), QString()) << "a date fits its cell";
        EXPECT_EQ(hintAt(99034), QStringLiteral("とても長いお客様のお名前がここに入ります"));
        QToolTip::hideText();
        done = true;
    });
    EXPECT_TRUE(done);
}

// The preview offers every line of the file, also past the rows its screen
// names: a line far down comes into view with its texts when the cursor
// goes there, and its mark turns with a click and goes to the run. A file of
// empty lines only shows no row, and its start is refused for want of marks.
TEST_F(D090ImportDlgTest, PreviewOffersEveryLineOfTheFile)
{
    struct Case {
        const char *name;
        int lines;
        QStringList codes; // shown by F12
    };
    const Case cases[] = {
        { "1,050 lines", 1050, {} },
        { "only empty lines", 0, { QStringLiteral("D090E_EMPTY_CHECKDATA") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        QByteArray bytes = "\r\n\r\n";
        for (int i = 0; i < c.lines; ++i)
            bytes += QStringLiteral("2,20240410,%1,EAN91929023123451,10000030,10000701,,%2,,,,20240412,\r\n")
                         .arg(1000 + i % 1000, 4, 10, QLatin1Char('0'))
                         .arg(100 + i)
                         .toLatin1();
        m_tori->Stt().filePath = writeFile(QStringLiteral("long.csv"), bytes);
        int lines = -1, shape = -1;
        ASSERT_TRUE(m_tori->CheckImportFile(lines, shape));
        ASSERT_EQ(lines, c.lines);
        TD095DlgFrm dlg(nullptr, m_tori.get(), lines, shape);
        const int result = d090ToriModal<TD095DlgFrm>(&dlg, [&](TD095DlgFrm *x) {
            TTGrid *grid = x->Grid();
            ASSERT_NE(grid, nullptr);
            const int mark = x->MarkColumn(), amount = grid->ColumnOfItem(99030);
            if (c.lines == 0) {
                EXPECT_EQ(grid->GetIntegerProp(22), 1) << "one empty row";
                EXPECT_EQ(grid->Get_CellText(0, mark), QString());
                EXPECT_EQ(grid->Get_CellText(0, amount), QString());
            } else {
                const int last = c.lines - 1;
                EXPECT_EQ(grid->GetIntegerProp(22), c.lines);
                grid->SetIntegerProp(19, last);
                EXPECT_EQ(grid->GetIntegerProp(19), last);
                EXPECT_EQ(grid->Get_CellText(last, amount), QStringLiteral("1,149"));
                const QRect cell = grid->visualRect(grid->model()->index(last, mark));
                ASSERT_TRUE(grid->viewport()->rect().contains(cell.center()));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                EXPECT_EQ(grid->Get_CellText(last, mark), QStringLiteral("0"));
            }
            fdktest::DialogKey(x, Qt::Key_F12);
        });
        EXPECT_EQ(answers.Codes(), c.codes);
        EXPECT_EQ(result, c.lines == 0 ? 2 : 1);
        QList<bool> marks(c.lines, true);
        if (c.lines > 0)
            marks.last() = false;
        EXPECT_EQ(TD090Torikomi::Marks(m_tori->Preview()), marks);
    }
}

// The preview is worked with the keys alone: Space on a line turns its mark
// as a click does (off, and on again), Ctrl+End goes to the last line of a
// long file and Ctrl+Home back to the first; the marks go to the run.
TEST_F(D090ImportDlgTest, PreviewLinesAreMarkedAndReachedByKeys)
{
    TScriptedResponder answers;
    const int count = 1211;
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QStringLiteral("2,20240410,%1,EAN91929023123451,10000030,10000701,,%2,,,,20240412,\r\n")
                     .arg(1000 + i % 1000, 4, 10, QLatin1Char('0'))
                     .arg(100 + i)
                     .toLatin1();
    m_tori->Stt().filePath = writeFile(QStringLiteral("keys.csv"), bytes);
    int lines = -1, shape = -1;
    ASSERT_TRUE(m_tori->CheckImportFile(lines, shape));
    ASSERT_EQ(lines, count);
    TD095DlgFrm dlg(nullptr, m_tori.get(), lines, shape);
    const int result = d090ToriModal<TD095DlgFrm>(&dlg, [&](TD095DlgFrm *x) {
        TTGrid *grid = x->Grid();
        ASSERT_NE(grid, nullptr);
        const int mark = x->MarkColumn(), amount = grid->ColumnOfItem(99030);
        ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }, fdktest::kPatienceMs));
        const auto markOf = [&](int row) { return grid->Get_CellText(row, mark); };
        ASSERT_EQ(markOf(0), QStringLiteral("1"));
        fdktest::Press(x, Qt::Key_Space);
        EXPECT_EQ(markOf(0), QStringLiteral("0")) << "Space unmarks the line";
        EXPECT_FALSE(m_tori->Preview().at(0).checked);
        fdktest::Press(x, Qt::Key_Space);
        EXPECT_EQ(markOf(0), QStringLiteral("1")) << "and marks it again";
        EXPECT_TRUE(m_tori->Preview().at(0).checked);
        fdktest::Press(x, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(grid->GetIntegerProp(19), count - 1);
        const QRect last = grid->visualRect(grid->model()->index(count - 1, mark));
        EXPECT_TRUE(grid->viewport()->rect().contains(last.center())) << "the last line on view";
        EXPECT_EQ(grid->Get_CellText(count - 1, amount), QStringLiteral("1,310"));
        fdktest::Press(x, Qt::Key_Space);
        EXPECT_EQ(markOf(count - 1), QStringLiteral("0"));
        fdktest::Press(x, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(grid->GetIntegerProp(19), 0);
        EXPECT_EQ(grid->GetIntegerProp(18), 0) << "the first line on view";
        EXPECT_EQ(grid->Get_CellText(0, amount), QStringLiteral("100"));
        fdktest::Press(x, Qt::Key_F12);
    });
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    EXPECT_EQ(result, 1);
    QList<bool> marks(count, true);
    marks.last() = false;
    EXPECT_EQ(TD090Torikomi::Marks(m_tori->Preview()), marks);
}

// F1 opens each import dialog's own help page, which the program carries.
TEST_F(D090ImportDlgTest, F1OpensTheHelpPageOfEachImportDialog)
{
    TScriptedResponder answers;
    QList<QUrl> opened;
    THHMgr::SetOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    const auto cleanup = qScopeGuard([] {
        THHMgr::SetOpener(nullptr);
        THHMgr::Release();
    });
    settingsDialog([](TD092DlgFrm *x) { fdktest::DialogKey(x, Qt::Key_F1); });
    m_tori->Stt().filePath = writeFile(QStringLiteral("help.csv"), "\r\n");
    TD095DlgFrm preview(nullptr, m_tori.get(), 0, 0);
    (void)d090ToriModal<TD095DlgFrm>(&preview, [](TD095DlgFrm *x) { fdktest::DialogKey(x, Qt::Key_F1); });
    EXPECT_EQ(answers.Codes(), QStringList());
    ASSERT_EQ(opened.size(), 2);
    for (const auto &[url, page] : { std::pair { opened.at(0), "D092.htm" }, { opened.at(1), "D095.htm" } }) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(url.toString().endsWith(QLatin1String(page))) << url.toString().toStdString();
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/D/") + QLatin1String(page)));
    }
}

} // namespace
