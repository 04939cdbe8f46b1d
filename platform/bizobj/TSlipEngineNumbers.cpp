// The slip engine: numbering: a new slip's EDP key and its slip number by
// the counters.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"

#include <algorithm>
#include <optional>
#include <utility>

using namespace slip;

QString TSlipEngine::Impl::counterName(const char *table, const char *column)
{
    return latin(table) + QLatin1Char('.') + latin(column);
}

bool TSlipEngine::Impl::newCounter(int kind, const QString &name, qint64 last)
{
    QSqlQuery &ins = stmt(QStringLiteral("INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) VALUES (?, ?, ?)"));
    return run(ins, { kind, name, last });
}

bool TSlipEngine::Impl::numberTaken(const QString &number, qint64 exceptEdp, bool *taken)
{
    *taken = false;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (!counter || number.isEmpty())
        return true;
    QList<QVariantList> rows;
    if (!runReturning(sql.numberUsed, { number, exceptEdp }, &rows))
        return false;
    *taken = !rows.isEmpty();
    return true;
}

// The key of a new slip: the counter moves on by one. A database without
// the counter starts after the highest key in use; a counter that fell
// behind the table (rows copied in) goes past the highest key.
bool TSlipEngine::Impl::takeEdp(qint64 *edp)
{
    if (held.on) {
        *edp = ++held.edp; // past the highest key at the hold: no slip has it
        return true;
    }
    bool counted = false, taken = false;
    if (const std::optional<Drawn> drawn = std::exchange(drawnEdp, std::nullopt)) {
        counted = true;
        *edp = drawn->value;
        taken = drawn->taken;
    } else {
        QSqlQuery &next = stmt(sql.nextEdp);
        if (!run(next, { k.edpCounter }))
            return false;
        counted = next.next();
        *edp = counted ? next.value(0).toLongLong() : 0;
        taken = counted && next.value(1).toInt() != 0;
        next.finish();
    }
    if (counted && !taken)
        return true;
    QSqlQuery &fix = stmt(counted ? sql.edpPastMax : sql.newEdpCounter);
    const QVariantList values = counted
        ? QVariantList { k.edpCounter }
        : QVariantList { k.edpCounter, counterName(k.headTable, k.keyColumn) };
    if (!run(fix, values))
        return false;
    if (!fix.next()) {
        fix.finish();
        dbError = QStringLiteral("[INTERNAL]NUMBERING");
        return false;
    }
    *edp = fix.value(0).toLongLong();
    fix.finish();
    return true;
}

// The slip number of a save. A new slip whose number is empty or still the
// one it was offered takes the next number of the counter (passing over
// numbers in use unless the company allows them twice) and the counter moves
// on; a number typed by hand is kept, and the counter follows it when it is
// a higher plain number. Where numbers may not repeat, a typed number in use
// is refused.
bool TSlipEngine::Impl::takesNextNumber(bool isNew) const
{
    if (!isNew || h.no < 0 || !slipcode::counterOf(k.settingsNo))
        return false;
    const QString typed = head(h.no).trimmed();
    return typed.isEmpty() || typed == previewNumber;
}

bool TSlipEngine::Impl::takeNumber(bool isNew, QString *number)
{
    const QString typed = head(h.no).trimmed();
    *number = typed;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (!counter || h.no < 0)
        return true;
    if (takesNextNumber(isNew))
        return nextNumber(*counter, number);
    const qint64 edp = isNew ? 0 : head(h.edp).trimmed().toLongLong();
    bool plain = !typed.isEmpty();
    for (const QChar c : typed)
        plain = plain && c.unicode() >= '0' && c.unicode() <= '9';
    const qint64 typedValue = plain && typed.size() < 16 ? typed.toLongLong() : 0;
    if (held.on && held.numbered) {
        held.number = std::max(held.number, typedValue);
        bool taken = false;
        const std::optional<NumberCheck> checked = std::exchange(numberChecked, std::nullopt);
        if (checked && checked->number == typed && checked->exceptEdp == edp
            && checked->transaction == TDbRegistry::instance().transactionId(db))
            taken = checked->taken;
        else if (!numberTaken(typed, edp, &taken))
            return false;
        if (!company.allowReuse && !typed.isEmpty() && taken)
            addMsg(0, h.no, "E_DNPYNO_DUPLICATE", true);
        return true;
    }
    // The counter row stays locked until the commit (two saves never take one
    // number) and follows a higher plain number; a number in use is refused
    // below, and the refused save's rollback puts the counter back.
    QSqlQuery &follow = stmt(sql.followCounter);
    if (!run(follow, { typedValue, typedValue, counter->counterKind, typed, edp }))
        return false;
    const bool hasCounter = follow.next();
    bool taken = hasCounter && follow.value(0).toInt() != 0;
    follow.finish();
    if (!hasCounter) {
        if (!newCounter(counter->counterKind, counterName(counter->table, counter->numberColumn),
                qMax<qint64>(typedValue, 0))
            || !numberTaken(typed, edp, &taken))
            return false;
    }
    // An empty number is no number in use.
    if (!company.allowReuse && !typed.isEmpty() && taken)
        addMsg(0, h.no, "E_DNPYNO_DUPLICATE", true);
    return true;
}

// The number of a new slip that takes the counter's next one: the counter
// moves on by one (its row stays locked until the commit, so two saves never
// take one number), and on past numbers in use unless the company allows
// them twice. A database without the counter starts it at 0.
bool TSlipEngine::Impl::nextNumber(const slipcode::Counter &counter, QString *number)
{
    bool made = false;
    // The counter's next value: held by the run, or moved on in its row,
    // which tells too whether a slip has that number (*known).
    const auto next = [&](qint64 *value, bool *known, bool *taken) {
        *known = *taken = false;
        if (held.on && held.numbered) {
            *value = ++held.number;
            return true;
        }
        if (const std::optional<Drawn> drawn = std::exchange(drawnNumber, std::nullopt)) {
            *value = drawn->value;
            *known = true;
            *taken = drawn->taken;
            return true;
        }
        QSqlQuery &q = stmt(sql.nextNumber);
        while (true) {
            if (!run(q, { counter.counterKind }))
                return false;
            if (q.next()) {
                *value = q.value(0).toLongLong();
                *known = true;
                *taken = q.value(1).toInt() != 0;
                q.finish();
                return true;
            }
            q.finish();
            if (made || !newCounter(counter.counterKind, counterName(counter.table, counter.numberColumn), 0)) {
                if (dbError.isEmpty())
                    dbError = QStringLiteral("[INTERNAL]NUMBERING");
                return false;
            }
            made = true;
        }
    };
    for (int skipped = 0;;) {
        qint64 value = 0;
        bool known = false, taken = false;
        if (!next(&value, &known, &taken))
            return false;
        *number = slipcode::numberText(value);
        if (number->isEmpty()) {
            // The counter has outgrown the slip-number column.
            dbError = QStringLiteral("[INTERNAL]NUMBERING");
            return false;
        }
        if (company.allowReuse)
            return true;
        if (!known && !numberTaken(*number, 0, &taken))
            return false;
        if (!taken)
            return true;
        if (++skipped > slipcode::kMaxNumberSkip) {
            dbError = QStringLiteral("[INTERNAL]NUMBERING");
            return false;
        }
    }
}

// Both counters of a new slip that takes the next number, moved on by one
// statement; a counter the database lacks is left to its own statement.
bool TSlipEngine::Impl::drawCounters(bool isNew)
{
    drawnEdp.reset();
    drawnNumber.reset();
    if (held.on || sql.drawBoth.isEmpty() || !takesNextNumber(isNew))
        return true;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    QList<QVariantList> rows;
    if (!runReturning(sql.drawBoth, { counter->counterKind, k.edpCounter, k.edpCounter }, &rows))
        return false;
    for (const QVariantList &row : std::as_const(rows)) {
        const Drawn drawn { row.value(1).toLongLong(), row.value(2).toInt() != 0 };
        (row.value(0).toInt() == k.edpCounter ? drawnEdp : drawnNumber) = drawn;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Counters held by a run

bool TSlipEngine::Impl::holdCounters()
{
    held = {};
    TDbRegistry &registry = TDbRegistry::instance();
    if (!connect())
        return false;
    if (registry.transactionDepth(db) == 0) {
        dbError = QStringLiteral("[INTERNAL]NUMBERING: 採番を保持するトランザクションがありません");
        return false;
    }
    const QString forUpdate = SqlDialect::forConnection(db).forUpdate();
    // A counter's row, locked until the commit; a missing one is made at 0.
    const auto lockCounter = [&](int kind, const QString &name, qint64 *value) {
        QSqlQuery &q = stmt(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = ?") + forUpdate);
        if (!run(q, { kind }))
            return false;
        const bool found = q.next();
        *value = found ? q.value(0).toLongLong() : 0;
        q.finish();
        return found || newCounter(kind, name, 0);
    };
    HeldCounters hold;
    if (!lockCounter(k.edpCounter, counterName(k.headTable, k.keyColumn), &hold.edpStored))
        return false;
    // Keys go on past the highest in use (rows copied in behind the counter).
    QSqlQuery &top = stmt(
        QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(latin(k.keyColumn), latin(k.headTable)));
    if (!run(top, {}))
        return false;
    const qint64 highest = top.next() ? top.value(0).toLongLong() : 0;
    top.finish();
    hold.edpStart = hold.edp = std::max(hold.edpStored, highest);
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (counter && h.no >= 0) {
        if (!lockCounter(counter->counterKind, counterName(counter->table, counter->numberColumn), &hold.numberStored))
            return false;
        hold.number = hold.numberStored;
        hold.numbered = true;
    }
    hold.mark = registry.transactionMark(db);
    hold.on = true;
    held = std::move(hold);
    return true;
}

// Before a save numbers from the held counters: what a rollback undid since
// is given back, and the hold ends when its own level is gone.
bool TSlipEngine::Impl::syncHeld()
{
    const TDbRegistry &registry = TDbRegistry::instance();
    if (!registry.writtenAtMarkStands(db, held.mark)) {
        held = {};
        dbError = QStringLiteral("[INTERNAL]NUMBERING: 採番を保持したトランザクションは終わっています");
        return false;
    }
    while (!held.saves.empty() && !registry.writtenAtMarkStands(db, held.saves.back().mark)) {
        held.edp = held.saves.back().edp;
        held.number = held.saves.back().number;
        held.saves.pop_back();
    }
    return true;
}

bool TSlipEngine::Impl::endHeldCounters()
{
    if (!held.on)
        return true;
    if (!connect() || !syncHeld())
        return false;
    // Written only where a save moved it, and only over the value read at the
    // hold: another writer in between is a fault, not something to overwrite.
    const auto write = [&](int kind, qint64 stored, qint64 value) {
        QSqlQuery &q
            = stmt(QStringLiteral("UPDATE Saiban SET iLstNo = ? WHERE iSaibanKb = ? AND iLstNo = ?"));
        if (!run(q, { value, kind, stored }))
            return false;
        if (q.numRowsAffected() != 1) {
            dbError = QStringLiteral("[INTERNAL]NUMBERING: 保持中の採番 %1 が更新されています").arg(kind);
            return false;
        }
        return true;
    };
    const HeldCounters hold = std::exchange(held, HeldCounters {});
    if (hold.edp != hold.edpStart && !write(k.edpCounter, hold.edpStored, hold.edp))
        return false;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    return !hold.numbered || hold.number == hold.numberStored
        || write(counter->counterKind, hold.numberStored, hold.number);
}
