/*
 * Reads the one JshInfo row of the current company database into a StCMP through tables that pair
 * column names with members, then completes it from KshKnr in the management database. GetCmpData
 * and GetKshKnrCd load on first use and afterwards answer from the kept copy, until ReLoad is
 * called again or Release empties the instance. ReLoad fills a local record and keeps it only at
 * the end, so after a failed read the record stays empty and the next getter tries again.
 */
#include "platform/managers/TCmpMgr.h"

#include "platform/db/DbError.h"

#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <new>

namespace
{

// Held only by Instance and Release; the record and its loaded flag are used outside the lock.
QMutex g_mutex;
std::unique_ptr<TCmpMgr> g_instance;

// clang-format off
struct IntColumn { const char *name; int StCMP::*field; };
// A StCMP member is filled only if it has an entry in one of these tables. A column without an
// entry is skipped, and an entry whose column the database lacks leaves the member at its initial
// value.
const IntColumn kIntColumns[] = {
    {"iKaishaKbn", &StCMP::iKaishaKbn}, {"iShmDay", &StCMP::iShmDay}, {"iDayHyjKb", &StCMP::iDayHyjKb},
    {"iWarekiFlg", &StCMP::iWarekiFlg}, {"iHnbHsSyr", &StCMP::iHnbHsSyr}, {"iTnkHsShr", &StCMP::iTnkHsShr},
    {"iSryHsShr", &StCMP::iSryHsShr}, {"iTaxHsShr", &StCMP::iTaxHsShr}, {"iTnkZeroDecKb", &StCMP::iTnkZeroDecKb},
    {"iSryZeroDecKb", &StCMP::iSryZeroDecKb}, {"iHnbTaxKsnHsShr", &StCMP::iHnbTaxKsnHsShr},
    {"iShrTaxKsnHsShr", &StCMP::iShrTaxKsnHsShr}, {"iMainHnbKeitai", &StCMP::iMainHnbKeitai},
    {"iMainShirKeitai", &StCMP::iMainShirKeitai}, {"iHnbKnrUm", &StCMP::iHnbKnrUm}, {"iShirKnrUm", &StCMP::iShirKnrUm},
    {"iItkHnbUm", &StCMP::iItkHnbUm}, {"iTaxHskCd", &StCMP::iTaxHskCd}, {"iBmnKaisouSu", &StCMP::iBmnKaisouSu},
    {"iBmnHyjKb", &StCMP::iBmnHyjKb}, {"iDMenuTab1", &StCMP::iDMenuTab1}, {"iDMenuTab2", &StCMP::iDMenuTab2},
    {"iDMenuTab3", &StCMP::iDMenuTab3}, {"iTitleKmkUm1", &StCMP::iTitleKmkUm1}, {"iTitleKmkUm2", &StCMP::iTitleKmkUm2},
    {"iTitleKmkUm3", &StCMP::iTitleKmkUm3}, {"iDnpyNoSaiShyKb", &StCMP::iDnpyNoSaiShyKb},
    {"iKznDnpyNoKb", &StCMP::iKznDnpyNoKb}, {"iNyknKkninKb", &StCMP::iNyknKkninKb}, {"iKshkmKb", &StCMP::iKshkmKb},
    {"iSubTtlKb", &StCMP::iSubTtlKb}, {"iSubTtlKb1Um", &StCMP::iSubTtlKb1Um}, {"iHkkKbn", &StCMP::iHkkKbn},
    {"iDnpyKbn", &StCMP::iDnpyKbn}, {"iHssZumiMarkKb", &StCMP::iHssZumiMarkKb},
    {"iJshInfoNInt1", &StCMP::iJshInfoNInt1}, {"iJshInfoNInt2", &StCMP::iJshInfoNInt2},
    {"iJshInfoNInt3", &StCMP::iJshInfoNInt3}, {"iJshInfoNInt4", &StCMP::iJshInfoNInt4},
    {"iJshInfoNInt5", &StCMP::iJshInfoNInt5}, {"iJshInfoNInt6", &StCMP::iJshInfoNInt6},
};
struct TextColumn { const char *name; QString StCMP::*field; };
const TextColumn kTextColumns[] = {
    {"cKshNm1Jo", &StCMP::cKshNm1Jo}, {"cKshNm1Ge", &StCMP::cKshNm1Ge}, {"cKshNm2Jo", &StCMP::cKshNm2Jo},
    {"cKshNm2Ge", &StCMP::cKshNm2Ge}, {"cPostNo", &StCMP::cPostNo}, {"cAddress1", &StCMP::cAddress1},
    {"cAddress2", &StCMP::cAddress2}, {"cTelNo", &StCMP::cTelNo}, {"cFaxNo", &StCMP::cFaxNo},
    {"cDhyshNm", &StCMP::cDhyshNm}, {"cJshInfoNChr1", &StCMP::cJshInfoNChr1}, {"cJshInfoNChr2", &StCMP::cJshInfoNChr2},
    {"cJshInfoNChr3", &StCMP::cJshInfoNChr3}, {"cJshInfoNChr4", &StCMP::cJshInfoNChr4},
    {"cJshInfoNChr5", &StCMP::cJshInfoNChr5}, {"cJshInfoNChr6", &StCMP::cJshInfoNChr6},
    {"cJshInfoNChr7", &StCMP::cJshInfoNChr7}, {"cJshInfoNChr8", &StCMP::cJshInfoNChr8},
};
// Kept apart from the numbers above because the value goes to _CDecimal as text, with no
// conversion to double in this code.
struct MoneyColumn { const char *name; _CDecimal StCMP::*field; };
const MoneyColumn kMoneyColumns[] = {
    {"mJshInfoNMny1", &StCMP::mJshInfoNMny1}, {"mJshInfoNMny2", &StCMP::mJshInfoNMny2},
};
// clang-format on

template <typename Table, typename Assign>
bool assignColumn(const Table &table, const QString &column, Assign assign)
{
    // The caller's lambda gets the member pointer and converts the value to that member's type;
    // the first matching name ends the search.
    for (const auto &c : table) {
        if (column.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0) {
            assign(c.field);
            return true;
        }
    }
    return false;
}

} // namespace

TCmpMgr *TCmpMgr::Instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_instance)
        g_instance.reset(new TCmpMgr);
    return g_instance.get();
}

void TCmpMgr::Release()
{
    QMutexLocker lock(&g_mutex);
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (g_instance) {
        // The unique_ptr goes on owning the same storage. The new object is not loaded, so the
        // next getter reads the company of the login that is current by then.
        g_instance->~TCmpMgr();
        new (g_instance.get()) TCmpMgr();
    }
}

bool TCmpMgr::ReLoad()
{
    // Cleared before anything can fail, so an early return never leaves the data of the previous
    // company behind.
    m_rec = StCMP();
    m_loaded = false;
    m_error.clear();
    TDbRegistry &registry = TDbRegistry::instance();
    QSqlDatabase db = registry.current(&m_error);
    if (!db.isValid())
        return false;

    StCMP rec;
    // The login's database name is the search key for KshKnr below, and it stays in the record
    // when no entry is found.
    rec.cDbNm = registry.login().database;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM JshInfo"))) {
            m_error = dberror::sqlExcept(q);
            return false;
        }
        // An empty JshInfo is a failure, unlike a missing KshKnr entry.
        if (!q.next()) {
            m_error = QStringLiteral("[INTERNAL]自社情報がありません");
            return false;
        }
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QString name = r.fieldName(i);
            const QVariant v = q.value(i);
            // A NULL column becomes 0 here and an empty text in the next table.
            if (assignColumn(kIntColumns, name, [&](int StCMP::*f) { rec.*f = v.toInt(); }))
                continue;
            if (assignColumn(kTextColumns, name, [&](QString StCMP::*f) { rec.*f = v.toString(); }))
                continue;
            // The answer only says whether a field took the column; the others have none.
            assignColumn(
                kMoneyColumns, name, [&](_CDecimal StCMP::*f) { rec.*f = _CDecimal(dbvalue::toText(v)); });
        }
    }

    // The company entry; a database without one (maintenance) keeps -1.
    QString error;
    // The error text goes to a local and is dropped: the load still succeeds when the management
    // database cannot be opened.
    QSqlDatabase manage = registry.open(registry.manageDbName(), &error);
    if (manage.isValid()) {
        QSqlQuery q(manage);
        q.prepare(
            QStringLiteral("SELECT iKshKnrCd, cDataNm, cDbNm FROM KshKnr WHERE lower(cDbNm) = lower(?)"));
        // Names match without regard to case, and the spelling of KshKnr then replaces that of the
        // login: a login to "sales01" with an entry "SALES01" ends with "SALES01" in cDbNm.
        q.addBindValue(rec.cDbNm);
        if (q.exec() && q.next()) {
            rec.iKshKnrCd = q.value(0).toInt();
            rec.cDataNm = q.value(1).toString();
            rec.cDbNm = q.value(2).toString();
        }
    }
    m_rec = rec;
    m_loaded = true;
    return true;
}

int TCmpMgr::GetCmpData(StCMP &rec)
{
    // On failure the caller's record is left untouched.
    if (!m_loaded && !ReLoad())
        return -1;
    rec = m_rec;
    return 0;
}

int TCmpMgr::GetKshKnrCd()
{
    // The answer -1 stands for a failed read as well as for a company without an entry; GetCmpData
    // tells the two apart.
    if (!m_loaded && !ReLoad())
        return -1;
    return m_rec.iKshKnrCd;
}
