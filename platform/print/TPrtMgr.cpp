/*
 * Fills the page being requested with the texts of slips, customers, accounts and the own company,
 * by handing them field by field to the print helper through set. A helper must be given with Init
 * first, or the texts go nowhere. The kind passed to PrintHeader, PrintDetail and PrintFooter
 * picks the source: slips come through the reader, master rows through readRow and its cache, and
 * the groups decide which fields are written. ReadAhead may be called before the pages to fill
 * that cache in batches. The header and the lines of the last slip are also kept until another
 * slip is printed or ClearCache drops them.
 */
#include "platform/print/TPrtMgr.h"

#include "base/CDecimal.h"
#include "platform/db/TqcomGeneral.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/managers/TDateHpr.h"

#include <QDate>
#include <QVarLengthArray>

#include <algorithm>

namespace
{

// The key a master row read by readRow is kept under: the row answers only
// for the columns it was read with (another block may read other columns of
// the same row).
QString rowKey(const QString &table, const QStringList &columns, const QString &where, const QVariantList &values)
{
    QStringList c;
    for (const QString &column : columns)
        c << column.section(QLatin1Char('.'), -1);
    // Sorted bare names make the key independent of column order and table prefix: the payer's
    // columns give "cAddress1,cAddress2,cPostNo" however they are listed. A row is looked up by
    // column name, so the order does not matter to its readers either.
    c.sort();
    QStringList v;
    // Values count by their text, so the number 7 and the text "7" share a key. Rows stored by
    // readRows are found by readRow only when the where text and the value's text agree exactly.
    for (const QVariant &x : values)
        v << x.toString();
    return table + QLatin1Char('|') + c.join(QLatin1Char(',')) + QLatin1Char('|') + where + QLatin1Char('|')
        + v.join(QLatin1Char(','));
}

// The columns of a customer (kind 10) and of a slip's payer (group 55).
const QStringList &customerColumns()
{
    // ReadAhead and PrintHeader must both use this list: with other columns the rows read ahead
    // would sit under a different key and be read again. cTkskCd has to stay in it, since an empty
    // code is how PrintHeader notices that a customer does not exist.
    static const QStringList c { QStringLiteral("cTkskCd"), QStringLiteral("cTkskNm"),
        QStringLiteral("cPostNo"), QStringLiteral("cAddress1"), QStringLiteral("cAddress2"),
        QStringLiteral("cTelNo1") };
    return c;
}
const QStringList &payerColumns()
{
    static const QStringList c { QStringLiteral("cPostNo"), QStringLiteral("cAddress1"),
        QStringLiteral("cAddress2") };
    return c;
}

} // namespace

// A null helper is refused and leaves the one set earlier in place.
bool TPrtMgr::Init(TPrtHelper *helper, QString &errText)
{
    if (!helper) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_001");
        return false;
    }
    m_helper = helper;
    return true;
}

// The code is stored trimmed. A blank one fails and leaves the previous code and number as they
// were; the number itself is not checked.
bool TPrtMgr::SetReportInfo(const QString &formCode, long formNo, QString &errText)
{
    if (formCode.trimmed().isEmpty()) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    m_formCode = formCode.trimmed();
    m_formNo = formNo;
    return true;
}

// The caches are emptied before anything is read, so they are empty after a failure too. Only kind
// "1" has an effect, fetching the date style of the company data; other kinds are accepted and
// ignored.
bool TPrtMgr::LoadCache(const QStringList &kinds, QString &errText)
{
    ClearCache();
    StCMP cmp;
    if (kinds.contains(QStringLiteral("1"))) {
        if (TCmpMgr::Instance()->GetCmpData(cmp) != 0) {
            errText = QStringLiteral("0000E_CANT_READ_USERINFO");
            return false;
        }
        m_dateStyle = cmp.iDayHyjKb;
    }
    return true;
}

// A slip number of 0 means that nothing is kept, so the numbers are reset together with their
// rows, and slipRow and lineRows ask the reader again. The date style stays.
void TPrtMgr::ClearCache()
{
    m_cache.clear();
    m_slipOf = 0;
    m_slip.clear();
    m_linesOf = 0;
    m_lineRows.clear();
}

// Choice 0 gives today's date in the current date style; another choice gives an empty text.
QString TPrtMgr::GetPrintDate(int choice)
{
    if (choice != 0)
        return QString();
    const QDate d = QDate::currentDate();
    // Packs the date as dateText expects it: 5 March 2024 becomes 20240000 + 300 + 5 = 20240305.
    return dateText(d.year() * 10000 + d.month() * 100 + d.day());
}

// Takes a date packed as yyyymmdd; zero or a negative number means no date and prints as blank.
// The result depends on m_dateStyle, so LoadCache with kind "1" or a kind 1 header has to come
// first for the company's style to apply.
QString TPrtMgr::dateText(int ymd) const
{
    if (ymd <= 0)
        return QString();
    if (m_dateStyle == 1) {
        QString out;
        // A date that cannot be converted prints as blank rather than falling back to the western
        // form, so the two styles do not mix on a sheet.
        if (TDateHpr().ConvWareki(out, ymd, 3))
            return out;
        return QString();
    }
    // 20240305 splits into 2024, 202403 % 100 = 3 and 5, giving 2024年03月05日. Month and day are not
    // checked.
    return QString::asprintf("%04d年%02d月%02d日", ymd / 10000, ymd / 100 % 100, ymd % 100);
}

// The answer of SetFieldData is ignored, so a field that is refused does not stop the page.
// Without a helper the text is dropped.
void TPrtMgr::set(int part, int section, int row, int group, int item, const QString &text)
{
    if (m_helper)
        m_helper->SetFieldData(prtfield::Id(part, section, row, group, item), text);
}

// Reads one master row through the cache. The same database helper is used for three steps whose
// order matters: the column list, the condition with its bound values, then the fetch. A negative
// result means failure.
bool TPrtMgr::readRow(const QString &table, const QStringList &columns, const QString &where,
    const QVariantList &values, Row &row, QString &errText)
{
    const QString key = rowKey(table, columns, where, values);
    auto hit = m_cache.constFind(key);
    // A hit can be an empty row, kept from an earlier read that found nothing; that too answers
    // without going to the database.
    if (hit != m_cache.constEnd()) {
        row = *hit;
        return true;
    }
    row.clear();
    TqcomGeneralHelper g;
    QStringList data = columns;
    QString err;
    if (g.DoProcAlter(table, 0, 6, &data, long(data.size()), err) < 0) {
        errText = err;
        return false;
    }
    data = QStringList { where };
    if (g.DoProcAlter(table, 0, 0, &data, 1, values, err) < 0) {
        errText = err;
        return false;
    }
    data = QStringList(columns.size(), QString());
    if (g.DoProcAlter(table, 0, 3, &data, long(data.size()), err) < 0) {
        // Reaching the end on the first fetch means that no row matches. This counts as success
        // with an empty row, so callers get empty texts and 0 for its columns and must test for it
        // themselves if it matters.
        if (!TqcomGeneral::IsReadEof(err)) {
            errText = err;
            return false;
        }
        m_cache.insert(key, row); // no such row: empty values
        return true;
    }
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns.at(i).section(QLatin1Char('.'), -1), data.value(i).trimmed());
    m_cache.insert(key, row);
    return true;
}

// Fetches many rows of a table in a few reads and caches them as if readRow had read them singly.
// The condition text built here must therefore match the one later passed to readRow, such as
// "iTkskEDPNo = ?".
bool TPrtMgr::readRows(const QString &table, const QStringList &columns, const QString &keyColumn,
    const QVariantList &keys, QString &errText)
{
    const QString where = keyColumn + QStringLiteral(" = ?");
    // Cached keys are left out and repeated ones collapse: ten slips of one staff member ask for a
    // single row. When nothing is left, the loop below does not run and the database is not
    // touched.
    QHash<QString, QVariant> wanted; // by the key's text
    for (const QVariant &k : keys)
        if (!m_cache.contains(rowKey(table, columns, where, { k })))
            wanted.insert(k.toString().trimmed(), k);
    const QList<QVariant> unread = wanted.values();
    for (qsizetype at = 0; at < unread.size(); at += prtslips::kPerRead) {
        const QVariantList part = unread.mid(at, prtslips::kPerRead);
        TqcomGeneralHelper g;
        // The key column goes last, at index columns.size(), so that a fetched row can be matched
        // to the key that asked for it; the rows need not come back in the order of the keys.
        QStringList data = QStringList(columns) << keyColumn;
        if (g.DoProcAlter(table, 0, 6, &data, long(data.size()), errText) < 0)
            return false;
        QVariantList bound;
        // KeyIn has to run before the next call, because it fills the bound values that go with
        // its condition.
        data = QStringList { prtslips::KeyIn(keyColumn, part, bound) };
        if (g.DoProcAlter(table, 0, 0, &data, 1, bound, errText) < 0)
            return false;
        // The first fetch uses 3 and the following ones 4. Reaching the end is the normal way out;
        // another error fails the whole read, though rows already cached stay.
        for (bool first = true;; first = false) {
            data = QStringList(columns.size() + 1, QString());
            QString err;
            if (g.DoProcAlter(table, 0, first ? 3 : 4, &data, long(data.size()), err) < 0) {
                if (TqcomGeneral::IsReadEof(err))
                    break;
                errText = err;
                return false;
            }
            // A key the engine matched other than by its text is left to readRow.
            const auto key = wanted.constFind(data.at(columns.size()).trimmed());
            // Keys without a row get no entry here, unlike in readRow, which stores an empty row
            // when it later asks for one of them.
            if (key == wanted.constEnd())
                continue;
            Row row;
            for (int i = 0; i < columns.size(); ++i)
                row.insert(columns.at(i), data.at(i).trimmed());
            m_cache.insert(rowKey(table, columns, where, { *key }), row);
        }
    }
    return true;
}

// Collects the keys of the coming pages and loads their master rows in batches, so that
// PrintHeader and PrintDetail find them cached. The keys are customer codes for kind 10 and slip
// numbers for 19 (headers) and 20 (lines). Another kind fails, as do 19 and 20 without a reader,
// but an empty key list succeeds whatever the kind.
bool TPrtMgr::ReadAhead(int kind, const QStringList &keys, QString &errText)
{
    QVariantList staff, payers, customers, products;
    for (const QString &key : keys) {
        if (kind == 10) {
            customers << key.trimmed();
            continue;
        }
        if ((kind != 19 && kind != 20) || !m_reader) {
            errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
            return false;
        }
        if (kind == 20) {
            QHash<int, Row> lines;
            if (!m_reader->ReadLines(key.trimmed().toLong(), lines, errText))
                return false;
            // The product number is taken with toInt just as PrintDetail does, so both build the
            // same cache key.
            for (const Row &line : std::as_const(lines))
                products << line.value(QStringLiteral("product")).toInt();
            continue;
        }
        Row slip;
        if (!m_reader->ReadSlip(key.trimmed().toLong(), slip, errText))
            return false;
        if (slip.isEmpty())
            continue; // gone: its header fails when it is printed
        staff << slip.value(QStringLiteral("staff")).toInt();
        payers << slip.value(QStringLiteral("payer")).toInt();
    }
    // A list that the kind left empty costs nothing, since readRows then reads nothing. The chain
    // stops at the first failure, whose reason is in errText. Columns and key columns must stay
    // equal to those used in PrintHeader and PrintDetail.
    return readRows(QStringLiteral("Tksk"), customerColumns(), QStringLiteral("cTkskCd"), customers, errText)
        && readRows(QStringLiteral("Tntsh"), { QStringLiteral("cTntshNm") }, QStringLiteral("iJshTntshEDPNo"),
            staff, errText)
        && readRows(QStringLiteral("Tksk"), payerColumns(), QStringLiteral("iTkskEDPNo"), payers, errText)
        && readRows(QStringLiteral("Shhn"), { QStringLiteral("cShhnCd") }, QStringLiteral("iShhnEDPNo"),
            products, errText);
}

// Data is read before the groups are looked at, so a failed read is reported even when no group
// would print. Null groups count as an empty list, and group numbers that a kind does not handle
// are skipped.
bool TPrtMgr::PrintHeader(int kind, const QString &key, const QString &, int row, int part,
    const QStringList *groups, QString &errText)
{
    const QStringList g = groups ? *groups : QStringList();
    if (kind == 1) {
        StCMP cmp;
        if (TCmpMgr::Instance()->GetCmpData(cmp) != 0) {
            errText = QStringLiteral("0000E_CANT_READ_USERINFO");
            return false;
        }
        // Printing this header also sets the date style, so dates written afterwards follow the
        // company's current setting.
        m_dateStyle = cmp.iDayHyjKb;
        // 61: the own company on the second half of a sheet of two slips.
        for (const int gn : { 51, 61 }) {
            if (!g.contains(QString::number(gn)))
                continue;
            set(part, 1, row, gn, 1002,
                cmp.cPostNo.trimmed().isEmpty() ? QString() : QStringLiteral("〒") + cmp.cPostNo.trimmed());
            set(part, 1, row, gn, 3005, cmp.cAddress1.trimmed());
            set(part, 1, row, gn, 3006, cmp.cAddress2.trimmed());
        }
        return true;
    }
    if (kind == 2) {
        // The key is an account code. The lookups form a chain: the account gives the branch
        // number, the branch gives the bank number. Where a row is not found, the next lookup uses
        // 0 and the fields of the empty rows print blank.
        Row r;
        if (!readRow(QStringLiteral("JshKouza"),
                { QStringLiteral("iBankShtnEDPNo"), QStringLiteral("iKouzaShbts"), QStringLiteral("cKouzaNo"),
                    QStringLiteral("cKouzaMeigi") },
                QStringLiteral("iJshKouzaCd = ?"), { key.trimmed().toInt() }, r, errText))
            return false;
        Row shtn, bank;
        if (!readRow(QStringLiteral("BankShtn"),
                { QStringLiteral("iBankEDPNo"), QStringLiteral("cBankShtnNm") },
                QStringLiteral("iBankShtnEDPNo = ?"), { r.value(QStringLiteral("iBankShtnEDPNo")).toInt() },
                shtn, errText)
            || !readRow(QStringLiteral("Bank"), { QStringLiteral("cBankNm") },
                QStringLiteral("iBankEDPNo = ?"), { shtn.value(QStringLiteral("iBankEDPNo")).toInt() }, bank,
                errText))
            return false;
        if (g.contains(QStringLiteral("52"))) {
            set(part, 1, row, 52, 1074, bank.value(QStringLiteral("cBankNm")));
            set(part, 1, row, 52, 3189, shtn.value(QStringLiteral("cBankShtnNm")));
            // Types other than 1 and 2 print as blank.
            const int shbts = r.value(QStringLiteral("iKouzaShbts")).toInt();
            set(part, 1, row, 52, 1123,
                shbts == 2       ? QStringLiteral("当座")
                    : shbts == 1 ? QStringLiteral("普通")
                                 : QString());
            set(part, 1, row, 52, 1134, r.value(QStringLiteral("cKouzaNo")));
            set(part, 1, row, 52, 1079, r.value(QStringLiteral("cKouzaMeigi")));
        }
        return true;
    }
    if (kind == 19) {
        // slipRow keeps the last header, so several parts or groups of the same slip do not ask
        // the reader again.
        Row slip;
        if (!slipRow(key.trimmed().toLong(), slip, errText))
            return false;
        for (const QString &grp : g) {
            const int gn = grp.toInt();
            if (gn == 53) {
                Row staff;
                if (!readRow(QStringLiteral("Tntsh"), { QStringLiteral("cTntshNm") },
                        QStringLiteral("iJshTntshEDPNo = ?"), { slip.value(QStringLiteral("staff")).toInt() },
                        staff, errText))
                    return false;
                set(part, 1, row, 53, 20001, slip.value(QStringLiteral("number")));
                set(part, 1, row, 53, 20002, dateText(slip.value(QStringLiteral("date")).toInt()));
                set(part, 1, row, 53, 1010, staff.value(QStringLiteral("cTntshNm")));
            } else if (gn == 54) {
                set(part, 1, row, 54, 1063, slip.value(QStringLiteral("shipTo")));
            } else if (gn == 56) {
                set(part, 1, row, 56, 2005, dateText(slip.value(QStringLiteral("shipDate")).toInt()));
            } else if (gn == 55) {
                Row payer;
                if (!readRow(QStringLiteral("Tksk"), payerColumns(), QStringLiteral("iTkskEDPNo = ?"),
                        { slip.value(QStringLiteral("payer")).toInt() }, payer, errText))
                    return false;
                // The postal mark is added only when there is a code, so that an empty one does
                // not leave a lone 〒 on the sheet. The address comes from the customer master, but
                // the payer's name comes from the slip itself.
                const QString post = payer.value(QStringLiteral("cPostNo"));
                set(part, 1, row, 55, 1002, post.isEmpty() ? QString() : QStringLiteral("〒") + post);
                set(part, 1, row, 55, 13007, payer.value(QStringLiteral("cAddress1")));
                set(part, 1, row, 55, 13008, payer.value(QStringLiteral("cAddress2")));
                set(part, 1, row, 55, 1188, slip.value(QStringLiteral("payerName")));
            }
        }
        return true;
    }
    if (kind == 15 || kind == 17) {
        // The estimate's items, or the order's.
        const bool order = kind == 17;
        // Both kinds read the same names from the slip and differ in the field numbers they write;
        // subject and terms are written for the estimate alone.
        Row slip;
        if (!slipRow(key.trimmed().toLong(), slip, errText))
            return false;
        for (const QString &grp : g) {
            const int gn = grp.toInt();
            if (gn == 52) {
                set(part, 1, row, 52, order ? 19001 : 18001, slip.value(QStringLiteral("number")));
                set(part, 1, row, 52, order ? 19002 : 18002,
                    dateText(slip.value(QStringLiteral("date")).toInt()));
                set(part, 1, row, 52, order ? 1063 : 18016, slip.value(QStringLiteral("shipTo")));
                if (!order) {
                    set(part, 1, row, 52, 18003, slip.value(QStringLiteral("subject")));
                    set(part, 1, row, 52, 18007, slip.value(QStringLiteral("terms")));
                }
            } else if (gn == 53) {
                Row staff;
                if (!readRow(QStringLiteral("Tntsh"), { QStringLiteral("cTntshNm") },
                        QStringLiteral("iJshTntshEDPNo = ?"), { slip.value(QStringLiteral("staff")).toInt() },
                        staff, errText))
                    return false;
                set(part, 1, row, 53, 1010, staff.value(QStringLiteral("cTntshNm")));
                set(part, 1, row, 53, order ? 19006 : 18069, slip.value(QStringLiteral("remark")));
            }
        }
        return true;
    }
    if (kind == 10) {
        // A customer by code.
        Row c;
        if (!readRow(QStringLiteral("Tksk"), customerColumns(), QStringLiteral("cTkskCd = ?"),
                { key.trimmed() }, c, errText))
            return false;
        // An unknown customer fails here, while other kinds print empty master rows as blanks. The
        // error text is cleared so that the caller can tell "no such customer" from a failed read,
        // which leaves its reason.
        if (c.value(QStringLiteral("cTkskCd")).isEmpty()) {
            errText.clear();
            return false;
        }
        if (g.contains(QStringLiteral("54"))) {
            set(part, 1, row, 54, 1041, c.value(QStringLiteral("cTkskCd")));
            set(part, 1, row, 54, 1042, c.value(QStringLiteral("cTkskNm")));
        }
        if (g.contains(QStringLiteral("52"))) {
            const QString post = c.value(QStringLiteral("cPostNo"));
            set(part, 1, row, 52, 1002, post.isEmpty() ? QString() : QStringLiteral("〒") + post);
            set(part, 1, row, 52, 13007, c.value(QStringLiteral("cAddress1")));
            set(part, 1, row, 52, 13008, c.value(QStringLiteral("cAddress2")));
            set(part, 1, row, 52, 13002, c.value(QStringLiteral("cTelNo1")));
        }
        return true;
    }
    if (kind == 21)
        return depositHeader(g, key.trimmed().toLong(), row, part, errText);
    errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
    return false;
}

// The first key is the slip, the second the line number within it. Null groups return success
// before anything is read.
bool TPrtMgr::PrintDetail(int kind, const QString &key, const QString &key2, int row, int part,
    const QStringList *groups, QString &errText)
{
    if (kind != 20 && kind != 16 && kind != 22 && kind != 18) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    if (!groups)
        return true;
    if (!lineRows(key.trimmed().toLong(), errText))
        return false;
    // A line number the slip does not have is not an error: nothing is written, so rows below the
    // last line stay blank.
    const auto found = m_lineRows.constFind(key2.trimmed().toInt());
    if (found == m_lineRows.constEnd())
        return true;
    const Row &line = *found;
    if (kind == 22)
        return depositLine(*groups, line, row, part, errText);
    // A group listed more than once ("0" fills the list) writes the same fields: once is enough.
    QVarLengthArray<int, 8> done;
    // Group 0 writes its fields under group 1, while 51 and 52 write under their own number.
    // Listing "0", "0", "51" writes the first set once and then the second.
    for (const QString &grp : *groups) {
        const int gn = grp.toInt();
        if (std::find(done.cbegin(), done.cend(), gn) != done.cend())
            continue;
        done.append(gn);
        if (gn == 51) {
            Row product;
            if (!readRow(QStringLiteral("Shhn"), { QStringLiteral("cShhnCd") },
                    QStringLiteral("iShhnEDPNo = ?"), { line.value(QStringLiteral("product")).toInt() },
                    product, errText))
                return false;
            set(part, 2, row, 51, 1013, product.value(QStringLiteral("cShhnCd")));
            // Whole part and decimals go to separate fields: 1234.5 prints as "1,234" and "5", and
            // a price without a point leaves the decimals blank.
            const QString price = _CDecimal(line.value(QStringLiteral("price"))).toPlainString();
            set(part, 2, row, 51, 1088, EditComma(price.section(QLatin1Char('.'), 0, 0)));
            set(part, 2, row, 51, 80437,
                price.contains(QLatin1Char('.')) ? price.section(QLatin1Char('.'), 1) : QString());
            set(part, 2, row, 51, 80410, line.value(QStringLiteral("perPack")));
            set(part, 2, row, 51, 80412, line.value(QStringLiteral("packs")));
        } else if (gn == 0) {
            set(part, 2, row, 1, 20052, line.value(QStringLiteral("line")));
            set(part, 2, row, 1, 1014, line.value(QStringLiteral("name")).trimmed());
            set(part, 2, row, 1, 1087,
                EditComma(_CDecimal(line.value(QStringLiteral("quantity"))).toPlainString()));
            set(part, 2, row, 1, 1021, line.value(QStringLiteral("unit")).trimmed());
        } else if (gn == 52) {
            set(part, 2, row, 52, 1018, line.value(QStringLiteral("spec")).trimmed());
            set(part, 2, row, 52, 1019, line.value(QStringLiteral("colour")).trimmed());
            set(part, 2, row, 52, 1020, line.value(QStringLiteral("size")).trimmed());
        }
    }
    return true;
}

// Writes the slip's line count into section 9 of each listed group except 0. The slip is read even
// when no groups are given, so a read error still shows.
bool TPrtMgr::PrintFooter(int kind, const QString &key, const QString &, int row, int part,
    const QStringList *groups, QString &errText)
{
    if (kind != 21) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    Row slip;
    if (!slipRow(key.trimmed().toLong(), slip, errText))
        return false;
    for (const QString &grp : groups ? *groups : QStringList()) {
        const int gn = grp.toInt();
        if (gn != 0)
            set(part, 9, row, gn, 2036, slip.value(QStringLiteral("lines")));
    }
    return true;
}

// The lines of a slip are read together once; pages and parts take theirs from them.
bool TPrtMgr::lineRows(long edp, QString &errText)
{
    // 0 marks that no slip is kept, so it must not count as a match.
    if (m_linesOf == edp && edp != 0)
        return true;
    // The mark is cleared before the read and set only after it succeeds. The reader fills
    // m_lineRows directly, and a failure halfway must not pass for the lines of a slip.
    m_linesOf = 0;
    m_lineRows.clear();
    if (!m_reader) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    if (!m_reader->ReadLines(edp, m_lineRows, errText))
        return false;
    m_linesOf = edp;
    return true;
}

// Slip, customer and staff are read before the first field is set, so a failed read leaves the
// page's fields untouched. The customer's code comes from the master, the name from the slip.
bool TPrtMgr::depositHeader(const QStringList &groups, long key, int row, int part, QString &errText)
{
    Row slip;
    if (!slipRow(key, slip, errText))
        return false;
    Row customer, staff;
    if (!readRow(QStringLiteral("Tksk"), { QStringLiteral("cTkskCd") }, QStringLiteral("iTkskEDPNo = ?"),
            { slip.value(QStringLiteral("customer")).toInt() }, customer, errText)
        || !readRow(QStringLiteral("Tntsh"), { QStringLiteral("cTntshNm") },
            QStringLiteral("iJshTntshEDPNo = ?"), { slip.value(QStringLiteral("staff")).toInt() }, staff,
            errText))
        return false;
    const QString date = dateText(slip.value(QStringLiteral("date")).toInt());
    for (const QString &grp : groups) {
        const int gn = grp.toInt();
        if (gn == 0)
            continue;
        set(part, 1, row, gn, 21002, date);
        // Group 55 gets the date alone; the other non-zero groups get the number, customer and
        // staff as well.
        if (gn == 55)
            continue;
        set(part, 1, row, gn, 21001, slip.value(QStringLiteral("number")));
        set(part, 1, row, gn, 1041, customer.value(QStringLiteral("cTkskCd")));
        set(part, 1, row, gn, 1042, slip.value(QStringLiteral("customerName")));
        set(part, 1, row, gn, 1010, staff.value(QStringLiteral("cTntshNm")));
    }
    return true;
}

// The name of the deposit kind is looked up first, through the cache, so lines of the same kind
// share one read. A kind without a row prints a blank name.
bool TPrtMgr::depositLine(const QStringList &groups, const Row &line, int row, int part, QString &errText)
{
    Row kind;
    if (!readRow(QStringLiteral("KoteiKbn"), { QStringLiteral("cKoteiKbnNm") },
            QStringLiteral("iKmkCd = 21003 AND iKoteiKbnCd = ?"),
            { line.value(QStringLiteral("kind")).toInt() }, kind, errText))
        return false;
    // Without a due date the field is blank. Date and amount are formatted once, ahead of the
    // loop, as they are the same for each group.
    const int due = line.value(QStringLiteral("dueDate")).toInt();
    const QString amount = EditComma(_CDecimal(line.value(QStringLiteral("amount"))).toPlainString());
    const QString dueText = due > 0 ? dateText(due) : QString();
    for (const QString &grp : groups) {
        const int gn = grp.toInt();
        if (gn == 0)
            continue;
        set(part, 2, row, gn, 21046, line.value(QStringLiteral("line")));
        set(part, 2, row, gn, 21003, kind.value(QStringLiteral("cKoteiKbnNm")));
        set(part, 2, row, gn, 2026, amount);
        set(part, 2, row, gn, 21006, dueText);
        set(part, 2, row, gn, 21007, line.value(QStringLiteral("billNo")).trimmed());
        set(part, 2, row, gn, 21005, line.value(QStringLiteral("remark")).trimmed());
    }
    return true;
}

// Looks only at the lines already held and reads nothing, so it answers null until PrintDetail has
// loaded that slip. The pointer leads into m_lineRows and is no longer valid once another slip's
// lines are read or ClearCache runs.
const QHash<QString, QString> *TPrtMgr::LineOf(long key, int lineNo) const
{
    if (key == 0 || m_linesOf != key)
        return nullptr;
    const auto found = m_lineRows.constFind(lineNo);
    return found == m_lineRows.constEnd() ? nullptr : &*found;
}

// The header of the slip printed last is kept; the reader holds the others of the pages.
bool TPrtMgr::slipRow(long key, Row &row, QString &errText)
{
    // A kept header answers even without a reader; key 0 is excluded because it marks that nothing
    // is kept.
    if (m_slipOf == key && key != 0) {
        row = m_slip;
        return true;
    }
    if (!m_reader) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    // With the mark cleared first, a failed read leaves no slip marked as kept, and the next call
    // asks the reader again.
    m_slipOf = 0;
    if (!m_reader->ReadSlip(key, row, errText))
        return false;
    m_slip = row;
    m_slipOf = key;
    return true;
}

// Writes an address block from the given info alone, without reading anything, and returns true in
// each case.
bool TPrtMgr::PrintAteSaki(
    int kind, const StATESAKIINFO &info, int part, int row, int, int fixedHonorific, QString &)
{
    // Section 2 places the block on a detail row (a label of a sheet); any other kind is the header.
    const int section = kind == 2 ? 2 : 1;
    set(part, section, row, 1, 80520,
        info.cPostNo.trimmed().isEmpty() ? QString() : QStringLiteral("〒") + info.cPostNo.trimmed());
    set(part, section, row, 1, 80521, info.cAddress1);
    set(part, section, row, 1, 80522, info.cAddress2);
    // The name may hold two lines; further ones are not printed. Padding to two entries keeps the
    // indexes 0 and 1 below valid for a name of one line.
    QStringList names = info.cName.split(QLatin1Char('\n'));
    while (names.size() < 2)
        names << QString();
    const QString ksh = info.cKsh.trimmed();
    if (!fixedHonorific && !ksh.isEmpty()) {
        const int last = names.at(1).isEmpty() ? 0 : 1;
        names[last] += QStringLiteral("　") + ksh;
    }
    set(part, section, row, 1, 80523, names.at(0));
    set(part, section, row, 2, 80523, names.at(1));
    set(part, section, row, 1, 80526, fixedHonorific ? ksh : QString());
    set(part, section, row, 1, 80524, info.cShzk);
    set(part, section, row, 1, 80525,
        info.cTntsh.isEmpty() ? QString() : info.cTntsh + QStringLiteral("　様"));
    return true;
}

// Works on the text alone, so no digits are rounded or lost; the second argument is not used.
QString TPrtMgr::EditComma(const QString &amount, int)
{
    QString s = amount.trimmed();
    QString sign;
    // The sign is taken off before grouping, otherwise it would count as a digit and -123456 would
    // become "-,123,456". A minus is put back at the end, a plus is dropped.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        sign = s.left(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
        s = s.mid(1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot);
    // Inserting from the right keeps the positions still to come valid: 1234567 becomes 1234,567
    // at 4 and 1,234,567 at 1. Three digits or fewer, or an empty text, do not enter the loop. The
    // decimals were split off with their point and stay ungrouped.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return sign + whole + frac;
}
