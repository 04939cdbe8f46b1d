#pragma once
// The forms of the functions "print" to one PDF file, as when that is chosen
// in their printer settings. Answers the number of forms set.

#include "platform/print/TPrtHelper.h"

#include <QStringList>

namespace fdktest
{

inline int PrintFormsToFile(const QStringList &functions, const QString &file)
{
    TPrtHelper h;
    int forms = 0;
    for (const QString &function : functions) {
        QList<tagStREPORTINFO> list;
        long count = 0;
        h.GetReportsInfoList(function, count, list, -1, 0);
        for (const tagStREPORTINFO &r : list) {
            h.SetPrintFileForForm(r.lYoshikiNo, file);
            ++forms;
        }
    }
    return forms;
}

} // namespace fdktest
