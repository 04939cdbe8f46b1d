// Keys every slip window (estimate, order, sales, deposit) takes alike, each
// window opened from the menu on the sample company and worked with keys on
// its real widgets: the line kind typed into its list cell, the pop-up menus
// by the menu key and their access keys, a whole date typed into the slip
// date however the field was entered, and Esc on a look-up list.

#include "daily/SlipWnd.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/support/KeyInput.h"
#include "tests/support/SlipWndFixture.h"

#include <QDate>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

#include <memory>

namespace
{

class SlipKeysWndTest : public SlipWndTest<TSlipWnd>
{
protected:
    struct Kind {
        const char *function;
        const char *title;
        const char *nameStart; // the first character of a line kind's name
        int nameCode; // that kind's code
    };
    // clang-format off
    static constexpr Kind kKinds[] = {
        { "D010", "見積入力",     "記", 7 },  // 記事
        { "D020", "受注入力",     "記", 7 },
        { "D040", "売上伝票入力", "記", 8 },
        { "D090", "入金伝票入力", "振", 3 },  // 振込
    };
    // clang-format on

    TSlipWnd *open(const Kind &k)
    {
        TSlipWnd *w = openCode(QString::fromLatin1(k.function), QString::fromUtf8(k.title));
        if (w)
            activate(w);
        return w;
    }

    // The window with customer 000001.
    TSlipWnd *openForACustomer(const Kind &k)
    {
        TSlipWnd *w = open(k);
        if (w)
            typeHead(w, customerItem(w), QStringLiteral("1"));
        return w;
    }

    static int dateItem(TSlipWnd *w) { return w->Proc()->kind().items.date; }
    static int customerItem(TSlipWnd *w) { return w->Proc()->kind().items.customer; }
    static int kindItem(TSlipWnd *w) { return w->Proc()->kind().lineKindItem; }

    static QWidget *headField(TSlipWnd *w, int item)
    {
        QWidget *c = nullptr;
        long col = -1;
        return w->Generator()->GetCtrlObject(0, 0, item, 1, c, col) == 0 ? c : nullptr;
    }

    static bool focusIsOn(QWidget *field)
    {
        QWidget *f = QApplication::focusWidget();
        return field && f && (f == field || field->isAncestorOf(f));
    }

    static void press(TSlipWnd *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        fdktest::Press(w, key, mods);
    }

    // The access keys of one level of a menu (the letter after '&').
    static QStringList accessKeys(const QMenu *menu)
    {
        QStringList keys;
        for (const QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
            keys << mnemonic.toString();
        }
        return keys;
    }

    // Every level of the menu has each access key once.
    static void expectDistinctAccessKeys(const QMenu *menu)
    {
        const QStringList keys = accessKeys(menu);
        for (const QString &k : keys) {
            EXPECT_FALSE(k.isEmpty()) << "an item without an access key in " << menu->objectName().toStdString();
            EXPECT_EQ(keys.count(k), 1) << k.toStdString() << " twice in " << menu->objectName().toStdString()
                                        << ": " << keys.join(QLatin1Char(' ')).toStdString();
        }
        for (const QAction *a : menu->actions()) {
            if (a->menu())
                expectDistinctAccessKeys(a->menu());
        }
    }

    // The date a month on, on the 3rd (so that its day is none of its year's digits).
    static int aDate()
    {
        const QDate d = QDate::currentDate().addMonths(1);
        return d.year() * 10000 + d.month() * 100 + 3;
    }
};

// The line kind of a new line is typed as its code (the list stays closed)
// and Enter goes on to the next cell of the line; so is another kind typed
// over it. The key is never lost to a list opening on its way.
TEST_F(SlipKeysWndTest, TheLineKindIsTypedAndEnterGoesOn)
{
    TScriptedResponder answers;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = openForACustomer(k);
        ASSERT_NE(w, nullptr);
        TTGrid *g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        const int kindCol = g->ColumnOfItem(kindItem(w));
        // The new line's kind by its code, then others typed over it: by
        // another code, by the beginning of a name.
        const QString name = QString::fromUtf8(k.nameStart);
        const std::pair<QString, int> typings[] = { { QStringLiteral("1"), 1 }, { QStringLiteral("2"), 2 },
            { name, k.nameCode } };
        for (const auto &[text, code] : typings) {
            SCOPED_TRACE(text.toStdString());
            sliptyping::focusCell(w, 0, kindItem(w));
            ASSERT_EQ(g->GetIntegerProp(20), kindCol);
            fdktest::TypeChar(w, text.at(0));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no list opens";
            press(w, Qt::Key_Return);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(line(w, 0, kindItem(w)).trimmed(), QString::number(code));
            EXPECT_EQ(g->GetIntegerProp(19), 0);
            EXPECT_NE(g->GetIntegerProp(20), kindCol) << "Enter went on";
        }
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    }
}

// The kind cell of a new line reached with Enter, as a clerk types a slip:
// a typed code chooses its kind, a key that is no code opens the list on
// the cell; no key is lost.
TEST_F(SlipKeysWndTest, KeysTypedIntoTheKindCellOfANewLineChooseOrOpenTheList)
{
    TScriptedResponder answers;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = openForACustomer(k);
        ASSERT_NE(w, nullptr);
        TTGrid *g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        const int kindCol = g->ColumnOfItem(kindItem(w));
        const auto onKindCell = [&](int row) {
            QWidget *ed = g->ActiveEditor();
            return g->GetIntegerProp(19) == row && g->GetIntegerProp(20) == kindCol && ed
                && (ed == QApplication::focusWidget() || ed->isAncestorOf(QApplication::focusWidget()));
        };
        const auto where = [&] {
            QWidget *f = QApplication::focusWidget();
            return QStringLiteral("row %1 col %2 item %3 focus %4")
                .arg(g->GetIntegerProp(19))
                .arg(g->GetIntegerProp(20))
                .arg(g->ColumnItem(int(g->GetIntegerProp(20))))
                .arg(f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("none"))
                .toStdString();
        };
        // Enter from the customer on into the grid, to the first line's kind:
        // its code typed, and Enter on through the line (a product, or the
        // amount of a deposit, typed on the way) to the next line's kind.
        for (int i = 0; i < 30 && !onKindCell(0); ++i)
            press(w, Qt::Key_Return);
        ASSERT_TRUE(onKindCell(0)) << where();
        press(w, '1');
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        press(w, Qt::Key_Return);
        EXPECT_EQ(line(w, 0, kindItem(w)).trimmed(), QStringLiteral("1"));
        EXPECT_FALSE(onKindCell(0)) << "Enter went on";
        for (int i = 0; i < 30 && !onKindCell(1); ++i) {
            const int item = g->ColumnItem(int(g->GetIntegerProp(20)));
            if (item == 1013 && line(w, 0, 1013).trimmed().isEmpty())
                fdktest::Type(w, "A0001");
            else if (item == 2026 && line(w, 0, 2026).trimmed().isEmpty())
                fdktest::Type(w, "1000");
            press(w, Qt::Key_Return);
        }
        // A key that is no code opens the list; Esc closes it, the cell empty.
        press(w, 'X');
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the list opened";
        press(w, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(onKindCell(1)) << where();
        EXPECT_TRUE(line(w, 1, kindItem(w)).trimmed().isEmpty());
        // A code chooses its kind, and Enter goes on.
        press(w, '2');
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        press(w, Qt::Key_Return);
        EXPECT_EQ(line(w, 1, kindItem(w)).trimmed(), QStringLiteral("2"));
        EXPECT_FALSE(onKindCell(1)) << where();
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    }
}

// A capital typed with Shift, as a keyboard sends it, is a key typed into
// the kind cell of a new line: being no code, it opens the list with
// nothing chosen, and Enter then leaves the cell empty. Shift alone or a
// key with Ctrl types nothing.
TEST_F(SlipKeysWndTest, ACapitalOpensTheKindListAndEnterChoosesNothing)
{
    TScriptedResponder answers;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = openForACustomer(k);
        ASSERT_NE(w, nullptr);
        TTGrid *g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        const int kindCol = g->ColumnOfItem(kindItem(w));
        for (int typed : { 'A', 'x' }) {
            SCOPED_TRACE(char(typed));
            sliptyping::focusCell(w, 0, kindItem(w));
            ASSERT_EQ(g->GetIntegerProp(20), kindCol);
            press(w, Qt::Key_Shift);
            press(w, 'C', Qt::ControlModifier);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no list opens";
            press(w, typed);
            EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the list opened";
            press(w, Qt::Key_Return);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(line(w, 0, kindItem(w)).trimmed().isEmpty()) << "nothing chosen";
        }
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    }
}

// The menu key opens the window's menu under a header field and the grid's
// menu on a cell; in each menu every access key is one item's, so that the
// letter runs it (検索 opens the search dialog).
TEST_F(SlipKeysWndTest, TheMenuKeyOpensTheMenusAndTheirAccessKeysRunTheirItems)
{
    TScriptedResponder answers;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = open(k);
        ASSERT_NE(w, nullptr);
        for (int menu : { 0, 1 }) {
            std::unique_ptr<QMenu> built(w->BuildPopup(menu, nullptr));
            expectDistinctAccessKeys(built.get());
        }
        struct Where {
            const char *name;
            std::function<void(TSlipWnd *)> focus;
            const char *menu;
        };
        const Where places[] = {
            { "header",
                [this](TSlipWnd *w) {
                    activate(w);
                    ASSERT_EQ(w->Generator()->SetFocus(0, 0, customerItem(w), 1, -1), 0);
                },
                "PopupMenu2" },
            { "grid", [this](TSlipWnd *w) { sliptyping::focusCell(w, 0, kindItem(w)); }, "PopupMenu1" },
        };
        for (const Where &p : places) {
            SCOPED_TRACE(p.name);
            p.focus(w);
            ASSERT_FALSE(HasFatalFailure());
            QStringList opened;
            w->ModalRunner = [&opened](QWidget *d) {
                opened << QString::fromLatin1(d->metaObject()->className());
                return 2;
            };
            press(w, Qt::Key_Menu);
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(shown, nullptr) << "no menu opened";
            EXPECT_EQ(shown->objectName(), QString::fromLatin1(p.menu));
            press(w, 'S');
            w->ModalRunner = nullptr;
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(opened, QStringList { QStringLiteral("TYA10DlgFrm") });
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// However the slip date is entered (Tab from the field before it, Shift+Tab
// from the field after it, a click on its day, the window's own focus), the
// eight digits of a date typed there are that date.
TEST_F(SlipKeysWndTest, AWholeDateTypedIntoTheSlipDateIsThatDate)
{
    TScriptedResponder answers;
    const int date = aDate();
    const QByteArray typed = QByteArray::number(date);
    struct Way {
        const char *name;
        std::function<void(TSlipWnd *, TDTPickerEx *)> enter;
    };
    const Way ways[] = {
        { "Tab",
            [](TSlipWnd *w, TDTPickerEx *) {
                fdktest::Press(w, Qt::Key_Backtab, Qt::ShiftModifier);
                fdktest::Press(w, Qt::Key_Tab);
            } },
        { "Shift+Tab",
            [](TSlipWnd *w, TDTPickerEx *) {
                fdktest::Press(w, Qt::Key_Tab);
                fdktest::Press(w, Qt::Key_Backtab, Qt::ShiftModifier);
            } },
        { "click on the day",
            [](TSlipWnd *w, TDTPickerEx *p) {
                fdktest::Press(w, Qt::Key_Tab);
                QLineEdit *e = p->findChild<QLineEdit *>();
                ASSERT_NE(e, nullptr);
                fdktest::ClickAtCharacter(e, int(e->text().size()) - 1);
            } },
        { "focus set", [](TSlipWnd *, TDTPickerEx *) {} },
    };
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.function);
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            TSlipWnd *w = open(k);
            ASSERT_NE(w, nullptr);
            auto *picker = qobject_cast<TDTPickerEx *>(headField(w, dateItem(w)));
            ASSERT_NE(picker, nullptr);
            ASSERT_EQ(w->Generator()->SetFocus(0, 0, dateItem(w), 1, -1), 0);
            way.enter(w, picker);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(focusIsOn(picker));
            fdktest::Type(w, typed.constData());
            EXPECT_EQ(picker->GetDateByValue(), date);
            press(w, Qt::Key_Return);
            EXPECT_EQ(head(w, dateItem(w)).trimmed(), QString::number(date));
            EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
            seam(w).slip.SetModified(false);
            delete w;
            QApplication::processEvents();
        }
    }
}

// A customer code no customer begins with opens an empty list; Esc on it
// brings the cursor back to the code, empty again, so that the next digits
// typed are a code.
TEST_F(SlipKeysWndTest, EscOnAnEmptyLookUpGoesBackToItsField)
{
    TScriptedResponder answers;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.function);
        TSlipWnd *w = open(k);
        ASSERT_NE(w, nullptr);
        QWidget *code = headField(w, customerItem(w));
        ASSERT_NE(code, nullptr);
        typeHead(w, customerItem(w), QStringLiteral("99999"));
        TRefKen1 *list = w->RefForm1();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        ASSERT_EQ(list->ListView()->rowCount(), 0);
        QApplication::setActiveWindow(list);
        fdktest::Press(list, Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        QApplication::setActiveWindow(w); // as the window system does after the list
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(focusIsOn(code)) << QApplication::focusWidget()->metaObject()->className();
        EXPECT_TRUE(head(w, customerItem(w)).trimmed().isEmpty());
        fdktest::Type(w, "1");
        press(w, Qt::Key_Return);
        EXPECT_EQ(head(w, customerItem(w)).trimmed(), QStringLiteral("000001"));
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    }
}

} // namespace
