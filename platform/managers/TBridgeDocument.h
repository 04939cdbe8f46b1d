#pragma once
// Stand-ins for the maker's desktop services that have no counterpart here:
// the bridge document server, the desktop instructor library, and the
// online-update library with its notices. Each answers as an installed
// service that has nothing to do, so the callers take their ordinary path:
// the bridge document connects and every call answers 0 (dispatch id 20: no
// settings kept for a symbol); the instructor registrations succeed; no
// update is due; there are no notices.

#include <QString>
#include <QVariant>

class QObject;

class TBridgeDocument
{
public:
    explicit TBridgeDocument(QObject *owner = nullptr);

    // True: the server is always there.
    bool Connect();
    void Disconnect();
    bool Connected() const { return m_connected; }
    QObject *Owner() const { return m_owner; }

    // An automation call by dispatch id; 0 for every id.
    int Invoke(int dispId, const QVariantList &args = {});

private:
    QObject *m_owner;
    bool m_connected = false;
};

// The desktop instructor library ("Linkhelper.dll").
class TLinkHelperLib
{
public:
    // True: the library is part of the system.
    bool Load(const QString &programPath);
    void Unload() { m_loaded = false; }
    bool Loaded() const { return m_loaded; }

    // 0 success (nothing to register here); -1 when not loaded.
    int SetAprication(const QString &shortName, const QString &appId, const QString &programPath,
        const QString &definitionFile, int flags);
    int SetFunctionALL(const QString &shortName, const QString &appId, const QString &definitionFile);

private:
    bool m_loaded = false;
};

// The online-update library ("Renewprobe.dll").
namespace renewprobe
{

// 0 when an update is to be run; never here (1). The update text stays empty.
int OnlineUpdate(int mode, const QString &shortName, int reserved, const QString &programFolder,
    const QString &logoPath, QString &updateText);
// Shows the maker's notices; 0 (there are none to show).
int VessarNoticeInfo(const QString &shortName);

} // namespace renewprobe
