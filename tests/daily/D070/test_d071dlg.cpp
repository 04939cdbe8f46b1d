// The label search dialog's code fields by keys: the reference lists of the
// ship-to, customer and staff codes fill code and name, a staff code is
// taken from the master only when left by a key, and a reversed ship-to
// range empties the other end.
#include "LabelFixture.h"

#include "tests/support/ScreenDialog.h"
#include "tests/support/TestApp.h"

#include "daily/D070/D071dlg.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace
{

class D071DlgTest : public LabelFixture, public fdktest::ScreenDialogUser<TD071DlgFrm>
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        LabelFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        sql(QStringLiteral("INSERT INTO Hsssk (iHssskEDPNo, cHssskCd, iTkskEDPNo, cHssskNm) VALUES"
                           " (2, '000002', 1, '山田商店 本社')"));
        QString e;
        ASSERT_TRUE(m_proc.Init(e)) << e.toStdString();
        StD070KnskJkn k;
        m_proc.InitKnskJkn(k);
        m_dlg = std::make_unique<TD071DlgFrm>(nullptr, &m_proc);
        m_dlg->SetKnskJkn(1, k);
        showDialog();
    }
    void TearDown() override
    {
        m_dlg.reset();
        TMsgMgr::Release();
        LabelFixture::TearDown();
    }

    TD070Proc m_proc;
};

TEST_F(D071DlgTest, TheReferenceListsFillCodeAndName)
{
    TScriptedResponder answers;
    const long s = TD071DlgFrm::kSlip, c = TD071DlgFrm::kCustomer;
    // The ship-to list by its button: the second address.
    QTest::mouseClick(ctrl(s, 1062, 2), Qt::LeftButton);
    TRefKen1 *ref = m_dlg->RefWindow();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->iRefKind, 8);
    QTest::keyClicks(ref->SearchEdit(), QStringLiteral("000002"));
    QTest::keyClick(ref->SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(text(s, 1062, 1), QStringLiteral("000002"));
    EXPECT_EQ(text(s, 1063), QStringLiteral("山田商店 本社"));

    // The customer to-end list by Space.
    focus(ctrl(c, 1041, 5));
    QTest::keyClick(ctrl(c, 1041, 5), Qt::Key_Space);
    ref = m_dlg->RefWindow();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->iRefKind, 6);
    QTest::keyClicks(ref->SearchEdit(), QStringLiteral("000002"));
    QTest::keyClick(ref->SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(text(c, 1041, 5), QStringLiteral("000002"));
    EXPECT_EQ(text(c, 99022), QStringLiteral("みどり園芸"));

    // The billing customer's list by its button, as the customer's.
    const long b = TD071DlgFrm::kBilling;
    QWidget *billing = ctrl(b, 1187, 2);
    ASSERT_NE(billing, nullptr);
    QTest::mouseClick(billing, Qt::LeftButton);
    ref = m_dlg->RefWindow();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->iRefKind, 6);
    QTest::keyClicks(ref->SearchEdit(), QStringLiteral("000002"));
    QTest::keyClick(ref->SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(text(b, 1187, 1), QStringLiteral("000002"));
    EXPECT_EQ(text(b, 1188), QStringLiteral("みどり園芸"));

    // A staff code: by Tab from the master at once; left by the mouse, the last one back.
    type(c, 1009, 1, QStringLiteral("0001"), Qt::Key_Tab);
    EXPECT_EQ(text(c, 1010), QStringLiteral("担当一"));
    focus(ctrl(c, 1009, 1));
    qobject_cast<QLineEdit *>(ctrl(c, 1009, 1))->setText(QStringLiteral("0009"));
    ctrl(c, 1056, 1)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(text(c, 1009, 1), QStringLiteral("0001"));

    // A ship-to to-end before the from end empties the from end.
    type(s, 1062, 5, QStringLiteral("000001"), Qt::Key_Tab);
    EXPECT_EQ(text(s, 1062, 1), QString());
    EXPECT_EQ(text(s, 1063), QString());
    EXPECT_EQ(text(s, 99021), QStringLiteral("山田商店 第二倉庫"));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

} // namespace
