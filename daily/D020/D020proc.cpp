/*
 * Creates the order's business object, hands its engine to the slip base, and reads the carry
 * state from the item buffer.
 */
#include "daily/D020/D020proc.h"

#include <new>

TD020Proc::TD020Proc(HWND owner)
    : TSlipProc(TqcomJchDnpy::kind(), owner)
{
}

TD020Proc::~TD020Proc()
{
    // Both releases run before m_jch is destroyed with the members.
    releaseCopySources();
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

bool TD020Proc::IsRenkei(int *destination)
{
    const int state = GetSgyCd(19004, GetData(19004, 0, 0));
    if (destination)
        *destination = GetSgyCd(19003, GetData(19003, 0, 0));
    return state == 2 || state == 3;
}
