#pragma once
// The print engine's test forms (tests/platform/print/forms) and a look at
// what a sheet drew.

#include "tests/support/TestApp.h"

#include "platform/print/PrintForm.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace printtest
{

// Forms are read from the test folder first (then the program's own).
inline void UseTestForms()
{
    fdktest::EnsureApplication();
    qputenv("FDK_FORMS_DIR",
        QDir(QStringLiteral(FDK_TEST_SOURCE_DIR))
            .filePath(QStringLiteral("tests/platform/print/forms"))
            .toLocal8Bit());
}

inline prtform::Form TestForm()
{
    UseTestForms();
    QString err;
    auto f = prtform::Load(QStringLiteral("T900A00"), err);
    return f ? *f : prtform::Form();
}

// One sheet at one dot per 0.1 mm (254 dpi), white paper.
inline QImage Render(
    const prtform::Form &form, const QHash<QString, QString> &values, prtform::FontCache *fonts = nullptr)
{
    QImage img(int(form.width), int(form.height), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    prtform::PaintSheet(p, form, values, 1.0, prtform::BarcodeSetting(), false, fonts);
    return img;
}

// The bounding box of the dark pixels inside `area` (empty: none), and their number.
struct Ink {
    QRect box;
    int dots = 0;
};
inline Ink InkIn(const QImage &img, const QRect &area)
{
    Ink ink;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ink.box = ink.box.united(QRect(x, y, 1, 1));
                ++ink.dots;
            }
    return ink;
}

} // namespace printtest
