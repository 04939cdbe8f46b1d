#pragma once
// The sales slip window opened from the daily package's entry on the sample
// company, with helpers that type into its real widgets.

#include "daily/D040/D040proc.h"
#include "daily/D040/D040wnd.h"
#include "daily/Dpackmain.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/daily/D040/D040Typing.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/SlipWndAccess.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

class D040WndTest : public SlipTestEnv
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
        for (QPointer<TD040WndFrm> &w : m_windows) {
            if (w) {
                seam(w).iModified = 0;
                delete w;
            }
        }
        QApplication::processEvents();
        SlipTestEnv::TearDown();
    }

    TD040WndFrm *open()
    {
        QString code = QStringLiteral("D040");
        QString caption = QStringLiteral("売上伝票入力");
        QWidget *made = StartFunctionDailyMenuD(code, caption);
        auto *w = qobject_cast<TD040WndFrm *>(made);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        m_windows << w;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return w;
    }

    static QString head(TD040WndFrm *w, int item) { return w->Proc()->GetData(item, 0, 0); }
    static QString line(TD040WndFrm *w, int row, int item) { return w->Proc()->GetData(item, 1, row); }
    static QString foot(TD040WndFrm *w, int item)
    {
        QString t;
        (void)w->Generator()->GetText(3, 0, item, 1, 0, t);
        return t;
    }
    static QString cell(TD040WndFrm *w, int row, int item)
    {
        QString t;
        (void)w->Generator()->GetText(1, 0, item, 1, row, t);
        return t;
    }

    static void typeHead(TD040WndFrm *w, int item, const QString &text)
    {
        d040typing::typeHead(w, item, text);
    }
    static void typeCell(TD040WndFrm *w, int row, int item, const QString &text)
    {
        d040typing::typeCell(w, row, item, text);
    }
    static QWidget *activate(TD040WndFrm *w) { return d040typing::activate(w); }
    static void key(TD040WndFrm *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        d040typing::key(w, k, mods);
    }
    static void typeThreeLines(TD040WndFrm *w) { d040typing::typeThreeLines(w); }
    static void clickAkaden(TD040WndFrm *w) { d040typing::clickAkaden(w); }

    long slips() { return scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toLongLong(); }

    QList<QPointer<TD040WndFrm>> m_windows;
};
