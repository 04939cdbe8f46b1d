/*
 * Paints a magnifying glass in code and puts it on a fixed-size button without caption during
 * construction, so no picture file is needed.
 */
#include "framework/RefWin.h"

#include <QPainter>
#include <QPixmap>

TRefWin::TRefWin(QWidget *parent)
    : TZelBitBtn(parent)
{
    DoCreate();
}

TRefWin::~TRefWin() = default;

QPixmap TRefWin::Picture()
{
    // A magnifying glass.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    p.setBrush(QColor(0xE8, 0xF4, 0xFF));
    p.drawEllipse(QRectF(1, 1, 7, 7));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.5, 7.5), QPointF(10.8, 10.8));
    return pm;
}

int TRefWin::DoCreate()
{
    setFixedSize(kWidth, kHeight);
    const QPixmap pm = Picture();
    if (pm.isNull())
        return 0;
    // This bypasses the path slots, so with none set a click finds no picture to step to.
    SetGlyphPixmap(pm);
    setText(QString());
    return 1;
}
