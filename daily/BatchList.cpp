/*
 * Draws the two mark pictures of the batch lists and turns stored date texts into the form shown.
 */
#include "daily/BatchList.h"

#include "platform/managers/TDateHpr.h"

#include <QPainter>

namespace batchlist
{

QPixmap MarkPicture(bool checked)
{
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    g.drawRect(1, 1, 11, 11);
    if (checked) {
        g.setPen(QPen(QColor(0, 90, 200), 2));
        g.drawLine(3, 7, 6, 10);
        g.drawLine(6, 10, 11, 3);
    }
    return p;
}

QString EditDate(const QString &text, int eraType)
{
    const QString t = text.trimmed();
    // Text that is no number also gives an empty result, because toLong returns 0 for it.
    if (t.size() != 8 || t.toLong() == 0 || t.startsWith(QLatin1String("9999")))
        return QString();
    QString era;
    // A failed conversion falls through to slashes.
    if (eraType == 1 && TDateHpr().ConvWareki(era, t, 0))
        return era;
    return QStringLiteral("%1/%2/%3").arg(t.mid(0, 4), t.mid(4, 2), t.mid(6, 2));
}

} // namespace batchlist
