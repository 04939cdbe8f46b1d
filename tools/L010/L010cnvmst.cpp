// Conversion steps of the masters that the slips rest on: items, own bank
// accounts and products.

#include "tools/L010/L010cnv.h"

#include "base/Cp932.h"
#include "platform/db/DbError.h"
#include "platform/db/DbPreparedWrite.h"
#include "platform/db/DbTransaction.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <memory>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

const QString kWaitBank = QStringLiteral("銀行情報のコンバート中です。お待ちください.....");
const QString kWaitShhn = QStringLiteral("商品情報のコンバート中です。お待ちください.....");
const QString kKmkTableLabel = QStringLiteral("自社情報設定(項目テーブル更新処理)");

// The number is the byte offset of the refused field in its record, so the log tells which field
// was out of range: offset 153 gives "0-153-L010E_VALUE_RANGE".
QString valueRange(int offset)
{
    return QStringLiteral("0-%1-L010E_VALUE_RANGE").arg(offset);
}

// A text that does not fit its column (CP932 bytes) is refused, never cut.
bool fits(const QString &text, int bytes)
{
    // Bytes are counted, not characters: a kanji takes two bytes in CP932, so 15 of them fill a
    // 30-byte column.
    return cp932::byteLength(text) <= bytes;
}

} // namespace

// Both characters are one byte in CP932, so the replacement leaves the byte length as it was.
// Codes that differ just in the kind of quote become the same code.
QString TL010Cnv::ReplaceQuote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1Char('"'));
    return out;
}

// The index holds codes after ReplaceQuote, so a code from an old file has to go through it before
// the lookup. Entries are made before a product is checked, so a hit does not prove that the
// product has a row in Shhn. On false, out is left as it was.
bool TL010Cnv::FindShhn(const QString &code, L010ShhnData *out) const
{
    const auto it = m_productIndex.constFind(code);
    if (it == m_productIndex.cend())
        return false;
    *out = m_products.at(*it);
    return true;
}

// The caller must pass a finite packing quantity small enough for qint64, since the value is
// converted without a check here; CnvShhn tests this before it calls.
void TL010Cnv::ShhnName(const QString &name, double packing, QString *decorated, QString *suffix)
{
    suffix->clear();
    *decorated = name;
    if (packing == 0.0)
        return;
    // Hundredths: 1250 is 12.50 pieces a pack, 1200 is 12.
    const qint64 f = qint64(packing * 0.01);
    // The remainder is padded to two digits: 1205 gives f = 12 and g = 5, so "(12.05入)"; 1200
    // gives g = 0 and the short form "(12入)".
    const qint64 g = qint64(packing - double(f) * 100.0);
    *suffix = g != 0 ? QStringLiteral("(%1.%2入)").arg(f).arg(g, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("(%1入)").arg(f);
    // "(12入)" is 6 bytes, so a name of 34 bytes still takes it and one of 35 stays plain. The
    // suffix is handed back in both cases.
    if (cp932::byteLength(name + *suffix) <= 40)
        *decorated = name + *suffix;
}

int TL010Cnv::AdjKmkFlag(int itemCode, int value)
{
    // clang-format off
    static const std::pair<int, int> kAlwaysOff[] = {
        { 6016, 6019 }, { 8031, 8034 }, { 14022, 14025 }, { 18052, 18059 },
        { 19037, 19044 }, { 23038, 23045 }, { 26038, 26045 }, { 27043, 27050 },
    };
    // clang-format on
    for (const auto &r : kAlwaysOff) {
        // Both ends belong to the range: 6016 and 6019 give 0, while 6020 keeps the value passed
        // in.
        if (itemCode >= r.first && itemCode <= r.second)
            return 0;
    }
    return value;
}

// Collects the item codes of the range first and then updates them one by one, each under a
// savepoint through SavePart, so a refused item leaves the others written. False means that the
// database or the list of codes could not be had; refused items are counted and logged and the
// result is still true. A range without items is no error.
bool TL010Cnv::CnvKmkTable(int first, int last, int s1, int s2, QString *errorText)
{
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return false;
    QList<int> codes;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT iKmkCd FROM Kmk WHERE iKmkCd >= ? AND iKmkCd <= ? ORDER BY iKmkCd"));
        q.addBindValue(first);
        q.addBindValue(last);
        if (!q.exec()) {
            *errorText = dberror::sqlExcept(q);
            return false;
        }
        while (q.next())
            codes << q.value(0).toInt();
    }
    for (const int code : codes) {
        // The log key of a refusal is the first code of the range, not the code of the item
        // itself.
        m_log.CountRecord();
        (void)SavePart(kKmkTableLabel, QString::number(first), [&] {
            QSqlQuery u(db);
            // Each CASE takes its value twice, once for the test against -1 and once as the new
            // value, hence the doubled binds below. With -1 the column is set to what it already
            // holds.
            u.prepare(
                QStringLiteral("UPDATE Kmk SET iUseFlg = CASE WHEN ? = -1 THEN iUseFlg ELSE ? END, "
                               "iKmkNInt3 = CASE WHEN ? = -1 THEN iKmkNInt3 ELSE ? END WHERE iKmkCd = ?"));
            // The -1 has to go around AdjKmkFlag: for an item of its list it would come back as 0
            // and switch off a flag that was to be left alone.
            const int flag = s1 == -1 ? -1 : AdjKmkFlag(code, s1);
            u.addBindValue(flag);
            u.addBindValue(flag);
            u.addBindValue(s2);
            u.addBindValue(s2);
            u.addBindValue(code);
            return u.exec() ? QString() : dberror::sqlExcept(u);
        });
        // Moves the progress without polling for a cancel, so a range is not broken off between
        // two items.
        AdvanceScale();
    }
    m_log.EndStep(kKmkTableLabel);
    return true;
}

// Each record of ORIGINAL.BTI carries up to 15 item names, and each name is written under a
// savepoint of its own, so one refused name does not undo the others. Afterwards four item ranges
// are switched on or off by whether a name was found. The totals are kept aside and written at the
// end, because each CnvKmkTable run begins a count of its own.
int TL010Cnv::CnvKmk(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("項目");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    int found = 0;
    const int r = ReadFile(
        QStringLiteral("ORIGINAL.BTI"), kWaitBank,
        [&](const BtiRecord &rec, const QString &) {
            // The names lie end to end, 15 bytes each: name 1 at 2, name 10 at 137, name 11 at
            // 152, name 15 at 212. They end at byte 226, and the flags of names 1 to 10 follow at
            // 227 to 236.
            for (int k = 1; k <= 15; ++k) {
                const int at = k <= 10 ? 2 + 15 * (k - 1) : 152 + 15 * (k - 11);
                // Just a field of 15 zero bytes counts as absent; a name of blanks is converted
                // like any other.
                if (rec.raw(at, 15).count('\0') == 15)
                    continue; // an absent name: nothing sent, nothing counted
                const int code = 13040 + k;
                m_log.CountRecord();
                // Counted before the text is decoded, so a name that turns out unreadable still
                // switches on the item ranges below.
                ++found;
                QString name;
                if (!rec.text(at, 15, &name)) {
                    // Logged directly rather than through Refuse, which would have ReadFile undo
                    // the whole record and with it the names already written.
                    m_log.WriteErrLog(
                        label, QString::number(code), QStringLiteral("0-%1-L010E_RECORD_TEXT").arg(at));
                    continue;
                }
                const bool custom = k <= 10;
                // The settings the item takes: a text item (1..10) shown unless its old flag hid it,
                // a number item (11..15) always shown.
                const int hidden = custom && rec.u8(226 + k) == 0 ? 1 : 0;
                (void)SavePart(label, QString::number(code), [&] {
                    QSqlQuery u(db);
                    u.prepare(QStringLiteral("UPDATE Kmk SET cKmkNm = ?, cKmkRNm = ?, cKmkPrtNm = ?, "
                                             "iKmkNInt1 = ?, iKmkNInt2 = ?, "
                                             "iUseFlg = 1, iKmkNInt4 = 1, iKmkNInt5 = ? WHERE iKmkCd = ?"));
                    // The name, the short name and the print name all take the one old text.
                    for (int i = 0; i < 3; ++i)
                        u.addBindValue(name);
                    u.addBindValue(custom ? 10 : 0);
                    u.addBindValue(custom ? 2 : 1);
                    u.addBindValue(hidden);
                    u.addBindValue(code);
                    if (!u.exec())
                        return dberror::sqlExcept(u);
                    // No row touched means that the item is not in Kmk yet; it is then added with
                    // the same settings. The code is bound last in the update but first in the
                    // insert.
                    if (u.numRowsAffected() > 0)
                        return QString();
                    QSqlQuery ins(db);
                    ins.prepare(QStringLiteral(
                        "INSERT INTO Kmk (iKmkCd, cKmkNm, cKmkRNm, cKmkPrtNm, iKmkNInt1, iKmkNInt2, iUseFlg, "
                        "iKmkNInt4, iKmkNInt5) VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?)"));
                    ins.addBindValue(code);
                    for (int i = 0; i < 3; ++i)
                        ins.addBindValue(name);
                    ins.addBindValue(custom ? 10 : 0);
                    ins.addBindValue(custom ? 2 : 1);
                    ins.addBindValue(hidden);
                    return ins.exec() ? QString() : dberror::sqlExcept(ins);
                });
            }
        },
        errorText, errorTag);
    if (r != Ok)
        return r;
    // The step's own totals before the item-table runs count theirs.
    const int converted = m_log.RecordCount() - m_log.ErrorCount();
    const int refused = m_log.ErrorCount();
    // Without a single name the flags are set to 0, not left as they are. The -1 passed with them
    // leaves iKmkNInt3 untouched.
    const int s1 = found > 0 ? 1 : 0;
    const std::pair<int, int> ranges[]
        = { { 13090, 13091 }, { 70078, 70078 }, { 70081, 70081 }, { 13108, 13108 } };
    for (const auto &range : ranges) {
        QString ignored;
        (void)CnvKmkTable(range.first, range.second, s1, -1, &ignored);
    }
    // EndStep would not do here, since the log's current counts are those of the last item range.
    m_log.WriteCountLog(label, converted, refused);
    return Ok;
}

// Empties JshKouza, reads the one company record and writes up to two accounts from it, each under
// its own savepoint. Needs the converted banks and branches, because an account row points to a
// branch by its internal number.
int TL010Cnv::CnvJshKouza(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("自社口座");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // The template's sample accounts give way to the old company's.
    {
        QSqlQuery del(db);
        if (!del.exec(QStringLiteral("DELETE FROM JshKouza"))) {
            *errorText = dberror::sqlExcept(del);
            *errorTag = QStringLiteral("COMP");
            return Failed;
        }
    }
    BtiRecord company;
    {
        BtiFile file;
        const l010::BtiKind *kind = l010::findKind(QStringLiteral("COMPANY.BTI"));
        QString readError;
        if (!file.open(m_workFolder, *kind, errorText)) {
            *errorTag = QStringLiteral("COMP");
            return Failed;
        }
        // A false result with an empty reason is the end of the file, one with a reason is a read
        // error. In the first case the step ends well, and the sample accounts are gone all the
        // same.
        if (!file.next(&company, &readError)) {
            if (!readError.isEmpty()) {
                *errorTag = QStringLiteral("COMP");
                *errorText = readError;
                return Failed;
            }
            m_log.EndStep(label);
            return Ok; // no company record, no accounts
        }
    }
    // The bank of that code, else the first bank by internal number.
    const auto findBank = [&](int bankCd, int *bankEdp, QString *error) {
        QSqlQuery q(db);
        // Rows with the wanted code get o = 0 and the whole table follows with o = 1, so a match
        // sorts first and the lowest internal number is the fallback. With bank 1 of code 5 and
        // bank 2 of code 9, code 9 finds bank 2 and code 7 falls back to bank 1.
        q.prepare(
            QStringLiteral("SELECT iBankEDPNo FROM (SELECT 0 AS o, iBankEDPNo FROM Bank WHERE iBankCd = ? "
                           "UNION ALL SELECT 1, iBankEDPNo FROM Bank) b ORDER BY o, iBankEDPNo LIMIT 1"));
        q.addBindValue(bankCd);
        if (!q.exec()) {
            *error = dberror::sqlExcept(q);
            return false;
        }
        *bankEdp = q.next() ? q.value(0).toInt() : 0;
        // True with a number of 0 means that there is no bank at all; false is kept for a failed
        // statement.
        return true;
    };
    const auto findBranch = [&](int bankEdp, int branchCd, int *branchEdp, QString *error) {
        QSqlQuery q(db);
        // The same pattern as for banks, but the fallback is the lowest branch code and stays
        // within the given bank, whose number is therefore bound twice.
        q.prepare(QStringLiteral(
            "SELECT iBankShtnEDPNo FROM (SELECT 0 AS o, iBankShtnCd, iBankShtnEDPNo FROM BankShtn "
            "WHERE iBankEDPNo = ? AND iBankShtnCd = ? UNION ALL SELECT 1, iBankShtnCd, "
            "iBankShtnEDPNo FROM BankShtn WHERE iBankEDPNo = ?) s ORDER BY o, iBankShtnCd LIMIT 1"));
        q.addBindValue(bankEdp);
        q.addBindValue(branchCd);
        q.addBindValue(bankEdp);
        if (!q.exec()) {
            *error = dberror::sqlExcept(q);
            return false;
        }
        *branchEdp = q.next() ? q.value(0).toInt() : 0;
        return true;
    };
    for (int account = 1; account <= 2; ++account) {
        // Each account takes 43 bytes, a name of 31 and a number of 12: the first has its name at
        // 265 and its number at 296, and ends where the second begins, at 308.
        const int at = account == 1 ? 265 : 308;
        const QString key = QString::number(account);
        QString name, number;
        const QString bad = BadTexts(company, { { at, 31 }, { at + 31, 12 } }, { &name, &number });
        // The check on bad comes along because an undecodable name may also be empty; that account
        // is to be logged, not passed over.
        if (name.isEmpty() && bad.isEmpty())
            continue; // no such account
        if (!bad.isEmpty() || !fits(name, 30) || !fits(number, 11)) {
            m_log.CountRecord();
            m_log.WriteErrLog(label, key, bad.isEmpty() ? valueRange(at) : bad);
            continue;
        }
        // Two 16-bit codes per account, bank and then branch: 2578 and 2580 for the first, 2582
        // and 2584 for the second.
        const int codeAt = 2578 + 4 * (account - 1);
        QString error;
        int bankEdp = 0;
        int branchEdp = 0;
        // The branch is looked up just when a bank was found; otherwise branchEdp stays 0 and the
        // account is passed over below.
        if (!findBank(company.u16(codeAt), &bankEdp, &error)
            || (bankEdp != 0 && !findBranch(bankEdp, company.u16(codeAt + 2), &branchEdp, &error))) {
            m_log.CountRecord();
            m_log.WriteErrLog(label, key, error);
            continue;
        }
        if (branchEdp == 0)
            continue; // neither its bank nor a branch to fall back on: passed over, not counted
        m_log.CountRecord();
        (void)SavePart(label, key, [&] {
            int edp = 0;
            QString err;
            // Taken anew for each account, after the insert of the one before, so the second does
            // not get the number of the first.
            if (!NextEdpNo(db, QStringLiteral("JshKouza"), QStringLiteral("iJshKouzaEDPNo"), &edp, &err))
                return err;
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO JshKouza (iJshKouzaEDPNo, iJshKouzaCd, cKouzaNm, "
                                       "iBankShtnEDPNo, cKouzaNo) VALUES (?, ?, ?, ?, ?)"));
            ins.addBindValue(edp);
            ins.addBindValue(account);
            ins.addBindValue(name);
            ins.addBindValue(branchEdp);
            ins.addBindValue(number);
            return ins.exec() ? QString() : dberror::sqlExcept(ins);
        });
    }
    m_log.EndStep(label);
    return Ok;
}

// Clears the sample products, then hands each record of COMMODIT.BTI through the same path:
// product-list entry, checks, one row through the chunked write. A record that fails a check is
// refused and the step goes on; a chunk that cannot be put back fails the step. The product list
// built here is what FindShhn serves to the slip steps.
int TL010Cnv::CnvShhn(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("商品");
    m_log.BeginStep();
    // The index holds positions in the list, so the two are cleared together. A step run again
    // after a No must not find entries of its first run.
    m_products.clear();
    m_productIndex.clear();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // The template's sample products (and what hangs on them) give way to the old ones.
    for (const char *table :
        { "ShhnKsi", "SkbtsShhnZaiko", "ZaikoKrksh", "TkskbtsShhnTnk", "ShirskbtsShhnTnk", "Shhn" }) {
        // Shhn is the last of the list, so the rows that hang on a product are gone before the
        // product itself.
        QSqlQuery del(db);
        if (!del.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) {
            *errorText = dberror::sqlExcept(del);
            *errorTag = QStringLiteral("CMOD");
            return Failed;
        }
    }
    // Classifications by old code, as the classification step converted them.
    QHash<QString, int> classes;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT iKmkCd, cInitMstKbnCd, iMstKbnEDPNo FROM MstKbn "
                                   "WHERE iKmkCd IN (1022, 1023) ORDER BY iMstKbnEDPNo"))) {
            *errorText = dberror::sqlExcept(q);
            *errorTag = QStringLiteral("CMOD");
            return Failed;
        }
        while (q.next()) {
            // Keys look like "1022:5", item code and old class code; the lookups by record below
            // build the same form.
            const QString k = q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
            // The rows come in order of internal number, so the lowest one wins where a code
            // occurs twice.
            if (!classes.contains(k))
                classes.insert(k, q.value(2).toInt());
        }
    }
    // Read once after the table was emptied and then counted on in memory. It moves on after a
    // written row, so a refused product leaves no gap.
    int edp = 0;
    if (!NextEdpNo(db, QStringLiteral("Shhn"), QStringLiteral("iShhnEDPNo"), &edp, errorText)) {
        *errorTag = QStringLiteral("CMOD");
        return Failed;
    }
    // 23 values are bound, with iShhnShbts fixed at 1 between the ninth and the tenth. The row
    // below is filled by position and has to keep to this column order.
    const std::unique_ptr<DbPreparedWrite> ins = DbPreparedWrite::prepare(db,
        QStringLiteral(
            "INSERT INTO Shhn (iShhnEDPNo, cShhnCd, cShhnNm, cShhnRNm, cSkinKana, cSkinKey, cJanCd, cKikk, cTni, "
            "iShhnShbts, iShhnKb1, iShhnKb2, iHnbjTaxKb, iShirjTaxKb, mHyjnKouriTnk, mHnbTnk1, mHnbTnk2, "
            "mHnbTnk3, mHnbTnk4, mZkmHnbTnk1, mZkmHnbTnk2, mZkmHnbTnk3, mZkmHnbTnk4, mShirTnk) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        errorText);
    if (!ins) {
        *errorTag = QStringLiteral("CMOD");
        return Failed;
    }
    // No savepoint a product: the rows go in chunks, a refused one undone alone.
    TL010ChunkedWrite rows(db, ins.get());
    // The record function returns nothing, so a failed chunk is kept here: the remaining records
    // are read but do nothing, and the step fails after the loop.
    QString failure;
    // The step starts on an empty product table: the codes saved so far are the ones it holds.
    QSet<QString> savedCodes;
    int index = 0;
    const int r = ReadFile(
        QStringLiteral("COMMODIT.BTI"), kWaitShhn,
        [&](const BtiRecord &rec, const QString &) {
            if (!failure.isEmpty())
                return; // the step fails
            m_log.CountRecord();
            QString code, shortName, index6, name, jan, kikk, unit;
            // The list of offsets and lengths and the list of targets go together by position; a
            // field added to one needs its target at the same place in the other.
            const QString bad = BadTexts(rec,
                { { 4, 14 }, { 18, 46 }, { 64, 6 }, { 70, 37 }, { 107, 15 }, { 122, 31 }, { 161, 5 } },
                { &code, &shortName, &index6, &name, &jan, &kikk, &unit });
            const QString saved = ReplaceQuote(code);
            const double packing = rec.f64(153);
            L010ShhnData entry;
            entry.code = saved;
            entry.packing = packing;
            // Rules out NaN, infinity and negative values, and keeps the quantity well inside
            // qint64 for ShhnName. The refusal itself waits until the entry is in the list.
            const bool packingOk = std::isfinite(packing) && packing >= 0 && packing < 1e11;
            if (packingOk)
                ShhnName(name, packing, &entry.name, &entry.suffix);
            else
                entry.name = name;
            // Every record read has its entry, saved or not; a code's first entry is the one found.
            if (!m_productIndex.contains(saved))
                m_productIndex.insert(saved, int(m_products.size()));
            // Appended after the index was set, because the index takes the list's size as the
            // position of this entry. Later entries of a repeated code stay in the list but are
            // not found by code.
            m_products.append(entry);
            if (m_progress && index % 10 == 0) {
                m_progress->DispMessage(
                    QStringLiteral("%1(%2/%3)").arg(kWaitShhn).arg(index).arg(m_fileCount));
            }
            ++index;
            if (!bad.isEmpty())
                return Refuse(label, code, bad);
            // The field has 14 bytes but the limit is 13, so a code that fills the field is
            // refused rather than cut.
            if (saved.trimmed().isEmpty() || !fits(saved, 13))
                return Refuse(label, code, valueRange(4));
            if (!packingOk)
                return Refuse(label, code, valueRange(153));
            // The full name needs no such test: it comes from a field of 37 bytes, and ShhnName
            // lengthens it to 40 at most.
            if (!fits(shortName, 45))
                return Refuse(label, code, valueRange(18));
            if (!fits(jan, 13))
                return Refuse(label, code, valueRange(107));
            if (!fits(kikk, 30))
                return Refuse(label, code, valueRange(122));
            if (!fits(unit, 4))
                return Refuse(label, code, valueRange(161));
            // Prices 1..4 and the purchase price; the flag says whether the prices include tax.
            const int priceAt[] = { 166, 174, 182, 190, 198 };
            QVariant price[5];
            for (int i = 0; i < 5; ++i) {
                // The logged offset is that of the price itself, so a bad third price is reported
                // with 182.
                if (!MoneyValue(rec.f64(priceAt[i]), &price[i]))
                    return Refuse(label, code, valueRange(priceAt[i]));
            }
            // Just the value 1 means tax included; anything else counts as tax excluded.
            const bool taxIncluded = qint8(rec.u8(215)) == 1;
            const QVariant zero(0);
            // Caught before the write, so a repeated code does not cost a rollback of its chunk.
            // The set holds written codes, so if the first record of a code was refused, a later
            // one can still be saved.
            if (savedCodes.contains(saved))
                return Refuse(label, code, QStringLiteral("0-4-L010E_CODE_EXISTS"));
            const int kind = ChkIKeyKind(index6);
            // Class code 0 means none. A code without a converted class also gives 0, so the
            // product is kept without its class.
            const int kb1 = rec.u16(0) ? classes.value(QStringLiteral("1022:%1").arg(rec.u16(0)), 0) : 0;
            const int kb2 = rec.u16(2) ? classes.value(QStringLiteral("1023:%1").arg(rec.u16(2)), 0) : 0;
            QVariantList row;
            row.reserve(23);
            const auto bind = [&](const QVariant &v) { row.append(v); };
            bind(edp);
            bind(saved);
            bind(entry.name);
            bind(ReplaceQuote(shortName));
            // The old index text goes to the kana index or to the key by its kind; with kind -1
            // both stay empty strings, not NULL.
            bind(kind == 1 ? index6 : QString(QLatin1String("")));
            bind(kind == 0 ? index6 : QString(QLatin1String("")));
            bind(jan);
            bind(kikk);
            bind(unit);
            bind(kb1);
            bind(kb2);
            bind(taxIncluded ? 2 : 1); // 内税 / 外税
            bind(taxIncluded ? 2 : 1);
            bind(price[0]); // the standard price: price 1 as given, the tax kind says which side
            // The four sales prices fill one set of columns and the other set gets 0: a price of
            // 100 with tax included gives mHnbTnk1 = 0 and mZkmHnbTnk1 = 100.
            for (int i = 0; i < 4; ++i)
                bind(taxIncluded ? zero : price[i]);
            for (int i = 0; i < 4; ++i)
                bind(taxIncluded ? price[i] : zero);
            bind(price[4]);
            QString error;
            switch (rows.write(row, &error)) {
            case TL010ChunkedWrite::Written:
                break;
            case TL010ChunkedWrite::Refused:
                // The chunked write has already undone this row and restored the others of its
                // chunk, which is why the file is read with OwnChunks.
                return Refuse(label, code, error);
            case TL010ChunkedWrite::Failed:
                failure = error;
                return;
            }
            savedCodes.insert(saved);
            ++edp;
        },
        errorText, errorTag, OwnChunks);
    // finish releases the savepoint of the last chunk and may itself fail. It is not called after
    // a failed chunk or a read that did not end Ok.
    if (r == Ok && (!failure.isEmpty() || !rows.finish(&failure))) {
        *errorText = failure;
        *errorTag = QStringLiteral("CMOD");
        return Failed;
    }
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// The accounts go first, and the items are not touched when that part fails or is cancelled. The
// bank step has to come before this one.
int TL010Cnv::StepKmk(QString *errorText, QString *errorTag)
{
    const int r = CnvJshKouza(errorText, errorTag);
    return r != Ok ? r : CnvKmk(errorText, errorTag);
}

// Has to run after the classification step, whose MstKbn rows give the product classes, and before
// the steps that look products up with FindShhn.
int TL010Cnv::StepShhn(QString *errorText, QString *errorTag)
{
    return CnvShhn(errorText, errorTag);
}
