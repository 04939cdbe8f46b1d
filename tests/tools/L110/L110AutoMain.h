#pragma once
// A main window for the batch printing tests: the automatic task path as the
// shell has it. The task number names the function, the daily package makes
// its "<code>AUTO" window, which is shown and left to close itself.
// Stand-ins registered by a test answer before the daily package.

#include "daily/Dpackmain.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/win/WinMessages.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace fdktest
{

class AutoTaskMain : public QObject, public TWinMsgReceiver
{
public:
    AutoTaskMain() { win::SetMainForm(win::RegisterWindow(this)); }
    ~AutoTaskMain() override
    {
        win::SetMainForm(0);
        win::UnregisterWindow(this);
    }

    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_NOTICE_CLOSE) {
            ++noticeCloses;
            return;
        }
        if (m.Msg != WM_AUTOTASK_EXECUTE)
            return;
        static const QMap<int, QString> codes { { 1001, QStringLiteral("D040") },
            { 1002, QStringLiteral("D060") }, { 1003, QStringLiteral("D070") },
            { 1004, QStringLiteral("D090") }, { 1008, QStringLiteral("G070") } };
        if (!codes.contains(int(m.LParam)))
            return;
        QString code = codes.value(int(m.LParam)) + QStringLiteral("AUTO");
        QString caption;
        asked << code;
        if (beforeStart)
            beforeStart(code);
        QWidget *w
            = standIns.contains(code) ? standIns.value(code)(code) : StartFunctionDailyMenuD(code, caption);
        if (!w)
            return;
        TAutoTaskforFdk::Inst()->SetRunning(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }

    QMap<QString, std::function<QWidget *(const QString &)>> standIns;
    // Called with the code before each automatic window is made.
    std::function<void(const QString &)> beforeStart;
    QStringList asked;
    int noticeCloses = 0;
};

} // namespace fdktest
