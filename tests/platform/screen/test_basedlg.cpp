// The base dialog: function keys and function buttons run the procedures of
// their enabled buttons, on a generated screen or with the dialog's own buttons.

#include "platform/screen/YBaseDlgFrm.h"

#include "ScreenTestSupport.h"
#include "framework/ZelControls.h"
#include "platform/screen/SurfaceGenerator.h"
#include "tests/support/Patience.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Keys arrive at the control that holds the focus.
void key(QWidget *form, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != form && !form->isAncestorOf(target)))
        target = form;
    QTest::keyClick(target, k, mods);
}

class TTestDlg : public TYBaseDlgFrm
{
public:
    QStringList ran;

    void F1_Proc() override { ran << "F1"; }
    void F5_Proc() override { ran << "F5"; }
    void F12_Proc() override { ran << "F12"; }
    void Esc_Proc() override { ran << "Esc"; }

    QWidget *Button(long item)
    {
        QWidget *w = nullptr;
        long col = 0;
        if (Generator())
            (void)Generator()->GetCtrlObject(0, 0, item, 0, w, col);
        return w;
    }
};

class BaseDlg : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestApp(); }

    void SetUp() override
    {
        dlg = new TTestDlg;
        ASSERT_TRUE(dlg->CreateDisplay(TestFile("dlgscreen.json"), 0, 0, 0, 0));
        EXPECT_EQ(dlg->DisplayBusy, 0);
        dlg->FuncBtnTbl[0].FuncBtnKmkCd = 99002; // Esc: cancel
        dlg->FuncBtnTbl[1].FuncBtnKmkCd = 99003; // F1: help
        dlg->FuncBtnTbl[5].FuncBtnKmkCd = 99005; // F5
        dlg->FuncBtnTbl[12].FuncBtnKmkCd = 99001; // F12: OK
        ASSERT_TRUE(ShowActive(dlg));
    }

    void TearDown() override { delete dlg.data(); }

    QPointer<TTestDlg> dlg;
};

} // namespace

TEST_F(BaseDlg, KeysRunTheProceduresOfEnabledButtons)
{
    for (Qt::Key k : { Qt::Key_F5, Qt::Key_F1, Qt::Key_F12, Qt::Key_Escape })
        key(dlg, k);
    EXPECT_EQ(dlg->ran, QStringList({ "F5", "F1", "F12", "Esc" }));
}

TEST_F(BaseDlg, ModifiersOtherKeysAndMissingButtonsRunNothing)
{
    key(dlg, Qt::Key_F5, Qt::ShiftModifier);
    key(dlg, Qt::Key_F5, Qt::ControlModifier);
    key(dlg, Qt::Key_F5, Qt::AltModifier);
    key(dlg, Qt::Key_F13);
    key(dlg, Qt::Key_F2); // no button
    key(dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg->ran.isEmpty()) << dlg->ran.join(' ').toStdString();
    // A disabled button refuses its key.
    ASSERT_EQ(dlg->Generator()->SetEnabled(0, 0, 99005, -1, false, -1), 0);
    EXPECT_FALSE(dlg->CheckFuncBtn(5));
    key(dlg, Qt::Key_F5);
    EXPECT_TRUE(dlg->ran.isEmpty());
    EXPECT_FALSE(dlg->CheckFuncBtn(13));
    EXPECT_FALSE(dlg->CheckFuncBtn(-1));
}

TEST_F(BaseDlg, ClicksOnGeneratedButtonsRunTheLowestMatchingEntry)
{
    QTest::mouseClick(dlg->Button(99003), Qt::LeftButton);
    EXPECT_EQ(dlg->ran, QStringList({ "F1" }));
    dlg->ran.clear();
    dlg->FuncBtnTbl[5].FuncBtnKmkCd = 99001; // F5 and F12 name the same button
    QTest::mouseClick(dlg->Button(99001), Qt::LeftButton);
    EXPECT_EQ(dlg->ran, QStringList({ "F5" }));
    dlg->ran.clear();
    // Other controls of the screen run nothing.
    dlg->Ctrl_Click(dlg->findChild<TZelComboBox *>());
    EXPECT_TRUE(dlg->ran.isEmpty());
}

TEST_F(BaseDlg, AfterTheCloseClicksDoNothingAndTheDialogFreesItself)
{
    QWidget *ok = dlg->Button(99001);
    ASSERT_NE(ok, nullptr);
    dlg->close();
    EXPECT_EQ(dlg->DisplayBusy, 1);
    EXPECT_EQ(dlg->Generator(), nullptr);
    dlg->Ctrl_Click(ok);
    EXPECT_TRUE(dlg->ran.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(dlg.isNull(), fdktest::kPatienceMs); // caFree
}

TEST_F(BaseDlg, AButtonThatClosesTheDialogInItsOwnClick)
{
    struct Closing : TTestDlg {
        void F12_Proc() override
        {
            ran << "F12";
            close(); // frees the generator and its buttons while the click runs
        }
    };
    QPointer<Closing> c = new Closing;
    ASSERT_TRUE(c->CreateDisplay(TestFile("dlgscreen.json"), 0, 0, 20, 128));
    c->FuncBtnTbl[12].FuncBtnKmkCd = 99001;
    ASSERT_TRUE(ShowActive(c));
    QTest::mouseClick(c->Button(99001), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.isNull(), fdktest::kPatienceMs);
}

TEST(BaseDlgOwnButtons, WithoutAGeneratorTheFormsButtonsCount)
{
    TestApp();
    auto *d = new TTestDlg;
    auto *cancel = new TZelButton("キャンセル", d);
    auto *help = new TZelButton("ヘルプ", d);
    QObject::connect(cancel, &QPushButton::clicked, d, [d, cancel] { d->Ctrl_Click(cancel); });
    QObject::connect(help, &QPushButton::clicked, d, [d, help] { d->Ctrl_Click(help); });
    d->FuncBtnTbl[0].FuncBtn = cancel;
    d->FuncBtnTbl[1].FuncBtn = help;
    ASSERT_TRUE(ShowActive(d));
    EXPECT_TRUE(d->CheckFuncBtn(0));
    EXPECT_FALSE(d->CheckFuncBtn(12));
    QTest::mouseClick(help, Qt::LeftButton);
    key(d, Qt::Key_Escape);
    help->setEnabled(false);
    key(d, Qt::Key_F1);
    d->Ctrl_Click(nullptr);
    EXPECT_EQ(d->ran, QStringList({ "F1", "Esc" }));
    delete d;
}

TEST(BaseDlgBuild, FailureLeavesTheDialogBusyAndAnEmptyCodeBuildsNothing)
{
    TestApp();
    TTestDlg d;
    EXPECT_FALSE(d.CreateDisplay(TestFile("nosuch.json"), 0, 0, 0, 0));
    EXPECT_EQ(d.DisplayBusy, 1);
    d.FuncBtnTbl[12].FuncBtnKmkCd = 99001;
    EXPECT_FALSE(d.CheckFuncBtn(12));
    TTestDlg e;
    EXPECT_TRUE(e.CreateDisplay(QString(), 0, 0, 0, 0));
    EXPECT_EQ(e.DisplayBusy, 0);
    EXPECT_NE(e.Generator(), nullptr);
}

// ---------------------------------------------------------------- base form

namespace {

class TClosingForm : public TZelFormCore
{
public:
    bool canClose = true;
    TCloseAction action = caHide;
    int asked = 0;

    void Form_CloseQuery(QObject *, bool &CanClose) override
    {
        ++asked;
        CanClose = canClose;
    }
    void Form_Close(QObject *, TCloseAction &Action) override { Action = action; }
};

} // namespace

TEST(FormCore, CloseActions)
{
    TestApp();
    QPointer<TClosingForm> f = new TClosingForm;
    f->show();
    f->canClose = false;
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    f->canClose = true;
    f->action = caNone;
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    f->action = caHide;
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->asked, 3);
    f->show();
    f->action = caFree;
    EXPECT_TRUE(f->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.isNull(), fdktest::kPatienceMs);
}

TEST(FormCore, ModalDialogsRunBetweenTheHooks)
{
    TestApp();
    TRecordingForm form;
    auto *edit = new QLineEdit(&form);
    ASSERT_TRUE(ShowActive(&form));
    edit->setFocus();
    auto *dlg = new QDialog;
    bool modalInside = false;
    QTimer::singleShot(0, [&] {
        modalInside = form.IsInModal();
        EXPECT_EQ(dlg->parentWidget(), &form); // a child window of the form
        dlg->accept();
    });
    EXPECT_EQ(form.ShowModalDialog(dlg), QDialog::Accepted);
    EXPECT_TRUE(modalInside);
    EXPECT_FALSE(form.IsInModal());
    EXPECT_EQ(form.focusWidget(), edit); // the focus goes back when the form is active again
    delete dlg;
}
