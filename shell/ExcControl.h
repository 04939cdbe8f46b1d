#pragma once
// What the main window asks of exclusive control, as an interface so that
// the launch chain can be driven with any result (TExcMgr's results are
// listed in platform/managers/TExcMgr.h). The default is TExcMgr on the
// current login.

#include <QString>

#include <memory>

class TExcControl
{
public:
    virtual ~TExcControl();
    [[nodiscard]] virtual int EntryProc(
        qint16 user, const QString &code, qint16 &runningUser, QString &runningCode)
        = 0;
    [[nodiscard]] virtual bool RemoveProc(qint16 user, const QString &code, bool all) = 0;
    virtual bool IsServer() const = 0;
};

// TExcMgr of this process on the current login.
std::unique_ptr<TExcControl> MakeExcMgrControl();
