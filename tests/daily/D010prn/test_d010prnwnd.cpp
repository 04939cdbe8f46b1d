// The estimate window's print run: F8 on a real TD010WndFrm (opened from the
// menu with its screen, or driven without it) prints a saved estimate
// through the print dialog D012 to PDF; the PDF's text read back. The tax
// per rate of an estimate with reduced-rate lines, an incomplete run, the
// consumer edition's send dialog, and the dialogs D012 and D015.
#include "tests/daily/D010prn/D010PrnEnv.h"

#include "daily/D010/D010prnjkn.h"

#include "daily/D010/D010wnd.h"
#include "daily/D010/D012dlg.h"
#include "daily/D010/D015dlg.h"
#include "daily/Dpackmain.h"
#include "platform/dialogs/TYB50DlgFrm.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"

#include "tests/support/Patience.h"
#include "tests/support/SlipTyping.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/SlipWndAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

// Whole yen, half up, of units of 1/10,000.
qint64 halfUp(qint64 tenThousandths)
{
    return (tenThousandths + 5000) / 10000;
}

} // namespace

class D010PrnWndTest : public D010PrnEnv
{
protected:
    void TearDown() override
    {
        if (w) {
            seam(w).slip.SetModified(false);
            delete w;
        }
        QApplication::processEvents();
        D010PrnEnv::TearDown();
    }

    // The window with its own logic object, showing the stored estimate edp.
    void openWindow(long edp)
    {
        w = new TD010WndFrm();
        auto p = std::make_unique<TD010Proc>();
        ASSERT_EQ(p->Init(), 1);
        seam(w).proc = std::move(p);
        seam(w).slip.key.edp = edp;
        seam(w).slip.AsStored();
        ASSERT_NE(w->Printer(), nullptr);
    }

    // The window as the menu opens it, with its screen, moved to the stored estimate edp.
    void openShownWindow(long edp)
    {
        QString code = QStringLiteral("D010");
        QString caption = QStringLiteral("見積入力");
        w = qobject_cast<TD010WndFrm *>(StartFunctionDailyMenuD(code, caption));
        ASSERT_TRUE(w);
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        ASSERT_NE(w->Generator(), nullptr);
        ASSERT_EQ(w->MovePos(edp), 1);
        ASSERT_NE(w->Printer(), nullptr);
    }

    // F8, then F8 (PDF) in the print dialog and the PDF options accepted with
    // file; byKey: F8 pressed on the window's focused control.
    void f8ToPdf(
        const QString &file, const std::function<void(TD012DlgFrm *)> &inDialog = {}, bool byKey = false)
    {
        int shown = 0;
        std::function<void(int)> onDialog = [&](int tries) {
            QTimer::singleShot(tries > 0 ? 10 : 0, w, [&, tries] {
                TD012DlgFrm *d = w->PrintDialog();
                if ((!d || !d->isVisible() || !d->Generator()) && tries < 300) {
                    onDialog(tries + 1);
                    return;
                }
                ASSERT_NE(d, nullptr);
                ++shown;
                if (inDialog)
                    inDialog(d);
                QTimer::singleShot(0, d, [d, file] {
                    TYC33DlgFrm *o = d->PdfOptions();
                    ASSERT_NE(o, nullptr);
                    o->FileEdit()->setText(file);
                    if (o->Accept())
                        o->accept();
                });
                d->ExportPdf(); // F8 of the dialog
                if (d->isVisible())
                    d->close();
            });
        };
        onDialog(0);
        if (byKey)
            sliptyping::key(w, Qt::Key_F8);
        else
            w->F8_Proc();
        EXPECT_EQ(shown, 1);
    }
    // Runs the started job and lets its end arrive.
    void finishRun()
    {
        ASSERT_NE(w->PrintHelper(), nullptr);
        w->PrintHelper()->RunPendingJob();
        for (int i = 0; i < fdktest::kPatienceMs / 5 && w->PrintHelper(); ++i)
            QTest::qWait(5);
        EXPECT_EQ(w->PrintHelper(), nullptr) << "the run ended";
    }
    int pdfLogs()
    {
        return scalar(
            QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = 'D010' AND cOpeNm = 'PDF出力'"))
            .toInt();
    }
    // An estimate of customer 000002 (taxed per invoice, rounded half up):
    // a 10 % product, a reduced-rate product and a discount below it.
    long reducedRateEstimate()
    {
        return saveEstimate("000002", {},
            { { { 18022, "1" }, { 1013, "A0001" }, { 1087, "3" } },
                { { 18022, "1" }, { 1013, "C0001" }, { 1087, "2" } }, { { 18022, "2" }, { 2026, "100" } } });
    }

    QPointer<TD010WndFrm> w;
};

TEST_F(D010PrnWndTest, F8PrintsTheSavedEstimateToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TScriptedResponder answers;
    const long edp = reducedRateEstimate();
    ASSERT_GT(edp, 0);
    openShownWindow(edp);
    ASSERT_FALSE(w->Bar()->Get_Mask(7));
    w->Printer()->PrintInfo().iPrnTax = 1;
    const QString file = m_dir.filePath(QStringLiteral("estimate.pdf"));
    f8ToPdf(
        file,
        [](TD012DlgFrm *d) {
            QWidget *current = nullptr;
            long col = 0;
            ASSERT_EQ(d->Generator()->GetCtrlObject(0, 1, 70001, 0, current, col), 0);
            EXPECT_TRUE(current->isEnabled()) << "a saved estimate is shown";
            auto *check = qobject_cast<QAbstractButton *>(current);
            ASSERT_NE(check, nullptr);
            EXPECT_TRUE(check->isChecked()) << "F8 starts on the estimate shown";
        },
        true);
    finishRun();
    EXPECT_EQ(pdfLogs(), 1);
    EXPECT_TRUE(answers.Codes().isEmpty() || !answers.Codes().contains(QStringLiteral("1000E_PRINT_KENGEN")));
    bool done = false;
    for (const TMsgShown &m : answers.Shown())
        done = done || m.text == QStringLiteral("電子帳票(PDF)の出力が完了しました。");
    EXPECT_TRUE(done);
    // Hand-computed: tax per class of the tax-excluded lines, half up.
    const QString number
        = scalar(QStringLiteral("SELECT cMtsmrNo FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { int(edp) })
              .toString()
              .trimmed();
    const qint64 ten
        = qint64(scalar(QStringLiteral("SELECT mKngk FROM MtsmrMs WHERE iMtsmrEDPNo = ? AND iMtsmrMsNo = 1"),
                     { int(edp) })
                     .toDouble()
            * 10000);
    const qint64 eight
        = qint64(scalar(QStringLiteral("SELECT sum(mKngk) FROM MtsmrMs WHERE iMtsmrEDPNo = ? AND "
                                       "iMtsmrMsNo > 1"),
                     { int(edp) })
                     .toDouble()
            * 10000);
    EXPECT_EQ(ten, 3600000) << "3 x 120";
    EXPECT_EQ(eight, 15000000) << "2 x 800 - 100";
    const qint64 tax = halfUp(ten / 10) + halfUp(eight * 8 / 100);
    EXPECT_EQ(tax, 36 + 120);
    const qint64 total = (ten + eight) / 10000 + tax;
    // FDK_SHOT_DIR=<folder> keeps the printed estimate to look at.
    if (const QString shots = qEnvironmentVariable("FDK_SHOT_DIR"); !shots.isEmpty())
        (void)QFile::copy(file, shots + QStringLiteral("/D010A00.pdf"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("有限会社みどり園芸")));
    EXPECT_TRUE(text.contains(QStringLiteral("ボールペン 黒")));
    EXPECT_TRUE(text.contains(QStringLiteral("緑茶ティーバッグ 50袋")));
    EXPECT_TRUE(text.contains(QStringLiteral("御見積金額")));
    EXPECT_TRUE(text.contains(QString::number(total).insert(1, QLatin1Char(','))));
    EXPECT_TRUE(text.contains(QStringLiteral("10％・8％（税抜分） 】"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10%対象 360円(消費税 36円)")));
    EXPECT_TRUE(text.contains(QStringLiteral("※軽減8%対象 1,500円(消費税 120円)")));
    EXPECT_TRUE(text.contains(QStringLiteral("※は軽減税率対象")));
}

// A page that could not be filled: its error is shown, and the run is
// neither logged nor announced as done.
TEST_F(D010PrnWndTest, AnIncompleteRunIsNotLogged)
{
    TScriptedResponder answers;
    addEstimate(1, QStringLiteral("M-0001"), lines(3));
    openWindow(1);
    const QString file = m_dir.filePath(QStringLiteral("broken.pdf"));
    f8ToPdf(file);
    // The run's rows were read with the page list: its pages themselves are lost.
    w->Printer()->ClearPageList();
    finishRun();
    EXPECT_TRUE(w->PageFailed());
    EXPECT_EQ(pdfLogs(), 0);
    bool done = false;
    for (const TMsgShown &m : answers.Shown())
        done = done || m.text == QStringLiteral("電子帳票(PDF)の出力が完了しました。");
    EXPECT_FALSE(done);
    EXPECT_FALSE(answers.Shown().isEmpty()) << "the failed page was shown";
}

// The consumer edition: the send dialog follows a PDF run, between the
// window's modal begin and end.
TEST_F(D010PrnWndTest, ConsumerEditionSendDialogAfterTheRun)
{
    TScriptedResponder answers;
    ASSERT_TRUE(TNameMgr::Instance()->SetName(0, QStringLiteral("4")));
    addEstimate(1, QStringLiteral("M-0001"), lines(2));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Mtsmr SET iMtsmrNInt2 = 77")));
    openWindow(1);
    QStringList texts, send;
    bool modalInside = false;
    w->ModalRunner = [&](QWidget *dlg) {
        auto *d = qobject_cast<TYB50DlgFrm *>(dlg);
        EXPECT_NE(d, nullptr);
        if (d) {
            texts = d->Texts();
            send = d->SendList();
        }
        modalInside = w->IsInModal();
        return 0;
    };
    f8ToPdf(m_dir.filePath(QStringLiteral("e4.pdf")));
    finishRun();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("見積書を電子帳票(PDF)出力した"));
    EXPECT_EQ(texts.last(), QStringLiteral("見積書"));
    EXPECT_EQ(send, QStringList { QStringLiteral("77") });
    EXPECT_TRUE(modalInside);
    EXPECT_FALSE(w->IsInModal()) << "the modal state ends with the send dialog";
}

// A saved condition that is damaged gets its message, and the dialog's
// settings stay as they were.
TEST_F(D010PrnWndTest, DamagedSavedConditionIsRefusedWithItsMessage)
{
    TScriptedResponder answers;
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    {
        long number = 0;
        QByteArray block = d010jkn::MakeJknBuf(StD010PrintInfo(), 0, number);
        block.chop(12);
        TConditionKeeper k;
        ASSERT_TRUE(k.SavePrntJkn(QStringLiteral("D010"), QStringLiteral("壊れた条件"), block, block.size(),
            QStringLiteral("1"), err, true))
            << err.toStdString();
    }
    prn->PrintInfo().iPrnHakoSu = 0;
    const StD010PrintInfo before = prn->PrintInfo();
    TD012DlgFrm d(nullptr, proc.get(), prn.get(), helper.get());
    d.SetPrintInfo(&prn->PrintInfo());
    d.SetReportInfo(&prn->ReportInfo());
    d.SetCurDnpy(-1);
    fdktest::RunShown<TD012DlgFrm>(&d, [&](TD012DlgFrm *x) {
        QWidget *c = nullptr;
        long col = 0;
        ASSERT_EQ(x->Generator()->GetCtrlObject(0, 1, 70001, 0, c, col), 0);
        EXPECT_FALSE(c->isEnabled()) << "no estimate shown";
        auto *names = qobject_cast<QComboBox *>(x->Ctrl(1, 70053));
        ASSERT_NE(names, nullptr);
        ASSERT_EQ(names->count(), 1);
        names->setCurrentIndex(0);
        x->LoadJkn(); // as a choice from the list loads it
        EXPECT_TRUE(answers.Codes().contains(QStringLiteral("D010E_JKN_BROKEN")));
        x->Cancel();
    });
    const StD010PrintInfo &now = prn->PrintInfo();
    EXPECT_EQ(now.cJknNm, before.cJknNm);
    EXPECT_EQ(now.iPrnHakoSu, 0);
    EXPECT_EQ(now.iSttDay, before.iSttDay);
    EXPECT_EQ(now.iSttDayIdx, before.iSttDayIdx);
    EXPECT_EQ(now.cJshNmU, before.cJshNmU);
    EXPECT_EQ(now, before);
}

TEST_F(D010PrnWndTest, CompanyLineDialog)
{
    TScriptedResponder answers;
    ASSERT_TRUE(
        exec(QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = '株式会社フロント', cKshNm1Ge = '営業部', "
                            "cKshNm2Jo = '', cKshNm2Ge = ''")));
    (void)TCmpMgr::Instance()->ReLoad();
    TD015DlgFrm d(nullptr, proc.get());
    d.iJshNmIdx = 0;
    d.iPrnTel = d.iPrnFax = d.iPrnTntshNm = 1;
    const int r = fdktest::RunShown<TD015DlgFrm>(&d, [](TD015DlgFrm *x) {
        auto *names = qobject_cast<QComboBox *>(x->Ctrl(1, 3191));
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->count(), 2) << "the first pair and 印刷しない";
        EXPECT_EQ(names->itemText(1), QStringLiteral("印刷しない"));
        names->setCurrentIndex(1);
        for (long item : { 3007L, 3008L, 1010L })
            if (auto *c = qobject_cast<QAbstractButton *>(x->Ctrl(3, item, 0)))
                c->setChecked(false);
        x->Ok();
    });
    EXPECT_EQ(r, int(TZelForm::mrOk));
    EXPECT_EQ(d.iJshNmIdx, 2);
    EXPECT_EQ(d.iShousaiFlg, 0);
    EXPECT_TRUE(d.cJshNmU.isEmpty());
    EXPECT_EQ(d.JshNmIdxList(), QList<int>({ 0, 2 }));
}
