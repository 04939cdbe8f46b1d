/*
 * Imports a collection file of payments as deposits, and shows it beforehand as a preview. A run
 * reads the file row by row, skips the rows whose mark is off and hands the others to one method
 * that registers, confirms or cancels a deposit through the business object's item buffer. That
 * buffer is shared by all rows, so what one row sets for its save is reset before the next.
 * Results go to a run log and an error log, and the counts become the closing message. The
 * settings live in a fixed binary record, and the company code and data ID have to be set before a
 * file is judged.
 */
#include "daily/D090/D090tori.h"

#include "base/Cp932.h"
#include "base/CsvMgr.h"
#include "base/StdFunc.h"
#include "daily/D090/D090proc.h"
#include "platform/bizobj/TKshkmEditer.h"
#include "platform/bizobj/TqcomNyknDnpy.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TSaveMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/CConv.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <cstring>

// The default progress shows nothing and lets the run go on; a window overrides these three.
bool TD090Progress::Begin(const QString &)
{
    return true;
}

void TD090Progress::End() { }

// True asks the run to stop. ExecTorikomi asks before it works on a row, so that row is left
// undone.
bool TD090Progress::Step(int)
{
    return false;
}

namespace
{

// The texts are UTF-8 bytes and go through u8() before use; %1 is filled by arg().
const char kFormatLine[] = "行番号[%1] 取込ファイルの形式が正しくありません。\r\n";
const char kRestart[] = "内部処理に失敗しました。 トレビオを再起動して、もう一度処理を行ってください。";
const char kCannotRead[] = "内部処理に失敗しました。 取込ファイルが読み込めません。";
const char kCannotWriteLog[] = "内部処理に失敗しました。 ログファイルが書き込めません。";
const char kErrorContent[] = "エラーのため登録できませんでした。（内容はエラーログ参照）";

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Header positions and line items (from 1) the import writes.
enum HeadPos {
    // Positions count from 1, as the business object expects them; setHead takes 1 off for the
    // buffer index.
    HEdp = 1,
    HDnpyNo = 2,
    HDay = 3,
    HTkskCd = 4,
    HTkskNm = 5,
    HTntsh = 6,
    HFsn1 = 7,
    HFsn2 = 8,
    HHrkmNo = 29,
    HTotal = 34
};
// Also from 1, within a line. The buffer index is 37 header items plus the position minus 1, so
// LKngk is at 43 for the first line.
enum LinePos { LGyou = 1, LKubun = 2, LBikou = 5, LKngk = 7 };

// Fixed text fields of the settings record: CP932, zero-terminated.
void putText(QByteArray &rec, int offset, int size, const QString &text)
{
    // One byte is held back for the closing zero, which is not written here: it is there because
    // PackStt starts with a record of zeros. The cut is made after encoding, since the field size
    // counts bytes and not characters.
    const QByteArray b = cp932::cutBytes(cp932::encode(text), size - 1);
    std::memcpy(rec.data() + offset, b.constData(), size_t(b.size()));
}

// Reads up to the first zero byte, or the whole field when it holds none.
QString getText(const QByteArray &rec, int offset, int size)
{
    const QByteArray field = rec.mid(offset, size);
    const qsizetype end = field.indexOf('\0');
    return cp932::decode(end < 0 ? field : field.left(end));
}

// Lowest byte first, whatever the machine: 300 is stored as 2C 01 00 00. getInt is the
// counterpart, and both must keep this order for saved records to stay readable.
void putInt(QByteArray &rec, int offset, int value)
{
    const auto v = quint32(value);
    for (int i = 0; i < 4; ++i)
        rec[offset + i] = char((v >> (8 * i)) & 0xFF);
}

int getInt(const QByteArray &rec, int offset)
{
    // Put together unsigned and through unsigned char; a byte above 7F would otherwise be
    // sign-extended and spoil the higher bytes.
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(static_cast<unsigned char>(rec.at(offset + i))) << (8 * i);
    return int(v);
}

// Keeps the closing slash, so a file name can be appended directly: "a/b/c.csv" gives "a/b/". A
// path without a slash gives an empty text.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The name of a kind of data row the import knows; null for any other.
const char *kindName(int kind)
{
    switch (kind) {
    case collect::Sokuho:
        return "速報";
    case collect::Kakutei:
        return "確定";
    case collect::SokuhoTorikeshi:
        return "速報取消";
    case collect::Yubin:
        return "郵便振替";
    case collect::Teisei:
        return "郵便振替金額訂正";
    default:
        return nullptr;
    }
}

QString withCommas(int n)
{
    // Qt's C locale leaves group separators out by default. Resetting the number options brings
    // them back, so 12345 becomes "12,345".
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

} // namespace

TD090Torikomi::TD090Torikomi(TD090Proc *proc, const QString &userFolder)
    : m_proc(proc)
    , m_userFolder(userFolder)
    , m_nykn(std::make_unique<TqcomNyknDnpy>())
{
    if (m_userFolder.isEmpty())
        (void)TNameMgr::Instance()->GetName(35, m_userFolder); // an unknown folder leaves paths relative
    m_stt.filePath = m_userFolder + QStringLiteral("*.CSV");
    m_stt.bikou = u8("コンビニ 入金");
    m_errLogPath = m_userFolder + u8("入金取込ERROR.TXT");
    // A new deposit's number is its save's: none is offered (and read) before.
    m_nykn->engine().setOfferNumber(false);
}

TD090Torikomi::~TD090Torikomi() = default;

// ---------------------------------------------------------------------------
// Settings

void TD090Torikomi::InitTorikomiStt()
{
    // The last file is saved across the reset because the settings record may be missing, and then
    // nothing else would restore it.
    const QString last = m_stt.lastFile;
    m_stt = StD090TorikomiStt();
    m_stt.lastFile = last;
    m_stt.filePath = m_userFolder;
    m_stt.bikou = u8("コンビニ 入金");
    m_errLogPath = m_userFolder + u8("入金取込ERROR.TXT");
    m_logPath.clear();
    m_msg.clear();
    m_aborted = false;
    (void)LoadTorikomiStt(kSlot); // a missing record leaves the defaults
    // The pattern is added after loading, because the record holds the folder alone and loading
    // replaces filePath.
    m_stt.filePath += QStringLiteral("*.CSV");
}

// Writes the settings at fixed byte offsets: texts take 300 bytes, numbers 4. UnpackStt reads the
// same offsets, so a change here has to be made there too, and records already saved would be read
// wrongly if a field moved.
QByteArray TD090Torikomi::PackStt() const
{
    QByteArray rec(kRecordSize, '\0');
    putText(rec, 0, 300, folderOf(m_stt.filePath));
    // The path of the current file goes where UnpackStt reads lastFile, so the file of this run is
    // the last file of the next. The folder for filePath is stored separately at offset 0.
    putText(rec, 300, 300, m_stt.filePath);
    putInt(rec, 600, m_stt.rename);
    putInt(rec, 604, m_stt.dateMode);
    putInt(rec, 608, m_stt.fixedDate);
    putInt(rec, 612, m_stt.fsn1);
    putInt(rec, 616, m_stt.fsn2);
    putInt(rec, 620, m_stt.tntshMode);
    putText(rec, 624, 300, m_stt.tntshCd);
    putInt(rec, 924, m_stt.nyknKb);
    putText(rec, 928, 300, m_stt.bikou);
    putInt(rec, 1228, m_stt.kshkm);
    putInt(rec, 1232, m_stt.sokuho);
    return rec;
}

void TD090Torikomi::UnpackStt(const QByteArray &record)
{
    // Padded with zeros or cut to the record size, so the fixed offsets below are in range for a
    // record of any length.
    const QByteArray rec = record.leftJustified(kRecordSize, '\0', true);
    m_stt.filePath = getText(rec, 0, 300);
    m_stt.lastFile = getText(rec, 300, 300);
    m_stt.rename = getInt(rec, 600);
    m_stt.dateMode = getInt(rec, 604);
    // The fixed date is chosen anew for every run.
    m_stt.fsn1 = getInt(rec, 612);
    m_stt.fsn2 = getInt(rec, 616);
    m_stt.tntshMode = getInt(rec, 620);
    m_stt.tntshCd = getText(rec, 624, 300);
    m_stt.nyknKb = getInt(rec, 924);
    m_stt.bikou = getText(rec, 928, 300);
    m_stt.kshkm = getInt(rec, 1228);
    // In a record of 1232 bytes this field lies just behind the end and reads as 0, which means
    // that preliminary rows are not imported.
    m_stt.sokuho = getInt(rec, 1232);
}

// Reads the record of the given slot from the settings file in the user's folder. When the name,
// the file or the slot can't be read, it returns false and m_stt stays as it was.
bool TD090Torikomi::LoadTorikomiStt(int slot)
{
    QString name;
    if (!TNameMgr::Instance()->GetName(8, name))
        return false;
    TSaveMgr *mgr = TSaveMgr::Instance();
    if (mgr->Open(m_userFolder + name) != TSaveMgr::Ok)
        return false;
    // A record of an earlier version (1232 bytes) reads with zeros behind it.
    QByteArray rec(kRecordSize, '\0');
    const int rc = mgr->Load(slot, kRecordSize, rec.data());
    // Closed before the result is looked at, so a failed load does not leave the file open either.
    mgr->Close();
    if (rc != TSaveMgr::Ok)
        return false;
    UnpackStt(rec);
    return true;
}

// Writes the current settings into the slot. False means that nothing can be relied on to have
// been saved.
bool TD090Torikomi::SaveTorikomiStt(int slot)
{
    QString name;
    if (!TNameMgr::Instance()->GetName(8, name))
        return false;
    TSaveMgr *mgr = TSaveMgr::Instance();
    if (mgr->Open(m_userFolder + name) != TSaveMgr::Ok)
        return false;
    const QByteArray rec = PackStt();
    const int rc = mgr->Save(slot, kRecordSize, rec.constData());
    mgr->Close();
    return rc == TSaveMgr::Ok;
}

// Marks an imported file as done by its name: "DATA.CSV" becomes "DATA(済).CSV". With the setting
// off there is nothing to do and the result is true. QFile::rename does not overwrite, so an
// existing target makes it return false.
bool TD090Torikomi::RenameTorikomiFile()
{
    if (m_stt.rename == 0)
        return true;
    const QFileInfo fi(m_stt.filePath);
    const QString suffix = fi.suffix();
    QString target = fi.path() + QLatin1Char('/') + fi.completeBaseName() + u8("(済)");
    if (!suffix.isEmpty())
        target += QLatin1Char('.') + suffix;
    return QFile::rename(m_stt.filePath, target);
}

bool TD090Torikomi::CheckPathChar(const QString &path)
{
    // Checked byte by byte in CP932, where the second byte of a character can have the same value
    // as "|". Lead and trail bytes are therefore skipped as pairs.
    QByteArray b = cp932::encode(path);
    // A drive prefix such as "C:" is taken off first; a colon anywhere later is refused.
    if (b.size() >= 2 && b.at(1) == ':')
        b = b.mid(2);
    for (qsizetype i = 0; i < b.size(); ++i) {
        // strchr also finds the closing zero of its list, so a zero byte needs the separate test
        // below.
        const auto c = static_cast<unsigned char>(b.at(i));
        if (cp932::isLeadByte(c) && i + 1 < b.size()
            && cp932::isTrailByte(static_cast<unsigned char>(b.at(i + 1)))) {
            ++i; // the trail byte is part of the character
            continue;
        }
        // The folder separator "/" of this system is allowed; the characters
        // that cannot stand in a file name on the other systems are not.
        if (std::strchr("<>*?\"|:", c) && c != 0)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Logs

void TD090Torikomi::writeLog(TCsvMgr *log, const QString &text)
{
    if (log)
        (void)log->Write(text); // write failures are not reported row by row
}

// Reads the position in front of a message code: "3-7-" gives 3 and 7, "12" gives 12 and 0.
// Characters other than digits are dropped, so a stray separator left from the message before does
// no harm.
void TD090Torikomi::SplitErrPos(const QString &prefix, int &first, int &second)
{
    const QString p = cp932::cut(prefix, 128);
    const qsizetype dash = p.indexOf(QLatin1Char('-'));
    const auto digits = [](const QString &s) {
        QString d;
        for (QChar c : s)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                d += c;
        return TStdFunc::WtoL(d);
    };
    if (dash < 0) {
        first = digits(p);
        second = 0;
        return;
    }
    const qsizetype next = p.indexOf(QLatin1Char('-'), dash + 1);
    first = digits(p.left(dash));
    second = digits(p.mid(dash + 1, next < 0 ? -1 : next - dash - 1));
}

// Writes an error text to the error log in one of three ways: a ready-made line as it is, a text
// without a message code behind its row number, and a text with codes as one log line per code.
void TD090Torikomi::WriteErrLog(int rowNo, const QString &text)
{
    // A finished line already carries its row number; one that still has "%d" gets rowNo put in.
    if (text.compare(u8(kFormatLine).arg(QStringLiteral("%d")), Qt::CaseInsensitive) == 0
        || text.startsWith(u8("行番号["))) {
        writeLog(m_errLog.get(),
            text.contains(QStringLiteral("%d"))
                ? QString(text).replace(QStringLiteral("%d"), QString::number(rowNo))
                : text);
        return;
    }
    // Message codes: "0000E_..." or Z, three digits, E or W, "_", up to ";".
    static const QRegularExpression code(
        QStringLiteral("(0000E_|Z\\d{3}[EW]_|D\\d{3}[EW]_)"), QRegularExpression::CaseInsensitiveOption);
    if (!code.match(text).hasMatch()) {
        // A failure without a message code (a database failure): its text;
        // without any text the row is still named, as the summary sends
        // the operator to this log.
        writeLog(m_errLog.get(),
            text.isEmpty() ? u8("行番号[%1] 入金伝票を登録できませんでした。\r\n").arg(rowNo)
                           : u8("行番号[%1] %2\r\n").arg(rowNo).arg(QString(text).remove(QLatin1Char('\n'))));
        return;
    }
    // Walks through the codes of a joined text. The upper bound of 3000 ends the loop whatever the
    // text contains.
    qsizetype from = 0;
    for (int n = 0; n < 3000; ++n) {
        const QRegularExpressionMatch m = code.match(text, from);
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart();
        qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            end = text.size();
        QString c = text.mid(start, end - start).left(40);
        // The deposit object's refusals of a reconciliation tell the window's
        // operator to save again; the import's log has its own texts.
        static const char *const kImportTexts[][2] = {
            { "D090E_KSHKM_ZUMI", "D090E_TORIKOMI_KSHKM_ZUMI" },
            { "D090E_KSHKM_TKSK", "D090E_TORIKOMI_KSHKM_TKSK" },
            { "D090E_KSHKM_NOURG", "D090E_TORIKOMI_KSHKM_NOURG" },
        };
        for (const auto &t : kImportTexts)
            if (c.compare(QLatin1String(t[0]), Qt::CaseInsensitive) == 0)
                c = QLatin1String(t[1]);
        // The business object places its messages "line-item-": line 0 the
        // header, n line n; the item counts from 1 in its item table.
        int pos = 0, line = 0;
        SplitErrPos(text.mid(from, start - from), line, pos);
        QString item;
        if (m_proc && pos > 0) {
            // Positions beyond the item table give 0 and so no item name, which keeps the index
            // within the table.
            const int kmk = line == 0
                ? (pos <= TqcomNyknDnpy::kHeadCount ? TqcomNyknDnpy::kHeadKmkTbl[pos - 1] : 0)
                : (pos <= TqcomNyknDnpy::kLineItems ? TqcomNyknDnpy::kMeisaiKmkTbl[pos - 1] : 0);
            if (kmk > 0)
                item = m_proc->GetKmkNm(kmk).trimmed();
        }
        QString msg;
        int kind = 0, buttons = 0;
        // A code without a registered message is logged as the code itself, so the line still says
        // something.
        if (TMsgMgr::Instance()->GetMsgData(c, &kind, &buttons, &msg) != 1)
            msg = c;
        // The messages hold a backslash and an "n" as two characters for a line break. They are
        // removed to keep one error on one line.
        msg.replace(QStringLiteral("\\n"), QString());
        writeLog(m_errLog.get(),
            u8("行番号[%1] エラー項目[%2:%3] %4\r\n")
                .arg(rowNo)
                .arg(line == 0 ? u8("ヘッダ部") : u8("明細部"), item, msg));
        // Continues behind the semicolon, so the next position prefix begins exactly at from.
        from = end + 1;
        if (from >= text.size())
            break;
    }
}

// Writes the run log's line for a row. Each kind sets content only for an outcome it knows; when
// content is still empty at the end, the row counts as failed and points to the error log.
void TD090Torikomi::WriteTorikomiLog(int rowNo, int kind, bool found, const QString &slipNo,
    const QString &tkskCd, const QString &tkskNm, const QString &urgNo, const QString &errText)
{
    // A row without a customer code is not reported as registered, even when no error was given.
    const bool registered = !tkskCd.trimmed().isEmpty() && errText.isEmpty();
    QString kindCol = collect::KindLabel(kind), no = slipNo.trimmed(), cd = tkskCd.trimmed(),
            nm = tkskNm.trimmed(), urg = urgNo.trimmed(), content;
    const auto emptyAll = [&] { no.clear(), cd.clear(), nm.clear(), urg.clear(); };
    const bool on = m_stt.sokuho != 0;
    switch (kind) {
    case collect::Sokuho:
        if (!on) {
            emptyAll();
            content = u8("【速報】は処理対象外です。");
        } else if (registered) {
            content = u8("【速報】を入金伝票として登録しました。");
        }
        break;
    case collect::Kakutei:
        if (registered)
            content = found ? u8("【速報】で登録した伝票を確定に変更しました。")
                            : u8("【確定】を入金伝票として登録しました。");
        break;
    case collect::SokuhoTorikeshi:
        // Being found and having no error means that the deposit was deleted. Not found is no
        // error either: there was nothing to cancel, or preliminary rows are switched off.
        if (found && errText.isEmpty()) {
            content = u8("【速報】で登録した入金伝票を削除しました。");
        } else if (!found && errText.isEmpty()) {
            emptyAll();
            if (on) {
                content = u8("取消対象となる速報情報がありませんでした。");
            } else {
                kindCol.clear();
                content = u8("【速報取消】は処理対象外です。");
            }
        }
        break;
    case collect::Yubin:
        if (registered)
            content = u8("【郵便振替】を入金伝票として取り込みました。");
        break;
    case collect::Teisei:
        if (registered)
            content = u8("【振替訂正】を入金伝票として取り込みました。金額が訂正されていますので該当の売上伝"
                         "票を確認してください。");
        break;
    default:
        break;
    }
    // The deposit number is blanked, as none was registered under it. Customer and sales slip stay
    // in the line to help find the payment.
    if (content.isEmpty()) { // not registered, or a cancellation whose deletion failed
        no.clear();
        content = u8(kErrorContent);
    }
    writeLog(m_log.get(),
        u8("%1行目,%2,%3,%4,\"%5\",%6,%7\r\n")
            .arg(QString::number(rowNo), kindCol, no, cd, nm, urg, content));
}

// ---------------------------------------------------------------------------
// Registration

void TD090Torikomi::SetOwnCompany(const QString &companyCode, const QString &dataId, const QString &name)
{
    m_ownName = name.trimmed();
    // As the payment slips print it: five digits.
    const QString c = companyCode.trimmed();
    // "123" becomes "00123", and of a longer number the last five digits count. An empty code
    // stays empty and is not turned into "00000".
    m_ownCompany = c.isEmpty() ? QString() : QString::asprintf("%05d", TStdFunc::WtoL(c) % 100000);
    m_ownDataId = dataId.trimmed();
}

// Sends one step to the business object with the shared buffer. On success err is empty, and on
// failure it holds a text; TorikomiLine relies on this when it judges a deletion by err alone.
bool TD090Torikomi::doProc(long ctrl, long sub, long row, long field, QString &err)
{
    long ret = 0;
    err.clear();
    m_nykn->DoProc(ctrl, sub, row, field, m_buf, err, ret);
    if (ret == 0) {
        err.clear(); // warnings of a check pass let the save go on
        return true;
    }
    // A failure without a text gets a general one, so that it can't be mistaken for success.
    if (err.isEmpty())
        err = QStringLiteral("[SQLEXCEPT]");
    return false;
}

// Puts a value into the buffer and lets the business object process the item, as if it had been
// typed in the window. Further items may change in the buffer as a result, so the order of the
// calls matters.
bool TD090Torikomi::setHead(int pos, const QString &value, QString &err)
{
    m_buf[pos - 1] = value;
    // The first buffer item is the internal number; when it is filled and not "0" the slip is a
    // stored one, and the step for stored slips (33 instead of 17) is used.
    const bool stored = !m_buf.at(0).isEmpty() && m_buf.at(0) != QLatin1String("0");
    return doProc(1, stored ? 33 : 17, 0, pos, err);
}

// The same for an item of the first line, the only one the import writes. Position 7 lands at
// index 37 + 7 - 1 = 43.
bool TD090Torikomi::setLine(int pos, const QString &value, QString &err)
{
    m_buf[TqcomNyknDnpy::kHeadCount + pos - 1] = value;
    const bool stored = !m_buf.at(0).isEmpty() && m_buf.at(0) != QLatin1String("0");
    return doProc(1, stored ? 34 : 18, 1, pos, err);
}

// Reads one value and keeps three outcomes apart: found, none and failed. Callers need the
// difference, because "none" can lead to a new deposit while a failure must stop the row.
TD090Torikomi::Look TD090Torikomi::lookUp(const QString &table, const QString &column,
    const QString &condition, const QVariantList &values, QString *value, QString &err) const
{
    value->clear();
    // When this hook is set and returns a text for the table, the look-up fails with that text
    // before any query is made.
    if (LookupFault) {
        err = LookupFault(table);
        if (!err.isEmpty())
            return Look::Failed;
    }
    TqcomGeneralHelper g;
    err.clear();
    QStringList data = { column };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return Look::Failed;
    data = QStringList { condition };
    if (g.DoProcAlter(table, 0, 0, &data, 1, values, err) < 0)
        return Look::Failed;
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0) {
        // The end of the rows is "none"; any other answer is a failure.
        if (!err.contains(QLatin1String("Z000N_READ_EOF")))
            return Look::Failed;
        err.clear();
        return Look::None;
    }
    err.clear();
    *value = data.at(0);
    return Look::Found;
}

// Looks up by a single key. Here "none" counts as success with an empty value; only a failed read
// gives false.
bool TD090Torikomi::lookupKey(const QString &table, const QString &column, const QString &keyColumn,
    qint64 key, QString *value, QString &err) const
{
    return lookUp(table, column, keyColumn + QStringLiteral(" = ?"), { key }, value, err) != Look::Failed;
}

// Reads the given columns for many keys and stores them by key. Keys without a row are missing
// from found without an error, and on a failure found may hold the chunks already read.
bool TD090Torikomi::lookUpMany(const QString &table, const QString &keyColumn, const QStringList &columns,
    const QList<long> &keys, QHash<qint64, QStringList> *found, QString &err) const
{
    if (LookupFault) {
        err = LookupFault(table);
        if (!err.isEmpty())
            return false;
    }
    err.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid())
        return false;
    // Many keys a statement, read forward; the statement of the full chunks
    // is prepared once, the shorter last one for itself.
    const QString select = QStringLiteral("SELECT %1, %2 FROM %3 WHERE ")
                               .arg(columns.join(QStringLiteral(", ")), keyColumn, table);
    // The key column is selected behind the wanted ones, so its index in the result equals their
    // number.
    const int width = int(columns.size());
    QSqlQuery q(db);
    dbquery::readForward(q);
    qsizetype prepared = -1;
    for (const QList<long> &chunk : prtslips::Chunks(keys)) {
        QVariantList values;
        const QString in = prtslips::KeyIn(keyColumn, chunk, values);
        // The statement has one question mark per key, so it fits only chunks of the same size.
        // With chunks of 100, 250 keys need two preparations: one for both full chunks and one for
        // the last 50.
        if (chunk.size() != prepared) {
            if (!q.prepare(select + in)) {
                err = dberror::sqlExcept(q);
                return false;
            }
            prepared = chunk.size();
        }
        qCDebug(lcDbRun).noquote() << q.lastQuery();
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            err = dberror::sqlExcept(q);
            return false;
        }
        while (q.next()) {
            QStringList row;
            row.reserve(width);
            for (int c = 0; c < width; ++c)
                row.append(q.value(c).toString());
            found->insert(q.value(width).toLongLong(), row);
        }
        // Releases the result, so the prepared statement can be run again for the next chunk.
        q.finish();
    }
    return true;
}

// Reads a sales slip's number with a statement that is kept between rows. A slip that does not
// exist gives true and an empty number.
bool TD090Torikomi::salesSlipNo(qint64 slip, QString *no, QString &err)
{
    no->clear();
    if (LookupFault) {
        err = LookupFault(QStringLiteral("UrgDnpy"));
        if (!err.isEmpty())
            return false;
    }
    err.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid())
        return false;
    // Kept for the connection it was prepared on.
    if (!m_urgNo || m_urgNoConnection != db.connectionName()) {
        // A statement belongs to the connection it was prepared on, so its name is remembered and
        // another current connection leads to a new statement.
        m_urgNoConnection = db.connectionName();
        m_urgNo = std::make_unique<QSqlQuery>(db);
        dbquery::readForward(*m_urgNo);
        if (!m_urgNo->prepare(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo = ?"))) {
            err = dberror::sqlExcept(*m_urgNo);
            m_urgNo.reset();
            return false;
        }
    }
    QSqlQuery &q = *m_urgNo;
    q.bindValue(0, slip);
    if (!q.exec()) {
        err = dberror::sqlExcept(q);
        m_urgNo.reset(); // prepared afresh for the next row (the connection may have been opened again)
        return false;
    }
    if (q.next())
        *no = q.value(0).toString();
    q.finish();
    return true;
}

// Finds the staff code for a new deposit by the setting: 0 the fixed code, 1 the staff of the
// sales slip, 2 the staff of the customer in the payment number, 3 the staff of the sales slip's
// customer. False means a failed read.
bool TD090Torikomi::staffCode(const collect::StCollectRow &row, QString *code, QString &err) const
{
    code->clear();
    const qint64 slip = row.number.slipNo, customer = row.number.customerNo;
    const auto number = [&](const char *table, const char *column, const char *key, qint64 n, qint64 *out) {
        QString v;
        const bool ok
            = lookupKey(QLatin1String(table), QLatin1String(column), QLatin1String(key), n, &v, err);
        *out = v.toLongLong();
        return ok;
    };
    qint64 staff = 0;
    bool ok = true;
    switch (m_stt.tntshMode) {
    case 0:
        *code = m_stt.tntshCd;
        return true;
    case 1:
        ok = number("UrgDnpy", "iJshTntshEDPNo", "iUrgEDPNo", slip, &staff);
        break;
    case 2:
        ok = number("Tksk", "iJshTntshEDPNo", "iTkskEDPNo", customer, &staff);
        break;
    case 3: {
        qint64 c = 0;
        // Two reads in a row, the slip's customer and then that customer's staff; && skips the
        // second when the first failed.
        ok = number("UrgDnpy", "iTkskEDPNo", "iUrgEDPNo", slip, &c)
            && number("Tksk", "iJshTntshEDPNo", "iTkskEDPNo", c, &staff);
        break;
    }
    default:
        break;
    }
    if (!ok)
        return false;
    // With no staff recorded the code stays empty, and this is not an error.
    return staff <= 0
        || lookupKey(QStringLiteral("Tntsh"), QStringLiteral("cJshTntshCd"), QStringLiteral("iJshTntshEDPNo"),
            staff, code, err);
}

QString TD090Torikomi::bikouText(int kind) const
{
    const QString label = collect::KindLabel(kind);
    // The remark has 30 bytes, and the kind label at its end must stay whole. A label of 8 bytes
    // leaves 22 for the text from the settings.
    const qsizetype room = 30 - cp932::byteLength(label);
    QString b = m_stt.bikou;
    if (cp932::byteLength(b) > room)
        b = cp932::cut(b, room); // never half of a double-byte character
    return b + label;
}

// Finds the preliminary deposit of a payment by payment number and amount, and loads it into the
// buffer. The import writes that number for preliminary rows and empties it on confirmation, so a
// deposit it has confirmed is not found a second time.
TD090Torikomi::Look TD090Torikomi::findSokuho(
    const QString &paymentNo, long amount, qint64 *edp, QString &err)
{
    QString value;
    const Look look = lookUp(QStringLiteral("NyknDnpy"), QStringLiteral("iNyknEDPNo"),
        QStringLiteral("cHrkmNo = ? AND mTtlKngk = ?"), { paymentNo, qlonglong(amount) }, &value, err);
    if (look != Look::Found || value.isEmpty())
        return look == Look::Failed ? look : Look::None;
    *edp = value.toLongLong();
    // Load it into the buffer.
    m_buf = QStringList();
    // The buffer was emptied just before, so the block has to be prepared anew before the key can
    // be put in.
    if (!doProc(6, 50, 0, 0, err) || !doProc(6, 49, 0, 0, err))
        return Look::Failed;
    // The key is entered as a search condition, for example "[=15]", and the following steps load
    // the slip. If that fails, the answer is Failed and not None, as the deposit is known to
    // exist.
    m_buf[0] = QStringLiteral("[=%1]").arg(*edp);
    return doProc(0, 0, 0, 0, err) && doProc(0, 3, 0, 0, err) ? Look::Found : Look::Failed;
}

// Handles one marked row and returns its kind when it was dealt with, -1 for an error that has
// been logged, and -2 for another company's data, which ends the run. ExecTorikomi counts by this
// value.
int TD090Torikomi::TorikomiLine(const collect::StCollectRow &row)
{
    using collect::Verdict;
    const int r = row.rowNo;
    switch (row.verdict) {
    case Verdict::BadFormat:
        WriteErrLog(r, u8(kFormatLine).arg(r));
        return -1;
    case Verdict::BadAmount:
        // The summary sends the operator to the log: the row is named there.
        writeLog(m_errLog.get(), u8("行番号[%1] 金額が整数ではありません。\r\n").arg(r));
        return -1;
    case Verdict::NotSubject:
        // No log line is written for such a row; the caller counts it by its kind.
        return row.kind;
    case Verdict::OtherCompany:
        return -2;
    case Verdict::Ok:
        break;
    }
    const int kind = row.kind;
    // Rows of another data ID are refused here too: a mark set by "select
    // all" in the preview does not make them importable.
    if (row.number.lead1 && row.number.dataId != QLatin1String("00") && !m_ownDataId.isEmpty()
        && row.number.dataId.trimmed() != m_ownDataId) {
        writeLog(m_errLog.get(), u8("行番号[%1] データIDの異なるデータは取込めません。\r\n").arg(r));
        return -1;
    }
    const bool on = m_stt.sokuho != 0;
    const QString date = QString::number(collect::DepositDate(row, m_stt.dateMode, m_stt.fixedDate));
    // Identifies the row by kind, payment number, amount, date and the third field of the file. It
    // is handed to the business object around a save, so that it is stored with the deposit.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(kind)
                            .arg(row.paymentNo.trimmed())
                            .arg(row.amount)
                            .arg(row.date1)
                            .arg(row.fields.value(2).trimmed());
    QString err;
    // A look-up that fails stops the row: taken for "none" it would register
    // a second deposit beside a preliminary one, or one without its customer.
    const auto lookupFailed = [&] {
        // The buffer may hold a half-loaded deposit at this point and is emptied. The row then
        // goes into both logs.
        m_buf = QStringList();
        WriteErrLog(r, err);
        WriteTorikomiLog(r, kind, false, QString(), QString(), QString(), QString(), err);
        return -1;
    };
    qint64 found = 0;
    bool isFound = false;
    // Only a confirmation or a cancellation refers to an earlier preliminary deposit; the other
    // kinds skip the search.
    if (kind == collect::Kakutei || kind == collect::SokuhoTorikeshi) {
        const Look look = findSokuho(row.paymentNo, row.amount, &found, err);
        if (look == Look::Failed)
            return lookupFailed();
        isFound = look == Look::Found;
    }
    // Customers repeat over a file: each code is looked up once a run.
    auto cached = m_tkskCd.constFind(row.number.customerNo);
    if (cached == m_tkskCd.constEnd()) {
        QString code;
        if (!lookupKey(QStringLiteral("Tksk"), QStringLiteral("cTkskCd"), QStringLiteral("iTkskEDPNo"),
                row.number.customerNo, &code, err))
            return lookupFailed();
        // A code that was not found is kept as an empty text, so a missing customer is not queried
        // again for every row either.
        cached = m_tkskCd.insert(row.number.customerNo, code);
    }
    const QString tkskCd = *cached;
    // A confirmation without a preliminary deposit becomes a new one, and so do postal transfers
    // and their corrections. Preliminary rows do so only when the setting is on. A cancellation
    // that finds nothing passes through to its log line.
    const bool newSlip
        = (!isFound && (kind == collect::Kakutei || kind == collect::Yubin || kind == collect::Teisei))
        || (kind == collect::Sokuho && on);
    // A new deposit that reconciles its sales slip learns the slip's number
    // from the mark; every other row reads it first.
    const bool reconcile = newSlip && m_stt.kshkm == 1 && kind != collect::Teisei && row.number.slipNo > 0;
    QString urgNo;
    if (!reconcile && !salesSlipNo(row.number.slipNo, &urgNo, err))
        return lookupFailed();
    bool failed = false;
    if (newSlip) {
        // The block is prepared once a run (preparing reads the fixed tables
        // afresh); a new slip empties it, in place.
        for (QString &s : m_buf)
            s = QString();
        if (!m_prepared && (!doProc(6, 50, 0, 0, err) || !doProc(6, 49, 0, 0, err))) {
            failed = true;
            err.clear();
        } else {
            m_prepared = true;
            QString staff;
            // The && chain stops at the first step that fails, and err then belongs to that step.
            // The new slip (273) comes before its header items, and the line (274) before the
            // line's items. The payment number is set for preliminary rows alone, as findSokuho
            // searches by it.
            const bool walked = staffCode(row, &staff, err) && doProc(1, 273, 0, 0, err)
                && setHead(HDay, date, err) && setHead(HTkskCd, tkskCd, err) && setHead(HTntsh, staff, err)
                && setHead(HFsn1, QString::number(m_stt.fsn1), err)
                && setHead(HFsn2, QString::number(m_stt.fsn2), err) && doProc(1, 274, 1, 0, err)
                && setLine(LGyou, QStringLiteral("1"), err)
                && setLine(LKubun, QString::number(m_stt.nyknKb), err)
                && setLine(LBikou, bikouText(kind), err) && setLine(LKngk, QString::number(row.amount), err)
                && (kind != collect::Sokuho || setHead(HHrkmNo, row.paymentNo, err));
            if (walked) {
                // The deposit, its row identity and the reconciliation of the
                // paid sales slip are one save.
                if (doProc(3, 384, 0, 0, err)) {
                    // Target and import key hold for the next save, so they are set just before it
                    // and reset after it whether it worked or not. Left in place, they would pass
                    // to the next row's deposit.
                    m_nykn->SetKshkmTarget(reconcile ? row.number.slipNo : 0);
                    m_nykn->SetImportKey(key);
                    if (!doProc(3, 256, 0, 0, err))
                        failed = true;
                    m_nykn->SetKshkmTarget(0);
                    m_nykn->SetImportKey(QString());
                } else {
                    failed = true;
                }
            } else {
                failed = true;
            }
            if (failed)
                WriteErrLog(r, err);
        }
        if (reconcile && !failed) {
            // The save has read the sales slip already, so its number is taken from there and a
            // query is spared.
            urgNo = m_nykn->ReconciledSlipNo();
        } else if (reconcile) {
            // The row failed already: a failed read leaves the number out of its log line.
            QString readErr;
            (void)salesSlipNo(row.number.slipNo, &urgNo, readErr);
        }
    } else if (isFound && kind == collect::Kakutei) {
        // Confirming changes the date and the remark and empties the payment number, which ends
        // the deposit's time as a preliminary one. The check (128) must pass before the save
        // itself runs.
        if (setHead(HDay, date, err) && setLine(LBikou, bikouText(kind), err)
            && setHead(HHrkmNo, QString(), err) && doProc(4, 128, 0, 0, err)) {
            m_nykn->SetImportKey(key);
            failed = !doProc(4, 0, 0, 0, err);
            m_nykn->SetImportKey(QString());
        } else {
            failed = true;
        }
        if (failed)
            WriteErrLog(r, err);
    } else if (isFound && kind == collect::SokuhoTorikeshi) {
        // The deletion and the removal of the sales slip's mark stand or fall together.
        QSqlDatabase db = TDbRegistry::instance().current(nullptr);
        // The transaction is opened before the check and the deletion, so that both are covered by
        // it and a failure further down can undo the deletion.
        DbTransaction tx(db);
        QString code, dbError;
        if (!tx.isActive()) {
            err = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        } else if (doProc(5, 128, 0, 0, err) && doProc(5, 0, 0, 0, err)) {
            // The mark is taken off only when the row names a sales slip. A refusal comes back as
            // a code and gets the prefix "0-0-", which WriteErrLog reads as a message on the
            // header.
            if (row.number.slipNo > 0
                && !kshkm::apply(kshkm::runOn(db), kshkm::SalesSlip, 0, row.number.slipNo, &code, &dbError))
                err = code.isEmpty() ? dbError : QStringLiteral("0-0-") + code;
            else if (!tx.commit())
                err = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        }
        // Every failing branch above leaves a text in err, and a successful doProc clears it, so
        // err alone decides here.
        failed = !err.isEmpty();
        if (failed) {
            tx.rollback();
            WriteErrLog(r, err);
        }
    }
    // The values are taken from the buffer with value(), which gives an empty text when the buffer
    // has been cleared. A failure without a text is passed as "E", because an empty error would be
    // logged as success.
    WriteTorikomiLog(r, kind, isFound, m_buf.value(HDnpyNo - 1), m_buf.value(HTkskCd - 1),
        m_buf.value(HTkskNm - 1), urgNo, failed ? (err.isEmpty() ? QStringLiteral("E") : err) : QString());
    return failed ? -1 : kind;
}

// Runs the import over the file. marks holds one entry per file row, in file order. True means
// that the run reached the end of the file, even if single rows failed; the counts and m_msg tell
// about those.
bool TD090Torikomi::ExecTorikomi(const QList<bool> &marks, TD090Progress *progress)
{
    // A new run prepares the block and looks up the customers again, so changes made since the
    // last run are seen.
    m_prepared = false;
    m_tkskCd.clear();
    m_count = StD090TorikomiCount();
    m_stopped = m_aborted = false;
    bool setUp = true;
    const auto fail = [&](const char *text) {
        m_msg += u8(text);
        setUp = false;
    };
    collect::TCollectFile file(m_ownCompany);
    m_errLog = std::make_unique<TCsvMgr>();
    m_log = std::make_unique<TCsvMgr>();
    for (TCsvMgr *w : { m_errLog.get(), m_log.get() }) {
        w->SetSeparator(QStringLiteral(","));
        w->SetQuote(QStringLiteral("\""));
    }
    const QFileInfo fi(m_stt.filePath);
    // Set again for every run, because a run without errors clears the path at its end.
    m_errLogPath = m_userFolder + u8("入金取込ERROR.TXT");
    // Named after the imported file: "DATA.CSV" gives "DATA_取込.txt".
    m_logPath = m_userFolder + fi.completeBaseName() + u8("_取込.txt");
    if (file.Open(m_stt.filePath) != TCsvMgr::kErrorSuccess) {
        fail(kCannotRead);
    } else if (m_errLog->Open(m_errLogPath, TCsvMgr::kModeWrite) != TCsvMgr::kErrorSuccess
        || m_errLog->Write(
               u8("処理日:%1\r\n").arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))))
            != TCsvMgr::kErrorSuccess) {
        fail(kCannotWriteLog);
    } else if (m_log->Open(m_logPath, TCsvMgr::kModeWrite) != TCsvMgr::kErrorSuccess
        || m_log->Write(u8("行数, 区分, 入金伝票番号, 得意先コード, 得意先名称, 売上伝票番号, 処理内容\r\n"))
            != TCsvMgr::kErrorSuccess) {
        fail(kCannotWriteLog);
    }
    // The number of lines is needed for the progress. A file with 0 lines skips the loop and still
    // gets a summary, while a negative count is a failure.
    const int lines = setUp ? file.CountLines() : 0;
    if (lines < 0)
        fail(kRestart);
    int handed = 0;
    collect::StCollectRow row;
    while (setUp && lines > 0 && file.Next(row)) {
        m_count.total = row.rowNo;
        // Row 50 of 200 reports 25 percent. On a stop the row has not been worked on yet, so the
        // total goes back by one.
        if (progress && progress->Step(row.rowNo * 100 / lines)) {
            m_aborted = true;
            m_count.total = row.rowNo - 1;
            break;
        }
        // A row beyond the end of the marks counts as unchecked, so a list that is too short
        // imports fewer rows and not more.
        if (row.rowNo > marks.size() || !marks.at(row.rowNo - 1)) {
            ++m_count.unchecked;
            continue;
        }
        ++handed;
        const int result = TorikomiLine(row);
        switch (result) {
        case collect::Sokuho:
            // With the setting off, the row was not registered and is counted as not subject to
            // the import.
            ++(m_stt.sokuho ? m_count.sokuho : m_count.notSubject);
            break;
        case collect::Kakutei:
            ++m_count.kakutei;
            break;
        case collect::SokuhoTorikeshi:
            ++(m_stt.sokuho ? m_count.torikeshi : m_count.notSubject);
            break;
        case collect::Yubin:
            ++m_count.yubin;
            break;
        case collect::Teisei:
            ++m_count.teisei;
            break;
        case -1:
            ++m_count.errors;
            break;
        case -2:
            // The row of another company was refused, so it is taken out of both counts. If row 6
            // is the one, the total is 5.
            --handed;
            m_count.total = row.rowNo - 1;
            m_stopped = true;
            break;
        default:
            ++m_count.notSubject;
            break;
        }
        // The break above only leaves the switch; this one leaves the loop.
        if (m_stopped)
            break;
    }
    (void)m_errLog->Close(); // written line by line; nothing is buffered
    (void)m_log->Close();
    m_errLog.reset();
    m_log.reset();
    // The log was opened with its date line before the first row, so a run without errors would
    // leave a file with nothing else in it. When the setup failed, the file is left alone.
    if (m_count.errors == 0 && setUp) {
        (void)QFile::remove(m_errLogPath); // nothing failed: no error log
        m_errLogPath.clear();
    }
    if (!setUp)
        return false;
    const bool on = m_stt.sokuho != 0;
    QString s = u8("    全体件数\t\t%1 件").arg(withCommas(m_count.total));
    if (on)
        s += u8("\n    速報取込件数\t\t%1 件").arg(withCommas(m_count.sokuho));
    s += u8("\n    確定取込件数\t\t%1 件").arg(withCommas(m_count.kakutei));
    if (on)
        s += u8("\n    速報取消件数\t\t%1 件").arg(withCommas(m_count.torikeshi));
    s += u8("\n    郵便振替取込件数\t%1 件").arg(withCommas(m_count.yubin));
    s += u8("\n    訂正取り込み件数  \t%1 件").arg(withCommas(m_count.teisei));
    // Rows the user left unmarked and rows outside the import's scope are shown as one figure.
    s += u8("\n    処理対象外件数\t\t%1 件").arg(withCommas(m_count.notSubject + m_count.unchecked));
    if (m_count.errors > 0)
        s += u8("\n    エラー件数\t\t%1 件\n取込できなかったものについてはログを参照してください。")
                 .arg(withCommas(m_count.errors));
    if (m_aborted || m_stopped)
        s += u8("\n\n※%1 取込ファイルの %2 行目まで処理されています。")
                 .arg(m_aborted ? u8("処理を中断しました。")
                                : u8("企業識別コードの異なるデータがあったため処理を中止しました。"),
                     withCommas(handed));
    m_msg += s;
    return !m_aborted && !m_stopped;
}

QString TD090Torikomi::GetTntshNm(const QString &code) const
{
    return m_proc ? m_proc->GetTntshNm(code) : QString();
}

// ---------------------------------------------------------------------------
// Preview

bool TD090Torikomi::MakePreviewData(QList<StD090ConveniData> &rows)
{
    using Data = StD090ConveniData;
    // Builds one entry for every row of the file, including unreadable ones. The place in the list
    // has to match the row number minus 1, since Marks copies the checks in this order and
    // ExecTorikomi looks them up by row number.
    rows.clear();
    m_previewTksk.clear();
    m_previewUrg.clear();
    m_msg.clear();
    collect::TCollectFile file(m_ownCompany);
    if (file.Open(m_stt.filePath) != TCsvMgr::kErrorSuccess) {
        m_msg += u8(kCannotRead);
        return false;
    }
    // Sets, so a customer or sales slip that occurs in many rows is queried once after the loop.
    QSet<long> customers, slips;
    collect::StCollectRow r;
    while (file.Next(r)) {
        using collect::Verdict;
        Data d;
        if (r.verdict == Verdict::BadFormat) {
            d.kind = Data::BadFormat;
            rows.append(d);
            continue;
        }
        const QStringList &f = r.fields;
        // The two shapes have 15 and 13 fields. Behind the first few the same item is two places
        // further on in ShapeA, hence the index pairs below.
        const bool a = r.shape == collect::ShapeA;
        d.importable = true;
        // Company and data ID.
        const QString dataId = r.number.dataId;
        // The company is judged first, the data ID only for the own company. A data ID of "00" or
        // an empty own ID lets the row pass.
        if (r.companyCode.trimmed() != m_ownCompany)
            d.company = Data::OtherCompany;
        else if (!(dataId == QLatin1String("00") || m_ownDataId.isEmpty() || dataId.trimmed() == m_ownDataId))
            d.company = Data::OtherDataId;
        // Taken before the test of the setting below changes d.company, so a preliminary row that
        // is switched off still shows its customer and sales slip.
        const bool accepted = d.company == Data::OwnCompany;
        d.importable = accepted;
        // Kind.
        d.kindNo = r.kind;
        if (kindName(r.kind) == nullptr) {
            d.kind = Data::BadKind;
            d.importable = false;
        } else if ((r.kind == collect::Sokuho || r.kind == collect::SokuhoTorikeshi) && m_stt.sokuho == 0) {
            d.company = Data::SokuhoOff;
            d.importable = false;
        }
        if (r.verdict == Verdict::BadAmount) {
            // Replaces an earlier BadKind, so a row with both faults is shown with the one about
            // the amount.
            d.kind = Data::BadAmount;
            d.importable = false;
        }
        // Customer and sales slip, unless the company or data ID refused the row.
        d.shown = accepted;
        if (accepted) {
            d.customerNo = r.number.customerNo;
            d.slipNo = r.number.slipNo;
            customers.insert(long(d.customerNo));
            slips.insert(long(d.slipNo));
        }
        // The twelve texts are joined into one string with an end mark after each, instead of a
        // list per row. PreviewTexts splits them again and depends on this order.
        QString &t = d.fields;
        t.reserve(96);
        const auto add = [&t](const QString &text) {
            t += text;
            t += Data::kFieldEnd;
        };
        add(f.at(0));
        add(r.companyCode);
        add(dataId);
        add(f.at(a ? 9 : 7));
        add(!a && r.layout == FurikomiKind::Conveni ? r.paymentNo.mid(16, 1) : QString());
        add(f.at(1));
        add(f.at(2));
        for (int k = 0; k < 3; ++k)
            add(f.at(a ? 10 + k : 8 + k));
        add(f.at(a ? 13 : 11));
        add(f.at(a ? 14 : 12));
        // Gives back the part of the reserved 96 characters that this row did not need; the list
        // may hold many rows.
        t.squeeze();
        rows.append(d);
    }
    // Each customer and sales slip once. A failed look-up fails the preview
    // with the read's error, as it fails the import's row: its rows would
    // otherwise all say that their customer is not there.
    QString err;
    if ((!customers.isEmpty()
            && !lookUpMany(QStringLiteral("Tksk"), QStringLiteral("iTkskEDPNo"),
                { QStringLiteral("cTkskCd"), QStringLiteral("cTkskNm") }, customers.values(), &m_previewTksk,
                err))
        || (!slips.isEmpty()
            && !lookUpMany(QStringLiteral("UrgDnpy"), QStringLiteral("iUrgEDPNo"),
                { QStringLiteral("cUrgDnpyNo") }, slips.values(), &m_previewUrg, err))) {
        // The tables and the rows are dropped together, so the window can't show a preview with
        // some of the customers missing.
        m_previewTksk.clear();
        m_previewUrg.clear();
        rows.clear();
        m_msg += err.isEmpty() ? QStringLiteral("[SQLEXCEPT]") : err;
        return false;
    }
    // A second pass, because whether the customer exists is known only after the joint look-up.
    // The check starts out as importable; the user may change it later.
    for (Data &d : rows) {
        if (d.shown && m_previewTksk.value(d.customerNo).value(0).trimmed().isEmpty())
            d.importable = false;
        d.checked = d.importable;
    }
    return true;
}

// Makes the 16 column texts of a row when they are needed. A text that begins with "*" gives the
// reason why the row is refused, in the column it concerns.
QStringList TD090Torikomi::PreviewTexts(const StD090ConveniData &row) const
{
    using Data = StD090ConveniData;
    QStringList t(16, QString());
    if (row.kind == Data::BadFormat) {
        t[3] = u8("*取込ファイルの形式が正しくありません");
        return t;
    }
    const QStringList f = row.fields.split(Data::kFieldEnd);
    // Fewer than twelve parts would make the index below run past the end, so the columns stay
    // empty.
    if (f.size() < 12)
        return t;
    t[0] = f.at(1);
    t[1] = f.at(2);
    switch (row.company) {
    case Data::OwnCompany:
        t[2] = m_ownName;
        break;
    case Data::OtherCompany:
        t[2] = u8("*企業識別コードの異なるデータは取込めません");
        break;
    case Data::OtherDataId:
        t[2] = u8("*データIDの異なるデータは取込めません");
        break;
    case Data::SokuhoOff:
        t[2] = u8("*速報情報を取込対象としない設定の場合、速報データは取り込めません");
        break;
    }
    switch (row.kind) {
    case Data::NamedKind:
        // MakePreviewData gives a kind without a name another state, so kindName does not return
        // null here.
        t[3] = f.at(0) + QLatin1Char(':') + u8(kindName(row.kindNo));
        break;
    case Data::BadKind:
        t[3] = u8("*不正なデータ種別(%1)が設定されたデータは取込めません").arg(f.at(0));
        break;
    case Data::BadAmount:
        t[3] = u8("*金額が整数ではないデータは取込めません");
        break;
    case Data::BadFormat:
        break;
    }
    if (row.shown) {
        const QStringList customer = m_previewTksk.value(row.customerNo);
        const QString code = customer.value(0).trimmed();
        if (code.isEmpty()) {
            t[5] = u8("*得意先が見つからないデータは取込めません");
        } else {
            t[4] = code;
            t[5] = customer.value(1).trimmed();
        }
        // A sales slip that isn't found leaves the column blank and does not refuse the row,
        // unlike a missing customer.
        t[6] = m_previewUrg.value(row.slipNo).value(0).trimmed();
    }
    // Columns 7 to 15 take the stored texts 3 to 11 in their order.
    for (int k = 7; k < 16; ++k)
        t[k] = f.at(k - 4);
    return t;
}

// Uses the window's date format, so without a logic object the result is empty.
QString TD090Torikomi::FormatPreviewDate(const QString &text) const
{
    QString out;
    if (m_proc)
        m_proc->FormatDate(text, out);
    return out;
}

QString TD090Torikomi::FormatPreviewTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return QString();
    // Shows hours and minutes and drops the rest: "093015" becomes "09:30".
    return t.mid(0, 2) + QLatin1Char(':') + t.mid(2, 2);
}

QString TD090Torikomi::FormatPreviewAmount(const QString &text)
{
    // Only a whole integer: "1,000" or "10.5" read as far as they go would
    // show an amount the file does not hold (their rows are refused anyway).
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? CConv::CommaStr(v) : t;
}

void TD090Torikomi::CheckAll(QList<StD090ConveniData> &rows, bool on)
{
    // Every row, whatever its verdict: the run then reports each row that
    // cannot be imported, and stops at another company's data.
    for (StD090ConveniData &d : rows)
        d.checked = on;
}

// Copies the checks into the list ExecTorikomi takes; the rows must still be in file order.
QList<bool> TD090Torikomi::Marks(const QList<StD090ConveniData> &rows)
{
    QList<bool> marks;
    marks.reserve(rows.size());
    for (const StD090ConveniData &d : rows)
        marks.append(d.checked);
    return marks;
}

// Looks at a file before the import: counts its lines that are not empty and takes the shape from
// the first of them. An empty file gives true with 0 lines and leaves shape as it was, so the
// caller has to look at lines first. On false, m_checkFault holds the code of the message.
bool TD090Torikomi::CheckImportFile(int &lines, int &shape)
{
    lines = 0;
    m_checkFault.clear();
    TCsvMgr csv;
    csv.SetSeparator(QStringLiteral(","));
    csv.SetQuote(QStringLiteral("\""));
    if (csv.Open(m_stt.filePath, TCsvMgr::kModeRead) != TCsvMgr::kErrorSuccess) {
        // A binary file or one that cannot be opened: no line of it is logged.
        m_msg += u8(kCannotRead);
        m_checkFault = QStringLiteral("D090E_FILE_NOT_TEXT");
        return false;
    }
    QByteArray line, first;
    int length = 0;
    while (csv.ReadLine(&line, &length) == TCsvMgr::kErrorSuccess) {
        if (line.isEmpty())
            continue;
        // The first line that holds something is kept for the test of the shape; the loop goes on
        // only for the count.
        if (lines++ == 0)
            first = line;
    }
    (void)csv.Close(); // read only
    if (lines == 0)
        return true;
    QList<QByteArray> fields;
    const int n = csv.SplitBytes(first, &fields);
    // The number of fields decides: 15 is ShapeA, 13 is ShapeB, anything else is refused.
    if (n == 15 || n == 13) {
        shape = n == 15 ? collect::ShapeA : collect::ShapeB;
        return true;
    }
    m_errLog = std::make_unique<TCsvMgr>();
    // Opening, date line and error line are joined with &&, so logged is true only when all three
    // worked. The file is closed in either case.
    const bool logged = m_errLog->Open(m_errLogPath, TCsvMgr::kModeWrite) == TCsvMgr::kErrorSuccess
        && m_errLog->Write(u8("処理日:%1\r\n").arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))))
            == TCsvMgr::kErrorSuccess
        && m_errLog->Write(u8(kFormatLine).arg(1)) == TCsvMgr::kErrorSuccess;
    (void)m_errLog->Close();
    m_errLog.reset();
    // The message names the log only when it holds the line.
    m_checkFault = logged ? QStringLiteral("D090E_INVALID_FILE") : QStringLiteral("D090E_INVALID_FILE_NOLOG");
    return false;
}
