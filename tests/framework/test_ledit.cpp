// The IME-aware text edit: reading conversions, byte limit, reading fields.

#include "FrameworkTest.h"

#include "framework/LEdit.h"
#include "framework/ZelForm.h"
#include "base/Cp932.h"
#include "platform/msg/TMsgResponder.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace
{

// clang-format off
struct LeditCase { const char *source; const char *expected; };

const LeditCase kKana2Ank[] = {
    {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", "YAMADA"},     // company form skipped at the start
    {"ｶﾌﾞｼｷｶｲｼｬﾔﾏﾀﾞ",  "YAMADA"},
    {"(ｶﾌﾞ)ﾔﾏﾀﾞ",        "YAMADA"},
    {"(ﾕｳ)ﾀﾅｶ",          "TANAKA"},
    {"ﾕｳｹﾞﾝｶﾞｲｼｬｽｽﾞｷ",  "SUZUKI"},
    {"ﾔﾏﾀﾞ(ｶﾌﾞ)",        "YAMADAKABU"}, // only at the start; brackets start no key
    {"ﾆｯﾎﾟﾝ",            "NIPPON"},     // small tsu doubles the next letter
    {"ｷｬｯﾁ",             "KYATTI"},
    {"ｱｯ",               "A"},          // small tsu at the end ends it
    {"ｯｶ",               "KKA"},
    {"123ｱｲ",            "AI"},         // leading digits vanish
    {"-1ｱ",              "A"},
    {"ｱｲ123",            "AI123"},
    {"ｱ-1",              "A-1"},
    {"abcXYZ",           "ABCXYZ"},
    {"ﾔﾏ田ﾀﾞ",           "YAMADA"},     // double-byte characters are skipped
    {"ｹｰｷ",              "KEKI"},       // the long-vowel mark starts no key
    {"ﾞｱ",               "A"},
    {"ｼﾝｲﾁ",             "SINITI"},
    {"ﾁｮｳｼﾞｬ",           "TYOUZYA"},
    {"ｷｬ",               "KYA"},
    {"ｼﾞｪ",              "ZYE"},
    {"ﾆﾞｬ",              "NYA"},
    {"ﾋﾟｨ",              "PYI"},
    {"ﾌﾞｧ",              "BWA"},
    {"ｵｬ",               "OYA"},
    {"ｶｧ",               "KWA"},
    {"ﾝｮ",               "NYO"},
    {"ﾃｨ",               "THI"},
    {"ﾃﾞｭ",              "DHU"},
    {"ﾂｧ",               "TSA"},
    {"ｳｨ",               "WHI"},
    {"ｳｬ",               "UYA"},
    {"ﾌｧ",               "FWA"},
    {"ﾌｭ",               "HYU"},
    {"ｸｫ",               "QWO"},
    {"ｲｪ",               "YE"},
    {"ｳﾞｧ",              "VA"},
    {"ｳﾞｪ",              "VE"},
    {"ｳﾞｬ",              "VYA"},
    {"ｳﾞ",               "VU"},
    {"ｳﾞｯｸ",             "VUKKU"},
    {"ﾊﾟｰﾃｨｰ",           "PATHI"},
    {"ｦﾝ",               "WON"},
    {"ｧ",                ""},           // a small kana alone starts no key
    {"",                 ""},
};

const LeditCase kModAnkKana[] = {
    {"12-ﾔﾏﾀﾞ-3",        "ﾔﾏﾀﾞ-3"},
    {"ﾔﾏ田ﾀﾞ",           "ﾔﾏ"},           // a double-byte character ends it
    {"ｶﾌﾞｼｷｶｲｼｬﾔﾏﾀﾞ",  "ﾔﾏﾀﾞ"},
    {"(ﾕｳ)ﾀﾅｶ",          "ﾀﾅｶ"},
    {"ﾕｳｹﾞﾝｶﾞｲｼｬｽｽﾞｷ",  "ｽｽﾞｷ"},
    {"ABCｱ",             "ｱ"},
    {"ｱ B-1",            "ｱ-1"},
    {"ｰｱ",               "ｰｱ"},
    {"ｺﾝﾆﾁﾊ｡",           "ｺﾝﾆﾁﾊ｡"},
    {"123",              ""},
    {"",                 ""},
};

const LeditCase kHalfWidth[] = {
    {"やまだ",       "ﾔﾏﾀﾞ"},
    {"ガッコウ",     "ｶﾞｯｺｳ"},
    {"ぱーてぃー",   "ﾊﾟｰﾃｨｰ"},
    {"ヴァ",         "ｳﾞｧ"},
    {"ヶ月",         "ｹ月"},
    {"ＡＢ１－",     "AB1-"},
    {"ﾔﾏﾀﾞ",         "ﾔﾏﾀﾞ"},
};
// clang-format on

TEST(LEditConversion, Kana2Ank)
{
    for (const LeditCase &c : kKana2Ank) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(TLEdit::Kana2Ank(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
}

TEST(LEditConversion, Kana2AnkTableHas735Keys)
{
    EXPECT_EQ(TLEdit::Kana2AnkKeyCount(), 735);
}

TEST(LEditConversion, ModAnkKana)
{
    for (const LeditCase &c : kModAnkKana) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(TLEdit::ModAnkKana(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
}

TEST(LEditConversion, ReadingsBecomeHalfWidthKatakana)
{
    for (const LeditCase &c : kHalfWidth) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(TLEdit::ToHalfWidthKana(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected));
    }
}

TEST(LEditConversion, FitBytesKeepsWholeCharacters)
{
    int cursor = -1;
    // "a" + "あい" + "b" in 5 bytes: "あ" fits, "い" does not.
    EXPECT_EQ(
        TLEdit::FitBytes(QStringLiteral("ab"), QStringLiteral("aあいb"), 5, &cursor), QStringLiteral("aあb"));
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(
        TLEdit::FitBytes(QStringLiteral("ab"), QStringLiteral("aあいb"), 3, &cursor), QStringLiteral("ab"));
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(TLEdit::FitBytes(QString(), QStringLiteral("ｱｲｳｴｵ"), 3, &cursor), QStringLiteral("ｱｲｳ"));
}

// ---------------------------------------------------------------------------
// The control in a form

// Records the form's control events, with the targets' texts at that moment.
class RecordingForm : public TZelForm
{
public:
    QStringList events;
    std::function<QString()> snapshot;

    void Ctrl_Enter(QObject *sender) override { events << QStringLiteral("enter:") + sender->objectName(); }
    void Ctrl_Exit(QObject *sender) override
    {
        events << QStringLiteral("exit:") + sender->objectName()
                + (snapshot ? QLatin1Char(' ') + snapshot() : QString());
    }
};

class LEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fwtest::EnsureApplication();
        form = std::make_unique<RecordingForm>();
        auto *box = new QVBoxLayout(form.get());
        name = add<TLEdit>("name");
        rykp = add<TLEdit>("rykp");
        knp = add<TLEdit>("knp");
        inkp = add<TLEdit>("inkp");
        inap = add<TLEdit>("inap");
        other = add<QLineEdit>("other");
        for (TLEdit *t : { rykp, knp, inkp, inap })
            t->SetMaxLength(20);
        (void)box;
    }

    template <class W> W *add(const char *n)
    {
        auto *w = new W(form.get());
        w->setObjectName(QLatin1String(n));
        form->layout()->addWidget(w);
        return w;
    }

    void LinkAll(short mode)
    {
        name->SetRykp(rykp, form.get(), mode);
        name->SetKnp(knp, form.get(), mode);
        name->SetInkp(inkp, form.get(), mode);
        name->SetInap(inap, form.get(), mode);
    }

    void Show() { ASSERT_TRUE(fwtest::ShowActive(form.get())); }
    void Enter() { name->setFocus(Qt::MouseFocusReason); }
    void Leave() { other->setFocus(Qt::MouseFocusReason); }

    void Preedit(const QString &text)
    {
        QInputMethodEvent e(text, {});
        QCoreApplication::sendEvent(name, &e);
    }
    void Commit(const QString &text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(name, &e);
    }
    // Types a word with the input method: kana, then the conversion, then the commit.
    void TypeWithIme(const QString &kana, const QString &converted)
    {
        QString typed;
        for (QChar c : kana) {
            typed += c;
            Preedit(typed);
        }
        Preedit(converted);
        Commit(converted);
    }

    std::unique_ptr<RecordingForm> form;
    TLEdit *name = nullptr, *rykp = nullptr, *knp = nullptr, *inkp = nullptr, *inap = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(LEditFixture, ReadingOfAConvertedNameFillsTheReadingFields)
{
    LinkAll(0);
    Show();
    Enter();
    TypeWithIme(QStringLiteral("やまだ"), QStringLiteral("山田"));
    EXPECT_EQ(name->text(), QStringLiteral("山田"));
    EXPECT_EQ(knp->text(), QStringLiteral("ﾔﾏﾀﾞ")); // as soon as it is committed
    EXPECT_EQ(inap->text(), QString());
    TypeWithIme(QStringLiteral("たろう"), QStringLiteral("太郎"));
    EXPECT_EQ(knp->text(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
    Leave();
    EXPECT_EQ(inkp->text(), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
    EXPECT_EQ(inap->text(), QStringLiteral("YAMADATAROU"));
    EXPECT_EQ(form->events, (QStringList { QStringLiteral("enter:name"), QStringLiteral("exit:name") }));
}

TEST_F(LEditFixture, ReadingIsCutToTheTargetsByteLimit)
{
    knp->SetMaxLength(3);
    inap->SetMaxLength(4);
    LinkAll(0);
    Show();
    Enter();
    TypeWithIme(QStringLiteral("やまだ"), QStringLiteral("山田"));
    EXPECT_EQ(knp->text(), QStringLiteral("ﾔﾏﾀ"));
    Leave();
    EXPECT_EQ(inap->text(), QStringLiteral("YAMA"));
}

TEST_F(LEditFixture, KnpTargetWithoutRoomNeverGetsAReading)
{
    knp->SetMaxLength(0);
    LinkAll(0);
    Show();
    Enter();
    TypeWithIme(QStringLiteral("やまだ"), QStringLiteral("山田"));
    EXPECT_EQ(knp->text(), QString());
}

TEST_F(LEditFixture, WithoutKnpTheReadingIsKept)
{
    name->SetInkp(inkp, form.get(), 0);
    name->SetInap(inap, form.get(), 0);
    inkp->setText(QStringLiteral("ｶ"));
    Show();
    Enter();
    TypeWithIme(QStringLiteral("やまだ"), QStringLiteral("山田"));
    EXPECT_EQ(name->Reading(), QStringLiteral("ﾔﾏﾀﾞ"));
    Leave();
    EXPECT_EQ(inkp->text(), QStringLiteral("ｶﾔﾏﾀﾞ")); // its text plus the reading
    EXPECT_EQ(inap->text(), QStringLiteral("KAYAMADA"));
}

TEST_F(LEditFixture, CommittedKanaIsItsOwnReading)
{
    LinkAll(0);
    Show();
    Enter();
    Preedit(QStringLiteral("かな"));
    Commit(QStringLiteral("かな"));
    EXPECT_EQ(knp->text(), QStringLiteral("ｶﾅ"));
}

// clang-format off
struct ExitCase { const char *name; short mode; const char *own; const char *inkpBefore; const char *inkp; const char *inap; };
const ExitCase kExitCases[] = {
    {"Mode2FromOwnText",       2, "ﾔﾏﾀﾞ 12", "ｶ",   "ﾔﾏﾀﾞ12", "YAMADA12"},
    {"Mode3LeavesInkp",        3, "ﾔﾏﾀﾞ",    "ｶ",   "ｶ",      "YAMADA"},
    {"Mode1TakesInkpText",     1, "ﾔﾏﾀﾞ",    "ｽｽﾞｷ", "ｽｽﾞｷ",   "SUZUKI"},
};
// clang-format on

class ExitModes : public LEditFixture, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitModes, FillTheTargetsOnLeaving)
{
    const ExitCase &k = GetParam();
    name->SetInkp(inkp, form.get(), k.mode);
    name->SetInap(inap, form.get(), k.mode);
    inkp->setText(QString::fromUtf8(k.inkpBefore));
    Show();
    Enter();
    name->setText(QString::fromUtf8(k.own));
    Leave();
    EXPECT_EQ(inkp->text(), QString::fromUtf8(k.inkp));
    EXPECT_EQ(inap->text(), QString::fromUtf8(k.inap));
}

INSTANTIATE_TEST_SUITE_P(Modes, ExitModes, ::testing::ValuesIn(kExitCases),
    [](const ::testing::TestParamInfo<ExitCase> &i) { return std::string(i.param.name); });

TEST_F(LEditFixture, LeavingWithTheTextUnchangedLeavesTheTargets)
{
    LinkAll(2);
    name->setText(QStringLiteral("ﾔﾏﾀﾞ"));
    inkp->setText(QStringLiteral("X"));
    inap->setText(QStringLiteral("Y"));
    Show();
    Enter();
    Leave();
    EXPECT_EQ(inkp->text(), QStringLiteral("X"));
    EXPECT_EQ(inap->text(), QStringLiteral("Y"));
    EXPECT_EQ(form->events, (QStringList { QStringLiteral("enter:name"), QStringLiteral("exit:name") }));
}

TEST_F(LEditFixture, ErasingTheLastCharacterEmptiesTheTargetsInOrder)
{
    LinkAll(0);
    for (TLEdit *t : { rykp, knp, inkp, inap })
        t->setText(QStringLiteral("x"));
    form->snapshot = [this] {
        QString s;
        for (TLEdit *t : { rykp, knp, inkp, inap })
            s += t->text().isEmpty() ? QLatin1Char('-') : QLatin1Char('x');
        return s;
    };
    name->setText(QStringLiteral("a"));
    Show();
    Enter();
    name->end(false);
    form->events.clear();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(form->events,
        (QStringList { QStringLiteral("exit:name -xxx"), QStringLiteral("exit:name --xx"),
            QStringLiteral("exit:name ---x"), QStringLiteral("exit:name ----") }));
}

TEST_F(LEditFixture, ErasingDoesNothingWhileComposing)
{
    LinkAll(0);
    knp->setText(QStringLiteral("x"));
    Show();
    Enter();
    Preedit(QStringLiteral("や"));
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(knp->text(), QStringLiteral("x"));
}

TEST_F(LEditFixture, TypingStaysWithinTheByteLimit)
{
    name->SetMaxLength(5);
    Show();
    Enter();
    QTest::keyClicks(name, QStringLiteral("abcdefg"));
    EXPECT_EQ(name->text(), QStringLiteral("abcde"));
    name->clear();
    QTest::keyClicks(name, QStringLiteral("ab"));
    Preedit(QStringLiteral("やまだ"));
    Commit(QStringLiteral("やまだ")); // 6 bytes offered, 3 left
    EXPECT_EQ(name->text(), QStringLiteral("abや"));
    name->clear();
    name->insert(QStringLiteral("ｱあいう")); // a paste
    EXPECT_EQ(name->text(), QStringLiteral("ｱあい"));
    EXPECT_EQ(cp932::byteLength(name->text()), 5);
}

// Characters CP932 cannot hold (emoji) and NUL never reach the text: typed,
// pasted or committed by the input method, they are removed and the operator
// is told once the edit is over.
TEST_F(LEditFixture, UnstorableCharactersAreRemovedWithAMessage)
{
    TScriptedResponder responder;
    name->SetMaxLength(10);
    Show();
    Enter();
    const QString nul(QChar(u'\0'));
    const struct {
        const char *name;
        std::function<void()> edit;
        QString want;
    } cases[] = {
        { "paste", [&] { name->insert(QStringLiteral("山😀田")); }, QStringLiteral("山田") },
        { "paste with a NUL", [&] { name->insert(QStringLiteral("a") + nul + QStringLiteral("b")); },
            QStringLiteral("ab") },
        { "typed key with an emoji",
            [&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("x😀"));
                QCoreApplication::sendEvent(name, &press);
            },
            QStringLiteral("x") },
        { "input method", [&] { Commit(QStringLiteral("やま😀")); }, QStringLiteral("やま") },
        { "byte limit after the removal", [&] { name->insert(QStringLiteral("😀あいうえおか")); },
            QStringLiteral("あいうえお") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        name->clear();
        responder.Clear();
        c.edit();
        EXPECT_EQ(name->text(), c.want);
        EXPECT_TRUE(cp932::isStorable(name->text()));
        QCoreApplication::processEvents();
        EXPECT_EQ(responder.Codes(), QStringList { QStringLiteral("0000W_CHAR_REMOVED") });
    }
    responder.Clear();
    name->insert(QStringLiteral("ｱｲ"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(responder.Codes().isEmpty()) << "storable text is taken silently";
}

TEST_F(LEditFixture, FocusColourAndCaretBackToTheStart)
{
    name->setText(QStringLiteral("abcdef"));
    Show();
    Leave();
    EXPECT_EQ(zel::BackColor(name), zel::WindowColor());
    Enter();
    name->end(false);
    EXPECT_EQ(zel::BackColor(name), zel::FocusColor());
    Leave();
    EXPECT_EQ(zel::BackColor(name), zel::WindowColor());
    EXPECT_EQ(name->cursorPosition(), 0);
    name->SetTopCaret(false);
    Enter();
    name->end(false);
    Leave();
    EXPECT_EQ(name->cursorPosition(), 6);
    name->setEnabled(false);
    EXPECT_EQ(zel::BackColor(name), zel::BtnFaceColor());
}

TEST_F(LEditFixture, KillSpaceDropsWhatIsTypedWhileTheSpaceBarIsDown)
{
    name->SetKillSpace(true);
    Show();
    Enter();
    QTest::keyPress(name, Qt::Key_Space);
    QTest::keyClick(name, Qt::Key_A);
    QTest::keyRelease(name, Qt::Key_Space);
    QTest::keyClick(name, Qt::Key_B);
    EXPECT_EQ(name->text(), QStringLiteral("b"));
}

TEST_F(LEditFixture, EnterAndLeaveIgnoreOtherWindows)
{
    int entered = 0, left = 0;
    QObject::connect(name, &TLEdit::OnEnter, [&entered] { ++entered; });
    QObject::connect(name, &TLEdit::OnExit, [&left] { ++left; });
    Show();
    Enter();
    QWidget popup;
    auto *field = new QLineEdit(&popup);
    ASSERT_TRUE(fwtest::ShowActive(&popup));
    field->setFocus();
    ASSERT_TRUE(fwtest::ShowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(zel::BackColor(name), zel::FocusColor());
    Leave();
    EXPECT_EQ(left, 1);
}

} // namespace

// Entered by Tab, Enter or the program the text is selected whole, so that
// typing replaces it; a click places the caret where it was clicked.
TEST_F(LEditFixture, EnteredOtherThanByTheMouseSelectsTheWholeText)
{
    Show();
    const struct {
        Qt::FocusReason reason;
        bool selected;
    } cases[] = { { Qt::TabFocusReason, true }, { Qt::BacktabFocusReason, true },
        { Qt::OtherFocusReason, true }, { Qt::MouseFocusReason, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason));
        other->setFocus(Qt::MouseFocusReason);
        name->setText(QStringLiteral("000001"));
        name->deselect();
        name->setFocus(c.reason);
        ASSERT_TRUE(name->hasFocus());
        EXPECT_EQ(name->selectedText(), c.selected ? QStringLiteral("000001") : QString());
    }
}
