// The slip engine: saving and deleting a slip: concurrency, the billing
// lock, the values of the columns and the write of the whole slip in one
// transaction.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/text/CConvYmd.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <utility>

using namespace slip;

// ---------------------------------------------------------------------------
// Saving and deleting

bool TSlipEngine::Impl::concurrency(QString *conflict, int *storedAkaden)
{
    conflict->clear();
    *storedAkaden = 0;
    const qint64 edp = head(h.edp).trimmed().toLongLong();
    QSqlQuery &q = stmt(sql.concurrency);
    if (!run(q, { edp }))
        return false;
    if (!q.next()) {
        q.finish();
        *conflict = QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER");
        return true;
    }
    const QString stored = dbvalue::toText(q.value(0));
    const int user = q.value(1).toInt();
    *storedAkaden = q.value(2).toInt();
    q.finish();
    if (stored != head(h.updStamp).trimmed()) {
        *conflict = user == TDbRegistry::instance().login().userCode
            ? QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC")
            : QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER");
    }
    return true;
}

// Saves and cutoffs of one billing customer take turns: a save locks the
// rows of its billing customers (the stored one and the new one, in EDP
// order) before it locks the slip and checks the billed state, as the cutoff
// locks the customer before it sums and marks. So a save lands wholly before
// a cutoff reads, or after it commits and sees its row. SQLite's write lock
// serialises writers already; there the statement only reads.
bool TSlipEngine::Impl::lockBilling(bool isNew)
{
    if (h.billing < 0)
        return true;
    QList<qint64> edps;
    Customer b;
    if (!billingCustomer(&b))
        return false;
    if (b.found)
        edps.append(b.edp);
    QList<QVariantList> rows;
    if (!isNew) {
        if (!runReturning(sql.billingOf, { head(h.edp).trimmed().toLongLong() }, &rows))
            return false;
        if (!rows.isEmpty())
            edps.append(rows.first().value(0).toLongLong());
    }
    std::sort(edps.begin(), edps.end());
    edps.erase(std::unique(edps.begin(), edps.end()), edps.end());
    for (qint64 edp : std::as_const(edps)) {
        if (edp != 0 && !runReturning(sql.lockCustomer, { edp }, &rows))
            return false;
    }
    return true;
}

// Under the billing lock: a slip that has fallen into billing done since its
// check pass (a cutoff or a billing run committed in between) is refused,
// unless that check pass warned of it and the caller went on.
bool TSlipEngine::Impl::billedSinceCheck(bool isNew, bool *refused)
{
    *refused = false;
    if (billedAccepted)
        return true;
    bool billed = false;
    if (!billedState(isNew, &billed))
        return false;
    if (billed) {
        addMsg(0, -1, "E_SEIKYU_SHIMEKIRI", true);
        *refused = true;
    }
    return true;
}

bool TSlipEngine::Impl::batchOwned(int pos) const
{
    return markPositions.contains(pos);
}
bool TSlipEngine::Impl::save(bool isNew, bool check)
{
    numberChecked.reset();
    if (!isNew) {
        QString conflict;
        int storedAkaden = 0;
        if (!concurrency(&conflict, &storedAkaden))
            return false;
        if (!conflict.isEmpty()) {
            msgs = { Msg { 0, 0, conflict.mid(4), true } };
            return true;
        }
        if (h.akaden >= 0 && storedAkaden == valueOfWork(k.items.akaden, 3))
            addMsg(0, h.akaden, "E_AKADEN_ZUMI", true);
    }
    if (!keepBacklog(isNew, false))
        return false;
    recalcAll();
    if (!checkHead(isNew) || !checkTexts(0))
        return false;
    for (int row = 0, n = lineCount(); row < n; ++row) {
        if (!line(row, l.kind).trimmed().isEmpty() && (!checkLine(row) || !checkTexts(row + 1)))
            return false;
    }
    if (check)
        return checkOrders(isNew) && checkWarnings(isNew, true);
    if (hasError())
        return true;

    qint64 edp = 0;
    QString number, stamp;
    if (!writeSlip(isNew, &edp, &number, &stamp))
        return false;
    if (!hasError()) {
        // Written: the buffer takes the slip's key and stamp.
        setHead(h.edp, QString::number(edp));
        setHead(h.no, number);
        setHead(h.updUser, QString::number(TDbRegistry::instance().login().userCode));
        setHead(h.updStamp, stamp);
        previewNumber.clear();
        // The batch runs' marks as stored, not as the buffer held them.
        for (const auto &[pos, text] : std::as_const(storedMarks))
            setHead(pos, text);
    }
    return true;
}

bool TSlipEngine::Impl::remove(bool check)
{
    QString conflict;
    int storedAkaden = 0;
    if (!concurrency(&conflict, &storedAkaden))
        return false;
    if (!conflict.isEmpty()) {
        msgs = { Msg { 0, 0, conflict.mid(4), true } };
        return true;
    }
    if (h.akaden >= 0 && storedAkaden == valueOfWork(k.items.akaden, 3)) {
        addMsg(0, h.akaden, "E_AKADEN_ZUMI", true);
        return true;
    }
    if (!keepBacklog(false, true))
        return false;
    if (hasError())
        return true;
    if (check) {
        bool billed = false;
        if (!billedState(false, &billed))
            return false;
        if (billed)
            msgs.append(Msg { 0, 0, latin(k.msgScope) + QStringLiteral("W_CHANGE_SEIKYUJYOUTAI"), false });
        billedWarned = billed;
        return true;
    }
    const qint64 edp = head(h.edp).trimmed().toLongLong();
    DbTransaction tx(db);
    if (!tx.isActive()) {
        dbError = tx.errorText();
        return false;
    }
    // Checked again under the write lock: nobody changes the slip in between.
    if (!lockBilling(false) || !concurrency(&conflict, &storedAkaden))
        return false;
    if (!conflict.isEmpty()) {
        msgs = { Msg { 0, 0, conflict.mid(4), true } };
        return true;
    }
    bool refused = false;
    if (!billedSinceCheck(false, &refused))
        return false;
    if (refused)
        return true;
    if (!keepBacklog(false, true))
        return false;
    if (hasError())
        return true; // the guard rolls back
    if (!moveStock(edp, true, false)
        || !drawOrders(edp, true, false, dbvalue::storedDateTime(CConvYmd::Now())))
        return false;
    if (hasError())
        return true; // the guard rolls back
    QSqlQuery &dl = stmt(sql.deleteLines);
    QSqlQuery &dh = stmt(sql.deleteHead);
    if (!run(dl, { edp }) || !run(dh, { edp }))
        return false;
    // A red slip that goes away gives its cancelled slip back.
    if (redSlip() && h.redSource >= 0) {
        const qint64 source = head(h.redSource).trimmed().toLongLong();
        if (source > 0) {
            QSqlQuery &u = stmt(sql.unmarkCancelled);
            if (!run(u,
                    { valueOfWork(k.items.akaden, 1), dbvalue::storedDateTime(CConvYmd::Now()),
                        source, valueOfWork(k.items.akaden, 3) }))
                return false;
        }
    }
    if (afterRemove) {
        QString code;
        const bool removed = afterRemove(db, edp, &code, &dbError);
        knownLineCount = -1;
        if (!removed) {
            if (code.isEmpty())
                return false;
            msgs = { Msg { 0, 0, code, true } };
            return true; // the guard rolls back
        }
    }
    if (!tx.commit()) {
        dbError = tx.errorText();
        return false;
    }
    return true;
}

QVariant TSlipEngine::Impl::columnValue(const Column &c, const QString &text, bool *ok)
{
    *ok = true;
    switch (c.type) {
    case ColType::Text:
        return text.isNull() ? QString(QLatin1String("")) : text;
    case ColType::NullDate:
        // No date is NULL, not 0: the navigation orders it before every date.
        if (text.trimmed().isEmpty() || text.trimmed() == QLatin1StringView("0"))
            return QVariant(QMetaType::fromType<qlonglong>());
        return QVariant(longOf(text));
    case ColType::Int:
    case ColType::Date:
    case ColType::LineNo:
    case ColType::Key:
        return QVariant(longOf(text));
    case ColType::Money: {
        // Empty or a whole number of up to nine digits: bound as it stands.
        const qsizetype n = text.size();
        const bool negative = n > 0 && text.at(0) == u'-';
        qsizetype i = negative ? 1 : 0;
        if (n - i <= 9) {
            qint64 v = 0;
            for (; i < n && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9'; ++i)
                v = v * 10 + (text.at(i).unicode() - u'0');
            if (i == n)
                return QVariant(negative ? -v : v);
        }
        return moneyValue(slipmath::value(text));
    }
    case ColType::DateTime:
        return QVariant(text);
    case ColType::Master: {
        const QString code = text.trimmed();
        if (code.isEmpty())
            return QVariant(0);
        const MasterRef &ref = *c.master;
        if (QLatin1StringView(ref.table) == QLatin1StringView(k.partnerOf().table)) {
            const Customer *cu = customerEntry(code);
            *ok = cu != nullptr;
            return QVariant(cu ? cu->edp : 0);
        }
        if (QLatin1StringView(ref.table) == QLatin1StringView("Shhn")) {
            const Product *p = productOf(code);
            *ok = p != nullptr;
            return QVariant(p ? p->edp : 0);
        }
        Named n;
        *ok = named(ref, code, &n);
        return QVariant(n.edp);
    }
    }
    return QVariant();
}

// A zero-default column whose text gives its zero (no text, or "0" for a
// number): left to the default, its value not made. The same columns
// insertRows leaves out by their values.
bool TSlipEngine::Impl::leftToDefault(const Column &c, const QString &text) const
{
    switch (c.type) {
    case ColType::Text:
        return text.isEmpty();
    case ColType::Int:
    case ColType::Date:
    case ColType::Money:
        return text.isEmpty() || (text.size() == 1 && text.at(0) == u'0');
    case ColType::Master:
        return text.isEmpty();
    default:
        return false;
    }
}

int TSlipEngine::Impl::headColumnOf(const QString &name)
{
    const auto found = headColumnByName.constFind(name);
    if (found != headColumnByName.cend())
        return *found;
    int i = 0;
    while (i < k.headColumnCount && name.compare(QLatin1StringView(k.headColumns[i].name), Qt::CaseInsensitive) != 0)
        ++i;
    headColumnByName.insert(name, i);
    return i;
}

// Writes the whole slip in one transaction: counters, stock, header, lines
// and the mark of a cancelled slip. Any failure rolls everything back, and
// the buffer is left as it was (its new key and stamp are set by the caller
// only after the commit).
bool TSlipEngine::Impl::writeSlip(bool isNew, qint64 *edp, QString *number, QString *stamp)
{
    // Inside the caller's savepoint for the save (setCallerSavepoint) the
    // caller undoes a refused save; otherwise a level of our own does.
    std::optional<DbTransaction> tx;
    if (!callerSavepoint || TDbRegistry::instance().transactionDepth(db) == 0) {
        tx.emplace(db);
        if (!tx->isActive()) {
            dbError = tx->errorText();
            return false;
        }
    }
    if (!lockBilling(isNew))
        return false;
    if (!isNew) {
        // Checked again under the write lock: nobody changes the slip in between.
        QString conflict;
        int storedAkaden = 0;
        if (!concurrency(&conflict, &storedAkaden))
            return false;
        if (!conflict.isEmpty()) {
            msgs = { Msg { 0, 0, conflict.mid(4), true } };
            return true;
        }
    }
    bool refused = false;
    if (!billedSinceCheck(isNew, &refused))
        return false;
    if (refused)
        return true;
    if (held.on) {
        // What this save takes from the held counters goes back if its level is rolled back.
        if (!syncHeld())
            return false;
        held.saves.push_back({ TDbRegistry::instance().transactionMark(db), held.edp, held.number });
    }
    if (!drawCounters(isNew) || !takeNumber(isNew, number))
        return false;
    if (hasError())
        return true;
    if (isNew) {
        if (!takeEdp(edp))
            return false;
    } else {
        *edp = head(h.edp).trimmed().toLongLong();
    }

    // The new stamp is later than the one read, even within one millisecond
    // or behind another client's clock: a stamp that came back to one an
    // editor read earlier would let that editor's save over the saves between.
    QDateTime now = CConvYmd::Now();
    if (!isNew) {
        const QString read = head(h.updStamp).trimmed();
        if (dbvalue::dateTimeText(now) <= read) {
            const QDateTime last = dbvalue::dateTimeOfText(read);
            now = last.isValid() ? last.addMSecs(1) : now.addMSecs(1);
        }
    }
    *stamp = dbvalue::dateTimeText(now);
    const QString stored = dbvalue::storedDateTime(now);
    const int user = TDbRegistry::instance().login().userCode;

    if (!moveStock(*edp, !isNew, true) || !drawOrders(*edp, !isNew, true, stored))
        return false;
    if (hasError())
        return true; // the guard rolls back

    // The owner's values of a new slip's rows.
    TSlipEngine::NewRows own;
    if (isNew && newRowsOf)
        own = newRowsOf();
    knownLineCount = -1; // the owner's code may have written the buffer

    // Header. The lists of values are kept from save to save (their room and
    // their rows' values), not made again for every slip.
    QVariantList &values = writtenHead;
    values.clear();
    values.reserve(k.headColumnCount + newSlipColumns.size() + own.head.size());
    // A new slip's zero-default columns that keep their default are not made.
    QByteArray headDefaults;
    if (isNew)
        headDefaults.fill('\0', k.headColumnCount);
    for (int i = 0; i < k.headColumnCount; ++i) {
        const Column &c = k.headColumns[i];
        QVariant v;
        bool ok = true;
        if (c.type == ColType::Key)
            v = *edp;
        else if (c.pos == h.no)
            v = *number;
        else if (c.pos == h.updUser)
            v = user;
        else if (c.type == ColType::DateTime)
            v = stored;
        else {
            // A new slip is marked by no batch run yet.
            const QString &text = batchOwned(c.pos) ? kNoText : head(c.pos);
            if (isNew && i < headZeroDefault.size() && headZeroDefault.at(i) && leftToDefault(c, text))
                headDefaults[i] = 1;
            else
                v = columnValue(c, text, &ok);
        }
        if (!ok)
            return false;
        // An update leaves the key and the marks of the batches out (the order of sql.updateHead).
        if (isNew || (c.type != ColType::Key && !batchOwned(c.pos)))
            values.append(std::move(v));
    }
    if (isNew) {
        // The caller's own columns: in place of the kind's value of that column, or added.
        QStringList extraNames;
        for (const auto *columns : { &newSlipColumns, &own.head }) {
            for (const auto &[name, value] : *columns) {
                const int i = headColumnOf(name);
                if (i < k.headColumnCount) {
                    values[i] = value;
                    headDefaults[i] = 0;
                } else {
                    extraNames.append(name);
                    values.append(value);
                }
            }
        }
        if (!insertRows(false, { values }, extraNames, &headDefaults)) {
            if (own.refused.isEmpty() || !dbError.contains(QLatin1String("unique"), Qt::CaseInsensitive)
                || std::none_of(own.refusedBy.cbegin(), own.refusedBy.cend(),
                    [this](const QString &name) { return dbError.contains(name, Qt::CaseInsensitive); }))
                return false;
            dbError.clear();
            msgs = { Msg { 0, 0, own.refused, true } };
            return true; // the guard rolls back
        }
    } else {
        values.append(*edp);
        if (!run(stmt(sql.updateHead), values) || !run(stmt(sql.deleteLines), { *edp }))
            return false;
    }

    // Lines: every row up to the line count that has a line kind, numbered by
    // its row, all in one statement.
    const int lines = lineCount();
    QList<QVariantList> &lineRows = writtenLines;
    qsizetype rowsUsed = 0;
    // The owner's line values by column, found once for every row.
    QList<std::pair<int, QVariant>> ownLine;
    for (const auto &[name, value] : std::as_const(own.lines)) {
        for (int i = 0; i < k.lineColumnCount; ++i) {
            if (name.compare(QLatin1StringView(k.lineColumns[i].name), Qt::CaseInsensitive) == 0)
                ownLine.append({ i, value });
        }
    }
    // Zero-default columns left to their default, row after row.
    QByteArray lineDefaults;
    lineDefaults.reserve(qsizetype(lines) * k.lineColumnCount);
    for (int row = 0; row < lines; ++row) {
        if (roleOf(row) == LineRole::None)
            continue;
        if (rowsUsed == lineRows.size())
            lineRows.emplaceBack();
        // A column left to its default keeps the last slip's value, which
        // insertRows does not read.
        QVariantList &lv = lineRows[rowsUsed++];
        lv.resize(k.lineColumnCount);
        const qsizetype first = lineDefaults.size();
        lineDefaults.append(k.lineColumnCount, '\0');
        const LineTax tax = lineTax(row);
        for (int i = 0; i < k.lineColumnCount; ++i) {
            const Column &c = k.lineColumns[i];
            bool ok = true;
            QVariant &v = lv[i];
            if (c.type == ColType::Key)
                v = *edp;
            else if (c.type == ColType::LineNo)
                v = row + 1;
            else if (c.pos == l.taxKb)
                v = tax.handling == 0 ? 0 : valueOfWork(1129, tax.handling);
            else if (c.pos == l.taxClass)
                v = tax.taxClass;
            else if (c.pos == l.warehouse) {
                const Product *p = productOf(line(row, l.product).trimmed());
                qint64 warehouse = 0;
                ok = p && lineWarehouse(row, *p, &warehouse);
                v = warehouse;
            } else {
                const QString &text = line(row, c.pos);
                if (i < lineZeroDefault.size() && lineZeroDefault.at(i) && leftToDefault(c, text))
                    lineDefaults[first + i] = 1;
                else
                    v = columnValue(c, text, &ok);
            }
            if (!ok)
                return false;
        }
        for (const auto &[i, value] : std::as_const(ownLine)) {
            lv[i] = value;
            lineDefaults[first + i] = 0;
        }
    }
    lineRows.resize(rowsUsed);
    if (!insertRows(true, lineRows, {}, &lineDefaults))
        return false;
    if (ownBacklog() && !renewBacklog(sql.renewOrder, *edp, stored))
        return false;

    // A red slip marks the slip it cancels: that one can no longer be changed.
    if (redSlip() && h.redSource >= 0) {
        const qint64 source = head(h.redSource).trimmed().toLongLong();
        if (source > 0) {
            const int locked = valueOfWork(k.items.akaden, 3);
            QSqlQuery &u = stmt(sql.markCancelled);
            if (!run(u, { locked, stored, source, locked }))
                return false;
            if (isNew && u.numRowsAffected() == 0) {
                addMsg(0, h.redSource, "E_AKADEN_ZUMI", true);
                return true; // the guard rolls back
            }
        }
    }

    if (afterWrite) {
        QString code;
        const bool written = afterWrite(db, *edp, isNew, &code, &dbError);
        knownLineCount = -1;
        if (!written) {
            if (code.isEmpty())
                return false;
            msgs = { Msg { 0, 0, code, true } };
            return true; // the guard rolls back
        }
    }

    // The marks as this save leaves them (the owner's writes may have changed
    // a stored slip's); a new slip has them as its insert wrote them (the
    // caller's and the owner's columns in place of the kind's values).
    storedMarks.clear();
    if (isNew) {
        for (int i = 0; i < k.headColumnCount; ++i) {
            const Column &c = k.headColumns[i];
            if (!batchOwned(c.pos))
                continue;
            storedMarks.append({ c.pos, textOf(c, headDefaults.at(i) ? defaultZero(c) : values.at(i)) });
        }
    } else if (!sql.readMarks.isEmpty()) {
        QSqlQuery &m = stmt(sql.readMarks);
        if (!run(m, { *edp }))
            return false;
        if (m.next()) {
            int at = 0;
            for (int i = 0; i < k.headColumnCount; ++i) {
                const Column &c = k.headColumns[i];
                if (batchOwned(c.pos))
                    storedMarks.append({ c.pos, textOf(c, m.value(at++)) });
            }
        }
        m.finish();
    }

    if (tx && !tx->commit()) {
        dbError = tx->errorText();
        return false;
    }
    return true;
}
