// Drawing a sheet: fields at their places and alignments, detail rows a row
// pitch apart, parts at their origins, texts narrowed into their boxes,
// fonts by size and weight, barcodes.
#include "tests/platform/print/PrintTestSupport.h"

#include "platform/print/Barcode.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"

#include <gtest/gtest.h>

namespace
{

using printtest::InkIn;
using printtest::Render;

// Latin letters, digits and kanji together, so a drawn value exercises both narrow and wide
// characters.
const QString kText = QStringLiteral("ABC 123 試験");

// Shortens the field ids in the tables below. Section 1 is the header, 2 the detail and 9 the
// footer; row is 0 outside the detail and counts from 1 within it.
QString id(int part, int section, int row, int group, int item)
{
    return prtfield::Id(part, section, row, group, item);
}

// Holds the test form and its sheet without values. Since `blank` is drawn once in SetUp, a test
// that alters `form` has to measure with InkIn instead of added().
class PrintPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = printtest::TestForm();
        // TestForm gives an empty form when loading fails, and this stops the test there.
        ASSERT_EQ(form.partCount(), 2);
        blank = Render(form, {});
    }
    // The ink a value adds to the blank sheet, anywhere on it.
    printtest::Ink added(const QHash<QString, QString> &values) const
    {
        const QImage img = Render(form, values);
        printtest::Ink ink;
        // A pixel counts only if it is dark now and was light on the blank sheet, so the form's
        // own lines and fixed texts are left out. The whole sheet is scanned, which also catches
        // ink in the wrong place.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128 && qGray(blank.pixel(x, y)) >= 128) {
                    ink.box = ink.box.united(QRect(x, y, 1, 1));
                    ++ink.dots;
                }
        return ink;
    }

    prtform::Form form;
    QImage blank;
};

TEST_F(PrintPaintTest, FieldsLandInTheirBoxesAsAligned)
{
    // Field rectangles from the test form, in dots (one per 0.1 mm).
    enum Where { Left, Right, Center };
    struct Case {
        const char *name;
        QString id;
        QRect box;
        Where align;
    };
    // The rows lie 60 dots apart, so row 3 is at 120 + 2 * 60 = 240. The second part starts 350
    // below the first: its header is at 60 + 350 = 410 and its detail row 2 at 120 + 350 + 60 =
    // 530.
    const Case cases[] = {
        { "header, left", id(1, 1, 0, 1, 100), QRect(20, 60, 400, 40), Left },
        { "header, right", id(1, 1, 0, 1, 101), QRect(500, 60, 400, 40), Right },
        { "footer, centred", id(1, 9, 0, 1, 900), QRect(400, 250, 300, 40), Center },
        { "detail row 1", id(1, 2, 1, 1, 200), QRect(20, 120, 300, 40), Left },
        { "detail row 3, two pitches down", id(1, 2, 3, 1, 200), QRect(20, 240, 300, 40), Left },
        { "second part, at its origin", id(2, 1, 0, 1, 100), QRect(20, 410, 400, 40), Left },
        { "second part, detail row 2", id(2, 2, 2, 1, 200), QRect(20, 530, 300, 40), Left },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const printtest::Ink ink = added({ { c.id, kText } });
        ASSERT_GT(ink.dots, 50) << "nothing drawn";
        // Ink may pass the box by two dots on each side. This also bounds the alignment checks
        // below, which limit the gap in one direction only.
        EXPECT_TRUE(c.box.adjusted(-2, -2, 2, 2).contains(ink.box))
            << ink.box.x() << "," << ink.box.y() << " " << ink.box.width() << "x" << ink.box.height();
        switch (c.align) {
        case Left:
            EXPECT_LE(ink.box.left() - c.box.left(), 4);
            break;
        case Right:
            EXPECT_LE(c.box.right() - ink.box.right(), 4);
            break;
        case Center:
            // Either side may be off, hence the absolute value; glyphs have uneven margins of
            // their own.
            EXPECT_LE(std::abs(ink.box.center().x() - c.box.center().x()), 3);
            break;
        }
    }
}

TEST_F(PrintPaintTest, WhatTheFormDoesNotPlaceOrIsEmptyDrawsNothing)
{
    const struct {
        const char *name;
        QString id;
        QString text;
    } cases[] = {
        { "empty value", id(1, 1, 0, 1, 100), QString() },
        { "item the form lacks", id(1, 1, 0, 1, 555), kText },
        { "part the form lacks", id(3, 1, 0, 1, 100), kText },
        { "detail row past the lines", id(1, 2, 4, 1, 200), kText },
        { "header field asked as a detail row", id(1, 1, 1, 1, 100), kText },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each of these is skipped without drawing. Row 4 lies past the last detail line, and a
        // header field answers only to row 0.
        EXPECT_EQ(added({ { c.id, c.text } }).dots, 0);
    }
}

TEST_F(PrintPaintTest, LongTextsAreNarrowedIntoTheirBoxFixedTextsAreNot)
{
    const QString longText
        = QStringLiteral("東京都千代田区神田須田町一丁目五番地十二号 山田ビルディング２階");
    // The box of detail row 1, the field filled in the next line.
    const QRect box(20, 120, 300, 40);
    const printtest::Ink field = added({ { id(1, 2, 1, 1, 200), longText } });
    ASSERT_GT(field.dots, 0);
    EXPECT_LE(field.box.right(), box.right() + 2);
    EXPECT_GE(field.box.left(), box.left() - 2);
    // The same text as a fixed text keeps its width and runs past the box.
    form.blocks[QStringLiteral("s")].texts[0].text = longText;
    // Rows 0 to 54 end above the header fields at 60, so only the fixed text is measured. Its ink
    // must pass x = 420.
    const printtest::Ink fixed = InkIn(Render(form, {}), QRect(0, 0, 1000, 55));
    EXPECT_GT(fixed.box.right(), 320 + 100);
}

TEST_F(PrintPaintTest, FontsFollowSizeAndWeight)
{
    prtform::Field &f = form.blocks[QStringLiteral("s")].fields[0];
    // At 254 dpi 16 pt is about 56 dots, more than the field's 40, so the box is made taller to
    // keep its height from limiting the larger size.
    f.rect.setHeight(120);
    const auto inkAt = [&](double size) {
        f.size = size;
        return InkIn(
            Render(form, { { id(1, 1, 0, 1, 100), QStringLiteral("漢字") } }), QRect(0, 55, 450, 130));
    };
    const printtest::Ink small = inkAt(8), large = inkAt(16);
    ASSERT_GT(small.dots, 0);
    // Doubling the size should double the ink in both directions; the tolerance takes up rounding
    // to whole dots.
    EXPECT_NEAR(double(large.box.height()) / small.box.height(), 2.0, 0.25);
    EXPECT_NEAR(double(large.box.width()) / small.box.width(), 2.0, 0.25);

    prtform::Text &title = form.blocks[QStringLiteral("s")].texts[0];
    title.text = QStringLiteral("請求書 控");
    title.bold = false;
    const int regular = InkIn(Render(form, {}), QRect(0, 0, 330, 55)).dots;
    title.bold = true;
    const int bold = InkIn(Render(form, {}), QRect(0, 0, 330, 55)).dots;
    // Bold must add more than 15 % of dark dots to the same text in the same area.
    EXPECT_GT(bold, regular * 1.15);
}

TEST_F(PrintPaintTest, OneFontPerFaceSizeAndWeightSameDrawing)
{
    prtform::FontCache fonts;
    // The tests compare addresses: the same address means the cache returned the same entry
    // instead of building another.
    const prtform::FontCache::Face &a = fonts.Get(QStringLiteral("gothic"), 9, 1.0);
    EXPECT_EQ(&fonts.Get(QString(), 9, 1.0), &a) << "gothic is the default face";
    // 9 / 72 * 254 = 31.75, rounded to 32.
    EXPECT_EQ(a.font.pixelSize(), 32); // 9 pt at 254 dpi
    EXPECT_NE(&fonts.Get(QStringLiteral("gothic"), 9, 1.0, true), &a);
    EXPECT_NE(&fonts.Get(QStringLiteral("gothic"), 9, 2.0), &a);
    EXPECT_EQ(fonts.Get(QStringLiteral("ocr"), 9, 1.0).font.family(), QStringLiteral("OCR B"));
    // The plain face, the bold one, the doubled scale and the OCR face; the request with an empty
    // name added none.
    EXPECT_EQ(fonts.size(), 4);

    // A sheet drawn with a run's cache (twice, the second time from the cache)
    // is the sheet drawn on its own.
    const QHash<QString, QString> values = { { id(1, 1, 0, 1, 100), kText }, { id(1, 1, 0, 1, 101), kText },
        { id(2, 2, 1, 1, 200), QStringLiteral("東京都千代田区神田須田町一丁目五番地十二号") },
        { id(1, 9, 0, 1, 900), QStringLiteral("12,345") } };
    const QImage alone = Render(form, values);
    prtform::FontCache run;
    (void)Render(form, values, &run);
    EXPECT_TRUE(Render(form, values, &run) == alone);
}

TEST_F(PrintPaintTest, BarcodeFieldsDrawTheirBarsOrNothing)
{
    const QRect box(400, 110, 580, 120);
    const QString digits = QStringLiteral("91234512345100000107000000102405310000163820");
    // Encoded here as well, because its module count gives the width expected of the drawn bars.
    const barcode::Bars bars = barcode::Gs1_128(digits);
    ASSERT_TRUE(bars.error.isEmpty()) << bars.error.toStdString();
    const printtest::Ink ink = added({ { id(1, 1, 0, 2, 300), digits } });
    ASSERT_GT(ink.dots, 0);
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink.box));
    EXPECT_LE(std::abs(ink.box.left() - box.left()), 1);
    // As wide as its modules at the default module width (0.16 mm = 1.6 dots).
    EXPECT_NEAR(ink.box.width(), bars.modules * 1.6, 3.0);
    // Bars run the box's height but for the digits below them.
    EXPECT_GE(ink.box.height(), 100);

    const struct {
        const char *name;
        // Identifier 91 takes up to 90 characters, and the second entry has 91 after it.
        QString data;
    } bad[] = { { "no identifier 91", QStringLiteral("12345") },
        { "longer than identifier 91 holds", QStringLiteral("91") + QString(91, QLatin1Char('1')) } };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(barcode::Gs1_128(b.data).error.isEmpty());
        // When encoding fails the field stays blank altogether, without partial bars or digits.
        EXPECT_EQ(added({ { id(1, 1, 0, 2, 300), b.data } }).dots, 0);
    }
}

} // namespace
