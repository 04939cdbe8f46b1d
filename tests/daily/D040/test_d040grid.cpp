// The detail grid shows the slip in the buffer and nothing else: slips of
// different line counts shown one after the other (moves, new, copy, red
// slip, delete) leave no line of a slip shown before, and what is saved is
// what the buffer holds. Numbers, keys, sizes and colours as the clerk meets them.

#include "tests/daily/D040/D040WndFixture.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/KeyInput.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/ScreenColor.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace
{

struct LineSpec {
    const char *kind;
    const char *product; // empty: a line without product (discount, comment)
    const char *qty;
    const char *amount;
};

class D040GridTest : public D040WndTest
{
protected:
    // A saved slip of customer 000001 with the lines; its EDP number.
    long saveSlip(const QList<LineSpec> &lines)
    {
        TD040Proc p;
        EXPECT_EQ(p.Init(), 1);
        p.UrgDnpyObject()->engine().setToday(kToday);
        QString err;
        EXPECT_EQ(p.NewDnpy(err), 1) << err.toStdString();
        auto commit = [&p](long code, short flag, long row, const char *text) {
            if (!*text)
                return;
            p.SetData(code, flag, row, QString::fromUtf8(text));
            QString e;
            (void)p.SetField(code, flag, e, 0, row, QString(), 1);
        };
        commit(1041, 0, 0, "000001");
        for (int r = 0; r < lines.size(); ++r) {
            commit(20014, 1, r, lines.at(r).kind);
            commit(1013, 1, r, lines.at(r).product);
            commit(1087, 1, r, lines.at(r).qty);
            commit(2026, 1, r, lines.at(r).amount);
        }
        if (!p.HozonNew(1, err)) {
            EXPECT_FALSE(err.contains(QLatin1String("E_"))) << err.toStdString();
        }
        EXPECT_EQ(p.HozonNew(0, err), 1) << err.toStdString();
        return p.GetHeadData(0).toLong();
    }

    static QString gridText(TTGrid *g, int row, int col)
    {
        g->SelectPart(0);
        return g->Get_CellText(row, col);
    }

    // Every row the buffer does not hold is empty in every column; the rows
    // it holds show its line kind and product code.
    static void expectGridShowsTheBuffer(TD040WndFrm *w)
    {
        TTGrid *g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        const int n = w->GetMesaiGyouSuu();
        QStringList stale; // "row:item=text" of the cells the buffer does not hold
        for (int r = 0; r < w->Proc()->maxLines(); ++r) {
            if (r < n) {
                SCOPED_TRACE(r);
                EXPECT_EQ(gridText(g, r, g->ColumnOfItem(20014)), line(w, r, 20014));
                if (w->Proc()->GetSgyCd(20014, line(w, r, 20014)) <= 2) {
                    EXPECT_EQ(gridText(g, r, g->ColumnOfItem(1013)), line(w, r, 1013));
                }
                continue;
            }
            for (int c = 0; c < g->columnCount(); ++c) {
                if (!gridText(g, r, c).isEmpty())
                    stale << QStringLiteral("%1:%2=%3").arg(r).arg(g->ColumnItem(c)).arg(gridText(g, r, c));
            }
        }
        EXPECT_EQ(stale, QStringList()) << n << " lines";
    }

    static void clickButton(TD040WndFrm *w, int item, int index)
    {
        QWidget *b = nullptr;
        long col = -1;
        ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, item, index, b, col), 0);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Products of the stored lines of a slip, in line order ("" for none).
    QStringList storedLines(long edp)
    {
        QStringList out;
        QSqlQuery q(db());
        q.prepare(
            QStringLiteral("SELECT m.iUrgMsKb, coalesce(s.cShhnCd, '') FROM UrgDnpyMs m LEFT JOIN Shhn s ON "
                           "s.iShhnEDPNo = m.iShhnEDPNo WHERE m.iUrgEDPNo = ? ORDER BY m.iUrgMsNo"));
        q.addBindValue(qlonglong(edp));
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out;
    }

    static QStringList bufferLines(TD040WndFrm *w)
    {
        QStringList out;
        for (int r = 0; r < w->GetMesaiGyouSuu(); ++r)
            out << line(w, r, 20014) + QLatin1Char('/') + line(w, r, 1013);
        return out;
    }
};

// One step of a clerk's session.
enum class Step { Prev, Next, New, TypeLine, Copy, Red, Delete, Save };

struct Session {
    const char *name;
    QList<Step> steps;
};

void PrintTo(const Session &s, std::ostream *os)
{
    *os << s.name;
}

class D040GridSessions : public D040GridTest, public ::testing::WithParamInterface<Session>
{
};

TEST_P(D040GridSessions, NoLineOfAnotherSlipIsShownOrSaved)
{
    TScriptedResponder answers;
    // Slips of four, one and two lines (navigation from a new slip meets the last first).
    saveSlip({ { "1", "A0001", "2", "" }, { "1", "C0001", "3", "" }, { "3", "", "", "50" },
        { "1", "B0001", "1", "" } });
    saveSlip({ { "1", "A0003", "1", "" } });
    saveSlip({ { "1", "C0001", "1", "" }, { "8", "", "", "" } });
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    expectGridShowsTheBuffer(w);

    for (Step s : GetParam().steps) {
        SCOPED_TRACE(int(s));
        answers.Clear();
        switch (s) {
        case Step::Prev:
            answers.Push(6);
            clickButton(w, 99001, 1);
            break;
        case Step::Next:
            answers.Push(6);
            clickButton(w, 99001, 2);
            break;
        case Step::New:
            answers.Push(6);
            clickButton(w, 99001, 3);
            break;
        case Step::TypeLine: {
            const int row = w->GetMesaiGyouSuu();
            if (head(w, 1041).isEmpty())
                typeHead(w, 1041, QStringLiteral("1"));
            typeCell(w, row, 20014, QStringLiteral("1"));
            typeCell(w, row, 1013, QStringLiteral("A0001"));
            typeCell(w, row, 1087, QStringLiteral("4"));
            ASSERT_EQ(w->GetMesaiGyouSuu(), row + 1);
            // The next line offered for input is empty.
            TTGrid *g = w->GetGridPtr();
            g->setFocus();
            g->SetCurCell(row + 1, g->ColumnOfItem(20014));
            QApplication::processEvents();
            break;
        }
        case Step::Copy:
            w->ModalRunner = [](QWidget *d) {
                auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
                if (!dlg)
                    return 2;
                return fdktest::DriveModal(dlg, [dlg] {
                    fdktest::DialogKey(dlg, Qt::Key_F5);
                    auto *copy = qobject_cast<QAbstractButton *>(dlg->Control(3, 99101, 2));
                    fdktest::FocusOn(copy);
                    fdktest::DialogKey(dlg, Qt::Key_Space);
                    fdktest::DialogKey(dlg, Qt::Key_F12);
                });
            };
            answers.Push(6);
            key(w, Qt::Key_F7);
            w->ModalRunner = nullptr;
            ASSERT_TRUE(seam(w).slip.IsNew());
            ASSERT_GT(w->GetMesaiGyouSuu(), 0);
            break;
        case Step::Red: {
            ASSERT_FALSE(seam(w).slip.IsNew());
            clickAkaden(w);
            ASSERT_EQ(head(w, 20007), QStringLiteral("2"));
            break;
        }
        case Step::Delete:
            ASSERT_FALSE(seam(w).slip.IsNew());
            answers.Push(6);
            key(w, Qt::Key_F4);
            break;
        case Step::Save: {
            const QStringList lines = bufferLines(w);
            const bool isNew = seam(w).slip.IsNew();
            const long shown = seam(w).slip.Edp();
            key(w, Qt::Key_F2);
            ASSERT_FALSE(seam(w).slip.Modified()) << answers.Codes().join(',').toStdString();
            const long edp
                = isNew ? scalar(QStringLiteral("SELECT max(iUrgEDPNo) FROM UrgDnpy")).toLongLong() : shown;
            EXPECT_EQ(storedLines(edp), lines);
            break;
        }
        }
        expectGridShowsTheBuffer(w);
        if (::testing::Test::HasFailure())
            return;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clerk, D040GridSessions, ::testing::Values(
    Session { "FourLinesThenNewOneLine", { Step::Prev, Step::Prev, Step::Prev, Step::New, Step::TypeLine, Step::Save } },
    Session { "FewerLinesEachMove", { Step::Prev, Step::Prev, Step::Prev, Step::Next, Step::Next, Step::TypeLine, Step::Save } },
    Session { "RedSlipThenNew", { Step::Prev, Step::Prev, Step::Prev, Step::Red, Step::New, Step::TypeLine, Step::Save } },
    Session { "RedSlipSavedThenShorterSlip", { Step::Prev, Step::Prev, Step::Prev, Step::Red, Step::Save, Step::Prev, Step::Prev } },
    Session { "DeleteTheLongSlip", { Step::Prev, Step::Prev, Step::Prev, Step::Delete, Step::TypeLine, Step::Save } },
    Session { "CopyThenShorterSlipThenNew", { Step::Copy, Step::Prev, Step::New, Step::TypeLine, Step::Save } },
    Session { "LongSlipThenNewCopy", { Step::Prev, Step::Prev, Step::Prev, Step::New, Step::Copy, Step::Prev, Step::Next } }),
    [](const ::testing::TestParamInfo<Session> &i) { return std::string(i.param.name); });
// clang-format on

// Number and list cells of a slip read back show what they showed while it was typed:
// an item nothing was entered in stays empty, not "0" or "0.00", and passing
// such a cell changes nothing.
TEST_F(D040GridTest, NumbersOfASlipReadBackShowAsTyped)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("1"));
    typeCell(w, 0, 20014, QStringLiteral("1"));
    typeCell(w, 0, 1013, QStringLiteral("A0001"));
    typeCell(w, 0, 1087, QStringLiteral("5"));
    typeCell(w, 1, 20014, QStringLiteral("8"));
    typeCell(w, 1, 1014, QStringLiteral("記事の行"));
    const int numbers[] = { 1028, 1086, 1087, 1088, 10024, 2026, 2003, 2014 };
    auto shown = [w, &numbers] {
        QStringList out;
        for (int r = 0; r < 2; ++r) {
            for (int item : numbers)
                out << QStringLiteral("%1:%2=%3").arg(r).arg(item).arg(cell(w, r, item));
        }
        return out;
    };
    const QStringList typed = shown();
    ASSERT_TRUE(typed.contains(QStringLiteral("0:1086=")));
    key(w, Qt::Key_F2);
    ASSERT_EQ(slips(), 1) << answers.Codes().join(',').toStdString();
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(shown(), typed);

    // Enter through the empty cells (numbers of the comment line, the business
    // class of the product line): nothing changes.
    TTGrid *g = w->GetGridPtr();
    activate(w);
    g->setFocus();
    for (const auto &[row, item] : { std::pair { 1, 1087 }, std::pair { 0, 2003 } }) {
        g->SetCurCell(row, g->ColumnOfItem(item));
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            fdktest::Press(w, Qt::Key_Return);
        EXPECT_FALSE(seam(w).slip.Modified()) << item;
    }
    EXPECT_EQ(shown(), typed);
}

// The window opens as large as its screen needs, the whole detail grid
// (金額 and 消費税 included) in view, as far as the main window's area allows.
TEST_F(D040GridTest, OpensAtTheSizeItsScreenNeedsWithinTheMainWindow)
{
    TScriptedResponder answers;
    for (const QSize area : { QSize(1900, 1000), QSize(900, 600) }) {
        SCOPED_TRACE(area.width());
        QMdiArea mdi;
        mdi.resize(area);
        mdi.show();
        QString code = QStringLiteral("D040");
        QString caption = QStringLiteral("売上伝票入力");
        auto *w = qobject_cast<TD040WndFrm *>(StartFunctionDailyMenuD(code, caption));
        ASSERT_NE(w, nullptr);
        QMdiSubWindow *sub = mdi.addSubWindow(w);
        w->show();
        QApplication::processEvents();
        ASSERT_NE(w->GetGridPtr(), nullptr);
        const QRect room = mdi.viewport()->rect();
        EXPECT_LE(sub->width(), room.width());
        EXPECT_LE(sub->height(), room.height());
        if (area.width() < 1000) {
            EXPECT_EQ(sub->width(), room.width());
            continue;
        }
        TTGrid *g = w->GetGridPtr();
        for (int item : { 2026, 2034, 2030 }) {
            SCOPED_TRACE(item);
            const QRect r = g->visualRect(g->model()->index(0, g->ColumnOfItem(item)));
            EXPECT_TRUE(g->viewport()->rect().contains(r))
                << r.x() << "+" << r.width() << " in " << g->viewport()->width();
        }
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
        seam(w).slip.SetModified(false);
    }
}

// A click into the product code of the next line to fill starts a product
// line there and leaves the editor on the product code; a click further down
// still leads to the line kind first.
TEST_F(D040GridTest, ClickIntoTheProductCodeOfTheNextLineStartsAProductLine)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("000001"));
    TTGrid *g = w->GetGridPtr();
    ASSERT_NE(g, nullptr);
    const int kindCol = g->ColumnOfItem(20014), codeCol = g->ColumnOfItem(1013);
    auto click = [g](int row, int col) {
        const QRect r = g->visualRect(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    };
    click(3, codeCol);
    EXPECT_EQ(g->currentColumn(), kindCol) << "not the next line: its kind first";
    EXPECT_TRUE(line(w, 3, 20014).isEmpty());
    click(0, codeCol);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), codeCol);
    EXPECT_EQ(line(w, 0, 20014), QStringLiteral("1")) << "a product line";
    EXPECT_EQ(cell(w, 0, 20014), QStringLiteral("1"));
    typeCell(w, 0, 1013, QStringLiteral("A0001"));
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("A0001"));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
    seam(w).slip.SetModified(false);
}

// A red slip shows its lines and totals in red, from its build to its save
// and when it is read again; another slip is not red.
TEST_F(D040GridTest, RedSlipIsShownInRed)
{
    TScriptedResponder answers;
    saveSlip({ { "1", "A0001", "2", "" }, { "1", "C0001", "3", "" } });
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    auto redness = [w] {
        QWidget *foot = nullptr;
        long col = -1;
        EXPECT_EQ(w->Generator()->GetCtrlObject(3, 0, 2022, 0, foot, col), 0);
        const QColor red = FromTColor(255);
        return QList<bool> { w->GetGridPtr()->palette().color(QPalette::Text) == red,
            foot && foot->palette().color(QPalette::Text) == red };
    };
    const QList<bool> no { false, false }, yes { true, true };
    EXPECT_EQ(redness(), no);
    answers.Push(6);
    clickButton(w, 99001, 1);
    EXPECT_EQ(redness(), no);
    clickAkaden(w);
    ASSERT_EQ(head(w, 20007), QStringLiteral("2"));
    EXPECT_EQ(redness(), yes);
    key(w, Qt::Key_F2);
    ASSERT_EQ(slips(), 2) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(redness(), no); // the new slip after the save
    clickButton(w, 99001, 1);
    ASSERT_EQ(head(w, 20007), QStringLiteral("2"));
    EXPECT_EQ(redness(), yes);
    clickButton(w, 99001, 1);
    EXPECT_EQ(redness(), no);
}

// The reference window each code item opens (browsing with Space or the
// button): the list kind and its option, by item and, for the product
// column, by the line's kind.
TEST_F(D040GridTest, EachCodeItemOpensItsReferenceList)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("000001"));
    struct Case {
        int item;
        const char *lineKind; // null: a header item
        int kind;
        int option;
    };
    // clang-format off
    const Case cases[] = {
        { 20001, nullptr, 18,  0 },
        { 1009,  nullptr, 2,   0 },
        { 1041,  nullptr, 6,   0x100 },
        { 1062,  nullptr, 8,   0x100 },
        { 1187,  nullptr, 6,   0x100 },
        { 2032,  nullptr, 4,   2032 },
        { 18001, nullptr, 15,  0 },
        { 19001, nullptr, 16,  0 },
        { 1013,  "1",     105, 0x100 },
        { 1013,  "2",     105, 0x100 },
        { 1013,  "8",     3,   20071 },
        { 1032,  "1",     11,  0x100 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        if (c.lineKind) {
            typeCell(w, 0, 20014, QString::fromLatin1(c.lineKind));
            w->GetGridPtr()->SetCurCell(0, w->GetGridPtr()->ColumnOfItem(c.item));
        }
        ASSERT_EQ(w->DispRefWnd(c.item, 1), 1);
        ASSERT_NE(w->RefForm1(), nullptr);
        EXPECT_EQ(w->RefForm1()->iRefKind, c.kind);
        EXPECT_EQ(w->RefForm1()->iOption, c.option);
        EXPECT_EQ(w->RefForm1()->cTkskCd.trimmed(), c.item == 1062 ? QStringLiteral("000001") : QString());
        w->RefForm1()->close();
    }
    EXPECT_EQ(w->DispRefWnd(1042, 1), 0); // a name has no list
}

} // namespace
