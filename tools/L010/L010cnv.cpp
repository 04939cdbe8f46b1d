/*
 * Converts the record files of the older version into the tables of the current database, step by
 * step in the order of the table in Execute. RunStep wraps a step in a transaction; the step reads
 * its files through ReadFile, which calls a function for each record and undoes a refused one
 * where savepoints are asked for. A bad record goes to the log and the run continues, while a
 * failed file or connection ends the run. Cancelling works through shared flags: inside a step
 * Advance merely stops the work, and RunStep asks the user once the step is rolled back. Steps
 * committed earlier stay in the database.
 */
#include "tools/L010/L010cnv.h"

#include "base/Cp932.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbPreparedWrite.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

const QString kWaitUser = QStringLiteral("利用者情報のコンバート中です。お待ちください.....");
const QString kWaitCompany = QStringLiteral("自社情報のコンバート中です。お待ちください.....");

} // namespace

namespace
{

// Records are written under savepoints inside their step's transaction (one
// a record, or one a chunk of slips): the engine journals the pages a
// savepoint changes, and with its temporary files on disk every savepoint
// wrote them out again. For the run
// they stay in memory, and the page cache is large enough to hold a step's
// changed index pages (the default 2 MiB spilled them to the log again and
// again within one step). The settings before are put back.
class ConvSessionSettings
{
public:
    // An invalid connection stores -1 and 0, the values the destructor takes as nothing to put
    // back.
    explicit ConvSessionSettings(QSqlDatabase db)
        : m_db(db)
        , m_oldTemp(db.isValid() ? DbBackend::of(db).setTempStore(db, 2) : -1)
        , m_oldCache(db.isValid() ? DbBackend::of(db).setPageCache(db, -64 * 1024) : 0)
    {
    }
    ~ConvSessionSettings()
    {
        // Putting back is skipped when the old value was the one set for the run. The results are
        // ignored, since a destructor has nobody to report to.
        if (m_oldTemp >= 0 && m_oldTemp != 2)
            (void)DbBackend::of(m_db).setTempStore(m_db, m_oldTemp);
        if (m_oldCache != 0)
            (void)DbBackend::of(m_db).setPageCache(m_db, m_oldCache);
    }
    // A copy would put the old settings back a second time, possibly while the run still needs its
    // own.
    ConvSessionSettings(const ConvSessionSettings &) = delete;
    ConvSessionSettings &operator=(const ConvSessionSettings &) = delete;

private:
    QSqlDatabase m_db;
    int m_oldTemp;
    int m_oldCache;
};

} // namespace

// Groups rows under one savepoint a chunk instead of one a row. The prepared write is not owned
// and must outlive this object. The last chunk is committed by finish() alone; the destructor does
// not do it.
TL010ChunkedWrite::TL010ChunkedWrite(QSqlDatabase db, DbPreparedWrite *write, int chunkRows)
    : m_db(db)
    , m_write(write)
    , m_chunkRows(chunkRows)
{
}

TL010ChunkedWrite::~TL010ChunkedWrite() = default;

bool TL010ChunkedWrite::run(const QVariantList &row)
{
    // The position in the row is the position of the placeholder, so the row must hold its values
    // in the order of the prepared statement.
    for (int i = 0; i < row.size(); ++i)
        m_write->bind(i, row.at(i));
    return m_write->exec();
}

bool TL010ChunkedWrite::begin(QString *error)
{
    // The list of rows to repeat belongs to one chunk and starts empty with it. A caller that
    // still needs the old rows has to copy them first, as write() does.
    m_written.clear();
    m_chunk = std::make_unique<DbTransaction>(m_db);
    if (m_chunk->isActive())
        return true;
    *error = m_chunk->errorText();
    m_chunk.reset();
    return false;
}

// Written means that the row is in the open chunk, Refused that this row alone was left out and
// the caller may go on, Failed that the chunk itself cannot be continued. With 40 rows in the
// chunk and a bad 41st, the chunk is rolled back, the 40 are written again in a new one, and the
// result is Refused.
TL010ChunkedWrite::Result TL010ChunkedWrite::write(const QVariantList &row, QString *error)
{
    // A full chunk is committed when the next row arrives, not when its last row is written.
    if (m_chunk && m_written.size() >= m_chunkRows) {
        if (!m_chunk->commit()) {
            *error = m_chunk->errorText();
            return Failed;
        }
        m_chunk.reset();
    }
    if (!m_chunk && !begin(error))
        return Failed;
    if (run(row)) {
        m_written.append(row);
        return Written;
    }
    *error = m_write->error();
    // The chunk goes back to its start and its rows before this one again.
    m_chunk->rollback();
    // The copy is needed because begin() clears m_written; the loop below fills it again row by
    // row, so a later refusal in the same chunk can repeat them once more.
    const QList<QVariantList> again = m_written;
    if (!begin(error))
        return Failed;
    for (const QVariantList &r : again) {
        // A row that went in before and fails now cannot be blamed on the new row, so the whole
        // write gives up.
        if (!run(r)) {
            *error = m_write->error();
            return Failed;
        }
        m_written.append(r);
    }
    return Refused;
}

// Call it after the last row. Without an open chunk it succeeds and does nothing, so a file
// without rows needs no special case.
bool TL010ChunkedWrite::finish(QString *error)
{
    if (m_chunk && !m_chunk->commit()) {
        *error = m_chunk->errorText();
        return false;
    }
    m_chunk.reset();
    m_written.clear();
    return true;
}

// One line of the step table in Execute. The member pointer lets RunStep treat the steps alike;
// run returns Ok, Cancelled or Failed, and on Failed fills the error text and, where one is known,
// the tag of the file.
struct TL010Cnv::StepDef {
    const char *waitText; // shown before the step; nullptr: none
    int (TL010Cnv::*run)(QString *errorText, QString *errorTag);
    bool check; // cancel poll after the step
    bool allEditions; // false: not in the sales-only edition
};

TL010Cnv::TL010Cnv(const TL010Context &context, TL010Progress *progress)
    : m_context(context)
    , m_progress(progress)
    , m_log(context.logPath, context.companyName1, context.companyName2, context.fiscalYear)
{
}

TL010Cnv::~TL010Cnv() = default;

QSqlDatabase TL010Cnv::Db(QString *errorText)
{
    return TDbRegistry::instance().current(errorText);
}

// The counter runs from 1 to 100 and then starts again at 1: at 100 it is set to 0 and raised at
// once. It shows that work goes on, not how much is left.
void TL010Cnv::AdvanceScale()
{
    if (m_progressCounter > 99)
        m_progressCounter = 0;
    ++m_progressCounter;
    if (m_progress)
        m_progress->DispScale(m_progressCounter);
}

// True tells the caller to stop. Outside a step the user is asked at once, and a No gives false,
// so the caller goes on. Inside a step the result is true without a question, because the open
// transaction has to be rolled back first.
bool TL010Cnv::Advance(const QString &waitText)
{
    AdvanceScale();
    // Once a request is noted, CheckCancel is not asked again until AskCancel has cleared the
    // flag; the text of that moment is kept for the question.
    if (!m_cancelRequested && m_progress && m_progress->CheckCancel(waitText)) {
        m_cancelRequested = true;
        m_cancelText = waitText;
    }
    if (!m_cancelRequested)
        return false;
    // Inside a step the step stops here; RunStep asks once it is rolled back.
    return m_inStep || AskCancel();
}

bool TL010Cnv::AskCancel()
{
    // The flag is cleared before the question, so after a No the next Advance polls afresh instead
    // of asking again. Without a progress object nobody can say No, and the request stands.
    m_cancelRequested = false;
    return !m_progress || m_progress->ConfirmCancel(m_cancelText);
}

// Takes what a rolled-back transaction does not bring back: the log object, the length of the log
// file, the product data in memory and the progress counter. A size of -1 records that there was
// no log file yet.
TL010Cnv::StepState TL010Cnv::SaveState() const
{
    const QFileInfo file(m_log.LogPath());
    return StepState { m_log, file.exists() ? file.size() : -1, m_products, m_productIndex, m_progressCounter };
}

// Must run after the step's transaction is rolled back and before the step starts again; otherwise
// its records would be counted and its log lines written twice.
void TL010Cnv::RestoreState(const StepState &state)
{
    m_log = state.log;
    // The lines the undone part of the step wrote to the log go with it.
    const QString path = m_log.LogPath();
    // A log of 1200 bytes before the step and 1500 after it is cut back to 1200; a log that the
    // step itself created is removed.
    if (state.logSize < 0)
        (void)QFile::remove(path);
    else if (QFileInfo(path).size() > state.logSize)
        (void)QFile::resize(path, state.logSize);
    m_products = state.products;
    m_productIndex = state.productIndex;
    m_progressCounter = state.progressCounter;
}

// Calls fn for each record of the file in file order and polls for a cancel after each one. With
// SeveralWrites a record gets its own savepoint, undone when fn called Refuse. In the other mode
// nothing is undone here, so fn must see to it that a refused record leaves no partial writes. A
// refused record does not change the result; Ok means that the file was read to its end.
int TL010Cnv::ReadFile(const QString &fileName, const QString &waitText, const RecordFn &fn,
    QString *errorText, QString *errorTag, RecordWrites writes)
{
    const l010::BtiKind *kind = l010::findKind(fileName);
    BtiFile file;
    // The kind is tested first, as open() needs it. For an unknown name there is no tag, and the
    // file name takes its place in the error.
    if (!kind || !file.open(m_workFolder, *kind, errorText)) {
        *errorTag = kind ? QString::fromLatin1(kind->tag) : fileName;
        if (!kind)
            *errorText = QStringLiteral("%1: 未知のファイルです。").arg(fileName);
        return Failed;
    }
    QSqlDatabase db = Db(errorText);
    if (!db.isValid()) {
        *errorTag = file.tag();
        return Failed;
    }
    m_fileCount = file.count();
    const bool savepoints = writes == SeveralWrites;
    BtiRecord record;
    QString readError;
    while (file.next(&record, &readError)) {
        if (!savepoints) {
            m_undoRecord = false;
            fn(record, file.where());
        } else {
            // A refused record leaves none of its writes; on PostgreSQL the
            // savepoint also keeps the step's transaction usable after it.
            DbTransaction saved(db);
            if (!saved.isActive()) {
                *errorTag = file.tag();
                *errorText = saved.errorText();
                return Failed;
            }
            // Cleared before each call, or one refused record would undo all those after it.
            m_undoRecord = false;
            fn(record, file.where());
            if (m_undoRecord) {
                saved.rollback();
            } else if (!saved.commit()) {
                *errorTag = file.tag();
                *errorText = saved.errorText();
                return Failed;
            }
        }
        if (Advance(waitText))
            return Cancelled;
    }
    // next() returns false both at the end and on a short read; the text alone tells the two
    // apart.
    if (!readError.isEmpty()) {
        *errorTag = file.tag();
        *errorText = readError;
        return Failed;
    }
    return Ok;
}

// Adds the group with code 0 when the table has none. False stands for a missing connection or a
// failed count; a failed insert is merely logged, and the company step goes on. Table and column
// names cannot be bound as values, so they are put into the statement text and must be constants
// of the caller.
bool TL010Cnv::AddClosingGroup(const QString &table, const QString &codeColumn, const QString &nameColumn,
    const QString &name, const QString &label, QString *errorText)
{
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 0").arg(table, codeColumn));
    if (!q.exec() || !q.next()) {
        *errorText = dberror::sqlExcept(q);
        return false;
    }
    // An existing group is left as it is, with its own name, and nothing is counted in the log.
    if (q.value(0).toInt() > 0)
        return true;
    // The finished count query lets go of the table before the insert writes to it.
    q.finish();
    m_log.CountRecord();
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (0, ?)").arg(table, codeColumn, nameColumn));
    ins.addBindValue(name);
    if (!ins.exec())
        m_log.WriteErrLog(label, QStringLiteral("0"), dberror::sqlExcept(ins));
    m_log.EndStep(label);
    return true;
}

bool TL010Cnv::CnvTkskShmGrp(QString *errorText)
{
    return AddClosingGroup(QStringLiteral("TkskShmGrp"), QStringLiteral("iTkskShmCd"),
        QStringLiteral("cTkskShmGrpNm"), QStringLiteral("随時請求"),
        QStringLiteral("自社情報設定(得意先締めグループ追加処理)"), errorText);
}

bool TL010Cnv::CnvShirskShmGrp(QString *errorText)
{
    return AddClosingGroup(QStringLiteral("ShirskShmGrp"), QStringLiteral("iShirskShmCd"),
        QStringLiteral("cShirskShmGrpNm"), QStringLiteral("随時支払"),
        QStringLiteral("自社情報設定(仕入先締めグループ追加処理)"), errorText);
}

// Updates the company row from COMPANY.BTI, then applies the settings that follow from it, and at
// last reads the same file again for the tax rates. The flags are filled inside the record
// function, so the calls after ReadFile have to stay behind it.
int TL010Cnv::StepCompany(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("自社情報");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    CompanyFlags flags;
    // Edition 2 becomes flag 0 and all the others become 1. The test for the captions further down
    // relies on this 0.
    flags.edition = m_context.edition == 2 ? 0 : 1;
    int records = 0;
    const int r = ReadFile(
        QStringLiteral("COMPANY.BTI"), kWaitCompany,
        [&](const BtiRecord &rec, const QString &) {
            m_log.CountRecord();
            // The texts of the company record, in the column order of JshInfo; all fit their columns.
            QString texts[10];
            // The ten offset and width pairs and the ten targets belong together by position. The
            // first nine texts are bound in this order below, while the tenth, from offset 106, is
            // the first part of the postal code.
            const QString bad = BadTexts(rec,
                { { 2, 31 }, { 33, 21 }, { 54, 31 }, { 85, 21 }, { 115, 41 }, { 156, 41 }, { 197, 13 },
                    { 210, 13 }, { 223, 15 }, { 106, 4 } },
                { &texts[0], &texts[1], &texts[2], &texts[3], &texts[4], &texts[5], &texts[6], &texts[7],
                    &texts[8], &texts[9] });
            QString post2;
            if (!bad.isEmpty() || !rec.text(110, 5, &post2))
                return Refuse(label, QStringLiteral("1"),
                    bad.isEmpty() ? QStringLiteral("0-110-L010E_RECORD_TEXT") : bad);
            flags.g = rec.u8(240) != 0 ? 1 : 0;
            // Takes one off the byte and wraps within 0 to 255: 1 gives 0, 2 gives 1, and 0 gives
            // 255. So flags.h below is 0 for the byte 1 alone.
            flags.v = (rec.u8(250) + 255) % 256;
            flags.h = flags.v != 0 ? 1 : 0;
            // Reached by records whose texts could be read. A refused record leaves the flags at
            // their defaults and does not bring in the closing groups.
            ++records;
            QSqlQuery u(db);
            // The statement has no WHERE, so it changes whatever rows JshInfo holds and adds none.
            // With several records in the file the last one stands.
            u.prepare(QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = ?, cKshNm1Ge = ?, cKshNm2Jo = ?, "
                                     "cKshNm2Ge = ?, cAddress1 = ?, "
                                     "cAddress2 = ?, cTelNo = ?, cFaxNo = ?, cDhyshNm = ?, iShmDay = ?, "
                                     "cPostNo = CASE WHEN ? = '' THEN cPostNo ELSE ? END"));
            for (int i = 0; i < 9; ++i)
                u.addBindValue(texts[i]);
            u.addBindValue(ShmDay(rec.u16(563)));
            // An empty first part keeps the template's postal code.
            const QString post
                = texts[9].isEmpty() ? QString(QLatin1String("")) : FmtPostNo2(texts[9], post2);
            // The value is bound twice, once for the test in the CASE and once for its ELSE
            // branch, as each question mark takes a value of its own.
            u.addBindValue(post);
            u.addBindValue(post);
            if (!u.exec())
                Refuse(label, QStringLiteral("1"), dberror::sqlExcept(u));
        },
        errorText, errorTag);
    if (r != Ok)
        return r;
    m_log.EndStep(label);
    // The settings follow from the last record; their failures are in the log only.
    UpdSyoriUseFlg(flags);
    // The polls between the settings let a cancel take effect here too; the step has no check in
    // the table of Execute and has to ask for itself.
    if (Advance(kWaitCompany))
        return Cancelled;
    RunKmkTables(flags);
    if (Advance(kWaitCompany))
        return Cancelled;
    UpdKoteiKbnUse(flags);
    if (Advance(kWaitCompany))
        return Cancelled;
    // A company record asks for both ad-hoc closing groups.
    if (records > 0 && (!CnvTkskShmGrp(errorText) || !CnvShirskShmGrp(errorText)))
        return Failed;
    if (Advance(kWaitCompany))
        return Cancelled;
    QString ignored;
    (void)UpdReportHyj(&ignored);
    // The captions go with the sales-only edition (and with a file of no company record).
    if ((records == 0 || flags.edition == 0) && !UpdAffairCaption(&ignored))
        m_log.WriteErrLog(label, QStringLiteral("AffairParam"), ignored);
    if (Advance(kWaitUser))
        return Cancelled;
    // The tax rates come last and decide the result of the step: if they fail, the company update
    // made above is rolled back with them.
    return CnvTax(errorText, errorTag);
}

// Marks the current record for undoing and logs the reason. It does not leave the record function:
// the caller has to return after it, or further writes would follow. The undoing happens in
// ReadFile, in the mode with savepoints.
void TL010Cnv::Refuse(const QString &label, const QString &key, const QString &errorText)
{
    m_undoRecord = true;
    m_log.WriteErrLog(label, key, errorText);
}

// Runs one write in a transaction of its own inside the step, so a failure costs this part and not
// the rest of the record. The write function returns an empty text for success and its error
// otherwise.
bool TL010Cnv::SavePart(const QString &label, const QString &key, const std::function<QString()> &write)
{
    QString error;
    QSqlDatabase db = Db(&error);
    if (db.isValid()) {
        DbTransaction part(db);
        error = part.isActive() ? write() : part.errorText();
        if (error.isEmpty() && part.commit())
            return true;
        // The text is still empty here when the write went well but the commit failed, so the
        // reason is taken from the transaction.
        if (error.isEmpty())
            error = part.errorText();
    }
    m_log.WriteErrLog(label, key, error);
    return false;
}

// Adds the tax rates of the company record that the Tax table lacks. Rates are compared as whole
// millionths, since two doubles for the same rate need not be equal. A rate found in the table is
// counted as converted but not written.
int TL010Cnv::CnvTax(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("税");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid()) {
        *errorTag = QStringLiteral("COMP");
        return Failed;
    }
    // The company's own rates, by rate in millionths (0.08 -> 80000).
    QList<qint64> known;
    int nextCode = 1;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT iTaxRateKbCd, mTaxRate, iTaxGrpCd FROM Tax"))) {
            *errorText = dberror::sqlExcept(q);
            return Failed;
        }
        while (q.next()) {
            // The next code lies above the codes of all groups, while the rates count as known for
            // group 1 alone, the group the insert below uses.
            nextCode = qMax(nextCode, q.value(0).toInt() + 1);
            if (q.value(2).toInt() == 1)
                known << qRound64(q.value(1).toDouble() * 1000000.0);
        }
    }
    // Both flags live outside the record function because it cannot end the reading itself. An
    // entry without an end date sets stop, and later entries, also those of further records, are
    // then passed over.
    bool stop = false;
    bool cancelled = false;
    const int r = ReadFile(
        QStringLiteral("COMPANY.BTI"), kWaitCompany,
        [&](const BtiRecord &rec, const QString &) {
            for (int k = 0; k < 4 && !stop && !cancelled; ++k) {
                // An entry takes 23 bytes: start, end and rate of 4 bytes each and a name of 11.
                // The four begin at 471, 494, 517 and 540 and end right before offset 563, where
                // the closing day is read.
                const int at = 471 + 23 * k;
                const qint32 start = rec.i32(at);
                const qint32 end = rec.i32(at + 4);
                // Percent times 10000 is the same number as the rate in millionths: 8 percent is
                // stored as 80000, and 0.08 from the table times 1000000 is 80000 too. Read as
                // unsigned, a negative value becomes huge and fails the limit of 1000000, which is
                // 100 percent.
                const quint32 rate = quint32(rec.i32(at + 8)); // percent x 10000
                QString name;
                const bool nameOk = rec.text(at + 12, 11, &name);
                if (start == 0 && end == 0 && rate == 0)
                    continue; // an unused entry
                // Set before the checks below, so even a refused entry with this end value closes
                // the list.
                if (end == 99999999)
                    stop = true;
                m_log.CountRecord();
                const QString key = QString::number(k + 1);
                // Going through QDate refuses numbers that are no calendar day, such as 20140231;
                // a start of 0 is refused as well.
                const QDate startDate = QDate::fromString(QString::number(start), QStringLiteral("yyyyMMdd"));
                const QDate endDate = QDate::fromString(QString::number(end), QStringLiteral("yyyyMMdd"));
                // An entry is refused on its own; the record's other entries stay.
                if (!nameOk)
                    m_log.WriteErrLog(label, key, QStringLiteral("0-3-L010E_RECORD_TEXT"));
                else if (!startDate.isValid() || (end != 99999999 && (!endDate.isValid() || end < start))
                    || rate > 1000000)
                    m_log.WriteErrLog(label, key, QStringLiteral("0-0-L010E_VALUE_RANGE"));
                else if (!known.contains(qint64(rate))) {
                    // A rate the company does not have: a class of its own.
                    const bool saved = SavePart(label, key, [&] {
                        QSqlQuery ins(db);
                        ins.prepare(QStringLiteral("INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, "
                                                   "iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay, mTaxRate) "
                                                   "VALUES (?, 1, ?, ?, ?, ?)"));
                        ins.addBindValue(nextCode);
                        ins.addBindValue(name.trimmed());
                        ins.addBindValue(start);
                        // The old files write an open end as 99999999, the Tax table as 0.
                        ins.addBindValue(end == 99999999 ? 0 : end);
                        ins.addBindValue(double(rate) / 1000000.0);
                        return ins.exec() ? QString() : dberror::sqlExcept(ins);
                    });
                    if (saved) {
                        // Code and rate are taken after a successful insert alone. A failed entry
                        // leaves the code free for the next one, and a rate that occurs twice in
                        // the file is inserted once.
                        ++nextCode;
                        known << qint64(rate);
                    }
                }
                if (Advance(kWaitCompany))
                    cancelled = true;
            }
        },
        errorText, errorTag);
    if (r != Ok)
        return r;
    if (cancelled)
        return Cancelled;
    m_log.EndStep(label);
    return Ok;
}

// Sorts an index text by what it can be searched with: 1 for kana, judged by the first character,
// 0 for one to five ASCII letters or digits, -1 for anything else. "AB12" gives 0, "ABC123" gives
// -1 with its six characters. Callers put the text into cSkinKana for 1 and into cSkinKey for 0,
// and otherwise leave both empty.
int TL010Cnv::ChkIKeyKind(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    const QChar c = t.at(0);
    const bool kana = (c >= QChar(0xFF66) && c <= QChar(0xFF9D)) // half-width katakana
        || (c >= QChar(0x30A1) && c <= QChar(0x30FA)) // katakana
        || (c >= QChar(0x3041) && c <= QChar(0x3096)); // hiragana
    if (kana)
        return 1;
    // The length limit comes after the kana test, so a kana index may be longer than five
    // characters.
    if (t.size() > 5)
        return -1;
    for (const QChar ch : t) {
        if (!((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9')))
            return -1;
    }
    return 0;
}

// The first part is filled with zeros to three digits, the second to two if it has exactly two
// characters and to four otherwise: "5" and "12" give "005-12", "103" and "27" give "103-27",
// "103" and "7" give "103-0007". Without a second part there is no hyphen. Text that is not a
// number counts as 0.
QString TL010Cnv::FmtPostNo2(const QString &first, const QString &second)
{
    const int a = first.trimmed().toInt();
    const QString b = second.trimmed();
    if (b.isEmpty())
        return QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2")
        .arg(a, 3, 10, QLatin1Char('0'))
        .arg(b.toInt(), b.size() == 2 ? 2 : 4, 10, QLatin1Char('0'));
}

// Codes 2 to 6 stand for the days 5 to 25 in steps of five, and code 7 for 31. Any other code
// gives 0.
int TL010Cnv::ShmDay(quint16 code)
{
    // clang-format off
    switch (code) {
    case 2: return 5;
    case 3: return 10;
    case 4: return 15;
    case 5: return 20;
    case 6: return 25;
    case 7: return 31;
    default: return 0;
    }
    // clang-format on
}

// With two levels the last digit is the lower section and the rest the upper one, each filled with
// a blank to two places: 123 gives "12 3" and 45 gives " 4 5". The blanks are part of the stored
// code, so a lookup has to build its code here too.
QString TL010Cnv::FmtBmnCd(int levels, int number)
{
    if (levels == 2)
        return QStringLiteral("%1%2").arg(number / 10, 2).arg(number % 10, 2);
    if (levels == 1)
        return QString::number(number);
    return QString();
}

// The last two digits keep their leading zero. Number 205 gives "0205" with two section levels, "
// 205" with one, and "205" without sections.
QString TL010Cnv::FmtTntshCd(int levels, int number)
{
    if (levels == 2)
        return QStringLiteral("%1%2%3")
            .arg(number / 1000)
            .arg((number / 100) % 10)
            .arg(number % 100, 2, 10, QLatin1Char('0'));
    if (levels == 1)
        return QStringLiteral("%1%2").arg(number / 100, 2).arg(number % 100, 2, 10, QLatin1Char('0'));
    return QString::number(number);
}

// Returns 0 when the value cannot be read, which callers treat like a company without sections.
// The failure itself is not reported.
int TL010Cnv::GetBmnKaisouSu()
{
    QString error;
    QSqlDatabase db = Db(&error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT iBmnKaisouSu FROM JshInfo")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

// Gives the highest number in use plus one, or 1 for an empty table. The number is not reserved:
// the row has to be inserted before the next call, or the same number comes out again.
bool TL010Cnv::NextEdpNo(
    QSqlDatabase db, const QString &table, const QString &column, int *no, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT coalesce(max(%1), 0) + 1 FROM %2").arg(column, table)) || !q.next()) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    *no = q.value(0).toInt();
    return true;
}

// Reads all the fields, also those after a bad one, so every target is set. The result is empty
// when all could be decoded and otherwise names the offset of the first bad field, as in
// "0-34-L010E_RECORD_TEXT". The list of targets must be as long as the list of fields and in the
// same order.
QString TL010Cnv::BadTexts(
    const BtiRecord &rec, std::initializer_list<std::pair<int, int>> fields, QList<QString *> out)
{
    int i = 0;
    QString bad;
    for (const auto &f : fields) {
        if (!rec.text(f.first, f.second, out.at(i)) && bad.isEmpty())
            bad = QStringLiteral("0-%1-L010E_RECORD_TEXT").arg(f.first);
        ++i;
    }
    return bad;
}

// Splits an amount into whole units and ten-thousandths: 1234.5678 gives 1234 and 5678. Both parts
// carry the sign, so -1.5 gives -1 and -5000. When it returns false the targets are untouched.
bool TL010Cnv::MoneyParts(double value, qint64 *whole, qint64 *fraction)
{
    // NUMERIC(19,4): fifteen integer digits; the file's doubles carry fifteen
    // significant digits, so four places are exact enough.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return false;
    // Below this limit the count of ten-thousandths stays under 9e15, and a double holds whole
    // numbers exactly up to 2 to the 53rd, about 9.007e15.
    if (std::fabs(value) < 9e11) {
        const qint64 units = std::llround(value * 10000.0);
        *whole = units / 10000;
        *fraction = units % 10000;
        return true;
    }
    // Past that a double holds no exact count of ten-thousandths: the whole
    // part and the fraction apart.
    const double w = std::trunc(value);
    const qint64 f = std::llround((value - w) * 10000.0);
    *whole = qint64(w) + f / 10000;
    *fraction = f % 10000;
    return true;
}

// Gives a whole amount as an integer and any other as a double rounded to four places. False, with
// the target untouched, means that the amount does not fit the column.
bool TL010Cnv::MoneyValue(double value, QVariant *out)
{
    qint64 whole = 0, fraction = 0;
    if (!MoneyParts(value, &whole, &fraction))
        return false;
    // Below 9e11 the parts are joined to one exact whole number and divided once, which gives the
    // double nearest to the four-place amount. For larger amounts that joined number would no
    // longer be exact, so the parts are added instead.
    if (fraction == 0)
        *out = QVariant(qlonglong(whole));
    else if (std::fabs(value) < 9e11)
        *out = QVariant(double(whole * 10000 + fraction) / 10000.0);
    else
        *out = QVariant(double(whole) + double(fraction) / 10000.0);
    return true;
}

// Serves both section files. It neither opens nor closes a log step, since CnvBmn counts the two
// files as one.
int TL010Cnv::CnvSectionFile(const QString &fileName, int levels, QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("部門");
    const QString wait = QStringLiteral("部門情報のコンバート中です。お待ちください.....");
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // The first letter of the name tells the file of the upper level, BSECTION.BTI, from
    // SECTION.BTI.
    const bool upper = fileName.startsWith(QLatin1Char('B'));
    return ReadFile(
        fileName, wait,
        [&](const BtiRecord &rec, const QString &) {
            m_log.CountRecord();
            const qint16 number = rec.i16(0);
            const QString key = QString::number(number);
            QString name, name2, index;
            const QString bad
                = BadTexts(rec, { { 2, 21 }, { 23, 11 }, { 34, 30 } }, { &name, &name2, &index });
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            // With two levels an upper number has two places, and a lower one three, two for its
            // upper section and one for itself. With one level negative numbers alone are refused.
            if (number < 0 || (levels == 2 && number > (upper ? 99 : 999)))
                return Refuse(label, key, QStringLiteral("0-0-L010E_VALUE_RANGE"));
            // An upper section has "00" in the place of the lower one: number 5 gives " 500",
            // while the lower section 51 gives " 5 1".
            const QString code = upper ? QStringLiteral("%1").arg(number, 2) + QStringLiteral("00")
                                       : FmtBmnCd(levels, number);
            const int kind = ChkIKeyKind(index);
            int edp = 0;
            QString error;
            // Asked for again with each record, so the number counts the row inserted just before.
            if (!NextEdpNo(db, QStringLiteral("Bmn"), QStringLiteral("iBmnEDPNo"), &edp, &error))
                return Refuse(label, key, error);
            QSqlQuery ins(db);
            ins.prepare(
                QStringLiteral("INSERT INTO Bmn (iBmnEDPNo, cBmnCd, cBmnNm, cBmnRNm, cSkinKana, cSkinKey) "
                               "VALUES (?, ?, ?, ?, ?, ?)"));
            ins.addBindValue(edp);
            ins.addBindValue(code);
            ins.addBindValue(name);
            ins.addBindValue(name2);
            ins.addBindValue(kind == 1 ? index.trimmed() : QString(QLatin1String("")));
            ins.addBindValue(kind == 0 ? index.trimmed() : QString(QLatin1String("")));
            if (!ins.exec())
                Refuse(label, key, dberror::sqlExcept(ins));
        },
        errorText, errorTag);
}

// The upper file is read for two levels alone, and before the lower one. Any level count other
// than 1 or 2 means that there is nothing to convert, and the step succeeds without opening a
// section file.
int TL010Cnv::CnvBmn(QString *errorText, QString *errorTag)
{
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    if (levels != 1 && levels != 2)
        return Ok;
    if (levels == 2) {
        const int r = CnvSectionFile(QStringLiteral("BSECTION.BTI"), levels, errorText, errorTag);
        if (r != Ok)
            return r;
    }
    const int r = CnvSectionFile(QStringLiteral("SECTION.BTI"), levels, errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(QStringLiteral("部門"));
    return r;
}

// Reads BANK.BTI into memory, then writes from BANKNAME.BTI one branch a record. A bank is written
// together with its first branch that goes through, so a bank without branches does not reach the
// table.
int TL010Cnv::CnvBank(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("銀行");
    const QString wait = QStringLiteral("銀行情報のコンバート中です。お待ちください.....");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    // The whole bank file by code: a branch never takes another bank's record.
    QHash<quint16, BtiRecord> banks;
    int r = ReadFile(
        QStringLiteral("BANK.BTI"), wait,
        [&](const BtiRecord &rec, const QString &) {
            // Of several records with the same code the first one stays.
            if (!banks.contains(rec.u16(0)))
                banks.insert(rec.u16(0), rec);
        },
        errorText, errorTag);
    if (r != Ok)
        return r;
    // Spares the query for a bank already met. An entry is made after the commit, so a bank that
    // was rolled back with its branch is looked up again and not assumed to exist.
    QHash<quint16, int> bankEdp; // banks added or found in this step
    r = ReadFile(
        QStringLiteral("BANKNAME.BTI"), wait,
        [&](const BtiRecord &br, const QString &) {
            m_log.CountRecord();
            const quint16 bankCd = br.u16(0);
            const quint16 shtnCd = br.u16(2);
            const QString key = QString::number(bankCd);
            const auto bank = banks.constFind(bankCd);
            if (bank == banks.cend())
                return Refuse(label, key, QStringLiteral("0-0-L010E_BANK_NOTFOUND"));
            QString bIndex, bName, bName2, sIndex, sName, sName2;
            QString bad = BadTexts(*bank, { { 2, 6 }, { 8, 21 }, { 29, 61 } }, { &bIndex, &bName, &bName2 });
            if (bad.isEmpty())
                bad = BadTexts(br, { { 4, 6 }, { 10, 21 }, { 31, 29 } }, { &sIndex, &sName, &sName2 });
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            QString error;
            // Bank and branch go in together: a return before the commit below leaves neither, so
            // a refused branch cannot leave a new bank behind.
            DbTransaction tx(db);
            if (!tx.isActive())
                return Refuse(label, key, tx.errorText());
            // 0 stands for a bank not met yet; numbers drawn for an empty table start at 1.
            int edp = bankEdp.value(bankCd, 0);
            if (edp == 0) {
                QSqlQuery find(db);
                find.prepare(QStringLiteral("SELECT iBankEDPNo FROM Bank WHERE iBankCd = ?"));
                find.addBindValue(int(bankCd));
                if (!find.exec())
                    return Refuse(label, key, dberror::sqlExcept(find));
                if (find.next()) {
                    edp = find.value(0).toInt();
                } else {
                    if (!NextEdpNo(db, QStringLiteral("Bank"), QStringLiteral("iBankEDPNo"), &edp, &error))
                        return Refuse(label, key, error);
                    // A kana index of the bank: its own index text, or the first five bytes of its second
                    // name.
                    const int kind = ChkIKeyKind(bIndex);
                    // A bank with a letter or digit index can end up with both columns filled: the
                    // index goes to cSkinKey, and the start of the second name to cSkinKana if it
                    // begins with kana.
                    QString kana = kind == 1 ? bIndex.trimmed() : QString(QLatin1String(""));
                    const QString kana2 = cp932::cut(bName2, 5);
                    if (kind == 0 && ChkIKeyKind(kana2) == 1)
                        kana = kana2.trimmed();
                    QSqlQuery ins(db);
                    ins.prepare(
                        QStringLiteral("INSERT INTO Bank (iBankEDPNo, iBankCd, cBankNm, cBankNm2, cSkinKana, "
                                       "cSkinKey) VALUES (?, ?, ?, ?, ?, ?)"));
                    ins.addBindValue(edp);
                    ins.addBindValue(int(bankCd));
                    ins.addBindValue(bName);
                    ins.addBindValue(bName2);
                    ins.addBindValue(kana);
                    ins.addBindValue(kind == 0 ? bIndex.trimmed() : QString(QLatin1String("")));
                    if (!ins.exec())
                        return Refuse(label, key, dberror::sqlExcept(ins));
                }
            }
            int shtnEdp = 0;
            if (!NextEdpNo(
                    db, QStringLiteral("BankShtn"), QStringLiteral("iBankShtnEDPNo"), &shtnEdp, &error))
                return Refuse(label, key, error);
            const int kind = ChkIKeyKind(sIndex);
            QSqlQuery ins(db);
            ins.prepare(
                QStringLiteral("INSERT INTO BankShtn (iBankShtnEDPNo, iBankEDPNo, iBankShtnCd, cBankShtnNm, "
                               "cBankShtnNm2, cSkinKana, cSkinKey) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            ins.addBindValue(shtnEdp);
            ins.addBindValue(edp);
            ins.addBindValue(int(shtnCd));
            ins.addBindValue(sName);
            ins.addBindValue(sName2);
            ins.addBindValue(kind == 1 ? sIndex.trimmed() : QString(QLatin1String("")));
            ins.addBindValue(kind == 0 ? sIndex.trimmed() : QString(QLatin1String("")));
            if (!ins.exec())
                return Refuse(label, key, dberror::sqlExcept(ins));
            if (!tx.commit())
                return Refuse(label, key, tx.errorText());
            // Reached after the commit alone, when the number is sure to belong to a stored row.
            bankEdp.insert(bankCd, edp);
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Converts one of four files that share a record layout into MstKbn, adding or updating by item
// and code. The table gives the item number a file belongs to; COMTYPE.BTI has two, chosen by a
// byte in the record.
int TL010Cnv::CnvMstKbn(const QString &fileName, QString *errorText, QString *errorTag)
{
    struct KbnFile {
        const char *file;
        int itemCode; // 0: by the kind byte (1022 / 1023)
        const char *label;
    };
    // clang-format off
    static const KbnFile kFiles[] = {
        { "COMTYPE.BTI",  0,    "マスター区分(商品区分)" },
        { "CLNTTYPE.BTI", 1056, "マスター区分(顧客区分)" },
        { "LAYTYPE.BTI",  1068, "マスター区分(仕入先区分)" },
        { "PLAN.BTI",     2032, "マスター区分(広告企画区分)" },
    };
    // clang-format on
    const KbnFile *def = nullptr;
    for (const KbnFile &f : kFiles) {
        if (fileName.compare(QLatin1String(f.file), Qt::CaseInsensitive) == 0)
            def = &f;
    }
    if (!def) {
        *errorText = QStringLiteral("%1: 未知のファイルです。").arg(fileName);
        *errorTag = fileName;
        return Failed;
    }
    const QString label = QString::fromUtf8(def->label);
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    const int r = ReadFile(
        fileName, QStringLiteral("摘要文情報のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            // The kind byte moves the other fields on by one. Without it the name lies at 2 and
            // the index at 17 with 31 bytes; with it they lie at 3 and 18, and the index has 30
            // bytes. Both layouts end at byte 48.
            const int at = def->itemCode == 0 ? 1 : 0; // the kind byte comes first
            int item = def->itemCode;
            if (item == 0) {
                const quint8 kind = rec.u8(0);
                if (kind != 1 && kind != 2)
                    return; // neither sent nor counted
                item = kind == 1 ? 1022 : 1023;
            }
            m_log.CountRecord();
            const quint16 code = rec.u16(at);
            // The log key joins item and code, as in "1022:5", because the same code may occur
            // under several items.
            const QString key = QStringLiteral("%1:%2").arg(item).arg(code);
            QString name, index;
            const QString bad = BadTexts(rec, { { at + 2, 15 }, { at + 17, 31 - at } }, { &name, &index });
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            if (code > 9999)
                return Refuse(label, key, QStringLiteral("0-1-L010E_VALUE_RANGE"));
            const int kind = ChkIKeyKind(index);
            const QString kana = kind == 1 ? index.trimmed() : QString(QLatin1String(""));
            const QString ikey = kind == 0 ? index.trimmed() : QString(QLatin1String(""));
            QSqlQuery find(db);
            find.prepare(
                QStringLiteral("SELECT iMstKbnEDPNo FROM MstKbn WHERE iKmkCd = ? AND cInitMstKbnCd = ?"));
            find.addBindValue(item);
            find.addBindValue(QString::number(code));
            if (!find.exec())
                return Refuse(label, key, dberror::sqlExcept(find));
            QSqlQuery save(db);
            // An entry is recognised by its initial code, cInitMstKbnCd. An update changes the
            // name and the index columns and leaves cMstKbnCd alone; a new row gets the code in
            // both columns.
            if (find.next()) {
                save.prepare(QStringLiteral(
                    "UPDATE MstKbn SET cMstKbnNm = ?, cSkinKana = ?, cSkinKey = ? WHERE iMstKbnEDPNo = ?"));
                save.addBindValue(name);
                save.addBindValue(kana);
                save.addBindValue(ikey);
                save.addBindValue(find.value(0).toInt());
            } else {
                int edp = 0;
                QString error;
                if (!NextEdpNo(db, QStringLiteral("MstKbn"), QStringLiteral("iMstKbnEDPNo"), &edp, &error))
                    return Refuse(label, key, error);
                save.prepare(
                    QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cInitMstKbnCd, "
                                   "cMstKbnNm, cSkinKana, cSkinKey) VALUES (?, ?, ?, ?, ?, ?, ?)"));
                save.addBindValue(edp);
                save.addBindValue(item);
                save.addBindValue(QString::number(code));
                save.addBindValue(QString::number(code));
                save.addBindValue(name);
                save.addBindValue(kana);
                save.addBindValue(ikey);
            }
            // The result is no longer needed once its number is bound, and it is closed before the
            // write to the same table.
            find.finish();
            if (!save.exec())
                Refuse(label, key, dberror::sqlExcept(save));
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Each file opens and closes a log step of its own. The first one that fails or is cancelled ends
// the loop, and RunStep then drops the files before it as well, since they share a transaction.
int TL010Cnv::StepMstKbn(QString *errorText, QString *errorTag)
{
    for (const char *file : { "COMTYPE.BTI", "CLNTTYPE.BTI", "LAYTYPE.BTI", "PLAN.BTI" }) {
        const int r = CnvMstKbn(QString::fromLatin1(file), errorText, errorTag);
        if (r != Ok)
            return r;
    }
    return Ok;
}

// Converts the persons in charge and ties each to a section. The sections have to be in the Bmn
// table by then, which the order of the steps in Execute provides.
int TL010Cnv::CnvTntsh(QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("担当者");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    const int r = ReadFile(
        QStringLiteral("CHARGE.BTI"), QStringLiteral("担当者情報のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            m_log.CountRecord();
            const qint16 number = rec.i16(0);
            const QString key = QString::number(number);
            QString name, index;
            const QString bad = BadTexts(rec, { { 2, 15 }, { 17, 247 } }, { &name, &index });
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            // The code has four digits, two for the section and two for the person, so 9999 is the
            // highest number.
            if (number < 0 || number > 9999)
                return Refuse(label, key, QStringLiteral("0-0-L010E_VALUE_RANGE"));
            const QString code = FmtTntshCd(levels, number);
            int bmnEdp = 0;
            if (levels == 1 || levels == 2) {
                QSqlQuery bmn(db);
                bmn.prepare(QStringLiteral("SELECT iBmnEDPNo FROM Bmn WHERE cBmnCd = ?"));
                // The section is the number without its last two digits, in the form
                // CnvSectionFile stored it: 1234 leads to 12, which is " 1 2" with two levels and
                // "12" with one. The trim drops the blank that FmtTntshCd puts before small
                // numbers.
                bmn.addBindValue(FmtBmnCd(levels, code.trimmed().toInt() / 100));
                if (!bmn.exec())
                    return Refuse(label, key, dberror::sqlExcept(bmn));
                // A section that is not found does not refuse the record; the person is written
                // with section number 0.
                if (bmn.next())
                    bmnEdp = bmn.value(0).toInt();
            }
            int edp = 0;
            QString error;
            if (!NextEdpNo(db, QStringLiteral("Tntsh"), QStringLiteral("iJshTntshEDPNo"), &edp, &error))
                return Refuse(label, key, error);
            const int kind = ChkIKeyKind(index);
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO Tntsh (iJshTntshEDPNo, cJshTntshCd, cTntshNm, cSkinKana, "
                                       "cSkinKey, iBmnEDPNo) VALUES (?, ?, ?, ?, ?, ?)"));
            ins.addBindValue(edp);
            ins.addBindValue(code);
            ins.addBindValue(name);
            ins.addBindValue(kind == 1 ? index.trimmed() : QString(QLatin1String("")));
            ins.addBindValue(kind == 0 ? index.trimmed() : QString(QLatin1String("")));
            ins.addBindValue(bmnEdp);
            if (!ins.exec())
                Refuse(label, key, dberror::sqlExcept(ins));
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

// Converts the standard texts into Tky, where item and code together identify a row. The table
// translates the category numbers of the old file into item numbers; running it on a table that
// already holds a row updates that row.
int TL010Cnv::CnvTky(QString *errorText, QString *errorTag)
{
    // clang-format off
    static const struct { qint32 category; int item; } kItems[] = {
        { 101, 1045 },  { 102, 13041 }, { 103, 13042 }, { 104, 13043 }, { 105, 13044 }, { 106, 13045 },
        { 107, 13046 }, { 108, 13047 }, { 109, 13048 }, { 110, 13049 }, { 111, 13050 },
        { 201, 18016 }, { 202, 18007 }, { 203, 18017 }, { 204, 18064 }, { 205, 18003 },
        { 301, 20013 }, { 302, 20071 }, { 401, 21005 }, { 601, 24009 }, { 602, 24055 },
        { 701, 25008 }, { 801, 26007 }, { 802, 26049 },
    };
    // clang-format on
    const QString label = QStringLiteral("摘要");
    m_log.BeginStep();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    const int r = ReadFile(
        QStringLiteral("OUTLINE.BTI"), QStringLiteral("摘要文情報のコンバート中です。お待ちください....."),
        [&](const BtiRecord &rec, const QString &) {
            const qint32 category = rec.i32(0);
            int item = 0;
            // Categories occur once in the table, so the loop needs no early end; an unlisted one
            // leaves item at 0.
            for (const auto &m : kItems) {
                if (m.category == category)
                    item = m.item;
            }
            if (item == 0)
                return; // another category: neither sent nor counted
            m_log.CountRecord();
            const quint16 code = rec.u16(4);
            const QString key = QStringLiteral("%1:%2").arg(item).arg(code);
            QString text, index;
            const QString bad = BadTexts(rec, { { 6, 31 }, { 37, 27 } }, { &text, &index });
            if (!bad.isEmpty())
                return Refuse(label, key, bad);
            const int kind = ChkIKeyKind(index);
            const QString kana = kind == 1 ? index.trimmed() : QString(QLatin1String(""));
            const QString ikey = kind == 0 ? index.trimmed() : QString(QLatin1String(""));
            QSqlQuery find(db);
            find.prepare(QStringLiteral("SELECT count(*) FROM Tky WHERE iKmkCd = ? AND iTkyCd = ?"));
            find.addBindValue(item);
            find.addBindValue(int(code));
            if (!find.exec() || !find.next())
                return Refuse(label, key, dberror::sqlExcept(find));
            const bool exists = find.value(0).toInt() > 0;
            find.finish();
            QSqlQuery save(db);
            // Both statements take their five values in the same order, item and code last, so one
            // series of binds serves the two. Changing the order in one of them means changing it
            // in the other.
            save.prepare(exists
                    ? QStringLiteral("UPDATE Tky SET cTky = ?, cSkinKana = ?, cSkinKey = ? "
                                     "WHERE iKmkCd = ? AND iTkyCd = ?")
                    : QStringLiteral("INSERT INTO Tky (cTky, cSkinKana, cSkinKey, iKmkCd, iTkyCd) "
                                     "VALUES (?, ?, ?, ?, ?)"));
            save.addBindValue(text);
            save.addBindValue(kana);
            save.addBindValue(ikey);
            save.addBindValue(item);
            save.addBindValue(int(code));
            if (!save.exec())
                Refuse(label, key, dberror::sqlExcept(save));
        },
        errorText, errorTag);
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepTntsh(QString *errorText, QString *errorTag)
{
    return CnvTntsh(errorText, errorTag);
}

int TL010Cnv::StepTky(QString *errorText, QString *errorTag)
{
    return CnvTky(errorText, errorTag);
}

int TL010Cnv::StepBmn(QString *errorText, QString *errorTag)
{
    return CnvBmn(errorText, errorTag);
}

int TL010Cnv::StepBank(QString *errorText, QString *errorTag)
{
    return CnvBank(errorText, errorTag);
}

// Runs one step as a unit: either all of it is committed or nothing of it stays. Ok also comes
// back for a step that the edition leaves out.
int TL010Cnv::RunStep(const StepDef &step, QString *errorText, QString *errorTag)
{
    if (!step.allEditions && m_context.edition == 2)
        return Ok;
    // Taken before the loop, so each repetition starts from the state before the first try.
    const StepState before = SaveState();
    for (;;) {
        if (step.waitText && m_progress)
            m_progress->DispMessage(QString::fromUtf8(step.waitText));
        int r = Failed;
        {
            // One transaction per step: a step is written whole or not at all,
            // and the records do not each wait for the disk.
            QSqlDatabase db = Db(errorText);
            if (!db.isValid())
                return Failed;
            DbTransaction tx(db);
            if (!tx.isActive()) {
                *errorText = tx.errorText();
                return Failed;
            }
            m_inStep = true;
            // Clears the flag on every way out of the block, also when the commit fails. Left set,
            // it would make later calls of Advance stop without asking the user.
            const auto leave = qScopeGuard([this] { m_inStep = false; });
            // On a result other than Ok no commit follows, and the transaction ends with the
            // block.
            r = (this->*step.run)(errorText, errorTag);
            if (r == Ok && !tx.commit()) {
                *errorText = tx.errorText();
                return Failed;
            }
        }
        // A cancel request inside the step stopped it and rolled it back: the
        // question comes now, and a No runs the step again from its start.
        if (r == Cancelled && m_cancelRequested) {
            // The block above has ended, so no transaction is open while the user thinks about the
            // answer.
            if (AskCancel())
                return Cancelled;
            // After a No the database is back at the start of the step, and this brings the log
            // and the counters to the same point.
            RestoreState(before);
            continue;
        }
        if (r != Ok)
            return r;
        break;
    }
    // The step is committed by now and m_inStep is false, so Advance asks directly. A Yes ends the
    // run but keeps this step.
    if (step.check && Advance(kWaitUser))
        return Cancelled;
    return Ok;
}

// Runs the steps in table order and stops at the first that does not return Ok. The summaries are
// filled after a complete run alone; a run that was cancelled or failed leaves them empty, with
// the steps committed before it in the database.
int TL010Cnv::Execute(const QString &workFolder, QString *convertedSummary, QString *errorSummary,
    QString *errorText, QString *errorTag)
{
    // ReadFile looks for the record files in this folder, so it is set before any step runs.
    m_workFolder = workFolder;
    m_progressCounter = 0;
    QString noConnection; // a step says so itself
    // Lives until the function returns, so the old settings come back after a failed or cancelled
    // run too. Without a connection it does nothing, and the first step reports the error.
    const ConvSessionSettings settings(Db(&noConnection));
    convertedSummary->clear();
    errorSummary->clear();
    errorText->clear();
    errorTag->clear();
    // clang-format off
    static const StepDef steps[] = {
        { "郵便番号情報のコンバート中です。お待ちください.....", &TL010Cnv::StepPostNo, true, true },
        { "自社情報のコンバート中です。お待ちください.....", &TL010Cnv::StepCompany, false, true },
        { "部門情報のコンバート中です。お待ちください.....", &TL010Cnv::StepBmn,     true,  true },
        { "銀行情報のコンバート中です。お待ちください.....", &TL010Cnv::StepBank,    true,  true },
        { nullptr,                                         &TL010Cnv::StepKmk,     true,  true },
        { "担当者情報のコンバート中です。お待ちください.....", &TL010Cnv::StepTntsh, true, true },
        { "摘要文情報のコンバート中です。お待ちください.....", &TL010Cnv::StepTky,   true, true },
        { nullptr,                                         &TL010Cnv::StepMstKbn,  false, true },
        { "商品情報のコンバート中です。お待ちください.....", &TL010Cnv::StepShhn,    true,  true },
        { "得意先情報のコンバート中です。お待ちください.....", &TL010Cnv::StepTksk,  true,  true },
        { "仕入先情報のコンバート中です。お待ちください.....", &TL010Cnv::StepShirsk, true, false },
        { "発送先情報のコンバート中です。お待ちください.....", &TL010Cnv::StepHsssk, true,  true },
        { nullptr,                                         &TL010Cnv::StepPrices,  true,  true },
        { "見積伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepMtsmr,  true,  true },
        { "売上伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepUrgDnpy, true, true },
        { nullptr,                                         &TL010Cnv::StepJchDnpy, true,  true },
        { "入金伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepNyknDnpy, true, true },
        { "おきまり伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepOkmrDnpy, true, true },
        { "仕入伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepShirDnpy, true, false },
        { "支払伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepShharDnpy, true, false },
        { "在庫振替伝票のコンバート中です。お待ちください.....", &TL010Cnv::StepZaikoFrkDnpy, true, false },
        { nullptr,                                         &TL010Cnv::StepSkySmkr, false, true },
        { nullptr,                                         &TL010Cnv::StepShharShmkr, false, false },
    };
    // clang-format on
    for (const StepDef &step : steps) {
        // The order matters: the sections come before the persons in charge, who look their
        // section up in the table.
        const int r = RunStep(step, errorText, errorTag);
        if (r != Ok)
            return r;
    }
    *convertedSummary = m_log.ConvertedSummary();
    *errorSummary = m_log.ErrorSummary();
    return Ok;
}
