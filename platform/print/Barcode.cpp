/*
 * Encodes a number as GS1-128 and paints it. Gs1_128 has zint build a vector symbol and turns its
 * rectangles into whole-module pairs; PaintGs1_128 scales those pairs to the device and sets the
 * digits below. A refused number comes back as an empty bar list with an error text, and painting
 * then draws nothing.
 */
#include "platform/print/Barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace barcode
{

Bars Gs1_128(const QString &digits)
{
    Bars out;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym) {
        out.error = QStringLiteral("zint: no memory");
        return out;
    }
    sym->symbology = BARCODE_GS1_128;
    sym->input_mode = GS1_MODE;
    sym->show_hrt = 0;
    if (!digits.startsWith(QLatin1String("91")) || digits.size() < 3) {
        out.error = QStringLiteral("data must start with 91");
        return out;
    }
    // zint takes the application identifier in square brackets, so 9112345 is passed as [91]12345.
    const QByteArray data = "[91]" + digits.mid(2).toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol can still be used.
    if (rc >= ZINT_ERROR || !sym->vector) {
        out.error = QString::fromLatin1(sym->errtxt);
        return out;
    }
    float minX = 1e9f, maxX = -1e9f;
    for (auto *r = sym->vector->rectangles; r; r = r->next) {
        minX = std::min(minX, r->x);
        maxX = std::max(maxX, r->x + r->width);
    }
    out.modules = sym->width;
    if (out.modules <= 0 || maxX <= minX) {
        out.error = QStringLiteral("zint: empty symbol");
        return out;
    }
    // The rectangles are in zint's own scale. With a span of 200 over 100 modules the unit is 2,
    // and a rectangle 6 from the left edge and 4 wide becomes (3, 2).
    const double unit = (maxX - minX) / out.modules;
    for (auto *r = sym->vector->rectangles; r; r = r->next)
        out.bars.append({ int(std::lround((r->x - minX) / unit)), int(std::lround(r->width / unit)) });
    std::sort(out.bars.begin(), out.bars.end());
    return out;
}

void PaintGs1_128(QPainter &p, const QRectF &rect, const QString &digits, double module, int adjustment,
    double dotsPerMm)
{
    const Bars b = Gs1_128(digits);
    if (b.bars.isEmpty())
        return;
    // With a module of 10 and adjustment 1 the shrink is 0.8: a two-module bar is 19.2 wide and
    // starts 0.4 further right, so it stays centred on its place.
    const double shrink = adjustment == 1 ? 0.08 * module : adjustment == 2 ? 0.12 * module : 0.0;
    const double textHeight = 3.0 * dotsPerMm;
    const double barHeight = std::max(1.0, rect.height() - textHeight);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const auto &bar : b.bars) {
        const double x = rect.x() + bar.first * module + shrink / 2;
        p.drawRect(QRectF(x, rect.y(), bar.second * module - shrink, barHeight));
    }
    // The digits under the bars, as the slip shows them: within the bars'
    // width, narrowed where they would be wider.
    const QString text = QStringLiteral("(91)") + digits.mid(2);
    const QRectF under(rect.x(), rect.y() + barHeight, b.modules * module, textHeight);
    QFont f(QStringLiteral("OCR B"));
    f.setPixelSize(std::max(1, int(2.2 * dotsPerMm)));
    const double w = QFontMetricsF(f).horizontalAdvance(text);
    // The stretch is a percentage and stops at 30, so very long text can still run past the bars.
    if (w > under.width())
        f.setStretch(std::max(30, int(100.0 * under.width() / w)));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(under, Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

} // namespace barcode
