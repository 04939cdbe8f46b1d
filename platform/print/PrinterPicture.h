#pragma once
// The printer picture of the print dialogs: the panel that holds it becomes a
// 40 x 40 frame without bevels and is disabled; the picture sits at its top
// left, 38 x 38. The picture is "bmp/Printer.ico" of the install folder when
// that loads, else the one built into the program.

#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace printerpicture
{

// The picture from `installFolder` (empty: the running edition's install folder).
QPixmap Load(const QString &installFolder = QString());

// Shapes the panel and puts the picture in it; the picture's label is a child
// of the panel. Null when there is no panel.
QLabel *Attach(QWidget *panel, const QString &installFolder = QString());

} // namespace printerpicture
