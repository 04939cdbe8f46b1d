#include "platform/managers/TOPLogger.h"

#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/text/Cp932.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <memory>

namespace
{

QMutex g_mutex;
std::unique_ptr<TOPLogger> g_instance;

const QString kStart = QStringLiteral("0010");

// A null text would be bound as NULL; the columns hold '' for "none".
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
const QString kEnd = QStringLiteral("0011");

} // namespace

TOPLogger *TOPLogger::Instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_instance)
        g_instance.reset(new TOPLogger);
    return g_instance.get();
}

void TOPLogger::Release()
{
    QMutexLocker lock(&g_mutex);
    g_instance.reset();
}

bool TOPLogger::Collection_Start(const QString &code)
{
    return write(code, kStart, 0, QStringLiteral("開始"), QString(), QString(), 0);
}

bool TOPLogger::Collection_End(const QString &code)
{
    return write(code, kEnd, 0, QStringLiteral("終了"), QString(), QString(), 0);
}

bool TOPLogger::Collection_Print(
    int kind, const QString &code, const QString &text1, int jobNo, const QString &text2)
{
    const QString action = kind == kPdf ? QStringLiteral("PDF出力") : QStringLiteral("印刷");
    return write(code, QString(), kind, action, text1, text2, jobNo);
}

bool TOPLogger::Collection(int kind, const QString &code, const QString &text, const QString &action)
{
    return write(code, QString(), kind, action, text, QString(), 0);
}

bool TOPLogger::write(const QString &code, const QString &opeCd, int kind, const QString &action,
    const QString &text1, const QString &text2, int jobNo)
{
    m_error.clear();
    TDbRegistry &registry = TDbRegistry::instance();
    QSqlDatabase db = registry.current(&m_error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO OpeLog (dOpeDay, iUserCd, cSyoriCd, cOpeCd, iOpeKb, cOpeNm, cOpeText1,"
                       " cOpeText2, iOpeNo, cTmnlNm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(dbvalue::storedDateTime(QDateTime::currentDateTime()));
    q.addBindValue(int(registry.login().userCode));
    q.addBindValue(notNull(cp932::cut(code.trimmed(), 30)));
    q.addBindValue(notNull(opeCd));
    q.addBindValue(kind);
    q.addBindValue(notNull(cp932::cut(action, 40)));
    q.addBindValue(notNull(cp932::cut(text1, 255)));
    q.addBindValue(notNull(cp932::cut(text2, 255)));
    q.addBindValue(jobNo);
    q.addBindValue(cp932::cut(QSysInfo::machineHostName(), 64));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        m_error = QStringLiteral("[SQLEXCEPT]") + (e.databaseText().isEmpty() ? e.text() : e.databaseText());
        return false;
    }
    return true;
}
