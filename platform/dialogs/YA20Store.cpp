/*
 * Keeps preset slips in the database as one header row in OkmrDnpy plus a row in OkmrDnpyMs for
 * each non-empty slot. load, save and remove open a Work, which begins a transaction on the
 * current connection, and pass their statements to exec on that same connection; list and
 * nextNumber are single queries through mgrquery. Failures come back as false with a text in
 * *error, and a return before commit leaves the transaction to be rolled back with the Work.
 */
#include "platform/dialogs/YA20Store.h"

#include "base/Cp932.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/MgrQuery.h"

#include <QDateTime>
#include <memory>
#include <QSqlError>
#include <QSqlQuery>

namespace ya20
{
namespace
{

// Values are bound by position, so their order must follow the question marks in the SQL. A caller
// that needs rows passes out and receives the executed query, still before its first row; the
// others pass nullptr.
bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values, QSqlQuery *out, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = mgrquery::sqlError(q);
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = mgrquery::sqlError(q);
        return false;
    }
    if (out)
        *out = std::move(q);
    return true;
}

// The company connection with a transaction begun on it (rolled back unless committed).
struct Work {
    QSqlDatabase db;
    // Declared after db and so destroyed before it: a rollback runs while the connection handle
    // still exists.
    std::unique_ptr<DbTransaction> tr;

    bool begin(QString *error)
    {
        QString e;
        db = TDbRegistry::instance().current(&e);
        if (!db.isValid()) {
            *error = e;
            return false;
        }
        tr = std::make_unique<DbTransaction>(db);
        if (!tr->isActive()) {
            *error = tr->errorText();
            return false;
        }
        return true;
    }
    // Needs a begin that returned true, since tr is null until then.
    bool commit(QString *error)
    {
        if (tr->commit())
            return true;
        *error = tr->errorText();
        return false;
    }
};

} // namespace

// Negative numbers pass through unchanged ("-3" gives -3), which is why load and save test both
// ends of the range.
int lineCount(const QStringList &record)
{
    if (record.size() <= kLineCountSlot)
        return 0;
    bool ok = false;
    const int n = record.at(kLineCountSlot).trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool list(int kind, QList<Entry> *entries, QString *error)
{
    entries->clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iOkmrEDPNo, iOkmrNo, cOkmrNm, iMsGyouSu FROM OkmrDnpy "
                           "WHERE iOkmrDnpyShbts = ? ORDER BY iOkmrNo"),
            { kind }, error))
        return false;
    // The line count comes from the header row, so listing never touches the slot rows.
    while (q.next())
        entries->append({ q.value(0).toLongLong(), q.value(1).toInt(), dbvalue::toText(q.value(2)), q.value(3).toInt() });
    return true;
}

bool load(qint64 edp, QStringList *record, QString *error)
{
    // Header and slots as one saved version.
    Work w;
    if (!w.begin(error))
        return false;
    QSqlDatabase db = w.db;
    QSqlQuery h;
    if (!exec(db, QStringLiteral("SELECT iOkmrDnpyShbts, iMsGyouSu FROM OkmrDnpy WHERE iOkmrEDPNo = ?"), { edp }, &h,
            error))
        return false;
    if (!h.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    QStringList r;
    r.reserve(kSlotCount);
    for (int i = 0; i < kSlotCount; ++i)
        r.append(QString());
    QSqlQuery s;
    if (!exec(db, QStringLiteral("SELECT iSlotNo, cData FROM OkmrDnpyMs WHERE iOkmrEDPNo = ?"), { edp }, &s, error))
        return false;
    // save leaves out empty slots, so a slot without a row keeps the empty text set above. Rows
    // numbered outside the record are ignored.
    while (s.next()) {
        const int slot = s.value(0).toInt();
        if (slot >= 0 && slot < kSlotCount)
            r[slot] = dbvalue::toText(s.value(1));
    }
    // Slot 0 has no row of its own, because save starts at slot 1; the kind is put back from the
    // header.
    r[kKindSlot] = QString::number(h.value(0).toInt());
    // With at most 99 lines the last slot in use is 53 + 38 * 98 + 37 = 3814, the last index of
    // the record.
    if (lineCount(r) > kMaxLines || lineCount(r) < 0) {
        *error = QStringLiteral("1000N_MEISAI_99_OVER");
        return false;
    }
    *record = r;
    // Nothing was written, so the transaction is left to end without a commit.
    return true;
}

// Gaps are not refilled: numbers 1, 2 and 7 give 8, and a kind without presets gives 1. The number
// is not reserved by this call.
bool nextNumber(int kind, int *number, QString *error)
{
    QSqlQuery q;
    if (!mgrquery::runCurrent(
            &q, QStringLiteral("SELECT coalesce(max(iOkmrNo), 0) + 1 FROM OkmrDnpy WHERE iOkmrDnpyShbts = ?"), { kind },
            error))
        return false;
    *number = q.next() ? q.value(0).toInt() : 1;
    return true;
}

// The checks come before the connection is opened, so a refused record costs no transaction. *edp
// is set after the commit and keeps its old value on failure.
bool save(const QStringList &record, int number, const QString &name, qint64 *edp, QString *error)
{
    if (record.size() != kSlotCount) {
        *error = QStringLiteral("[INTERNAL]YA20 record");
        return false;
    }
    const int lines = lineCount(record);
    if (lines > kMaxLines || lines < 0) {
        *error = QStringLiteral("1000N_MEISAI_99_OVER");
        return false;
    }
    const QString nm = name.trimmed();
    // The limit counts encoded bytes, not characters: 15 full-width characters already fill the 30
    // bytes.
    if (nm.isEmpty() || cp932::byteLength(nm) > kNameBytes) {
        *error = QStringLiteral("YA20E_NAME");
        return false;
    }
    if (number < 1 || number > 999999) {
        *error = QStringLiteral("YA20E_NUMBER");
        return false;
    }
    for (const QString &s : record) {
        if (cp932::byteLength(s) > kSlotBytes) {
            *error = QStringLiteral("YA20E_SLOT");
            return false;
        }
    }
    const int kind = record.at(kKindSlot).trimmed().toInt();
    Work w;
    if (!w.begin(error))
        return false;
    QSqlDatabase db = w.db;
    QSqlQuery q;
    if (!exec(db, QStringLiteral("SELECT iOkmrEDPNo FROM OkmrDnpy WHERE iOkmrDnpyShbts = ? AND iOkmrNo = ?"),
            { kind, number }, &q, error))
        return false;
    qint64 key = 0;
    if (q.next()) {
        key = q.value(0).toLongLong();
        q.finish();
        // The old slots go first, otherwise a slot that is empty in the new record would keep its
        // former text. The header row is updated in place, so the preset keeps its key.
        if (!exec(db, QStringLiteral("DELETE FROM OkmrDnpyMs WHERE iOkmrEDPNo = ?"), { key }, nullptr, error)
            || !exec(db,
                QStringLiteral("UPDATE OkmrDnpy SET cOkmrNm = ?, iMsGyouSu = ?, dLstUpdDay = ? WHERE iOkmrEDPNo = ?"),
                { nm, lines, dbvalue::storedDateTime(QDateTime::currentDateTime()), key }, nullptr, error))
            return false;
    } else {
        q.finish();
        QSqlQuery m;
        // The key is taken over the presets of every kind, unlike the number, because load and
        // remove find a preset by the key alone.
        if (!exec(db, QStringLiteral("SELECT coalesce(max(iOkmrEDPNo), 0) + 1 FROM OkmrDnpy"), {}, &m, error))
            return false;
        key = m.next() ? m.value(0).toLongLong() : 1;
        m.finish();
        // The counter in Saiban is raised to the new key but never lowered: a stored 12 becomes 15
        // for key 15, while a stored 20 stays.
        if (!exec(db,
                QStringLiteral("INSERT INTO OkmrDnpy (iOkmrEDPNo, iOkmrDnpyShbts, iOkmrNo, cOkmrNm, iMsGyouSu, "
                               "dLstUpdDay) VALUES (?, ?, ?, ?, ?, ?)"),
                { key, kind, number, nm, lines, dbvalue::storedDateTime(QDateTime::currentDateTime()) }, nullptr,
                error)
            || !exec(db, QStringLiteral("UPDATE Saiban SET iLstNo = ? WHERE iSaibanKb = 110 AND iLstNo < ?"),
                { key, key }, nullptr, error))
            return false;
    }
    for (int i = 1; i < kSlotCount; ++i) {
        if (record.at(i).isEmpty())
            continue;
        if (!exec(db, QStringLiteral("INSERT INTO OkmrDnpyMs (iOkmrEDPNo, iSlotNo, cData) VALUES (?, ?, ?)"),
                { key, i, record.at(i) }, nullptr, error))
            return false;
    }
    if (!w.commit(error))
        return false;
    *edp = key;
    return true;
}

// Both deletes succeed when they match no row, so removing an unknown key also returns true.
bool remove(qint64 edp, QString *error)
{
    Work w;
    if (!w.begin(error))
        return false;
    if (!exec(w.db, QStringLiteral("DELETE FROM OkmrDnpyMs WHERE iOkmrEDPNo = ?"), { edp }, nullptr, error)
        || !exec(w.db, QStringLiteral("DELETE FROM OkmrDnpy WHERE iOkmrEDPNo = ?"), { edp }, nullptr, error))
        return false;
    return w.commit(error);
}

} // namespace ya20
