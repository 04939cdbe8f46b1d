/*
 * Turns a set of function codes into one query and fills two parallel lists with its rows, both
 * emptied first so that a failed query leaves no old entries beside the error text.
 */
#include "daily/ReportList.h"

#include "platform/db/DbQuery.h"

#include <QSqlError>
#include <QSqlQuery>

namespace reportlist
{

bool Read(const QSqlDatabase &db, const QStringList &functions, QStringList &ids, QStringList &names,
    QString &error)
{
    ids.clear();
    names.clear();
    // IN () without a value is not valid SQL, so no functions gives an empty result and no error.
    if (functions.isEmpty())
        return true;
    // One bound mark per function: three codes give "?, ?, ?", with the values in the same order.
    QStringList marks;
    QVariantList values;
    for (const QString &f : functions) {
        marks << QStringLiteral("?");
        values << f;
    }
    QSqlQuery q(db);
    if (!dbquery::run(q,
            QStringLiteral("SELECT iReportID, cReportNm FROM ReportParam WHERE cReportCNm IN"
                           " (SELECT cReportCNm FROM RptRelParam WHERE cSyoriCd IN (")
                + marks.join(QStringLiteral(", "))
                + QStringLiteral(")) AND iHyj = 1 ORDER BY cReportCNm, iDispOrder, iReportID"),
            values)) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    while (q.next()) {
        ids << q.value(0).toString();
        names << q.value(1).toString().trimmed();
    }
    return true;
}

} // namespace reportlist
