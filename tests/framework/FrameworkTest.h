#pragma once
// Shared by the tests of the form and control framework.

#include "framework/ZelForm.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QColor &c, std::ostream *os)
{
    *os << c.name().toStdString();
}

namespace fwtest
{

using fdktest::EnsureApplication;

// Shows a window and makes it the active one, so that focus changes are real.
inline bool ShowActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, fdktest::kPatienceMs);
}

// A key stroke at the widget that holds the focus (as the keyboard sends it).
inline void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "no focus widget";
    QTest::keyClick(w, Qt::Key(key), mods);
}

inline QString NameOf(const QWidget *w)
{
    return w ? w->objectName() : QStringLiteral("(none)");
}

// The object name of the widget that holds the focus (or of the control it belongs to).
inline QString FocusName()
{
    QWidget *w = QApplication::focusWidget();
    if (TZelFocusNav *nav = TZelFocusNav::NearestOf(w)) {
        if (QWidget *c = nav->ControlOf(w))
            w = c;
    }
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return NameOf(w);
}

} // namespace fwtest
