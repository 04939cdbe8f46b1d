#include "daily/SlipPrnRead.h"

#include "base/Cp932.h"
#include "platform/db/TqcomGeneralHelper.h"

#include <exception>

namespace slipprn
{

bool CursorRead(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &sql, const QStringList &columns,
    QStringList &row, QString &errText, const QVariantList &values)
{
    if (sql.trimmed().isEmpty()) {
        csr.reset();
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    try {
        if (!csr) {
            csr = std::make_unique<TqcomGeneralHelper>();
            QStringList cols = columns;
            if (csr->DoProcAlter(sql, 0, 6, &cols, long(cols.size()), values, errText) == -1) {
                csr.reset();
                return false;
            }
        }
        row = QStringList(columns.size(), QString());
        if (csr->DoProcAlter(sql, 0, 132, &row, long(row.size()), values, errText) == -1) {
            csr.reset();
            return false;
        }
    } catch (const std::exception &e) {
        csr.reset();
        errText = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

bool ReadPrintJknList(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &function, QString &name,
    QString &errText, bool close)
{
    if (close) {
        csr.reset();
        return true;
    }
    const QString table = QStringLiteral("PrintJkn");
    if (!csr) {
        csr = std::make_unique<TqcomGeneralHelper>();
        QStringList d = { QStringLiteral("cDispID = ?") };
        QStringList o = { QStringLiteral("iOmomi desc") };
        QStringList c = { QStringLiteral("cJknNm") };
        if (csr->DoProcAlter(table, 0, 0, &d, 1, QVariantList { function }, errText) == -1
            || csr->DoProcAlter(table, 0, 2, &o, 1, errText) == -1
            || csr->DoProcAlter(table, 0, 6, &c, 1, errText) == -1) {
            csr.reset();
            return false;
        }
    }
    QStringList r(1, QString());
    if (csr->DoProcAlter(table, 0, 4, &r, 1, errText) == -1) {
        csr.reset();
        return false;
    }
    name = r.at(0);
    return true;
}

QString ReadLastPrintJkn(const QString &function, QString &errText)
{
    // A cursor of its own: the name list's cursor is never read from here.
    TqcomGeneralHelper g;
    const QString table = QStringLiteral("PrintJkn");
    QStringList d = { QStringLiteral("cDispID = ?"),
        QStringLiteral("dLstUpdDay = (select Max(dLstUpdDay) from PrintJkn where ( cDispID = ?))") };
    QStringList c = { QStringLiteral("cJknNm") };
    if (g.DoProcAlter(table, 0, 0, &d, 2, QVariantList { function, function }, errText) == -1
        || g.DoProcAlter(table, 0, 6, &c, 1, errText) == -1)
        return QString();
    QStringList r(1, QString());
    if (g.DoProcAlter(table, 0, 3, &r, 1, errText) == -1)
        return QString();
    return cp932::cut(r.at(0), 50);
}

} // namespace slipprn
