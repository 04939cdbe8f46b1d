// Import of the accounting product's masters: "m_kaisha.csv" (company and
// period), "m_kamoku.csv" / "m_hojo.csv" (accounts and sub-accounts into
// KKmk), "m_bumon.csv" (departments into KBmn). The files are CP932; every
// field is double-quoted; lengths are CP932 bytes.

#include "platform/db/DbError.h"
#include "base/Cp932.h"
#include "tools/L030/L030proc.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace
{

// Both limits are inclusive and apply to the raw bytes before decoding: a maximum of 30 holds 15
// double-byte characters.
struct FieldRule {
    int minBytes;
    int maxBytes; // -1: any length
};

// Splits one line into quoted fields. Bytes between a closing quote and the
// next comma are ignored; after the last field only blanks and control
// characters may follow.
bool splitLine(const QByteArray &line, const FieldRule *rules, int count, bool commaAllowed, QList<QByteArray> &out)
{
    // A failed split can leave the fields read so far in out, so callers use it only after true.
    out.clear();
    if (line.size() > 253) // the product writes at most 254 bytes with the line end
        return false;
    // pos is where the search for the next opening quote starts. For "100","1001" the first field
    // closes at 4, the comma is at 5 and pos becomes 6; the second closes at 11 and pos ends at
    // 12, the line's length.
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype open = line.indexOf('"', pos);
        if (open < 0)
            return false;
        const qsizetype close = line.indexOf('"', open + 1);
        if (close < 0)
            return false;
        const QByteArray field = line.mid(open + 1, close - open - 1);
        // Account and sub-account lines may have commas inside a field; department and company
        // lines are rejected for one.
        if (!commaAllowed && field.contains(','))
            return false;
        if (field.size() < rules[i].minBytes || (rules[i].maxBytes >= 0 && field.size() > rules[i].maxBytes))
            return false;
        out.append(field);
        pos = close + 1;
        if (i + 1 < count) {
            const qsizetype comma = line.indexOf(',', pos);
            if (comma < 0)
                return false;
            pos = comma + 1;
        }
    }
    // A surplus field makes the line invalid here. The cast matters where char is signed: bytes
    // from 0x80 up would be negative and pass as blanks.
    for (qsizetype i = pos; i < line.size(); ++i) {
        if (static_cast<unsigned char>(line.at(i)) > 0x20)
            return false;
    }
    return true;
}

// Empty fields, which a minimum of 0 lets through, and values too large for an int also give 0.
int number(const QByteArray &field)
{
    bool ok = false;
    const int n = field.trimmed().toInt(&ok);
    return ok ? n : 0; // not a number reads as 0
}

QString text(const QByteArray &field)
{
    return cp932::decode(field);
}

// Lines of a file without their line ends; false when it cannot be read.
bool readLines(const QString &path, QList<QByteArray> &lines, bool *opened)
{
    QFile f(path);
    *opened = f.open(QIODevice::ReadOnly);
    // opened separates a file that could not be opened from one that failed while reading. The
    // importers set their message only for the latter, and LoadMasters fills in an err that is
    // still empty.
    if (!*opened)
        return false;
    QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    // Without this the split would end in an empty line, which the parsers reject. Only one line
    // end is dropped, so a blank line elsewhere still fails the import.
    if (all.endsWith('\n'))
        all.chop(1);
    // Splitting an empty array gives one empty entry, so an empty file is answered here as zero
    // lines, and that counts as success.
    if (all.isEmpty()) {
        lines.clear();
        return true;
    }
    lines = all.split('\n');
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return true;
}

const QString kKamokuFormat = QStringLiteral("m_kamoku.csvのデータフォーマットが正しくありません。");
const QString kHojoFormat = QStringLiteral("m_hojo.csvのデータフォーマットが正しくありません。");
const QString kBumonFormat = QStringLiteral("m_bumon.csvのデータフォーマットが正しくありません。");
const QString kKaishaFormat = QStringLiteral("m_kaisha.csvのデータフォーマットが正しくありません。");
const QString kKamokuRead = QStringLiteral("m_kamoku.csvファイルの読み込みに失敗しました。");
const QString kBumonRead = QStringLiteral("m_bumon.csvファイルの読み込みに失敗しました。");
const QString kKaishaRead = QStringLiteral("m_kaisha.csvファイルの読み込みに失敗しました。");

} // namespace

// Both numbers are padded to four digits, and the year is the leading part of the period start: 1,
// 2 and 20240401 give "0001-0002", the name and "2024年度".
QString StKaisha::displayName() const
{
    return QStringLiteral("%1-%2 %3 %4年度")
        .arg(iKaishaNo1, 4, 10, QLatin1Char('0'))
        .arg(iKaishaNo2, 4, 10, QLatin1Char('0'))
        .arg(cKaishaNm)
        .arg(iKknKs / 10000, 4, 10, QLatin1Char('0'));
}

// Tells which initial column a search key belongs to: 1 for kana, judged by the first character
// alone (hiragana, full-width or half-width katakana), 0 when the whole text is ASCII letters and
// digits, -1 otherwise. "ｾﾞﾝｼｬ" gives 1, "ABC1" gives 0, "A-1" gives -1. With -1 the importers
// leave both columns empty.
int TL030Proc::ChkInitKey(const QString &text)
{
    if (text.isEmpty())
        return -1;
    const QChar c = text.at(0);
    const ushort u = c.unicode();
    const bool kana = (u >= 0x3041 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F);
    if (kana)
        return 1;
    for (const QChar ch : text) {
        if (ch.unicode() > 0x7F || !(ch.isLetterOrNumber()))
            return -1;
    }
    return 0;
}

bool TL030Proc::ParseKamokuLine(const QByteArray &line, KamokuLine &rec, QString &err)
{
    static const FieldRule rules[13] = { { 1, 4 }, { 1, 4 }, { 1, 30 }, { 0, 16 }, { 0, 8 }, { 0, 2 }, { 0, 2 },
        { 0, 1 }, { 0, 2 }, { 0, 2 }, { 0, 1 }, { 0, 1 }, { 0, 1 } };
    QList<QByteArray> f;
    if (!splitLine(line, rules, 13, true, f)) {
        err = kKamokuFormat;
        return false;
    }
    // fields keeps the file's column positions, which ImportKamoku relies on, for example
    // fields[1] for the account code and fields[12] for the in-use test. The text columns go
    // through number() too, but their content is taken from the decoded strings below.
    for (int i = 0; i < 13; ++i)
        rec.fields[i] = number(f[i]);
    rec.name = text(f[2]);
    rec.shortName = text(f[3]);
    rec.initial = text(f[4]);
    return true;
}

bool TL030Proc::ParseHojoLine(const QByteArray &line, HojoLine &rec, QString &err)
{
    static const FieldRule rules[6] = { { 1, 4 }, { 1, 4 }, { 1, 4 }, { 1, 30 }, { 0, 16 }, { 0, 8 } };
    QList<QByteArray> f;
    if (!splitLine(line, rules, 6, true, f)) {
        err = kHojoFormat;
        return false;
    }
    // account is the parent's code, matched against fields[1] of the account lines; it is not the
    // parent's serial number.
    rec.account = number(f[0]);
    rec.serial = number(f[1]);
    rec.code = number(f[2]);
    rec.name = text(f[3]);
    rec.shortName = text(f[4]);
    rec.initial = text(f[5]);
    return true;
}

bool TL030Proc::ParseBumonLine(const QByteArray &line, L030_R7DATA &rec, int &useFlag, QString &err)
{
    static const FieldRule rules[7] = { { 1, 4 }, { 1, 5 }, { 1, 30 }, { 0, 16 }, { 0, 8 }, { 0, -1 }, { 1, -1 } };
    // Cleared before the split so that a rejected line never leaves the flag of an earlier one.
    // The sixth field must be present but is not stored.
    useFlag = 0;
    QList<QByteArray> f;
    if (!splitLine(line, rules, 7, false, f)) {
        err = kBumonFormat;
        return false;
    }
    rec.iBmnTshNo = number(f[0]);
    rec.cBmnCd = text(f[1]);
    rec.cBmnNm = text(f[2]);
    rec.cBmnRNm = text(f[3]);
    const QString initial = text(f[4]);
    const int k = ChkInitKey(initial);
    rec.cInitEiji = k == 0 ? initial : QString();
    rec.cInitKana = k == 1 ? initial : QString();
    useFlag = number(f[6]);
    return true;
}

bool TL030Proc::ParseKaishaLine(const QByteArray &line, StKaisha &rec, QString &err)
{
    static const FieldRule rules[10] = { { 1, 1 }, { 1, 4 }, { 1, 4 }, { 1, 40 }, { 1, 8 }, { 1, 8 }, { 1, 1 },
        { 1, 1 }, { 1, 1 }, { 1, 1 } };
    QList<QByteArray> f;
    if (!splitLine(line, rules, 10, false, f)) {
        err = kKaishaFormat;
        return false;
    }
    // This kind is what LoadMasters hands to the imports and mapping refreshes as the company
    // kind.
    rec.iKaishaKbn = number(f[0]);
    rec.iKaishaNo1 = number(f[1]);
    rec.iKaishaNo2 = number(f[2]);
    rec.cKaishaNm = text(f[3]);
    rec.iKknKs = number(f[4]);
    rec.iKknSry = number(f[5]);
    for (int i = 0; i < 4; ++i)
        rec.iKaishaStt[i] = number(f[6 + i]);
    return true;
}

bool TL030Proc::ImportKaisha(const QString &path, StKaisha &rec, QString &err)
{
    // rec is reset first, so a failure leaves an empty company rather than old values. When the
    // file cannot be opened err stays untouched and the caller supplies the message.
    rec = StKaisha();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first line counts. Its line end has to go before parsing, because splitLine
    // measures the length without it.
    QByteArray line = f.readLine(1024);
    if (line.isEmpty()) {
        err = kKaishaRead;
        return false;
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return ParseKaishaLine(line, rec, err);
}

bool TL030Proc::DeleteKKmk(QString &err)
{
    // m_kkmk is emptied with the table and again once ImportKamoku has refilled it, so no entry of
    // the former accounts stays behind.
    m_kkmk.clear();
    return run(QStringLiteral("delete from KKmk"), {}, err);
}

bool TL030Proc::DeleteKBmn(QString &err)
{
    return run(QStringLiteral("delete from KBmn"), {}, err);
}

// A count that cannot be read is taken as no departments.
bool TL030Proc::ExistKBmn()
{
    return scalarText(QStringLiteral("select count(*) from KBmn"), {}).value_or(QStringLiteral("0"))
        != QLatin1String("0");
}

// Both files are read before the first insert, and accounts are stored before sub-accounts, which
// need their parent. Rows go in line by line, so a bad line leaves the earlier ones inserted; the
// caller has to hold the transaction that undoes them.
bool TL030Proc::ImportKamoku(const QString &kamokuPath, const QString &hojoPath, int companyKind, QString &err)
{
    QList<QByteArray> kamoku, hojo;
    bool opened = false;
    if (!readLines(kamokuPath, kamoku, &opened)) {
        if (opened)
            err = kKamokuRead;
        return false;
    }
    if (!readLines(hojoPath, hojo, &opened)) {
        if (opened)
            err = kKamokuRead;
        return false;
    }
    QSqlQuery ins(m_db);
    ins.prepare(QStringLiteral(
        "insert into KKmk (iKmkTshNo, iHjKmkTshNo, cKnjKmkCd, cInitKnjKmkCd, iKmkCd, iHjKmkCd, cInitEiji, cInitKana,"
        " cKmkNm, cKmkRNm, iKmkKb, iTshkKb, iKrktTaxCd, iKshktTaxCd, iBmnKnr) values"
        " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto insert = [&](const KamokuLine &acc, int hjSerial, int hjCode, const QString &initial, const QString &name,
                      const QString &shortName) {
        // The shown code is nine characters wide either way, so codes line up in a list: account
        // 100 with sub-account 5 gives " 100.5   ", the account alone " 100" and five blanks. The
        // trimmed form goes into the next column.
        const QString shown = hjCode != 0
            ? QStringLiteral("%1.%2").arg(acc.fields[1], 4).arg(hjCode, -4)
            : QStringLiteral("%1     ").arg(acc.fields[1], 4);
        const int k = ChkInitKey(initial);
        // The order must match the column list of the insert. A sub-account row takes its account
        // number, account code, kind, tax and department columns from the parent; only serial,
        // code, initial and names are its own.
        const QVariantList v = { acc.fields[0], hjSerial, shown, shown.trimmed(), acc.fields[1], hjCode,
            k == 0 ? initial : QString(), k == 1 ? initial : QString(), name, shortName, acc.fields[6],
            acc.fields[7], acc.fields[8], acc.fields[9], acc.fields[11] };
        for (int i = 0; i < v.size(); ++i)
            ins.bindValue(i, bindable(v[i]));
        return exec(ins, err);
    };
    QList<KamokuLine> accounts; // accounts in use, the sub-accounts' look-up list
    for (const QByteArray &line : kamoku) {
        KamokuLine acc;
        if (!ParseKamokuLine(line, acc, err))
            return false;
        // An account not in use stays out of the look-up list as well, so a sub-account line that
        // refers to it ends the import with an error.
        if (acc.fields[12] == 0)
            continue;
        accounts.append(acc);
        // The account is already in the look-up list at this point: its own row is left out unless
        // the company kind is 1, but its sub-accounts are still stored.
        if (acc.fields[10] != 0 && companyKind != 1)
            continue;
        if (!insert(acc, 0, 0, acc.initial, acc.name, acc.shortName))
            return false;
    }
    // Points into accounts, which must not change from here on. Consecutive lines of one account
    // reuse it, and the list is searched only when the code changes, so the file need not be
    // sorted. If a code occurs twice, the first account wins.
    const KamokuLine *current = nullptr;
    for (const QByteArray &line : hojo) {
        HojoLine sub;
        if (!ParseHojoLine(line, sub, err))
            return false;
        if (!current || current->fields[1] != sub.account) {
            current = nullptr;
            for (const KamokuLine &acc : accounts) {
                if (acc.fields[1] == sub.account) {
                    current = &acc;
                    break;
                }
            }
            if (!current) {
                err = QStringLiteral("補助科目に対応する勘定科目が存在しません。");
                return false;
            }
        }
        // Names are joined as parent, dot, sub-account: "現金" and "本店" are stored as "現金.本店".
        if (!insert(*current, sub.serial, sub.code, sub.initial, current->name + QLatin1Char('.') + sub.name,
                current->shortName + QLatin1Char('.') + sub.shortName))
            return false;
    }
    m_kkmk.clear();
    return true;
}

bool TL030Proc::ImportBumon(const QString &path, int companyKind, QString &err)
{
    QList<QByteArray> lines;
    bool opened = false;
    if (!readLines(path, lines, &opened)) {
        if (opened)
            err = kBumonRead;
        return false;
    }
    QSqlQuery ins(m_db);
    ins.prepare(QStringLiteral("insert into KBmn (iBmnTshNo, cBmnCd, cInitEiji, cInitKana, cBmnNm, cBmnRNm)"
                               " values (?, ?, ?, ?, ?, ?)"));
    auto insert = [&](const L030_R7DATA &r) {
        const QVariantList v = { r.iBmnTshNo, r.cBmnCd, r.cInitEiji, r.cInitKana, r.cBmnNm, r.cBmnRNm };
        for (int i = 0; i < v.size(); ++i)
            ins.bindValue(i, bindable(v[i]));
        return exec(ins, err);
    };
    // One above the highest number stored so far, whatever the file's order: departments 3, 7 and
    // 5 leave 8. It stays 0 when no department is stored.
    int next = 0;
    for (const QByteArray &line : lines) {
        L030_R7DATA r;
        int use = 0;
        if (!ParseBumonLine(line, r, use, err))
            return false;
        // A line that is not in use must still be well formed, since it is parsed before this
        // test.
        if (use != 1)
            continue;
        if (!insert(r))
            return false;
        if (r.iBmnTshNo >= next)
            next = r.iBmnTshNo + 1;
    }
    // Companies of a kind other than 0 get an extra whole-company department with code "0",
    // numbered after the imported ones so that it cannot collide with them.
    if (companyKind != 0) {
        L030_R7DATA whole;
        whole.iBmnTshNo = next;
        whole.cBmnCd = QStringLiteral("0");
        whole.cBmnNm = whole.cBmnRNm = QStringLiteral("全社");
        whole.cInitEiji = QStringLiteral("ZENSHA");
        whole.cInitKana = QStringLiteral("ｾﾞﾝｼｬ");
        if (!insert(whole))
            return false;
    }
    m_bmnTaio.clear();
    return true;
}

// Rows are appended, so the caller passes an empty list if it wants only these. The order puts an
// account's own row, with sub-serial 0, ahead of its sub-accounts.
bool TL030Proc::ReadKKmk(QList<L030_R6DATA> &list, QString &err)
{
    return selectRows(QStringLiteral("select iKmkTshNo, iHjKmkTshNo, cKnjKmkCd, cInitKnjKmkCd, iKmkCd, iHjKmkCd,"
                                     " cInitEiji, cInitKana, cKmkNm, cKmkRNm, iKmkKb, iTshkKb, iKrktTaxCd, iKshktTaxCd,"
                                     " iBmnKnr from KKmk order by iKmkTshNo, iHjKmkTshNo"),
        {}, [&](const QSqlQuery &q) {
        L030_R6DATA r;
        r.iKmkTshNo = q.value(0).toInt();
        r.iHjKmkTshNo = q.value(1).toInt();
        r.cKnjKmkCd = q.value(2).toString();
        r.cInitKnjKmkCd = q.value(3).toString();
        r.iKmkCd = q.value(4).toInt();
        r.iHjKmkCd = q.value(5).toInt();
        r.cInitEiji = q.value(6).toString();
        r.cInitKana = q.value(7).toString();
        r.cKmkNm = q.value(8).toString();
        r.cKmkRNm = q.value(9).toString();
        r.iKmkKb = q.value(10).toInt();
        r.iTshkKb = q.value(11).toInt();
        r.iKrktTaxCd = q.value(12).toInt();
        r.iKshktTaxCd = q.value(13).toInt();
        r.iBmnKnr = q.value(14).toInt();
        list.append(r);
    }, err);
}

bool TL030Proc::ReadKBmn(QList<L030_R7DATA> &list, QString &err)
{
    return selectRows(
        QStringLiteral("select iBmnTshNo, cBmnCd, cInitEiji, cInitKana, cBmnNm, cBmnRNm from KBmn order by iBmnTshNo"),
        {},
        [&](const QSqlQuery &q) {
            // The braces fill the record by position, so the select list has to keep the order of
            // its members.
            list.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString(), q.value(5).toString() });
        },
        err);
}

// Replaces both masters and adjusts all that depends on them in one transaction, so a failing step
// leaves the former masters in place. err should come in empty: the fallback messages are set only
// when it still is.
bool TL030Proc::LoadMasters(const QString &folder, StKaisha &company, QString &err)
{
    const QDir dir(folder);
    StKaisha read;
    // The company file is read before the transaction starts, because its kind steers the imports
    // and a bad folder is then refused without touching the database.
    if (!ImportKaisha(dir.filePath(QStringLiteral("m_kaisha.csv")), read, err)) {
        if (err.isEmpty())
            err = kKaishaRead;
        return false;
    }
    DbTransaction tx = Transaction();
    if (!tx.isActive()) {
        err = tx.errorText();
        return false;
    }
    auto fail = [&]() {
        tx.rollback();
        return false;
    };
    if (!DeleteKKmk(err)
        || !ImportKamoku(dir.filePath(QStringLiteral("m_kamoku.csv")), dir.filePath(QStringLiteral("m_hojo.csv")),
            read.iKaishaKbn, err)) {
        if (err.isEmpty())
            err = kKamokuRead;
        return fail();
    }
    if (!DeleteKBmn(err))
        return fail();
    const QString bumon = dir.filePath(QStringLiteral("m_bumon.csv"));
    // A missing file and an empty one are treated alike. KBmn has been cleared by now, so it
    // simply stays empty.
    const bool hasBumon = QFileInfo::exists(bumon) && QFileInfo(bumon).size() > 0;
    L030_R1DATA jkn;
    const bool stored = ReadKkoSwkSksJkn(jkn);
    if (!hasBumon) {
        // No departments in the accounting data: no department mapping.
        jkn.iUrgNyknBmnSht = jkn.iShirShhriBmnSht = 0;
        // The conditions are written back only if a stored record was read. The zeroed methods
        // also make the loop over the two sides below do nothing.
        if ((stored && !UpdateKkoSwkSksJkn(jkn, 0, err)) || !RefreshBmnTaio(read.iKaishaKbn, err))
            return fail();
    } else if (!ImportBumon(bumon, read.iKaishaKbn, err)) {
        if (err.isEmpty())
            err = kBumonRead;
        return fail();
    }
    // Method 1 refreshes the mapping by staff; methods 2 to 4 become a two-digit kind of side and
    // method less one: side 1 with method 2 gives 11, side 2 with method 4 gives 23. Other values
    // need no refresh. The departments must be in place first.
    const int methods[2] = { jkn.iUrgNyknBmnSht, jkn.iShirShhriBmnSht };
    for (int side = 1; side <= 2; ++side) {
        const int m = methods[side - 1];
        if (m == 1 && !RefreshBmnTaioTntsh(side, read.iKaishaKbn, err))
            return fail();
        if (m >= 2 && m <= 4 && !RefreshBmnTaioMstKbn(side * 10 + m - 1, read.iKaishaKbn, err))
            return fail();
    }
    for (int kind : { 1, 11, 12, 13, 14, 15, 16, 17, 18, 2, 31, 32, 33, 34, 35, 36, 37, 38, 39 }) {
        if (!RefreshKmkTaio(kind, err))
            return fail();
    }
    int patterns = 0;
    if (!GetSwkSttCount(patterns))
        return fail();
    // The six slip kinds are checked only when no pattern is stored; the count sits in the loop
    // condition, so otherwise the body never runs. RefreshSwkStt follows in both cases.
    for (int kind = 1; kind <= 6 && patterns == 0; ++kind) {
        if (!ChkSwkSttKmk(kind, err))
            return fail();
    }
    if (!RefreshSwkStt(err))
        return fail();
    // These are the history kinds 1 to 4 that historyKind() gives, not the six slip kinds.
    for (int kind = 1; kind <= 4; ++kind) {
        if (!RefreshKkoSwkSksRrk(kind, err))
            return fail();
    }
    if (!Commit(tx, err))
        return false;
    // Set only after the commit, so on false the caller still has the company it had before.
    company = read;
    return true;
}
