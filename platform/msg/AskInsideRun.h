#pragma once
// While one lives on the calling thread, TMsgMgr shows a question although a
// write transaction is open: only for a run whose all-or-nothing
// transaction must ask the operator on its way (the journal run).

class TMsgAskInsideRun
{
public:
    TMsgAskInsideRun();
    ~TMsgAskInsideRun();
    TMsgAskInsideRun(const TMsgAskInsideRun &) = delete;
    TMsgAskInsideRun &operator=(const TMsgAskInsideRun &) = delete;
};
