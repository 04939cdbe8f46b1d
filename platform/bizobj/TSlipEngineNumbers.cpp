// The slip engine: numbering: a new slip's EDP key and its slip number by
// the counters.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/managers/SlipCodes.h"

using namespace slip;

bool TSlipEngine::Impl::numberTaken(const QString &number, qint64 exceptEdp, bool *taken)
{
    *taken = false;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (!counter || number.isEmpty())
        return true;
    QSqlQuery &q = stmt(sql.numberUsed);
    if (!run(q, { number, exceptEdp }))
        return false;
    *taken = q.next();
    q.finish();
    return true;
}

// The key of a new slip: the counter moves on by one. A database without
// the counter starts after the highest key in use; a counter that fell
// behind the table (rows copied in) goes past the highest key.
bool TSlipEngine::Impl::takeEdp(qint64 *edp)
{
    QSqlQuery &next = stmt(sql.nextEdp);
    if (!run(next, { k.edpCounter }))
        return false;
    const bool counted = next.next();
    *edp = counted ? next.value(0).toLongLong() : 0;
    const bool taken = counted && next.value(1).toInt() != 0;
    next.finish();
    if (counted && !taken)
        return true;
    QSqlQuery &fix = stmt(counted ? sql.edpPastMax : sql.newEdpCounter);
    const QVariantList values = counted
        ? QVariantList { k.edpCounter }
        : QVariantList { k.edpCounter, latin(k.headTable) + QLatin1Char('.') + latin(k.keyColumn) };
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
bool TSlipEngine::Impl::takeNumber(bool isNew, QString *number)
{
    const QString typed = head(h.no).trimmed();
    *number = typed;
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (!counter || h.no < 0)
        return true;
    if (isNew && (typed.isEmpty() || typed == previewNumber))
        return nextNumber(*counter, number);
    const qint64 edp = isNew ? 0 : head(h.edp).trimmed().toLongLong();
    bool plain = !typed.isEmpty();
    for (const QChar c : typed)
        plain = plain && c.unicode() >= '0' && c.unicode() <= '9';
    const qint64 typedValue = plain && typed.size() < 16 ? typed.toLongLong() : 0;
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
        QSqlQuery &ins
            = stmt(QStringLiteral("INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) VALUES (?, ?, ?)"));
        if (!run(ins,
                { counter->counterKind, latin(counter->table) + QLatin1Char('.') + latin(counter->numberColumn),
                    qMax<qint64>(typedValue, 0) })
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
    QSqlQuery &next = stmt(sql.nextNumber);
    bool made = false;
    for (int skipped = 0;;) {
        if (!run(next, { counter.counterKind }))
            return false;
        if (!next.next()) {
            next.finish();
            QSqlQuery &ins
                = stmt(QStringLiteral("INSERT INTO Saiban (iSaibanKb, cSaibanNm, iLstNo) VALUES (?, ?, 0)"));
            if (made
                || !run(ins,
                    { counter.counterKind,
                        latin(counter.table) + QLatin1Char('.') + latin(counter.numberColumn) })) {
                if (dbError.isEmpty())
                    dbError = QStringLiteral("[INTERNAL]NUMBERING");
                return false;
            }
            made = true;
            continue;
        }
        *number = slipcode::numberText(next.value(0).toLongLong());
        next.finish();
        if (number->isEmpty()) {
            // The counter has outgrown the slip-number column.
            dbError = QStringLiteral("[INTERNAL]NUMBERING");
            return false;
        }
        if (company.allowReuse)
            return true;
        bool taken = false;
        if (!numberTaken(*number, 0, &taken))
            return false;
        if (!taken)
            return true;
        if (++skipped > slipcode::kMaxNumberSkip) {
            dbError = QStringLiteral("[INTERNAL]NUMBERING");
            return false;
        }
    }
}
