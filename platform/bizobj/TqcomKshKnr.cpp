/*
 * Moves one company row between the table KshKnr and a flat block of texts, in which slot i
 * belongs to kColumns[i]. DoProc picks the action from the control pair. Changing a row takes
 * three calls in order: 0 / 0 keeps the key in m_dbName, 0 / 3 reads the row and sets m_read, and
 * 4 / 0 stores the block. Adding a company needs no key and goes to Add, which works in its own
 * transaction on the management database.
 */
#include "platform/bizobj/TqcomKshKnr.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// Columns in block order (the in-use flag is a number column).
const char *const kColumns[TqcomKshKnr::kSlotCount] = { "iKshKnrCd", "cDataNm", "cDbNm", "cFldNm",
    "dLstBackUpDay", "dLstAutoBackUpDay", "cLstAutoBackUpSaki", "iShyChuKb", "cShyChuUserNm",
    "cShyChuSyoriNm", "cBikou", "iLstBkupShhnKns", "iLstBkupTkskKns", "iLstBkupHssskKns", "iLstBkupShrskKns",
    "iLstBkupMtsmrKns", "iLstBkupJchKns", "iLstBkupUrgKns", "iLstBkupNyknKns", "iLstBkupHtchKns",
    "iLstBkupShirKns", "iLstBkupShharKns", "iLstBkupZaikoFrkKns", "iLstBkupKmttKns", "cLstBkupSrvrPass" };

// Takes the name out of the key text: "[='abc']" gives "abc", with blanks around the whole text
// ignored. An empty name, one over 128 characters or one containing a quote does not match.
bool keyOf(const QString &text, QString *name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\[='([^']{1,128})'\\]$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    *name = m.captured(1);
    return true;
}

// A block date-time ("yyyymmdd hh:nn:ss.zzz") as bound value; empty stays null.
QVariant dateTimeValue(const QString &text, bool *ok)
{
    *ok = true;
    // An empty text is valid and leaves ok true, so emptying the slot writes NULL to the column.
    if (text.trimmed().isEmpty())
        return QVariant();
    // The whole pattern is required; a text that stops at the seconds is refused.
    const QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyyMMdd HH:mm:ss.zzz"));
    if (!dt.isValid()) {
        *ok = false;
        return QVariant();
    }
    return dbvalue::storedDateTime(dt);
}

} // namespace

// The order of the branches matters. Those that need no key and no current connection come first;
// whatever gets past them must have a key and a valid database before its control is looked at.
void TqcomKshKnr::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    Q_UNUSED(lRow);
    Q_UNUSED(lField);
    sError.clear();
    RetVal = 0;
    // Later code indexes slots 0 to 24 directly, so a shorter list is filled up first.
    while (struc.size() < kSlotCount)
        struc.append(QString());
    auto fail = [&](const QString &code) {
        sError = code;
        RetVal = -1;
    };
    if (lCtrl == 6) {
        m_read = false;
        return;
    }
    // Dropping m_read keeps the blank block from being stored over the row read before; 4 / 0 is
    // refused until the next read.
    if (lCtrl == 1 && lSubCtrl == 273) {
        m_read = false;
        for (QString &v : struc)
            v.clear();
        return;
    }
    if (lCtrl == 3 && lSubCtrl == 0)
        return Add(struc, sError, RetVal);
    // Checks the form of the key only; whether the company exists shows at 0 / 3. The read mark
    // falls because the block no longer belongs to the row addressed.
    if (lCtrl == 0 && lSubCtrl == 0) {
        m_read = false;
        if (!keyOf(struc.at(DbNm), &m_dbName))
            fail(QStringLiteral("0-0-Z000E_KEY_INVALID"));
        return;
    }
    if (m_dbName.isEmpty())
        return fail(QStringLiteral("0-0-Z000E_KEY_INVALID"));
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return fail(error);

    if (lCtrl == 0 && lSubCtrl == 3) {
        QStringList cols;
        for (const char *c : kColumns)
            cols << QString::fromLatin1(c);
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("SELECT %1 FROM KshKnr WHERE cDbNm = ?").arg(cols.join(QStringLiteral(", "))));
        q.addBindValue(m_dbName);
        if (!q.exec())
            return fail(dberror::sqlExcept(q));
        if (!q.next())
            return fail(QStringLiteral("0-0-Z000N_READ_EOF"));
        // Slot 2 now holds the plain name instead of the key text, so the key has to be written
        // back into it before another 0 / 0.
        for (int i = 0; i < kSlotCount; ++i)
            struc[i] = dbvalue::toText(q.value(i));
        m_read = true;
        return;
    }
    if (lCtrl == 4 && lSubCtrl == 0) {
        if (!m_read)
            return fail(QStringLiteral("0-0-Z000E_KEY_INVALID"));
        QStringList sets;
        QVariantList values;
        // Leaves out slot 0, the code, and slot 2, the name used in the WHERE clause, so a store
        // cannot renumber or rename a company. That makes 23 assignments.
        for (int i = 1; i < kSlotCount; ++i) {
            if (i == DbNm)
                continue;
            sets << QStringLiteral("%1 = ?").arg(QString::fromLatin1(kColumns[i]));
            const QString &v = struc.at(i);
            if (i == LstBackUpDay || i == LstAutoBackUpDay) {
                bool ok = false;
                values << dateTimeValue(v, &ok);
                // The code names the slot counted from 1: a bad date in slot 4 gives
                // "0-5-Z000E_VALUE_INVALID".
                if (!ok)
                    return fail(QStringLiteral("0-%1-Z000E_VALUE_INVALID").arg(i + 1));
            } else if (kColumns[i][0] == 'i') {
                bool ok = false;
                const int n = v.trimmed().isEmpty() ? 0 : v.trimmed().toInt(&ok);
                if (!v.trimmed().isEmpty() && !ok)
                    return fail(QStringLiteral("0-%1-Z000E_VALUE_INVALID").arg(i + 1));
                values << n;
            } else {
                // Text columns are NOT NULL: an empty slot is the empty text.
                values << (v.isNull() ? QStringLiteral("") : v);
            }
        }
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("UPDATE KshKnr SET %1 WHERE cDbNm = ?").arg(sets.join(QStringLiteral(", "))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        // Placeholders are filled by position, so the name goes last, after the 23 column values.
        q.addBindValue(m_dbName);
        if (!q.exec())
            return fail(dberror::sqlExcept(q));
        // No row affected means that the company went away after it was read.
        if (q.numRowsAffected() != 1)
            return fail(QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
        return;
    }
    fail(QStringLiteral("[INTERNAL]DOPROC"));
}

// Walks up while the codes follow on from 1 and stops at the first gap: 0, 1, 2, 4 gives 3, and an
// empty list gives 1. The list must be ascending. Repeated codes and those below 1 are passed
// over. With codes 1 and 2 taken and a maxCode of 2, the result is 0.
qint64 TqcomKshKnr::FirstFreeCode(const QList<qint64> &sortedCodes, qint64 maxCode)
{
    qint64 last = 0;
    for (const qint64 code : sortedCodes) {
        if (code <= last)
            continue; // 0, the row that is no company
        if (code != last + 1)
            break;
        last = code;
    }
    return last < maxCode ? last + 1 : 0;
}

void TqcomKshKnr::Add(QStringList &struc, QString &sError, long &RetVal)
{
    auto fail = [&](const QString &code) {
        sError = code;
        RetVal = -1;
    };
    TDbRegistry &registry = TDbRegistry::instance();
    QString error;
    QSqlDatabase db = registry.open(registry.manageDbName(), &error);
    if (!db.isValid())
        return fail(error);
    // The transaction begins before the table is locked, and the lock comes before the codes are
    // read; otherwise two programs could both find the same code free. A failure below returns
    // before the commit.
    DbTransaction tx(db);
    if (!tx.isActive())
        return fail(tx.errorText());
    // Two programs registering at once must not take the same code.
    if (!DbBackend::of(db).lockTable(db, QStringLiteral("KshKnr"), &error))
        return fail(error);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iKshKnrCd, cDbNm FROM KshKnr ORDER BY iKshKnrCd"));
    if (!q.exec())
        return fail(dberror::sqlExcept(q));
    QList<qint64> codes;
    while (q.next()) {
        // Names differing only in case count as the same company, so "ABC" is refused when "abc"
        // is registered.
        if (q.value(1).toString().compare(struc.at(DbNm).trimmed(), Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("0-2-Z000E_KEY_DUPLICATE"));
        codes << q.value(0).toLongLong();
    }
    // Ends the SELECT before the same connection goes on to insert and commit.
    q.finish();
    const qint64 code = FirstFreeCode(codes);
    if (code == 0)
        return fail(QStringLiteral("0-0-Z000E_CODE_FULL"));
    // Replaces whatever the caller had in slot 0, before the loop below turns it into the column
    // value.
    struc[Cd] = QString::number(code);
    QStringList cols;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < kSlotCount; ++i) {
        const QString &v = struc.at(i);
        if (i == LstBackUpDay || i == LstAutoBackUpDay) {
            bool ok = false;
            const QVariant d = dateTimeValue(v, &ok);
            if (!ok)
                return fail(QStringLiteral("0-%1-Z000E_VALUE_INVALID").arg(i + 1));
            values << d;
        } else if (kColumns[i][0] == 'i') {
            bool ok = false;
            const qint64 n = v.trimmed().isEmpty() ? 0 : v.trimmed().toLongLong(&ok);
            if (!v.trimmed().isEmpty() && !ok)
                return fail(QStringLiteral("0-%1-Z000E_VALUE_INVALID").arg(i + 1));
            values << n;
        } else {
            values << (v.isNull() ? QStringLiteral("") : v);
        }
        cols << QString::fromLatin1(kColumns[i]);
        marks << QStringLiteral("?");
    }
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO KshKnr (%1) VALUES (%2)")
                    .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariant &v : values)
        ins.addBindValue(v);
    if (!ins.exec())
        return fail(dberror::sqlExcept(ins));
    if (!tx.commit())
        return fail(tx.errorText());
}
