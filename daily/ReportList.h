#pragma once
// The forms offered for a function's designated form style: the reports of
// the report classes that RptRelParam relates to any of the functions, shown
// ones only (iHyj 1), in class and display order.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace reportlist
{
// ids: the report numbers (iReportID) as texts; names beside them. False with
// "[SQLEXCEPT]" and the engine's text when the list cannot be read.
[[nodiscard]] bool Read(const QSqlDatabase &db, const QStringList &functions, QStringList &ids,
    QStringList &names, QString &error);
} // namespace reportlist
