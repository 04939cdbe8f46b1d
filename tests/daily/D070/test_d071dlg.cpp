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
    const long s = TD071DlgFrm::kSlip, c = TD071DlgFrm::kCustomer, b = TD071DlgFrm::kBilling;
    // The ship-to list by its button (the second address), the customer
    // to-end list by Space, the billing customer's by its button.
    const struct {
        long group, item, index, nameItem;
        bool bySpace;
        int refKind;
        const char *code, *name;
    } lists[] = {
        { s, 1062, 1, 1063, false, 8, "000002", "山田商店 本社" },
        { c, 1041, 5, 99022, true, 6, "000002", "みどり園芸" },
        { b, 1187, 1, 1188, false, 6, "000002", "みどり園芸" },
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.item);
        if (l.bySpace) {
            focus(ctrl(l.group, l.item, l.index));
            QTest::keyClick(ctrl(l.group, l.item, l.index), Qt::Key_Space);
        } else {
            QWidget *button = ctrl(l.group, l.item, l.index + 1);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        TRefKen1 *ref = m_dlg->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->iRefKind, l.refKind);
        QTest::keyClicks(ref->SearchEdit(), QString::fromLatin1(l.code));
        QTest::keyClick(ref->SearchEdit(), Qt::Key_Return);
        EXPECT_EQ(text(l.group, l.item, l.index), QString::fromLatin1(l.code));
        EXPECT_EQ(text(l.group, l.nameItem), QString::fromUtf8(l.name));
    }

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
