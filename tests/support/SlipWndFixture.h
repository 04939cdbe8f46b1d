#pragma once
// A slip window of kind W opened from the daily package's entry on the
// sample company, with helpers that read its buffer and screen and type
// into its real widgets. The windows a test opened are closed unchanged.

#include "daily/D04xdlg.h"
#include "daily/Dpackmain.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/text/CConv.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/SlipTyping.h"
#include "tests/support/SlipWndAccess.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include <functional>

template <class W> class SlipWndTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        TMsgMgr::Release();
    }

    void TearDown() override
    {
        for (QPointer<W> &w : m_windows) {
            if (w) {
                seam(w).iModified = 0;
                delete w;
            }
        }
        QApplication::processEvents();
        SlipTestEnv::TearDown();
    }

    // The window of the function code as the menu opens it.
    W *openCode(const QString &function, const QString &title)
    {
        QString code = function;
        QString caption = title;
        QWidget *made = StartFunctionDailyMenuD(code, caption);
        auto *w = qobject_cast<W *>(made);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        m_windows << w;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return w;
    }

    static QString head(W *w, int item) { return w->Proc()->GetData(item, 0, 0); }
    static QString line(W *w, int row, int item) { return w->Proc()->GetData(item, 1, row); }
    static QString foot(W *w, int item)
    {
        QString t;
        (void)w->Generator()->GetText(3, 0, item, 1, 0, t);
        return t;
    }
    static QString cell(W *w, int row, int item)
    {
        QString t;
        (void)w->Generator()->GetText(1, 0, item, 1, row, t);
        return t;
    }

    static void typeHead(W *w, int item, const QString &text) { sliptyping::typeHead(w, item, text); }
    static void typeCell(W *w, int row, int item, const QString &text)
    {
        sliptyping::typeCell(w, row, item, text);
    }
    static QWidget *activate(W *w) { return sliptyping::activate(w); }
    static void key(W *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { sliptyping::key(w, k, mods); }

    // An amount as the footer shows it (thousands separators, no decimals).
    static QString money(const char *text)
    {
        return CConv::CommaStr(slipmath::value(QLatin1String(text)), 0);
    }

    // A header date picked in its picker and left.
    static void setDate(W *w, int item, int date)
    {
        QWidget *made = nullptr;
        long col = -1;
        ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, item, 1, made, col), 0);
        auto *picker = qobject_cast<TDTPickerEx *>(made);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->SetDateByValue(date));
        w->Ctrl_Exit(picker);
        QApplication::processEvents();
    }

    // Shows a dialog of the window, lets act work on it, then gives it F12
    // (OK) as a key; the result the dialog closed with.
    static int confirm(TD04xDlg *dlg, const std::function<void()> &act)
    {
        dlg->show();
        QApplication::processEvents();
        act();
        QApplication::setActiveWindow(dlg);
        fdktest::DialogKey(dlg, Qt::Key_F12);
        QApplication::processEvents();
        return dlg->ModalResult();
    }

    // The automatic run of a function code ("D040AUTO") as the shell starts
    // it, in the task mode, the search dialog answered with searchAnswer: the
    // class names of the dialogs it opened. The window must hide and close
    // itself without a message; the task's done flag is left for the caller.
    // shownAtOnce: shown right after it is made, as the main window does
    // (deleted on close), so the task's timer can fire while it sets up.
    static QStringList runAutoTask(
        const QString &function, int mode, int searchAnswer, bool shownAtOnce = false)
    {
        TScriptedResponder answers;
        TAutoTaskforFdk::Inst()->Reset();
        TAutoTaskforFdk::Inst()->SetMode(short(mode));
        QString code = function, caption;
        QPointer<W> w = qobject_cast<W *>(StartFunctionDailyMenuD(code, caption));
        EXPECT_TRUE(w);
        if (!w)
            return {};
        EXPECT_EQ(seam(w).iAutoFlg, 1);
        QStringList opened;
        w->ModalRunner = [&](QWidget *d) {
            opened << QString::fromLatin1(d->metaObject()->className());
            return searchAnswer;
        };
        if (shownAtOnce) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        for (int i = 0; i < 5 && w; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(!w || !w->isVisible()) << "the window closes itself";
        if (w)
            delete w;
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
        return opened;
    }

    QList<QPointer<W>> m_windows;
};
