/*
 * Reads and writes one user's settings under one settings number, with each setting slot as its
 * own database row. DoProc first sorts out the calls that need no work, then parses both keys and
 * gets the connection, and from there either reads or goes on to check and save. A save runs the
 * same checks as the check pass before it opens its transaction, so it does not depend on an
 * earlier check call.
 */
#include "platform/bizobj/TqcomUserKinouStt.h"

#include "platform/db/DbError.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "base/Cp932.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

constexpr int kMaxBytes = 255;

bool keyOf(const QString &text, int *value)
{
    // At most nine digits are accepted, so toInt cannot overflow: "[=999999999]" passes, while a
    // tenth digit makes the key invalid.
    static const QRegularExpression pattern(QStringLiteral("^\\[=(-?\\d{1,9})\\]$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    *value = m.captured(1).toInt();
    return true;
}

} // namespace

void TqcomUserKinouStt::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    Q_UNUSED(lRow);
    Q_UNUSED(lField);
    sError.clear();
    RetVal = 0;
    // A short list is filled up with null texts, which a save treats as slots to remove.
    while (struc.size() < kSlotCount)
        struc.append(QString());
    // Returns success before the keys are parsed, so these calls work with empty key slots.
    if (lCtrl == 6 || (lCtrl == 0 && lSubCtrl != 0))
        return;
    int user = 0;
    int number = 0;
    if (!keyOf(struc.at(0), &user) || !keyOf(struc.at(1), &number)) {
        sError = QStringLiteral("0-0-Z000E_KEY_INVALID");
        RetVal = -1;
        return;
    }
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid()) {
        sError = error;
        RetVal = -1;
        return;
    }
    if (lCtrl == 0) {
        // Old values are cleared first; a slot without a row then stays null.
        for (int i = 2; i < kSlotCount; ++i)
            struc[i] = QString();
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT iSlotNo, cSttAtai FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ?"));
        q.addBindValue(user);
        q.addBindValue(number);
        if (!q.exec()) {
            sError = dberror::sqlExcept(q);
            RetVal = -1;
            return;
        }
        while (q.next()) {
            const int slot = q.value(0).toInt();
            // Keeps a stored slot number from overwriting the keys in slots 0 and 1 or reaching
            // past the list.
            if (slot >= 2 && slot < kSlotCount)
                struc[slot] = q.value(1).toString();
        }
        return;
    }
    if (lCtrl != 3 && lCtrl != 4) {
        sError = QStringLiteral("[INTERNAL]DOPROC");
        RetVal = -1;
        return;
    }
    QStringList errors;
    // Collects the errors of all slots instead of stopping at the first. Slot 2 is reported as 3.
    for (int i = 2; i < kSlotCount; ++i) {
        if (!cp932::isStorable(struc.at(i)))
            errors.append(QStringLiteral("0-%1-Z000E_CHAR_INVALID").arg(i + 1));
        else if (cp932::byteLength(struc.at(i)) > kMaxBytes)
            errors.append(QStringLiteral("0-%1-Z000E_LENGTH_OVER").arg(i + 1));
    }
    if (!errors.isEmpty()) {
        sError = errors.join(QLatin1Char(';'));
        RetVal = -1;
        return;
    }
    // The check pass ends here, before anything is written.
    if (lSubCtrl & 128)
        return;
    DbTransaction tx(db);
    if (!tx.isActive()) {
        sError = tx.errorText();
        RetVal = -1;
        return;
    }
    QSqlQuery del(db);
    del.prepare(
        QStringLiteral("DELETE FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ? AND iSlotNo = ?"));
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral(
        "INSERT INTO UserKinouStt (iUserCd, iKinouSttNo, iSlotNo, cSttAtai) VALUES (?, ?, ?, ?)"));
    // Deleting before inserting replaces an existing row without creating a second one.
    for (int i = 2; i < kSlotCount; ++i) {
        del.bindValue(0, user);
        del.bindValue(1, number);
        del.bindValue(2, i);
        if (!del.exec()) {
            sError = dberror::sqlExcept(del);
            RetVal = -1;
            return;
        }
        // Tests for null, not for empty: an empty but non-null text goes on to the insert.
        if (struc.at(i).isNull())
            continue;
        ins.bindValue(0, user);
        ins.bindValue(1, number);
        ins.bindValue(2, i);
        ins.bindValue(3, struc.at(i));
        if (!ins.exec()) {
            sError = dberror::sqlExcept(ins);
            RetVal = -1;
            return;
        }
    }
    // Reached only when every slot's statements have succeeded.
    if (!tx.commit()) {
        sError = tx.errorText();
        RetVal = -1;
    }
}
