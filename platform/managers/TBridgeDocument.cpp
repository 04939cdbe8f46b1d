/*
 * Answers the bridge, instructor and update calls with fixed results and ignores their arguments.
 * Of the two flags kept, only the loaded one changes an answer: both registration calls return 0
 * after Load, and -1 before it or after Unload.
 */
#include "platform/managers/TBridgeDocument.h"

TBridgeDocument::TBridgeDocument(QObject *owner)
    : m_owner(owner)
{
}

bool TBridgeDocument::Connect()
{
    m_connected = true;
    return true;
}

void TBridgeDocument::Disconnect()
{
    m_connected = false;
}

int TBridgeDocument::Invoke(int dispId, const QVariantList &args)
{
    Q_UNUSED(dispId);
    Q_UNUSED(args);
    // The answer does not depend on Connect; it is 0 on a disconnected document too.
    return 0;
}

bool TLinkHelperLib::Load(const QString &programPath)
{
    Q_UNUSED(programPath);
    m_loaded = true;
    return true;
}

int TLinkHelperLib::SetAprication(const QString &shortName, const QString &appId, const QString &programPath,
    const QString &definitionFile, int flags)
{
    Q_UNUSED(shortName);
    Q_UNUSED(appId);
    Q_UNUSED(programPath);
    Q_UNUSED(definitionFile);
    Q_UNUSED(flags);
    return m_loaded ? 0 : -1;
}

int TLinkHelperLib::SetFunctionALL(
    const QString &shortName, const QString &appId, const QString &definitionFile)
{
    Q_UNUSED(shortName);
    Q_UNUSED(appId);
    Q_UNUSED(definitionFile);
    return m_loaded ? 0 : -1;
}

namespace renewprobe
{

int OnlineUpdate(int mode, const QString &shortName, int reserved, const QString &programFolder,
    const QString &logoPath, QString &updateText)
{
    Q_UNUSED(mode);
    Q_UNUSED(shortName);
    Q_UNUSED(reserved);
    Q_UNUSED(programFolder);
    Q_UNUSED(logoPath);
    // Cleared so that a string the caller reuses does not keep an earlier text beside the answer
    // that no update is due.
    updateText.clear();
    return 1;
}

int VessarNoticeInfo(const QString &shortName)
{
    Q_UNUSED(shortName);
    return 0;
}

} // namespace renewprobe
