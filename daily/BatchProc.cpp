#include "daily/BatchProc.h"

#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TProcHpr.h"

bool TBatchProc::Init(QString &error)
{
    return batchproc::CurrentDb(m_db, error) && TProcHpr().GetLoginUser(m_userCode, m_userName, error);
}

int TBatchProc::GetSgyCd(long item, long value) const
{
    TDBCommon *common = TDBCommon::Instance();
    return common ? common->GetSgyCd(item, value) : -1;
}

namespace batchproc
{

bool CurrentDb(QSqlDatabase &db, QString &error)
{
    QString e;
    db = TDbRegistry::instance().current(&e);
    if (!db.isValid()) {
        error = QStringLiteral("[SQLEXCEPT]") + e;
        return false;
    }
    return true;
}

namespace
{
void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
}
} // namespace

bool CountRows(
    const QSqlDatabase &db, const QString &tail, const QVariantList &values, int &count, QString &error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM ") + tail);
    bindAll(q, values);
    if (!q.exec() || !q.next()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    count = q.value(0).toInt();
    return true;
}

bool ReadRows(const QSqlDatabase &db, QSqlQuery &q, const QString &select, const QString &tail,
    const QString &order, const QVariantList &values, const TVRange &r, QString &error)
{
    dbquery::readForward(q);
    q.prepare(QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + tail + order
        + SqlDialect::forConnection(db).limitClause(r.readCount, r.readFirst));
    bindAll(q, values);
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

} // namespace batchproc
