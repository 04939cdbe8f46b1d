#pragma once
// Typing into a slip window's real widgets, as an operator does: header
// fields and grid cells left with Enter, function keys.

#include "daily/SlipWnd.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "tests/support/KeyInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace sliptyping
{

// Makes the window the active one, with the focus inside it.
inline QWidget *activate(TSlipWnd *w)
{
    QApplication::setActiveWindow(w);
    // Inside the window: also as an MDI child of the main window.
    auto inside = [w](QWidget *f) { return f && (f == w || w->isAncestorOf(f)); };
    QWidget *f = QApplication::focusWidget();
    if (!inside(f)) {
        (w->focusWidget() ? w->focusWidget() : w)->setFocus();
        QApplication::processEvents();
        f = QApplication::focusWidget();
    }
    return inside(f) ? f : w;
}

// Types a header field and leaves it with Enter.
inline void typeHead(TSlipWnd *w, int item, const QString &text)
{
    activate(w);
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, item, 1, -1), 0);
    QWidget *f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    if (auto *e = qobject_cast<QLineEdit *>(f))
        e->selectAll();
    fdktest::KeyClicks(f, text);
    QTest::keyClick(f, Qt::Key_Return);
    QApplication::processEvents();
}

// The focus into a grid cell.
inline void focusCell(TSlipWnd *w, int row, int item)
{
    TTGrid *g = w->GetGridPtr();
    ASSERT_NE(g, nullptr);
    activate(w);
    g->setFocus();
    QApplication::processEvents();
    const int col = g->ColumnOfItem(item);
    ASSERT_GE(col, 0);
    g->SetCurCell(row, col);
    QApplication::processEvents();
}

// Types a grid cell (a list cell takes the entry of the code) and leaves it with Enter.
inline void typeCell(TSlipWnd *w, int row, int item, const QString &text)
{
    focusCell(w, row, item);
    if (::testing::Test::HasFatalFailure())
        return;
    QWidget *ed = w->GetGridPtr()->ActiveEditor();
    ASSERT_NE(ed, nullptr) << "no editor on item " << item;
    if (auto *combo = qobject_cast<QComboBox *>(ed)) {
        const int idx = combo->findData(text.toInt()) >= 0 ? combo->findData(text.toInt()) : text.toInt() - 1;
        combo->setCurrentIndex(idx);
    } else if (auto *e = qobject_cast<QLineEdit *>(ed); e && text.toLatin1() != text.toUtf8()) {
        e->setText(text); // QTest types ASCII keys only
    } else {
        if (auto *e = qobject_cast<QLineEdit *>(ed))
            e->selectAll();
        fdktest::KeyClicks(ed, text);
    }
    QTest::keyClick(ed, Qt::Key_Return);
    QApplication::processEvents();
}

inline void key(TSlipWnd *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(activate(w), Qt::Key(k), mods);
    QApplication::processEvents();
}

} // namespace sliptyping
