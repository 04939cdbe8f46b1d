// The slip look-ups of TDBCommon: decimals, work codes of the fixed
// classifications, formatted codes and the next slip number.

#include "platform/managers/TDBCommon.h"

#include "platform/db/DbError.h"

#include "platform/managers/SlipCodes.h"
#include "platform/db/TDbRegistry.h"
#include "platform/msg/TMsgCatalogue.h"
#include "platform/text/CCheck.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// The query starts from Kmk, so an item missing there gives 0 even if UserKmk has a row for it.
int TDBCommon::GetDecKetaSu(long item, qint16 user)
{
    m_error.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&m_error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    // The user's own decimals first, then the item master's.
    q.prepare(QStringLiteral("SELECT coalesce((SELECT u.iDecKetaSu FROM UserKmk u WHERE u.iUserCd = ? AND"
                             " u.iKmkCd = k.iKmkCd), k.iDecKetaSu) FROM Kmk k WHERE k.iKmkCd = ?"));
    q.addBindValue(int(user));
    q.addBindValue(qlonglong(item));
    if (!q.exec()) {
        m_error = dberror::sqlExcept(q);
        return 0;
    }
    // Values outside the range are pulled in: 7 becomes 4, -1 becomes 0. NULL in both tables also
    // gives 0.
    return q.next() ? qBound(0, q.value(0).toInt(), 4) : 0;
}

qint16 TDBCommon::GetSgyCd(long item, long value)
{
    m_error.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&m_error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iSgyCd FROM KoteiKbn WHERE iKmkCd = ? AND iKoteiKbnCd = ?"));
    q.addBindValue(qlonglong(item));
    q.addBindValue(qlonglong(value));
    if (!q.exec()) {
        m_error = dberror::sqlExcept(q);
        return 0;
    }
    // 0 is also the answer after a failed read; lastError then holds the reason.
    return q.next() ? qint16(q.value(0).toInt()) : 0;
}

// The reverse of GetSgyCd. Several classes may share a work code, so the order decides: with value
// 1 at use flag 0 and values 3 and 5 at flag 1, the answer is 3. An unused class is returned when
// no used one exists.
qint16 TDBCommon::GetKoteiKbnCd(long item, long work)
{
    m_error.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&m_error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = ? AND iSgyCd = ? ORDER BY "
                             "iUseFlg DESC, iKoteiKbnCd LIMIT 1"));
    q.addBindValue(qlonglong(item));
    q.addBindValue(qlonglong(work));
    if (!q.exec()) {
        m_error = dberror::sqlExcept(q);
        return 0;
    }
    return q.next() ? qint16(q.value(0).toInt()) : 0;
}

bool TDBCommon::GetFormatedCd(int kind, const QString &code, QString &formatted)
{
    return slipcode::format(kind, code, &formatted);
}

short TDBCommon::ChkKoteiKbn(long item, const QString &value, QString &work, QString &name, QString &message)
{
    // Cleared first, so each return of 0 leaves the three texts empty.
    work.clear();
    name.clear();
    message.clear();
    m_error.clear();
    bool ok = false;
    // Text that is not a whole number, such as "12a" or blanks, is no class and is answered
    // without a query; lastError stays empty.
    const int v = value.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    QSqlDatabase db = TDbRegistry::instance().current(&m_error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT iSgyCd, cKoteiKbnNm, cKoteiKbnRNm FROM KoteiKbn WHERE iKmkCd = ? AND iKoteiKbnCd = ?"));
    q.addBindValue(qlonglong(item));
    q.addBindValue(v);
    if (!q.exec()) {
        m_error = dberror::sqlExcept(q);
        return 0;
    }
    if (!q.next())
        return 0;
    work = q.value(0).toString();
    name = q.value(1).toString();
    message = q.value(2).toString();
    return 1;
}

bool TDBCommon::IsEmptyVal(const QString &value, int flag)
{
    if (CCheck::CheckSpace(value))
        return true;
    if (flag == 0)
        return false;
    // A number item: zero counts as not given.
    bool ok = false;
    // "0", "0.00" and " 0 " count as empty. Text that does not parse as a number, such as "abc" or
    // "1,000", counts as given.
    const double d = value.trimmed().toDouble(&ok);
    return ok && d == 0.0;
}

bool TDBCommon::IsError(const QString &errorText)
{
    return HasErrorEntry(errorText);
}

bool TDBCommon::GetNewCode(int kind, QString &code, const QStringList &settings)
{
    // True with an empty code is a valid outcome when numbers are typed by hand, so callers must
    // look at the code as well as the result.
    code.clear();
    m_error.clear();
    // Checked before the settings, so an unknown kind fails even for a user who types the numbers.
    const slipcode::Counter *counter = slipcode::counterOf(kind);
    if (!counter) {
        m_error = QStringLiteral("[INTERNAL]GETNEWCODE");
        return false;
    }
    // Setting 0 of the numbering settings: "0" = numbers are typed, none is offered.
    if (!settings.isEmpty() && settings.first().trimmed() == QLatin1StringView("0"))
        return true;
    QSqlDatabase db = TDbRegistry::instance().current(&m_error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    // Stays false when JshInfo has no row or cannot be read; that failure is not reported, and the
    // number is still looked up.
    bool allowReuse = false;
    if (q.exec(QStringLiteral("SELECT iDnpyNoSaiShyKb FROM JshInfo")) && q.next())
        allowReuse = q.value(0).toInt() == 1;
    // Ends the active result before the same connection is handed to peekNumber.
    q.finish();
    return slipcode::peekNumber(db, *counter, allowReuse, &code, &m_error);
}
