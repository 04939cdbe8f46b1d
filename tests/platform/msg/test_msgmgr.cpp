/*
 * Sends message codes, error texts and plain texts through the message manager and checks what
 * would appear on screen and which answer comes back. The fixture gives each test a fresh manager
 * with a small catalogue. In most tests a local TScriptedResponder takes the place of the real
 * box: it hands out its scripted answers in order and records each message as a TMsgShown. The
 * last test takes the responder away and lets a timer press the buttons of a real QMessageBox.
 * Answers are the Windows ids: 1 OK, 2 Cancel, 6 Yes, 7 No.
 */
#include "platform/msg/TMsgMgr.h"

#include "platform/dialogs/TMsgBox.h"
#include "platform/win/WinMessages.h"
#include "tests/platform/msg/TestSupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{

class MsgMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        // Set again for each test, because one test changes this process-wide name and the others
        // expect it as the fallback caption.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("販売管理"));
        // The manager is a singleton, so it is released first to start without the captions or
        // catalogue of an earlier test.
        TMsgMgr::Release();
        mgr = TMsgMgr::Instance();
        TMsgCatalogue cat;
        // Columns are split by tabs and rows by real line breaks. The "\\n" in the SQLEXCEPT row
        // is a backslash and an n, which turns into a line break only in the shown text. The
        // default column is a button position counted from 1, so YESNO with 2 defaults to No.
        ASSERT_TRUE(
            cat.Parse(QStringLiteral("code\tkind\tbuttons\tdefault\ttext\n"
                                     "1000N_CONFIRM_END\tQ\tYESNOCANCEL\t1\t%sを保存しますか？\n"
                                     "1000N_ASK_NO\tQ\tYESNO\t2\t続けますか？\n"
                                     "Z000E_CHANGE_ANOTHERUSER\tE\tOK\t1\t他の利用者が変更しました。\n"
                                     "0000E_UNDEFINED\tE\tOK\t1\tエラー（%s）\n"
                                     "0000W_UNDEFINED\tW\tYESNO\t2\t警告（%s）\n"
                                     "SQLEXCEPT\tE\tOK\t1\tDBエラー\\n%s\n"
                                     "INTERNAL\tE\tOK\t1\t内部エラー（%s）\n"
                                     "CHIP65125\tI\tOK\t1\tヒント\n")));
        mgr->SetCatalogue(cat);
    }
    void TearDown() override { TMsgMgr::Release(); }

    TMsgMgr *mgr = nullptr;
};

TEST_F(MsgMgrTest, ResponderSeesTheFilledMessageAndAnswers)
{
    // The single scripted answer is Cancel, which differs from the default Yes, so the result can
    // only come from the script.
    TScriptedResponder responder { 2 };
    EXPECT_EQ(mgr->DispMsg(QStringLiteral("1000N_CONFIRM_END"), { QStringLiteral("売上伝票") }), 2);
    ASSERT_EQ(responder.Shown().size(), 1);
    const TMsgShown &m = responder.Shown().first();
    EXPECT_EQ(m.code, QStringLiteral("1000N_CONFIRM_END"));
    EXPECT_EQ(m.params, QStringList { QStringLiteral("売上伝票") });
    EXPECT_EQ(m.text, QStringLiteral("売上伝票を保存しますか？"));
    EXPECT_EQ(m.kind, TMsgKind::Question);
    EXPECT_EQ(m.buttons, TMsgButtons::YesNoCancel);
    // A position among the buttons, not an answer id: 1 is Yes here, whose id is 6.
    EXPECT_EQ(m.defaultButton, 1);
    EXPECT_EQ(m.caption, QStringLiteral("販売管理"));

    // Queue empty: the default button answers.
    EXPECT_EQ(mgr->DispMsg(QStringLiteral("1000N_CONFIRM_END")), 6);
    // Default position 2 of Yes/No is No, hence 7.
    EXPECT_EQ(mgr->DispMsg(QStringLiteral("1000N_ASK_NO")), 7);
    EXPECT_EQ(responder.Codes(),
        (QStringList { QStringLiteral("1000N_CONFIRM_END"), QStringLiteral("1000N_CONFIRM_END"),
            QStringLiteral("1000N_ASK_NO") }));
}

TEST_F(MsgMgrTest, ErrorTextsBecomeTheirMessages)
{
    // One text given to DispMsg and the message expected from it; `code` stays empty when the text
    // names no message.
    struct Case {
        const char *name;
        QString text;
        QString code;
        QString shown;
        TMsgKind kind;
    };
    // clang-format off
    const Case cases[] = {
        {"position prefix removed", QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"),
         QStringLiteral("Z000E_CHANGE_ANOTHERUSER"), QStringLiteral("他の利用者が変更しました。"), TMsgKind::Error},
        {"unknown error code names itself", QStringLiteral("D999E_NOT_WRITTEN"),
         QStringLiteral("D999E_NOT_WRITTEN"), QStringLiteral("エラー（D999E_NOT_WRITTEN）"), TMsgKind::Error},
        {"unknown warning code asks", QStringLiteral("1-3-D999W_NOT_WRITTEN"),
         QStringLiteral("D999W_NOT_WRITTEN"), QStringLiteral("警告（D999W_NOT_WRITTEN）"), TMsgKind::Warning},
        {"sql exception", QStringLiteral("[SQLEXCEPT]no such table: x; rolled back"),
         QStringLiteral("SQLEXCEPT"), QStringLiteral("DBエラー\nno such table: x; rolled back"), TMsgKind::Error},
        {"internal step", QStringLiteral("[INTERNAL]0018"),
         QStringLiteral("INTERNAL"), QStringLiteral("内部エラー（0018）"), TMsgKind::Error},
        {"plain text as it is", QStringLiteral("<b>印刷サーバーの接続に失敗</b>"),
         QString(), QStringLiteral("<b>印刷サーバーの接続に失敗</b>"), TMsgKind::Warning},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new responder for each row keeps the recorded count at one. With nothing scripted, the
        // default button answers.
        TScriptedResponder responder;
        // A code missing from the catalogue is shown through 0000E_UNDEFINED or 0000W_UNDEFINED
        // with the code filled in for %s, yet the record keeps the code that was asked for. After
        // a bracketed tag the rest of the text fills %s whole, so the semicolon in the SQL text
        // does not split it.
        mgr->DispMsg(c.text);
        ASSERT_EQ(responder.Shown().size(), 1);
        EXPECT_EQ(responder.Shown().first().code, c.code);
        EXPECT_EQ(responder.Shown().first().text, c.shown);
        EXPECT_EQ(responder.Shown().first().kind, c.kind);
    }
}

TEST_F(MsgMgrTest, SeveralCodesStopAtTheFirstRefusal)
{
    TScriptedResponder responder { 6, 7, 6 };
    // Semicolons separate the codes. The first box gets 6 and the run goes on, the second gets 7
    // and ends it, so the third box never appears and its scripted 6 stays unused.
    EXPECT_EQ(mgr->DispMsg(QStringLiteral("0-1-1000N_ASK_NO;0-2-1000N_ASK_NO;0-3-1000N_ASK_NO")), 7);
    EXPECT_EQ(responder.Shown().size(), 2);
}

TEST_F(MsgMgrTest, EmptyTextStillShowsAnError)
{
    TScriptedResponder responder;
    // Nothing is scripted, so 1 is the default OK of the error shown for the empty text.
    EXPECT_EQ(mgr->DispMsg(QString()), 1);
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().kind, TMsgKind::Error);
    EXPECT_FALSE(responder.Shown().first().text.isEmpty());
}

TEST_F(MsgMgrTest, DefaultCaptionAndItsReset)
{
    TScriptedResponder responder;
    mgr->SetDefaultCaption(QStringLiteral("売上伝票入力"));
    mgr->DispMsg(QStringLiteral("1000N_ASK_NO"));
    // Without an argument the default caption is cleared, and the application's display name from
    // SetUp shows again.
    mgr->SetDefaultCaption();
    mgr->DispMsg(QStringLiteral("1000N_ASK_NO"));
    ASSERT_EQ(responder.Shown().size(), 2);
    EXPECT_EQ(responder.Shown().at(0).caption, QStringLiteral("売上伝票入力"));
    EXPECT_EQ(responder.Shown().at(1).caption, QStringLiteral("販売管理"));
}

TEST_F(MsgMgrTest, ProgramCaptionStandsInForAWindowThatGivesNone)
{
    // The program file's name is what Qt would show; the shell gives the package's name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("frontdesk"));
    TMsgMgr::SetProgramCaption(QStringLiteral("販売管理 lite"));
    TScriptedResponder responder;
    // The three messages walk down the order of precedence: the program caption beats the display
    // name, a default caption beats the program caption, and with both cleared the display name is
    // used.
    mgr->DispMsg(QStringLiteral("1000N_ASK_NO"));
    mgr->SetDefaultCaption(QStringLiteral("売上伝票入力"));
    mgr->DispMsg(QStringLiteral("1000N_ASK_NO"));
    TMsgMgr::SetProgramCaption(QString());
    mgr->SetDefaultCaption();
    mgr->DispMsg(QStringLiteral("1000N_ASK_NO"));
    ASSERT_EQ(responder.Shown().size(), 3);
    EXPECT_EQ(responder.Shown().at(0).caption, QStringLiteral("販売管理 lite"));
    EXPECT_EQ(responder.Shown().at(1).caption, QStringLiteral("売上伝票入力"));
    EXPECT_EQ(responder.Shown().at(2).caption, QStringLiteral("frontdesk"));
}

TEST_F(MsgMgrTest, MsgBoxFlagsGiveButtonsIconAndDefault)
{
    struct Case {
        UINT flags;
        TMsgButtons buttons;
        TMsgKind kind;
        int defaultButton;
    };
    // Flags without an icon give Information, and flags without a default button give position 1.
    const Case cases[] = {
        { MB_OK | MB_ICONWARNING, TMsgButtons::Ok, TMsgKind::Warning, 1 },
        { MB_OKCANCEL | MB_ICONINFORMATION, TMsgButtons::OkCancel, TMsgKind::Information, 1 },
        { MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, TMsgButtons::YesNo, TMsgKind::Question, 2 },
        { MB_YESNOCANCEL | MB_ICONERROR | MB_DEFBUTTON3, TMsgButtons::YesNoCancel, TMsgKind::Error, 3 },
        // A third default button on a two-button box stays on the last one.
        { MB_YESNO | MB_DEFBUTTON3, TMsgButtons::YesNo, TMsgKind::Information, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        TScriptedResponder responder;
        mgr->MsgBox(0, QStringLiteral("本文"), QStringLiteral("題"), c.flags);
        ASSERT_EQ(responder.Shown().size(), 1);
        const TMsgShown &m = responder.Shown().first();
        EXPECT_EQ(m.buttons, c.buttons);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.defaultButton, c.defaultButton);
        EXPECT_EQ(m.caption, QStringLiteral("題"));
        // A text passed directly has no catalogue code.
        EXPECT_EQ(m.code, QString());
    }

    TScriptedResponder responder;
    // A null caption means none was given, so the fallback is used; the empty but non-null one in
    // the next call is kept and leaves the title blank.
    mgr->MsgBox(0, QStringLiteral("本文"), QString(), MB_OK);
    mgr->MsgBox(0, QStringLiteral("本文"), QStringLiteral(""), MB_OK);
    ASSERT_EQ(responder.Shown().size(), 2);
    EXPECT_EQ(responder.Shown().at(0).caption, QStringLiteral("販売管理"));
    EXPECT_EQ(responder.Shown().at(1).caption, QStringLiteral(""));
}

TEST_F(MsgMgrTest, MessageDataByCode)
{
    int kind = 0;
    int buttons = -1;
    QString text;
    // Returns 1 when the code is found and 0 when not. The text comes back as the catalogue has
    // it, with %s unfilled.
    EXPECT_EQ(mgr->GetMsgData(QStringLiteral("1000N_CONFIRM_END"), &kind, &buttons, &text), 1);
    EXPECT_EQ(kind, int(TMsgKind::Question));
    EXPECT_EQ(buttons, int(TMsgButtons::YesNoCancel));
    EXPECT_EQ(text, QStringLiteral("%sを保存しますか？"));
    EXPECT_EQ(mgr->GetMsgData(QStringLiteral("X000E_NONE"), &kind, &buttons, &text), 0);

    // The number is looked up as the code CHIP65125.
    EXPECT_TRUE(mgr->GetChipHelpText(65125, text));
    EXPECT_EQ(text, QStringLiteral("ヒント"));
    EXPECT_FALSE(mgr->GetChipHelpText(1, text));
}

// The real box: the operator's button becomes the Windows answer id.
class MessageBoxOperator
{
public:
    // Presses the button whose text starts with `label`, or the key, once a box is up.
    static void Press(const QString &label, int key = 0)
    {
        // The message call blocks inside the box's own event loop, so Press must come before it;
        // the timer then fires within that loop. The lambda copies its arguments because Press has
        // returned by then.
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, label, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the button is pressed, so one Press answers one box. Deletion is
            // deferred because this runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            if (key != 0) {
                QTest::keyClick(box, Qt::Key(key));
                return;
            }
            for (QAbstractButton *b : box->buttons()) {
                // Comparing only the start lets the label leave out whatever follows it in the
                // button's text.
                if (b->text().startsWith(label)) {
                    b->click();
                    return;
                }
            }
        });
        timer->start(10);
    }
};

TEST_F(MsgMgrTest, RealBoxAnswersWithWindowsIds)
{
    // Without a responder the manager opens the real box.
    TMsgMgr::SetResponder(nullptr);
    InstallWindowLayer();
    QWidget owner;
    const HWND h = win::RegisterWindow(&owner);

    MessageBoxOperator::Press(QStringLiteral("いいえ"));
    // Yes is the default here, so 7 shows that the click on No was what counted.
    EXPECT_EQ(mgr->DispMsg(h, QStringLiteral("1000N_CONFIRM_END"), { QStringLiteral("売上伝票") }), 7);

    MessageBoxOperator::Press(QStringLiteral("キャンセル"));
    EXPECT_EQ(mgr->DispMsg(h, QStringLiteral("1000N_CONFIRM_END")), 2);

    // Enter presses the default button, Esc the last one.
    MessageBoxOperator::Press(QString(), Qt::Key_Return);
    // The default of this message is No, so Enter gives 7 rather than 6.
    EXPECT_EQ(mgr->DispMsg(h, QStringLiteral("1000N_ASK_NO")), 7);
    MessageBoxOperator::Press(QString(), Qt::Key_Escape);
    EXPECT_EQ(mgr->DispMsg(h, QStringLiteral("1000N_CONFIRM_END")), 2);

    MessageBoxOperator::Press(QStringLiteral("OK"));
    EXPECT_EQ(mgr->MsgBox(h, QStringLiteral("完了"), QStringLiteral("題"), MB_OK), 1);
}

} // namespace
