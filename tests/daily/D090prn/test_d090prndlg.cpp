// The deposit print dialogs: D093 (forms, conditions by name, the deposit's
// own choices, automatic mode) and the company-line dialog D094, on their
// generated screens with QTest keys; the automatic mode prints the deposits
// of a search to PDF.
#include "tests/daily/D090prn/D090PrnEnv.h"

#include "daily/D090/D093dlg.h"
#include "daily/D090/D094dlg.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "tests/support/FormCopies.h"
#include "tests/support/Patience.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

// Returns null both when there is no generator and when the lookup fails, so callers can test or
// assert one value. An item can hold several widgets, told apart by index; the default here is 1.
QWidget *d090Ctrl(TSurfaceGenerator *g, long section, long item, long index = 1)
{
    QWidget *w = nullptr;
    long col = 0;
    // GetCtrlObject reports success as 0 and fills w and col; the column isn't needed by these
    // tests.
    if (!g || g->GetCtrlObject(0, section, item, index, w, col) != 0)
        return nullptr;
    return w;
}

// The default index is 0, not 1 as in d090Ctrl, so a call without an index looks at a different
// widget of the item than d090Ctrl does. A control that can't be found counts as disabled.
bool d090Enabled(TSurfaceGenerator *g, long section, long item, long index = 0)
{
    QWidget *w = d090Ctrl(g, section, item, index);
    return w && w->isEnabled();
}

// The focus moves first, so the control left behind gets its focus-out handling before the key
// arrives, as it would for an operator.
void d090Press(QWidget *w, int key)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key));
}

// QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so the
// signal is sent by hand to reach handlers tied to it. A failed ASSERT leaves only this helper;
// the calling test goes on.
void d090Choose(QWidget *w, int index)
{
    auto *c = qobject_cast<QComboBox *>(w);
    ASSERT_NE(c, nullptr);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}

// Accepts a plain line edit or an editable combo box. A combo box that isn't editable has no line
// edit and fails the ASSERT. setText sends textChanged but not textEdited, hence the explicit
// signal.
void d090Type(QWidget *w, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    if (auto *c = qobject_cast<QComboBox *>(w))
        e = c->lineEdit();
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->setText(text);
    Q_EMIT e->textEdited(text);
}

// Runs act once the modal dialog is up and active, then closes it unless act did.
// FDK_SHOT_DIR=<folder> saves a picture of the dialog as it opens.
template <typename Dlg> int d090Modal(Dlg *dlg, const std::function<void(Dlg *)> &act)
{
    // The timer has to be set before ShowModal, which blocks; it fires from the dialog's own event
    // loop. Using dlg as context drops the call if the dialog is destroyed first, and act is
    // captured by value.
    QTimer::singleShot(0, dlg, [dlg, act] {
        // Keyboard focus works only in the active window, and the pending show and focus events
        // must be handled before act sends keys.
        QApplication::setActiveWindow(dlg);
        QApplication::processEvents();
        if (const QString shots = qEnvironmentVariable("FDK_SHOT_DIR"); !shots.isEmpty())
            dlg->grab().save(QStringLiteral("%1/%2.png").arg(shots, dlg->objectName()));
        if (act)
            act(dlg);
        // A dialog left open would keep ShowModal from returning. One that act has already closed
        // with a key is left alone, so the result of that key is what comes back.
        if (dlg->isVisible())
            dlg->close();
    });
    return dlg->ShowModal();
}

} // namespace

// Fixture that gives each test a fresh print object, helper and pipe, plus the list of D090 forms.
// Tests first set prn->PrintInfo() or save a condition, then call makeDialog and drive the dialog
// through d090Modal.
class D090DlgTest : public D090PrnEnv
{
protected:
    void SetUp() override
    {
        D090PrnEnv::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure must
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        // The automatic task is shared by the whole process and one test fills it in. It is
        // released before and after each test so that its settings don't reach the next one.
        TAutoTaskforFdk::Release();
        prn = std::make_unique<TD090Prn>();
        prn->Init();
        helper = std::make_unique<TPrtHelper>();
        pipe = std::make_unique<TPipe>();
        long count = 0;
        helper->GetReportsInfoList(QStringLiteral("D090"), count, forms, -1, 0);
        // Every form prints on a printer that writes a file.
        for (const tagStREPORTINFO &r : std::as_const(forms)) {
            helper->SetPrinterForForm(r.lYoshikiNo, QStringLiteral("PDF"));
            helper->SetPrintFileForForm(r.lYoshikiNo, m_dir.filePath(QStringLiteral("printer.pdf")));
        }
    }
    void TearDown() override
    {
        TAutoTaskforFdk::Release();
        D090PrnEnv::TearDown();
    }

    // An unknown code gives a default record and no failure here, so a test that depends on a form
    // being present should check the number, as the form copy test does.
    tagStREPORTINFO formOf(const QString &code) const
    {
        for (const tagStREPORTINFO &r : forms)
            if (r.cYoshikiCd == code)
                return r;
        return tagStREPORTINFO();
    }

    // The form and the shown deposit are set on prn before the dialog is made. The dialog receives
    // a pointer to prn->ReportInfo(), not a copy, so a form chosen in it shows up in prn at once.
    // The dialog also holds pointers to prn, helper and pipe, which must outlive it.
    std::unique_ptr<TD093DlgFrm> makeDialog(const QString &form, long shown = 1, int autoMode = 0)
    {
        prn->ReportInfo() = formOf(form);
        prn->SetCurDnpy(shown);
        std::unique_ptr<TD093DlgFrm> d(
            d090print::MakePrintDlg(nullptr, prn.get(), helper.get(), shown, false));
        d->SetReportInfo(&prn->ReportInfo());
        d->SetWindowPipe(pipe.get(), 0);
        d->SetCurDnpy(shown);
        d->SetAutoMode(autoMode);
        return d;
    }

    // Packs through a temporary print object, so the fixture's prn keeps its own conditions. The
    // form's number is packed too, which is why choosing a saved condition can also switch the
    // form.
    void saveCondition(const QString &name, const StD090PrintJkn &jkn, const QString &form)
    {
        TD090Prn p;
        p.PrintInfo() = jkn;
        p.PrintInfo().cJknNm = name;
        p.ReportInfo().lYoshikiNo = formOf(form).lYoshikiNo;
        QString version, err;
        const QByteArray blob = p.PackPrntJkn(version);
        ASSERT_TRUE(TConditionKeeper().SavePrntJkn(
            QStringLiteral("D090"), name, blob, long(blob.size()), version, err, true))
            << err.toStdString();
    }

    // Filled in SetUp and searched by formOf; it has to be read again when a test adds forms.
    QList<tagStREPORTINFO> forms;
};

// The date and description fields depend on both the form and the chosen index. Index 2 opens the
// date field on D090B08 and the description field on D090B00, while D090A00 keeps both closed with
// the same index 2 in each.
TEST_F(D090DlgTest, TheFormDecidesWhichChoicesAreOpen)
{
    struct Case {
        const char *form;
        int16_t dateIdx, descIdx;
        bool receipt, copy, date, desc;
    };
    // clang-format off
    const Case cases[] = {
        { "D090A00", 2, 2, false, false, false, false },
        { "D090B00", 1, 2, true,  true,  false, true },
        { "D090B08", 2, 3, true,  true,  true,  false },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        // The choices go into prn before the dialog opens, because the enabled state is checked on
        // the dialog as it comes up, with nothing pressed.
        prn->PrintInfo().iSkyDayIdx = c.dateIdx;
        prn->PrintInfo().iTekiyoIdx = c.descIdx;
        prn->PrintInfo().iShousaiFlg = 1;
        auto d = makeDialog(QString::fromLatin1(c.form));
        (void)d090Modal<TD093DlgFrm>(d.get(), [&](TD093DlgFrm *x) {
            TSurfaceGenerator *g = x->Generator();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(qobject_cast<QComboBox *>(d090Ctrl(g, 2, 1175))->currentText(),
                formOf(QString::fromLatin1(c.form)).cYoshikiNm);
            for (long item : { 20061L, 21001L, 99007L })
                EXPECT_EQ(d090Enabled(g, 4, item), c.receipt) << item;
            EXPECT_EQ(d090Enabled(g, 4, 20108), c.copy);
            EXPECT_EQ(d090Enabled(g, 6, 20068, 1), c.receipt);
            EXPECT_EQ(d090Enabled(g, 6, 2008, 1), c.date);
            EXPECT_EQ(d090Enabled(g, 6, 99021, 1), c.desc);
            EXPECT_TRUE(d090Ctrl(g, 4, 99007, 0)->font().bold());
            // These section 8 controls stay open whatever the form.
            for (long item : { 99001L, 99002L, 99008L })
                EXPECT_TRUE(d090Enabled(g, 8, item)) << item;
        });
    }
}

// A list form or a receipt is what the form file says, not what its code
// looks like: a receipt copied under a list's letter still offers the
// receipt's choices, a list under another letter does not.
TEST_F(D090DlgTest, TheFormsFileNotItsCodeDecidesTheChoices)
{
    fdktest::FormCopies copies;
    ASSERT_TRUE(copies.isValid());
    struct Case {
        const char *from, *as;
        int number;
        bool receipt;
    };
    const Case cases[] = {
        { "D090B00", "D090A09", 900991, true },
        { "D090A00", "D090C09", 900992, false },
    };
    // Each copy gets a number of its own, because printers and print files are assigned by form
    // number and a copy sharing its source's number couldn't be told apart.
    for (const Case &c : cases)
        ASSERT_TRUE(copies.Copy(QLatin1String(c.from), QLatin1String(c.as),
            [&](QJsonObject &o) { o.insert(QStringLiteral("number"), c.number); }));
    // The list from SetUp was read before the copies existed, so it is fetched again for formOf to
    // find them.
    forms.clear();
    long count = 0;
    helper->GetReportsInfoList(QStringLiteral("D090"), count, forms, -1, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.as);
        // Catches a copy that wasn't listed: formOf would return a default record, whose number
        // doesn't match.
        ASSERT_EQ(formOf(QString::fromLatin1(c.as)).lYoshikiNo, c.number);
        // The loop in SetUp ran before these numbers existed, so the copies need their own printer
        // and print file.
        helper->SetPrinterForForm(c.number, QStringLiteral("PDF"));
        helper->SetPrintFileForForm(c.number, m_dir.filePath(QStringLiteral("printer.pdf")));
        prn->PrintInfo().iShousaiFlg = 1;
        auto d = makeDialog(QString::fromLatin1(c.as));
        (void)d090Modal<TD093DlgFrm>(d.get(), [&](TD093DlgFrm *x) {
            TSurfaceGenerator *g = x->Generator();
            ASSERT_NE(g, nullptr);
            for (long item : { 20061L, 21001L, 99007L })
                EXPECT_EQ(d090Enabled(g, 4, item), c.receipt) << item;
            EXPECT_EQ(d090Enabled(g, 4, 20108), c.receipt);
            EXPECT_EQ(d090Enabled(g, 6, 20068, 1), c.receipt);
        });
    }
}

// A machine without a printer still previews and writes PDF files.
TEST_F(D090DlgTest, WithoutAPrinterPreviewAndPdfStayOpen)
{
    // Qt gives an empty name when the system has no default printer; on other machines the
    // situation can't be produced.
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // Takes back the PDF printer and print file that SetUp gave every form.
    for (const tagStREPORTINFO &r : std::as_const(forms)) {
        helper->SetPrinterForForm(r.lYoshikiNo, QString());
        helper->SetPrintFileForForm(r.lYoshikiNo, QString());
    }
    auto d = makeDialog(QStringLiteral("D090A00"));
    (void)d090Modal<TD093DlgFrm>(d.get(), [&](TD093DlgFrm *x) {
        TSurfaceGenerator *g = x->Generator();
        ASSERT_NE(g, nullptr);
        for (long item : { 99001L, 99002L, 99008L })
            EXPECT_TRUE(d090Enabled(g, 8, item)) << item;
    });
}

// Starts on D090B00, loads a condition saved for D090A00, then picks another form, and leaves with
// Escape. Cancel therefore has to undo a changed condition and two form changes, not just the last
// step.
TEST_F(D090DlgTest, CancelGivesBackTheConditionsAndTheFormAsTheyWere)
{
    StD090PrintJkn other;
    other.iPrnHikae = 0;
    other.iSkyDayIdx = 3;
    other.cTekiyo = QStringLiteral("別の条件");
    saveCondition(QStringLiteral("別の条件"), other, QStringLiteral("D090A00"));
    prn->PrintInfo().cTekiyo = QStringLiteral("元の摘要");
    auto d = makeDialog(QStringLiteral("D090B00"));
    // Taken after makeDialog and before the dialog runs, so the comparison covers exactly what the
    // modal session changed.
    const StD090PrintJkn before = prn->PrintInfo();
    const tagStREPORTINFO report = prn->ReportInfo();
    TScriptedResponder answers;
    const int result = d090Modal<TD093DlgFrm>(d.get(), [&](TD093DlgFrm *x) {
        d090Choose(d090Ctrl(x->Generator(), 1, 70053), 0);
        // Loading takes effect in prn at once, before any confirmation, which is why cancel has
        // something to restore.
        EXPECT_EQ(prn->PrintInfo().cTekiyo, QStringLiteral("別の条件"));
        EXPECT_EQ(prn->ReportInfo().cYoshikiCd, QStringLiteral("D090A00"));
        d090Choose(d090Ctrl(x->Generator(), 2, 1175), 1);
        d090Press(d090Ctrl(x->Generator(), 2, 1175), Qt::Key_Escape);
    });
    EXPECT_EQ(result, TZelForm::mrCancel);
    EXPECT_EQ(prn->PrintInfo(), before);
    EXPECT_EQ(prn->ReportInfo().cYoshikiCd, report.cYoshikiCd);
    EXPECT_EQ(prn->ReportInfo().lYoshikiNo, report.lYoshikiNo);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(' ')).toStdString();
}

// Walks through the states of the save control 99004 and the delete control 99005. With no name
// both are closed, a typed name opens save, and delete opens only once that name is stored. F3
// saves and F4 deletes.
TEST_F(D090DlgTest, ConditionsAreSavedDeletedAndAFailedSaveIsReported)
{
    TScriptedResponder answers;
    auto d = makeDialog(QStringLiteral("D090B00"));
    (void)d090Modal<TD093DlgFrm>(d.get(), [&](TD093DlgFrm *x) {
        TSurfaceGenerator *g = x->Generator();
        QWidget *name = d090Ctrl(g, 1, 70053);
        EXPECT_FALSE(d090Enabled(g, 8, 99004));
        d090Type(name, QStringLiteral("控えなし"));
        EXPECT_TRUE(d090Enabled(g, 8, 99004));
        EXPECT_FALSE(d090Enabled(g, 8, 99005));
        qobject_cast<QAbstractButton *>(d090Ctrl(g, 4, 20108, 0))->setChecked(false);
        d090Press(name, Qt::Key_F3);
        EXPECT_TRUE(d090Enabled(g, 8, 99005)) << "a saved name can be deleted";

        // The store refuses the next save: the operator is told.
        d090Type(name, QStringLiteral("二つ目\u0001"));
        d090Press(name, Qt::Key_F3);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D040E_JKN_NAME_CHAR") });

        d090Type(name, QStringLiteral("控えなし"));
        // Deleting asks a question first, so the answer must be queued before F4 is pressed.
        answers.Push(1);
        d090Press(name, Qt::Key_F4);
        EXPECT_EQ(qobject_cast<QComboBox *>(name)->currentText(), QString());
        EXPECT_FALSE(d090Enabled(g, 8, 99004));
        EXPECT_FALSE(d090Enabled(g, 8, 99005));
    });
    // Two messages are expected, the refused name and then the delete question. The ASSERT also
    // protects the call to last() from an empty list.
    ASSERT_GE(answers.Codes().size(), 2);
    EXPECT_EQ(answers.Codes().last(), QStringLiteral("1000N_PRINT_JOUKEN_DELETE"));
    EXPECT_FALSE(TConditionKeeper().Exists(QStringLiteral("D090"), QStringLiteral("控えなし")));
    EXPECT_FALSE(TConditionKeeper().Exists(QStringLiteral("D090"), QStringLiteral("二つ目\u0001")));
}

// The condition is saved while account 2 and the second company name exist, and both are removed
// afterwards. On loading, account 2 becomes 1 and name index 1 becomes 0, and the name text is
// filled from the first name.
TEST_F(D090DlgTest, ALoadedConditionWhoseAccountIsGoneTakesTheFirstAccount)
{
    StD090PrintJkn saved;
    saved.iJshKouzaEDPNo = 2;
    saved.iJshNmIdx = 1; // the second name: the sample company has one
    saveCondition(QStringLiteral("口座2"), saved, QStringLiteral("D090B00"));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JshKouza WHERE iJshKouzaEDPNo = 2")));
    // The company data is also held in memory by TCmpMgr, so a change made directly by SQL needs
    // the reload that follows.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cKshNm2Jo = '', cKshNm2Ge = ''")));
    (void)TCmpMgr::Instance()->ReLoad();
    auto d = makeDialog(QStringLiteral("D090B00"));
    TScriptedResponder answers;
    (void)d090Modal<TD093DlgFrm>(d.get(), [&](TD093DlgFrm *x) {
        d090Choose(d090Ctrl(x->Generator(), 1, 70053), 0);
        EXPECT_EQ(prn->PrintInfo().cJknNm, QStringLiteral("口座2"));
        EXPECT_EQ(prn->PrintInfo().iJshKouzaEDPNo, 1);
        EXPECT_EQ(prn->PrintInfo().iJshNmIdx, 0) << "a blank second name falls back to the first";
        EXPECT_EQ(prn->PrintInfo().cJshNm1, QStringLiteral("株式会社サンプル商事"));
    });
}

// The dialog works on jkn through a pointer. The same edits are made twice, once confirmed with
// F12, which keeps them, and once left with Escape, which must bring back every field.
TEST_F(D090DlgTest, CompanyLinesDialogEditsInPlaceAndCancelRestores)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cKshNm2Jo = '', cKshNm2Ge = ''")));
    (void)TCmpMgr::Instance()->ReLoad();
    StD090PrintJkn jkn;
    jkn.iJshKouzaEDPNo = 2;
    const StD090PrintJkn before = jkn;
    for (const bool ok : { true, false }) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        // The first pass changes jkn itself, so the second needs the starting values again.
        jkn = before;
        TD094DlgFrm dlg(nullptr, prn.get());
        dlg.SetPrintJkn(&jkn);
        TScriptedResponder answers;
        const int result = d090Modal<TD094DlgFrm>(&dlg, [&](TD094DlgFrm *x) {
            TSurfaceGenerator *g = x->Generator();
            auto *names = qobject_cast<QComboBox *>(d090Ctrl(g, 1, 3191));
            auto *accounts = qobject_cast<QComboBox *>(d090Ctrl(g, 1, 1077));
            // A failure here leaves only the lambda; d090Modal then closes the dialog, so the test
            // doesn't hang.
            ASSERT_TRUE(names && accounts);
            EXPECT_EQ(names->count(), 2) << "no second name: the first and 印刷しない";
            EXPECT_EQ(names->itemText(1), QStringLiteral("印刷しない"));
            EXPECT_EQ(accounts->count(), 3);
            // Account 2 is the second entry, hence position 1.
            EXPECT_EQ(accounts->currentIndex(), 1);
            d090Choose(names, 1);
            d090Choose(accounts, 2);
            for (long item : { 1002L, 3007L, 1010L, 3192L, 3008L })
                qobject_cast<QAbstractButton *>(d090Ctrl(g, 3, item, 0))->setChecked(false);
            d090Press(names, ok ? Qt::Key_F12 : Qt::Key_Escape);
        });
        EXPECT_EQ(result, ok ? TZelForm::mrOk : TZelForm::mrCancel);
        if (!ok) {
            EXPECT_EQ(jkn, before);
            continue;
        }
        // The stored value is not the list position. With the blank second name left out, the
        // no-print entry sits at position 1 but is stored as 2, and both name texts are emptied.
        // In the account list, position 2 is stored as account 0.
        EXPECT_EQ(jkn.iJshNmIdx, 2);
        EXPECT_EQ(jkn.cJshNm1, QString());
        EXPECT_EQ(jkn.cJshNm2, QString());
        EXPECT_EQ(jkn.iJshKouzaEDPNo, 0);
        EXPECT_EQ(jkn.iShousaiFlg, 0);
        EXPECT_EQ(jkn.iPrnFax, 0);
    }
}

// The company-lines dialog ignores its keys only with Shift: F12 with Ctrl
// or Alt confirms.
TEST_F(D090DlgTest, CompanyLinesDialogTakesF12WithCtrlOrAltButNotWithShift)
{
    TScriptedResponder answers;
    const std::pair<Qt::KeyboardModifiers, int> cases[] = { { Qt::ControlModifier, TZelForm::mrOk },
        { Qt::AltModifier, TZelForm::mrOk }, { Qt::ShiftModifier, TZelForm::mrCancel } };
    for (const auto &[mods, expected] : cases) {
        SCOPED_TRACE(int(mods));
        StD090PrintJkn jkn;
        TD094DlgFrm dlg(nullptr, prn.get());
        dlg.SetPrintJkn(&jkn);
        const int result = d090Modal<TD094DlgFrm>(&dlg, [&](TD094DlgFrm *x) {
            QWidget *names = d090Ctrl(x->Generator(), 1, 3191);
            ASSERT_NE(names, nullptr);
            names->setFocus();
            QTest::keyClick(names, Qt::Key_F12, mods);
            // Only needed when F12 was ignored. With Shift the dialog is still open, and Escape
            // ends it with mrCancel, the result expected for that case.
            if (x->isVisible())
                QTest::keyClick(names, Qt::Key_Escape);
        });
        EXPECT_EQ(result, expected);
    }
}

// Runs the whole path without a key press: the task picks condition, form and output, the dialog
// confirms itself, and the print object then writes the PDF. Deposits 1 and 3 belong to customer 1
// and deposit 2 to customer 2, so the search must print N-0001 and N-0003 only.
TEST_F(D090DlgTest, AutomaticModePrintsTheSearchedDepositsToPdf)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, { { 1, "1000" } });
    addDeposit(2, QStringLiteral("N-0002"), 20240402, 2, { { 3, "2000" } }, QString(),
        QStringLiteral("有限会社みどり園芸"));
    addDeposit(3, QStringLiteral("N-0003"), 20240403, 1, { { 3, "3000" } });
    if (HasFatalFailure())
        return;
    StD090PrintJkn saved;
    saved.iPrnHikae = 0;
    saveCondition(QStringLiteral("自動"), saved, QStringLiteral("D090B08"));
    // The task must be filled in before the dialog is made. Its form, D090B08, differs on purpose
    // from the D090B00 given to makeDialog, so the later check proves that the task's form wins.
    StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    task.Mode = 2;
    task.OutputKind = 3;
    task.PrintJknName = QStringLiteral("自動");
    task.ReportNo = formOf(QStringLiteral("D090B08")).lYoshikiNo;
    // The proposed file goes into the home folder: the test's own.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", m_dir.path().toLocal8Bit());
    // The guard puts HOME back on every way out, including a failed ASSERT or a skip.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });

    // The search of the task: the deposits of customer 1.
    static const slip::Column columns[] = { { 0, "iTkskEDPNo", slip::ColType::Int, 0, nullptr } };
    slip::Kind kind {};
    kind.headTable = "NyknDnpy";
    kind.keyColumn = "iNyknEDPNo";
    kind.headColumns = columns;
    kind.headColumnCount = 1;
    slipnav::Condition cond;
    ASSERT_TRUE(cond.add(kind, QStringLiteral("iTkskEDPNo"), slipnav::Condition::Eq, 1));
    prn->SetSelection(cond);

    // Deposit 3 is the one shown and 1 turns automatic mode on; the output must still follow the
    // search.
    auto d = makeDialog(QStringLiteral("D090B00"), 3, 1);
    bool ended = false;
    // Called for each page the printout needs. prn puts the page's fields into the helper, and
    // they are copied under the page number before another page replaces them. The lambdas capture
    // locals by reference, so the job has to run inside this test.
    pipe->OnRequestNextData = [&](TPipe *, long page) {
        QString e;
        EXPECT_TRUE(prn->RequestNextData(page, e)) << e.toStdString();
        pages[page] = helper->PageFields();
    };
    pipe->OnEndOfPrint = [&](TPipe *) { ended = true; };
    QString err;
    // The print manager is set up before the pipe is connected; a failure in the first step skips
    // the second and leaves its text in err.
    ASSERT_TRUE(prn->InitPrtMgr(helper.get(), err) && prn->Connect(pipe.get(), 0, err)) << err.toStdString();
    TScriptedResponder answers;
    // Nothing to press: the task's output runs by itself.
    const int result = d090Modal<TD093DlgFrm>(d.get(), [](TD093DlgFrm *x) {
        // qWait keeps the event loop running so the dialog can work by itself. If it hasn't closed
        // within the patience limit, the loop ends, d090Modal closes it and the check for mrOk
        // fails.
        for (int i = 0; i < fdktest::kPatienceMs / 5 && x->isVisible(); ++i)
            QTest::qWait(5);
    });
    ASSERT_EQ(result, TZelForm::mrOk) << answers.Codes().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(d->OutputMode(), 3);
    EXPECT_EQ(prn->ReportInfo().cYoshikiCd, QStringLiteral("D090B08"));
    EXPECT_EQ(prn->PrintInfo().iGenzaiGamen, 0) << "the task prints its search, not the deposit shown";
    EXPECT_EQ(prn->PrintInfo().iPrnHikae, 0);
    ASSERT_FALSE(d->PdfFileName().isEmpty());
    // Start leaves a job pending and RunPendingJob carries it out, so the end flag, page count and
    // written files are checked only after both.
    ASSERT_TRUE(prn->Start(d->OutputMode(), err)) << err.toStdString();
    helper->RunPendingJob();
    EXPECT_TRUE(ended);
    ASSERT_EQ(prn->PageCount(), 1);
    // Both deposits are on page 1, told apart by the first argument of Id. value() gives an empty
    // map for a page that was never requested, so the check fails cleanly.
    EXPECT_EQ(pages.value(1).value(prtfield::Id(1, 1, 0, 1, 80574)), QStringLiteral("N-0001"));
    EXPECT_EQ(pages.value(1).value(prtfield::Id(2, 1, 0, 1, 80574)), QStringLiteral("N-0003"));
    EXPECT_EQ(helper->WrittenFiles(), QStringList { d->PdfFileName() });
    // Only the look into the PDF text needs the tool; the checks above have already run and their
    // failures still count.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = pdfText(d->PdfFileName());
    EXPECT_TRUE(text.contains(QStringLiteral("N-0003")));
    EXPECT_FALSE(text.contains(QStringLiteral("みどり園芸")));
}

// The main window as the dialogs see it: records the modal phases.
class D090ModalMain : public QWidget, public TWinMsgReceiver
{
public:
    D090ModalMain() { handle = win::RegisterWindow(this); }
    // Copies the flags out of the record behind LParam rather than keeping the pointer. Every
    // message, recorded or not, is answered with 0.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_MODAL_STATE)
            flags << reinterpret_cast<const StMODALINFO *>(m.LParam)->Flags;
        m.Result = 0;
    }
    HWND handle = 0;
    QList<quint32> flags;
};

// Printer settings (F6) begin a modal phase only when they start, and end it.
TEST_F(D090DlgTest, PrinterSettingsThatDoNotStartBeginNoModalPhase)
{
    D090ModalMain main;
    win::SetMainForm(main.handle);
    // Declared after main, so it runs before main is destroyed and the main form handle never
    // refers to a dead window.
    const auto unset = qScopeGuard([] { win::SetMainForm(0); });
    for (const bool prepared : { false, true }) {
        SCOPED_TRACE(prepared ? "prepared" : "no form prepared");
        main.flags.clear();
        TPrtHelper fresh;
        // Stands in for the operator accepting the printer settings, so no real dialog has to be
        // handled.
        fresh.SetParamsAnswer([](QPrinter &) { return true; });
        prn->ReportInfo() = formOf(QStringLiteral("D090B00"));
        if (prepared) {
            ASSERT_TRUE(fresh.MakeIniFile(prn->ReportInfo().lYoshikiNo));
        }
        // Built directly rather than with makeDialog, because it must use the fresh helper instead
        // of the fixture's prepared one. It is never shown; only PrinterSetup is called.
        TD093DlgFrm d(nullptr, prn.get(), &fresh);
        d.SetReportInfo(&prn->ReportInfo());
        d.SetWindowPipe(pipe.get(), 0);
        TScriptedResponder answers;
        d.PrinterSetup();
        // The phase ends after PrinterSetup has returned, so the prepared case waits until both
        // messages are in or the time is up. The other case expects none and skips the loop.
        for (int i = 0; i < fdktest::kPatienceMs / 5 && prepared && main.flags.size() < 2; ++i)
            QTest::qWait(5);
        // Flag 1 begins the phase and flag 2 ends it, in that order. Without a prepared form there
        // is no phase, and the operator gets one message instead.
        EXPECT_EQ(main.flags, prepared ? (QList<quint32> { 1, 2 }) : QList<quint32>());
        EXPECT_EQ(answers.Shown().size(), prepared ? 0 : 1);
    }
}
