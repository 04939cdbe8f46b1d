#pragma once
// Typing into the sales slip window's real widgets, as an operator does:
// the slip windows' typing (tests/support/SlipTyping.h) and the sales slip's own.

#include "daily/D040/D040wnd.h"
#include "platform/screen/SurfaceGenerator.h"

#include "tests/support/SlipTyping.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace d040typing
{

using sliptyping::activate;
using sliptyping::key;
using sliptyping::typeCell;
using sliptyping::typeHead;

// Clicks the red-slip check box of the header.
inline void clickAkaden(TD040WndFrm *w)
{
    QWidget *box = nullptr;
    long col = -1;
    ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, 20007, 1, box, col), 0);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    auto *button = qobject_cast<QAbstractButton *>(box);
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
}

// The three-line slip of customer 000001: reduced-rate tea, pens, a discount.
inline void typeThreeLines(TD040WndFrm *w)
{
    typeHead(w, 1041, QStringLiteral("1"));
    typeCell(w, 0, 20014, QStringLiteral("1"));
    typeCell(w, 0, 1013, QStringLiteral("C0001"));
    typeCell(w, 0, 1087, QStringLiteral("2"));
    typeCell(w, 1, 20014, QStringLiteral("1"));
    typeCell(w, 1, 1013, QStringLiteral("A0001"));
    typeCell(w, 1, 1087, QStringLiteral("10"));
    typeCell(w, 2, 20014, QStringLiteral("3"));
    typeCell(w, 2, 2026, QStringLiteral("100"));
}

} // namespace d040typing
