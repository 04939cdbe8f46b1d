#include "daily/D010/D010proc.h"

#include "platform/bizobj/TSlipEngine.h"

TD010Proc::TD010Proc(HWND owner)
    : TSlipProc(TQcomMtsmr::kind(), owner)
{
}

TD010Proc::~TD010Proc() = default;

short TD010Proc::Init()
{
    m_mtsmr = std::make_unique<TSlipEngine>(TQcomMtsmr::kind());
    initBase(m_mtsmr.get());
    return 1;
}
