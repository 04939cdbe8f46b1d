/*
 * Keeps one user's window settings in memory and stores them as numbered slots in the company
 * database. One table, kSettings, ties each slot to its field and range, and both ReLoad and
 * SaveEnvData walk it. SaveEnvData writes the record it is given and leaves the one in memory
 * alone, so GetEnvData and GetSymbolColor see saved values only after a ReLoad.
 */
#include "platform/managers/TEnvMgr.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/MgrQuery.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <new>

namespace
{

QMutex g_envMgrMutex;
std::unique_ptr<TEnvMgr> g_envMgr;

// The position in kSettings decides the slot number, so entries must keep their order and new ones
// go at the end; otherwise stored rows would be read into the wrong fields.
struct Setting {
    int StENV::*field;
    int lo;
    int hi;
};

// In slot order, from slot 2.
const Setting kSettings[] = {
    { &StENV::iDirectMenu, 0, 1 },
    { &StENV::iToolBar, 0, 1 },
    { &StENV::iMenuIcon, 0, 1 },
    { &StENV::iStatusBar, 0, 1 },
    { &StENV::iBackMode, 1, 4 },
    { &StENV::iBackTile, 0, 1 },
    { &StENV::iSymbolColor, 0, 1 },
    { &StENV::iTitleBar, 0, 1 },
    { &StENV::iExitBackup, 1, 3 },
};

struct SymbolColor {
    const char *code;
    int color;
};

// Pale backgrounds, one per slip function (0x00BBGGRR).
const SymbolColor kSymbolColors[] = {
    { "D010", 0x00CCFFFF }, // 見積: yellow
    { "D020", 0x00CCFFCC }, // 受注: green
    { "D040", 0x00FFE5CC }, // 売上: blue
    { "D090", 0x00EEDDFF }, // 入金: pink
};

} // namespace

TEnvMgr *TEnvMgr::Instance()
{
    QMutexLocker lock(&g_envMgrMutex);
    if (!g_envMgr)
        g_envMgr.reset(new TEnvMgr);
    return g_envMgr.get();
}

void TEnvMgr::Release()
{
    QMutexLocker lock(&g_envMgrMutex);
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (g_envMgr) {
        // The unique_ptr keeps owning the same address; only the object there is replaced, which
        // puts the settings back to their defaults.
        g_envMgr->~TEnvMgr();
        new (g_envMgr.get()) TEnvMgr();
    }
}

bool TEnvMgr::ReLoad(qint16 user, int kind)
{
    m_rec = StENV();
    m_error.clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral(
                "SELECT iSlotNo, cSttAtai FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ?"),
            { int(user), kind }, &m_error))
        return false;
    const int count = int(std::size(kSettings));
    while (q.next()) {
        // Slot 2 becomes index 0 and slot 10 index 8; rows with other slots are skipped.
        const int index = q.value(0).toInt() - kFirstSlot;
        if (index < 0 || index >= count)
            continue;
        bool ok = false;
        const int v = q.value(1).toString().trimmed().toInt(&ok);
        const Setting &s = kSettings[index];
        // A value that fails here leaves the default set at the top of ReLoad.
        if (ok && v >= s.lo && v <= s.hi)
            m_rec.*s.field = v;
    }
    return true;
}

int TEnvMgr::GetEnvData(StENV &rec) const
{
    rec = m_rec;
    return 0;
}

int TEnvMgr::GetSymbolColor(const QString &code) const
{
    if (m_rec.iSymbolColor != 1)
        return -1;
    // Only the first four characters count, so D0101 gets the colour of D010.
    const QString c = code.trimmed().left(4);
    for (const SymbolColor &s : kSymbolColors) {
        if (c == QLatin1StringView(s.code))
            return s.color;
    }
    return -1;
}

bool TEnvMgr::SaveEnvData(qint16 user, const StENV &rec)
{
    m_error.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&m_error);
    if (!db.isValid())
        return false;
    DbTransaction tx(db);
    if (!tx.isActive()) {
        m_error = tx.errorText();
        return false;
    }
    // All rows of this settings number go first, so the inserts below meet no old slots.
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ?"));
    del.addBindValue(int(user));
    del.addBindValue(kSettingsNo);
    if (!del.exec()) {
        m_error = mgrquery::sqlError(del);
        return false;
    }
    int slot = kFirstSlot;
    for (const Setting &s : kSettings) {
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral(
            "INSERT INTO UserKinouStt (iUserCd, iKinouSttNo, iSlotNo, cSttAtai) VALUES (?, ?, ?, ?)"));
        ins.addBindValue(int(user));
        ins.addBindValue(kSettingsNo);
        ins.addBindValue(slot++);
        // Out-of-range values are pulled to the nearest limit: an iBackMode of 7 is stored as 4.
        ins.addBindValue(QString::number(std::clamp(rec.*s.field, s.lo, s.hi)));
        if (!ins.exec()) {
            m_error = mgrquery::sqlError(ins);
            return false;
        }
    }
    if (!tx.commit()) {
        m_error = tx.errorText();
        return false;
    }
    return true;
}
