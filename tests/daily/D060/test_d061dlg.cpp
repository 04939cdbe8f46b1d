// The batch issue's selection dialog by keys: the code fields open their
// reference lists (button, Space), take a choice with its name or put the
// last code back, take a class code only from the master and only when left
// by a key, keep ranges in order, and F12 checks the field being typed in;
// the form-style list offers the forms of the mode's documents.
#include "IssueFixture.h"

#include "tests/support/Patience.h"
#include "tests/support/ScreenDialog.h"
#include "tests/support/TestApp.h"

#include "daily/D060/D061dlg.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <memory>

namespace
{

class D061DlgTest : public IssueFixture, public fdktest::ScreenDialogUser<TD061DlgFrm>
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        IssueFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        sql(QStringLiteral("DELETE FROM MstKbn WHERE iKmkCd = 1056"));
        sql(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) VALUES"
                           " (9001, 1056, '0001', '関東'), (9002, 1056, '0002', '関西')"));
        QString e;
        ASSERT_TRUE(m_proc.Init(e)) << e.toStdString();
    }
    void TearDown() override
    {
        m_dlg.reset();
        TMsgMgr::Release();
        IssueFixture::TearDown();
    }

    void open(int modeKind = 1, const StD060KnskJkn *k = nullptr)
    {
        StD060KnskJkn start;
        m_proc.SetDefaultKnskJkn(start);
        m_dlg = std::make_unique<TD061DlgFrm>(nullptr, &m_proc);
        m_dlg->SetKnskJkn(modeKind, k ? *k : start);
        showDialog();
    }

    // Opened on January's slips of every issued state, in mode kind 1.
    void openJanuary()
    {
        StD060KnskJkn k;
        m_proc.SetDefaultKnskJkn(k);
        k.HkkJtKbn = QStringLiteral("3");
        k.UrgDnpyDayFrom = k.HssYoteiDayFrom = QStringLiteral("20250101");
        k.UrgDnpyDayTo = k.HssYoteiDayTo = QStringLiteral("20250131");
        open(1, &k);
    }

    QStringList styles() const
    {
        QStringList out;
        if (auto *c = qobject_cast<QComboBox *>(ctrl(TD061DlgFrm::kSlip, 13036, 1)))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        return out;
    }

    TD060Proc m_proc;
};

// The dialog is as large as its screen, not as a size set before it was
// built (no empty band beside the conditions), within the screen's work
// area: a screen taller than that scrolls inside, beside its scroll bar.
TEST_F(D061DlgTest, TheDialogTakesItsScreensSizeWithinTheScreen)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    QApplication::processEvents();
    auto *view = m_dlg->findChild<QScrollArea *>(QStringLiteral("FdkView"));
    ASSERT_NE(view, nullptr);
    const QSize need = m_dlg->Generator()->NeededSize();
    const int bar = m_dlg->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_LE(m_dlg->width(), need.width() + bar + 8) << "no empty band";
    EXPECT_LE(m_dlg->height(), m_dlg->screen()->availableGeometry().height());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "every condition in its width";
}

// A button or Space opens the field's list; a choice fills code and name.
TEST_F(D061DlgTest, TheReferenceListsFillCodeAndName)
{
    TScriptedResponder answers;
    open();
    struct Case {
        const char *what;
        long group, item, index, nameItem;
        bool bySpace;
        int refKind;
        const char *search, *code, *name;
    };
    const Case cases[] = {
        { "staff from by button", TD061DlgFrm::kSlip, 1009, 1, 99021, false, 2, "0002", "0002", "担当二" },
        { "staff to by Space", TD061DlgFrm::kSlip, 1009, 5, 99022, true, 2, "0002", "0002", "担当二" },
        { "customer from by Space", TD061DlgFrm::kCustomer, 1041, 1, 99023, true, 6, "000003", "000003",
            "得意先3" },
        { "slip number to by button", TD061DlgFrm::kSlip, 20001, 5, 0, false, 18, "000014", "000014", "" },
        { "class 1 by button", TD061DlgFrm::kCustomer, 1056, 1, 1059, false, 4, "0002", "0002", "関西" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *edit = ctrl(c.group, c.item, c.index);
        ASSERT_NE(edit, nullptr);
        if (c.bySpace) {
            focus(edit);
            QTest::keyClick(edit, Qt::Key_Space);
        } else {
            QWidget *button = ctrl(c.group, c.item, c.index + 1);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        TRefKen1 *ref = m_dlg->RefWindow();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isVisible());
        EXPECT_EQ(ref->iRefKind, c.refKind);
        EXPECT_EQ(ref->iOption, c.refKind == 4 ? int(c.item) : 0);
        QTest::keyClicks(ref->SearchEdit(), QString::fromUtf8(c.search));
        QTest::keyClick(ref->SearchEdit(), Qt::Key_Return);
        EXPECT_FALSE(ref->isVisible());
        EXPECT_EQ(text(c.group, c.item, c.index), QString::fromUtf8(c.code));
        if (c.nameItem) {
            EXPECT_EQ(text(c.group, c.nameItem), QString::fromUtf8(c.name));
        }
        EXPECT_FALSE(text(c.group, c.item, c.index).contains(QLatin1Char(' '))) << "Space typed no blank";
        // The focus moves on after the choice.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() != edit; }, fdktest::kPatienceMs));
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// A list closed without a choice puts the last accepted code back; a class
// code is taken only from the master and only when left by a key.
TEST_F(D061DlgTest, ClassCodesComeFromTheMasterByKeyOnly)
{
    TScriptedResponder answers;
    open();
    const long g = TD061DlgFrm::kCustomer;
    type(g, 1056, 1, QStringLiteral("1"), Qt::Key_Tab);
    EXPECT_EQ(text(g, 1056), QStringLiteral("0001")) << "an existing class is taken at once";
    EXPECT_EQ(text(g, 1059), QStringLiteral("関東"));
    EXPECT_EQ(m_dlg->RefWindow()->isVisible(), false);

    type(g, 1056, 1, QStringLiteral("9"), Qt::Key_Return);
    TRefKen1 *ref = m_dlg->RefWindow();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->isVisible()) << "an unknown class opens the list on the typed text";
    EXPECT_EQ(ref->SearchEdit()->text(), QStringLiteral("9"));
    QTest::keyClick(ref->SearchEdit(), Qt::Key_Escape);
    EXPECT_EQ(text(g, 1056), QStringLiteral("0001"));
    EXPECT_EQ(text(g, 1059), QStringLiteral("関東"));
    for (int i = 0; i < fdktest::kPatienceMs / 5 && QApplication::focusWidget() != ctrl(g, 1056, 1); ++i)
        QTest::qWait(5);
    EXPECT_EQ(QApplication::focusWidget(), ctrl(g, 1056, 1)) << "the edit has the focus again";

    // Typed and left by the mouse: the last accepted class comes back.
    QWidget *edit = ctrl(g, 1056, 1);
    qobject_cast<QLineEdit *>(edit)->setText(QStringLiteral("0002"));
    ctrl(g, 1057, 1)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(text(g, 1056), QStringLiteral("0001"));
    EXPECT_EQ(text(g, 1059), QStringLiteral("関東"));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// Ranges stay in order: the end not just left is emptied with its name. A
// staff or customer code that does not exist is accepted without a name.
TEST_F(D061DlgTest, ReversedRangesEmptyTheOtherEnd)
{
    TScriptedResponder answers;
    open();
    const long s = TD061DlgFrm::kSlip, c = TD061DlgFrm::kCustomer;
    type(s, 1009, 1, QStringLiteral("0002"), Qt::Key_Tab);
    EXPECT_EQ(text(s, 99021), QStringLiteral("担当二"));
    type(s, 1009, 5, QStringLiteral("0001"), Qt::Key_Tab);
    EXPECT_EQ(text(s, 1009, 1), QString()) << "the from end goes";
    EXPECT_EQ(text(s, 99021), QString());
    EXPECT_EQ(text(s, 1009, 5), QStringLiteral("0001"));
    EXPECT_EQ(text(s, 99022), QStringLiteral("担当一"));

    type(c, 1041, 5, QStringLiteral("000001"), Qt::Key_Tab);
    type(c, 1041, 1, QStringLiteral("000003"), Qt::Key_Tab);
    EXPECT_EQ(text(c, 1041, 5), QString()) << "the to end goes";
    EXPECT_EQ(text(c, 99024), QString());
    type(c, 1041, 5, QStringLiteral("000009"), Qt::Key_Tab);
    EXPECT_EQ(text(c, 1041, 5), QStringLiteral("000009"));
    EXPECT_EQ(text(c, 99024), QString()) << "no such customer: no name";

    // Slip dates: a from after the to empties the to when the from is left.
    (void)m_dlg->Generator()->SetText(0, s, 20002, 4, -1, QStringLiteral("20250105"));
    (void)m_dlg->Generator()->SetText(0, s, 20002, 1, -1, QStringLiteral("20250110"));
    focus(ctrl(s, 20002, 1));
    focus(ctrl(s, 2005, 1));
    EXPECT_EQ(text(s, 20002, 4).toLong(), 0);
    EXPECT_EQ(text(s, 20002, 1), QStringLiteral("20250110"));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// F12 while a date picker has the focus runs no range check: a reversed
// range is searched as it stands, finds nothing, and both ends stay.
TEST_F(D061DlgTest, F12InADatePickerSearchesAReversedRangeAsItStands)
{
    struct Case {
        const char *name;
        long item;
        long focused; // element of the picker with the focus
    };
    const Case cases[] = {
        { "slip date, from end", 20002, 1 },
        { "slip date, to end", 20002, 4 },
        { "shipping date, from end", 2005, 1 },
        { "shipping date, to end", 2005, 4 },
    };
    const long s = TD061DlgFrm::kSlip;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        openJanuary();
        (void)m_dlg->Generator()->SetText(0, s, c.item, 1, -1, QStringLiteral("20250120"));
        (void)m_dlg->Generator()->SetText(0, s, c.item, 4, -1, QStringLiteral("20250110"));
        QWidget *picker = ctrl(s, c.item, c.focused);
        focus(picker);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        QTest::keyClick(picker, Qt::Key_F12);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_NO_DATA") });
        EXPECT_EQ(m_dlg->ModalResult(), 0) << "the dialog stays open";
        EXPECT_EQ(text(s, c.item, 1), QStringLiteral("20250120"));
        EXPECT_EQ(text(s, c.item, 4), QStringLiteral("20250110"));
        m_dlg.reset();
    }
}

// F12 checks the code being typed in as if it were left, then searches.
TEST_F(D061DlgTest, F12TakesTheCodeBeingTyped)
{
    TScriptedResponder answers;
    openJanuary();
    QWidget *from = ctrl(TD061DlgFrm::kCustomer, 1041, 1);
    focus(from);
    QTest::keyClicks(from, QStringLiteral("000001"));
    QTest::keyClick(from, Qt::Key_F12);
    EXPECT_EQ(m_dlg->ModalResult(), int(TZelForm::mrOk)) << answers.Codes().join(u',').toStdString();
    int kind = 0;
    StD060KnskJkn got;
    m_dlg->GetKnskJkn(kind, got);
    EXPECT_EQ(got.TkskCdFrom, QStringLiteral("000001"));
    EXPECT_EQ(got.TkskNmFrom, QStringLiteral("得意先1"));
    EXPECT_EQ(m_dlg->SelCount(), 3);
}

// Staff and customer codes are searched as typed: a range's ends need not
// be codes of the masters, and a code that is none has no name.
TEST_F(D061DlgTest, CodesThatAreNoMastersCodesAreSearchedAsTyped)
{
    struct RangeCase {
        const char *name;
        long group, item;
        const char *from, *to;
        int found; // of 000011, 000012 (staff 0001) and 000016 (staff 0002), customer 000001
    };
    // clang-format off
    const RangeCase cases[] = {
        { "staff, neither end a code",    TD061DlgFrm::kSlip,     1009, "0000",   "0009",   3 },
        { "staff, the to end no code",    TD061DlgFrm::kSlip,     1009, "0002",   "0009",   1 },
        { "customer, the from end no code", TD061DlgFrm::kCustomer, 1041, "000000", "000002", 3 },
    };
    // clang-format on
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedResponder answers;
        openJanuary();
        type(c.group, c.item, 1, QString::fromLatin1(c.from), Qt::Key_Tab);
        QWidget *to = ctrl(c.group, c.item, 5);
        focus(to);
        QTest::keyClicks(to, QString::fromLatin1(c.to));
        QTest::keyClick(to, Qt::Key_F12);
        EXPECT_EQ(answers.Codes(), QStringList()) << answers.Codes().join(u',').toStdString();
        EXPECT_EQ(m_dlg->ModalResult(), int(TZelForm::mrOk));
        EXPECT_EQ(m_dlg->SelCount(), c.found);
        int kind = 0;
        StD060KnskJkn got;
        m_dlg->GetKnskJkn(kind, got);
        const bool staff = c.item == 1009;
        EXPECT_EQ(staff ? got.JshTntshCdFrom : got.TkskCdFrom, QString::fromLatin1(c.from));
        EXPECT_EQ(staff ? got.JshTntshCdTo : got.TkskCdTo, QString::fromLatin1(c.to));
        EXPECT_EQ(staff ? got.JshTntshNmTo : got.TkskNmFrom, QString()) << "no such code, no name";
        m_dlg.reset();
    }
}

// The form styles of the mode: 指定なし, 未設定, then the delivery-note forms;
// the invoice modes add the billing's forms, and a style the new list lacks
// goes back to 指定なし.
TEST_F(D061DlgTest, TheFormStylesFollowTheMode)
{
    TScriptedResponder answers;
    const int deliveryForms
        = scalar(QStringLiteral("SELECT count(*) FROM ReportParam WHERE cReportCNm IN"
                                " (SELECT cReportCNm FROM RptRelParam WHERE cSyoriCd = 'D060')"))
              .toInt();
    ASSERT_GT(deliveryForms, 0) << "the sales slip forms are related to the batch issue";
    open(1);
    QStringList list = styles();
    ASSERT_EQ(list.size(), deliveryForms + 2);
    EXPECT_EQ(list.mid(0, 2), (QStringList { "指定なし", "未設定" }));
    EXPECT_FALSE(list.contains(QStringLiteral("請求書（明細）A4")));

    auto *kind = qobject_cast<QComboBox *>(ctrl(TD061DlgFrm::kKind, 50081, 1));
    ASSERT_NE(kind, nullptr);
    const int invoice = kind->findText(QStringLiteral("請求書"), Qt::MatchContains);
    ASSERT_GE(invoice, 0);
    // Chosen from the list as the operator does (the list reports the choice).
    kind->setCurrentIndex(invoice);
    Q_EMIT kind->activated(invoice);
    list = styles();
    EXPECT_TRUE(list.contains(QStringLiteral("請求書（明細）A4")));
    auto *style = qobject_cast<QComboBox *>(ctrl(TD061DlgFrm::kSlip, 13036, 1));
    style->setCurrentIndex(style->findText(QStringLiteral("請求書（明細）A4")));

    kind->setCurrentIndex(kind->findText(QStringLiteral("納品書"), Qt::MatchContains));
    Q_EMIT kind->activated(kind->currentIndex());
    EXPECT_FALSE(styles().contains(QStringLiteral("請求書（明細）A4")));
    EXPECT_EQ(style->currentText(), QStringLiteral("指定なし"));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// Conditions saved by name (F3), shown again by choosing the name, and
// deleted (F4) after the operator confirms.
TEST_F(D061DlgTest, ConditionsAreSavedByName)
{
    TScriptedResponder answers;
    open();
    const long s = TD061DlgFrm::kSlip;
    type(s, 1009, 1, QStringLiteral("0002"), Qt::Key_Tab);
    auto *name = qobject_cast<QComboBox *>(ctrl(TD061DlgFrm::kName, 70053, 1));
    ASSERT_NE(name, nullptr);
    focus(name);
    QTest::keyClick(name, Qt::Key_F3);
    EXPECT_EQ(answers.Codes(), (QStringList { "YA10E_JKN_NAME_EMPTY" }));
    name->setEditText(QStringLiteral("担当二の分"));
    QTest::keyClick(name, Qt::Key_F3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KnskJkn WHERE cDispID = 'D061' AND cJknNm = ?"),
                  { QStringLiteral("担当二の分") })
                  .toInt(),
        1);
    ASSERT_EQ(name->count(), 1);

    // Another staff typed, then the saved name chosen: its conditions come back.
    type(s, 1009, 1, QStringLiteral("0001"), Qt::Key_Tab);
    EXPECT_EQ(text(s, 99021), QStringLiteral("担当一"));
    name->setEditText(QString());
    name->setCurrentIndex(0);
    Q_EMIT name->activated(0);
    EXPECT_EQ(text(s, 1009, 1), QStringLiteral("0002"));
    EXPECT_EQ(text(s, 99021), QStringLiteral("担当二"));

    answers.Push(2); // cancel: kept
    focus(name);
    QTest::keyClick(name, Qt::Key_F4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KnskJkn WHERE cDispID = 'D061'")).toInt(), 1);
    answers.Push(1);
    QTest::keyClick(name, Qt::Key_F4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KnskJkn WHERE cDispID = 'D061'")).toInt(), 0);
    EXPECT_EQ(name->count(), 0);
}

// Help opens the topic of the part worked in: the slip conditions, or the
// customer conditions; the Help button keeps the part the focus came from.
TEST_F(D061DlgTest, HelpOpensThePartsOwnTopic)
{
    TScriptedResponder answers;
    QStringList opened;
    ASSERT_TRUE(THHMgr::Instance()->Initiate());
    THHMgr::SetOpener([&](const QUrl &url) {
        opened << url.fileName();
        return true;
    });
    open();
    struct Step {
        long group, item;
        bool button;
        const char *topic;
    };
    // clang-format off
    const Step steps[] = {
        { TD061DlgFrm::kSlip, 20001, false, "D061.htm" },
        { TD061DlgFrm::kCustomer, 1041, false, "D061_1.htm" },
        { TD061DlgFrm::kCustomer, 1056, true, "D061_1.htm" },
        { TD061DlgFrm::kSlip, 1009, true, "D061.htm" },
    };
    // clang-format on
    for (const Step &s : steps) {
        SCOPED_TRACE(s.topic);
        QWidget *w = ctrl(s.group, s.item, 1);
        ASSERT_NE(w, nullptr);
        focus(w);
        opened.clear();
        if (s.button) {
            QWidget *help = ctrl(TD061DlgFrm::kButtons, 99003, 0);
            ASSERT_NE(help, nullptr);
            QTest::mouseClick(help, Qt::LeftButton);
        } else {
            QTest::keyClick(w, Qt::Key_F1);
        }
        EXPECT_EQ(opened, QStringList { QString::fromLatin1(s.topic) });
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    m_dlg.reset();
    THHMgr::SetOpener({});
    THHMgr::Release();
}

} // namespace
