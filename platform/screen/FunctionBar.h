#pragma once
// TFunctionBar: the function-key bar of the generated screens.
//
// 24 positions: 0 to 11 are F1 to F12, 12 to 23 Shift+F1 to Shift+F12. The
// bar shows twelve buttons, with the shifted captions while its shift state
// (integer property 14) is 1. A position that is masked or not in use cannot
// be pressed. Pressing a button, or a function key while the bar has the
// focus, reports KeyDown and KeyUp with the key (Qt::Key_F1 ... Qt::Key_F12,
// the codes of the forms' own key handling) and the shift flag 0 or 1; a
// position with a drop-down menu opens the menu instead, and a chosen entry
// reports FuncBarMenuCommand. The Shift key on the focused bar reports
// KeyDown/KeyUp with Qt::Key_Shift and shift 1. Other keys are not the bar's:
// they go on to the form. PostKeyDown takes the Windows virtual-key code of
// the posted key-down message.

#include <QList>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class QMenu;
class QPushButton;

// One entry of a drop-down menu of the bar.
struct TFuncBarMenuItem {
    long id = 0; // command reported by FuncBarMenuCommand
    QString caption;
};

class TFunctionBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPositions = 24;

    explicit TFunctionBar(QWidget *parent = nullptr);
    ~TFunctionBar() override;

    void Set_Text(long key, const QString &text);
    QString Get_Text(long key) const;
    void Set_Used(long key, bool used);
    bool Get_Used(long key) const;
    void Set_Mask(long key, bool masked);
    bool Get_Mask(long key) const; // true when masked (or outside 0 to 23)

    // 14 shift state (0/1), 16 background, 17 text colour, 18 button colour,
    // 23 style; other ids are stored.
    long GetIntegerProp(long id) const;
    void SetIntegerProp(long id, long value);

    // The drop-down menu of a position (an empty list removes it).
    void SetFuncBarMenu(long key, const QList<TFuncBarMenuItem> &items);
    // Masks (disables) or unmasks one entry of a position's menu.
    void EnableFuncBarMenu(long key, long command, bool masked);
    QMenu *FuncBarMenu(long key) const;

    // A key-down message posted to the bar (lParam 1 for the shifted
    // position): handled on the event loop like a key pressed on the bar.
    void PostKeyDown(int vkCode, long lParam);
    // A button pressed: position 0 to 23.
    void PressPosition(long key);
    // The button that shows position key (in the current shift state), or null.
    QPushButton *Button(int index) const;

Q_SIGNALS:
    void KeyDown(long key, long shift);
    void KeyUp(long key, long shift);
    void FuncBarMenuCommand(long command);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Position {
        QString text;
        bool used = true;
        bool masked = false;
        QPointer<QMenu> menu;
    };

    void refresh();
    void layoutButtons();
    void press(long key);
    void onButton(int index);

    Position m_pos[kPositions];
    QList<QPushButton *> m_buttons;
    long m_shift = 0;
    QHash<long, long> m_props;
};
