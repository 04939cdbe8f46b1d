#pragma once
// GS1-128 barcodes through zint, drawn as filled rectangles.

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace barcode
{

// The bars of a GS1-128 symbol of digits that begin with the application
// identifier 91, in modules from the first bar: (start, width) pairs. Empty,
// with a reason, when zint refuses the data.
struct Bars {
    QList<QPair<int, int>> bars;
    int modules = 0;
    QString error;
};
Bars Gs1_128(const QString &digits);

// Draws the symbol left-aligned in the rectangle (device units) with the
// module width in device units; the quiet zone is the caller's margin.
// adjustment 1 narrows every bar by 8 % of a module (ink spread of black),
// 2 by 12 % (black and white); the spaces grow by as much.
void PaintGs1_128(QPainter &p, const QRectF &rect, const QString &digits, double module, int adjustment,
    double dotsPerMm);

} // namespace barcode
