/*
 * Reads one product and its set components into a flat block of texts. DoProc takes the key from
 * slot 0, empties the block, copies the product row behind the key, then uses the product's EDP
 * number to fetch the component lines. Both queries run inside one read snapshot, and the line
 * count is written last.
 */
#include "platform/bizobj/TqcomShhn.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

void TqcomShhn::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    Q_UNUSED(lRow);
    Q_UNUSED(lField);
    sError.clear();
    RetVal = 0;
    while (struc.size() < kSlotCount)
        struc.append(QString());
    if (lCtrl == 6 || (lCtrl == 0 && lSubCtrl != 0))
        return;
    if (lCtrl != 0) {
        sError = QStringLiteral("[INTERNAL]DOPROC");
        RetVal = -1;
        return;
    }
    // "[=A001]" gives A001. A key of another shape gives an empty code, which ends below as
    // product not found.
    static const QRegularExpression pattern(QStringLiteral("^\\[=(.*)\\]$"));
    const QRegularExpressionMatch m = pattern.match(struc.at(0).trimmed());
    const QString code = m.hasMatch() ? m.captured(1).trimmed() : QString();
    // Saved untrimmed before the block is emptied, so the caller gets its key back even when the
    // read fails.
    const QString key = struc.at(0);
    for (QString &s : struc)
        s = QString();
    struc[0] = key;

    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid()) {
        sError = error;
        RetVal = -1;
        return;
    }
    // The product and its set components as one saved version.
    DbTransaction snapshot(db, DbTransaction::ReadSnapshot);
    if (!snapshot.isActive()) {
        sError = snapshot.errorText();
        RetVal = -1;
        return;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM Shhn WHERE cShhnCd = ?"));
    q.addBindValue(code);
    if (!q.exec()) {
        sError = dberror::sqlExcept(q);
        RetVal = -1;
        return;
    }
    if (code.isEmpty() || !q.next()) {
        sError = QStringLiteral("0-0-Z000N_READ_EOF");
        RetVal = -1;
        return;
    }
    const QSqlRecord rec = q.record();
    // At most 105 columns fill slots 1 to 105, which keeps them off the count in slot 106.
    const int columns = qMin(rec.count(), kCountSlot - 1);
    for (int i = 0; i < columns; ++i)
        struc[1 + i] = dbvalue::toText(q.value(i));
    const qint64 edp = q.value(rec.indexOf(QStringLiteral("iShhnEDPNo"))).toLongLong();
    q.finish();

    QSqlQuery c(db);
    // The column order is the slot order within a line. The left joins keep a component whose
    // product or warehouse row is gone.
    c.prepare(QStringLiteral(
        "SELECT k.iKsiNo, s.cShhnCd, k.iKsiShhnEDPNo, k.cShhnNm, k.cKikk, k.cColor, k.cSize, k.iHakoSu, "
        "k.cTni, "
        "k.iHnbIriSu, k.iKsnshkCd, k.mKsnshkAtai1, k.mKsnshkAtai2, k.mKsnshkAtai3, k.mSry, k.mTnk, "
        "w.cSoukoCd, "
        "k.cKsiFChr1, k.cKsiFChr2, k.cKsiFChr3, k.cKsiFChr4, k.cKsiTsk01, k.cKsiTsk02, k.cKsiTsk03, "
        "k.cKsiTsk04, "
        "k.cKsiTsk05, k.cKsiTsk06, k.cKsiTsk07, k.cKsiTsk08 "
        "FROM ShhnKsi k LEFT JOIN Shhn s ON s.iShhnEDPNo = k.iKsiShhnEDPNo "
        "LEFT JOIN Souko w ON w.iSoukoEDPNo = k.iSoukoEDPNo WHERE k.iShhnEDPNo = ? ORDER BY k.iKsiNo"));
    c.addBindValue(edp);
    if (!c.exec()) {
        sError = dberror::sqlExcept(c);
        RetVal = -1;
        return;
    }
    int count = 0;
    while (c.next() && count < kMaxLines) {
        // The second component (count 1) starts at 109 + 31 = 140. Slots 29 and 30 of each line
        // stay empty.
        const int base = kHeadCount + count * kLineItems;
        for (int i = 0; i < 29; ++i)
            struc[base + i] = dbvalue::toText(c.value(i));
        ++count;
    }
    c.finish();
    if (!snapshot.commit()) {
        sError = snapshot.errorText();
        RetVal = -1;
        return;
    }
    // Reached only after the commit, so a failed read leaves this slot empty, while a product
    // without components gets "0".
    struc[kCountSlot] = QString::number(count);
}
