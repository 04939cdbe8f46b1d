/*
 * Implements the exclusive-control interface by passing its calls to a TExcMgr, which lives
 * exactly as long as the object that the caller of MakeExcMgrControl owns.
 */
#include "shell/ExcControl.h"

#include "platform/managers/TExcMgr.h"

TExcControl::~TExcControl() = default;

namespace
{

class ExcMgrControl : public TExcControl
{
public:
    int EntryProc(qint16 user, const QString &code, qint16 &runningUser, QString &runningCode) override
    {
        // The interface has no fifth argument, so null goes in.
        return m_mgr.EntryProc(user, code, runningUser, runningCode, nullptr);
    }
    bool RemoveProc(qint16 user, const QString &code, bool all) override
    {
        return m_mgr.RemoveProc(user, code, all);
    }
    bool IsServer() const override { return m_mgr.IsServer(); }

private:
    TExcMgr m_mgr;
};

} // namespace

std::unique_ptr<TExcControl> MakeExcMgrControl()
{
    return std::make_unique<ExcMgrControl>();
}
