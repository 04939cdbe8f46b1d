#pragma once
// Reads the slip printings share: a print cursor over a FROM text, and the
// saved print-condition names of a function. Values are always bound.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TqcomGeneralHelper;

namespace slipprn
{

// One cursor read: opens the cursor with its columns on the first call,
// then reads the next row of the FROM text (sub-control 132). False with
// the error text ("0-0-Z000N_READ_EOF" after the last row); the cursor is
// then closed.
bool CursorRead(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &sql, const QStringList &columns,
    QStringList &row, QString &errText, const QVariantList &values = {});

// The names of the function's saved print conditions, higher weight first:
// one per call on the cursor csr; close rewinds it.
bool ReadPrintJknList(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &function, QString &name,
    QString &errText, bool close);
// The name of the condition saved last (empty: none, or errText says why).
QString ReadLastPrintJkn(const QString &function, QString &errText);

} // namespace slipprn
