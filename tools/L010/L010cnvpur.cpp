// Conversion of the purchase side and of what the sales windows keep: the
// purchase slips (L_SLIPHD / L_SLIP), payment slips (H_SLIPHD / H_SLIP) and
// stock transfers (Z_SLIPHD / Z_SLIP) through their slip objects, the
// standing slips (F_SLIPHD / F_SLIP) as
// stored presets, and the postal-code dictionary (POSTCODE) as updates of
// the template's rows.

#include "tools/L010/L010cnv.h"

#include "base/Cp932.h"
#include "platform/bizobj/TqcomShharDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomZaikoFrkDnpy.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/YA20Store.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

// Kind and sign of a purchase goods line (kinds 1 and 2) by its amount: an
// ordinary slip sends a line of the opposite sign as the other kind with a
// negative quantity; a slip referring to an earlier one turns that round.
struct SignedLine {
    // The kind the line is sent with, which can differ from the kind the record holds.
    int kind;
    // True when the quantity is to carry a minus sign; the price is sent without one either way.
    bool negative;
};

// Pass 0 pairs kind 1 with a positive quantity and kind 2 with a negative one; pass 1 pairs kind 1
// with a negative and kind 2 with a positive. The amount alone decides when a line changes kind,
// and the sign follows from the kind it ends up with. Any kind other than 1 is treated as 2, so
// callers must test the kind first.
SignedLine purchaseSign(int pass, int kind, double amount)
{
    // In pass 0 a kind 1 line of -500 becomes kind 2 with a negative quantity, and a kind 2 line
    // of 500 becomes kind 1 with a positive one.
    if (pass == 0) {
        // A zero amount keeps its kind in all four branches, because the comparisons that change
        // the kind are strict.
        if (kind == 1)
            return amount < 0 ? SignedLine { 2, true } : SignedLine { 1, false };
        return amount > 0 ? SignedLine { 1, false } : SignedLine { 2, true };
    }
    // In pass 1 a kind 1 line of 500 becomes kind 2 with a positive quantity, while one of -500
    // stays kind 1 with a negative quantity.
    if (kind == 1)
        return amount > 0 ? SignedLine { 2, false } : SignedLine { 1, true };
    return amount < 0 ? SignedLine { 1, true } : SignedLine { 2, false };
}

// Expects a magnitude without a sign of its own, as magnitudeOf returns it; a leading minus
// already there would be doubled.
QString withSign(const QString &magnitude, bool negative)
{
    // The text "0" stays unsigned, so a line without a quantity is not sent as "-0".
    return negative && magnitude != QLatin1String("0") ? QLatin1Char('-') + magnitude : magnitude;
}

// Works on the formatted text, not on the number, so the digits MoneyText produced are kept
// exactly as they are.
QString magnitudeOf(const QString &money)
{
    return money.startsWith(QLatin1Char('-')) ? money.mid(1) : money;
}

} // namespace

// Runs one statement and hands the query to the callback once per row, positioned on that row. A
// result without rows is a success and leaves the callback uncalled. The error text and tag are
// written only when the statement cannot be executed, so callers may return Failed straight away
// without setting them.
bool TL010Cnv::ReadRows(QSqlDatabase db, const QString &sql, const QString &tag,
    const std::function<void(const QSqlQuery &)> &row, QString *errorText, QString *errorTag)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *errorText = dberror::sqlExcept(q);
        *errorTag = tag;
        return false;
    }
    while (q.next())
        row(q);
    return true;
}

// Appends the product's suffix to the name in place and returns true only if it did so. An unknown
// product, an empty suffix or a result that would be too long leaves the name untouched, which is
// why the callers can ignore the return value.
bool TL010Cnv::Decorated(const QString &code, QString *name) const
{
    // The length is counted in CP932 bytes, not characters, and must stay below 40: a 36-byte name
    // takes a 3-byte suffix (39) but not a 4-byte one (40).
    L010ShhnData product;
    if (!FindShhn(code, &product) || product.suffix.isEmpty()
        || cp932::byteLength(*name + product.suffix) >= 40)
        return false;
    *name += product.suffix;
    return true;
}

// Converts one share of the purchase slips: pass 1 takes the headers of class 1, pass 0 all
// others. Each pass reads both files from the start and is a log step of its own. A slip that
// cannot be converted is refused and the run goes on with the next; only a failure around the run
// makes the method return something other than Ok.
int TL010Cnv::CnvShirDnpy(int pass, QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("仕入伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // Suppliers by code with their closing group.
    QHash<QString, int> closing;
    // Loaded once before the run, so that the closing group of a slip's supplier needs no query
    // per slip.
    if (!ReadRows(db, QStringLiteral("SELECT cShirskCd, iShirskShmCd FROM Shirsk"), QStringLiteral("LSHD"),
            [&](const QSqlQuery &q) { closing.insert(q.value(0).toString(), q.value(1).toInt()); }, errorText,
            errorTag))
        return Failed;
    TqcomShirDnpy bo;
    // BeginSlipRun fills in only the text, so the tag has to be set here.
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = QStringLiteral("LSHD");
        return Failed;
    }
    // The first callback takes the number of lines from the header at offset 197; the second
    // receives the header together with its collected lines.
    const int r = ReadSlips(bo.engine(),
        QStringLiteral("L_SLIPHD.BTI"), QStringLiteral("L_SLIP.BTI"),
        QStringLiteral("仕入伝票のコンバート中です。お待ちください....."),
        [](const BtiRecord &rec) { return int(rec.u16(197)); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            const int count = int(slipLines.size());
            const qint8 slipClass = qint8(rec.u8(182));
            // Leaving before CountRecord matters: each slip is met in both passes and would
            // otherwise be counted twice.
            if ((pass == 0 && slipClass == 1) || (pass == 1 && slipClass != 1) || count == 0)
                return; // the other pass's, or a slip without lines: not counted
            m_log.CountRecord();
            QString number, supplier, memo, refNo;
            const QString bad = BadTexts(
                rec, { { 0, 16 }, { 16, 14 }, { 89, 55 }, { 183, 14 } }, { &number, &supplier, &memo, &refNo });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            // Must come before the buffer is filled, since the line slots are computed from the
            // line index and a longer slip would run past the last one.
            if (count > TqcomShirDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-197-L010E_VALUE_RANGE"));
            const QString supplierCode = ReplaceQuote(supplier).trimmed();
            const QString saved = ReplaceQuote(number).trimmed();
            // The buffer is a member used again for slip after slip. The put helpers index it
            // directly, so it must already have its full number of slots when the filling callback
            // runs; nothing in this method sizes it.
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            // The callback fills the slots and returns an empty string, or the code of the first
            // fault it meets. That code or the object's own error comes back in e and is what the
            // refusal below reports.
            const bool ok = SaveSlip(bo.engine(), TqcomShirDnpy::kSlotCount, 4, supplierCode, count, &b, &e,
                [&]() -> QString {
                    const qint8 cash = qint8(rec.u8(44));
                    put(1, saved);
                    putInt(2, rec.i32(30));
                    putInt(3, cash);
                    put(6, supplierCode);
                    // Classes 0 and 2 are sent as 1, class 1 as 2 and the others as class plus
                    // one, so 3 becomes 4.
                    putInt(10, slipClass == 0 || slipClass == 2 ? 1 : slipClass == 1 ? 2 : slipClass + 1);
                    put(16, saved);
                    // Slot 20 receives the number of the earlier slip as written, slot 19 the
                    // internal number that slip got in the new database. The lookup can only find
                    // slips already saved, which is why class 1 has a pass of its own after the
                    // others. Without a match slot 19 is left alone and the slip is still sent; a
                    // failing query refuses the slip.
                    if (slipClass == 1 && !refNo.trimmed().isEmpty()) {
                        const QString referred = ReplaceQuote(refNo).trimmed();
                        put(20, referred);
                        QSqlQuery q(db);
                        q.prepare(QStringLiteral("SELECT iShirEDPNo FROM ShirDnpy WHERE cInitShirDnpyNo = ?"));
                        q.addBindValue(referred);
                        if (!q.exec())
                            return dberror::sqlExcept(q);
                        if (q.next())
                            putInt(19, q.value(0).toLongLong());
                    }
                    // The file counts this choice from 0, the slip object from 1.
                    putInt(8, qint8(rec.u8(176)) + 1);
                    // Zero means that no code was entered, so the slot is left alone rather than
                    // given a formatted zero.
                    if (rec.i16(34) != 0)
                        put(7, FmtTntshCd(levels, rec.i16(34)));
                    // A slip whose cash byte is 1 gets neither of these two values, nor the
                    // header's own value for slot 9.
                    if (cash != 1) {
                        putInt(17, rec.i32(36));
                        putInt(18, rec.i32(40));
                        putInt(9, qint8(rec.u8(46)));
                    }
                    // A supplier paid at any time has its purchases paid at any time.
                    const auto group = closing.constFind(supplierCode);
                    // Has to follow the block above, since it overrides the slot 9 value set
                    // there. It applies to cash slips as well; a supplier missing from the table
                    // changes nothing.
                    if (group != closing.cend() && group.value() == 0)
                        put(9, QStringLiteral("1"));
                    putInt(13, qint8(rec.u8(45)));
                    put(15, memo);
                    for (int n = 0; n < count; ++n) {
                        const BtiRecord &l = slipLines.at(n);
                        // Slots of line n start after the head and after the n lines before it;
                        // the item numbers below are offsets from this base.
                        const int at = TqcomShirDnpy::kHeadCount + TqcomShirDnpy::kLineItems * n;
                        QString code, name, unit, lineCode;
                        const QString badLine
                            = BadTexts(l, { { 37, 14 }, { 51, 53 }, { 112, 5 }, { 152, 14 } },
                                { &code, &name, &unit, &lineCode });
                        // The first two characters of the code stand for the header and give way
                        // to the line number counted from 1: a code beginning 0-37- on the third
                        // line is reported as 3-37-.
                        if (!badLine.isEmpty())
                            return QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2));
                        const qint8 lineKind = qint8(l.u8(36));
                        const double amount = l.f64(125);
                        const double sub = l.f64(133);
                        const qint8 subKind = qint8(l.u8(151));
                        QString qty, price, subText, total;
                        // The price loses its sign because the quantity alone carries it. The
                        // total includes the sub amount only for sub kind 1: an amount of 1000
                        // with a sub amount of 100 gives 1100 there and 1000 otherwise. Whichever
                        // of the four conversions fails, the refusal names offset 104.
                        if (!MoneyText(l.f64(104), &qty) || !MoneyText(std::fabs(l.f64(117)), &price)
                            || !MoneyText(sub, &subText)
                            || !MoneyText(amount + (subKind == 1 ? sub : 0.0), &total))
                            return QStringLiteral("%1-104-L010E_VALUE_RANGE").arg(n + 1);
                        putInt(at + 0, n + 1);
                        int sentKind = lineKind;
                        // The slot at 4 only has a meaning beside the code at 3, so both are
                        // filled or neither is.
                        if (!lineCode.trimmed().isEmpty()) {
                            put(at + 3, ReplaceQuote(lineCode));
                            putInt(at + 4, qint8(l.u8(166)));
                        }
                        // Only goods lines have a product, quantity, unit and price. The
                        // quantity's own sign is dropped and set anew from purchaseSign: in pass
                        // 0, kind 1 with quantity 5 and amount -500 goes out as kind 2 with
                        // quantity -5.
                        if (lineKind == 1 || lineKind == 2) {
                            const SignedLine s = purchaseSign(pass, lineKind, amount);
                            sentKind = s.kind;
                            const QString productCode = ReplaceQuote(code);
                            put(at + 10, productCode);
                            (void)Decorated(productCode, &name);
                            put(at + 19, QStringLiteral("0"));
                            put(at + 20, QStringLiteral("0"));
                            put(at + 21, withSign(magnitudeOf(qty), s.negative));
                            put(at + 22, unit);
                            put(at + 23, price);
                        }
                        // Written after the goods block because that block may have changed the
                        // kind. The tests further down still use the kind from the record.
                        putInt(at + 1, sentKind);
                        // Comes after Decorated, so a goods line is sent with its suffix.
                        if (!name.isEmpty())
                            put(at + 11, name);
                        // Lines of kind 6 and 7 carry neither a sub kind nor a total.
                        if (lineKind != 6 && lineKind != 7) {
                            putInt(at + 25, subKind + 1);
                            put(at + 30, total);
                        }
                        if (lineKind == 7)
                            put(at + 29, subText);
                        // The sub kind decides the slot: 0 uses 27 and 1 uses 28, while other
                        // values fill neither. This holds for every line kind, so a kind 7 line
                        // can have its sub amount here as well as in slot 29.
                        if (subKind == 0)
                            put(at + 27, subText);
                        else if (subKind == 1)
                            put(at + 28, subText);
                    }
                    putInt(TqcomShirDnpy::kCountPos, count);
                    return QString();
                });
            if (!ok)
                return Refuse(label, number, e);
        },
        errorText, errorTag);
    // The step is closed in the log only after a complete run; a run that broke off leaves it
    // open.
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepShirDnpy(QString *errorText, QString *errorTag)
{
    // The order is essential: pass 1 looks up the slips that pass 0 has saved. A failure in pass 0
    // therefore keeps pass 1 from starting.
    const int r = CnvShirDnpy(0, errorText, errorTag);
    return r != Ok ? r : CnvShirDnpy(1, errorText, errorTag);
}

// Works like the purchase step but needs a single pass, since no payment slip refers to another.
// Headers without lines are skipped uncounted, and a faulty slip is refused as a whole.
int TL010Cnv::CnvShharDnpy(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("支払伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // The account codes present in the new database, against which each header's account is
    // checked.
    QSet<int> accounts;
    if (!ReadRows(db, QStringLiteral("SELECT iJshKouzaCd FROM JshKouza"), QStringLiteral("HSHD"),
            [&](const QSqlQuery &q) { accounts.insert(q.value(0).toInt()); }, errorText, errorTag))
        return Failed;
    TqcomShharDnpy bo;
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = QStringLiteral("HSHD");
        return Failed;
    }
    const int r = ReadSlips(bo.engine(),
        QStringLiteral("H_SLIPHD.BTI"), QStringLiteral("H_SLIP.BTI"),
        QStringLiteral("支払伝票のコンバート中です。お待ちください....."),
        [](const BtiRecord &rec) { return int(rec.u16(43)); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            const int count = int(slipLines.size());
            if (count == 0)
                return;
            m_log.CountRecord();
            QString number, supplier;
            const QString bad = BadTexts(rec, { { 0, 14 }, { 14, 14 } }, { &number, &supplier });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            if (count > TqcomShharDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-43-L010E_VALUE_RANGE"));
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            const bool ok = SaveSlip(bo.engine(), TqcomShharDnpy::kSlotCount, 3,
                ReplaceQuote(supplier).trimmed(), count, &b, &e, [&]() -> QString {
                    put(1, ReplaceQuote(number).trimmed());
                    putInt(2, rec.i32(28));
                    if (rec.i16(33) != 0)
                        put(4, FmtTntshCd(levels, rec.i16(33)));
                    putInt(5, qint8(rec.u8(46)));
                    const int account = qint8(rec.u8(45));
                    // An account the new database does not have is left out instead of causing a
                    // refusal, so the payment itself is still converted.
                    if (account != 0 && accounts.contains(account))
                        putInt(6, account);
                    QString fee;
                    // A fault in the header is reported with 0 in the place of the line number.
                    if (!MoneyText(rec.f64(48), &fee))
                        return QStringLiteral("0-48-L010E_VALUE_RANGE");
                    put(7, fee);
                    putInt(9, qint8(rec.u8(32)));
                    for (int n = 0; n < count; ++n) {
                        const BtiRecord &l = slipLines.at(n);
                        const int at = TqcomShharDnpy::kHeadCount + TqcomShharDnpy::kLineItems * n;
                        QString remark, amount;
                        if (!l.text(34, 31, &remark))
                            return QStringLiteral("%1-34-L010E_RECORD_TEXT").arg(n + 1);
                        if (!MoneyText(l.f64(65), &amount))
                            return QStringLiteral("%1-65-L010E_VALUE_RANGE").arg(n + 1);
                        const qint8 kind = qint8(l.u8(33));
                        putInt(at + 0, n + 1);
                        // Kind 0 is sent as 8; every other kind keeps its number.
                        putInt(at + 1, kind == 0 ? 8 : kind);
                        put(at + 4, remark);
                        put(at + 5, amount);
                    }
                    // The line count goes into slot 36, which is written as a plain number here,
                    // unlike kCountPos in the other two slip steps. A change to the head layout of
                    // TqcomShharDnpy has to be followed here by hand.
                    putInt(36, count);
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

int TL010Cnv::StepShharDnpy(QString *errorText, QString *errorTag)
{
    return CnvShharDnpy(errorText, errorTag);
}

// Unlike the purchase and payment steps, this one first removes the transfers already present and
// only then reads the files. A failure during the removal ends the step before any slip is
// converted.
int TL010Cnv::CnvZaikoFrkDnpy(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("在庫振替伝票");
    const QString tag = QStringLiteral("ZSHD");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid()) {
        *errorTag = tag;
        return Failed;
    }
    TqcomZaikoFrkDnpy bo;
    if (!BeginSlipRun(bo.engine(), errorText)) {
        *errorTag = tag;
        return Failed;
    }
    // The transfers the new database holds give way, through the object so
    // that the stock they moved goes back; each one found at the start is
    // read and deleted once, so the removal ends.
    QList<qint64> present;
    // The numbers are collected completely before the first deletion, so the loop below does not
    // depend on a query over the table it is emptying.
    if (!ReadRows(
            db, QStringLiteral("SELECT iZaikoFrkEDPNo FROM ZaikoFrkDnpy ORDER BY iZaikoFrkEDPNo"), tag,
            [&](const QSqlQuery &q) { present.append(q.value(0).toLongLong()); }, errorText, errorTag))
        return Failed;
    for (const qint64 edp : std::as_const(present)) {
        QStringList b(TqcomZaikoFrkDnpy::kSlotCount);
        // Slot 0 selects the transfer by its internal number; for number 12 it holds [=12].
        b[0] = QStringLiteral("[=%1]").arg(edp);
        long ret = 0;
        errorText->clear();
        bo.DoProc(0, 0, 0, 0, b, *errorText, ret);
        // The delete call works on the buffer the read call was given, and is made only when that
        // read returned 0.
        if (ret == 0)
            bo.DoProc(5, 0, 0, 0, b, *errorText, ret);
        if (ret != 0) {
            *errorTag = tag;
            return Failed;
        }
    }
    // Drops any text the object's calls left behind, so a successful run does not start with an
    // old message.
    errorText->clear();
    const int r = ReadSlips(bo.engine(),
        QStringLiteral("Z_SLIPHD.BTI"), QStringLiteral("Z_SLIP.BTI"),
        QStringLiteral("在庫振替伝票のコンバート中です。お待ちください....."),
        [](const BtiRecord &rec) { return int(rec.u16(109)); },
        [&](const BtiRecord &rec, const QList<BtiRecord> &slipLines) {
            const int count = int(slipLines.size());
            if (count == 0)
                return; // a transfer without lines is neither saved nor counted
            m_log.CountRecord();
            QString number, partner, memo;
            const QString bad
                = BadTexts(rec, { { 0, 14 }, { 14, 14 }, { 37, 72 } }, { &number, &partner, &memo });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            if (count > TqcomZaikoFrkDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-109-L010E_VALUE_RANGE"));
            QStringList &b = m_slipBuffer;
            QString e;
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            const bool ok = SaveSlip(
                bo.engine(), TqcomZaikoFrkDnpy::kSlotCount, 4, QString(), count, &b, &e, [&]() -> QString {
                    const qint8 kind = qint8(rec.u8(35));
                    put(1, ReplaceQuote(number).trimmed());
                    putInt(2, rec.i32(28));
                    putInt(3, kind);
                    // The partner code has a slot of its own for kind 2 and for kind 3. For other
                    // kinds it is not sent, though its text must still be readable.
                    if (kind == 2)
                        put(4, ReplaceQuote(partner).trimmed());
                    else if (kind == 3)
                        put(5, ReplaceQuote(partner).trimmed());
                    if (rec.i16(32) != 0)
                        put(6, FmtTntshCd(levels, rec.i16(32)));
                    putInt(7, qint8(rec.u8(36)));
                    put(9, memo);
                    for (int n = 0; n < count; ++n) {
                        const BtiRecord &l = slipLines.at(n);
                        const int at = TqcomZaikoFrkDnpy::kHeadCount + TqcomZaikoFrkDnpy::kLineItems * n;
                        QString code, name, remark, remark2;
                        const QString badLine
                            = BadTexts(l, { { 38, 14 }, { 52, 53 }, { 113, 38 }, { 151, 105 } },
                                { &code, &name, &remark, &remark2 });
                        if (!badLine.isEmpty())
                            return QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2));
                        const qint8 lineKind = qint8(l.u8(37));
                        // The line number comes from the record itself, where the purchase and
                        // payment steps number the lines by position.
                        putInt(at + 0, qint8(l.u8(14)));
                        putInt(at + 1, lineKind);
                        // A line of kind 10 carries only its name and second remark. Its quantity
                        // is not even converted, so a value out of range there does not refuse the
                        // slip.
                        if (lineKind != 10) {
                            QString qty;
                            if (!MoneyText(l.f64(105), &qty))
                                return QStringLiteral("%1-105-L010E_VALUE_RANGE").arg(n + 1);
                            const QString productCode = ReplaceQuote(code);
                            put(at + 6, productCode);
                            (void)Decorated(productCode, &name);
                            put(at + 15, QStringLiteral("0"));
                            put(at + 16, QStringLiteral("0"));
                            // The quantity keeps its sign as read; transfers have no change of
                            // kind by sign.
                            put(at + 17, qty);
                            put(at + 18, remark);
                        }
                        if (!name.isEmpty())
                            put(at + 7, name);
                        put(at + 19, remark2);
                    }
                    putInt(TqcomZaikoFrkDnpy::kCountPos, count);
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

int TL010Cnv::StepZaikoFrkDnpy(QString *errorText, QString *errorTag)
{
    return CnvZaikoFrkDnpy(errorText, errorTag);
}

// Reads headers and lines side by side instead of through ReadSlips, and stores each slip as a
// preset with ya20::save rather than through a slip object. The buffer is filled completely before
// saving, so a slip refused at one of its lines leaves nothing stored.
int TL010Cnv::CnvOkmrDnpy(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("おきまり伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // Ship-to names by code; the slips hold only the code, but the preset stores both.
    QHash<QString, QString> shipTo;
    if (!ReadRows(db, QStringLiteral("SELECT cInitHssskCd, cHssskNm FROM Hsssk"), QStringLiteral("FSHD"),
            [&](const QSqlQuery &q) { shipTo.insert(q.value(0).toString(), q.value(1).toString()); },
            errorText, errorTag))
        return Failed;
    BtiFile lines;
    if (!lines.open(m_workFolder, *l010::findKind(QStringLiteral("F_SLIP.BTI")), errorText)) {
        *errorTag = QStringLiteral("FSLP");
        return Failed;
    }
    // The lines of a standing slip follow one another under its number; the
    // first line of another number waits for the header it belongs to.
    BtiRecord pending;
    // True while pending holds a line that no header has taken yet.
    bool hasPending = false;
    QString lineError;
    // Shows the next line without consuming it: the same record comes back until the caller clears
    // hasPending. It returns false at the end of the file and on a read error alike; only
    // lineError tells the two apart.
    const auto nextLine = [&](BtiRecord *out) {
        if (!hasPending)
            hasPending = lines.next(&pending, &lineError);
        if (!hasPending)
            return false;
        *out = pending;
        return true;
    };
    const int r = ReadFile(
        QStringLiteral("F_SLIPHD.BTI"), QStringLiteral("おきまり伝票のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            const quint16 number = rec.u16(0);
            QList<BtiRecord> slipLines;
            BtiRecord l;
            while (nextLine(&l) && quint16(l.i16(0)) == number) {
                slipLines.append(l);
                hasPending = false;
            }
            m_log.CountRecord();
            const qint8 slipClass = qint8(rec.u8(57));
            const bool special = slipClass == 3;
            // Class 3 is stored as preset kind 2, all others as kind 3. The kind also starts the
            // key shown in refusals, such as 2:15 for number 15.
            const QString kindText = special ? QStringLiteral("2") : QStringLiteral("3");
            const QString key = kindText + QLatin1Char(':') + QString::number(number);
            QString index, name, code, ship, text1, text2;
            const QString bad = BadTexts(rec, { { 2, 6 }, { 8, 31 }, { 39, 14 }, { 62, 18 }, { 80, 22 }, { 102, 26 } },
                { &index, &name, &code, &ship, &text1, &text2 });
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            if (slipLines.size() > ya20::kMaxLines)
                return Refuse(label, key, QStringLiteral("1000N_MEISAI_99_OVER"));
            QStringList b(ya20::kSlotCount, QString());
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            put(0, kindText);
            putInt(1, number);
            putInt(2, rec.i32(53));
            // Class 0 is stored as 1 and the other ordinary classes keep their number; class 3
            // leaves the slot blank, since slot 0 already sets it apart.
            put(3, special ? QString(QLatin1String("")) : QString::number(slipClass == 0 ? 1 : slipClass));
            // The result of ChkIKeyKind selects the slot for the index text: 1 gives slot 4 and 0
            // gives slot 5. With any other result the index is not stored and the slip is still
            // converted.
            const int indexKind = ChkIKeyKind(index);
            if (indexKind == 1)
                put(4, index);
            else if (indexKind == 0)
                put(5, index);
            put(6, name);
            put(7, ReplaceQuote(code));
            const QString shipCode = ReplaceQuote(ship).trimmed();
            put(10, shipCode);
            // A code missing from the ship-to table keeps its place in slot 10 and gets a blank
            // name.
            if (!shipCode.isEmpty())
                put(11, shipTo.value(shipCode, QString(QLatin1String(""))));
            if (rec.i16(58) != 0)
                put(12, FmtTntshCd(levels, rec.i16(58)));
            put(20, QStringLiteral("1"));
            put(24, text1 + text2);
            if (rec.u16(60) != 0)
                putInt(25, rec.u16(60));
            for (int n = 0; n < slipLines.size(); ++n) {
                const BtiRecord &ln = slipLines.at(n);
                const auto putLine = [&](int item, const QString &v) { put(ya20::lineSlot(n, item), v); };
                QString product, productName, unit, note;
                const QString badLine = BadTexts(
                    ln, { { 4, 14 }, { 18, 53 }, { 79, 5 }, { 108, 9 } }, { &product, &productName, &unit, &note });
                if (!badLine.isEmpty())
                    return Refuse(label, key, QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2)));
                const qint8 old = qint8(ln.u8(3));
                int kind = old;
                // Class 3 uses another numbering: 1 stays 1, 2 becomes 7, 3 to 9 move down by one
                // (5 becomes 4), and anything else counts as 1.
                if (special)
                    kind = old == 1 ? 1 : old == 2 ? 7 : old >= 3 && old <= 9 ? old - 1 : 1;
                const double amount = ln.f64(100);
                double qty = ln.f64(71);
                double price = ln.f64(84);
                // The amount's sign chooses between kinds 1 and 2, with zero going to kind 1, and
                // the quantity then takes the sign of the kind. Kind 1 with quantity 3, price 100
                // and amount -300 is stored as kind 2 with quantity -3 and price 100. Other kinds
                // keep their values as read.
                if (!special) {
                    if (kind == 1 && amount < 0)
                        kind = 2;
                    else if (kind == 2 && amount >= 0)
                        kind = 1;
                    if (kind == 1 || kind == 2) {
                        qty = kind == 1 ? std::fabs(qty) : -std::fabs(qty);
                        price = std::fabs(price);
                    }
                } else if (kind == 1 && amount < 0) {
                    // The same kind that old kind 2 maps to; from here on the line gets none of
                    // the product, quantity and amount slots.
                    kind = 7;
                } else if (kind == 1) {
                    qty = std::fabs(qty);
                    price = std::fabs(price);
                }
                QString qtyText, priceText, cost, amountText;
                if (!MoneyText(qty, &qtyText) || !MoneyText(price, &priceText) || !MoneyText(ln.f64(92), &cost)
                    || !MoneyText(amount, &amountText))
                    return Refuse(label, key, QStringLiteral("%1-71-L010E_VALUE_RANGE").arg(n + 1));
                putLine(0, kindText);
                putLine(1, QString::number(number));
                putLine(2, QString::number(qint8(ln.u8(2))));
                putLine(3, QString::number(kind));
                // Each of these paired tests picks the same group of lines in both numberings.
                // From old kind 3 on the class 3 numbers are one lower, so the limit is one lower
                // too: old kind 3 passes here as 3 below 4 or as 2 below 3.
                if (special ? kind < 3 : kind < 4) {
                    const QString productCode = ReplaceQuote(product);
                    putLine(5, productCode);
                    (void)Decorated(productCode, &productName);
                }
                if (!productName.isEmpty())
                    putLine(6, productName);
                if (special ? kind == 1 : kind < 3) {
                    putLine(14, QStringLiteral("0"));
                    putLine(15, QStringLiteral("0"));
                    putLine(16, qtyText);
                    putLine(17, unit);
                    putLine(18, priceText);
                    putLine(19, cost);
                }
                if (special ? kind < 7 : kind < 8)
                    putLine(21, QString::number(qint8(ln.u8(118)) + 1));
                // Zero is replaced by 6; other values are stored as they are.
                putLine(22, ln.u8(117) == 0 ? QStringLiteral("6") : QString::number(qint8(ln.u8(117))));
                putLine(23, note);
                // One old kind, 9, is meant by both numbers. Its amount goes to slot 24 and not to
                // slot 25, which the test below fills for the lower kinds.
                if (special ? kind == 8 : kind == 9)
                    putLine(24, amountText);
                if (special ? kind < 7 : kind < 8)
                    putLine(25, amountText);
            }
            putInt(ya20::kLineCountSlot, slipLines.size());
            // A standing slip without a name is stored under its number.
            const QString stored = name.trimmed().isEmpty() ? QString::number(number) : name.trimmed();
            qint64 edp = 0;
            QString e;
            if (!ya20::save(b, number, stored, &edp, &e))
                return Refuse(label, key, e);
        },
        errorText, errorTag);
    // A read error in the line file looks like its end to the loop above, so ReadFile can return
    // Ok all the same. Only this check turns it into a failure of the step.
    if (r == Ok && !lineError.isEmpty()) {
        *errorTag = QStringLiteral("FSLP");
        *errorText = lineError;
        return Failed;
    }
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepOkmrDnpy(QString *errorText, QString *errorTag)
{
    return CnvOkmrDnpy(errorText, errorTag);
}

// Splits the number into three and four digits and restores the leading zeros lost when the code
// became a number: 600000 gives 060-0000 and 1000001 gives 100-0001.
QString TL010Cnv::FmtPostNo(qint64 number)
{
    return QStringLiteral("%1-%2")
        .arg(number / 10000, 3, 10, QLatin1Char('0'))
        .arg(number % 10000, 4, 10, QLatin1Char('0'));
}

// Only updates rows that already exist and inserts none. Records of one code are matched to its
// rows in order of iPostNoSeq, the first record to the first row and so on; rows left over when
// the code changes stay as they were.
int TL010Cnv::CnvPostNo(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("郵便番号辞書");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // Records of the same code must follow one another. A code that came back later would be
    // queried again and start over at its first row.
    QString previous;
    QList<int> rows; // the dictionary rows of the previous code not updated yet
    const int r = ReadFile(
        QStringLiteral("POSTCODE.BTI"), QStringLiteral("郵便番号情報のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            QString code, address, c1, c2, c3, c4;
            const QString bad = BadTexts(rec, { { 0, 8 }, { 8, 41 }, { 49, 6 }, { 55, 6 }, { 61, 6 }, { 67, 29 } },
                { &code, &address, &c1, &c2, &c3, &c4 });
            // A record with all four of these fields empty has nothing to add and is passed over
            // uncounted, but only if its texts were readable; otherwise it is refused below.
            if (c1.isEmpty() && c2.isEmpty() && c3.isEmpty() && c4.isEmpty() && bad.isEmpty())
                return;
            if (!bad.isEmpty()) {
                m_log.CountRecord();
                return Refuse(label, code, bad);
            }
            // Exactly seven ASCII digits are required, so the conversion to a number further down
            // cannot fail or overflow.
            bool numeric = code.size() == 7;
            for (const QChar ch : code)
                numeric = numeric && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            if (!numeric) {
                m_log.CountRecord();
                return Refuse(label, code, QStringLiteral("0-0-L010E_VALUE_RANGE"));
            }
            const QString postNo = FmtPostNo(code.toLongLong());
            if (postNo != previous) {
                // Set before the query, so after a failed lookup the remaining records of the code
                // find no rows and are passed over instead of repeating the same error.
                previous = postNo;
                rows.clear();
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT iPostNoSeq FROM PostNo WHERE cPostNo = ? ORDER BY iPostNoSeq"));
                q.addBindValue(postNo);
                if (!q.exec()) {
                    m_log.CountRecord();
                    return Refuse(label, code, dberror::sqlExcept(q));
                }
                while (q.next())
                    rows.append(q.value(0).toInt());
            }
            if (rows.isEmpty())
                return; // no further dictionary row of the code: passed over, not counted
            m_log.CountRecord();
            // The row is used up even if the record is refused below, which keeps the following
            // records of the code matched to their own rows.
            const int seq = rows.takeFirst();
            // Limits in CP932 bytes, each one less than the width of the field in the record. A
            // text over its limit refuses the record rather than being cut, and all five report
            // offset 8.
            const std::pair<const QString *, int> limits[]
                = { { &address, 40 }, { &c1, 5 }, { &c2, 5 }, { &c3, 5 }, { &c4, 28 } };
            for (const auto &lim : limits) {
                if (cp932::byteLength(*lim.first) > lim.second)
                    return Refuse(label, code, QStringLiteral("0-8-L010E_VALUE_RANGE"));
            }
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE PostNo SET cAddress1 = ?, cPostNoNChr1 = ?, cPostNoNChr2 = ?, "
                                     "cPostNoNChr3 = ?, cPostNoNChr4 = ? WHERE cPostNo = ? AND iPostNoSeq = ?"));
            // The values are bound by position and must keep the order of the placeholders: the
            // five texts first, then the two keys that single out the row.
            for (const QVariant &v : { QVariant(address), QVariant(c1), QVariant(c2), QVariant(c3), QVariant(c4),
                     QVariant(postNo), QVariant(seq) })
                u.addBindValue(v);
            if (!u.exec())
                return Refuse(label, code, dberror::sqlExcept(u));
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepPostNo(QString *errorText, QString *errorTag)
{
    return CnvPostNo(errorText, errorTag);
}
