/*
 * Copies one saved slip to many customers by driving the sales-slip business object through
 * numbered DoProc calls. run checks the customers, loads the model into a flat text buffer and
 * then fills a fresh buffer of the same layout for each customer: header slots first, then
 * kLineItems slots for each line. One Urg object serves the load and every slip. The transaction
 * is opened before the first slip and committed after the last, so any earlier return skips the
 * commit.
 */
#include "platform/dialogs/YC20Batch.h"

#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/SlipCodes.h"

#include <QSqlQuery>

namespace yc20
{
namespace
{

using Urg = TqcomUrgDnpy;

// Gives a zero-based slot of the buffer; the field argument of DoProc is this value plus one, as
// the calls in run show.
int headPos(int code)
{
    return Urg::kind().headPositionOf(code);
}

int linePos(int code)
{
    return Urg::kind().linePositionOf(code);
}

// A negative position, one past the end and a null text all read as an empty string, so callers
// can test with isEmpty alone.
QString at(const QStringList &b, int pos)
{
    return pos >= 0 && pos < b.size() && !b.at(pos).isNull() ? b.at(pos) : QString();
}

// One call of the business object; false with its error text (errors only
// when warnings may pass).
bool call(Urg &u, long ctrl, long sub, long row, long field, QStringList &buf, bool warningsPass, QString *error)
{
    QString e;
    long ret = 0;
    u.DoProc(ctrl, sub, row, field, buf, e, ret);
    // A call is clean only when ret is 0 and the text is blank. With warningsPass, a text that
    // IsError does not class as an error passes too, whatever ret holds. A nonzero ret without
    // text gets a fixed error, so a failure never returns a blank one.
    if (ret == 0 && e.trimmed().isEmpty())
        return true;
    if (warningsPass && !e.trimmed().isEmpty() && !TDBCommon::IsError(e))
        return true;
    *error = e.trimmed().isEmpty() ? QStringLiteral("[INTERNAL]YC20") : e;
    return false;
}

// Header items taken from the model as they are; the engine recomputes what follows from them.
const int kModelHead[] = { 20004, 20005, 1053, 2004, 20006, 20013, 2032, 1009 };
// Line positions copied from the model: line kind, the product and its facts,
// quantities, prices, classes and notes (amounts are computed again).
struct Span {
    // from counts slots from the start of a line, zero-based.
    int from, count;
};
// Covers slots 1, 8 to 26 and 28 to 31 of a line; slot 27, for example, is left out and stays as
// the business object sets it.
const Span kModelLine[] = { { 1, 1 }, { 8, 19 }, { 28, 4 } };

} // namespace

bool readModel(qint64 edp, const QString &number, Model *model, QString *error)
{
    *model = Model();
    QString key = number.trimmed();
    // The number is brought to its stored form first; text that format refuses is searched as
    // typed, without outer blanks.
    if (edp == 0 && !slipcode::format(13, number, &key))
        key = number.trimmed();
    QSqlQuery q;
    // The LEFT JOIN keeps a slip whose customer is gone from the master. The name comes from the
    // slip itself, the code from the master.
    const QString sql = QStringLiteral(
        "SELECT h.iUrgEDPNo, h.cUrgDnpyNo, h.iUrgDnpyDay, t.cTkskCd, h.cTkskNm, h.mTtlKngk, h.iAkdnSht, "
        "(SELECT count(*) FROM UrgDnpyMs m WHERE m.iUrgEDPNo = h.iUrgEDPNo) "
        "FROM UrgDnpy h LEFT JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo WHERE ");
    // Both conditions take exactly one parameter. When several slips share a number, the one with
    // the highest internal number is taken.
    if (!mgrquery::runCurrent(&q, sql + (edp != 0 ? QStringLiteral("h.iUrgEDPNo = ?") : QStringLiteral("h.cUrgDnpyNo = ? ORDER BY h.iUrgEDPNo DESC LIMIT 1")),
            { edp != 0 ? QVariant(edp) : QVariant(key) }, error))
        return false;
    if (!q.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    // Tested before the model is filled, so a refused slip leaves *model at its defaults.
    if (q.value(6).toInt() == 2) {
        *error = QStringLiteral("YC20E_AKADEN");
        return false;
    }
    model->edp = q.value(0).toLongLong();
    model->number = dbvalue::toText(q.value(1));
    model->date = q.value(2).toInt();
    model->customerCode = dbvalue::toText(q.value(3));
    model->customerName = dbvalue::toText(q.value(4));
    model->total = dbvalue::toText(q.value(5));
    model->lines = q.value(7).toInt();
    return true;
}

// Only a true return makes result->numbers valid: after a refusal it can still hold numbers of
// slips that were not committed.
bool run(qint64 modelEdp, int slipDate, const QStringList &customerCodes, Result *result, QString *error)
{
    *result = Result();
    if (customerCodes.isEmpty()) {
        *error = QStringLiteral("YC20E_NOCUSTOMER");
        return false;
    }
    if (slipDate <= 0) {
        *error = QStringLiteral("YC20E_DATE");
        return false;
    }
    // The customers, as stored, each once and each known.
    QStringList codes;
    for (const QString &typed : customerCodes) {
        QString code;
        if (!slipcode::format(13, typed, &code))
            code = typed.trimmed();
        // Compared after formatting, so two spellings that format to the same code count as a
        // double.
        if (codes.contains(code)) {
            *error = QStringLiteral("YC20E_DOUBLE");
            result->failedCustomer = code;
            return false;
        }
        QSqlQuery q;
        if (!mgrquery::runCurrent(&q, QStringLiteral("SELECT 1 FROM Tksk WHERE cTkskCd = ?"), { code }, error))
            return false;
        if (!q.next()) {
            *error = QStringLiteral("YC20E_CUSTOMER");
            result->failedCustomer = code;
            return false;
        }
        codes << code;
    }
    // Reads the slip again by its internal number, so one that is gone or red is refused before
    // the business object is used.
    Model model;
    if (!readModel(modelEdp, QString(), &model, error))
        return false;

    Urg u;
    QStringList src;
    // The slots are addressed by index, so the buffer needs its full length before the first call.
    for (int i = 0; i < Urg::kSlotCount; ++i)
        src << QString();
    // The model is asked for by internal number: 1234 becomes "[=1234]". Warnings do not pass
    // while loading, so any text from these two calls stops the batch.
    src[0] = QStringLiteral("[=%1]").arg(model.edp);
    if (!call(u, 6, 49, 0, 0, src, false, error) || !call(u, 0, 0, 0, 0, src, false, error))
        return false;
    // Text that is no number counts as 0 lines, and the upper bound keeps the line loop within
    // kMaxLines.
    const int lines = qBound(0, at(src, headPos(2036)).trimmed().toInt(), Urg::kMaxLines);

    QString e;
    QSqlDatabase db = TDbRegistry::instance().current(&e);
    if (!db.isValid()) {
        *error = e;
        return false;
    }
    // Every slip or none.
    DbTransaction all(db);
    if (!all.isActive()) {
        *error = all.errorText();
        return false;
    }
    for (const QString &code : codes) {
        // Set before any call for this customer, so each failure below already names it.
        result->failedCustomer = code;
        QStringList b;
        // A new buffer for each slip keeps values of the previous customer out of this one.
        for (int i = 0; i < Urg::kSlotCount; ++i)
            b << QString();
        const long header = 1 | 16;
        if (!call(u, 6, 50, 0, 0, b, true, error) || !call(u, 6, 49, 0, 0, b, true, error)
            || !call(u, 1, 273, 0, 0, b, true, error))
            return false;
        // Date, customer and transaction kind are entered one at a time, each followed by its own
        // call, so that the business object can react to one before the next is set.
        b[headPos(20002)] = QString::number(slipDate);
        if (!call(u, 1, header, 0, headPos(20002) + 1, b, true, error))
            return false;
        b[headPos(1041)] = code;
        if (!call(u, 1, header, 0, headPos(1041) + 1, b, true, error))
            return false;
        // A model without a kind leaves whatever the earlier calls put in this slot.
        const QString trKind = at(src, headPos(20003));
        if (!trKind.isEmpty()) {
            b[headPos(20003)] = trKind;
            if (!call(u, 1, header | 256, 0, headPos(20003) + 1, b, true, error))
                return false;
        }
        // Copied after the customer and kind calls, so the model's values replace what those calls
        // filled in; an item empty in the model is emptied here too.
        for (int item : kModelHead)
            b[headPos(item)] = at(src, headPos(item));
        for (int r = 0; r < lines; ++r) {
            // src and b share one layout, so one offset serves both. For r = 2 the line starts at
            // kHeadCount + 2 * kLineItems and gets line number 3.
            const int from = Urg::kHeadCount + r * Urg::kLineItems;
            b[from + linePos(20052)] = QString::number(r + 1);
            for (const Span &sp : kModelLine) {
                for (int i = 0; i < sp.count; ++i)
                    b[from + sp.from + i] = at(src, from + sp.from + i);
            }
            b[from + linePos(1032)] = at(src, from + linePos(1032));
        }
        b[headPos(2036)] = QString::number(lines);
        // Warnings may pass in the first two calls but not in the last, where any text refuses the
        // slip and with it the batch.
        if (!call(u, 2, 17, 0, 0, b, true, error) || !call(u, 3, 128, 0, 0, b, true, error)
            || !call(u, 3, 0, 0, 0, b, false, error))
            return false;
        // Nothing here fills item 20001; the number is what the business object left in the
        // buffer.
        result->numbers << at(b, headPos(20001));
    }
    if (!all.commit()) {
        *error = all.errorText();
        return false;
    }
    // Still holds the last customer after the loop, so it is emptied only once the commit has
    // succeeded.
    result->failedCustomer.clear();
    return true;
}

} // namespace yc20
