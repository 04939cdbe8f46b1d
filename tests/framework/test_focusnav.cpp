// Focus navigation of the base form, with key strokes on real widgets.

#include "FrameworkTest.h"

#include "framework/LEdit.h"
#include "framework/NumEdit.h"
#include "framework/ZelControls.h"
#include "framework/ZelForm.h"
#include "platform/dialogs/TMsgBox.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/TabCtrlEx.h"
#include "platform/win/WinTypes.h"
#include "tests/support/Patience.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using fwtest::FocusName;
using fwtest::Key;

namespace
{

// A TLEdit under another class name: none of the edit rules apply to it.
class TMyEdit : public TLEdit
{
    Q_OBJECT

public:
    using TLEdit::TLEdit;
};

// The object name is what FocusName reports and what the tables look up, so every widget that
// takes part in a walk needs one. The parent owns the widget; with a null parent the caller must
// hand it over, as addPage does.
template <class W> W *make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// form
//   panel: a (TLEdit), label, b (TNumEdit)
//   c (TZelCheckBox)
//   group: r1, r2 (checked), r3 (TZelRadioButton)
//   d (TZelComboBox)
//   e (TZelButton)
//   f (TZelBitBtn)
//   g (TLEdit)
class FormFixture : public ::testing::Test
{
protected:
    // Creates the controls in the order in which the walks expect them, a b c r1 r2 r3 d e f g. A
    // control added by a test comes after g. The panel and the group are containers that a walk
    // has to enter and leave.
    void SetUp() override
    {
        fwtest::EnsureApplication();
        form = std::make_unique<TZelForm>();
        form->setObjectName(QStringLiteral("form"));
        auto *box = new QVBoxLayout(form.get());
        panel = make<QWidget>(form.get(), "panel");
        auto *pbox = new QVBoxLayout(panel);
        a = make<TLEdit>(panel, "a");
        pbox->addWidget(a);
        pbox->addWidget(make<QLabel>(panel, "label"));
        b = make<TNumEdit>(panel, "b");
        pbox->addWidget(b);
        box->addWidget(panel);
        c = make<TZelCheckBox>(form.get(), "c");
        box->addWidget(c);
        group = make<QGroupBox>(form.get(), "group");
        auto *gbox = new QVBoxLayout(group);
        r1 = make<TZelRadioButton>(group, "r1");
        r2 = make<TZelRadioButton>(group, "r2");
        r3 = make<TZelRadioButton>(group, "r3");
        for (QWidget *r : { r1, r2, r3 })
            gbox->addWidget(r);
        // The middle button is the checked one, so a key that selected a button while passing over
        // it, in either direction, would show.
        r2->setChecked(true);
        box->addWidget(group);
        d = make<TZelComboBox>(form.get(), "d");
        // Filling the empty box makes the first item current. An arrow key that the box kept for
        // itself would move the index away from 0.
        d->addItems({ QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") });
        box->addWidget(d);
        e = make<TZelButton>(form.get(), "e");
        box->addWidget(e);
        f = make<TZelBitBtn>(form.get(), "f");
        box->addWidget(f);
        g = make<TLEdit>(form.get(), "g");
        box->addWidget(g);
    }

    void TearDown() override { form.reset(); }

    void Show() { ASSERT_TRUE(fwtest::ShowActive(form.get())); }

    // setFocus does nothing visible on a disabled control, so the start is checked before any key
    // is sent. A failure ends only this helper, and the test body goes on.
    void FocusOn(QWidget *w)
    {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(FocusName(), w->objectName());
    }

    // Owns all the widgets below, directly or through the panel and the group.
    std::unique_ptr<TZelForm> form;
    QWidget *panel = nullptr;
    TLEdit *a = nullptr;
    TNumEdit *b = nullptr;
    TZelCheckBox *c = nullptr;
    QGroupBox *group = nullptr;
    TZelRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
    TZelComboBox *d = nullptr;
    TZelButton *e = nullptr;
    TZelBitBtn *f = nullptr;
    TLEdit *g = nullptr;
};

// clang-format off
struct NavCase { const char *name; const char *from; int key; Qt::KeyboardModifiers mods; const char *to; };
// One key stroke per row, from one control to the next. Up into a container lands on its last
// control (c to b, d to r3), and both ends of the form wrap round (g to a, a to g). The "from"
// entry must be an object name from SetUp.
const NavCase kNavCases[] = {
    {"EnterInEdit",                  "a",  Qt::Key_Return,   Qt::NoModifier,      "b"},
    {"KeypadEnterInEdit",            "a",  Qt::Key_Enter,    Qt::KeypadModifier,  "b"},
    {"EnterLeavesPanel",             "b",  Qt::Key_Return,   Qt::NoModifier,      "c"},
    {"DownInNumEdit",                "b",  Qt::Key_Down,     Qt::NoModifier,      "c"},
    {"UpEntersPanelAtItsEnd",        "c",  Qt::Key_Up,       Qt::NoModifier,      "b"},
    {"EnterInLastWrapsToFirst",      "g",  Qt::Key_Return,   Qt::NoModifier,      "a"},
    {"UpInFirstWrapsToLast",         "a",  Qt::Key_Up,       Qt::NoModifier,      "g"},
    {"TabInLEdit",                   "a",  Qt::Key_Tab,      Qt::NoModifier,      "b"},
    {"ShiftTabInNumEdit",            "b",  Qt::Key_Backtab,  Qt::ShiftModifier,   "a"},
    {"CtrlTabInNumEditMovesNothing", "b",  Qt::Key_Tab,      Qt::ControlModifier, "b"},
    {"EnterInCheckBox",              "c",  Qt::Key_Return,   Qt::NoModifier,      "r1"},
    {"DownInRadioGroup",             "r1", Qt::Key_Down,     Qt::NoModifier,      "r2"},
    {"DownOnLastRadioLeavesGroup",   "r3", Qt::Key_Down,     Qt::NoModifier,      "d"},
    {"UpOnFirstRadioLeavesGroup",    "r1", Qt::Key_Up,       Qt::NoModifier,      "c"},
    {"DownInComboBox",               "d",  Qt::Key_Down,     Qt::NoModifier,      "e"},
    {"EnterInComboBox",              "d",  Qt::Key_Return,   Qt::NoModifier,      "e"},
    {"UpInComboBoxEntersGroupAtEnd", "d",  Qt::Key_Up,       Qt::NoModifier,      "r3"},
    {"DownOnButton",                 "e",  Qt::Key_Down,     Qt::NoModifier,      "f"},
    {"UpOnButton",                   "e",  Qt::Key_Up,       Qt::NoModifier,      "d"},
    {"TabOnButtonFollowsFormOrder",  "e",  Qt::Key_Tab,      Qt::NoModifier,      "f"},
    {"DownOnBitBtn",                 "f",  Qt::Key_Down,     Qt::NoModifier,      "g"},
    {"RightOnButtonToSibling",       "e",  Qt::Key_Right,    Qt::NoModifier,      "f"},
    {"LeftOnButtonToSibling",        "e",  Qt::Key_Left,     Qt::NoModifier,      "d"},
};
// clang-format on

class NavTable : public FormFixture, public ::testing::WithParamInterface<NavCase>
{
};

// Each row runs on a fresh form, so the rows do not depend on each other's focus or order.
TEST_P(NavTable, MovesTheFocus)
{
    const NavCase &k = GetParam();
    Show();
    FocusOn(form->findChild<QWidget *>(QLatin1String(k.from)));
    Key(k.key, k.mods);
    EXPECT_EQ(FocusName(), QLatin1String(k.to));
    // Moving through a radio group never changes its choice.
    EXPECT_TRUE(r2->isChecked());
    // The combo box never took the key for itself.
    EXPECT_EQ(d->currentIndex(), 0);
}

// The names are passed on unchanged, so a row name may hold only letters, digits and underscores
// and must not occur twice.
INSTANTIATE_TEST_SUITE_P(Keys, NavTable, ::testing::ValuesIn(kNavCases),
    [](const ::testing::TestParamInfo<NavCase> &i) { return std::string(i.param.name); });

TEST_F(FormFixture, WalkingDownThroughTheFormVisitsEveryControlOnce)
{
    Show();
    FocusOn(a);
    QStringList seen { FocusName() };
    // There are ten controls, so ten keys from a lead through the other nine and back to a.
    for (int i = 0; i < 10; ++i) {
        Key(Qt::Key_Down);
        seen << FocusName();
    }
    EXPECT_EQ(seen.join(QLatin1Char(' ')), QStringLiteral("a b c r1 r2 r3 d e f g a"));
    EXPECT_TRUE(r2->isChecked());
}

TEST_F(FormFixture, EnterOnRadioButtonChecksItAndLeavesTheGroup)
{
    Show();
    FocusOn(r3);
    // Return differs from the arrow keys: it first selects the focused button, which clears r2
    // through the group's exclusive choice, and then leaves the group without stopping at other
    // buttons.
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("d"));
    EXPECT_TRUE(r3->isChecked());
    EXPECT_FALSE(r2->isChecked());
}

TEST_F(FormFixture, EnterOnZelButtonClicksItWithoutMoving)
{
    QSignalSpy clicked(e, &QAbstractButton::clicked);
    Show();
    FocusOn(e);
    Key(Qt::Key_Return);
    // The button acts on Return itself, so the focus must not move on to f as it does with Down.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(FocusName(), QStringLiteral("e"));
}

TEST_F(FormFixture, EnterOnBitBtnMovesOnlyWhenItShowsATagPicture)
{
    QSignalSpy clicked(f, &QAbstractButton::clicked);
    Show();
    FocusOn(f);
    Key(Qt::Key_Return); // not claimed: the button's own action
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(FocusName(), QStringLiteral("f"));

    // From here on the same key does the opposite: the focus goes to g and the click count, which
    // runs on from the first half, stays at 1.
    f->SetGlyphPath(0, QStringLiteral("bmp\\TagRed1.bmp"));
    Key(Qt::Key_Return); // claimed: the form moves on
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(FocusName(), QStringLiteral("g"));
}

TEST_F(FormFixture, CheckBoxKeysDoNotToggleIt)
{
    Show();
    FocusOn(c);
    Key(Qt::Key_Return);
    EXPECT_FALSE(c->isChecked());
    // Return has moved the focus on to r1, so it has to be brought back before Space is tried.
    FocusOn(c);
    Key(Qt::Key_Space);
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(FocusName(), QStringLiteral("c"));
}

TEST_F(FormFixture, OnKeyDownClearingTheKeySuppressesNavigation)
{
    std::vector<int> keys;
    // The handler gets the key by reference and runs before the navigation, so setting it to 0
    // swallows the stroke. Down is left alone and still moves from a to b.
    form->OnKeyDown = [&keys](int &key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        if (key == Qt::Key_Return)
            key = 0;
    };
    Show();
    FocusOn(a);
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("a"));
    Key(Qt::Key_Down);
    EXPECT_EQ(FocusName(), QStringLiteral("b"));
    EXPECT_EQ(keys, (std::vector<int> { Qt::Key_Return, Qt::Key_Down }));
}

TEST_F(FormFixture, TabThatTheEditDoesNotClaimSkipsTheFormsKeyDown)
{
    std::vector<int> keys;
    form->OnKeyDown = [&keys](int &key, Qt::KeyboardModifiers) {
        // Shift+Tab may deliver a key press for Shift itself, which is not what this test counts.
        if (key != Qt::Key_Shift)
            keys.push_back(key);
    };
    // With this off Tab still moves from a to b, but without the form's key handler being asked.
    // The edit b keeps the default, so Shift+Tab there is reported.
    a->SetUseTabKeyDown(false);
    Show();
    FocusOn(a);
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("b"));
    EXPECT_TRUE(keys.empty());
    Key(Qt::Key_Backtab, Qt::ShiftModifier); // b claims it
    EXPECT_EQ(FocusName(), QStringLiteral("a"));
    EXPECT_EQ(keys, (std::vector<int> { Qt::Key_Backtab }));
}

TEST_F(FormFixture, ControlOutsideItsParentsFocusOrderIsADeadEnd)
{
    // The control can still be focused by a click or by code, but it is no longer a stop in the
    // form's order. Without a place in that order there is no next control to go to.
    g->setFocusPolicy(Qt::ClickFocus); // no TabStop
    Show();
    FocusOn(g);
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("g"));
    // ... and it is skipped on the way.
    FocusOn(f);
    Key(Qt::Key_Down);
    // With g left out f is the last stop, so Down wraps round to a.
    EXPECT_EQ(FocusName(), QStringLiteral("a"));
}

TEST_F(FormFixture, DisabledAndHiddenControlsAreSkipped)
{
    // Taking out c and the whole group makes b and d neighbours, which is then checked in both
    // directions.
    c->setEnabled(false);
    group->hide();
    Show();
    FocusOn(b);
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("d"));
    Key(Qt::Key_Up);
    EXPECT_EQ(FocusName(), QStringLiteral("b"));
}

TEST_F(FormFixture, ClassNameDecidesNotInheritance)
{
    // Comes last in the form, so if the edit rules applied, Return and Down would wrap round to a.
    auto *mine = new TMyEdit(form.get());
    mine->setObjectName(QStringLiteral("mine"));
    form->layout()->addWidget(mine);
    Show();
    FocusOn(mine);
    // The comparison uses the exact class name, which Q_OBJECT gives the derived class for itself.
    // A subclass therefore drops out of the edit rules even though it inherits all the behaviour
    // of TLEdit.
    EXPECT_TRUE(ClassNameIs(mine, "TMyEdit"));
    EXPECT_FALSE(ClassNameIs(mine, "TLEdit"));
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("mine"));
    Key(Qt::Key_Down);
    EXPECT_EQ(FocusName(), QStringLiteral("mine"));
}

TEST_F(FormFixture, AltDownOpensTheListAndKeysThenStayInIt)
{
    Show();
    FocusOn(d);
    // Alt makes the difference: plain Down on this box moves the focus to e.
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(d->DroppedDown());
    EXPECT_TRUE(d->view()->isVisible());
    // The list has the keys now: Down moves within it, not the focus of the form.
    QTest::keyClick(d->view(), Qt::Key_Down);
    // Return takes the marked item and closes the list. One Down from item 0 gives index 1, and
    // the form must not treat this Return as a step to e.
    QTest::keyClick(d->view(), Qt::Key_Return);
    EXPECT_FALSE(d->DroppedDown());
    EXPECT_EQ(d->currentIndex(), 1);
    // Asks the form and not the application, so the answer does not depend on which window holds
    // the keyboard after the list has closed.
    EXPECT_EQ(form->focusWidget(), d);
}

TEST_F(FormFixture, SpaceOpensTheListOfAClosedComboBox)
{
    Show();
    FocusOn(d);
    Key(Qt::Key_Space);
    // Waits, because the list may open only after the key call has returned.
    QTRY_VERIFY_WITH_TIMEOUT(d->DroppedDown(), fdktest::kPatienceMs);
    d->hidePopup();
    Key(Qt::Key_F4);
    // Neither F4 nor Ctrl+Space may open the list. Events are processed before the check, so that
    // a delayed opening would be noticed.
    Key(Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->DroppedDown());
}

TEST_F(FormFixture, PlainTextEditGetsNoEnterOrTabCharacter)
{
    auto *memo = new QPlainTextEdit(form.get());
    memo->setObjectName(QStringLiteral("memo"));
    form->layout()->addWidget(memo);
    Show();
    FocusOn(memo);
    QTest::keyClicks(memo, QStringLiteral("ab"));
    // Must change neither the text nor the focus. Had it moved on to a, the Tab below would end on
    // b instead of a.
    Key(Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(FocusName(), QStringLiteral("a")); // the form's order goes round
}

TEST_F(FormFixture, OnKeyPressCanDropACharacter)
{
    // The character is passed by reference, and a null QChar drops it: of "axb" only "ab" arrives.
    form->OnKeyPress = [](QChar &ch) {
        if (ch == QLatin1Char('x'))
            ch = QChar();
    };
    Show();
    FocusOn(a);
    QTest::keyClicks(a, QStringLiteral("axb"));
    EXPECT_EQ(a->text(), QStringLiteral("ab"));
}

TEST_F(FormFixture, ListBoxMovesWithLeftAndRight)
{
    auto *list = new QListWidget(form.get());
    list->setObjectName(QStringLiteral("list"));
    list->addItems({ QStringLiteral("1"), QStringLiteral("2") });
    // Added after g, so it is the last stop: Right wraps round to a and Left goes back to g.
    form->layout()->addWidget(list);
    Show();
    FocusOn(list);
    Key(Qt::Key_Right);
    EXPECT_EQ(FocusName(), QStringLiteral("a"));
    FocusOn(list);
    Key(Qt::Key_Left);
    EXPECT_EQ(FocusName(), QStringLiteral("g"));
}

TEST_F(FormFixture, ContextMenuKeyOpensTheFormsMenuExceptOnDetailControls)
{
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    // The menu belongs to the test; the form is only told which one to open.
    form->SetPopupMenu(&menu);
    Show();
    FocusOn(a);
    Key(Qt::Key_Menu);
    EXPECT_TRUE(menu.isVisible());
    // The menu opens in the middle of the control's width and three quarters down its height: for
    // an edit of 100 by 20 pixels at the point (50, 15).
    const QPoint expected = a->mapToGlobal(QPoint(a->width() / 2, a->height() * 3 / 4));
    EXPECT_EQ(menu.pos(), expected);
    menu.hide();

    for (const char *name : { "DetailGrid", "HeadrDetail1" }) {
        SCOPED_TRACE(name);
        // The object name alone turns the edit into a control without the form's menu; class and
        // position stay the same.
        a->setObjectName(QLatin1String(name));
        FocusOn(a);
        Key(Qt::Key_Menu);
        EXPECT_FALSE(menu.isVisible());
        // Hidden even after a failed check, so that one name does not spoil the next.
        menu.hide();
    }
}

// The window system sends a context-menu event with the menu key, before or
// after the key press: the form's menu opens once and the control (an edit
// with a menu of its own) never sees it; without a form menu it does.
TEST_F(FormFixture, TheMenuKeysContextEventOpensTheFormsMenuOnce)
{
    // Counts the context-menu events that reach the edit and swallows them, so no menu of the edit
    // itself can open and block the test.
    struct Recorder : QObject {
        int seen = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::ContextMenu)
                return false;
            ++seen;
            return true; // no edit menu of its own in a test
        }
    } control;
    a->installEventFilter(&control);
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    form->SetPopupMenu(&menu);
    Show();
    // Sends the event straight to the edit with the keyboard as its reason, the way the window
    // system does for the menu key.
    auto contextKey = [this] {
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0));
        QApplication::sendEvent(a, &e);
    };

    FocusOn(a);
    Key(Qt::Key_Menu);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    FocusOn(a);
    // The key press has already opened the menu, so the event that follows it is taken as part of
    // the same stroke and dropped.
    contextKey(); // after the key press
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(control.seen, 0);

    // That suppression holds for one event only. This one has no key press before it and opens the
    // menu itself.
    contextKey(); // before it
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(control.seen, 0);
    menu.hide();

    // With no menu on the form the event is no longer intercepted and arrives at the edit.
    form->SetPopupMenu(nullptr);
    FocusOn(a);
    contextKey();
    EXPECT_EQ(control.seen, 1);
}

// The form is not shown here, so the list cannot depend on the controls being on the screen.
TEST_F(FormFixture, FocusListFollowsTabOrderAndSkipsWhatCannotTakePart)
{
    auto *host = new QWidget(form.get());
    auto *w1 = new QLineEdit(host);
    auto *w2 = new QLineEdit(host);
    auto *w3 = new QLineEdit(host);
    auto *w4 = new QLineEdit(host);
    auto *w5 = new QLineEdit(host);
    new QLabel(QStringLiteral("label"), host);
    auto *w6 = new QWidget(host); // no TabStop, no children
    auto *radio = new TZelRadioButton(host); // counts without TabStop
    radio->setFocusPolicy(Qt::ClickFocus);
    // The numbers leave gaps and contain a tie on purpose. Sorted they give w2 (0), w1 and w3
    // (both 5, in order of creation), radio (9). w4 drops out as disabled, w5 by its negative
    // number, w6 because it can take no focus.
    TZelFocusNav::SetTabOrder(w1, 5);
    TZelFocusNav::SetTabOrder(w2, 0);
    TZelFocusNav::SetTabOrder(w3, 5);
    TZelFocusNav::SetTabOrder(w4, 1);
    TZelFocusNav::SetTabOrder(w5, -1);
    TZelFocusNav::SetTabOrder(w6, 2);
    TZelFocusNav::SetTabOrder(radio, 9);
    w4->setEnabled(false);

    QList<QWidget *> list;
    // Starts at a value no list can have, to show that the call fills it in.
    int count = -1;
    EXPECT_EQ(form->CtrlListMaker(host, &list, &count), 1);
    EXPECT_EQ(list, (QList<QWidget *> { w2, w1, w3, radio }));
    EXPECT_EQ(count, 4);

    // An empty container is no error: the result is still 1, and the list left from the call above
    // has to be cleared.
    EXPECT_EQ(form->CtrlListMaker(new QWidget(form.get()), &list, &count), 1);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(count, 0);
    // A null control is allowed and simply cannot take part.
    EXPECT_EQ(form->CanCheckFocusOrder(nullptr), 0);
}

TEST_F(FormFixture, SetNextFocusGoesRoundItsContainerWhenNotLeavingIt)
{
    Show();
    FocusOn(b);
    // With 0 as the last argument the search stays inside the panel: from b it goes round to a,
    // where Return would have gone on to c.
    form->SetNextFocus(b, 1, 0);
    EXPECT_EQ(FocusName(), QStringLiteral("a"));
    // The other direction wraps as well: from a to b, where Up would have gone to g.
    form->SetNextFocus(a, 0, 0);
    EXPECT_EQ(FocusName(), QStringLiteral("b"));
    // Alone in its container, the control keeps the focus.
    a->setEnabled(false);
    // With a disabled, b is the only stop in the panel and the search comes back to it.
    FocusOn(b);
    form->SetNextFocus(b, 1, 0);
    EXPECT_EQ(FocusName(), QStringLiteral("b"));
}

TEST_F(FormFixture, FirstAndLastFocusableControls)
{
    Show();
    QWidget *found = nullptr;
    ASSERT_EQ(form->GetCanFocusTopCtrl(group, &found), 1);
    // The first control counts by order, not by choice: r1 is found although r2 is the checked
    // one.
    EXPECT_EQ(found, r1);
    ASSERT_EQ(form->GetCanFocusLastCtrl(form.get(), &found), 1);
    EXPECT_EQ(found, g);
    auto *empty = new QGroupBox(form.get());
    new QLabel(QStringLiteral("x"), empty);
    // A child added to a form that is already visible stays hidden until shown. Without this the
    // result would be 0 for the wrong reason.
    empty->show();
    // Cleared first, so that the last check proves the call leaves the pointer alone when it finds
    // nothing.
    found = nullptr;
    EXPECT_EQ(form->GetCanFocusTopCtrl(empty, &found), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(FormFixture, SetFocusNowSelectFocusesTheCheckedButton)
{
    Show();
    form->SetFocusNowSelect(group);
    EXPECT_EQ(FocusName(), QStringLiteral("r2"));
    // An exclusive group does not let its checked button be cleared, so this is switched off
    // first. With nothing checked the first button gets the focus.
    r2->setAutoExclusive(false);
    r2->setChecked(false);
    form->SetFocusNowSelect(group);
    EXPECT_EQ(FocusName(), QStringLiteral("r1"));
}

// ---------------------------------------------------------------------------
// Pages

class PageFixture : public ::testing::Test
{
protected:
    // Three pages between two edits. The only control of p2 is disabled, so turning the pages has
    // to pass it over in both directions.
    void SetUp() override
    {
        fwtest::EnsureApplication();
        form = std::make_unique<TZelForm>();
        auto *box = new QVBoxLayout(form.get());
        before = make<TLEdit>(form.get(), "before");
        box->addWidget(before);
        pages = make<QTabWidget>(form.get(), "pages");
        box->addWidget(pages);
        p1 = addPage("p1", { "t1", "t2" });
        p2 = addPage("p2", { "dead" });
        p2->findChild<QWidget *>(QStringLiteral("dead"))->setEnabled(false);
        p3 = addPage("p3", { "t3", "t4" });
        after = make<TLEdit>(form.get(), "after");
        box->addWidget(after);
    }

    // The page is made without a parent; addTab takes it over, and it then lives as long as the
    // tab widget.
    QWidget *addPage(const char *name, std::initializer_list<const char *> edits)
    {
        auto *page = make<QWidget>(nullptr, name);
        auto *box = new QVBoxLayout(page);
        for (const char *e : edits)
            box->addWidget(make<TLEdit>(page, e));
        pages->addTab(page, QLatin1String(name));
        return page;
    }

    void Show() { ASSERT_TRUE(fwtest::ShowActive(form.get())); }

    std::unique_ptr<TZelForm> form;
    TLEdit *before = nullptr, *after = nullptr;
    QTabWidget *pages = nullptr;
    QWidget *p1 = nullptr, *p2 = nullptr, *p3 = nullptr;
};

TEST_F(PageFixture, EnterOnLastControlShowsNextPageWithAFocusableControl)
{
    Show();
    // t2 is the last control of p1. The next page, p2, has nothing to focus, so both the page and
    // the focus jump to p3.
    form->findChild<QWidget *>(QStringLiteral("t2"))->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(pages->currentWidget(), p3);
    EXPECT_EQ(FocusName(), QStringLiteral("t3"));
    // Past the last page it goes round to the first.
    Key(Qt::Key_Down);
    // The first Down went from t3 to t4; this one leaves the last page, and p1 comes up again.
    Key(Qt::Key_Down);
    EXPECT_EQ(pages->currentWidget(), p1);
    EXPECT_EQ(FocusName(), QStringLiteral("t1"));
}

TEST_F(PageFixture, UpOnFirstControlShowsPreviousPageAtItsFirstControl)
{
    Show();
    pages->setCurrentWidget(p3);
    form->findChild<QWidget *>(QStringLiteral("t3"))->setFocus();
    Key(Qt::Key_Up);
    EXPECT_EQ(pages->currentWidget(), p1);
    // Going back lands on t1 and not on t2. This differs from panels and groups, which are entered
    // at their end when coming from below.
    EXPECT_EQ(FocusName(), QStringLiteral("t1"));
}

TEST_F(PageFixture, EnterOnThePageControlGoesToItsActivePage)
{
    Show();
    pages->setCurrentWidget(p3);
    // The focus widget is the tab bar inside the page control, yet the form has to report the page
    // control as its active control. Return then goes into the page shown, not to the first page.
    pages->tabBar()->setFocus();
    ASSERT_EQ(form->ActiveControl(), pages);
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("t3"));
}

TEST_F(PageFixture, NoPageWithAFocusableControlLeavesPageAndFocus)
{
    for (const char *n : { "t1", "t2", "t3", "t4" })
        form->findChild<QWidget *>(QLatin1String(n))->setEnabled(false);
    Show();
    // Starts on the last page, so that any turning of the pages would be visible.
    pages->setCurrentWidget(p3);
    before->setFocus();
    // The search for a usable page finds none, and it must then leave both the page and the focus
    // as they were instead of stopping on some page.
    form->ChangeActivePage(pages, 1);
    EXPECT_EQ(pages->currentWidget(), p3);
    EXPECT_EQ(FocusName(), QStringLiteral("before"));
    // Enter in the control before the pages passes them by.
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("after"));
    form->ChangeActivePage(pages, 2); // only 1 and -1 do anything
    EXPECT_EQ(pages->currentWidget(), p3);
}

// ---------------------------------------------------------------------------
// Scroll box, cursor-key messages, MDI, modal

TEST(FormKeys, CtrlPageDownReachesTheTabControlOfTheScrollBox)
{
    // The edit and the tab control share the content of a scroll box. Ctrl+PageDown in the edit
    // has to focus the tab control and pass the key on to it.
    fwtest::EnsureApplication();
    TZelForm form;
    auto *box = new QVBoxLayout(&form);
    auto *scroll = new QScrollArea(&form);
    box->addWidget(scroll);
    auto *content = new QWidget;
    auto *cbox = new QVBoxLayout(content);
    auto *tabs = new TTabCtrlEx(content);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(QStringLiteral("1"));
    tabs->addTab(QStringLiteral("2"));
    cbox->addWidget(tabs);
    auto *edit = new TLEdit(content);
    edit->setObjectName(QStringLiteral("edit"));
    cbox->addWidget(edit);
    // The scroll area takes over the content widget, so nothing here has to be deleted by hand.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);

    // Notes key presses with Ctrl held and returns false, so the tab control still handles them as
    // usual.
    struct Recorder : QObject {
        std::vector<int> keys;
        bool eventFilter(QObject *, QEvent *ev) override
        {
            if (ev->type() == QEvent::KeyPress) {
                auto *k = static_cast<QKeyEvent *>(ev);
                if (k->modifiers() & Qt::ControlModifier)
                    keys.push_back(k->key());
            }
            return false;
        }
    } rec;
    tabs->installEventFilter(&rec);

    ASSERT_TRUE(fwtest::ShowActive(&form));
    edit->setFocus();
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(FocusName(), QStringLiteral("tabs"));
    // Waits because the key may reach the tab control only after the focus has moved. Exactly one
    // press may arrive.
    QTRY_COMPARE_WITH_TIMEOUT(rec.keys.size(), size_t(1), fdktest::kPatienceMs);
    EXPECT_EQ(rec.keys[0], int(Qt::Key_PageDown));

    // Outside a scroll box nothing happens.
    TZelForm plain;
    auto *e2 = new TLEdit(&plain);
    e2->setObjectName(QStringLiteral("e2"));
    // The second form has no scroll box, so the same key must leave the focus in its edit.
    ASSERT_TRUE(fwtest::ShowActive(&plain));
    e2->setFocus();
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(FocusName(), QStringLiteral("e2"));
}

TEST(FormKeys, CursorKeyMessagesActOnlyOnDatePickersAndTabControls)
{
    fwtest::EnsureApplication();
    TZelForm form;
    auto *box = new QVBoxLayout(&form);
    auto *first = make<TLEdit>(&form, "first");
    auto *date = make<TDTPickerEx>(&form, "date");
    auto *last = make<TLEdit>(&form, "last");
    box->addWidget(first);
    box->addWidget(date);
    box->addWidget(last);
    std::vector<int> keys;
    // Collects the keys that reach the form's handler. At the end only F5 is in it, so the cursor
    // keys that moved the focus were not reported here.
    form.OnKeyDown = [&keys](int &key, Qt::KeyboardModifiers) { keys.push_back(key); };
    ASSERT_TRUE(fwtest::ShowActive(&form));

    // Puts the virtual key into WParam and dispatches the message directly, so the effect can be
    // checked right after the call.
    auto send = [&form](UINT msg, WPARAM vk) {
        TMessage m;
        m.Msg = msg;
        m.WParam = vk;
        form.Dispatch(m);
    };
    date->setFocus();
    send(WM_CURSORKEY_DOWN, VK_DOWN);
    EXPECT_EQ(FocusName(), QStringLiteral("last"));
    send(WM_CURSORKEY_DOWN, VK_UP); // a TLEdit is active: nothing
    EXPECT_EQ(FocusName(), QStringLiteral("last"));
    date->setFocus();
    send(WM_CURSORKEY_DOWN, VK_UP);
    EXPECT_EQ(FocusName(), QStringLiteral("first"));
    // The focus is put back because the step before has moved it to the edit above.
    date->setFocus();
    // A function key is translated into its Qt key and given to the form's handler; the focus
    // stays on the date picker.
    send(WM_CURSORKEY_DOWN, VK_F5);
    send(WM_CURSORKEY_DOWN, VK_LEFT); // neither an arrow of the table nor a function key
    EXPECT_EQ(keys, (std::vector<int> { Qt::Key_F5 }));
    EXPECT_EQ(FocusName(), QStringLiteral("date"));
}

// In a dialog (a form that is a window of its own) Ctrl+Tab and
// Ctrl+Shift+Tab turn the pages of its tab control from any control, the
// focus staying where it is; inside an MDI area the form leaves them to the
// area, which shows the next window.
TEST(FormKeys, CtrlTabTurnsTheTabControlOfADialogOnly)
{
    fwtest::EnsureApplication();
    // Used for the dialog and for the MDI child alike, so the two halves differ only in where the
    // form lives.
    auto makeForm = [](TZelForm *form) {
        auto *box = new QVBoxLayout(form);
        auto *tabs = new TTabCtrlEx(form);
        for (const char *t : { "p1", "p2", "p3" })
            tabs->addTab(QLatin1String(t));
        box->addWidget(tabs);
        box->addWidget(make<TLEdit>(form, "edit"));
        return tabs;
    };
    TZelForm dlg;
    TTabCtrlEx *tabs = makeForm(&dlg);
    ASSERT_TRUE(fwtest::ShowActive(&dlg));
    dlg.findChild<QWidget *>(QStringLiteral("edit"))->setFocus();
    // clang-format off
    const struct { const char *name; int key; Qt::KeyboardModifiers mods; int page; } steps[] = {
        {"Ctrl+Tab",                  Qt::Key_Tab,     Qt::ControlModifier,                      1},
        {"Ctrl+Tab again",            Qt::Key_Tab,     Qt::ControlModifier,                      2},
        {"Ctrl+Tab round",            Qt::Key_Tab,     Qt::ControlModifier,                      0},
        {"Ctrl+Shift+Tab round back", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {"Ctrl+Shift+Tab",            Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    // clang-format on
    for (const auto &s : steps) {
        // The steps build on each other, starting at page 0: forward to 1 and 2, round to 0, then
        // back round to 2 and down to 1. Their order must not change.
        SCOPED_TRACE(s.name);
        Key(s.key, s.mods);
        EXPECT_EQ(tabs->currentIndex(), s.page);
        EXPECT_EQ(FocusName(), QStringLiteral("edit"));
    }

    TZelForm main;
    auto *mdi = new QMdiArea;
    main.MainWindowPart()->setCentralWidget(mdi);
    auto *child = new TZelForm;
    TTabCtrlEx *childTabs = makeForm(child);
    // Two windows are enough: from the active one, the next can only be the other.
    QMdiSubWindow *other = mdi->addSubWindow(new TZelForm);
    QMdiSubWindow *sub = mdi->addSubWindow(child);
    other->show();
    sub->show();
    main.resize(640, 480);
    ASSERT_TRUE(fwtest::ShowActive(&main));
    mdi->setActiveSubWindow(sub);
    child->findChild<QWidget *>(QStringLiteral("edit"))->setFocus();
    Key(Qt::Key_Tab, Qt::ControlModifier);
    // The child's own tab control must not turn, or one key would change both the page and the
    // window.
    EXPECT_EQ(childTabs->currentIndex(), 0);
    EXPECT_EQ(mdi->activeSubWindow(), other);
}

// Return in c2 wraps to c1 and Up goes back, so the walk stays within the child form although a
// larger form surrounds it.
TEST(FormKeys, MdiChildFormKeepsItsOwnFocusOrder)
{
    fwtest::EnsureApplication();
    TZelForm main;
    auto *mdi = new QMdiArea;
    main.MainWindowPart()->setCentralWidget(mdi);
    auto *child = new TZelForm;
    auto *box = new QVBoxLayout(child);
    auto *c1 = make<TLEdit>(child, "c1");
    auto *c2 = make<TLEdit>(child, "c2");
    box->addWidget(c1);
    box->addWidget(c2);
    mdi->addSubWindow(child);
    child->show();
    main.resize(640, 480);
    ASSERT_TRUE(fwtest::ShowActive(&main));
    c2->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), QStringLiteral("c1"));
    Key(Qt::Key_Up);
    EXPECT_EQ(FocusName(), QStringLiteral("c2"));
    EXPECT_EQ(child->ActiveControl(), c2);
    // The main window part is embedded in the form and is no top-level window.
    EXPECT_FALSE(main.MainWindowPart()->isWindow());
    EXPECT_EQ(main.ActiveControl(), nullptr); // the child form's controls are not the main window's
}

// Two function windows in an MDI area; the first was left with the focus in
// its second field. However it comes back to the front, Enter works at once.
TEST(FormKeys, MdiChildComingToTheFrontGetsItsLastFieldBack)
{
    fwtest::EnsureApplication();
    TZelForm main;
    auto *mdi = new QMdiArea;
    main.MainWindowPart()->setCentralWidget(mdi);
    // The prefix and a number give names that differ between the windows, a1 to a3 and b1 to b3,
    // so a focus name also tells which window has the focus.
    auto makeChild = [mdi](const char *prefix) {
        auto *child = new TZelForm;
        auto *box = new QVBoxLayout(child);
        for (const char *n : { "1", "2", "3" })
            box->addWidget(make<TLEdit>(child, (std::string(prefix) + n).c_str()));
        return mdi->addSubWindow(child);
    };
    QMdiSubWindow *subA = makeChild("a");
    QMdiSubWindow *subB = makeChild("b");
    // Side by side and not overlapping, so the title bar of the first can be clicked while the
    // second is active.
    subA->setGeometry(0, 0, 300, 200);
    subB->setGeometry(320, 0, 300, 200);
    subA->show();
    subB->show();
    main.resize(700, 480);
    ASSERT_TRUE(fwtest::ShowActive(&main));

    auto *formA = qobject_cast<TZelForm *>(subA->widget());
    // Without a focus policy of its own the form could not take the focus itself, which the first
    // way below depends on.
    formA->setFocusPolicy(Qt::StrongFocus);
    // Each entry brings window A back by a different route. The lambdas use the local pointers by
    // reference, so they are valid only inside this test.
    const struct {
        const char *name;
        std::function<void()> comeBack;
    } ways[] = {
        // A click on an empty spot of the form, or a shell that focuses the window.
        { "the form itself takes the focus",
            [&] {
                mdi->setActiveSubWindow(subA);
                formA->setFocus(Qt::MouseFocusReason);
            } },
        { "the shell gives the window the focus", [&] { formA->RestoreFocus(); } },
        { "click on the title bar",
            [&] { QTest::mouseClick(subA, Qt::LeftButton, {}, QPoint(subA->width() / 2, 6)); } },
        { "window menu", [&] { mdi->setActiveSubWindow(subA); } },
        { "frame takes the focus", [&] { subA->setFocus(Qt::MouseFocusReason); } },
        { "maximised", [&] { subA->showMaximized(); } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Undoes a maximised state, so each way starts from the same arrangement whatever the one
        // before has left.
        subA->showNormal();
        mdi->setActiveSubWindow(subA);
        subA->widget()->findChild<QWidget *>(QStringLiteral("a2"))->setFocus();
        // Both starting points are asserted, because a wrong start would let a2 appear as the
        // result without anything having been restored.
        ASSERT_EQ(FocusName(), QStringLiteral("a2"));
        mdi->setActiveSubWindow(subB);
        subB->widget()->findChild<QWidget *>(QStringLiteral("b1"))->setFocus();
        ASSERT_EQ(FocusName(), QStringLiteral("b1"));

        way.comeBack();
        // Lets queued focus changes run before the result is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(FocusName(), QStringLiteral("a2"));
        // Without a focus widget the check above has already failed, and there is no control to
        // send the key to.
        if (QApplication::focusWidget()) {
            Key(Qt::Key_Return);
            EXPECT_EQ(FocusName(), QStringLiteral("a3"));
        }
    }
}

// ShowModal blocks, so the action that ends it is queued beforehand and runs once the dialog's own
// event loop has started.
TEST(FormModal, ShowModalReturnsTheResultOrCancel)
{
    fwtest::EnsureApplication();
    TZelForm dlg;
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.SetModalResult(TZelForm::mrOk); });
    EXPECT_EQ(dlg.ShowModal(), TZelForm::mrOk);
    EXPECT_FALSE(dlg.isVisible());
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.close(); });
    // Closing without a result counts as cancelling. The mrOk of the first run must not survive
    // into the second.
    EXPECT_EQ(dlg.ShowModal(), TZelForm::mrCancel);
}

// A dialog, made as one or shown modally, a message box or Qt's own, has a
// title and a close box only.
TEST(FormModal, DialogFramesHaveNoMinimiseOrMaximiseBox)
{
    fwtest::EnsureApplication();
    InstallWindowLayer();
    QWidget owner;
    TZelForm made(&owner, Qt::Dialog);
    // Made without the dialog flag, so it has to become a dialog when it is shown modally.
    TZelForm window(&owner);
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("販売管理"), QStringLiteral("確認"), QMessageBox::Ok, &owner);
    // Turns a modal run into a yes or no, so that forms and the message box fit the same table.
    const auto modal = [](TZelForm *form) { return [form] { return form->ShowModal() == TZelForm::mrOk; }; };
    const struct {
        const char *name;
        QWidget *dialog;
        std::function<bool()> run;
    } dialogs[] = {
        { "made as a dialog", &made, modal(&made) },
        { "a window shown modally", &window, modal(&window) },
        { "a message box", &box, [&box] { return box.exec() == QMessageBox::Ok; } },
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.name);
        Qt::WindowFlags flags;
        // Fires while the dialog is open, reads the flags of its native window and then ends it,
        // with a result for a form and a click for the message box. Without that the run below
        // would not return.
        QTimer::singleShot(0, d.dialog, [&flags, w = d.dialog] {
            // The handle is null until a native window exists; the flags then stay empty and the
            // checks below fail instead of crashing.
            flags = w->windowHandle() ? w->windowHandle()->flags() : Qt::WindowFlags();
            if (auto *form = qobject_cast<TZelForm *>(w))
                form->SetModalResult(TZelForm::mrOk);
            else if (auto *b = qobject_cast<QMessageBox *>(w))
                b->button(QMessageBox::Ok)->click();
        });
        EXPECT_TRUE(d.run());
        // The window type occupies several bits, so it is compared under its mask and not tested
        // as a single flag.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        // This hint switches off the default title bar buttons, so only those asked for by name
        // appear: here the close box, but neither of the two size boxes.
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}

TEST(FormEvents, OnShowRunsWhenTheFormIsShown)
{
    fwtest::EnsureApplication();
    TZelForm form;
    int shown = 0;
    form.OnShow = [&shown] { ++shown; };
    form.show();
    // Checked without processing events: the handler has to run within show itself, and just once.
    EXPECT_EQ(shown, 1);
}

} // namespace

#include "test_focusnav.moc"
