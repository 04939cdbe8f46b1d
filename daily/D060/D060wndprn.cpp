// The print run of the batch issue and its automatic form.
#include "daily/D060/D060wnd.h"

#include "daily/SlipPrn.h"
#include "platform/print/TPipe.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/print/TPrtHelper.h"
#include "platform/win/WinMessages.h"

TD060WndFrm::~TD060WndFrm()
{
    releasePrint();
}

void TD060WndFrm::releasePrint()
{
    m_prtHelper.reset();
}

void TD060WndFrm::sendModalState(quint32 flags)
{
    (void)flags;
}

void TD060WndFrm::F9_Proc() { }

void TD060WndFrm::EndOfPrintProc(long kind)
{
    (void)kind;
}

void TD060WndFrm::Dispatch(TMessage &Message)
{
    TZelFormCore::Dispatch(Message);
}

bool TD060WndFrm::AutoTaskExec()
{
    return false;
}
