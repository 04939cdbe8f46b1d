#pragma once
// What the base form and the control set share: the class-name test, the
// special-key claim, the colours of edit-like controls, the enter and leave
// tracking of a control and closing the input method.

#include <QColor>
#include <Qt>

#include <functional>

class QObject;
class QWidget;

// The modifiers the forms' key events carry (Shift, Ctrl, Alt).
constexpr Qt::KeyboardModifiers kShiftMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// Return and the keypad's Enter.
inline bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// True when the object's own class (the name its Q_OBJECT declares, not a base
// class) is `name`. The key rules of the forms depend on the exact name, so a
// class derived from a control under another name answers only to its own.
// The stock Qt classes that stand for the standard VCL controls also answer to
// the VCL name: QLineEdit "TEdit", QCheckBox "TCheckBox", QRadioButton
// "TRadioButton", QComboBox "TComboBox", QListWidget and QListView "TListBox",
// QTabWidget "TPageControl", QScrollArea "TScrollBox", QLabel "TLabel",
// QPushButton "TButton", QGroupBox "TGroupBox", QPlainTextEdit "TMemo".
bool ClassNameIs(const QObject *object, const char *name);

// A control that decides which dialog keys reach its form's key handling as
// ordinary keys. It is asked only for the dialog keys (Tab and Shift+Tab without
// Ctrl or Alt, the arrow keys without Alt, Enter without modifiers). A key it
// does not claim is taken by the dialog-key handling instead: Tab moves to the
// next control of the form, an arrow to the next or previous sibling, Enter
// runs the control's own default action; the form's KeyDown never sees it.
class TZelSpecialKeys
{
public:
    virtual ~TZelSpecialKeys();
    // True when the key (a Qt key code) reaches the form and the control as an ordinary key.
    virtual bool WantSpecialKey(int key) const = 0;
};

// Enter and leave of a control, as the windows see them: a control is left
// only when the focus moves to another control of the same form. The focus
// going to another window (a pop-up list, a menu, a dialog, another
// application) or to another form of the MDI area does not leave it, and
// getting the focus back does not enter it again.
class TZelEnterTracker
{
public:
    // Call from focusInEvent: true when this is an enter.
    bool FocusIn();
    // Call from focusOutEvent: true when this is a leave.
    bool FocusOut(const QWidget *self);
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false;
};

// The form a widget belongs to: its nearest ancestor (or itself) that carries
// the form navigation, else its window.
QWidget *ZelFormOf(const QWidget *widget);

namespace zel
{

// Background of an edit-like control that holds the focus (TColor 0xBDE2FD).
// The screens' font: a Japanese gothic where one is installed (the screens
// are laid out in its character cells), whatever the locale of the session.
void UseScreenFont();

QColor FocusColor();
// Background of an enabled control without the focus (clWindow).
QColor WindowColor();
// Background of a disabled control (clBtnFace).
QColor BtnFaceColor();

// The background (palette Base) of a control, and of its child edit.
void SetBackColor(QWidget *widget, const QColor &color);
QColor BackColor(const QWidget *widget);

// The text colour (palette Text).
void SetFontColor(QWidget *widget, const QColor &color);
QColor FontColor(const QWidget *widget);

// Closes the input method for a control that takes no typed text: the
// pending composition is discarded and the input panel hidden.
void CloseIme(QWidget *widget);
// Test seam: replaces what CloseIme does; an empty function restores it.
void SetCloseImeHook(std::function<void(QWidget *)> hook);

// True while the space bar is held down, as far as the key events that reached
// the controls tell.
bool SpaceDown();
// Controls report the space bar's presses and releases here.
void NoteSpaceKey(bool down);

} // namespace zel
