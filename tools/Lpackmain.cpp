#include "tools/Lpackmain.h"

#include <QString>
#include <QWidget>

QWidget *StartFunctionToolMenu(QString &code, QString &caption)
{
    Q_UNUSED(code);
    Q_UNUSED(caption);
    return nullptr;
}
