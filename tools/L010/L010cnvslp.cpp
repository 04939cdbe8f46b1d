// Conversion of the sales slips (S_SLIPHD with its lines in S_SLIP) through
// the sales-slip business object, so that the slip engine numbers, prices,
// taxes and stores them as a slip typed in.

#include "tools/L010/L010cnv.h"

#include "base/Cp932.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomNyknDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"
#include "platform/db/DbTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>
#include <utility>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

const QString kWaitUrg = QStringLiteral("売上伝票のコンバート中です。お待ちください.....");

} // namespace

// Writes an amount as decimal text, or returns false and leaves out untouched when MoneyParts
// refuses the value. With a whole part of 12 and a fraction of 2500 ten-thousandths, 0.25 loses
// its 0 and the result is 12.25. For -3 and -5000 the fraction is made positive first; otherwise
// cutting one character off -0.5 would leave 0.5 and give -30.5. A whole part of 0 has no sign of
// its own, so there the fraction is written in full with its sign.
bool TL010Cnv::MoneyText(double value, QString *out)
{
    qint64 whole = 0, fraction = 0;
    if (!MoneyParts(value, &whole, &fraction))
        return false;
    // The places as an amount of ten-thousandths writes them ("0.25" less its "0").
    *out = fraction == 0 ? QString::number(whole)
        : whole == 0     ? dbvalue::unitsText(fraction)
                         : QString::number(whole) + dbvalue::unitsText(std::abs(fraction)).mid(1);
    return true;
}

// Pairs each head with its lines by position alone: the line file is read straight through and
// each head takes the next lineCount(head) records. fn saves one slip or passes it over. Slips are
// saved in chunks under one savepoint; a refused slip rolls its chunk back and the accepted ones
// are saved again. On Failed, errorText and errorTag tell the cause and the file.
int TL010Cnv::ReadSlips(TSlipEngine &bo, const QString &headFile, const QString &lineFile,
    const QString &waitText, const std::function<int(const BtiRecord &)> &lineCount,
    const std::function<void(const BtiRecord &, const QList<BtiRecord> &)> &fn, QString *errorText,
    QString *errorTag)
{
    BtiFile lines;
    const l010::BtiKind *kind = l010::findKind(lineFile);
    if (!lines.open(m_workFolder, *kind, errorText)) {
        *errorTag = QString::fromLatin1(kind->tag);
        return Failed;
    }
    const l010::BtiKind *headKind = l010::findKind(headFile);
    const QString headTag = headKind ? QString::fromLatin1(headKind->tag) : headFile;
    // Held outside every chunk's savepoint: the step's transaction keeps them locked.
    if (!bo.holdCounters(errorText)) {
        *errorTag = headTag;
        return Failed;
    }
    QString lineError;
    // Set once the line file has no record for a head that still expects one. From then on no slip
    // is saved, because the pairing is lost.
    bool linesShort = false;
    int index = 0;
    // A savepoint a slip would copy every page the slip changes into the
    // engine's undo journal again for each slip: a chunk's savepoint copies
    // it once. The chunk shrinks after a refusal (each costs the saves
    // before it in its chunk again) and grows back while none comes.
    constexpr int kMostInChunk = 64;
    // A copy of a slip already accepted in the open chunk, kept so that it can be saved again
    // after a rollback.
    struct Slip {
        BtiRecord head;
        QList<BtiRecord> lines;
    };
    QList<Slip> chunk;
    std::optional<DbTransaction> chunkTx;
    // Stays between 1 and kMostInChunk: halved by a refusal, doubled when a full chunk is closed.
    int chunkLimit = kMostInChunk;
    // Text of an error that ends the step. The callback given to ReadFile returns nothing, so the
    // error is kept here, the remaining heads are skipped, and it is reported after the reading.
    QString failure;
    QSqlDatabase db = Db(errorText);
    if (!db.isValid()) {
        *errorTag = headTag;
        return Failed;
    }
    const auto beginChunk = [&]() {
        chunk.clear();
        chunkTx.emplace(db);
        if (chunkTx->isActive())
            return true;
        failure = chunkTx->errorText();
        chunkTx.reset();
        return false;
    };
    const auto endChunk = [&]() {
        if (chunkTx && !chunkTx->commit()) {
            failure = chunkTx->errorText();
            return false;
        }
        chunkTx.reset();
        chunk.clear();
        return true;
    };
    // Saves one slip inside the current chunk. Example: with a limit of 64, slips 1 to 10 are
    // accepted and slip 11 is refused. The savepoint is rolled back, the limit falls to 32, slips
    // 1 to 10 are saved again and their chunk is closed at once; slip 12 then opens a new chunk.
    const auto save = [&](const BtiRecord &head, const QList<BtiRecord> &slipLines) {
        // A full chunk is closed only when the next slip comes, so the last chunk stays open until
        // ReadSlips closes it after the reading.
        if (chunk.size() >= chunkLimit) {
            if (!endChunk())
                return;
            chunkLimit = std::min(chunkLimit * 2, kMostInChunk);
        }
        if (!chunkTx && !beginChunk())
            return;
        // fn reports a refusal through this flag alone, so it has to be cleared before each call,
        // or an earlier refusal would count against this slip.
        m_undoRecord = false;
        fn(head, slipLines);
        if (!m_undoRecord) {
            // Slips that fn passed over without saving land here as well; they count towards the
            // limit and are passed over again in a replay.
            chunk.append({ head, slipLines });
            return;
        }
        // Refused (and logged): the chunk goes back to its start, and the
        // slips saved in it before this one are saved again as they were.
        chunkTx->rollback();
        chunkTx.reset();
        const QList<Slip> again = std::exchange(chunk, {});
        chunkLimit = std::max(1, chunkLimit / 2);
        if (again.isEmpty())
            return;
        // Copied after the refusal has been logged and put back after the replay. fn counts its
        // records again during the replay, and without the copy the slips saved twice would be
        // counted twice.
        const TL010Log counted = m_log;
        if (!beginChunk())
            return;
        for (const Slip &slip : again) {
            m_undoRecord = false;
            fn(slip.head, slip.lines);
            // These slips were accepted before in the same order, so a refusal now is treated as
            // an internal error and ends the step.
            if (m_undoRecord) {
                failure = QStringLiteral("[INTERNAL]%1: 保存し直した伝票が拒否されました").arg(headTag);
                return;
            }
        }
        m_log = counted;
        (void)endChunk();
    };
    int r = ReadFile(
        headFile, waitText,
        [&](const BtiRecord &head, const QString &) {
            if (!failure.isEmpty() || linesShort)
                return; // the step fails
            // The slip's lines follow in the line file whether the slip is converted or not.
            QList<BtiRecord> slipLines;
            // A count of 0 or below reads no line, which leaves the line file where the next head
            // expects it.
            for (int n = 0; n < lineCount(head) && !linesShort; ++n) {
                BtiRecord line;
                if (lines.next(&line, &lineError))
                    slipLines.append(line);
                else
                    linesShort = true;
            }
            if (m_progress && index % 10 == 0)
                m_progress->DispMessage(
                    QStringLiteral("%1(%2/%3)").arg(waitText).arg(index).arg(m_fileCount));
            ++index;
            if (!linesShort)
                save(head, slipLines);
        },
        errorText, errorTag, OwnChunks);
    // Closes the last chunk. It has to come before the test of failure below, because a commit
    // that fails here sets it.
    if (r == Ok && failure.isEmpty() && !linesShort)
        (void)endChunk();
    if (r == Ok && !failure.isEmpty()) {
        *errorTag = headTag;
        *errorText = failure;
        return Failed;
    }
    if (r == Ok && linesShort) {
        // A line file that ends early would pair the next slips with wrong lines.
        *errorTag = lines.tag();
        *errorText = lineError.isEmpty() ? QStringLiteral("%1 (%2): 明細の件数が見出しの合計に足りません。")
                                               .arg(lines.fileName(), lines.tag())
                                         : lineError;
        return Failed;
    }
    // Reached only when the last chunk is closed and each head had its lines.
    if (r == Ok && !bo.endHeldCounters(errorText)) {
        *errorTag = headTag;
        return Failed;
    }
    return r;
}

// Must run once on an engine before the slips of a step are passed to SaveSlip. It sets the two
// options that hold for the whole run and then sends the command 6 / 49, which loads the fixed
// tables. The buffer sent along is empty, since no slip is open yet.
bool TL010Cnv::BeginSlipRun(TSlipEngine &bo, QString *error)
{
    QStringList b;
    long ret = 0;
    error->clear();
    // Every converted slip brings its old number.
    bo.setOfferNumber(false);
    // Every slip is saved inside its record's savepoint (ReadFile), which a
    // refused slip rolls back (Refuse): the save needs no level of its own.
    bo.setCallerSavepoint(true);
    bo.DoProc(6, 49, 0, 0, b, *error, ret);
    return ret == 0;
}

// Takes one slip through the engine in a fixed order: new slip, customer, the other slots by fill,
// save. The customer command comes before fill, so what fill writes replaces what the engine
// derived from the customer. The buffer belongs to the caller and is kept from slip to slip; it is
// made anew when the slot count differs, as when another slip type follows. On false, error holds
// a text for the log.
bool TL010Cnv::SaveSlip(TSlipEngine &bo, int slots, int customerPos, const QString &customerCode, int rows,
    QStringList *b, QString *error, const std::function<QString()> &fill)
{
    const auto call = [&](long ctrl, long sub, long field) {
        long ret = 0;
        error->clear();
        bo.DoProc(ctrl, sub, 0, field, *b, *error, ret);
        if (ret == 0)
            return true;
        // A refusal without a text still gets one, so that the caller has something to log.
        if (error->isEmpty())
            *error = QStringLiteral("[INTERNAL]DoProc %1/%2").arg(ctrl).arg(sub);
        return false;
    };
    // One buffer for every slip of a run, emptied by the new slip command
    // below: a list of thousands of slots made and freed for each slip cost
    // more than the slip's checks.
    if (b->size() != slots)
        *b = QStringList(slots);
    // The run was begun (6 / 49) by the step: the fixed tables are read once, not per slip.
    if (!call(1, 273, 0))
        return false;
    // The next new slip empties only what this one writes.
    bo.setRowsWritten(rows);
    // The customer first, as typed in: the object fills what follows from it.
    (*b)[customerPos] = customerCode;
    // The slots count from 0 but the command's field from 1: customer slot 14 is sent as field 15.
    // A slip without a customer code skips this command.
    if (!customerCode.isEmpty() && !call(1, 1 | 16, customerPos + 1))
        return false;
    *error = fill();
    // fill returns an empty text on success; anything else is its reason to stop, and the slip is
    // not saved.
    if (!error->isEmpty())
        return false;
    // The save computes everything derived itself (amounts, tax, totals).
    return call(3, 0, 0);
}

// Converts the sales slips of one pass. Pass 0 takes the slips whose byte 177 is not 1, pass 1
// those where it is 1, which refer to another slip. Both read the head and line files from the
// start, and reserved sales (kind 3) are left to CnvJchDnpy. The customer and ship-to names are
// loaded into memory first, so the slips need no query for them.
int TL010Cnv::CnvUrgDnpy(int pass, QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("売上伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // Customers by code with their closing group, ship-to names by code.
    struct Customer {
        QString name;
        // 0 means billed at any time and sets iZuijiSkyKb on the customer's slips.
        int group = 0;
    };
    QHash<QString, Customer> customers;
    QHash<QString, QString> shipTo;
    {
        QSqlQuery c(db);
        QSqlQuery h(db);
        if (!c.exec(QStringLiteral("SELECT cInitTkskCd, cTkskNm, iTkskShmCd FROM Tksk"))
            || !h.exec(QStringLiteral("SELECT cInitHssskCd, cHssskNm FROM Hsssk"))) {
            *errorText = dberror::sqlExcept(c.lastError().isValid() ? c : h);
            *errorTag = QStringLiteral("SSHD");
            return Failed;
        }
        while (c.next())
            customers.insert(c.value(0).toString(), { c.value(1).toString(), c.value(2).toInt() });
        while (h.next())
            shipTo.insert(h.value(0).toString(), h.value(1).toString());
    }
    TqcomUrgDnpy bo;
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = QStringLiteral("SSHD");
        return Failed;
    }
    // Prepared once for the step, not once a slip.
    QSqlQuery referred(db);
    QSqlQuery estimated(db);
    if (!referred.prepare(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy WHERE cInitUrgDnpyNo = ?"))
        || !estimated.prepare(QStringLiteral("SELECT iMtsmrEDPNo FROM Mtsmr WHERE cInitMtsmrNo = ?"))) {
        *errorText = dberror::sqlExcept(referred.lastError().isValid() ? referred : estimated);
        *errorTag = QStringLiteral("SSHD");
        return Failed;
    }
    const int r = ReadSlips(
        bo.engine(), QStringLiteral("S_SLIPHD.BTI"), QStringLiteral("S_SLIP.BTI"), kWaitUrg,
        [](const BtiRecord &rec) { return int(rec.u16(192)); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            const int count = int(slipLines.size());
            const qint8 kind = qint8(rec.u8(64));
            const qint8 ref = qint8(rec.u8(177));
            if (kind == 3 || (pass == 0 && ref == 1) || (pass == 1 && ref != 1) || count == 0)
                return; // another pass's, a reserved sale, or a slip without lines: not counted
            m_log.CountRecord();
            QString number, customer, estimate, ship, memo, refNo;
            const QString bad
                = BadTexts(rec, { { 0, 16 }, { 16, 14 }, { 50, 14 }, { 67, 14 }, { 81, 55 }, { 178, 14 } },
                    { &number, &customer, &estimate, &ship, &memo, &refNo });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            // Checked before any line is written: the line slots are computed from the line
            // number, and a slip beyond kMaxLines could index past the slots of the buffer. The
            // reason gives 0 for the head and 192 for the offset of the count.
            if (count > TqcomUrgDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-192-L010E_VALUE_RANGE"));
            const QString customerCode = ReplaceQuote(customer).trimmed();
            const auto found = customers.constFind(customerCode);
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            // The old number finds the slip again (referring slips, orders); a customer
            // billed at any time (closing group 0, found) has its slips billed at any time.
            QList<std::pair<QString, QVariant>> own { { QStringLiteral("cInitUrgDnpyNo"),
                ReplaceQuote(number).trimmed() } };
            if (found != customers.cend() && found->group == 0)
                own.append({ QStringLiteral("iZuijiSkyKb"), 1 });
            // The shipped and delivery-note marks are the batch runs' (a save stores
            // a new slip unmarked): the old slip's marks come in as its own columns.
            own.append({ QStringLiteral("iHssZumi"), int(qint8(rec.u8(176))) });
            own.append({ QStringLiteral("iNhnshHkkZumi"), int(qint8(rec.u8(174))) });
            (void)bo.engine().setNewSlipColumns(own);
            const bool ok
                = SaveSlip(bo.engine(), TqcomUrgDnpy::kSlotCount, 14, customerCode, count, &b, &e, [&]() -> QString {
                      putInt(3, kind);
                      put(1, ReplaceQuote(number).trimmed());
                      putInt(2, rec.i32(30));
                      put(4, QStringLiteral("1"));
                      putInt(8, qint8(rec.u8(200)));
                      // 0 and 2 both become 1, 1 becomes 2, and a higher value is raised by one,
                      // so 3 becomes 4.
                      putInt(9, ref == 0 || ref == 2 ? 1 : ref == 1 ? 2 : ref + 1);
                      // Only pass 1 comes here. Pass 0 has already stored its slips with their old
                      // number in cInitUrgDnpyNo, so the old number leads to the new one. The old
                      // number goes to slot 11 even when no slip is found; slot 10 is then left as
                      // it was.
                      if (ref == 1 && !refNo.trimmed().isEmpty()) {
                          put(11, refNo);
                          referred.addBindValue(ReplaceQuote(refNo).trimmed());
                          if (!referred.exec())
                              return dberror::sqlExcept(referred);
                          if (referred.next())
                              putInt(10, referred.value(0).toLongLong());
                          // Ends the result so that the prepared query can be bound again for the
                          // next slip.
                          referred.finish();
                      }
                      // Finds the estimate by the number CnvMtsmr stored in cInitMtsmrNo, so the
                      // estimates have to be converted earlier. Without a match neither slot is
                      // written.
                      if (!estimate.trimmed().isEmpty()) {
                          estimated.addBindValue(ReplaceQuote(estimate).trimmed());
                          if (!estimated.exec())
                              return dberror::sqlExcept(estimated);
                          if (estimated.next()) {
                              putInt(12, estimated.value(0).toLongLong());
                              put(13, ReplaceQuote(estimate));
                          }
                          estimated.finish();
                      }
                      put(21, customerCode);
                      if (!customerCode.isEmpty()) {
                          // The name comes from the customer table loaded at the start, not from
                          // the slip; an unknown code gives an empty string rather than a null
                          // one.
                          const QString name
                              = found == customers.cend() ? QString(QLatin1String("")) : found->name;
                          put(15, name);
                          put(22, name);
                      }
                      putInt(17, qint8(rec.u8(168)) + 1);
                      const QString shipCode = ReplaceQuote(ship).trimmed();
                      put(18, shipCode);
                      if (!shipCode.isEmpty())
                          put(19, shipTo.value(shipCode, QString(QLatin1String(""))));
                      // 0 stands for no code here, and the slot keeps what it held after the
                      // customer command.
                      if (rec.i16(34) != 0)
                          put(20, FmtTntshCd(levels, rec.i16(34)));
                      if (kind != 1) {
                          putInt(23, rec.i32(40));
                          putInt(26, qint8(rec.u8(66)));
                          putInt(27, rec.i32(46));
                      }
                      putInt(28, rec.i32(36));
                      putInt(31, qint8(rec.u8(65)));
                      put(33, memo);
                      if (rec.u16(44) != 0)
                          putInt(36, rec.u16(44));
                      for (int n = 0; n < count; ++n) {
                          const BtiRecord &l = slipLines.at(n);
                          // First slot of line n: the head slots come first, then kLineItems slots
                          // for each line. The offsets added below are relative to it.
                          const int at = TqcomUrgDnpy::kHeadCount + TqcomUrgDnpy::kLineItems * n;
                          QString code, name, unit, note;
                          const QString badLine
                              = BadTexts(l, { { 37, 14 }, { 51, 53 }, { 112, 5 }, { 150, 9 } },
                                  { &code, &name, &unit, &note });
                          // Puts the line number in place of the head's 0: a reason that starts
                          // with 0-37 on the third line then starts with 3-37.
                          if (!badLine.isEmpty())
                              return QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2));
                          const qint8 lineKind = qint8(l.u8(36));
                          const double amount = l.f64(133);
                          const double sub = l.f64(141);
                          const qint8 subKind = qint8(l.u8(159));
                          QString qty, price, cost, amountText, subText;
                          // All five amounts are turned into text before the line's first slot is
                          // written, and one reason with offset 104 covers them all. The price
                          // loses its sign, because the sign of a goods line is carried by the
                          // quantity.
                          if (!MoneyText(l.f64(104), &qty) || !MoneyText(std::fabs(l.f64(117)), &price)
                              || !MoneyText(l.f64(125), &cost) || !MoneyText(amount, &amountText)
                              || !MoneyText(sub, &subText))
                              return QStringLiteral("%1-104-L010E_VALUE_RANGE").arg(n + 1);
                          putInt(at + 0, n + 1);
                          int sentKind = lineKind;
                          if (lineKind == 1 || lineKind == 2) {
                              // The kind and the quantity's sign follow the amount; a referring slip turns
                              // them round.
                              const bool returned = pass == 0 ? (lineKind == 1 ? amount < 0 : amount <= 0)
                                                              : (lineKind == 1 ? amount > 0 : amount >= 0);
                              // Example in pass 0: kind 1 with an amount of -500 is a return, so
                              // kind 2 is sent with a negative quantity. In pass 1 the same line
                              // is no return and keeps kind 1, still with a negative quantity. An
                              // amount of 0 leaves the old kind as it is in both passes.
                              sentKind = pass == 0 ? (returned ? 2 : 1) : (returned ? 2 : 1);
                              const bool negative = pass == 0 ? returned : !returned;
                              // The stored sign is dropped here and set again from negative, so
                              // that a quantity stored as -3 does not become --3.
                              const QString magnitude = qty.startsWith(QLatin1Char('-')) ? qty.mid(1) : qty;
                              put(at + 8, ReplaceQuote(code));
                              L010ShhnData product;
                              // The suffix is added only while name and suffix together stay below
                              // 40 bytes in code page 932, where a kanji takes two bytes: 30 and 9
                              // bytes are joined, 30 and 10 are not.
                              if (FindShhn(ReplaceQuote(code), &product) && !product.suffix.isEmpty()
                                  && cp932::byteLength(name + product.suffix) < 40)
                                  name += product.suffix;
                              put(at + 17, QStringLiteral("0"));
                              put(at + 18, QStringLiteral("0"));
                              // A quantity of 0 gets no minus sign, so -0 is never sent.
                              put(at + 19,
                                  negative && magnitude != QLatin1String("0") ? QLatin1Char('-') + magnitude
                                                                              : magnitude);
                              put(at + 20, unit);
                              put(at + 21, price);
                              put(at + 22, cost);
                          }
                          putInt(at + 1, sentKind);
                          if (!name.isEmpty())
                              put(at + 9, name);
                          if (lineKind != 8 && lineKind != 9)
                              putInt(at + 24, subKind + 1);
                          putInt(at + 25, l.u8(175) == 0 ? 6 : qint8(l.u8(175)));
                          put(at + 26, note);
                          if (lineKind == 9)
                              put(at + 30, subText);
                          if (subKind == 0)
                              put(at + 28, subText);
                          else if (subKind == 1)
                              put(at + 29, subText);
                          // Only kind 1 of the second amount is added to the line total: 1000 with
                          // 80 gives 1080 for kind 1 and 1000 for the others. Lines of kind 8 and
                          // 9 get no total.
                          if (lineKind != 8 && lineKind != 9) {
                              QString total;
                              (void)MoneyText(amount + (subKind == 1 ? sub : 0.0), &total);
                              put(at + 31, total);
                          }
                      }
                      putInt(69, count);
                      QString a, bAmount, c;
                      // Slot 61 gets the first amount less the other two: 1080, 80 and 0 give
                      // 1000.
                      if (!MoneyText(rec.f64(136) - rec.f64(144) - rec.f64(152), &a)
                          || !MoneyText(rec.f64(144), &bAmount) || !MoneyText(rec.f64(152), &c))
                          return QStringLiteral("0-136-L010E_VALUE_RANGE");
                      put(61, a);
                      put(62, bAmount);
                      put(64, c);
                      return QString();
                  });
            if (!ok)
                return Refuse(label, number, e);
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// The order of the passes matters: pass 1 looks up the slips that pass 0 stored, and it does not
// start when pass 0 fails.
int TL010Cnv::StepUrgDnpy(QString *errorText, QString *errorTag)
{
    const int r = CnvUrgDnpy(0, errorText, errorTag);
    return r != Ok ? r : CnvUrgDnpy(1, errorText, errorTag);
}

// Converts the estimates with the same steps as the sales slips, but in one pass and without
// loading names, since the ship-to name stands in the record itself. Each estimate is stored with
// its old number in cInitMtsmrNo, which the sales and order conversions search later.
int TL010Cnv::CnvMtsmr(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("見積");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // Old line kinds 1..9 to the estimate's kinds; anything else is a goods line.
    static const int kKinds[] = { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };
    TQcomMtsmr bo;
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = QStringLiteral("ESHD");
        return Failed;
    }
    const int r = ReadSlips(
        bo.engine(), QStringLiteral("ESTIHD.BTI"), QStringLiteral("ESTIMATE.BTI"),
        QStringLiteral("見積伝票のコンバート中です。お待ちください....."),
        [](const BtiRecord &rec) { return int(qint8(rec.u8(345))); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            // The count is a signed byte. A stored 200 reads as -56: ReadSlips then takes no
            // lines, and the range check below refuses the estimate.
            const int count = qint8(rec.u8(345));
            if (count == 0)
                return; // no trace of an estimate without lines
            m_log.CountRecord();
            QString number, customer, title, shipTo, shipName, terms, note, memo;
            const QString bad = BadTexts(rec,
                { { 0, 14 }, { 14, 14 }, { 47, 45 }, { 96, 14 }, { 110, 41 }, { 151, 31 }, { 182, 41 },
                    { 223, 97 } },
                { &number, &customer, &title, &shipTo, &shipName, &terms, &note, &memo });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            if (count < 0 || count > TQcomMtsmr::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-345-L010E_VALUE_RANGE"));
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            const QString saved = ReplaceQuote(number).trimmed();
            // The old number finds the estimate again (the sales slips that came from it).
            (void)bo.engine().setNewSlipColumns({ { QStringLiteral("cInitMtsmrNo"), saved } });
            const bool ok = SaveSlip(bo.engine(), TQcomMtsmr::kSlotCount, 11,
                ReplaceQuote(customer).trimmed(), count, &b, &e, [&]() -> QString {
                    put(1, saved);
                    putInt(2, rec.i32(28));
                    put(3, title);
                    putInt(4, qint8(rec.u8(37)));
                    putInt(5, qint8(rec.u8(46)));
                    putInt(6, rec.i32(42));
                    put(7, terms);
                    if (rec.i32(38) != 0)
                        putInt(8, rec.i32(38));
                    put(9, note);
                    putInt(10, rec.i32(92));
                    putInt(13, qint8(rec.u8(320)) + 1);
                    // The five values keep their places: a value of 0 leaves its slot alone and
                    // the others do not move up. The third, at offset 329, goes to slot 16.
                    for (int k = 0; k < 5; ++k) {
                        if (rec.i32(321 + 4 * k) != 0)
                            putInt(14 + k, rec.i32(321 + 4 * k));
                    }
                    if (rec.i16(32) != 0)
                        put(19, FmtTntshCd(levels, rec.i16(32)));
                    put(20, ReplaceQuote(shipTo).trimmed());
                    put(21, shipName);
                    putInt(22, qint8(rec.u8(34)));
                    put(24, memo);
                    for (int n = 0; n < count; ++n) {
                        const BtiRecord &l = slipLines.at(n);
                        const int at = TQcomMtsmr::kHeadCount + TQcomMtsmr::kLineItems * n;
                        QString code, name, unit, remark;
                        const QString badLine
                            = BadTexts(l, { { 34, 14 }, { 48, 53 }, { 109, 5 }, { 138, 9 } },
                                { &code, &name, &unit, &remark });
                        if (!badLine.isEmpty())
                            return QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2));
                        const qint8 old = qint8(l.u8(33));
                        // Old kinds 2 and 3 both become 2, and from there on the new kind is one
                        // less: 4 becomes 3 and 9 becomes 8. The range test also keeps the index
                        // inside the table.
                        const int kind = old >= 1 && old <= 9 ? kKinds[old] : 1;
                        const qint8 subKind = qint8(l.u8(147));
                        QString qty, price, cost, sub, amount;
                        // Quantity and price keep their signs here, unlike on the sales slips, and
                        // the total is checked together with the amounts it is made of.
                        if (!MoneyText(l.f64(101), &qty) || !MoneyText(l.f64(114), &price)
                            || !MoneyText(l.f64(122), &cost) || !MoneyText(l.f64(148), &sub)
                            || !MoneyText(l.f64(130) + (subKind == 1 ? l.f64(148) : 0.0), &amount))
                            return QStringLiteral("%1-101-L010E_VALUE_RANGE").arg(n + 1);
                        putInt(at + 0, n + 1);
                        putInt(at + 1, kind);
                        if (kind == 1) {
                            const QString productCode = ReplaceQuote(code);
                            put(at + 2, productCode);
                            L010ShhnData product;
                            if (FindShhn(productCode, &product) && !product.suffix.isEmpty()
                                && cp932::byteLength(name + product.suffix) < 40)
                                name += product.suffix;
                            put(at + 11, QStringLiteral("0"));
                            put(at + 12, QStringLiteral("0"));
                            put(at + 13, qty);
                            put(at + 14, unit);
                            put(at + 15, price);
                            put(at + 16, cost);
                        }
                        if (!name.isEmpty())
                            put(at + 3, name);
                        if (kind < 7)
                            putInt(at + 18, subKind + 1);
                        putInt(at + 19, l.u8(157) == 0 ? 6 : qint8(l.u8(157)));
                        put(at + 20, remark);
                        // Kind 8 is the old 9, which carries its second amount in a slot of its
                        // own.
                        if (kind == 8)
                            put(at + 23, sub);
                        put(at + 24, amount);
                    }
                    putInt(58, count);
                    return QString();
                });
            if (!ok)
                return Refuse(label, number, e);
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Converts the receipt slips, the plainest of the four: no table is looked up, and a line has only
// its number, a kind, a remark and an amount.
int TL010Cnv::CnvNyknDnpy(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("入金伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    TqcomNyknDnpy bo;
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = QStringLiteral("RSHD");
        return Failed;
    }
    const int r = ReadSlips(
        bo.engine(), QStringLiteral("R_SLIPHD.BTI"), QStringLiteral("R_SLIP.BTI"),
        QStringLiteral("入金伝票のコンバート中です。お待ちください....."),
        [](const BtiRecord &rec) { return int(qint8(rec.u8(43))); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            const int count = qint8(rec.u8(43));
            if (count == 0)
                return;
            m_log.CountRecord();
            QString number, customer;
            const QString bad = BadTexts(rec, { { 0, 14 }, { 14, 14 } }, { &number, &customer });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            if (count < 0 || count > TqcomNyknDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-43-L010E_VALUE_RANGE"));
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            const bool ok = SaveSlip(bo.engine(), TqcomNyknDnpy::kSlotCount, 3,
                ReplaceQuote(customer).trimmed(), count, &b, &e, [&]() -> QString {
                    put(1, ReplaceQuote(number).trimmed());
                    putInt(2, rec.i32(28));
                    if (rec.i16(33) != 0)
                        put(5, FmtTntshCd(levels, rec.i16(33)));
                    putInt(6, qint8(rec.u8(32)));
                    for (int n = 0; n < count; ++n) {
                        const BtiRecord &l = slipLines.at(n);
                        const int at = TqcomNyknDnpy::kHeadCount + TqcomNyknDnpy::kLineItems * n;
                        QString remark, amount;
                        // The line has a single text, so it is read directly and the reason is
                        // built here with the line number in front.
                        if (!l.text(34, 31, &remark))
                            return QStringLiteral("%1-34-L010E_RECORD_TEXT").arg(n + 1);
                        if (!MoneyText(l.f64(65), &amount))
                            return QStringLiteral("%1-65-L010E_VALUE_RANGE").arg(n + 1);
                        putInt(at + 0, n + 1);
                        putInt(at + 1, qint8(l.u8(33)));
                        put(at + 4, remark);
                        put(at + 6, amount);
                    }
                    putInt(34, count);
                    return QString();
                });
            if (!ok)
                return Refuse(label, number, e);
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Has to run before the sales and order steps, which link to the estimates by the old number
// stored here.
int TL010Cnv::StepMtsmr(QString *errorText, QString *errorTag)
{
    return CnvMtsmr(errorText, errorTag);
}

int TL010Cnv::StepNyknDnpy(QString *errorText, QString *errorTag)
{
    return CnvNyknDnpy(errorText, errorTag);
}

// Converts the reserved sales, kind 3 in the sales slip files, into orders. It reads the same two
// files as CnvUrgDnpy and takes the slips that one passes over for their kind, so no slip becomes
// both a sale and an order. Slips of other kinds still have their lines read by ReadSlips, which
// keeps the files paired.
int TL010Cnv::CnvJchDnpy(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("受注伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    TqcomJchDnpy bo;
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = QStringLiteral("SSHD");
        return Failed;
    }
    const int r = ReadSlips(
        bo.engine(), QStringLiteral("S_SLIPHD.BTI"), QStringLiteral("S_SLIP.BTI"),
        QStringLiteral("受注伝票のコンバート中です。お待ちください....."),
        [](const BtiRecord &rec) { return int(rec.u16(192)); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            const int count = int(slipLines.size());
            if (qint8(rec.u8(64)) != 3 || count == 0)
                return; // only the reserved sales with lines
            m_log.CountRecord();
            QString number, customer, estimate, ship, memo;
            const QString bad = BadTexts(rec, { { 0, 16 }, { 16, 14 }, { 50, 14 }, { 67, 14 }, { 81, 55 } },
                { &number, &customer, &estimate, &ship, &memo });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            if (count > TqcomJchDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-192-L010E_VALUE_RANGE"));
            const QString customerCode = ReplaceQuote(customer).trimmed();
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            const bool ok
                = SaveSlip(bo.engine(), TqcomJchDnpy::kSlotCount, 8, customerCode, count, &b, &e, [&]() -> QString {
                      put(1, ReplaceQuote(number).trimmed());
                      putInt(2, rec.i32(30));
                      putInt(3, qint8(rec.u8(200)) + 1);
                      put(4, QStringLiteral("1"));
                      // Both slots are written only when the estimate is found; an order whose
                      // estimate was refused is stored without the link.
                      if (!estimate.trimmed().isEmpty()) {
                          QSqlQuery q(db);
                          q.prepare(QStringLiteral("SELECT iMtsmrEDPNo FROM Mtsmr WHERE cInitMtsmrNo = ?"));
                          q.addBindValue(ReplaceQuote(estimate).trimmed());
                          if (!q.exec())
                              return dberror::sqlExcept(q);
                          if (q.next()) {
                              putInt(6, q.value(0).toLongLong());
                              put(7, ReplaceQuote(estimate));
                          }
                      }
                      put(14, customerCode);
                      putInt(10, qint8(rec.u8(168)) + 1);
                      put(11, ReplaceQuote(ship).trimmed());
                      if (rec.i16(34) != 0)
                          put(13, FmtTntshCd(levels, rec.i16(34)));
                      putInt(17, qint8(rec.u8(65)));
                      put(19, memo);
                      if (rec.u16(44) != 0)
                          putInt(20, rec.u16(44));
                      for (int n = 0; n < count; ++n) {
                          const BtiRecord &l = slipLines.at(n);
                          const int at = TqcomJchDnpy::kHeadCount + TqcomJchDnpy::kLineItems * n;
                          QString code, name, unit, note;
                          const QString badLine
                              = BadTexts(l, { { 37, 14 }, { 51, 53 }, { 112, 5 }, { 150, 9 } },
                                  { &code, &name, &unit, &note });
                          if (!badLine.isEmpty())
                              return QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2));
                          const qint8 old = qint8(l.u8(36));
                          const double amount = l.f64(133);
                          const double sub = l.f64(141);
                          const qint8 subKind = qint8(l.u8(159));
                          // Old kind 2 becomes 7, and 3 to 9 go down by one, so 8 becomes 7 as
                          // well and 9 becomes 8. Kind 1 and values outside 1 to 9 are goods
                          // lines.
                          int kind = old == 2 ? 7 : old >= 3 && old <= 9 ? old - 1 : 1;
                          // A goods line of a negative amount is a return: its own kind, signs as stored.
                          const bool returned = kind == 1 && amount < 0;
                          if (returned)
                              kind = 7;
                          QString qty, price, cost, subText, total;
                          const double q = l.f64(104);
                          const double p = l.f64(117);
                          // A return keeps the stored signs of quantity and price; on the other
                          // lines both are made positive, so -3 is sent as 3.
                          if (!MoneyText(returned ? q : std::fabs(q), &qty)
                              || !MoneyText(returned ? p : std::fabs(p), &price)
                              || !MoneyText(l.f64(125), &cost) || !MoneyText(sub, &subText)
                              || !MoneyText(amount + (subKind == 1 ? sub : 0.0), &total))
                              return QStringLiteral("%1-104-L010E_VALUE_RANGE").arg(n + 1);
                          putInt(at + 0, n + 1);
                          putInt(at + 1, kind);
                          putInt(at + 4, qint8(rec.u8(176)));
                          // Asks for the old kind, not the new one: a goods line turned into a
                          // return has kind 7 by now but still needs its product, quantity and
                          // prices.
                          if (old == 1 || (old < 1 || old > 9)) {
                              const QString productCode = ReplaceQuote(code);
                              putInt(at + 3, rec.i32(36));
                              put(at + 6, productCode);
                              L010ShhnData product;
                              if (FindShhn(productCode, &product) && !product.suffix.isEmpty()
                                  && cp932::byteLength(name + product.suffix) < 40)
                                  name += product.suffix;
                              put(at + 15, QStringLiteral("0"));
                              put(at + 16, QStringLiteral("0"));
                              put(at + 17, qty);
                              put(at + 18, unit);
                              put(at + 19, price);
                              put(at + 20, cost);
                          }
                          if (!name.isEmpty())
                              put(at + 7, name);
                          // Returns fall under kind 7 too, so they get neither this slot nor the
                          // total below.
                          if (kind != 7 && kind != 8)
                              putInt(at + 22, subKind + 1);
                          putInt(at + 23, l.u8(175) == 0 ? 6 : qint8(l.u8(175)));
                          put(at + 24, note);
                          if (kind == 8)
                              put(at + 27, subText);
                          if (kind != 7 && kind != 8)
                              put(at + 28, total);
                      }
                      putInt(52, count);
                      return QString();
                  });
            if (!ok)
                return Refuse(label, number, e);
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Without the operator's choice the step ends with Ok at once, and the reserved sales are stored
// neither as orders nor as sales, since CnvUrgDnpy passes them over in both passes.
int TL010Cnv::StepJchDnpy(QString *errorText, QString *errorTag)
{
    // Only when the operator asked for the reserved sales to become orders.
    if (!m_context.reservedSlips)
        return Ok;
    if (m_progress)
        m_progress->DispMessage(QStringLiteral("受注伝票のコンバート中です。お待ちください....."));
    return CnvJchDnpy(errorText, errorTag);
}
