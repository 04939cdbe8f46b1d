#pragma once
// Reaching the controls of a dialog's generated screen (area 0) by group,
// item and index, and typing into them as an operator does.

#include "platform/screen/SurfaceGenerator.h"
#include "tests/support/KeyInput.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace fdktest
{

inline QWidget *ScreenCtrl(TSurfaceGenerator *gen, long group, long item, long index)
{
    QWidget *w = nullptr;
    long col = 0;
    return gen && gen->GetCtrlObject(0, group, item, index, w, col) == 0 ? w : nullptr;
}

inline QString ScreenText(TSurfaceGenerator *gen, long group, long item, long index = 1)
{
    QString t;
    if (gen)
        (void)gen->GetText(0, group, item, index, -1, t);
    return t;
}

// The control takes the focus (its window active first).
inline void FocusOn(QWidget *w)
{
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < fdktest::kPatienceMs / 5 && QApplication::focusWidget() != w; ++i)
        QTest::qWait(5);
}

// Types a code into the emptied edit and leaves it with the key.
inline void TypeAndLeave(
    TSurfaceGenerator *gen, long group, long item, long index, const QString &code, Qt::Key leave)
{
    QWidget *e = ScreenCtrl(gen, group, item, index);
    ASSERT_NE(e, nullptr);
    FocusOn(e);
    if (auto *line = qobject_cast<QLineEdit *>(e))
        line->clear();
    fdktest::KeyClicks(e, code);
    QTest::keyClick(e, leave);
}

// What a test fixture uses of the dialog it holds in m_dlg.
template <class Dlg> class ScreenDialogUser
{
protected:
    // Shows the dialog (not modal) and waits for its screen.
    void showDialog()
    {
        m_dlg->show();
        QApplication::setActiveWindow(m_dlg.get());
        for (int i = 0; i < fdktest::kPatienceMs / 5 && !m_dlg->Generator(); ++i)
            QTest::qWait(5);
        ASSERT_NE(m_dlg->Generator(), nullptr);
    }
    QWidget *ctrl(long group, long item, long index) const
    {
        return ScreenCtrl(m_dlg->Generator(), group, item, index);
    }
    QString text(long group, long item, long index = 1) const
    {
        return ScreenText(m_dlg->Generator(), group, item, index);
    }
    static void focus(QWidget *w) { FocusOn(w); }
    void type(long group, long item, long index, const QString &code, Qt::Key leave)
    {
        TypeAndLeave(m_dlg->Generator(), group, item, index, code, leave);
    }

    std::unique_ptr<Dlg> m_dlg;
};

} // namespace fdktest
