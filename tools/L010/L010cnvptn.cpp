// Conversion steps of the partners: customers (CLNTBASE with CLNTSEL) and
// suppliers (LAYBASE with LAY), each record of the base file paired with the
// record of the same number in the settings file.

#include "tools/L010/L010cnv.h"

#include "base/Cp932.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

// Form codes by the old record's one-byte choice (0 for none or out of range).
// clang-format off
const int kFormsA[] = { 0, 2701000, 5901000, 7501000, 10701000, 13901000, 19501000, 19601000, 15501000, 17101000 };
// Indexed by formCode like the other two, but with fewer choices: a raw 3 is past its end and
// gives 0, while the same 3 in kFormsA gives 7501000.
const int kFormsB[] = { 0, 19701000, 20101000 };
const int kFormsC[] = { 0, 401000, 401001, 401002, 401003 };
// clang-format on

template <int N> int formCode(const int (&table)[N], quint8 raw)
{
    // The byte is taken as signed, so 0xFF becomes -1 and is stopped by the lower bound, while a
    // value of N or more is stopped by the upper one. Either way the result is 0 and the table is
    // not read outside its range.
    const int i = qint8(raw);
    return i >= 0 && i < N ? table[i] : 0;
}

// The terms of collection or payment: kind 1 a number of days, kind 2 a month
// and a day; anything else (or a zero period or day) none.
struct Terms {
    // Kind 0 goes with zeros in the other three fields, so a caller can bind the four values as
    // they are without looking at the kind first.
    int kind = 0;
    // Filled for kind 1 only; month and day stay 0 then.
    int days = 0;
    // Filled for kind 2 only, together with day. A zero month is kept as it is: only a zero day
    // turns the terms into none.
    int month = 0;
    int day = 0;
};

// Reads five bytes from offset at: the kind, a 16-bit number of days at +1, the month at +3 and
// the day at +4. For customers (at 71) that is 71, 72, 74 and 75; for suppliers (at 38) it is 38,
// 39, 41 and 42.
Terms terms(const BtiRecord &rec, int at)
{
    Terms t;
    const qint8 kind = qint8(rec.u8(at));
    // A kind 1 with zero days fails here and fails the kind 2 test below as well, so the result
    // keeps its defaults. Days left over in a record of kind 2 are ignored in the same way.
    if (kind == 1 && rec.i16(at + 1) != 0) {
        t.kind = 1;
        t.days = rec.i16(at + 1);
    } else if (kind == 2 && qint8(rec.u8(at + 4)) != 0) {
        t.kind = 2;
        t.month = qint8(rec.u8(at + 3));
        t.day = qint8(rec.u8(at + 4));
    }
    return t;
}

} // namespace

// Runs ReadFile over the base file and takes one settings record for each base record, then hands
// both to fn. The pairing is by position alone; no code is compared. The return value is
// ReadFile's, except that an Ok turns into Failed when the second file ran out. findKind must know
// secondFile, as its result is used for opening and for the error tag.
int TL010Cnv::ReadPairs(const QString &baseFile, const QString &secondFile, const QString &waitText,
    const std::function<void(const BtiRecord &, const BtiRecord &)> &fn, QString *errorText,
    QString *errorTag)
{
    // The second file is read in step with the base file; it must hold at
    // least the base file's records (a shorter one would pair stale records).
    BtiFile second;
    const l010::BtiKind *kind = l010::findKind(secondFile);
    if (!second.open(m_workFolder, *kind, errorText)) {
        *errorTag = QString::fromLatin1(kind->tag);
        return Failed;
    }
    // Number of pairs handed to fn so far. It serves the progress text and, after the loop, the
    // message about a short second file.
    int index = 0;
    bool secondShort = false;
    // ReadFile drives the loop and the lambda pulls the partner record along. Settings records
    // beyond the last base record are simply left unread.
    const int r = ReadFile(
        baseFile, waitText,
        [&](const BtiRecord &base, const QString &) {
            BtiRecord settings;
            QString readError;
            if (!second.next(&settings, &readError)) {
                // The callback returns nothing, so the shortage is noted in a flag and becomes the
                // step's result after ReadFile has come back. fn is not called for this base
                // record, since it would get an empty settings record.
                secondShort = true;
                m_undoRecord = true;
                return;
            }
            // Shown for pairs 0, 10, 20 and so on, so the window is not redrawn for each record.
            if (m_progress && index % 10 == 0)
                m_progress->DispMessage(
                    QStringLiteral("%1(%2/%3)").arg(waitText).arg(index).arg(m_fileCount));
            // Raised before fn runs, so a record that fn refuses still counts as a pair and the
            // two files stay in step.
            ++index;
            fn(base, settings);
        },
        errorText, errorTag);
    // Checked only after an Ok, so that a failure or cancellation reported by ReadFile keeps its
    // own result, text and tag.
    if (r == Ok && secondShort) {
        *errorTag = second.tag();
        *errorText = QStringLiteral("%1 (%2): 件数が %3 に足りません。")
                         .arg(second.fileName(), second.tag())
                         .arg(index);
        return Failed;
    }
    return r;
}

// Loads what the partner steps need from the company's own tables: two settings from the columns
// the caller names, the number of department levels, and a map from staff code to internal number.
// Customers and ship-tos ask for the sales columns, suppliers for the purchase ones.
bool TL010Cnv::PartnerContext(
    const QString &keitaiColumn, const QString &taxColumn, PartnerSettings *out, QString *errorText)
{
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    // Column names cannot be bound as values, so they go into the SQL text; the callers pass fixed
    // literals. If the statement fails, lastError is valid and is reported. If the table is empty,
    // there is no SQL error and the fixed text below takes its place.
    if (!q.exec(QStringLiteral("SELECT %1, %2, iBmnKaisouSu FROM JshInfo").arg(keitaiColumn, taxColumn))
        || !q.next()) {
        *errorText
            = q.lastError().isValid() ? dberror::sqlExcept(q) : QStringLiteral("JshInfo: 0000E_NO_RECORD");
        return false;
    }
    out->keitai = q.value(0).toInt();
    out->taxCalc = q.value(1).toInt();
    out->levels = q.value(2).toInt();
    QSqlQuery staff(db);
    if (!staff.exec(QStringLiteral("SELECT cJshTntshCd, iJshTntshEDPNo FROM Tntsh"))) {
        *errorText = dberror::sqlExcept(staff);
        return false;
    }
    // Keyed by the code as text. The old records hold only a number, which the callers pass
    // through FmtTntshCd with levels to get a key that can match here.
    while (staff.next())
        out->staff.insert(staff.value(0).toString(), staff.value(1).toInt());
    return true;
}

// Called for each partner before its row is inserted, so that the closing day it stores has a
// group. The first partner with a new day creates the group; later ones with the same day find a
// count above 0 and leave at once. Table and column names come from the caller, because customers
// and suppliers have separate group tables.
bool TL010Cnv::EnsureClosingGroup(
    const QString &table, const QString &codeColumn, const QString &nameColumn, int day, QString *error)
{
    QSqlDatabase db = Db(error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, codeColumn));
    q.addBindValue(day);
    if (!q.exec() || !q.next()) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    if (q.value(0).toInt() > 0)
        return true;
    // Closes the count query before an INSERT into the same table runs on the same connection.
    q.finish();
    // A closing day the template has no group for gets one.
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, codeColumn, nameColumn));
    ins.addBindValue(day);
    // Day 31 stands for the end of the month and gets that name; 20, for example, becomes 20日締め.
    ins.addBindValue(day == 31 ? QStringLiteral("末日締め") : QStringLiteral("%1日締め").arg(day));
    if (!ins.exec()) {
        *error = dberror::sqlExcept(ins);
        return false;
    }
    return true;
}

// Replaces the customers in the database with those of the old files. It has to run before the
// ship-to and price steps: it empties their tables as well, and they look up the customer numbers
// it gives out. A bad record is refused on its own and the loop goes on to the next, while a
// failed preparation ends the step with Failed.
int TL010Cnv::CnvTksk(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("得意先");
    const QString wait = QStringLiteral("得意先情報のコンバート中です。お待ちください.....");
    m_log.BeginStep();
    PartnerSettings company;
    if (!PartnerContext(
            QStringLiteral("iMainHnbKeitai"), QStringLiteral("iHnbTaxKsnHsShr"), &company, errorText)) {
        *errorTag = QStringLiteral("CLBA");
        return Failed;
    }
    QSqlDatabase db = Db(errorText);
    // The template's sample customers (and what hangs on them) give way to the old ones.
    int account[3] = { 0, 0, 0 };
    {
        // Prices and ship-tos go first because their rows carry a customer number; with Tksk
        // emptied first they would point at customers that are gone.
        for (const char *table : { "TkskbtsShhnTnk", "Hsssk", "Tksk" }) {
            QSqlQuery del(db);
            if (!del.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) {
                *errorText = dberror::sqlExcept(del);
                *errorTag = QStringLiteral("CLBA");
                return Failed;
            }
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "SELECT iJshKouzaCd, iJshKouzaEDPNo FROM JshKouza WHERE iJshKouzaCd IN (1, 2)"))) {
            *errorText = dberror::sqlExcept(q);
            *errorTag = QStringLiteral("CLBA");
            return Failed;
        }
        // The code itself is the index, which the WHERE clause limits to 1 and 2, so it fits the
        // array of three. Slot 0 is unused, and an account that does not exist leaves its slot at
        // 0.
        while (q.next())
            account[q.value(0).toInt()] = q.value(1).toInt();
    }
    int edp = 0;
    // Read after the deletion and only once; from here the loop counts on by itself.
    if (!NextEdpNo(db, QStringLiteral("Tksk"), QStringLiteral("iTkskEDPNo"), &edp, errorText)) {
        *errorTag = QStringLiteral("CLBA");
        return Failed;
    }
    // Codes inserted in this run. They are enough to detect duplicates because the table was
    // emptied above; CnvShirsk, which keeps existing rows, has to ask the table too.
    QSet<QString> savedCodes;
    QSqlQuery ins(db);
    // The 48 placeholders are filled by position, so the column list and the addBindValue calls
    // below must be changed together. The 49th column, iTkskNInt1, has no placeholder and gets the
    // constant 6.
    ins.prepare(QStringLiteral(
        "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cInitTkskCd, cTkskNm, cKanaNm, cSkinKana, cSkinKey, cPostNo, "
        "cAddress1, cAddress2, cShzkNm, cTkskTntshNm, cKsh, cTelNo1, cFaxNo, cTtsDnpyKgyCd, iJshTntshEDPNo, "
        "iSkyTkskEDPNo, iTkskShmCd, iHnbKeitai, iTnkKb, mKkrts, iTaxKsnTmng, iTaxHsShr, iKshShmkrKb, "
        "iKshShmkrKkn, "
        "iKshYoteiTsk, iKshYoteiDay, iShtNhnshYsk, iShtSkyshYsk, iShtTkhbnSeal, iJshKouzaEDPNo1, "
        "iJshKouzaEDPNo2, "
        "cDkjKmkNaiyou1, cDkjKmkNaiyou2, cDkjKmkNaiyou3, cDkjKmkNaiyou4, cDkjKmkNaiyou5, cDkjKmkNaiyou6, "
        "cDkjKmkNaiyou7, cDkjKmkNaiyou8, cDkjKmkNaiyou9, cDkjKmkNaiyou10, iDkjKmkSch1, iDkjKmkSch2, "
        "iDkjKmkSch3, "
        "iDkjKmkSch4, iDkjKmkSch5, iTkskNInt1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 6)"));
    const int r = ReadPairs(
        QStringLiteral("CLNTBASE.BTI"), QStringLiteral("CLNTSEL.BTI"), wait,
        [&](const BtiRecord &b, const BtiRecord &s) {
            // Counted before any check, so refused records are part of the count.
            m_log.CountRecord();
            QString code, key, kana, name, address1, address2, section, contact, honorific, tel, fax, post1,
                post2, ttsCode;
            QString own[10];
            // The two lists run in parallel: the n-th offset and length in bytes belongs to the
            // n-th string. An empty result means that the texts could be read; otherwise it is the
            // message to refuse the record with.
            QString bad = BadTexts(b,
                { { 0, 14 }, { 14, 6 }, { 37, 31 }, { 98, 41 }, { 185, 41 }, { 226, 41 }, { 267, 21 },
                    { 170, 15 }, { 139, 5 }, { 144, 13 }, { 157, 13 }, { 68, 4 }, { 72, 5 }, { 293, 6 } },
                { &code, &key, &kana, &name, &address1, &address2, &section, &contact, &honorific, &tel, &fax,
                    &post1, &post2, &ttsCode });
            // Ten texts of 21 bytes each from offset 299: the last starts at 488 and ends just
            // before 509, where the five numbers read below begin. The loop stops at the first
            // error, so an earlier message is not overwritten.
            for (int i = 0; i < 10 && bad.isEmpty(); ++i) {
                // The number in the message is the byte offset of the field at fault; for i = 2 it
                // is 299 + 42 = 341.
                if (!b.text(299 + 21 * i, 21, &own[i]))
                    bad = QStringLiteral("0-%1-L010E_RECORD_TEXT").arg(299 + 21 * i);
            }
            if (!bad.isEmpty())
                return Refuse(label, code, bad);
            // Quotes are replaced before the checks, so duplicates are compared in the form that
            // gets stored. Two old codes that differ only in a replaced character then count as
            // the same code.
            const QString saved = ReplaceQuote(code);
            // Trimming is for this test only; the code is stored untrimmed.
            if (saved.trimmed().isEmpty())
                return Refuse(label, code, QStringLiteral("0-0-L010E_VALUE_RANGE"));
            if (savedCodes.contains(saved))
                return Refuse(label, code, QStringLiteral("0-0-L010E_CODE_EXISTS"));
            const int shmDay = ShmDay(s.u16(18));
            QString error;
            if (!EnsureClosingGroup(QStringLiteral("TkskShmGrp"), QStringLiteral("iTkskShmCd"),
                    QStringLiteral("cTkskShmGrpNm"), shmDay, &error))
                return Refuse(label, code, error);
            SearchKey sk = SearchKeyOf(key, kana);
            const qint16 staffNo = b.i16(22);
            // Staff number 0 means that no one is assigned. A number whose code is not in the
            // staff table also ends as 0, so the customer is kept without a staff member rather
            // than refused.
            const int staff = staffNo != 0 ? company.staff.value(FmtTntshCd(company.levels, staffNo), 0) : 0;
            const quint8 priceKind = s.u8(70);
            const Terms t = terms(s, 71);
            const qint8 taxCalc = qint8(s.u8(137));
            QVariant rate; // percent in hundredths: 8000 is 80.00 %
            (void)MoneyValue(s.i32(66) / 100.0, &rate); // an int32 in hundredths is always in range
            // The checks that can refuse the record stand above this line. addBindValue appends by
            // position until exec, so a return between these calls would leave values behind and
            // shift those of the next record.
            ins.addBindValue(edp);
            ins.addBindValue(saved);
            ins.addBindValue(saved);
            ins.addBindValue(name);
            ins.addBindValue(kana);
            ins.addBindValue(sk.kana);
            ins.addBindValue(sk.key);
            // A record without the first part gets no formatted postal code, even if its second
            // part is filled.
            ins.addBindValue(post1.isEmpty() ? QString(QLatin1String("")) : FmtPostNo2(post1, post2));
            ins.addBindValue(address1);
            ins.addBindValue(address2);
            ins.addBindValue(section);
            ins.addBindValue(contact);
            ins.addBindValue(honorific);
            ins.addBindValue(tel);
            ins.addBindValue(fax);
            ins.addBindValue(ttsCode);
            ins.addBindValue(staff);
            ins.addBindValue(edp); // billed to itself
            ins.addBindValue(shmDay);
            ins.addBindValue(company.keitai);
            // Kinds 0 to 4 are kept; as the byte is unsigned, anything from 5 to 255 becomes 0.
            ins.addBindValue(priceKind <= 4 ? int(priceKind) : 0);
            ins.addBindValue(rate);
            // A zero in the old record means no setting of its own, so the company's value is
            // used.
            ins.addBindValue(taxCalc != 0 ? int(taxCalc) : company.taxCalc);
            // The stored value is one above the old one: 0 becomes 1 and 2 becomes 3.
            ins.addBindValue(int(qint8(s.u8(138))) + 1);
            ins.addBindValue(t.kind);
            ins.addBindValue(t.days);
            ins.addBindValue(t.month);
            ins.addBindValue(t.day);
            // Three one-byte choices in a row at 529 to 531, each with its own table. A raw 4 here
            // gives 10701000, a 10 or more gives 0.
            ins.addBindValue(formCode(kFormsA, b.u8(529)));
            ins.addBindValue(formCode(kFormsB, b.u8(530)));
            ins.addBindValue(formCode(kFormsC, b.u8(531)));
            ins.addBindValue(account[1]);
            ins.addBindValue(account[2]);
            for (const QString &text : own)
                ins.addBindValue(text);
            // Five 32-bit numbers from 509 to 528, directly before the form choices at 529.
            for (int i = 0; i < 5; ++i)
                ins.addBindValue(b.i32(509 + 4 * i));
            if (!ins.exec())
                return Refuse(label, code, dberror::sqlExcept(ins));
            // Code and number are used up only after a successful insert. A refused record
            // therefore leaves no gap in the numbers, and a later record with the same code can
            // still be saved.
            savedCodes.insert(saved);
            ++edp;
        },
        errorText, errorTag);
    // The step is closed in the log only when the file was read to its end; a failure or
    // cancellation leaves without it.
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Works like CnvTksk but adds to the suppliers already in the table instead of deleting them. The
// record layout differs as well: it has no honorific, own texts, rate or form choices, and from
// the name at 96 on the offsets are not those of the customer file.
int TL010Cnv::CnvShirsk(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("仕入先");
    const QString wait = QStringLiteral("仕入先情報のコンバート中です。お待ちください.....");
    m_log.BeginStep();
    PartnerSettings company;
    if (!PartnerContext(
            QStringLiteral("iMainShirKeitai"), QStringLiteral("iShrTaxKsnHsShr"), &company, errorText)) {
        *errorTag = QStringLiteral("LYBA");
        return Failed;
    }
    QSqlDatabase db = Db(errorText);
    int edp = 0;
    // Continues after the suppliers that are already there, so new rows do not collide with
    // theirs.
    if (!NextEdpNo(db, QStringLiteral("Shirsk"), QStringLiteral("iShirskEDPNo"), &edp, errorText)) {
        *errorTag = QStringLiteral("LYBA");
        return Failed;
    }
    QSet<QString> savedCodes;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral(
        "INSERT INTO Shirsk (iShirskEDPNo, cShirskCd, cShirskNm, cKanaNm, cSkinKana, cSkinKey, cPostNo, "
        "cAddress1, "
        "cAddress2, cShzkNm, cShirskTntshNm, cTelNo, cFaxNo, iJshTntshEDPNo, iShharShirskEDPNo, "
        "iShirskShmCd, "
        "iShirKeitai, iTaxKsnTmng, iShharShmkrKb, iShharShmkrKkn, iShharYoteiTsk, iShharYoteiDay) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery exists(db);
    // Prepared once and run again for each record with a new code.
    exists.prepare(QStringLiteral("SELECT count(*) FROM Shirsk WHERE cShirskCd = ?"));
    const int r = ReadPairs(
        QStringLiteral("LAYBASE.BTI"), QStringLiteral("LAY.BTI"), wait,
        [&](const BtiRecord &l, const BtiRecord &m) {
            m_log.CountRecord();
            QString code, key, kana, name, address1, address2, section, contact, tel, fax, post1, post2;
            const QString bad = BadTexts(l,
                { { 0, 14 }, { 14, 6 }, { 37, 31 }, { 96, 41 }, { 183, 41 }, { 224, 41 }, { 265, 23 },
                    { 168, 15 }, { 142, 13 }, { 155, 13 }, { 68, 4 }, { 72, 5 } },
                { &code, &key, &kana, &name, &address1, &address2, &section, &contact, &tel, &fax, &post1,
                    &post2 });
            if (!bad.isEmpty())
                return Refuse(label, code, bad);
            const QString saved = ReplaceQuote(code);
            if (saved.trimmed().isEmpty())
                return Refuse(label, code, QStringLiteral("0-0-L010E_VALUE_RANGE"));
            // The old field is 23 bytes wide, while at most 20 bytes are accepted here. The length
            // is counted in CP932 bytes: ten kanji make 20 and pass, eleven make 22 and the record
            // is refused rather than cut.
            if (cp932::byteLength(section) > 20)
                return Refuse(label, code, QStringLiteral("0-265-L010E_VALUE_RANGE"));
            // Suppliers the template may hold count as taken codes too.
            exists.addBindValue(saved);
            if (!exists.exec() || !exists.next())
                return Refuse(label, code, dberror::sqlExcept(exists));
            const bool taken = exists.value(0).toInt() > 0 || savedCodes.contains(saved);
            // Released before the result is acted on, so the query is ready for the next record
            // whether this one is refused or saved.
            exists.finish();
            if (taken)
                return Refuse(label, code, QStringLiteral("0-0-L010E_CODE_EXISTS"));
            const int shmDay = ShmDay(m.u16(18));
            QString error;
            if (!EnsureClosingGroup(QStringLiteral("ShirskShmGrp"), QStringLiteral("iShirskShmCd"),
                    QStringLiteral("cShirskShmGrpNm"), shmDay, &error))
                return Refuse(label, code, error);
            const SearchKey sk = SearchKeyOf(key, kana);
            const qint16 staffNo = l.i16(22);
            const int staff = staffNo != 0 ? company.staff.value(FmtTntshCd(company.levels, staffNo), 0) : 0;
            const Terms t = terms(m, 38);
            const qint8 taxCalc = qint8(m.u8(96));
            ins.addBindValue(edp);
            ins.addBindValue(saved);
            ins.addBindValue(name);
            ins.addBindValue(kana);
            ins.addBindValue(sk.kana);
            ins.addBindValue(sk.key);
            ins.addBindValue(post1.isEmpty() ? QString(QLatin1String("")) : FmtPostNo2(post1, post2));
            ins.addBindValue(address1);
            ins.addBindValue(address2);
            ins.addBindValue(section);
            ins.addBindValue(contact);
            ins.addBindValue(tel);
            ins.addBindValue(fax);
            ins.addBindValue(staff);
            ins.addBindValue(edp); // pays itself
            ins.addBindValue(shmDay);
            ins.addBindValue(company.keitai);
            // As with customers, 0 falls back to the company's value, here the one read from the
            // purchase column.
            ins.addBindValue(taxCalc != 0 ? int(taxCalc) : company.taxCalc);
            ins.addBindValue(t.kind);
            ins.addBindValue(t.days);
            ins.addBindValue(t.month);
            ins.addBindValue(t.day);
            if (!ins.exec())
                return Refuse(label, code, dberror::sqlExcept(ins));
            savedCodes.insert(saved);
            ++edp;
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Splits the old search key into the two new index fields, for customers, suppliers and ship-tos
// alike. A key of kind 1 becomes the kana index and leaves the other field empty. A key of kind 0
// is kept as the key, and the kana index is taken from the name. For any other kind both stay
// empty.
TL010Cnv::SearchKey TL010Cnv::SearchKeyOf(const QString &key, const QString &kanaName)
{
    SearchKey out;
    switch (ChkIKeyKind(key)) {
    case 1:
        out.kana = key;
        break;
    case 0: {
        out.key = key;
        // The kana name's first five bytes give the kana index.
        const QString head = cp932::cut(kanaName, 5);
        // The start of the name must pass the same test as a kana key. If it does not, the kana
        // index stays empty and only the key is stored.
        if (ChkIKeyKind(head) == 1)
            out.kana = head;
        break;
    }
    default:
        break;
    }
    return out;
}

int TL010Cnv::StepTksk(QString *errorText, QString *errorTag)
{
    return CnvTksk(errorText, errorTag);
}

int TL010Cnv::StepShirsk(QString *errorText, QString *errorTag)
{
    return CnvShirsk(errorText, errorTag);
}

// Converts the ship-to addresses from a single file, so it uses ReadFile directly and not
// ReadPairs. CnvTksk must have run before: the customers are looked up in Tksk, and running it
// later would delete the rows written here.
int TL010Cnv::CnvHsssk(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("発送先");
    m_log.BeginStep();
    PartnerSettings company;
    if (!PartnerContext(
            QStringLiteral("iMainHnbKeitai"), QStringLiteral("iHnbTaxKsnHsShr"), &company, errorText)) {
        *errorTag = QStringLiteral("SEND");
        return Failed;
    }
    QSqlDatabase db = Db(errorText);
    QHash<QString, int> customers; // old code -> internal number
    {
        QSqlQuery q(db);
        // cInitTkskCd is one of the two columns CnvTksk fills with the converted old code, so the
        // codes in the ship-to file can be matched against it.
        if (!q.exec(QStringLiteral("SELECT cInitTkskCd, iTkskEDPNo FROM Tksk"))) {
            *errorText = dberror::sqlExcept(q);
            *errorTag = QStringLiteral("SEND");
            return Failed;
        }
        while (q.next())
            customers.insert(q.value(0).toString(), q.value(1).toInt());
    }
    int edp = 0;
    if (!NextEdpNo(db, QStringLiteral("Hsssk"), QStringLiteral("iHssskEDPNo"), &edp, errorText)) {
        *errorTag = QStringLiteral("SEND");
        return Failed;
    }
    QSet<QString> savedCodes;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO Hsssk (iHssskEDPNo, cHssskCd, cInitHssskCd, iTkskEDPNo, "
                               "cHssskNm, cKanaNm, cSkinKana, cSkinKey, "
                               "cPostNo, cAddress1, cAddress2, cTelNo, cFaxNo, cHssskTntshNm, cShzkNm, cKsh, "
                               "cHssskFChr1, iJshTntshEDPNo) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int r = ReadFile(
        QStringLiteral("SEND.BTI"), QStringLiteral("発送先情報のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            m_log.CountRecord();
            QString code, customer, key, kana, name, honorific, section, contact, address1, address2, tel,
                fax, free, post1, post2;
            const QString bad = BadTexts(rec,
                { { 0, 14 }, { 14, 14 }, { 28, 6 }, { 35, 31 }, { 91, 41 }, { 132, 5 }, { 137, 21 },
                    { 158, 15 }, { 173, 41 }, { 214, 41 }, { 255, 13 }, { 268, 13 }, { 282, 38 }, { 66, 4 },
                    { 70, 5 } },
                { &code, &customer, &key, &kana, &name, &honorific, &section, &contact, &address1, &address2,
                    &tel, &fax, &free, &post1, &post2 });
            if (!bad.isEmpty())
                return Refuse(label, code, bad);
            const QString saved = ReplaceQuote(code);
            if (saved.trimmed().isEmpty())
                return Refuse(label, code, QStringLiteral("0-0-L010E_VALUE_RANGE"));
            if (savedCodes.contains(saved))
                return Refuse(label, code, QStringLiteral("0-0-L010E_CODE_EXISTS"));
            // The customer it belongs to; a ship-to of no customer is for any customer (0).
            int tksk = 0;
            if (!customer.trimmed().isEmpty()) {
                // The code goes through the same quote replacement as when the customer was saved;
                // without it a code with a quote would not be found.
                const auto it = customers.constFind(ReplaceQuote(customer));
                // An unknown customer refuses the record. Storing 0 instead would open the address
                // to any customer.
                if (it == customers.cend())
                    return Refuse(label, code, QStringLiteral("0-14-L010E_NOT_FOUND"));
                tksk = *it;
            }
            const SearchKey sk = SearchKeyOf(key, kana);
            const qint16 staffNo = rec.i16(89);
            ins.addBindValue(edp);
            ins.addBindValue(saved);
            ins.addBindValue(saved);
            ins.addBindValue(tksk);
            ins.addBindValue(name);
            ins.addBindValue(kana);
            ins.addBindValue(sk.kana);
            ins.addBindValue(sk.key);
            ins.addBindValue(post1.isEmpty() ? QString(QLatin1String("")) : FmtPostNo2(post1, post2));
            ins.addBindValue(address1);
            ins.addBindValue(address2);
            ins.addBindValue(tel);
            ins.addBindValue(fax);
            ins.addBindValue(contact);
            ins.addBindValue(section);
            ins.addBindValue(honorific);
            ins.addBindValue(free);
            ins.addBindValue(staffNo != 0 ? company.staff.value(FmtTntshCd(company.levels, staffNo), 0) : 0);
            if (!ins.exec())
                return Refuse(label, code, dberror::sqlExcept(ins));
            savedCodes.insert(saved);
            ++edp;
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// One routine for both price lists; the flag picks the file, the tables and the log texts, while
// the record layout is the same: partner code at 0, product code at 14, price at 28, rate at 36.
// Partners and products must already be converted, as both codes are replaced by internal numbers.
int TL010Cnv::CnvPartnerPrices(bool suppliers, QString *errorText, QString *errorTag)
{
    const QString label
        = suppliers ? QStringLiteral("仕入先別商品単価表") : QStringLiteral("得意先別商品単価表");
    const QString tag = suppliers ? QStringLiteral("UNRL") : QStringLiteral("UNRC");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    QHash<QString, int> partners;
    QHash<QString, int> products;
    {
        QSqlQuery p(db);
        QSqlQuery s(db);
        // The product query runs only if the partner query succeeded. The error is therefore taken
        // from the first query when it has one, otherwise from the second.
        if (!p.exec(suppliers ? QStringLiteral("SELECT cShirskCd, iShirskEDPNo FROM Shirsk")
                              : QStringLiteral("SELECT cInitTkskCd, iTkskEDPNo FROM Tksk"))
            || !s.exec(QStringLiteral("SELECT cShhnCd, iShhnEDPNo FROM Shhn"))) {
            *errorText = dberror::sqlExcept(p.lastError().isValid() ? p : s);
            *errorTag = tag;
            return Failed;
        }
        while (p.next())
            partners.insert(p.value(0).toString(), p.value(1).toInt());
        while (s.next())
            products.insert(s.value(0).toString(), s.value(1).toInt());
    }
    // Pairs of partner and product number already written; a second price for the same pair is
    // refused and the first one stays.
    QSet<QPair<int, int>> saved;
    QSqlQuery ins(db);
    ins.prepare(suppliers
            ? QStringLiteral("INSERT INTO ShirskbtsShhnTnk (iShirskEDPNo, iShhnEDPNo, mShirTnk, mKkrts) "
                             "VALUES (?, ?, ?, ?)")
            : QStringLiteral("INSERT INTO TkskbtsShhnTnk (iTkskEDPNo, iShhnEDPNo, mUrn, mKkrts) "
                             "VALUES (?, ?, ?, ?)"));
    const int r = ReadFile(
        suppliers ? QStringLiteral("UNITPRIL.BTI") : QStringLiteral("UNITPRIC.BTI"),
        QStringLiteral("発送先情報のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            m_log.CountRecord();
            QString partner, product;
            const QString bad = BadTexts(rec, { { 0, 14 }, { 14, 14 } }, { &partner, &product });
            // Built before the texts are checked, so that each refusal below can name the record
            // by both codes.
            const QString key = partner + QLatin1Char(':') + product;
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            const auto p = partners.constFind(ReplaceQuote(partner));
            if (p == partners.cend())
                return Refuse(label, key, QStringLiteral("0-0-L010E_NOT_FOUND"));
            const auto s = products.constFind(ReplaceQuote(product));
            if (s == products.cend())
                return Refuse(label, key, QStringLiteral("0-14-L010E_NOT_FOUND"));
            if (saved.contains({ *p, *s }))
                return Refuse(label, key, QStringLiteral("0-0-L010E_CODE_EXISTS"));
            QVariant price, rate;
            // The price is a double taken from the file and may be outside the range of a money
            // value, so this result is checked, unlike that of the rate below.
            if (!MoneyValue(rec.f64(28), &price))
                return Refuse(label, key, QStringLiteral("0-28-L010E_VALUE_RANGE"));
            (void)MoneyValue(double(rec.u32(36)) / 100.0, &rate); // a uint32 in hundredths is always in range
            ins.addBindValue(*p);
            ins.addBindValue(*s);
            ins.addBindValue(price);
            ins.addBindValue(rate);
            if (!ins.exec())
                return Refuse(label, key, dberror::sqlExcept(ins));
            saved.insert({ *p, *s });
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepHsssk(QString *errorText, QString *errorTag)
{
    return CnvHsssk(errorText, errorTag);
}

// Customer prices come first, then supplier prices. Edition 2 ends after the customer list, and so
// does a run whose first part was not Ok, with that part's result and error.
int TL010Cnv::StepPrices(QString *errorText, QString *errorTag)
{
    const int r = CnvPartnerPrices(false, errorText, errorTag);
    if (r != Ok || m_context.edition == 2)
        return r;
    // A chance to cancel between the two files; the customer prices are done by then and the
    // supplier file has not been started.
    if (Advance(QStringLiteral("発送先情報のコンバート中です。お待ちください.....")))
        return Cancelled;
    return CnvPartnerPrices(true, errorText, errorTag);
}

int TL010Cnv::CnvCutoffs(bool suppliers, QString *errorText, QString *errorTag)
{
    // The old closing balances become each partner's first cutoff: the next
    // cutoff brings its balance in and starts the day after it.
    const QString label = suppliers ? QStringLiteral("支払締切") : QStringLiteral("請求締切");
    const QString wait = suppliers ? QStringLiteral("支払締切データのコンバート中です。お待ちください.....")
                                   : QStringLiteral("請求締切データのコンバート中です。お待ちください.....");
    const QString tag = suppliers ? QStringLiteral("LYSM") : QStringLiteral("CLSM");
    // Each group is four doubles, 32 bytes. For customers F starts at 162, S at 194 and T at 226;
    // for suppliers they start at 174, 206 and 238.
    const int amounts = suppliers ? 174 : 162; // F1..F4, S1..S4, T1..T4 follow
    // Lies 104 bytes after the first amount in both layouts: 162 + 104 = 266 and 174 + 104 = 278.
    const int billed = suppliers ? 278 : 266;
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    QHash<QString, int> partners;
    {
        QSqlQuery q(db);
        if (!q.exec(suppliers ? QStringLiteral("SELECT cShirskCd, iShirskEDPNo FROM Shirsk")
                              : QStringLiteral("SELECT cInitTkskCd, iTkskEDPNo FROM Tksk"))) {
            *errorText = dberror::sqlExcept(q);
            *errorTag = tag;
            return Failed;
        }
        while (q.next())
            partners.insert(q.value(0).toString(), q.value(1).toInt());
    }
    // Keyed by partner and day, so a partner may have several cutoffs but only one for each day.
    QSet<QPair<int, int>> saved;
    QSqlQuery ins(db);
    ins.prepare(suppliers
            ? QStringLiteral("INSERT INTO ShharShmkr (iShirskEDPNo, iShharShmkrDay, mKrkshZndk, "
                             "mShharShmkrNMny1) VALUES (?, ?, ?, ?)")
            : QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, mZnSkyYn, mKnkSkyYn) "
                             "VALUES (?, ?, ?, ?)"));
    int index = 0;
    const int r = ReadFile(
        suppliers ? QStringLiteral("LAYSUM.BTI") : QStringLiteral("CLNTSUM.BTI"), wait,
        [&](const BtiRecord &rec, const QString &) {
            if (m_progress && index % 10 == 0)
                m_progress->DispMessage(QStringLiteral("%1(%2/%3)").arg(wait).arg(index).arg(m_fileCount));
            ++index;
            m_log.CountRecord();
            QString code;
            const qint32 day = rec.i32(18);
            // A pattern for the log key, filled with code and day only where a record is refused.
            const QString key = QStringLiteral("%1:%2");
            if (!rec.text(0, 18, &code))
                return Refuse(label, key.arg(code).arg(day), QStringLiteral("0-0-L010E_RECORD_TEXT"));
            // The day is a number such as 20240131. Going through QDate also refuses dates that do
            // not exist, such as 20240230, and a 0, which does not fit the pattern.
            if (!QDate::fromString(QString::number(day), QStringLiteral("yyyyMMdd")).isValid())
                return Refuse(label, key.arg(code).arg(day), QStringLiteral("0-18-L010E_VALUE_RANGE"));
            // The code field is 18 bytes wide here, against 14 in the partner files, so it is
            // trimmed before the lookup.
            const auto partner = partners.constFind(ReplaceQuote(code).trimmed());
            if (partner == partners.cend())
                return Refuse(label, key.arg(code).arg(day), QStringLiteral("0-0-L010E_NOT_FOUND"));
            if (saved.contains({ *partner, day }))
                return Refuse(label, key.arg(code).arg(day), QStringLiteral("0-18-L010E_CODE_EXISTS"));
            // Carried balance = sum over the four groups of F - S - T, in this order.
            double balance = 0;
            // For customers, g = 1 reads F at 170, S at 202 and T at 234; with 1000, 300 and 200
            // it adds 500. The values are doubles, so another order of summing could change the
            // last digits.
            for (int g = 0; g < 4; ++g)
                balance += rec.f64(amounts + 8 * g) - rec.f64(amounts + 32 + 8 * g)
                    - rec.f64(amounts + 64 + 8 * g);
            QVariant carried, amount;
            // Both amounts are converted before anything is bound, so a value out of range refuses
            // the record while the insert query is still untouched.
            if (!MoneyValue(balance, &carried) || !MoneyValue(rec.f64(billed), &amount))
                return Refuse(
                    label, key.arg(code).arg(day), QStringLiteral("0-%1-L010E_VALUE_RANGE").arg(amounts));
            ins.addBindValue(*partner);
            ins.addBindValue(day);
            ins.addBindValue(carried);
            ins.addBindValue(amount);
            if (!ins.exec())
                return Refuse(label, key.arg(code).arg(day), dberror::sqlExcept(ins));
            saved.insert({ *partner, day });
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepSkySmkr(QString *errorText, QString *errorTag)
{
    return CnvCutoffs(false, errorText, errorTag);
}

int TL010Cnv::StepShharShmkr(QString *errorText, QString *errorTag)
{
    return CnvCutoffs(true, errorText, errorTag);
}
