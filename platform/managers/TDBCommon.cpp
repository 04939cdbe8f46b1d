/*
 * Looks up a user's rights and function settings in the company database and picks title-bar
 * colours. The instance notes database and user of the login at its creation, and
 * CheckCacheAvailable compares them with the present login. Release destroys the object, so a
 * pointer taken earlier must not be used after it; call Instance again.
 */
#include "platform/managers/TDBCommon.h"

#include "platform/db/TDbRegistry.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/TEnvMgr.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

#include <cstring>
#include <memory>

namespace
{

QMutex g_dbCommonMutex;
std::unique_ptr<TDBCommon> g_dbCommon;

struct TitleColor {
    const char *letters;
    int color;
};

// Title-bar colours by the menu letter of the function code.
const TitleColor kTitleColors[] = {
    { "A", 0x00604020 }, // file
    { "BC", 0x00306000 }, // masters
    { "DEF", 0x00804000 }, // daily
    { "GHIJKM", 0x00600040 }, // management
    { "L", 0x00505050 }, // tools
};
const int kOtherTitleColor = 0x00606060;

// Halfway to white, channel by channel.
int paler(int color)
{
    // Each channel becomes (c + 255) / 2, which never exceeds 255 and so cannot spill into the
    // next one. 0x604020 becomes 0xAF9F8F.
    int out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = (color >> shift) & 0xFF;
        out |= ((c + 0xFF) / 2) << shift;
    }
    return out;
}

} // namespace

TDBCommon *TDBCommon::Instance()
{
    QMutexLocker lock(&g_dbCommonMutex);
    if (!g_dbCommon)
        g_dbCommon.reset(new TDBCommon);
    return g_dbCommon.get();
}

void TDBCommon::Release()
{
    QMutexLocker lock(&g_dbCommonMutex);
    g_dbCommon.reset();
}

TDBCommon::TDBCommon()
{
    const DbLogin login = TDbRegistry::instance().login();
    m_database = login.database;
    m_user = login.userCode;
}

bool TDBCommon::CheckCacheAvailable() const
{
    const DbLogin login = TDbRegistry::instance().login();
    return login.database.compare(m_database, Qt::CaseInsensitive) == 0 && login.userCode == m_user;
}

qint16 TDBCommon::GetAuthority(const QString &codeIn, qint16 user)
{
    m_error.clear();
    QString code = codeIn.trimmed();
    // Codes containing "N070_" share the single right stored under "N070".
    if (code.contains(QLatin1StringView("N070_")))
        code = QStringLiteral("N070");
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iAuthority FROM UserUseSyori WHERE iUserCd = ? AND cSyoriCd = ?"),
            { int(user), code }, &m_error))
        return 0;
    if (!q.next())
        return 0;
    return qint16(q.value(0).toInt());
}

bool TDBCommon::ReadUserKinouStt(qint16 user, int kind, QStringList &rec)
{
    m_error.clear();
    // Sized before the query, so callers can index all the texts even after a failure.
    rec = QStringList(kKinouSttTexts, QString());
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral(
                "SELECT iSlotNo, cSttAtai FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ?"),
            { int(user), kind }, &m_error))
        return false;
    while (q.next()) {
        // Slot 2 goes to index 0 and slot 21 to index 19; rows outside that range are ignored.
        const int index = q.value(0).toInt() - 2;
        if (index >= 0 && index < kKinouSttTexts)
            rec[index] = q.value(1).toString();
    }
    return true;
}

bool TDBCommon::GetTitleBarEx(short &flag, QString &text)
{
    StENV env;
    // On failure flag and text are left as they were; on success the text is always emptied.
    if (TEnvMgr::Instance()->GetEnvData(env) != 0)
        return false;
    flag = short(env.iTitleBar);
    text.clear();
    return true;
}

int TDBCommon::GetTitleBarBkColor(const QString &code, int state, int kind) const
{
    Q_UNUSED(kind);
    const QString c = code.trimmed();
    int color = kOtherTitleColor;
    if (!c.isEmpty()) {
        const char letter = c.at(0).toUpper().toLatin1();
        for (const TitleColor &t : kTitleColors) {
            // toLatin1 gives 0 for a character outside Latin-1, and strchr would find that 0 at
            // the end of the first string. Without the test such a code would get the colour of
            // family "A".
            if (letter != 0 && std::strchr(t.letters, letter)) {
                color = t.color;
                break;
            }
        }
    }
    return state == 0 ? color : paler(color);
}
