#include "tools/L010/L010cnv.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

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
        m_log.CountRecord();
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
        QStringLiteral("COMPANY.BTI"), kWaitCompany, [](const BtiRecord &, const QString &) {}, errorText,
        errorTag);
    if (r != Ok)
        return r;
    // Every converted company record asks for both ad-hoc groups: added once, after the last record.
    if (!CnvTkskShmGrp(errorText) || !CnvShirskShmGrp(errorText))
        return Failed;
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
        { "自社情報のコンバート中です。お待ちください.....", &TL010Cnv::StepCompany, true, true },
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
