#pragma once
// Keys as the window system delivers them: to the window of the open list
// (a pop-up holds the keyboard), else to the focus of the given top window.
// Unlike a key sent to a widget, the key travels the whole way: the
// application's filters, the focused widget's filters and the widget.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace fdktest
{

// The modifiers a keyboard sends with a typed character: Shift with a capital.
inline Qt::KeyboardModifiers TypedModifiers(char c, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return c >= 'A' && c <= 'Z' ? mods | Qt::ShiftModifier : mods;
}

// A key code of Qt, or a character '0'-'9', 'A'-'Z', 'a'-'z' (typed, with its
// text; a capital with Shift, which QTest presses and releases around it).
inline void Press(QWidget *top, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *popup = QApplication::activePopupWidget();
    QWindow *win = (popup ? popup : top->window())->windowHandle();
    ASSERT_NE(win, nullptr);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))
        QTest::keyClick(win, char(key), TypedModifiers(char(key), mods));
    else
        QTest::keyClick(win, Qt::Key(key), mods);
    QApplication::processEvents();
}

// Types a text of such characters.
inline void Type(QWidget *top, const char *text)
{
    for (const char *c = text; *c; ++c)
        Press(top, *c);
}

// Types a text into a widget as QTest::keyClicks does, but as a keyboard
// sends it: a capital with Shift.
inline void KeyClicks(QWidget *w, const QString &text)
{
    for (const char c : text.toLatin1())
        QTest::keyClick(w, c, TypedModifiers(c));
}

// Types one character that has no key of its own (a kanji as the input
// method hands it over), as a key event with its text.
inline void TypeChar(QWidget *top, QChar c)
{
    QWidget *popup = QApplication::activePopupWidget();
    QWindow *win = (popup ? popup : top->window())->windowHandle();
    ASSERT_NE(win, nullptr);
    QTest::sendKeyEvent(QTest::Click, win, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QApplication::processEvents();
}

// A click inside the character at pos of an edit (the first point where the
// cursor would go after it).
inline void ClickAtCharacter(QLineEdit *e, int pos)
{
    ASSERT_NE(e, nullptr);
    int x = 0;
    while (x < e->width() && e->cursorPositionAt(QPoint(x, e->height() / 2)) < pos)
        ++x;
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(x, e->height() / 2));
    QApplication::processEvents();
}

} // namespace fdktest
