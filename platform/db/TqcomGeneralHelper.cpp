/*
 * Brings the three public forms of the call down to one private routine, which copies the entries
 * that travel, passes them to the owned server object and writes the returned entries and the
 * error text back to the caller. A null list, a null error pointer and a missing server are dealt
 * with in that routine, so the overloads only adapt their arguments.
 */
#include "platform/db/TqcomGeneralHelper.h"

TqcomGeneralHelper::TqcomGeneralHelper()
    : m_general(std::make_unique<TqcomGeneral>())
{
}

TqcomGeneralHelper::TqcomGeneralHelper(TqcomGeneral *general)
    : m_general(general)
{
}

TqcomGeneralHelper::~TqcomGeneralHelper() = default;

long TqcomGeneralHelper::DoProcAlter(
    const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData, long nDataCount, QString *sError)
{
    return call(sTable, nCtrl, nSubCtrl, sData, nDataCount, sError, nullptr);
}

long TqcomGeneralHelper::DoProcAlter(
    const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData, long nDataCount, QString &sError)
{
    return call(sTable, nCtrl, nSubCtrl, sData, nDataCount, &sError, nullptr);
}

long TqcomGeneralHelper::DoProcAlter(const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData,
    long nDataCount, const QVariantList &bindValues, QString &sError)
{
    return call(sTable, nCtrl, nSubCtrl, sData, nDataCount, &sError, &bindValues);
}

long TqcomGeneralHelper::call(const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData,
    long nDataCount, QString *sError, const QVariantList *bindValues)
{
    QString error = sError ? *sError : QString();
    if (!m_general) {
        error = QStringLiteral("[INTERNAL]汎用サーバーがありません");
        if (sError)
            *sError = error;
        return -1;
    }
    // Only the first min(nDataCount, Count) entries travel.
    const long count = sData ? qMax(0L, qMin(nDataCount, long(sData->size()))) : 0;
    // For a list of 5, an nDataCount of 3 sends entries 0 to 2, one of 8 is cut to 5 and a
    // negative one becomes 0. A null list travels as an empty one.
    QStringList array = !sData ? QStringList() : count == sData->size() ? *sData : sData->mid(0, count);
    const long result = m_general->DoProcAlter(sTable, nCtrl, nSubCtrl, array, count, error, bindValues);
    // The returned array may be shorter: it replaces only the entries it holds.
    if (sData) {
        const long back = qMin(count, long(array.size()));
        // When 2 of 5 entries come back, 0 and 1 are overwritten and 2 to 4 stay as they were.
        if (back == sData->size()) {
            *sData = std::move(array);
        } else {
            for (long i = 0; i < back; ++i)
                (*sData)[i] = array.at(i);
        }
    }
    if (sError)
        *sError = error;
    return result;
}
