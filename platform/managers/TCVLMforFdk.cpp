/*
 * Hands out one shared object, created on first use, whose sending and file checks return 0 and
 * whose login check is false, whatever the arguments.
 */
#include "platform/managers/TCVLMforFdk.h"

#include <cstring>

namespace
{
TCVLMforFdk *g_cvlm = nullptr;
}

StCVLMFILEINFO::StCVLMFILEINFO()
{
    std::memset(cDataNm, 0, sizeof(cDataNm));
    std::memset(cFilePath, 0, sizeof(cFilePath));
}

TCVLMforFdk *TCVLMforFdk::Inst()
{
    if (!g_cvlm)
        g_cvlm = new TCVLMforFdk;
    return g_cvlm;
}

void TCVLMforFdk::Release()
{
    delete g_cvlm;
    // Without this, the next Inst would return the deleted object instead of creating a new one.
    g_cvlm = nullptr;
}

int TCVLMforFdk::SendOnline(HWND form, int fileKind, const StCVLMFILEINFO &info)
{
    Q_UNUSED(form);
    Q_UNUSED(fileKind);
    Q_UNUSED(info);
    return 0;
}

int TCVLMforFdk::CheckFileExist(HWND form, int fileKind, const StCVLMFILEINFO &info)
{
    Q_UNUSED(form);
    Q_UNUSED(fileKind);
    Q_UNUSED(info);
    return 0;
}

bool TCVLMforFdk::CheckQVLTLogin(bool showDialog) const
{
    Q_UNUSED(showDialog);
    return false;
}
