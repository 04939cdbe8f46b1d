/*
 * Caches one user's Visitor row for the whole process. ReLoad must succeed before GetUserData
 * hands out a copy. Release puts a fresh object at the same address, so the same pointer then has
 * no user until the next ReLoad.
 */
#include "platform/managers/TUserMgr.h"

#include "platform/managers/MgrQuery.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

#include <memory>
#include <new>

namespace
{

QMutex g_userMgrMutex;
std::unique_ptr<TUserMgr> g_userMgr;

} // namespace

TUserMgr *TUserMgr::Instance()
{
    QMutexLocker lock(&g_userMgrMutex);
    if (!g_userMgr)
        g_userMgr.reset(new TUserMgr);
    return g_userMgr.get();
}

void TUserMgr::Release()
{
    QMutexLocker lock(&g_userMgrMutex);
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (g_userMgr) {
        g_userMgr->~TUserMgr();
        new (g_userMgr.get()) TUserMgr();
    }
}

bool TUserMgr::ReLoad(qint16 user)
{
    // The old record goes first, so a failed load leaves no user loaded instead of the previous
    // one.
    m_rec = StUSER();
    m_loaded = false;
    m_error.clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iUserCd, cUserNm, cName, iVisitorNInt1, iVisitorNInt2 FROM Visitor WHERE "
                           "iUserCd = ?"),
            { int(user) }, &m_error))
        return false;
    if (!q.next()) {
        m_error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    m_rec.iUserCd = qint16(q.value(0).toInt());
    m_rec.cUserNm = q.value(1).toString();
    m_rec.cName = q.value(2).toString();
    m_rec.iVisitorNInt1 = q.value(3).toInt();
    m_rec.iVisitorNInt2 = q.value(4).toInt();
    m_loaded = true;
    return true;
}

int TUserMgr::GetUserData(StUSER &rec) const
{
    // On -1 rec keeps what the caller had in it, so the result must be tested first.
    if (!m_loaded)
        return -1;
    rec = m_rec;
    return 0;
}
