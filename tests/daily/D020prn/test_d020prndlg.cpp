// The order's print dialogs and its window's print run: D022 saves, loads
// and deletes named print conditions and gives them back on Cancel; D023
// chooses the company lines; F8 on the order window prints the order shown
// through D022 to PDF (the window base's run with the order's print object).
#include "tests/daily/D020prn/D020PrnEnv.h"

#include "daily/D020/D020wnd.h"
#include "daily/D020/D022dlg.h"
#include "daily/D020/D023dlg.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/DTPickerEx.h"

#include "tests/support/DriveDialog.h"
#include "tests/support/Patience.h"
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

// The operator types into an editable list, or presses a key on a control.
void type(QComboBox *c, const QString &text)
{
    QLineEdit *e = c->lineEdit();
    ASSERT_NE(e, nullptr);
    // QLineEdit's setText emits textChanged but not textEdited, so the signal for operator input
    // is emitted by hand. Without it, a handler that listens for typing would not run.
    e->setFocus();
    e->setText(text);
    Q_EMIT e->textEdited(text);
}

void press(QWidget *w, int key)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key));
}

bool enabled(TScreenDlg *d, long section, long item, long index)
{
    // A control that does not exist also counts as disabled, so a false result alone does not
    // prove that the control is on the dialog.
    QWidget *c = d->Ctrl(section, item, index);
    return c && c->isEnabled();
}

QStringList comboTexts(QComboBox *c)
{
    QStringList out;
    for (int i = 0; c && i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

class D020PrnDlgTest : public D020PrnEnv
{
protected:
    void TearDown() override
    {
        // The pointer is null in the tests that open no window. The modified mark is cleared
        // before the delete so that closing cannot depend on unsaved input, and the window goes
        // before the base class tears down what it was built on.
        if (w) {
            seam(w).slip.SetModified(false);
            delete w;
        }
        QApplication::processEvents();
        D020PrnEnv::TearDown();
    }
    // Needs a successful makePrinter first. The dialog is handed the addresses of the printer's
    // own records, which is why the tests look for its results in prn->PrintInfo() after it
    // closes. A shown value of -1 stands for no order.
    std::unique_ptr<TD022DlgFrm> dialog(long shown)
    {
        auto d = std::make_unique<TD022DlgFrm>(nullptr, proc.get(), prn.get(), helper.get());
        d->SetPrintInfo(&prn->PrintInfo());
        d->SetReportInfo(&prn->ReportInfo());
        d->SetCurDnpy(shown);
        return d;
    }
    static QAbstractButton *check(TD022DlgFrm *d, long section, long item)
    {
        return qobject_cast<QAbstractButton *>(d->Ctrl(section, item, 0));
    }

    // Clears itself when the window is destroyed, so TearDown does not delete it twice.
    QPointer<TD020WndFrm> w;
};

// F3 saves under the typed name, a pick from the list loads, F4 deletes
// after its question; Cancel gives back the conditions as they were on show.
TEST_F(D020PrnDlgTest, SavedConditionsRoundTripAndCancel)
{
    TScriptedResponder answers;
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    // Both records are copied before the dialog opens, because the dialog works on the printer's
    // originals and nothing else would keep the old values.
    const StD020PrintInfo before = prn->PrintInfo();
    const tagStREPORTINFO report = prn->ReportInfo();
    auto d = dialog(-1);
    fdktest::RunShown<TD022DlgFrm>(d.get(), [&](TD022DlgFrm *x) {
        ASSERT_NE(x->Generator(), nullptr);
        EXPECT_FALSE(enabled(x, 1, 70001, 0)) << "no order shown";
        auto *names = qobject_cast<QComboBox *>(x->Ctrl(1, 70053));
        ASSERT_NE(names, nullptr);
        // Save "税込" with the tax line on.
        check(x, 3, 70038)->setChecked(true);
        // The blanks around the name are deliberate: the list is expected to hold the name without
        // them.
        type(names, QStringLiteral(" 税込 "));
        press(names, Qt::Key_F3);
        EXPECT_EQ(comboTexts(names), QStringList { QStringLiteral("税込") });
        // Change a box, then load the saved name: its conditions come back.
        check(x, 3, 70038)->setChecked(false);
        // The name is still in the edit field from the save. The box was switched off just before,
        // so finding it on again can come only from the loaded conditions.
        x->LoadJkn();
        EXPECT_TRUE(check(x, 3, 70038)->isChecked());
        // Delete: the question, then nothing selected.
        answers.Push(1);
        press(names, Qt::Key_F4);
        EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_PRINT_JOUKEN_DELETE")));
        EXPECT_TRUE(comboTexts(names).isEmpty());
        EXPECT_TRUE(names->currentText().isEmpty());
        press(names, Qt::Key_Escape);
    });
    // The tax box was changed several times above, so equality here shows that Cancel restored the
    // record. The deletion is not undone by it: the table holds no D020 row afterwards.
    EXPECT_EQ(prn->PrintInfo(), before);
    EXPECT_EQ(prn->ReportInfo().lYoshikiNo, report.lYoshikiNo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn WHERE cDispID = 'D020'")).toInt(), 0);
}

TEST_F(D020PrnDlgTest, EnableRulesAndConfirm)
{
    TScriptedResponder answers;
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    auto d = dialog(5);
    const int result = fdktest::RunShown<TD022DlgFrm>(d.get(), [&](TD022DlgFrm *x) {
        ASSERT_NE(x->Generator(), nullptr);
        EXPECT_TRUE(enabled(x, 1, 70001, 0)) << "an order is shown";
        auto *dates = qobject_cast<QComboBox *>(x->Ctrl(3, 70042));
        ASSERT_NE(dates, nullptr);
        struct Case {
            int index;
            bool picker;
        };
        // Entry 1 comes first, so the date picker is seen to switch on and then off again for
        // entries 2 and 0. SetEnableState is called directly because setCurrentIndex does not emit
        // the activated signal that an operator's pick would.
        for (const Case c : { Case { 1, true }, Case { 2, false }, Case { 0, false } }) {
            SCOPED_TRACE(c.index);
            dates->setCurrentIndex(c.index);
            x->SetEnableState();
            EXPECT_EQ(enabled(x, 3, 19002, 1), c.picker);
        }
        check(x, 3, 70039)->setChecked(false);
        x->SetEnableState();
        EXPECT_FALSE(enabled(x, 3, 70041, 0)) << "first-page total follows the header total";
        check(x, 3, 70037)->setChecked(false);
        x->SetEnableState();
        EXPECT_FALSE(enabled(x, 3, 99001, 0)) << "no company block, no company lines";
        // List position and stored value differ: entry 2 arrives in the record as 3. The picker is
        // disabled for this entry, yet its date must survive the confirm.
        dates->setCurrentIndex(2);
        press(dates, Qt::Key_F7);
    });
    EXPECT_EQ(result, int(TZelForm::mrOk));
    EXPECT_EQ(d->OutputMode(), 2);
    EXPECT_EQ(prn->PrintInfo().iJchDnpyDayIdx, 3);
    EXPECT_EQ(prn->PrintInfo().iPrnHeadGkei, 0);
    EXPECT_EQ(prn->PrintInfo().iPrnJshInfo, 0);
    EXPECT_EQ(prn->PrintInfo().iJchDnpyDay, kToday) << "the date stays in the record";
}

TEST_F(D020PrnDlgTest, CompanyLineDialog)
{
    TScriptedResponder answers;
    // With both second names blank, the list has just the company name and the entry for printing
    // none. The reload has to follow the update for the dialog to see it.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cKshNm2Jo = '', cKshNm2Ge = ''")));
    (void)TCmpMgr::Instance()->ReLoad();
    struct Case {
        const char *name;
        int choice; // list entry
        bool anyBox;
        int16_t index;
        uint8_t detail;
    };
    // List entry 1 gives index 2 and entry 0 gives index 0. The detail flag is 0 when neither a
    // name nor a box is chosen; the phone box alone raises it to 1, and so does the name alone.
    const Case cases[] = {
        { "印刷しない and nothing else", 1, false, 2, 0 },
        { "印刷しない with the phone", 1, true, 2, 1 },
        { "the company name", 0, false, 0, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TD023DlgFrm d(nullptr, proc.get());
        // Starts from the opposite state, name chosen and three items on, so the first case
        // reaches detail 0 only if the dialog writes its choices back.
        d.iJshNmIdx = 0;
        d.iPrnTel = d.iPrnFax = d.iPrnTntshNm = 1;
        const int r = fdktest::RunShown<TD023DlgFrm>(&d, [&](TD023DlgFrm *x) {
            auto *names = qobject_cast<QComboBox *>(x->Ctrl(1, 3191));
            ASSERT_NE(names, nullptr);
            EXPECT_EQ(comboTexts(names),
                QStringList({ QStringLiteral("株式会社サンプル商事"), QStringLiteral("印刷しない") }));
            names->setCurrentIndex(c.choice);
            for (long item : { 3007L, 3008L, 1010L })
                if (auto *b = qobject_cast<QAbstractButton *>(x->Ctrl(3, item, 0)))
                    b->setChecked(c.anyBox && item == 3007L);
            press(names, Qt::Key_F12);
        });
        EXPECT_EQ(r, int(TZelForm::mrOk));
        EXPECT_EQ(d.iJshNmIdx, c.index);
        EXPECT_EQ(d.iShousaiFlg, c.detail);
        EXPECT_EQ(d.cJshNmU.isEmpty(), c.index == 2);
    }
}

// The company-line dialogs of the estimate and the order ignore their keys
// only with Shift: F12 with Ctrl or Alt confirms.
TEST_F(D020PrnDlgTest, CompanyLineDialogTakesF12WithCtrlOrAltButNotWithShift)
{
    TScriptedResponder answers;
    struct Case {
        Qt::KeyboardModifiers mods;
        int result;
    };
    const Case cases[] = { { Qt::NoModifier, TZelForm::mrOk }, { Qt::ControlModifier, TZelForm::mrOk },
        { Qt::AltModifier, TZelForm::mrOk }, { Qt::ShiftModifier, TZelForm::mrCancel } };
    for (const QString &screen : { QStringLiteral("D015"), QStringLiteral("D023") })
        for (const Case &c : cases) {
            SCOPED_TRACE(screen.toStdString() + " " + std::to_string(int(c.mods)));
            TSlipJshDlg d(nullptr, proc.get(), screen);
            d.iJshNmIdx = 2;
            const int r = fdktest::RunShown<TSlipJshDlg>(&d, [&](TSlipJshDlg *x) {
                QWidget *names = x->Ctrl(1, 3191);
                ASSERT_NE(names, nullptr);
                names->setFocus();
                QTest::keyClick(names, Qt::Key_F12, c.mods);
                // After Shift+F12 the dialog is still open, and Escape ends it with mrCancel. The
                // other modifiers have closed it by now, so the Escape is skipped and mrOk stands.
                if (x->isVisible())
                    QTest::keyClick(names, Qt::Key_Escape);
            });
            EXPECT_EQ(r, c.result);
        }
}

// F8 on the order window: the print dialog on the order shown, PDF, the
// run, the completion message; the PDF holds the order.
TEST_F(D020PrnDlgTest, WindowF8PrintsTheOrderShown)
{
    TScriptedResponder answers;
    // Two orders are stored, J-0001 by default and J-0002 with key 2. The window is set to the
    // second, so a run that ignored the order shown would put the wrong number in the PDF.
    addOrder(Order());
    Order other;
    other.edp = 2;
    other.number = "J-0002";
    addOrder(other);
    w = new TD020WndFrm();
    auto p = std::make_unique<TD020Proc>();
    ASSERT_EQ(p->Init(), 1);
    seam(w).proc = std::move(p);
    seam(w).slip.key.edp = 2;
    seam(w).slip.AsStored();
    ASSERT_NE(w->Printer(), nullptr);
    const QString file = m_dir.filePath(QStringLiteral("order.pdf"));
    int shown = 0;
    // Polls for the dialog, at once and then every 10 ms, for up to 300 retries or about three
    // seconds. The function captures itself by reference to reschedule, so it must outlive the
    // timers; tries is captured by value because the parameter is gone when the timer fires.
    std::function<void(int)> onDialog = [&](int tries) {
        QTimer::singleShot(tries > 0 ? 10 : 0, w, [&, tries] {
            TD022DlgFrm *d = w->PrintDialog();
            if ((!d || !d->isVisible() || !d->Generator()) && tries < 300) {
                onDialog(tries + 1);
                return;
            }
            ASSERT_NE(d, nullptr);
            ++shown;
            EXPECT_TRUE(qobject_cast<QAbstractButton *>(d->Ctrl(1, 70001, 0))->isChecked())
                << "F8 starts on the order shown";
            // Queued before ExportPdf, because the options dialog opens inside that call and has
            // to be filled in from its event loop.
            QTimer::singleShot(0, d, [d, file] {
                TYC33DlgFrm *o = d->PdfOptions();
                ASSERT_NE(o, nullptr);
                o->FileEdit()->setText(file);
                if (o->Accept())
                    o->accept();
            });
            d->ExportPdf();
            // A dialog left open would keep F8_Proc from returning.
            if (d->isVisible())
                d->close();
        });
    };
    // Has to be scheduled before F8_Proc, which returns after the dialog has closed; the count of
    // 1 is checked straight after.
    onDialog(0);
    w->F8_Proc();
    EXPECT_EQ(shown, 1);
    ASSERT_NE(w->PrintHelper(), nullptr) << answers.Codes().join(QLatin1Char(',')).toStdString();
    w->PrintHelper()->RunPendingJob();
    // The helper pointer becomes null when the run ends. qWait processes events between the
    // checks, so the run can go on while the test waits.
    for (int i = 0; i < fdktest::kPatienceMs / 5 && w->PrintHelper(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(w->PrintHelper(), nullptr) << "the run ended";
    bool done = false;
    for (const TMsgShown &m : answers.Shown())
        done = done || m.text == QStringLiteral("電子帳票(PDF)の出力が完了しました。");
    EXPECT_TRUE(done);
    ASSERT_TRUE(QFile::exists(file));
    // The message and the file are already checked at this point; without the tool, just the text
    // comparison is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("J-0002"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("J-0001"))) << "only the order shown";
}
