#pragma once
// The control set of the screens: buttons, a picture button, check and radio
// boxes, combo boxes and the help picture. They follow the keyboard rules of
// the form (ZelForm.h) by claiming the keys it handles, close the input method
// where nothing can be typed, and colour edit-like controls by focus. Windows
// recognise them by their exact class names (ClassNameIs).
//
// Each control emits OnEnter / OnExit when it is entered and left (a leave is
// a move of the focus to another control of the same form, see TZelEnterTracker).

#include "framework/ZelCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

// A push button. Enter clicks it (also inside a form, which moves nothing on
// Enter for it); Up and Down reach the form, which moves the focus.
class TZelButton : public QPushButton, public TZelSpecialKeys
{
    Q_OBJECT

public:
    explicit TZelButton(QWidget *parent = nullptr);
    explicit TZelButton(const QString &caption, QWidget *parent = nullptr);
    ~TZelButton() override;

    // Enter, Space, Up, Down and Delete.
    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TZelEnterTracker m_tracker;
};

// A picture button that steps through up to 8 pictures, one per click (for
// example the tag colours none, red, blue, yellow). Picture paths are as the
// screens give them ("bmp\TagRed1.bmp"): a relative path is looked up in the
// embedded resources (":/bmp/TagRed1.bmp"), then in the program's folder.
class TZelBitBtn : public QPushButton, public TZelSpecialKeys
{
    Q_OBJECT

public:
    static constexpr int kPathCount = 8;

    explicit TZelBitBtn(QWidget *parent = nullptr);
    ~TZelBitBtn() override;

    // Indexes outside 0 to 7 are ignored.
    void SetGlyphPath(int index, const QString &path);
    QString GetGlyphPath(int index) const;
    // Number of non-empty paths.
    int GetPathCount() const;
    // Loads the first picture whose path names an existing file; it becomes the default picture.
    void InitBMP();
    // Steps to the next existing picture after the current one (nothing while disabled).
    void ChangeBMP();
    // Makes the picture at index current when its file exists.
    void SetGlyphIndex(short index);
    // The current index, or -1 when no path is set.
    int GetGlyphIndex() const;
    // Enabling reloads the current picture (on) or goes back to the first one (off).
    void SetEnableGlyph(bool on) { m_enableGlyph = on; }
    bool GetEnableGlyph() const { return m_enableGlyph; }
    // The path of the picture shown last (empty when none).
    QString CurrentGlyphPath() const { return m_shownPath; }

    // Up and Down; Enter only while the current picture is one of the tag pictures.
    bool WantSpecialKey(int key) const override;

    // Where a picture path is found, or an empty string.
    static QString ResolvePath(const QString &path);
    // True for "bmp\TagNone1.bmp", "bmp\TagRed1.bmp", "bmp\TagBlue1.bmp", "bmp\TagYellow1.bmp".
    static bool IsTagPicture(const QString &path);

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The picture of a resource (TRefWin); the glyph then comes from it.
    void SetGlyphPixmap(const QPixmap &pixmap);

private:
    bool Exists(int index) const;
    void LoadGlyph(const QString &path);
    void EnabledChanged(bool enabled);

    QString m_paths[kPathCount];
    int m_index = 0;
    QString m_defaultPath;
    QString m_shownPath;
    bool m_enableGlyph = false;
    bool m_ownEnabled = true;
    TZelEnterTracker m_tracker;
};

// A check box, optionally with a third (grey) state. States are numbered as
// the VCL numbers them: 0 unchecked, 1 checked, 2 grey.
class TZelCheckBox : public QCheckBox, public TZelSpecialKeys
{
    Q_OBJECT

public:
    enum State { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

    explicit TZelCheckBox(QWidget *parent = nullptr);
    explicit TZelCheckBox(const QString &caption, QWidget *parent = nullptr);
    ~TZelCheckBox() override;

    // Three states: a click goes unchecked, grey, checked, unchecked.
    void SetAllowGrayed(bool on) { setTristate(on); }
    bool AllowGrayed() const { return isTristate(); }
    State GetState() const;
    // A grey state on a box without AllowGrayed turns it on.
    void SetState(State state);
    bool Checked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool on) { setCheckState(on ? Qt::Checked : Qt::Unchecked); }

    // Enter, Up and Down.
    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TZelEnterTracker m_tracker;
};

// A radio button; the buttons of one parent form a group.
class TZelRadioButton : public QRadioButton, public TZelSpecialKeys
{
    Q_OBJECT

public:
    explicit TZelRadioButton(QWidget *parent = nullptr);
    explicit TZelRadioButton(const QString &caption, QWidget *parent = nullptr);
    ~TZelRadioButton() override;

    // Enter, Up and Down.
    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TZelEnterTracker m_tracker;
};

// A drop-down list (no typing). Space opens the list, F4 does nothing.
class TZelComboBox : public QComboBox, public TZelSpecialKeys
{
    Q_OBJECT

public:
    explicit TZelComboBox(QWidget *parent = nullptr);
    ~TZelComboBox() override;

    bool DroppedDown() const { return m_dropped; }
    void showPopup() override;
    void hidePopup() override;
    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);
    // The list was closed (ZelComboBox_CloseUp).
    void OnCloseUp(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateColor();
    bool m_dropped = false;
    TZelEnterTracker m_tracker;
};

// An editable combo box. Space or Enter on an empty text opens the list; with
// text, Space types a space. Edit-like: the focus colour while focused.
class TZelEditCmbBox : public QComboBox, public TZelSpecialKeys
{
    Q_OBJECT

public:
    explicit TZelEditCmbBox(QWidget *parent = nullptr);
    ~TZelEditCmbBox() override;

    bool DroppedDown() const { return m_dropped; }
    void showPopup() override;
    void hidePopup() override;
    bool WantSpecialKey(int key) const override;

Q_SIGNALS:
    void OnEnter(QObject *sender);
    void OnExit(QObject *sender);
    void OnCloseUp(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateColor();
    bool m_dropped = false;
    TZelEnterTracker m_tracker;
};

// The small help picture; its hint is the help text.
class TZelChipHelp : public QLabel
{
    Q_OBJECT

public:
    explicit TZelChipHelp(QWidget *parent = nullptr);
    ~TZelChipHelp() override;

    // Shows the help picture at its own size, hint on and empty.
    bool Init();
    // The help picture.
    static QPixmap Picture();
};

// Opens a combo box's list after the key that asked for it has been handled.
void ZelPostDropDown(QComboBox *combo);

// The combo box whose list is open, for the combo box itself or a widget of
// its list (where the keys go while it is open); null when none.
QComboBox *ZelDroppedCombo(QWidget *widget);
