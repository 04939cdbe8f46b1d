#include "platform/managers/TCVLMforFdk.h"

#include <cstring>

namespace
{
TCVLMforFdk *instance = nullptr;
}

StCVLMFILEINFO::StCVLMFILEINFO()
{
    std::memset(cDataNm, 0, sizeof(cDataNm));
    std::memset(cFilePath, 0, sizeof(cFilePath));
}

TCVLMforFdk *TCVLMforFdk::Inst()
{
    if (!instance)
        instance = new TCVLMforFdk;
    return instance;
}

void TCVLMforFdk::Release()
{
    delete instance;
    instance = nullptr;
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
