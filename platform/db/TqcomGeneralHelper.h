#pragma once
// The callers' access to the general row server (TqcomGeneral).
//
// DoProcAlter carries a list of texts to the server and back: only the first
// min(nDataCount, list size) entries are sent, and only as many entries as
// the server returns (at most that count) are replaced; later entries keep
// their texts. The error text is passed in and replaced by the server's.
// The helper owns its server object; deleting the helper deletes both.

#include "platform/db/TqcomGeneral.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TqcomGeneralHelper
{
public:
    // A new server on the current login's database.
    TqcomGeneralHelper();
    // Takes the server over.
    explicit TqcomGeneralHelper(TqcomGeneral *general);
    ~TqcomGeneralHelper();

    TqcomGeneralHelper(const TqcomGeneralHelper &) = delete;
    TqcomGeneralHelper &operator=(const TqcomGeneralHelper &) = delete;

    // sError may be null (the server's text is then dropped).
    long DoProcAlter(const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData, long nDataCount,
        QString *sError);
    long DoProcAlter(const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData, long nDataCount,
        QString &sError);
    // With values bound to '?' placeholders (step 0: the conditions'; other
    // steps: the FROM text's). The form to use in new code.
    long DoProcAlter(const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData, long nDataCount,
        const QVariantList &bindValues, QString &sError);

    TqcomGeneral *general() const { return m_general.get(); }

private:
    long call(const QString &sTable, long nCtrl, long nSubCtrl, QStringList *sData, long nDataCount,
        QString *sError, const QVariantList *bindValues);

    std::unique_ptr<TqcomGeneral> m_general;
};
