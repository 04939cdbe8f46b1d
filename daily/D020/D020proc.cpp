#include "daily/D020/D020proc.h"

#include <new>

TD020Proc::TD020Proc(HWND owner)
    : TSlipProc(TqcomJchDnpy::kind(), owner)
{
}

TD020Proc::~TD020Proc()
{
    releaseDocuments();
}

short TD020Proc::Init()
{
    try {
        m_jch = std::make_unique<TqcomJchDnpy>();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    initBase(&m_jch->engine());
    return 1;
}
