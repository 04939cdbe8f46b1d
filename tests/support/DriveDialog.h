#pragma once
// Drives a shared dialog through its real modal loop: act runs inside the
// loop once the dialog is shown (keys to the focused control, as an operator
// types); the modal result. A dialog still open after act is cancelled.
// FDK_SHOT_DIR=<folder> saves a picture of each dialog as it opens.

#include "platform/dialogs/TYSharedDlg.h"
#include "tests/support/KeyInput.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace fdktest
{

inline int DriveModal(TYSharedDlg *dlg, const std::function<void()> &act)
{
    bool ran = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (ran || !dlg->isVisible())
            return;
        ran = true;
        timer.stop();
        QApplication::setActiveWindow(dlg);
        // The dialog's own start-up (posted calls, first focus) runs before act.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dlg; }, fdktest::kPatienceMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QString shots = qEnvironmentVariable("FDK_SHOT_DIR");
        if (!shots.isEmpty())
            dlg->grab().save(QStringLiteral("%1/%2.png").arg(shots, dlg->objectName()));
        act();
        if (dlg->isVisible() && !dlg->ModalResult())
            dlg->Cancel();
    });
    timer.start();
    const int r = dlg->ShowModal();
    EXPECT_TRUE(ran);
    return r;
}

// Any dialog with ShowModal: act runs once the dialog is up and shown, then
// it is closed unless act did; the modal result.
template <typename Dlg> int RunShown(Dlg *dlg, const std::function<void(Dlg *)> &act)
{
    QTimer::singleShot(0, dlg, [dlg, act] {
        QApplication::setActiveWindow(dlg);
        QApplication::processEvents();
        if (const QString shots = qEnvironmentVariable("FDK_SHOT_DIR"); !shots.isEmpty())
            dlg->grab().save(QStringLiteral("%1/%2.png").arg(shots, dlg->objectName()));
        act(dlg);
        if (dlg->isVisible())
            dlg->close();
    });
    return dlg->ShowModal();
}

// The control of the dialog that holds the focus (the dialog when none does).
inline QWidget *DialogFocus(QWidget *dlg)
{
    QWidget *target = QApplication::focusWidget();
    return target && (target == dlg || dlg->isAncestorOf(target)) ? target : dlg;
}

// Gives a control the focus and waits (briefly) until it has it.
inline void FocusOn(QWidget *w)
{
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < fdktest::kPatienceMs / 5 && QApplication::focusWidget() != w
         && !w->isAncestorOf(QApplication::focusWidget());
         ++i)
        QTest::qWait(5);
}

inline void DialogKey(QWidget *dlg, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(DialogFocus(dlg), Qt::Key(k), mods);
}

inline void DialogType(QWidget *dlg, const QString &text)
{
    KeyClicks(DialogFocus(dlg), text);
}

} // namespace fdktest
