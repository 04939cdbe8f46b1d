#include "daily/Dpackmain.h"

#include <QString>
#include <QWidget>

QWidget *StartFunctionDailyMenuD(QString &code, QString &caption)
{
    Q_UNUSED(code);
    Q_UNUSED(caption);
    return nullptr;
}
