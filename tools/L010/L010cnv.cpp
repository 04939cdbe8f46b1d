#include "tools/L010/L010cnv.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

const QString kWaitUser = QStringLiteral("利用者情報のコンバート中です。お待ちください.....");
const QString kWaitCompany = QStringLiteral("自社情報のコンバート中です。お待ちください.....");

} // namespace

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

bool TL010Cnv::Advance(const QString &waitText)
{
    if (m_progressCounter > 99)
        m_progressCounter = 0;
    ++m_progressCounter;
    if (!m_progress)
        return false;
    m_progress->DispScale(m_progressCounter);
    return m_progress->CheckCancel(waitText);
}

int TL010Cnv::ReadFile(const QString &fileName, const QString &waitText, const RecordFn &fn,
    QString *errorText, QString *errorTag)
{
    const l010::BtiKind *kind = l010::findKind(fileName);
    BtiFile file;
    if (!kind || !file.open(m_workFolder, *kind, errorText)) {
        *errorTag = kind ? QString::fromLatin1(kind->tag) : fileName;
        if (!kind)
            *errorText = QStringLiteral("%1: 未知のファイルです。").arg(fileName);
        return Failed;
    }
    BtiRecord record;
    QString readError;
    while (file.next(&record, &readError)) {
        fn(record, file.where());
        if (Advance(waitText))
            return Cancelled;
    }
    if (!readError.isEmpty()) {
        *errorTag = file.tag();
        *errorText = readError;
        return Failed;
    }
    return Ok;
}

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
    if (q.value(0).toInt() > 0)
        return true;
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

int TL010Cnv::StepCompany(QString *errorText, QString *errorTag)
{
    m_log.BeginStep();
    const int r = ReadFile(
        QStringLiteral("COMPANY.BTI"), kWaitCompany,
        [this](const BtiRecord &, const QString &) { m_log.CountRecord(); }, errorText, errorTag);
    if (r != Ok)
        return r;
    // Every converted company record asks for both ad-hoc groups: added once, after the last record.
    if (!CnvTkskShmGrp(errorText) || !CnvShirskShmGrp(errorText))
        return Failed;
    if (Advance(kWaitUser))
        return Cancelled;
    return CnvTax(errorText, errorTag);
}

void TL010Cnv::Refuse(const QString &label, const QString &key, const QString &errorText)
{
    m_log.WriteErrLog(label, key, errorText);
}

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
            nextCode = qMax(nextCode, q.value(0).toInt() + 1);
            if (q.value(2).toInt() == 1)
                known << qRound64(q.value(1).toDouble() * 1000000.0);
        }
    }
    bool stop = false;
    bool cancelled = false;
    const int r = ReadFile(
        QStringLiteral("COMPANY.BTI"), kWaitCompany,
        [&](const BtiRecord &rec, const QString &) {
            for (int k = 0; k < 4 && !stop && !cancelled; ++k) {
                const int at = 471 + 23 * k;
                const qint32 start = rec.i32(at);
                const qint32 end = rec.i32(at + 4);
                const quint32 rate = quint32(rec.i32(at + 8)); // percent x 10000
                QString name;
                const bool nameOk = rec.text(at + 12, 11, &name);
                if (start == 0 && end == 0 && rate == 0)
                    continue; // an unused entry
                if (end == 99999999)
                    stop = true;
                m_log.CountRecord();
                const QString key = QString::number(k + 1);
                const QDate startDate = QDate::fromString(QString::number(start), QStringLiteral("yyyyMMdd"));
                const QDate endDate = QDate::fromString(QString::number(end), QStringLiteral("yyyyMMdd"));
                if (!nameOk)
                    Refuse(label, key, QStringLiteral("0-3-L010E_RECORD_TEXT"));
                else if (!startDate.isValid() || (end != 99999999 && (!endDate.isValid() || end < start))
                    || rate > 1000000)
                    Refuse(label, key, QStringLiteral("0-0-L010E_VALUE_RANGE"));
                else if (!known.contains(qint64(rate))) {
                    // A rate the company does not have: a class of its own.
                    QSqlQuery ins(db);
                    ins.prepare(QStringLiteral("INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, "
                                               "iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay, mTaxRate) "
                                               "VALUES (?, 1, ?, ?, ?, ?)"));
                    ins.addBindValue(nextCode);
                    ins.addBindValue(name.trimmed());
                    ins.addBindValue(start);
                    ins.addBindValue(end == 99999999 ? 0 : end);
                    ins.addBindValue(double(rate) / 1000000.0);
                    if (ins.exec()) {
                        ++nextCode;
                        known << qint64(rate);
                    } else {
                        Refuse(label, key, dberror::sqlExcept(ins));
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

int TL010Cnv::RunStep(const StepDef &step, QString *errorText, QString *errorTag)
{
    if (!step.allEditions && m_context.edition == 2)
        return Ok;
    if (step.waitText && m_progress)
        m_progress->DispMessage(QString::fromUtf8(step.waitText));
    const int r = (this->*step.run)(errorText, errorTag);
    if (r != Ok)
        return r;
    if (step.check && Advance(kWaitUser))
        return Cancelled;
    return Ok;
}

int TL010Cnv::Execute(const QString &workFolder, QString *convertedSummary, QString *errorSummary,
    QString *errorText, QString *errorTag)
{
    m_workFolder = workFolder;
    m_progressCounter = 0;
    convertedSummary->clear();
    errorSummary->clear();
    errorText->clear();
    errorTag->clear();
    // clang-format off
    static const StepDef steps[] = {
        { "自社情報のコンバート中です。お待ちください.....", &TL010Cnv::StepCompany, false, true },
    };
    // clang-format on
    for (const StepDef &step : steps) {
        const int r = RunStep(step, errorText, errorTag);
        if (r != Ok)
            return r;
    }
    *convertedSummary = m_log.ConvertedSummary();
    *errorSummary = m_log.ErrorSummary();
    return Ok;
}
