// Buttons, picture buttons, check and radio boxes, combo boxes, chip help,
// reference-window button.

#include "FrameworkTest.h"

#include "framework/LEdit.h"
#include "framework/RefWin.h"
#include "framework/ZelControls.h"
#include "framework/ZelForm.h"
#include "tests/support/Patience.h"

#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace
{

// clang-format off
struct NameCase { const char *what; QObject *(*make)(); const char *name; bool expected; };
// The table holds functions instead of widgets, because it is initialised before the application
// exists and a QWidget cannot be made without one. Each function returns a new object that the
// caller must delete.
const NameCase kNames[] = {
    {"QLineEdit as TEdit",         [] { return static_cast<QObject *>(new QLineEdit); },  "TEdit",        true},
    {"QLineEdit as itself",        [] { return static_cast<QObject *>(new QLineEdit); },  "QLineEdit",    true},
    {"TLEdit is no TEdit",         [] { return static_cast<QObject *>(new TLEdit); },     "TEdit",        false},
    {"TLEdit",                     [] { return static_cast<QObject *>(new TLEdit); },     "TLEdit",       true},
    {"TRefWin is no TZelBitBtn",   [] { return static_cast<QObject *>(new TRefWin); },    "TZelBitBtn",   false},
    {"TRefWin",                    [] { return static_cast<QObject *>(new TRefWin); },    "TRefWin",      true},
    {"QTabWidget as TPageControl", [] { return static_cast<QObject *>(new QTabWidget); }, "TPageControl", true},
    {"QListView as TListBox",      [] { return static_cast<QObject *>(new QListView); },  "TListBox",     true},
    {"TZelComboBox no TComboBox",  [] { return static_cast<QObject *>(new TZelComboBox); }, "TComboBox",  false},
};
// clang-format on

TEST(ControlNames, ClassNameIsUsesTheExactClass)
{
    fwtest::EnsureApplication();
    for (const NameCase &c : kNames) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QObject> o(c.make());
        EXPECT_EQ(ClassNameIs(o.get(), c.name), c.expected);
    }
    // A null object matches no name and is not dereferenced.
    EXPECT_FALSE(ClassNameIs(nullptr, "TEdit"));
}

// The starting state is recorded first, so three clicks give four entries and the last one shows
// the return to unchecked.
TEST(CheckBox, ThreeStatesCycleUncheckedGreyChecked)
{
    fwtest::EnsureApplication();
    TZelCheckBox box;
    box.SetAllowGrayed(true);
    std::vector<int> states { box.GetState() };
    for (int i = 0; i < 3; ++i) {
        box.click();
        states.push_back(box.GetState());
    }
    EXPECT_EQ(states,
        (std::vector<int> { TZelCheckBox::cbUnchecked, TZelCheckBox::cbGrayed, TZelCheckBox::cbChecked,
            TZelCheckBox::cbUnchecked }));
    EXPECT_FALSE(box.Checked());
}

// Setting the grey state turns AllowGrayed on by itself. Grey does not count as checked, and
// SetChecked(false) still moves the box from grey to unchecked.
TEST(CheckBox, StatesAreSetByTheirNumbers)
{
    fwtest::EnsureApplication();
    TZelCheckBox box;
    EXPECT_FALSE(box.AllowGrayed());
    box.SetState(TZelCheckBox::cbChecked);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(box.GetState(), TZelCheckBox::cbChecked);
    box.SetState(TZelCheckBox::cbGrayed); // a grey state needs the third state
    EXPECT_TRUE(box.AllowGrayed());
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(box.Checked());
    box.SetChecked(false);
    EXPECT_EQ(box.GetState(), TZelCheckBox::cbUnchecked);
}

TEST(CheckBox, SpaceTogglesEnterAndArrowsDoNot)
{
    fwtest::EnsureApplication();
    QWidget window;
    auto *box = new TZelCheckBox(&window);
    ASSERT_TRUE(fwtest::ShowActive(&window));
    box->setFocus();
    // These keys come first, while the box is unchecked, so that a toggle by one of them would
    // show at once.
    for (int key : { int(Qt::Key_Return), int(Qt::Key_Up), int(Qt::Key_Down) }) {
        QTest::keyClick(box, Qt::Key(key));
        EXPECT_FALSE(box->isChecked()) << key;
    }
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
}

TEST(Ime, ClosedWhenButtonsAndBoxesAreEntered)
{
    fwtest::EnsureApplication();
    std::vector<QString> closed;
    // The hook is global and refers to the local list, so it has to be cleared before the list
    // goes out of scope.
    zel::SetCloseImeHook([&closed](QWidget *w) { closed.push_back(w->objectName()); });
    {
        // The form lives in an inner scope, so it is destroyed while the hook and the list are
        // still there.
        TZelForm form;
        auto *box = new QVBoxLayout(&form);
        const char *names[] = { "edit", "check", "radio", "button" };
        QWidget *w[] = { new TLEdit, new TZelCheckBox, new TZelRadioButton, new TZelButton };
        for (int i = 0; i < 4; ++i) {
            w[i]->setObjectName(QLatin1String(names[i]));
            box->addWidget(w[i]);
        }
        ASSERT_TRUE(fwtest::ShowActive(&form));
        for (QWidget *x : w)
            x->setFocus();
    }
    zel::SetCloseImeHook({});
    // The edit also receives the focus in the loop, but it must not appear here: entering it
    // leaves the input method alone.
    EXPECT_EQ(closed,
        (std::vector<QString> {
            QStringLiteral("check"), QStringLiteral("radio"), QStringLiteral("button") }));
}

// ---------------------------------------------------------------------------
// Picture button

class BitBtnFixture : public ::testing::Test
{
protected:
    // Writes eight small pictures, one for each index from 0 to 7. A fatal failure here keeps the
    // test body from running.
    void SetUp() override
    {
        fwtest::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        const QColor colours[]
            = { Qt::white, Qt::red, Qt::blue, Qt::yellow, Qt::green, Qt::cyan, Qt::magenta, Qt::gray };
        for (int i = 0; i < 8; ++i) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(colours[i]);
            ASSERT_TRUE(img.save(path(i), "BMP"));
        }
    }

    QString path(int i) const { return dir.filePath(QStringLiteral("pic%1.bmp").arg(i)); }

    QTemporaryDir dir;
    // Members are built before SetUp runs, so the comma expression creates the application first
    // and the button after it. The reference below needs the holder to be declared before it.
    std::unique_ptr<TZelBitBtn> holder = (fwtest::EnsureApplication(), std::make_unique<TZelBitBtn>());
    TZelBitBtn &btn = *holder;
};

TEST_F(BitBtnFixture, ClicksStepThroughTheAvailablePictures)
{
    btn.SetGlyphPath(0, path(0));
    btn.SetGlyphPath(2, path(2));
    btn.SetGlyphPath(5, path(5));
    btn.SetGlyphPath(6, dir.filePath(QStringLiteral("missing.bmp")));
    btn.SetGlyphPath(8, path(1)); // ignored
    // Indexes 0, 2, 5 and 6 count, although the file of 6 does not exist; index 8 is out of range
    // and does not.
    EXPECT_EQ(btn.GetPathCount(), 4);
    btn.InitBMP();
    std::vector<int> seen { btn.GetGlyphIndex() };
    // The picture has stepped before the click handlers run.
    std::vector<int> atClick;
    QObject::connect(&btn, &QAbstractButton::clicked, [&] { atClick.push_back(btn.GetGlyphIndex()); });
    for (int i = 0; i < 4; ++i) {
        btn.click();
        seen.push_back(btn.GetGlyphIndex());
    }
    // From 5 the next path is 6, but its file is missing, so the step passes over it and wraps
    // round to 0.
    EXPECT_EQ(seen, (std::vector<int> { 0, 2, 5, 0, 2 }));
    EXPECT_EQ(atClick, (std::vector<int> { 2, 5, 0, 2 }));
    EXPECT_FALSE(btn.icon().isNull());
}

// Without a path the index is -1, even after InitBMP. With a path at index 3 alone, InitBMP starts
// there and clicks find no other picture to go to.
TEST_F(BitBtnFixture, SinglePictureStaysAndNoPictureIsMinusOne)
{
    EXPECT_EQ(btn.GetGlyphIndex(), -1);
    btn.InitBMP();
    EXPECT_TRUE(btn.icon().isNull());
    btn.SetGlyphPath(3, path(3));
    btn.InitBMP();
    btn.click();
    btn.click();
    EXPECT_EQ(btn.GetGlyphIndex(), 3);
    EXPECT_EQ(btn.CurrentGlyphPath(), path(3));
}

TEST_F(BitBtnFixture, DisablingShowsTheDefaultPictureAndEnablingRestores)
{
    // Index 0 stays without a path, so the first picture is the one at 1.
    for (int i : { 1, 2, 4 })
        btn.SetGlyphPath(i, path(i));
    btn.InitBMP();
    btn.SetGlyphIndex(4);
    EXPECT_EQ(btn.GetGlyphIndex(), 4);
    // Only the shown picture changes: the path becomes that of picture 1 while the index stays at
    // 4.
    btn.setEnabled(false);
    EXPECT_EQ(btn.CurrentGlyphPath(), path(1)); // the default picture
    btn.ChangeBMP(); // nothing while disabled
    EXPECT_EQ(btn.GetGlyphIndex(), 4);
    btn.setEnabled(true); // without EnableGlyph: back to the first picture
    EXPECT_EQ(btn.GetGlyphIndex(), 1);

    btn.SetGlyphIndex(2);
    // EnableGlyph decides what enabling does with the index: without it the index 4 above was
    // reset to 1, with it the index 2 is kept.
    btn.SetEnableGlyph(true);
    btn.setEnabled(false);
    btn.setEnabled(true); // with EnableGlyph: the current picture again
    EXPECT_EQ(btn.GetGlyphIndex(), 2);
    EXPECT_EQ(btn.CurrentGlyphPath(), path(2));
    btn.SetGlyphIndex(7); // no path there: unchanged
    EXPECT_EQ(btn.GetGlyphIndex(), 2);
}

// The answer for Enter depends on the path text alone: no picture is loaded and the files need not
// exist. Either slash and any letter case will do. The arrow keys are claimed even without a path.
TEST(BitBtn, EnterIsClaimedOnlyForTheTagPictures)
{
    fwtest::EnsureApplication();
    TZelBitBtn btn;
    EXPECT_TRUE(btn.WantSpecialKey(Qt::Key_Up));
    EXPECT_TRUE(btn.WantSpecialKey(Qt::Key_Down));
    EXPECT_FALSE(btn.WantSpecialKey(Qt::Key_Return));
    EXPECT_FALSE(btn.WantSpecialKey(Qt::Key_Tab));
    for (const char *p :
        { "bmp\\TagNone1.bmp", "bmp\\TagRed1.bmp", "bmp/TagBlue1.bmp", "BMP\\TAGYELLOW1.BMP" }) {
        btn.SetGlyphPath(0, QLatin1String(p));
        EXPECT_TRUE(btn.WantSpecialKey(Qt::Key_Return)) << p;
    }
    // Replaces the path at the same index, so the claim on Enter has to end with the new name.
    btn.SetGlyphPath(0, QStringLiteral("bmp\\TagGreen1.bmp"));
    EXPECT_FALSE(btn.WantSpecialKey(Qt::Key_Return));
}

// ---------------------------------------------------------------------------
// Combo boxes (in a plain window: no form takes the keys first)

class ComboFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *box = new QVBoxLayout(&window);
        list = new TZelComboBox(&window);
        list->addItems({ QStringLiteral("a"), QStringLiteral("b") });
        edit = new TZelEditCmbBox(&window);
        edit->addItems({ QStringLiteral("a"), QStringLiteral("b") });
        // Adding items to an empty combo box selects the first one and puts "a" into the edit
        // field. It is emptied here because Space opens the list only when there is no text.
        edit->setEditText(QString());
        box->addWidget(list);
        box->addWidget(edit);
        ASSERT_TRUE(fwtest::ShowActive(&window));
    }

    // Built before SetUp, so the application has to be created in the same expression. The window
    // is the parent of both boxes and deletes them, which is why they are plain pointers.
    std::unique_ptr<QWidget> holder = (fwtest::EnsureApplication(), std::make_unique<QWidget>());
    QWidget &window = *holder;
    TZelComboBox *list = nullptr;
    TZelEditCmbBox *edit = nullptr;
};

TEST_F(ComboFixture, ListOpensWithSpaceOrEnterButNotF4OrCtrlSpace)
{
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F4);
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    // Lets pending events run, so that a list opened with a delay would be noticed before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->DroppedDown());
    QTest::keyClick(list, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(list->DroppedDown(), fdktest::kPatienceMs);
    // Attached after the list has opened, so it counts just the one closing that follows.
    QSignalSpy closeUp(list, &TZelComboBox::OnCloseUp);
    list->hidePopup();
    EXPECT_EQ(closeUp.count(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(list->DroppedDown(), fdktest::kPatienceMs);
    list->hidePopup();
}

TEST_F(ComboFixture, EditableComboOpensOnSpaceOnlyWhenEmpty)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(edit->DroppedDown(), fdktest::kPatienceMs);
    // The Space that opens the list must not also be typed into the field.
    EXPECT_EQ(edit->currentText(), QString());
    edit->hidePopup();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    // With text in the field, Space is an ordinary character and ends up behind "ab".
    EXPECT_EQ(edit->currentText(), QStringLiteral("ab "));
}

TEST_F(ComboFixture, EditableComboTakesTheFocusColour)
{
    EXPECT_EQ(zel::BackColor(edit), zel::WindowColor());
    // The focus colour is tested in a TZelForm of its own, since the fixture's window is a plain
    // QWidget. The second control is there to take the focus away again.
    TZelForm form;
    auto *box = new QVBoxLayout(&form);
    auto *cmb = new TZelEditCmbBox(&form);
    auto *other = new QLineEdit(&form);
    box->addWidget(cmb);
    box->addWidget(other);
    ASSERT_TRUE(fwtest::ShowActive(&form));
    cmb->setFocus();
    EXPECT_EQ(zel::BackColor(cmb), zel::FocusColor());
    other->setFocus();
    EXPECT_EQ(zel::BackColor(cmb), zel::WindowColor());
    cmb->setEnabled(false);
    EXPECT_EQ(zel::BackColor(cmb), zel::BtnFaceColor());
    // The disabled colour does not depend on a form: this box sits in the plain window.
    list->setEnabled(false);
    EXPECT_EQ(zel::BackColor(list), zel::BtnFaceColor());
}

// ---------------------------------------------------------------------------
// Help picture and reference button

TEST(ChipHelp, InitShowsThePictureAtItsSize)
{
    fwtest::EnsureApplication();
    TZelChipHelp chip;
    // Set beforehand so that the last check shows Init clearing an existing tip.
    chip.setToolTip(QStringLiteral("old"));
    EXPECT_TRUE(chip.Init());
    EXPECT_EQ(chip.size(), QSize(16, 16));
    EXPECT_FALSE(chip.pixmap().isNull());
    EXPECT_TRUE(chip.toolTip().isEmpty());
}

TEST(RefWin, FixedSizePictureAndNoCaption)
{
    fwtest::EnsureApplication();
    TRefWin ref;
    EXPECT_EQ(ref.DoCreate(), 1);
    EXPECT_EQ(ref.size(), QSize(TRefWin::kWidth, TRefWin::kHeight));
    // Repeats the size in plain numbers, so that a changed constant fails here even though the
    // line above would still pass.
    EXPECT_EQ(ref.size(), QSize(18, 20));
    EXPECT_TRUE(ref.text().isEmpty());
    EXPECT_FALSE(ref.icon().isNull());
}

} // namespace
