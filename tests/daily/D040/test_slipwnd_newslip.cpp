// What every slip window (estimate, order, sales, deposit) does with a new
// slip, worked with keys on its real widgets: its offered number taking
// the focus.

#include "daily/SlipWnd.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"

#include "tests/support/KeyInput.h"
#include "tests/support/SlipWndFixture.h"


#include <functional>

namespace
{

class SlipNewSlipTest : public SlipWndTest<TSlipWnd>
{
protected:
    struct Kind {
        const char *function;
        const char *title;
        const char *table; // header table
        const char *edp; // its EDP number column
        int ya10; // the search dialog's kind of the window's slips
        bool copies; // a copy of its own kind fills the slip
        std::function<void(TSlipWnd *)> fill; // a customer and a line: a slip that saves
    };

    static QList<Kind> kinds()
    {
        auto product = [](int lineKind) {
            return [lineKind](TSlipWnd *w) {
                typeHead(w, 1041, QStringLiteral("1"));
                typeCell(w, 0, lineKind, QStringLiteral("1"));
                typeCell(w, 0, 1013, QStringLiteral("A0001"));
                typeCell(w, 0, 1087, QStringLiteral("2"));
            };
        };
        // clang-format off
        return {
            { "D010", "見積入力",     "Mtsmr",    "iMtsmrEDPNo",  0, true,   product(18022) },
            { "D020", "受注入力",     "JchDnpy",  "iJchEDPNo",    1,  true,  product(19007) },
            { "D040", "売上伝票入力", "UrgDnpy",  "iUrgEDPNo",    2,  true,  product(20014) },
            { "D090", "入金伝票入力", "NyknDnpy", "iNyknEDPNo",   3,  false, [](TSlipWnd *w) {
                  typeHead(w, 1115, QStringLiteral("3"));
                  typeCell(w, 0, 21003, QStringLiteral("1"));
                  typeCell(w, 0, 2026, QStringLiteral("1000"));
              } },
        };
        // clang-format on
    }

    TSlipWnd *open(const Kind &k)
    {
        return openCode(QString::fromLatin1(k.function), QString::fromUtf8(k.title));
    }

    static int numberItem(TSlipWnd *w) { return w->Proc()->kind().items.number; }

    // The header item whose control has the focus, 0 when none has.
    static int focusedItem(TSlipWnd *w)
    {
        long area = 0, kind = 0, item = 0, index = 0;
        QWidget *f = QApplication::focusWidget();
        if (!f || w->Generator()->GetKmkCd(area, kind, item, index, f, -1) != 0 || area != 0)
            return 0;
        return int(item);
    }

    long count(const Kind &k) { return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(k.table)).toLongLong(); }

    // A slip typed and saved by F2; its number. The window is on a new slip after it.
    QString saveOne(TSlipWnd *w, const Kind &k, TScriptedResponder &answers)
    {
        k.fill(w);
        const QString number = head(w, numberItem(w)).trimmed();
        const long before = count(k);
        key(w, Qt::Key_F2);
        EXPECT_EQ(count(k), before + 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(seam(w).slip.IsNew());
        return number;
    }
};

// The slip number the focus reaches as the main window brings the window
// to the front is selected whole: a typed number replaces the offered one
// (never "0000017").
TEST_F(SlipNewSlipTest, TheNumberTakesTheFocusSelected)
{
    TScriptedResponder answers;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = open(k);
        ASSERT_NE(w, nullptr);
        const QString offered = head(w, numberItem(w)).trimmed();
        ASSERT_FALSE(offered.isEmpty());
        QWidget *number = nullptr;
        long col = -1;
        ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, numberItem(w), 1, number, col), 0);
        activate(w);
        number->setFocus(Qt::ActiveWindowFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(focusedItem(w), numberItem(w));
        fdktest::Press(w, '7');
        fdktest::Press(w, Qt::Key_Return);
        EXPECT_EQ(head(w, numberItem(w)).trimmed(), QStringLiteral("7").rightJustified(offered.size(), u'0'));
        seam(w).slip.SetModified(false);
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

} // namespace
