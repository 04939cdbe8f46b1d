/*
 * Stores window placements in a JSON file, as sets keyed by company and user, each with one main
 * record and an array of child records. InitProc must run first, since the reads and writes answer
 * 0 without it. The main record goes straight to and from the file, while child records live in
 * m_children between ReadChildWndInf and WriteChildWndInf. The two SearchChildWndInf calls copy
 * matches into m_selection, and GetChildWndInf hands out that copy, so a search has to come before
 * it.
 */
#include "platform/managers/TWndInfMgr.h"

#include "platform/win/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace
{

QMutex g_wndInfMgrMutex;
std::unique_ptr<TWndInfMgr> g_wndInfMgr;
QString g_storeFile;

// Compared with the file size before readAll, so the amount read into memory stays bounded.
const qint64 kMaxFileSize = 4 * 1024 * 1024;

QString defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/WndInf.json");
}

bool isValidCode(const QString &code)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,30}$"));
    return re.match(code).hasMatch();
}

qint32 toInt32(const QJsonValue &v)
{
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined: 3000000000 becomes 2147483647. A value that is not a number reads as 0.
    return qint32(std::clamp(v.toDouble(), -2147483648.0, 2147483647.0));
}

qint16 toInt16(const QJsonValue &v, int lo = -32768, int hi = 32767)
{
    // The bounds let a caller narrow the field further: a state of 7 read with 0 to 2 becomes 2.
    return qint16(std::clamp(v.toInt(), lo, hi));
}

// A file that cannot be opened or parsed gives an empty object. The readers' chained value and
// toObject calls then yield empty objects at each level, so they find no records and need no error
// path.
QJsonObject loadRoot(const QString &path)
{
    QFile f(path);
    if (f.size() > kMaxFileSize || !f.open(QIODevice::ReadOnly))
        return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool saveRoot(const QString &path, const QJsonObject &root)
{
    // Every folder made on the way is the user's own, not only the last.
    if (!win::EnsurePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result of write needs no test here: QSaveFile remembers a write error, and commit then
    // returns false and leaves the old file in place.
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return f.commit();
}

QJsonObject mainToJson(const STMAINWND_POSINF &r)
{
    return QJsonObject { { QStringLiteral("left"), r.iLeft }, { QStringLiteral("top"), r.iTop },
        { QStringLiteral("width"), r.iWidth }, { QStringLiteral("height"), r.iHeight },
        { QStringLiteral("state"), r.iWndState } };
}

STMAINWND_POSINF mainFromJson(const QJsonObject &o)
{
    STMAINWND_POSINF r;
    r.iLeft = toInt32(o.value(QStringLiteral("left")));
    r.iTop = toInt32(o.value(QStringLiteral("top")));
    r.iWidth = toInt32(o.value(QStringLiteral("width")));
    r.iHeight = toInt32(o.value(QStringLiteral("height")));
    r.iWndState = toInt16(o.value(QStringLiteral("state")), 0, 2);
    return r;
}

QJsonObject childToJson(const STCHILDWND_POSINF &r)
{
    return QJsonObject { { QStringLiteral("user"), r.iUserCd }, { QStringLiteral("code"), r.cSyoriCd },
        { QStringLiteral("order"), r.iOrder }, { QStringLiteral("active"), r.iActive },
        { QStringLiteral("left"), r.iLeft }, { QStringLiteral("top"), r.iTop },
        { QStringLiteral("width"), r.iWidth }, { QStringLiteral("height"), r.iHeight },
        { QStringLiteral("state"), r.iWndState } };
}

// The code is checked first because it is the record's key. On false only cSyoriCd has been
// filled, so the caller must drop the record.
bool childFromJson(const QJsonObject &o, STCHILDWND_POSINF *r)
{
    r->cSyoriCd = o.value(QStringLiteral("code")).toString();
    if (!isValidCode(r->cSyoriCd))
        return false;
    r->iUserCd = toInt16(o.value(QStringLiteral("user")));
    r->iOrder = toInt16(o.value(QStringLiteral("order")), 0, 32767);
    r->iActive = toInt16(o.value(QStringLiteral("active")), 0, 1);
    r->iLeft = toInt32(o.value(QStringLiteral("left")));
    r->iTop = toInt32(o.value(QStringLiteral("top")));
    r->iWidth = toInt32(o.value(QStringLiteral("width")));
    r->iHeight = toInt32(o.value(QStringLiteral("height")));
    r->iWndState = toInt16(o.value(QStringLiteral("state")), 0, 2);
    return true;
}

const QString kSets = QStringLiteral("sets");
const QString kMain = QStringLiteral("main");
const QString kChildren = QStringLiteral("children");

} // namespace

TWndInfMgr *TWndInfMgr::Instance()
{
    QMutexLocker lock(&g_wndInfMgrMutex);
    if (!g_wndInfMgr)
        g_wndInfMgr.reset(new TWndInfMgr);
    return g_wndInfMgr.get();
}

void TWndInfMgr::Release()
{
    QMutexLocker lock(&g_wndInfMgrMutex);
    g_wndInfMgr.reset();
}

void TWndInfMgr::setStoreFile(const QString &path)
{
    QMutexLocker lock(&g_wndInfMgrMutex);
    g_storeFile = path;
}

QString TWndInfMgr::storeFile()
{
    // QMutex is not recursive, so storeFile must not be called by code that already holds this
    // mutex.
    QMutexLocker lock(&g_wndInfMgrMutex);
    return g_storeFile.isEmpty() ? defaultStoreFile() : g_storeFile;
}

QString TWndInfMgr::setKey() const
{
    // Company 12 and user 3 give the key 12/3.
    return QStringLiteral("%1/%2").arg(m_company).arg(m_user);
}

int TWndInfMgr::InitProc(int companyCode, int userCode)
{
    m_init = true;
    m_company = companyCode < 0 ? 0 : companyCode;
    m_user = userCode;
    // Child records of the former set are dropped here and the new set is not read yet; the first
    // call that needs them loads them.
    m_childrenLoaded = false;
    m_children.clear();
    m_selection.clear();
    return 1;
}

int TWndInfMgr::TermProc()
{
    m_init = false;
    m_childrenLoaded = false;
    m_children.clear();
    m_selection.clear();
    return 1;
}

int TWndInfMgr::ReadMainWndInf(STMAINWND_POSINF &rec)
{
    if (!m_init)
        return 0;
    const QJsonObject set = loadRoot(storeFile()).value(kSets).toObject().value(setKey()).toObject();
    if (!set.value(kMain).isObject())
        return 0;
    rec = mainFromJson(set.value(kMain).toObject());
    return 1;
}

int TWndInfMgr::WriteMainWndInf(const STMAINWND_POSINF &rec)
{
    if (!m_init)
        return 0;
    const QString path = storeFile();
    // The whole file is read, changed and written back, so the sets of other users and the
    // children of this set are kept.
    QJsonObject root = loadRoot(path);
    QJsonObject sets = root.value(kSets).toObject();
    QJsonObject set = sets.value(setKey()).toObject();
    set.insert(kMain, mainToJson(rec));
    sets.insert(setKey(), set);
    root.insert(kSets, sets);
    return saveRoot(path, root) ? 1 : 0;
}

int TWndInfMgr::ReadChildWndInf()
{
    if (!m_init)
        return 0;
    // Reading again discards records set in memory but not yet written, and empties the last
    // selection.
    m_children.clear();
    m_selection.clear();
    const QJsonArray list
        = loadRoot(storeFile()).value(kSets).toObject().value(setKey()).toObject().value(kChildren).toArray();
    for (const QJsonValue &v : list) {
        Child c;
        if (!childFromJson(v.toObject(), &c.rec))
            continue;
        // One record per code; a later duplicate replaces the earlier.
        auto it = std::find_if(m_children.begin(), m_children.end(),
            [&](const Child &o) { return o.rec.cSyoriCd == c.rec.cSyoriCd; });
        if (it != m_children.end())
            *it = c;
        else
            m_children.append(c);
    }
    m_childrenLoaded = true;
    return 1;
}

int TWndInfMgr::WriteChildWndInf()
{
    if (!m_init)
        return 0;
    // The array written below replaces the stored one whole. Without this load, a write before any
    // read would erase the stored records.
    if (!m_childrenLoaded && ReadChildWndInf() != 1)
        return 0;
    QJsonArray list;
    for (Child &c : m_children) {
        // If A was set in this session with order 2 and B only came from the file with order 1, A
        // is saved with 2 and B with 0. B keeps its position and size, and the reset also applies
        // to the record in memory.
        if (!c.setThisSession) {
            c.rec.iOrder = 0;
            c.rec.iActive = 0;
        }
        list.append(childToJson(c.rec));
    }
    const QString path = storeFile();
    QJsonObject root = loadRoot(path);
    QJsonObject sets = root.value(kSets).toObject();
    QJsonObject set = sets.value(setKey()).toObject();
    set.insert(kChildren, list);
    sets.insert(setKey(), set);
    root.insert(kSets, sets);
    return saveRoot(path, root) ? 1 : 0;
}

int TWndInfMgr::SearchChildWndInf(int &count)
{
    count = 0;
    m_selection.clear();
    if (!m_init)
        return 0;
    if (!m_childrenLoaded && ReadChildWndInf() != 1)
        return 0;
    for (const Child &c : std::as_const(m_children)) {
        if (c.rec.iOrder > 0)
            m_selection.append(c.rec);
    }
    // Stored orders 0, 3 and 1 give a selection of 1 then 3 and a count of 2. Records with equal
    // orders stay in list order, as the sort is stable.
    std::stable_sort(m_selection.begin(), m_selection.end(),
        [](const STCHILDWND_POSINF &a, const STCHILDWND_POSINF &b) { return a.iOrder < b.iOrder; });
    count = int(m_selection.size());
    return count > 0 ? 1 : 0;
}

int TWndInfMgr::SearchChildWndInf(const QString &code, int reserved)
{
    Q_UNUSED(reserved);
    m_selection.clear();
    if (!m_init || code.isEmpty())
        return 0;
    if (!m_childrenLoaded && ReadChildWndInf() != 1)
        return 0;
    for (const Child &c : std::as_const(m_children)) {
        if (c.rec.cSyoriCd == code) {
            // One match is enough: ReadChildWndInf and SetChildWndInf both replace a record of the
            // same code, so a code occurs once in m_children.
            m_selection.append(c.rec);
            return 1;
        }
    }
    return 0;
}

int TWndInfMgr::GetChildWndInf(STCHILDWND_POSINF *recs, int count)
{
    // A count above the selection copies nothing and leaves recs as it was, instead of filling it
    // in part. The caller's array must have room for count records.
    if (!recs || count <= 0 || count > m_selection.size())
        return 0;
    for (int i = 0; i < count; ++i)
        recs[i] = m_selection.at(i);
    return 1;
}

int TWndInfMgr::GetChildWndInf(QList<STCHILDWND_POSINF> &recs, int count)
{
    if (count <= 0 || count > m_selection.size())
        return 0;
    recs = m_selection.mid(0, count);
    return 1;
}

int TWndInfMgr::SetChildWndInf(const STCHILDWND_POSINF &rec)
{
    if (!m_init || !isValidCode(rec.cSyoriCd))
        return 0;
    // Loaded before the change, because a later load would clear m_children and lose this record.
    if (!m_childrenLoaded && ReadChildWndInf() != 1)
        return 0;
    Child c;
    c.rec = rec;
    c.rec.iReserve = 0;
    // The same ranges that childFromJson applies on reading: state 5 becomes 2, order -4 becomes 0
    // and any non-zero active mark becomes 1.
    c.rec.iWndState = qint16(std::clamp(int(rec.iWndState), 0, 2));
    c.rec.iOrder = qint16(std::max(0, int(rec.iOrder)));
    c.rec.iActive = rec.iActive ? 1 : 0;
    // This mark is what lets the order and active mark survive WriteChildWndInf; records from the
    // file do not have it.
    c.setThisSession = true;
    auto it = std::find_if(
        m_children.begin(), m_children.end(), [&](const Child &o) { return o.rec.cSyoriCd == rec.cSyoriCd; });
    if (it != m_children.end())
        *it = c;
    else
        m_children.append(c);
    return 1;
}

bool TWndInfMgr::CheckRestorSaveWnd(const QString &code) const
{
    // Tests the form of the code only, by the rule SetChildWndInf uses; whether a record is stored
    // plays no part.
    return isValidCode(code);
}
