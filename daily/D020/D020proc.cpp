#include "daily/D020/D020proc.h"

#include "platform/bizobj/TSlipEngine.h"

TD020Proc::TD020Proc(HWND owner)
    : TSlipProc(TqcomJchDnpy::kind(), owner)
{
}

TD020Proc::~TD020Proc() = default;

short TD020Proc::Init()
{
    m_jch = std::make_unique<TSlipEngine>(TqcomJchDnpy::kind());
    initBase(m_jch.get());
    return 1;
}
