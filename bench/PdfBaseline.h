/*
 * Paints a whole form onto a QPainter: each part places its block at an offset, and the block's
 * boxes, rules, fixed texts and filled fields are drawn in that order, so later items lie over
 * earlier fills. Form coordinates are scaled by one factor on their way to the painter, and every
 * string goes through one routine that measures, narrows and aligns it. Fonts are cached in the
 * object, so reusing one PlainSheet for many pages avoids building them again.
 */
#pragma once
// The plain baseline of the printing benchmarks: a bare QPdfWriter loop
// that draws a form's boxes, rules, texts and the fields of a sheet with
// the same fonts, alignment and narrowing as the print engine, the fonts
// made once. What drawing alone costs, written apart from the program.

#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <map>
#include <tuple>

namespace benchpdf
{

// A bare painter: fonts made once per face, size and weight, the form read as data.
class PlainSheet
{
public:
    explicit PlainSheet(double k)
        : m_k(k)
    {
    }

    void draw(QPainter &p, const prtform::Form &form, const QHash<QString, QString> &values)
    {
        for (int pi = 0; pi < form.parts.size(); ++pi) {
            const prtform::Part &part = form.parts.at(pi);
            // The part's block must exist in form.blocks, because the lookup is dereferenced
            // directly.
            const prtform::Block &b = *form.blocks.constFind(part.block);
            const double ox = part.x, oy = part.y;
            for (const prtform::Box &box : b.boxes) {
                const QRectF r = rect(box.rect, ox, oy);
                if (!box.fill.isEmpty())
                    p.fillRect(r, QColor(box.fill));
                if (box.width > 0) {
                    p.setPen(QPen(Qt::black, box.width * m_k / 10.0));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r);
                }
            }
            for (const prtform::Rule &r : b.rules) {
                p.setPen(QPen(Qt::black, r.width * m_k / 10.0));
                p.drawLine(QPointF((r.x1 + ox) * m_k, (r.y1 + oy) * m_k),
                    QPointF((r.x2 + ox) * m_k, (r.y2 + oy) * m_k));
            }
            p.setPen(Qt::black);
            // Only a text that is exactly {title} is replaced by the part's title. Fixed texts are
            // not narrowed.
            for (const prtform::Text &t : b.texts)
                text(p, rect(t.rect, ox, oy), t.text == QLatin1String("{title}") ? part.title : t.text,
                    font(t.font, t.size, t.bold), t.align, false);
            for (const prtform::Field &f : b.fields) {
                const int rows = f.detail ? form.lines : 1;
                for (int row = 1; row <= rows; ++row) {
                    // Parts and detail rows count from 1 in the value's id. A field outside the
                    // detail is looked up once, with its own row.
                    const auto v = values.constFind(
                        prtfield::Id(pi + 1, f.section, f.detail ? row : f.row, f.group, f.item));
                    if (v == values.constEnd() || v->isEmpty())
                        continue;
                    QRectF r = f.rect;
                    // Detail rows fill across the columns first, then down. With 2 columns, row 4
                    // moves by 3 % 2 = 1 column pitch and 3 / 2 = 1 row pitch.
                    if (f.detail)
                        r.translate((row - 1) % b.columns * b.colPitch, (row - 1) / b.columns * b.rowPitch);
                    text(p, rect(r, ox, oy), *v, font(f.font, f.size, false), f.align, true);
                }
            }
        }
    }

    // Slip number, customer, total and line texts at fixed places.
    void drawText(QPainter &p, const QRectF &r, const QString &s)
    {
        text(p, rect(r, 0, 0), s, font(QString(), 9, false), prtform::Align::Left, true);
    }

private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };

    QRectF rect(const QRectF &r, double ox, double oy) const
    {
        return QRectF((r.x() + ox) * m_k, (r.y() + oy) * m_k, r.width() * m_k, r.height() * m_k);
    }

    const Face &font(const QString &name, double points, bool bold)
    {
        // The returned reference stays valid as more faces are added, since std::map does not move
        // its nodes.
        const auto key = std::make_tuple(name, points, bold);
        auto it = m_faces.find(key);
        if (it == m_faces.end()) {
            QFont f;
            f.setFamilies(name == QLatin1String("mincho")
                    ? QStringList { QStringLiteral("IPAMincho"), QStringLiteral("IPAPMincho"),
                        QStringLiteral("Noto Serif CJK JP") }
                    : QStringList { QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                        QStringLiteral("Noto Sans CJK JP") });
            // Pixels keep the size independent of the device's resolution. At 600 / 254 pixels per
            // unit, 9 points are 31.75 units, giving 75 pixels.
            f.setPixelSize(std::max(1, int(points * 254.0 / 72.0 * m_k + 0.5)));
            f.setBold(bold);
            f.setStyleStrategy(QFont::PreferOutline);
            it = m_faces.emplace(key, Face { f, QFontMetricsF(f) }).first;
        }
        return it->second;
    }

    static void text(
        QPainter &p, QRectF r, const QString &s, const Face &face, prtform::Align align, bool shrink)
    {
        if (s.isEmpty())
            return;
        const double w = face.metrics.horizontalAdvance(s);
        if (shrink && r.width() > 0 && w > r.width()) {
            QFont narrow = face.font;
            // A text 100 wide in a field of 80 gets a stretch of 80. Below 30 it is not narrowed
            // further and runs over the edge unclipped. The copy keeps the cached font
            // unstretched.
            narrow.setStretch(std::max(30, int(100.0 * r.width() / w)));
            p.setFont(narrow);
        } else {
            p.setFont(face.font);
        }
        // A rectangle without width takes the text's own width, so the text starts practically at
        // its left edge whatever the alignment.
        if (r.width() <= 0)
            r.setWidth(w + 1);
        const Qt::Alignment h = align == prtform::Align::Right ? Qt::AlignRight
            : align == prtform::Align::Center                  ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
        p.drawText(r, int(h | Qt::AlignVCenter | Qt::TextDontClip), s);
    }

    // Device pixels per form unit; the font size formula takes 254 units to the inch, a tenth of a
    // millimetre each.
    double m_k;
    std::map<std::tuple<QString, double, bool>, Face> m_faces;
};

// Sets up the caller's writer and returns its address; nothing is allocated, so the caller must
// not delete it.
inline QPdfWriter *newWriter(QPdfWriter &w)
{
    w.setResolution(600);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    return &w;
}

} // namespace benchpdf
