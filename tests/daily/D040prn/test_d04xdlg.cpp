// The print dialog of the sales slip window and its option dialogs, shown
// headless over the sample company: form list, enabled states by form,
// saved conditions by name, the per-form options, the payment-slip settings
// with their checks, the revenue-stamp dialog, and a PDF written through the
// dialog path.
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D042dlg.h"
#include "daily/D040/D043dlg.h"
#include "daily/D040/D044dlg.h"
#include "daily/D046dlg.h"
#include "daily/PrintJknCodec.h"
#include "daily/SlipPrintDlg.h"
#include "framework/NumEdit.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/text/CConvYmd.h"
#include "platform/print/PdfPost.h"
#include "platform/print/PrinterPicture.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace
{

// Looks up one control of a generated screen. A null generator or a nonzero return from
// GetCtrlObject gives null, so callers can assert on the result. The column that the call hands
// out is needed only to satisfy its signature. The tests pass index 0 for buttons and switches,
// and leave the default 1 for edits, lists, labels and panels.
QWidget *ctrl(TSurfaceGenerator *g, long section, long item, long index = 1)
{
    QWidget *w = nullptr;
    long col = 0;
    if (!g || g->GetCtrlObject(0, section, item, index, w, col) != 0)
        return nullptr;
    return w;
}

// The index defaults to 0 here but to 1 in ctrl, so a list or an edit must be asked for with an
// explicit 1. A control that is not found counts as disabled, and so does one whose parent is
// disabled, because QWidget::isEnabled takes the parents into account.
bool enabled(TSurfaceGenerator *g, long section, long item, long index = 0)
{
    QWidget *w = ctrl(g, section, item, index);
    return w && w->isEnabled();
}

// The operator chooses an entry of a list.
void choose(QWidget *w, int index)
{
    // A failed assertion returns from this helper only. The calling test goes on and has to cope
    // with an unchanged list.
    auto *c = qobject_cast<QComboBox *>(w);
    ASSERT_NE(c, nullptr);
    c->setCurrentIndex(index);
    // QComboBox emits activated only for a real user choice, not for setCurrentIndex. Without this
    // line a dialog that listens to activated would miss the choice.
    Q_EMIT c->activated(index);
}

// The operator types a text (any characters) into an edit or an editable list.
void type(QWidget *w, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    // A combo box is no QLineEdit, so the first cast gives null and its inner line edit is taken
    // instead. A list that is not editable has none, and the assertion below then fails.
    if (auto *c = qobject_cast<QComboBox *>(w))
        e = c->lineEdit();
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->setText(text);
    // setText emits textChanged but not textEdited, so the signal of a typing operator is sent by
    // hand. Setting the text whole also allows Japanese names, which key clicks would need an
    // input method for.
    Q_EMIT e->textEdited(text);
}

// A key as the operator presses it: to the control, which has the focus.
void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The key event goes straight to w, but dialogs that look at the focus widget or react to
    // focus leaving another control need the focus to have moved first.
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key), mods);
}

// Runs act once the modal form is up (and active), then makes sure it is gone.
template <typename Dlg> int runModal(Dlg *dlg, const std::function<void(Dlg *)> &act)
{
    // ShowModal blocks until the dialog ends, so the action is queued beforehand and runs inside
    // the dialog's own event loop. Having dlg as the context drops the timer if the dialog is
    // destroyed before it fires.
    QTimer::singleShot(0, dlg, [dlg, act] {
        // Headless windows may not become active by themselves, and without an active window
        // focusWidget is null. The events are processed so that the activation has taken effect
        // before act looks at the focus.
        QApplication::setActiveWindow(dlg);
        QApplication::processEvents();
        act(dlg);
        // An assertion that fails inside act leaves only that lambda, with the dialog still open.
        // Closing it here lets ShowModal return, so the test fails and does not hang.
        if (dlg->isVisible())
            dlg->close();
    });
    return dlg->ShowModal();
}

// Builds the chain the dialogs work on: proc on the sample company, prn on proc, and helper with a
// file printer for each form. The dialogs get raw pointers to these, so a test's dialogs must be
// gone before TearDown runs. They are, as locals of the test body.
class PrintDlgTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        // An assertion failing in the base SetUp returns from the base only. Without this check
        // the set-up would go on with an environment that is not there.
        if (HasFatalFailure())
            return;
        // Both managers are shared by the whole process. Releasing them first drops what an
        // earlier test set, so the names below point into this test's own folder.
        TMsgMgr::Release();
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.fdk")));
        // Later expectations rest on these values: the company name appears in the proposed PDF
        // name, the empty second name keeps the name lists at two entries, and '12345' is read
        // back after a condition is saved.
        ASSERT_TRUE(exec(
            QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = '株式会社フロント', cKshNm1Ge = '営業部', "
                           "cKshNm2Jo = '', cKshNm2Ge = '', cJshInfoNChr2 = '12345', cJshInfoNChr8 = '07'")));
        // With no accounts left over, a test knows the length of the account list from its own
        // inserts: two inserted accounts and the "do not print" entry make three.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JshKouza")));
        (void)TCmpMgr::Instance()->ReLoad();
        proc = std::make_unique<TD040Proc>();
        ASSERT_EQ(proc->Init(), 1);
        // prn keeps working on proc, so proc has to be initialised before it and destroyed after
        // it.
        prn = std::make_unique<TD040Prn>(proc.get());
        prn->Init();
        helper = std::make_unique<TPrtHelper>();
        // Every form prints on a (named) printer that writes a file.
        QList<tagStREPORTINFO> list;
        long count = 0;
        // Fills list with the forms of D040. The same list serves the printer loop below and, as
        // forms, the lookups by code in the tests.
        helper->GetReportsInfoList(QStringLiteral("D040"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list) {
            helper->SetPrinterForForm(r.lYoshikiNo, QStringLiteral("PDF"));
            // All forms share one output file in the temporary folder, so a test that prints
            // cannot reach a real printer.
            helper->SetPrintFileForForm(r.lYoshikiNo, m_dir.filePath(QStringLiteral("printer.pdf")));
        }
        forms = list;
    }
    void TearDown() override
    {
        // Taken down in the opposite order of SetUp, so that no object outlives one it points to.
        helper.reset();
        prn.reset();
        proc.reset();
        TNameMgr::Release();
        SlipTestEnv::TearDown();
    }

    tagStREPORTINFO formOf(const QString &code) const
    {
        for (const tagStREPORTINFO &r : forms)
            if (r.cYoshikiCd == code)
                return r;
        // An unknown code gives a default record with an empty code and not a failure, so a
        // mistyped form code shows up only later. Tests that must be sure check cYoshikiCd
        // themselves.
        return tagStREPORTINFO();
    }

    std::unique_ptr<TD042DlgFrm> makeDialog(const QString &formCode, long curDnpy = 1)
    {
        // The form is written into prn before the dialog is built, and the dialog then gets
        // pointers to prn's own records. What the operator changes is therefore visible in prn at
        // once, and the tests check it there while the dialog is still open.
        prn->ReportInfo() = formOf(formCode);
        auto d = std::make_unique<TD042DlgFrm>(nullptr, proc.get(), prn.get(), helper.get());
        d->SetPrintInfo(&prn->PrintInfo());
        d->SetReportInfo(&prn->ReportInfo());
        d->SetWindowPipe(&pipe, 0);
        // The tests pass -1 for a slip that is not saved yet, and the default 1 stands for an
        // existing one.
        d->SetCurDnpy(curDnpy);
        return d;
    }

    // Shows the dialog (set-up runs), acts, then cancels unless act closed it.
    int withDialog(TD042DlgFrm *d, const std::function<void(TD042DlgFrm *)> &act)
    {
        return runModal<TD042DlgFrm>(d, act);
    }

    void addSlip(int edp, const QString &number, int lines)
    {
        // The header amounts are fixed at 1000 + 100 = 1100 whatever the number of lines, while
        // each line below is 2 x 500 = 1000. Use these slips for counting pages and files, not for
        // comparing totals.
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, "
                           "iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, "
                           "mTtlKngk, iTaxRateKbCd) VALUES (?, ?, 20240415, 1, '株式会社山田商店', 1, "
                           "'株式会社山田商店', 1, ?, 1000, 100, 1100, 1)"),
            { edp, number, lines }));
        // Line numbers run from 1 to lines, which matches the line count stored in the header.
        for (int n = 1; n <= lines; ++n)
            ASSERT_TRUE(exec(
                QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, "
                               "mSry, cTni, mTnk, mKngk, iTaxKb, cBikou) "
                               "VALUES (?, ?, 1, 1, 'ボールペン', 2, '本', 500, 1000, 1, '')"),
                { edp, n }));
    }

    std::unique_ptr<TD040Proc> proc;
    std::unique_ptr<TD040Prn> prn;
    std::unique_ptr<TPrtHelper> helper;
    // One pipe joins both sides: the PDF test connects prn to it and sets its callbacks, and
    // makeDialog hands the same pipe to the dialog.
    TPipe pipe;
    QList<tagStREPORTINFO> forms;
    // googletest creates a new fixture for each test, so each test starts with an empty folder
    // that is deleted with the fixture.
    QTemporaryDir m_dir;
};

// ------------------------------------------------------------------ TD046

TEST_F(PrintDlgTest, StampDialogHandsBackItsValuesOnlyAfterOk)
{
    // Collects the codes of the messages shown and answers questions from its queue, so no message
    // box waits for an operator. An empty code list at the end proves that nothing was asked.
    TScriptedResponder answers;
    TD046DlgFrm d;
    d.InshiKin = 31500;
    d.ModuleWidth = _CDecimal("0.16");
    d.ModuleAdj = 0;
    int result = runModal<TD046DlgFrm>(&d, [](TD046DlgFrm *x) {
        auto *stamp = qobject_cast<TNumEdit *>(ctrl(x->Generator(), 1, 99021));
        auto *width = qobject_cast<TNumEdit *>(ctrl(x->Generator(), 2, 99022));
        auto *adj = qobject_cast<QComboBox *>(ctrl(x->Generator(), 2, 99023));
        ASSERT_TRUE(stamp && width && adj);
        // The currency value is scaled by 10000, so 31500 reads as 315000000.
        EXPECT_EQ(stamp->GetValueCurrency(), 315000000);
        EXPECT_EQ(width->text(), QStringLiteral("0.16"));
        EXPECT_EQ(adj->currentText(), QStringLiteral("調整しない"));
        press(stamp, Qt::Key_F12);
    });
    EXPECT_EQ(result, TZelForm::mrOk);
    EXPECT_EQ(d.InshiKin, 31500);
    EXPECT_EQ(d.ModuleWidth, _CDecimal("0.16"));
    EXPECT_EQ(d.ModuleAdj, 0);
    EXPECT_TRUE(answers.Codes().isEmpty());

    // An empty threshold is asked for first; a width outside its limits shows empty and is asked for.
    TD046DlgFrm e;
    e.InshiKin = 1000;
    // Zero is outside the limits of the width, so the field opens empty. This prepares the second
    // refusal below.
    e.ModuleWidth = _CDecimal(0);
    e.ModuleAdj = 2;
    result = runModal<TD046DlgFrm>(&e, [](TD046DlgFrm *x) {
        auto *stamp = qobject_cast<TNumEdit *>(ctrl(x->Generator(), 1, 99021));
        auto *width = qobject_cast<TNumEdit *>(ctrl(x->Generator(), 2, 99022));
        EXPECT_TRUE(width->text().isEmpty());
        // The checks stop at the first failure. With both fields empty, OK reports only the
        // threshold; once that holds 999999999, the next OK reports the width. This gives the two
        // codes expected below, in that order.
        stamp->SetStrValue(QString());
        x->Ok();
        EXPECT_TRUE(x->isVisible());
        stamp->SetStrValue(QStringLiteral("999999999"));
        x->Ok();
        EXPECT_TRUE(x->isVisible());
        press(width, Qt::Key_Escape);
    });
    EXPECT_EQ(result, TZelForm::mrCancel);
    EXPECT_EQ(answers.Codes(),
        (QStringList { QStringLiteral("D040E_NOT_INSHI_KIN"), QStringLiteral("D040E_NOT_MODULE_WIDTH") }));
    // The field held 999999999 when Esc was pressed, yet the property still has 1000. Values reach
    // the properties only through an accepted OK.
    EXPECT_EQ(e.InshiKin, 1000);
    EXPECT_EQ(e.ModuleAdj, 2);
}

// ------------------------------------------------------------------ TD043

TEST_F(PrintDlgTest, ContentOptionsFollowTheFormAndComputeTheDetailFlag)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO JshKouza (iJshKouzaEDPNo, iJshKouzaCd, cKouzaNm) VALUES "
                                    "(5, 1, 'みずほ銀行 普通'), (6, 2, '三井住友銀行 当座')")));
    // The dialogs write into this copy, so prn's own record stays as SetUp read it, and before can
    // show whether Esc undid the changes.
    StD040PrntJkn rec = prn->PrintInfo();
    const StD040PrntJkn before = rec;
    tagStREPORTINFO info = formOf(QStringLiteral("D040J00"));
    {
        TD043DlgFrm d(nullptr, proc.get());
        // The dialog gets the address and works on rec directly, so rec must outlive it.
        d.SetPrntJkn(&rec);
        d.SetReportInfo(&info);
        (void)runModal<TD043DlgFrm>(&d, [](TD043DlgFrm *x) {
            auto *names = qobject_cast<QComboBox *>(ctrl(x->Generator(), 1, 3191));
            auto *accounts = qobject_cast<QComboBox *>(ctrl(x->Generator(), 1, 1077));
            ASSERT_TRUE(names && accounts);
            // No second name: the name and "印刷しない".
            EXPECT_EQ(names->count(), 2);
            EXPECT_EQ(names->itemText(1), QStringLiteral("印刷しない"));
            EXPECT_EQ(accounts->count(), 3);
            EXPECT_EQ(accounts->itemText(0), QStringLiteral("みずほ銀行 普通"));
            // A unified form: only the company name can change.
            EXPECT_TRUE(names->isEnabled());
            EXPECT_FALSE(accounts->isEnabled());
            EXPECT_FALSE(enabled(x->Generator(), 3, 1002));
            // The name is changed first so that Esc has something to undo. Without a change the
            // comparison below would prove nothing.
            choose(names, 1);
            press(names, Qt::Key_Escape);
        });
    }
    EXPECT_EQ(rec, before) << "Esc gives the record back as it was";

    info = formOf(QStringLiteral("D040A00"));
    TD043DlgFrm d(nullptr, proc.get());
    d.SetPrntJkn(&rec);
    d.SetReportInfo(&info);
    const int result = runModal<TD043DlgFrm>(&d, [](TD043DlgFrm *x) {
        auto *names = qobject_cast<QComboBox *>(ctrl(x->Generator(), 1, 3191));
        auto *accounts = qobject_cast<QComboBox *>(ctrl(x->Generator(), 1, 1077));
        EXPECT_TRUE(accounts->isEnabled());
        choose(names, 1); // 印刷しない
        choose(accounts, 2); // 印刷しない
        // These five switches are the ones the detail flag is computed from. With all of them off
        // it becomes 0, and further down the last one alone sets it to 1.
        for (long item : { 1002L, 3007L, 1010L, 3192L, 3008L })
            qobject_cast<QAbstractButton *>(ctrl(x->Generator(), 3, item, 0))->setChecked(false);
        x->Ok();
    });
    EXPECT_EQ(result, TZelForm::mrOk);
    // The record holds the meaning of the choice, not the row of the list. With no second name,
    // "do not print" is row 1 but is still stored as 2.
    EXPECT_EQ(rec.jshNmIndex, 2);
    // Row 2 of the account list is the "do not print" entry after the two accounts, and it is
    // stored as account number 0.
    EXPECT_EQ(rec.jshKouzaEDPNo, 0);
    EXPECT_EQ(rec.shosaiFlag, 0);
    EXPECT_TRUE(rec.jshNm1.isEmpty());

    // Any single switch sets the flag; choice 0 copies the company's lines as read now.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = '新社名'")));
    (void)TCmpMgr::Instance()->ReLoad();
    // The new name was written to the database after rec was filled. Choosing row 0 must therefore
    // fetch the company's lines again, and this is how the test tells a fresh copy from the old
    // text.
    TD043DlgFrm f(nullptr, proc.get());
    f.SetPrntJkn(&rec);
    f.SetReportInfo(&info);
    (void)runModal<TD043DlgFrm>(&f, [](TD043DlgFrm *x) {
        choose(ctrl(x->Generator(), 1, 3191), 0);
        QWidget *fax = ctrl(x->Generator(), 3, 3008, 0);
        qobject_cast<QAbstractButton *>(fax)->setChecked(true);
        press(fax, Qt::Key_F12);
    });
    EXPECT_EQ(rec.shosaiFlag, 1);
    EXPECT_EQ(rec.faxNo, 1);
    EXPECT_EQ(rec.jshNm1, QStringLiteral("新社名"));
    // The second line comes from cKshNm1Ge, the lower half of the first company name, and not from
    // the second company name, which is empty here.
    EXPECT_EQ(rec.jshNm2, QStringLiteral("営業部"));
}

// The account list and the switches follow the form's slip layout, for a
// form the operator copied into the forms folder too.
TEST_F(PrintDlgTest, ContentOptionsOfferWhatTheFormHasPlacesFor)
{
    QFile source(QStringLiteral(FDK_TEST_SOURCE_DIR "/resources/forms/D040A00.json"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray copied = source.readAll();
    // QByteArray::replace does nothing when the text is missing. This check makes a changed layout
    // of the form file fail here, and not as a puzzling result in the last case.
    ASSERT_TRUE(copied.contains("\"slip\": {"));
    // Puts the setting in as the first member of the slip object and leaves the rest of the form
    // as it was, so only ownDetails can explain a different result.
    copied.replace("\"slip\": {", "\"slip\": { \"ownDetails\": false,");
    const QString folder = m_dir.filePath(QStringLiteral("forms"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile copy(folder + QStringLiteral("/D040A00.json"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(copied) == copied.size());
    // Closing flushes the file, so the dialog in the last case reads the complete form.
    copy.close();

    struct Case {
        const char *form;
        bool copiedForm;
        bool details;
    };
    // The first and the last case use the same form code but expect opposite results. That shows
    // the layout file in force decides, not the code.
    const Case cases[] = {
        { "D040A00", false, true },
        { "D040O00", false, true },
        { "D040I01", false, false },
        { "D040N09", false, false },
        { "D040A00", true, false },
    };
    StD040PrntJkn rec = prn->PrintInfo();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + (c.copiedForm ? " (copied)" : ""));
        // The environment variable is set or removed for each case, because a value left by the
        // case before would change which file is read.
        if (c.copiedForm)
            qputenv("FDK_FORMS_DIR", folder.toLocal8Bit());
        else
            qunsetenv("FDK_FORMS_DIR");
        tagStREPORTINFO info = formOf(QString::fromLatin1(c.form));
        ASSERT_FALSE(info.cYoshikiCd.isEmpty());
        TD043DlgFrm d(nullptr, proc.get());
        d.SetPrntJkn(&rec);
        d.SetReportInfo(&info);
        (void)runModal<TD043DlgFrm>(&d, [&c](TD043DlgFrm *x) {
            EXPECT_TRUE(enabled(x->Generator(), 1, 3191, 1));
            EXPECT_EQ(enabled(x->Generator(), 1, 1077, 1), c.details);
            for (long item : { 1002L, 3007L, 1010L, 3192L, 3008L })
                EXPECT_EQ(enabled(x->Generator(), 3, item), c.details) << item;
        });
    }
    // The variable belongs to the process, so it has to go before other tests open their forms.
    qunsetenv("FDK_FORMS_DIR");
}

// ------------------------------------------------------------------ TD044

TEST_F(PrintDlgTest, PaymentSlipSettingsKindZeroKeepsTheCollectionFields)
{
    StD040PrntJkn rec = prn->PrintInfo();
    // These two fields belong to the collection forms and have no place on the kind 0 screen. They
    // are filled with recognisable values to show that OK leaves them alone.
    rec.dataId = QStringLiteral("09");
    rec.kaishaCd = QStringLiteral("X");
    TD044DlgFrm d(nullptr, proc.get());
    d.SetPrntJkn(&rec);
    const int result = runModal<TD044DlgFrm>(&d, [](TD044DlgFrm *x) {
        // SetSlipKind is not called, so the dialog has kind 0 and loads the D044 screen. Kind 1
        // loads D045 in a later test.
        EXPECT_EQ(x->Generator()->Definition().code, QStringLiteral("D044"));
        auto *own = qobject_cast<QAbstractButton *>(ctrl(x->Generator(), 2, 20092, 0));
        auto *list = qobject_cast<QComboBox *>(ctrl(x->Generator(), 2, 20082));
        ASSERT_TRUE(own && list);
        // No second company name: entries 自社名称 and 任意入力 only.
        EXPECT_EQ(list->count(), 2);
        // setChecked gives a known starting state but does not emit clicked. The two real clicks
        // then go off and on again, so the switch ends on and its click handling has run.
        own->setChecked(true);
        QTest::mouseClick(own, Qt::LeftButton); // off again, through the click event
        QTest::mouseClick(own, Qt::LeftButton); // on
        EXPECT_TRUE(list->isEnabled());
        choose(list, 1); // 任意入力
        auto *name1 = qobject_cast<QLineEdit *>(ctrl(x->Generator(), 2, 20104));
        EXPECT_TRUE(name1->isEnabled());
        type(name1, QStringLiteral("任意の加入者"));
        auto *acct = qobject_cast<QLineEdit *>(ctrl(x->Generator(), 2, 20077));
        acct->setFocus();
        // Real key clicks are used here and not type, because the field has to see each character
        // as it comes. The hyphen is gone by the time the focus has left: "00-12" becomes "0012".
        QTest::keyClicks(acct, QStringLiteral("00-12"));
        name1->setFocus();
        EXPECT_EQ(acct->text(), QStringLiteral("0012"));
        press(name1, Qt::Key_F12);
    });
    EXPECT_EQ(result, TZelForm::mrOk);
    // As with the company name, the meaning is stored: free entry is row 1 of this list but is
    // kept as 3.
    EXPECT_EQ(rec.kanyushaIndex, 3);
    EXPECT_EQ(rec.kanyushaNm1Free, QStringLiteral("任意の加入者"));
    EXPECT_EQ(rec.kouzaNo1, QStringLiteral("0012"));
    EXPECT_EQ(rec.dataId, QStringLiteral("09"));
    EXPECT_EQ(rec.kaishaCd, QStringLiteral("X"));
    EXPECT_EQ(rec.furikomiFlag, 1);

    // Everything empty and off: the flag is 0 for kind 0.
    StD040PrntJkn empty;
    TD044DlgFrm e(nullptr, proc.get());
    e.SetPrntJkn(&empty);
    (void)runModal<TD044DlgFrm>(&e, [](TD044DlgFrm *x) { x->Ok(); });
    // The same OK that gave 1 for the filled record gives 0 here, so the flag is computed from the
    // contents and does not merely say that OK was pressed.
    EXPECT_EQ(empty.furikomiFlag, 0);
}

// The account number as a clerk types it: a hyphen or blank among the
// digits takes no room in the box, so no digit is cut off; more digits than
// the number holds are said when the box is left and again on OK, and the
// box keeps them for the correction.
TEST_F(PrintDlgTest, PaymentSlipNumbersKeepEveryTypedDigit)
{
    TScriptedResponder answers;
    StD040PrntJkn rec = prn->PrintInfo();
    TD044DlgFrm d(nullptr, proc.get());
    d.SetPrntJkn(&rec);
    const QStringList tooMany { QStringLiteral("D040E_NUMBER_DIGITS") };
    const int result = runModal<TD044DlgFrm>(&d, [&](TD044DlgFrm *x) {
        auto *own = qobject_cast<QAbstractButton *>(ctrl(x->Generator(), 2, 20092, 0));
        auto *acct = qobject_cast<QLineEdit *>(ctrl(x->Generator(), 2, 20077));
        QWidget *pref = ctrl(x->Generator(), 2, 20076);
        ASSERT_TRUE(own && acct && pref);
        own->setChecked(true);
        QTest::mouseClick(own, Qt::LeftButton);
        QTest::mouseClick(own, Qt::LeftButton);
        // Selecting the old text first makes the new keys replace it. Otherwise the digits of the
        // earlier attempts would add up.
        const auto typeInto = [&](const QString &keys) {
            acct->setFocus();
            acct->selectAll();
            QTest::keyClicks(acct, keys);
        };
        // Seven keys, five of them digits: "00-12 0" must become "00120". If the hyphen or the
        // blank counted towards the length, the last digit would be lost.
        typeInto(QStringLiteral("00-12 0"));
        pref->setFocus();
        // Lets anything queued by the change of focus run before the text and the messages are
        // looked at.
        QApplication::processEvents();
        EXPECT_EQ(acct->text(), QStringLiteral("00120"));
        EXPECT_EQ(answers.Codes(), QStringList());
        // Six digits are one more than the number holds. The message comes when the field is left,
        // the text stays whole, and the focus returns to the field so that the clerk can correct
        // it.
        typeInto(QStringLiteral("123456"));
        pref->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(answers.Codes(), tooMany);
        EXPECT_EQ(acct->text(), QStringLiteral("123456"));
        EXPECT_EQ(QApplication::focusWidget(), acct);
        press(acct, Qt::Key_F12);
        EXPECT_TRUE(x->isVisible());
        // The code list keeps growing, so the message on leaving and the one on F12 appear as two
        // equal entries.
        EXPECT_EQ(answers.Codes(), tooMany + tooMany);
        typeInto(QStringLiteral("12345"));
        press(acct, Qt::Key_F12);
    });
    EXPECT_EQ(result, TZelForm::mrOk);
    EXPECT_EQ(rec.kouzaNo1, QStringLiteral("12345"));
}

TEST_F(PrintDlgTest, PaymentSlipSettingsChecksOfTheCollectionForms)
{
    TScriptedResponder answers;
    StD040PrntJkn rec = prn->PrintInfo();
    // Both are emptied so that the dialog has to propose a data ID itself and OK has a missing
    // company code to complain about.
    rec.kaishaCd.clear();
    rec.dataId.clear();
    const StD040PrntJkn before = rec;
    TD044DlgFrm d(nullptr, proc.get());
    d.SetPrntJkn(&rec);
    d.SetSlipKind(1);
    int result = runModal<TD044DlgFrm>(&d, [&](TD044DlgFrm *x) {
        TSurfaceGenerator *g = x->Generator();
        // Kind 1 brings up the screen of the collection forms. The stamp button exists there as
        // well but is enabled only for kind 2.
        EXPECT_EQ(g->Definition().code, QStringLiteral("D045"));
        EXPECT_FALSE(enabled(g, 6, 99004)) << "the stamp dialog is for the barcode forms";
        // A data ID is proposed (no other company uses one here).
        EXPECT_EQ(qobject_cast<QLineEdit *>(ctrl(g, 6, 3195))->text(), QStringLiteral("01"));
        auto *deadline = qobject_cast<QComboBox *>(ctrl(g, 6, 99021));
        // Row 1 asks for a payment deadline and enables the date field. As no date is entered, the
        // next OK is refused with the close date message.
        choose(deadline, 1);
        EXPECT_TRUE(enabled(g, 6, 13032, 1));
        x->Ok();
        EXPECT_EQ(rec, before) << "a refused OK puts the record back";
        // Back to the choice without a date. It is stored as 99999999 in shrKigenDay, which is
        // checked at the end.
        choose(deadline, 0);
        auto *code = qobject_cast<QLineEdit *>(ctrl(g, 6, 99023));
        // Five characters but one of them a letter, so the length alone is not enough. OK refuses
        // and puts the focus on the field at fault.
        type(code, QStringLiteral("12a45"));
        x->Ok();
        EXPECT_EQ(QApplication::focusWidget(), code);
        type(code, QStringLiteral("01234"));
        // A single digit is padded to two on OK, so "5" is stored as "05". It also differs from
        // the proposed "01", which brings up the question answered below.
        type(ctrl(g, 6, 3195), QStringLiteral("5"));
        // The answer has to be queued before OK, because the question is asked and answered inside
        // that call.
        answers.Push(6); // yes, change the data ID
        x->Ok();
    });
    EXPECT_EQ(result, TZelForm::mrOk);
    EXPECT_EQ(answers.Codes(),
        (QStringList { QStringLiteral("D040E_CLOSEDATE_NOTHING"), QStringLiteral("D040E_COMPANYCODE_NOTHING"),
            QStringLiteral("D040W_CHANGE_DATAID") }));
    EXPECT_EQ(rec.kaishaCd, QStringLiteral("01234"));
    EXPECT_EQ(rec.dataId, QStringLiteral("05"));
    EXPECT_EQ(rec.shrKigenDay, 99999999);
    EXPECT_EQ(rec.furikomiFlag, 1);
}

// The company row of a new database holds the module word the older way
// (width high); it reads as width 16 without adjustment, and a save writes
// the one layout that reads back the same.
TEST_F(PrintDlgTest, ModuleWordOfTheCompanyReadsTheOlderLayoutAndWritesOneWay)
{
    // The older layout has the width in the upper 16 bits: 16 << 16 is 1048576. Read the newer way
    // this would be width 0 with adjustment 16, so the reader has to tell the two layouts apart.
    ASSERT_EQ(scalar(QStringLiteral("SELECT iJshInfoNInt6 FROM JshInfo")).toInt(), 16 << 16);
    EXPECT_EQ(prn->PrintInfo().moduleWidth, 16);
    EXPECT_EQ(prn->PrintInfo().moduleAdj, 0);
    StD040PrntJkn rec = prn->PrintInfo();
    rec.moduleWidth = 18;
    rec.moduleAdj = 2;
    QString err;
    ASSERT_TRUE(proc->HozonFurikomiInfo(rec, err)) << err.toStdString();
    // The newer layout has the adjustment above and the width below: (2 << 16) | 18 is 131072 + 18
    // = 131090.
    EXPECT_EQ(scalar(QStringLiteral("SELECT iJshInfoNInt6 FROM JshInfo")).toInt(), (2 << 16) | 18);
    // A second object initialised from the database shows that the values were really stored. prn
    // itself still holds the ones from before the save.
    TD040Prn again(proc.get());
    again.Init();
    EXPECT_EQ(again.PrintInfo().moduleWidth, 18);
    EXPECT_EQ(again.PrintInfo().moduleAdj, 2);
}

TEST_F(PrintDlgTest, PaymentSlipSettingsOpenTheStampDialogForBarcodeForms)
{
    StD040PrntJkn rec = prn->PrintInfo();
    rec.inshiKijun = 31500;
    // The record counts the width in hundredths while the stamp dialog shows a decimal number: 33
    // appears as 0.33, and an entered 0.25 comes back as 25.
    rec.moduleWidth = 33;
    rec.moduleAdj = 1;
    // Company code and data ID are filled in so that the outer OK has what the checks of the
    // collection forms ask for. A refused OK would put the record back and hide the new width.
    rec.kaishaCd = QStringLiteral("12345");
    rec.dataId = QStringLiteral("07");
    TD044DlgFrm d(nullptr, proc.get());
    d.SetPrntJkn(&rec);
    d.SetSlipKind(2);
    (void)runModal<TD044DlgFrm>(&d, [&](TD044DlgFrm *x) {
        EXPECT_TRUE(enabled(x->Generator(), 6, 99004));
        // OpenInshiDlg blocks while the stamp dialog is open, so the steps for that inner dialog
        // are queued first and run in its event loop.
        QTimer::singleShot(0, [] {
            TD046DlgFrm *stamp = nullptr;
            // The stamp dialog is created inside OpenInshiDlg and no pointer to it is handed out,
            // so it is looked for among the visible top-level windows.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<TD046DlgFrm *>(w); s && s->isVisible())
                    stamp = s;
            ASSERT_NE(stamp, nullptr);
            auto *width = qobject_cast<TNumEdit *>(ctrl(stamp->Generator(), 2, 99022));
            EXPECT_EQ(width->text(), QStringLiteral("0.33"));
            width->SetStrValue(QStringLiteral("0.25"));
            stamp->Ok();
        });
        x->OpenInshiDlg();
        x->Ok();
    });
    // Only the width was edited. The adjustment and the threshold have travelled through the inner
    // dialog and back, and must arrive unchanged.
    EXPECT_EQ(rec.moduleWidth, 25);
    EXPECT_EQ(rec.moduleAdj, 1);
    EXPECT_EQ(rec.inshiKijun, 31500);
}

// ------------------------------------------------------------------ keys

// The option dialogs ignore their keys only with Shift: F12 with Ctrl or Alt
// confirms, with Shift the dialog stays open.
TEST_F(PrintDlgTest, OptionDialogsTakeF12WithCtrlOrAltButNotWithShift)
{
    TScriptedResponder answers;
    StD040PrntJkn rec;
    tagStREPORTINFO info = formOf(QStringLiteral("D040A00"));
    // Factories and not finished dialogs, since each of the nine combinations needs a dialog that
    // has not been closed yet. The makers capture rec and info by reference, so both must live as
    // long as the loop.
    const std::function<std::unique_ptr<TScreenDlg>()> makers[] = {
        [&] {
            auto d = std::make_unique<TD043DlgFrm>(nullptr, proc.get());
            d->SetPrntJkn(&rec);
            d->SetReportInfo(&info);
            return std::unique_ptr<TScreenDlg>(std::move(d));
        },
        [&] {
            auto d = std::make_unique<TD044DlgFrm>(nullptr, proc.get());
            d->SetPrntJkn(&rec);
            return std::unique_ptr<TScreenDlg>(std::move(d));
        },
        [&] {
            auto d = std::make_unique<TD046DlgFrm>();
            d->InshiKin = 31500;
            d->ModuleWidth = _CDecimal("0.16");
            return std::unique_ptr<TScreenDlg>(std::move(d));
        },
    };
    struct Case {
        Qt::KeyboardModifiers mods;
        int result;
    };
    const Case cases[] = { { Qt::ControlModifier, TZelForm::mrOk }, { Qt::AltModifier, TZelForm::mrOk },
        { Qt::ShiftModifier, TZelForm::mrCancel } };
    for (const auto &make : makers)
        for (const Case &c : cases) {
            auto d = make();
            SCOPED_TRACE(d->objectName().toStdString() + " " + std::to_string(int(c.mods)));
            const int result = runModal<TScreenDlg>(d.get(), [&](TScreenDlg *x) {
                // The key goes to the control with the focus, as it would from a keyboard, or to
                // the dialog itself if none has it.
                QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : x;
                press(at, Qt::Key_F12, c.mods);
                // With Shift the dialog is still open and Esc ends it, which turns "F12 was
                // ignored" into the result mrCancel. With Ctrl or Alt it has already closed with
                // mrOk.
                if (x->isVisible())
                    press(at, Qt::Key_Escape);
            });
            EXPECT_EQ(result, c.result);
        }
}

// ------------------------------------------------------------------ TD042

struct EnableCase {
    // For one form, the controls that must be enabled and those that must be disabled. Items that
    // are not listed are not checked, so a new item has to be added here to be covered.
    const char *form;
    std::vector<std::pair<long, long>> on; // (section, item)
    std::vector<std::pair<long, long>> off;
};

TEST_F(PrintDlgTest, PrintDialogEnablesByForm)
{
    const std::vector<EnableCase> cases = {
        { "D090B00", { { 4, 20108 }, { 4, 20100 }, { 8, 99009 } },
            { { 4, 1013 }, { 4, 13009 }, { 4, 20075 }, { 4, 20067 }, { 4, 20062 } } },
        { "D040A00", { { 4, 20061 }, { 4, 20062 }, { 4, 20064 }, { 8, 99009 } },
            { { 4, 20108 }, { 5, 20098 }, { 2, 99008 } } },
        { "D040J00", { { 5, 20098 }, { 5, 20099 }, { 5, 20101 } },
            { { 4, 20063 }, { 4, 20064 }, { 4, 20067 } } },
        { "D040N09", { { 2, 99008 }, { 8, 99001 }, { 8, 99002 } },
            { { 8, 99009 }, { 4, 20061 }, { 6, 20068 } } },
    };
    for (const EnableCase &c : cases) {
        SCOPED_TRACE(c.form);
        // Reads the record again for each form, so that what one dialog changed cannot affect the
        // enabled states of the next.
        prn->Init();
        auto d = makeDialog(QString::fromLatin1(c.form));
        (void)withDialog(d.get(), [&](TD042DlgFrm *x) {
            // Items 20062, 20098 and 20068 are looked up with index 1 and the others with 0. The
            // same condition stands in the loop below, and both have to be extended together.
            for (const auto &[s, i] : c.on)
                EXPECT_TRUE(enabled(x->Generator(), s, i, i == 20062 || i == 20098 || i == 20068 ? 1 : 0))
                    << i;
            for (const auto &[s, i] : c.off)
                EXPECT_FALSE(enabled(x->Generator(), s, i, i == 20062 || i == 20098 || i == 20068 ? 1 : 0))
                    << i;
            // Of the four forms, D040N09 is the one that must count as a payment-slip form. Its
            // rows also show the usual consequence: PDF is off while print and preview stay on.
            EXPECT_EQ(x->IsFurikomiForm(), QString::fromLatin1(c.form) == u"D040N09");
        });
    }
}

TEST_F(PrintDlgTest, PrintDialogKeysAndCancelGiveTheRecordsBack)
{
    auto d = makeDialog(QStringLiteral("D040A00"));
    const StD040PrntJkn rec = prn->PrintInfo();
    // Taken after makeDialog, which has just put D040A00 into prn. Read earlier, it would be the
    // form from before and the last comparison would fail.
    const QString form = prn->ReportInfo().cYoshikiCd;
    const int result = withDialog(d.get(), [&](TD042DlgFrm *x) {
        auto *list = qobject_cast<QComboBox *>(ctrl(x->Generator(), 2, 1175));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), forms.size());
        EXPECT_EQ(list->currentText(), formOf(QStringLiteral("D040A00")).cYoshikiNm);
        // The entry is found by the form's name and not by a fixed row, so the order of the form
        // list may change.
        choose(list, list->findText(formOf(QStringLiteral("D040J00")).cYoshikiNm));
        EXPECT_EQ(prn->ReportInfo().cYoshikiCd, QStringLiteral("D040J00"));
        qobject_cast<QAbstractButton *>(ctrl(x->Generator(), 4, 20001, 0))->setChecked(false);
        press(list, Qt::Key_F12, Qt::ShiftModifier); // Shift+F12 prints nothing
        EXPECT_TRUE(x->isVisible());
        press(list, Qt::Key_Escape);
    });
    EXPECT_EQ(result, TZelForm::mrCancel);
    // Both records were changed through the dialog's pointers, the form and a switch, so Esc has
    // to restore each of them.
    EXPECT_EQ(prn->PrintInfo(), rec);
    EXPECT_EQ(prn->ReportInfo().cYoshikiCd, form);
}

// A machine without a printer: preview and PDF are there, print says how to
// set a printer up, and "print to file" chosen in the printer settings is the
// form's printer from then on.
TEST_F(PrintDlgTest, WithoutAPrinterPreviewAndPdfStayAndPrintSaysWhatToDo)
{
    // With a printer installed the forms would have somewhere to print, and the state under test
    // could not be produced.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const long formNo = formOf(QStringLiteral("D040A00")).lYoshikiNo;
    // SetUp gave each form a file printer. Both the name and the file are cleared, because either
    // one would give this form an output.
    helper->SetPrinterForForm(formNo, QString());
    helper->SetPrintFileForForm(formNo, QString());
    const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    // The printer may be shown in an edit or in a label, so both are tried. Any other control
    // gives "?", which is not empty and so fails the check for an empty name.
    const auto printerText = [](TD042DlgFrm *x) {
        QWidget *w = ctrl(x->Generator(), 7, 1179);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        auto *l = qobject_cast<QLabel *>(w);
        return l ? l->text() : QStringLiteral("?");
    };
    struct Case {
        const char *name;
        int key;
        int mode; // output chosen, 0 none (the dialog stays)
    };
    const Case cases[] = { { "Preview", Qt::Key_F7, 2 }, { "Print", Qt::Key_F12, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        auto d = makeDialog(QStringLiteral("D040A00"));
        (void)withDialog(d.get(), [&](TD042DlgFrm *x) {
            EXPECT_TRUE(printerText(x).trimmed().isEmpty());
            for (long item : { 99001L, 99002L, 99009L })
                EXPECT_TRUE(enabled(x->Generator(), 8, item)) << item;
            press(ctrl(x->Generator(), 2, 1175), c.key);
            // F7 leaves with mode 2 although there is no printer. F12 keeps the dialog open with
            // mode 0 and shows the message that asks for a printer.
            EXPECT_EQ(x->OutputMode(), c.mode);
            EXPECT_EQ(x->isVisible(), c.mode == 0);
        });
        EXPECT_EQ(answers.Codes(),
            c.mode == 0 ? QStringList { QStringLiteral("0000E_SELECT_PRINTER") } : QStringList());
    }

    // F6, "print to file" chosen: the form prints into that file.
    helper->SetParamsAnswer([&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        return true;
    });
    TScriptedResponder answers;
    auto d = makeDialog(QStringLiteral("D040A00"));
    (void)withDialog(d.get(), [&](TD042DlgFrm *x) {
        press(ctrl(x->Generator(), 2, 1175), Qt::Key_F6);
        // The printer name is filled in some time after the key press. The loop waits in steps of
        // 10 ms up to the limit of the suite and ends as soon as a name appears.
        for (int i = 0; i < fdktest::kPatienceMs / 10 && printerText(x).isEmpty(); ++i)
            QTest::qWait(10);
        EXPECT_EQ(printerText(x), QString::fromUtf8(TPrtHelper::kPrintToFile));
        press(ctrl(x->Generator(), 2, 1175), Qt::Key_F12);
        EXPECT_EQ(x->OutputMode(), 1);
    });
    EXPECT_TRUE(answers.Codes().isEmpty());
    // The choice must be kept in the helper under the form number and not just in the closed
    // dialog, so that later prints of this form use the same file.
    EXPECT_EQ(helper->PrintFileForForm(formNo), file);
    EXPECT_TRUE(helper->CanPrint(formNo));
}

TEST_F(PrintDlgTest, PrintDialogSavesLoadsAndDeletesConditionsByName)
{
    TScriptedResponder answers;
    auto d = makeDialog(QStringLiteral("D040C00"));
    (void)withDialog(d.get(), [&](TD042DlgFrm *x) {
        auto *name = qobject_cast<QComboBox *>(ctrl(x->Generator(), 1, 70053));
        ASSERT_NE(name, nullptr);
        // Save depends on a name being there, delete on a saved condition of that name. So typing
        // enables save alone, and delete follows after F3.
        EXPECT_FALSE(enabled(x->Generator(), 8, 99004));
        type(name, QStringLiteral("月末用"));
        EXPECT_TRUE(enabled(x->Generator(), 8, 99004));
        EXPECT_FALSE(enabled(x->Generator(), 8, 99005));
        // Turned off before saving, to give the condition a content that can be recognised when it
        // is loaded later.
        qobject_cast<QAbstractButton *>(ctrl(x->Generator(), 4, 1013, 0))->setChecked(false);
        press(name, Qt::Key_F3);
        EXPECT_EQ(name->count(), 1);
        EXPECT_TRUE(enabled(x->Generator(), 8, 99005));
        // Esc takes back the changes to the records but not the save, which is checked in the
        // store right afterwards.
        press(name, Qt::Key_Escape);
    });
    EXPECT_TRUE(TConditionKeeper().Exists(QStringLiteral("D040"), QStringLiteral("月末用")));
    // The company's payment-slip settings were stored with it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cJshInfoNChr2 FROM JshInfo")).toString().trimmed(),
        QStringLiteral("12345"));

    // Chosen from the list, the condition loads: its form and switch come back.
    prn->Init();
    auto e = makeDialog(QStringLiteral("D040A00"));
    (void)withDialog(e.get(), [&](TD042DlgFrm *x) {
        auto *name = qobject_cast<QComboBox *>(ctrl(x->Generator(), 1, 70053));
        // The dialog was opened on D040A00 with a freshly read record. The form D040C00 and the
        // switched-off item can therefore come only from the saved condition.
        choose(name, 0);
        EXPECT_EQ(prn->ReportInfo().cYoshikiCd, QStringLiteral("D040C00"));
        EXPECT_FALSE(qobject_cast<QAbstractButton *>(ctrl(x->Generator(), 4, 1013, 0))->isChecked());
        // Queued before F4, because the question whether to delete is asked while the key is being
        // handled.
        answers.Push(1);
        press(name, Qt::Key_F4);
        EXPECT_EQ(name->count(), 0);
        EXPECT_TRUE(name->currentText().isEmpty());
        press(name, Qt::Key_Escape);
    });
    EXPECT_FALSE(TConditionKeeper().Exists(QStringLiteral("D040"), QStringLiteral("月末用")));
    ASSERT_TRUE(answers.Codes().contains(QStringLiteral("1000N_PRINT_JOUKEN_DELETE")));
    // The question names the condition it deletes.
    for (const TMsgShown &m : answers.Shown()) {
        // Other messages may have been shown as well, so the text is checked only for the delete
        // question. The assertion above makes sure there is at least one.
        if (m.code == QStringLiteral("1000N_PRINT_JOUKEN_DELETE")) {
            EXPECT_TRUE(m.text.contains(QStringLiteral("「月末用」"))) << m.text.toStdString();
        }
    }
}

TEST_F(PrintDlgTest, PdfThroughTheDialogPath)
{
    // Two slips of different numbers, so that one can be left out in the options dialog and its
    // missing file noticed.
    addSlip(1, QStringLiteral("000101"), 3);
    addSlip(2, QStringLiteral("000102"), 2);
    bool ended = false;
    // The pipe asks for pages and prn supplies them. Both callbacks are set before Start, as the
    // job would otherwise have nobody to ask.
    pipe.OnRequestNextData = [this](TPipe *, long page) {
        QString e;
        (void)prn->RequestNextData(page, e);
    };
    pipe.OnEndOfPrint = [&](TPipe *) { ended = true; };
    CConvYmd::SetNowDate(20240315);
    // The fixed date applies to the whole process. The guard puts it back to 0 on every way out,
    // including a failed assertion further down.
    const auto clock = qScopeGuard([] { CConvYmd::SetNowDate(0); });
    QString err;
    // The order matters: the helper is given to prn first, then prn is connected to the pipe, and
    // only after the dialog is the job started.
    ASSERT_TRUE(prn->InitPrtMgr(helper.get(), err)) << err.toStdString();
    ASSERT_TRUE(prn->Connect(&pipe, 0, err)) << err.toStdString();
    auto d = makeDialog(QStringLiteral("D040A00"), -1);
    const QString file = m_dir.filePath(QStringLiteral("slips.pdf"));
    const int result = withDialog(d.get(), [&](TD042DlgFrm *x) {
        // F8 opens the options dialog modally, so the steps for it are queued before the key is
        // pressed and run once that dialog has its own event loop.
        QTimer::singleShot(0, [&] {
            TYC33DlgFrm *o = x->PdfOptions();
            ASSERT_NE(o, nullptr);
            // The proposed name: company, form and the program's date (not the clock's).
            EXPECT_TRUE(o->FileEdit()->text().contains(QStringLiteral("株式会社フロント-")));
            EXPECT_TRUE(o->FileEdit()->text().contains(QStringLiteral("(20240315)")))
                << o->FileEdit()->text().toStdString();
            EXPECT_EQ(o->SlipList()->count(), 2);
            // Alt+F is the file name's mnemonic (no literal "&F" shown).
            bool buddy = false;
            // Looks for the label with that exact text whose buddy is the file edit. In Qt it is
            // the buddy that turns the & into a working shortcut.
            for (QLabel *l : o->findChildren<QLabel *>())
                buddy
                    = buddy || (l->text() == QStringLiteral("ファイル名(&F)") && l->buddy() == o->FileEdit());
            EXPECT_TRUE(buddy);
            o->FileEdit()->setText(file);
            o->SplitCheck()->setChecked(true);
            // Row 1 is the second slip, 000102. It must then be missing from the split list and
            // from the folder.
            o->SlipList()->item(1)->setCheckState(Qt::Unchecked);
            press(o->FileEdit(), Qt::Key_F12);
        });
        press(ctrl(x->Generator(), 2, 1175), Qt::Key_F8);
    });
    ASSERT_EQ(result, TZelForm::mrOk);
    EXPECT_EQ(d->OutputMode(), 3);
    ASSERT_EQ(d->SplitFlag(), 1);
    // The dialog only collects the choice. It takes effect when it is handed to prn, and this has
    // to happen before Start.
    prn->SetSplit(d->SplitList(), true);
    ASSERT_TRUE(prn->Start(3, err)) << err.toStdString();
    // Start leaves the job pending in the helper. Running it here makes the print finish before
    // the files are examined.
    helper->RunPendingJob();
    EXPECT_TRUE(ended);
    const QString one = TYC33DlgFrm::SplitFileName(file, QStringLiteral("000101"));
    // The three lines of slip 000101 fit on one page, so its file has exactly one. The file of the
    // unchecked slip must not exist at all.
    EXPECT_EQ(pdfpost::PageCount(one), 1);
    EXPECT_FALSE(QFile::exists(TYC33DlgFrm::SplitFileName(file, QStringLiteral("000102"))));
}

// Automatic mode: the task's condition and form are loaded and the dialog
// presses print by itself; a PDF task on a payment-slip form ends at once
// (cancelled) instead of waiting for an operator.
TEST_F(PrintDlgTest, AutomaticModeLoadsTheTaskAndPressesItsOutput)
{
    TScriptedResponder answers;
    prn->ReportInfo() = formOf(QStringLiteral("D040C00"));
    prn->PrintInfo().jknNm = QStringLiteral("自動");
    prn->PrintInfo().shhnCd = 0;
    QString version, err;
    // The record and form are packed just as a saved condition would be. They are put into prn
    // first, so that the automatic dialog below has something to load.
    const QByteArray blob = prn->PackPrntJkn(version);
    ASSERT_TRUE(TConditionKeeper().SavePrntJkn(
        QStringLiteral("D040"), QStringLiteral("自動"), blob, long(blob.size()), version, err, true));
    // A reference into the process-wide task. It is cleared first so that only the fields set here
    // count, and Reset at the end takes it away from later tests.
    StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    task = StAUTOTASKINFO();
    task.PrintJknName = QStringLiteral("自動");
    // The output kind of a task is numbered differently from the dialog's output mode: kind 2 ends
    // with mode 1, print. Kind 3 is PDF.
    task.OutputKind = 2;
    task.ReportNo = formOf(QStringLiteral("D040C00")).lYoshikiNo;
    bool guardFired = false;
    // runModal is not used, because it would close the dialog itself and hide whether the
    // automatic mode ended it. The guard closes it after 60 seconds at the latest and records that
    // it had to.
    const auto guarded = [&guardFired](TD042DlgFrm *d) {
        QTimer::singleShot(60000, d, [d, &guardFired] { // never hangs the suite
            guardFired = true;
            d->close();
        });
        return d->ShowModal();
    };
    prn->Init();
    // Opened on a form other than the task's, and with a record read anew, so that the form and
    // the switch checked below must come from the task.
    auto d = makeDialog(QStringLiteral("D040A00"));
    d->SetAutoMode(1);
    EXPECT_EQ(guarded(d.get()), TZelForm::mrOk);
    EXPECT_EQ(d->OutputMode(), 1);
    EXPECT_EQ(prn->ReportInfo().cYoshikiCd, QStringLiteral("D040C00"));
    EXPECT_EQ(prn->PrintInfo().shhnCd, 0);

    task.OutputKind = 3;
    task.ReportNo = formOf(QStringLiteral("D040N09")).lYoshikiNo;
    prn->Init();
    auto e = makeDialog(QStringLiteral("D040A00"));
    e->SetAutoMode(1);
    // Payment-slip forms offer no PDF, so the task cannot be carried out. The dialog has to cancel
    // with mode 0, as no operator is there to choose something else.
    EXPECT_EQ(guarded(e.get()), TZelForm::mrCancel);
    EXPECT_FALSE(guardFired) << "ended by itself, not by the guard";
    EXPECT_EQ(e->OutputMode(), 0);
    TAutoTaskforFdk::Inst()->Reset();
}

TEST_F(PrintDlgTest, PrintDialogShowsThePrinterPicture)
{
    auto d = makeDialog(QStringLiteral("D040A00"));
    (void)withDialog(d.get(), [&](TD042DlgFrm *x) {
        auto *panel = qobject_cast<QFrame *>(ctrl(x->Generator(), 1, 70000));
        ASSERT_NE(panel, nullptr);
        // The panel is slightly larger than the picture, which keeps the 38 x 38 size of the
        // built-in image and is not stretched.
        EXPECT_EQ(panel->size(), QSize(40, 40));
        EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);
        EXPECT_FALSE(panel->isEnabled());
        // The panel is only decoration, so the Tab key must pass over it.
        EXPECT_FALSE(panel->focusPolicy() & Qt::TabFocus);
        auto *picture = panel->findChild<QLabel *>(QStringLiteral("PrinterPicture"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->geometry(), QRect(0, 0, 38, 38));
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(picture->isVisibleTo(x));
        // The first focus still goes to the first input.
        EXPECT_NE(QApplication::focusWidget(), panel);
    });
}

TEST(PrinterPicture, InstalledPictureElseTheBuiltInOne)
{
    // No fixture is needed as nothing is read from the database, but QPixmap works only once there
    // is an application object.
    fdktest::EnsureApplication();
    const QImage builtIn(QStringLiteral(":/bmp/Printer.png"));
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_EQ(builtIn.size(), QSize(38, 38));
    // Differs from the built-in picture in both size and colour, so the result tells clearly which
    // of the two was loaded.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    struct Case {
        const char *name;
        const char *folder; // under the install folder; empty: no file
        bool broken;
        bool installed;
    };
    const Case cases[] = {
        { "installed picture", "bmp", false, true },
        { "folder written Bmp", "Bmp", false, true },
        { "broken file", "bmp", true, false },
        { "no picture installed", "", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir install;
        // An empty name creates neither folder nor file, which is the case of an installation
        // without a picture.
        if (*c.folder) {
            ASSERT_TRUE(QDir(install.path()).mkpath(QLatin1String(c.folder)));
            const QString file = install.filePath(QLatin1String(c.folder) + QStringLiteral("/Printer.ico"));
            if (c.broken) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // The file exists but cannot be decoded, so looking for the file is not enough:
                // Load has to fall back after a failed read too.
                f.write("not a picture");
            } else {
                ASSERT_TRUE(red.save(file, "ICO"));
            }
        }
        const QImage got = printerpicture::Load(install.path()).toImage();
        ASSERT_FALSE(got.isNull());
        if (c.installed) {
            EXPECT_EQ(got.size(), QSize(16, 16));
            EXPECT_EQ(got.pixelColor(8, 8), QColor(Qt::red));
        } else {
            // QImage compares the format as well as the pixels. Both sides are converted because
            // the way through QPixmap may have changed the format.
            EXPECT_EQ(
                got.convertToFormat(QImage::Format_ARGB32), builtIn.convertToFormat(QImage::Format_ARGB32));
        }
    }
    // No panel, no picture.
    EXPECT_EQ(printerpicture::Attach(nullptr), nullptr);
}

TEST(PdfOptions, SplitNamesAreSafe)
{
    fdktest::EnsureApplication();
    // A slip number never leaves the chosen folder.
    EXPECT_EQ(TYC33DlgFrm::SplitFileName(QStringLiteral("/tmp/a/売上.pdf"), QStringLiteral("../x/1")),
        QStringLiteral("/tmp/a/売上____x_1.pdf"));
    // Blanks around the number are dropped and not replaced, so they leave no underscores behind.
    EXPECT_EQ(TYC33DlgFrm::SplitFileName(QStringLiteral("/tmp/a/b.pdf"), QStringLiteral(" 000101 ")),
        QStringLiteral("/tmp/a/b_000101.pdf"));
    // The proposed name comes from the company and form names: never a folder.
    const std::pair<const char *, const char *> names[] = {
        { "株式会社フロント-納品書(20240415)", "株式会社フロント-納品書(20240415)" },
        { "A/B商事-請求書", "A_B商事-請求書" },
        { "../../etc/passwd", "_.._etc_passwd" },
        { " .hidden", "hidden" },
        { "C:\\x*y?\"z\"<>|\t", "C__x_y__z_____" },
    };
    // Separators and forbidden characters become underscores first, then leading blanks and dots
    // go. "../../etc/passwd" becomes ".._.._etc_passwd" and then "_.._etc_passwd". Dots further
    // inside stay, unlike in a slip number.
    for (const auto &[in, out] : names)
        EXPECT_EQ(TYC33DlgFrm::SafeFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Names fit the file system's 255 bytes (UTF-8) with their ".pdf", are cut
// between characters, and the dialog never proposes nothing.
TEST(PdfOptions, ProposedNamesFitTheFileSystem)
{
    fdktest::EnsureApplication();
    struct Case {
        const char *name;
        QString text;
        QString expected; // the cut name
    };
    // 255 bytes less 4 for ".pdf" leave 251. Of these three-byte characters 83 fit, making 249
    // bytes; an 84th would make 252.
    const QString kana = QString(200, QChar(0x3042)); // あ, three bytes each
    QString emoji;
    // Four bytes each, so 62 fit in 251 with 248 bytes. In a QString that is 124 units, hence 2 *
    // 62 in the table. Cutting at an odd unit would leave half a surrogate pair.
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUtf8("😀"); // four bytes, two UTF-16 units
    const Case cases[] = {
        { "ASCII", QString(300, QLatin1Char('a')), QString(251, QLatin1Char('a')) },
        { "three-byte characters", kana, kana.left(83) },
        { "surrogate pairs", emoji, emoji.left(2 * 62) },
        { "cut before a blank", QString(250, QLatin1Char('a')) + QStringLiteral(" b"),
            QString(250, QLatin1Char('a')) },
        { "nothing left", QStringLiteral(" ..."), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = TYC33DlgFrm::SafeFileName(c.text);
        EXPECT_EQ(got, c.expected);
        // Measured in UTF-8 bytes, since QString::size counts UTF-16 units and would let the
        // Japanese names through far too long.
        EXPECT_LE((got + QStringLiteral(".pdf")).toUtf8().size(), 255);
    }
    // A split name keeps its slip number whole and still fits.
    const QString split = TYC33DlgFrm::SplitFileName(
        QStringLiteral("/tmp/") + TYC33DlgFrm::SafeFileName(kana) + QStringLiteral(".pdf"),
        QStringLiteral("000101"));
    // The cut name has 249 bytes, and "_000101.pdf" adds 11, which makes 260. The base therefore
    // has to be shortened once more, to at most 81 characters: 243 + 11 = 254.
    EXPECT_LE(QFileInfo(split).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(split.startsWith(QStringLiteral("/tmp/") + kana.left(10))) << split.toStdString();
    EXPECT_TRUE(split.endsWith(QStringLiteral("_000101.pdf"))) << split.toStdString();

    // The dialog: an empty proposal becomes the function's name, in the home folder.
    for (const QString &proposal : { QString(), TYC33DlgFrm::SafeFileName(QStringLiteral("..")) }) {
        TYC33DlgFrm dlg;
        dlg.SetFileName(proposal);
        // The empty proposal is set first, and the function code then supplies the name. ".." also
        // ends up empty after cleaning, so both rounds expect the same path.
        dlg.SetFunctionCode(QStringLiteral("D040"));
        EXPECT_EQ(dlg.FileEdit()->text(), QDir(QDir::homePath()).filePath(QStringLiteral("D040.pdf")));
    }
    TYC33DlgFrm named;
    named.SetFileName(QStringLiteral("売上"));
    named.SetFunctionCode(QStringLiteral("D040"));
    // A usable proposal wins over the function code and only gains the folder and the ending.
    EXPECT_EQ(named.FileEdit()->text(), QDir(QDir::homePath()).filePath(QStringLiteral("売上.pdf")));
}

// ------------------------------------------------- the shared print dialog base

// Another slip kind's print dialog: the shared items at other places of its
// own screen (printer on the form line, other button codes, outputs only with
// a printer), a conditions record of its own with one option.
struct OtherJkn {
    // The fields are named in the key table below, which packs and unpacks them. A field added
    // here is not saved until it has a key there.
    QString jknNm;
    uint8_t current = 0;
    uint8_t productCode = 0;
};
// clang-format off
const jkncodec::Key<OtherJkn> kOtherKeys[] = {
    { "現在画面ChBox", &OtherJkn::current },
    { "条件名称", jkncodec::Text<OtherJkn> { &OtherJkn::jknNm, 51 } },
    { "帳票番号", jkncodec::ReportNo {} },
    { "商品コードChBox", &OtherJkn::productCode },
};
// clang-format on
const jkncodec::Table<OtherJkn> kOtherTable { kOtherKeys };

// Supplies only what differs between slip kinds: the places of the items, the record and how it is
// packed. Keys, saving, loading and the outputs are left to the base, which calls these overrides.
class OtherPrintDlg : public TSlipPrintDlg
{
public:
    OtherPrintDlg(TPrtHelper *helper, OtherJkn *rec)
        : TSlipPrintDlg(nullptr, QStringLiteral("印刷"), helper, places())
        , m_rec(rec)
    {
    }
    // Static, because the constructor calls it for the base before this object exists.
    static SlipPrintItems places()
    {
        SlipPrintItems i { QStringLiteral("D040"),
            QStringLiteral(FDK_TEST_SOURCE_DIR "/tests/daily/D040prn/printbase.json"),
            QStringLiteral("::/D/D012.htm") };
        // The first four numbers are sections of the screen and the following ones are items. They
        // differ on purpose from those of the sales slip dialog, so a number fixed in the base
        // would show up here.
        i.top = 1;
        i.form = 4;
        i.printer = 4;
        i.buttons = 5;
        i.current = 70001;
        i.print = 99002;
        i.preview = 99003;
        i.setup = 99004;
        i.save = 99005;
        i.remove = 99006;
        i.cancel = 99007;
        i.help = 99008;
        i.pdf = 99009;
        // Turns off all three outputs while the form has no printer. The sales slip dialog keeps
        // preview and PDF in that case.
        i.needPrinter = true;
        return i;
    }
    // One method for both directions, so that reading and writing cover the same items. A field
    // handled in one branch only would be lost either when saving or when loading.
    void TransferJkn(bool toRecord) override
    {
        if (toRecord) {
            m_rec->current = Flag(1, 70001);
            m_rec->jknNm = Text(1, 70053).trimmed();
            // The form goes through the base, which holds the form list, while the record carries
            // only this dialog's own values.
            FormFromScreen();
            m_rec->productCode = Flag(3, 1013);
            return;
        }
        SetChecked(1, 70001, m_rec->current != 0);
        NameToScreen(m_rec->jknNm);
        FormToScreen();
        SetChecked(3, 1013, m_rec->productCode != 0);
    }
    void SetEnableState() override { EnableShared(); }

protected:
    QByteArray PackJkn(QString &version) override
    {
        version = QStringLiteral("1");
        // The form number is not part of the record. It is packed along with it, so that loading a
        // condition can bring its form back too.
        return jkncodec::Pack(kOtherTable, *m_rec, m_info->lYoshikiNo);
    }
    bool UnpackJkn(const QByteArray &blob, QString &errText) override
    {
        // Writes the form number straight into the form record, from which FormToScreen can show
        // it afterwards.
        return jkncodec::Unpack(kOtherTable, blob, *m_rec, m_info->lYoshikiNo, errText);
    }
    QString JknName() const override { return m_rec->jknNm; }
    void ClearJknName() override { m_rec->jknNm.clear(); }
    bool HasJkn() const override { return true; }
    // A full copy is kept, so Esc can undo a loaded condition as well as single changes on the
    // screen.
    void KeepJkn() override { m_kept = *m_rec; }
    void RestoreJkn() override { *m_rec = m_kept; }
    // Hands out the saved names one for each call. With two names it returns true twice and then
    // false with the end code. The caller tells the end from a real error by errText, and calls
    // with close to start afresh.
    bool ReadJknName(QString &name, QString &errText, bool close) override
    {
        if (close) {
            m_names.reset();
            return true;
        }
        // An optional tells "not read yet" from "read and used up". With a plain list the end
        // would look like the start, and the names would be read again without end.
        if (!m_names) {
            QStringList names;
            if (!TConditionKeeper().Names(QStringLiteral("D040"), names, errText))
                return false;
            m_names = names;
        }
        if (m_names->isEmpty()) {
            errText = kReadEofCode;
            return false;
        }
        name = m_names->takeFirst();
        return true;
    }
    bool CurrentOnly() const override { return m_rec->current != 0; }
    QString PdfOwnName() const override { return QString(); }
    bool MakeSplitList(QList<FDKPDF_SPLITINFO> &list, QString &) override
    {
        // An empty list with success means there is nothing to split, which is not an error.
        list.clear();
        return true;
    }

private:
    // Belongs to the caller and must outlive the dialog.
    OtherJkn *m_rec;
    OtherJkn m_kept;
    std::optional<QStringList> m_names;
};

TEST_F(PrintDlgTest, AnotherSlipKindsDialogGetsTheSharedItemsAtItsOwnPlaces)
{
    prn->ReportInfo() = formOf(QStringLiteral("D040F00"));
    OtherJkn rec;
    rec.productCode = 1;
    // Copies of the record and the form, both compared after Esc, since the dialog changes the
    // originals directly.
    const OtherJkn before = rec;
    const tagStREPORTINFO formBefore = prn->ReportInfo();
    OtherPrintDlg d(helper.get(), &rec);
    d.SetReportInfo(&prn->ReportInfo());
    d.SetWindowPipe(&pipe, 0);
    d.SetCurDnpy(-1);
    const int result = runModal<OtherPrintDlg>(&d, [&](OtherPrintDlg *x) {
        TSurfaceGenerator *g = x->Generator();
        ASSERT_NE(g, nullptr);
        // The form list and the printer on the form line; a new slip: no "only this one", focus on the name.
        auto *forms = qobject_cast<QComboBox *>(ctrl(g, 4, 1175));
        ASSERT_NE(forms, nullptr);
        // The local list hides the fixture's member of the same name, so the member needs this->.
        EXPECT_EQ(forms->count(), this->forms.size());
        EXPECT_EQ(forms->currentText(), formBefore.cYoshikiNm);
        EXPECT_EQ(qobject_cast<QLabel *>(ctrl(g, 4, 1179))->text(), QStringLiteral("PDF"));
        EXPECT_FALSE(enabled(g, 1, 70001));
        QWidget *nameBox = ctrl(g, 1, 70053);
        // An editable list may pass the focus on to its inner line edit, so either the box or a
        // child of it counts.
        EXPECT_TRUE(
            QApplication::focusWidget() == nameBox || nameBox->isAncestorOf(QApplication::focusWidget()));
        for (long b : { 99002L, 99003L, 99009L })
            EXPECT_TRUE(enabled(g, 5, b)) << b;
        EXPECT_FALSE(enabled(g, 5, 99005)) << "save needs a name";

        // F3 saves under a typed name; the name is then a saved one (delete on).
        type(ctrl(g, 1, 70053), QStringLiteral("見積用"));
        EXPECT_TRUE(enabled(g, 5, 99005));
        EXPECT_FALSE(enabled(g, 5, 99006));
        press(ctrl(g, 1, 70053), Qt::Key_F3);
        EXPECT_TRUE(TConditionKeeper().Exists(QStringLiteral("D040"), QStringLiteral("見積用")));
        EXPECT_TRUE(enabled(g, 5, 99006));

        // Changed on screen, then the saved condition chosen again from the list.
        qobject_cast<QAbstractButton *>(ctrl(g, 3, 1013, 0))->click();
        // The switch and the form are both moved away from what was saved. The values checked
        // below can then only come from loading the condition.
        choose(forms, 0);
        auto *names = qobject_cast<QComboBox *>(ctrl(g, 1, 70053));
        // The saved name is still in the field. It is emptied so that choosing it from the list is
        // a real change.
        type(names, QString());
        choose(names, names->findText(QStringLiteral("見積用")));
        EXPECT_EQ(rec.jknNm, QStringLiteral("見積用"));
        EXPECT_EQ(rec.productCode, 1);
        EXPECT_EQ(forms->currentText(), formBefore.cYoshikiNm) << "the form saved with it";

        // A form without a printer: no output, and F7 does nothing.
        helper->SetPrintFileForForm(prn->ReportInfo().lYoshikiNo, QString());
        helper->SetPrinterForForm(prn->ReportInfo().lYoshikiNo, QString());
        // The form falls back on the system's default printer if there is one, and the dialog
        // would then not be without a printer.
        if (QPrinterInfo::defaultPrinterName().isEmpty()) {
            // Called directly as if the printer settings had just been closed, so that the dialog
            // reads the printer again and updates its buttons.
            x->OnEndofSetParams(0);
            EXPECT_EQ(qobject_cast<QLabel *>(ctrl(g, 4, 1179))->text(), QString());
            for (long b : { 99002L, 99003L, 99009L })
                EXPECT_FALSE(enabled(g, 5, b)) << b;
            // With the outputs disabled the key must do nothing either. A key handler that ignored
            // the state of the button would close the dialog here.
            press(forms, Qt::Key_F7);
            EXPECT_TRUE(x->isVisible());
        }
        // Esc: the record as it was before the dialog, though a condition was loaded.
        press(forms, Qt::Key_Escape);
    });
    EXPECT_EQ(result, TZelForm::mrCancel);
    // The name was empty before and a condition had been loaded since, so this shows that the kept
    // copy, not the loaded one, is put back.
    EXPECT_EQ(rec.jknNm, before.jknNm);
    EXPECT_EQ(rec.productCode, before.productCode);
    EXPECT_EQ(prn->ReportInfo().lYoshikiNo, formBefore.lYoshikiNo);

    // With a printer again, F7 leaves with preview.
    helper->SetPrintFileForForm(formBefore.lYoshikiNo, m_dir.filePath(QStringLiteral("printer.pdf")));
    OtherPrintDlg e(helper.get(), &rec);
    e.SetReportInfo(&prn->ReportInfo());
    e.SetWindowPipe(&pipe, 0);
    // The key goes to the dialog itself and not to a control, so the function keys have to work
    // from there as well.
    const int preview = runModal<OtherPrintDlg>(&e, [](OtherPrintDlg *x) { press(x, Qt::Key_F7); });
    EXPECT_EQ(preview, TZelForm::mrOk);
    EXPECT_EQ(e.OutputMode(), 2);
}

} // namespace
