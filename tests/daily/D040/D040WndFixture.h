#pragma once
// The sales slip window opened from the daily package's entry on the sample
// company, with helpers that type into its real widgets.

#include "daily/D040/D040proc.h"
#include "daily/D040/D040wnd.h"
#include "daily/Dpackmain.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

class D040WndTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        TMsgMgr::Release();
    }

    void TearDown() override
    {
        for (QPointer<TD040WndFrm> &w : m_windows) {
            if (w) {
                w->iModified = 0;
                delete w;
            }
        }
        QApplication::processEvents();
        SlipTestEnv::TearDown();
    }

    TD040WndFrm *open()
    {
        QString code = QStringLiteral("D040");
        QString caption = QStringLiteral("売上伝票入力");
        QWidget *made = StartFunctionDailyMenuD(code, caption);
        auto *w = qobject_cast<TD040WndFrm *>(made);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        m_windows << w;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return w;
    }

    static QString head(TD040WndFrm *w, int item) { return w->Proc()->GetData(item, 0, 0); }
    static QString line(TD040WndFrm *w, int row, int item) { return w->Proc()->GetData(item, 1, row); }
    static QString foot(TD040WndFrm *w, int item)
    {
        QString t;
        (void)w->Generator()->GetText(3, 0, item, 1, 0, t);
        return t;
    }
    static QString cell(TD040WndFrm *w, int row, int item)
    {
        QString t;
        (void)w->Generator()->GetText(1, 0, item, 1, row, t);
        return t;
    }

    // Types a header field and leaves it with Enter.
    static void typeHead(TD040WndFrm *w, int item, const QString &text)
    {
        activate(w);
        ASSERT_EQ(w->Generator()->SetFocus(0, 0, item, 1, -1), 0);
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        if (auto *e = qobject_cast<QLineEdit *>(f))
            e->selectAll();
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Types a grid cell (a list cell takes the entry of the code) and leaves it with Enter.
    static void typeCell(TD040WndFrm *w, int row, int item, const QString &text)
    {
        TTGrid *g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        activate(w);
        g->setFocus();
        QApplication::processEvents();
        const int col = g->ColumnOfItem(item);
        ASSERT_GE(col, 0);
        g->SetCurCell(row, col);
        QApplication::processEvents();
        QWidget *ed = g->ActiveEditor();
        ASSERT_NE(ed, nullptr) << "no editor on item " << item;
        if (auto *combo = qobject_cast<QComboBox *>(ed)) {
            const int idx
                = combo->findData(text.toInt()) >= 0 ? combo->findData(text.toInt()) : text.toInt() - 1;
            combo->setCurrentIndex(idx);
        } else if (auto *e = qobject_cast<QLineEdit *>(ed); e && text.toLatin1() != text.toUtf8()) {
            e->setText(text); // QTest types ASCII keys only
        } else {
            if (auto *e = qobject_cast<QLineEdit *>(ed))
                e->selectAll();
            QTest::keyClicks(ed, text);
        }
        QTest::keyClick(ed, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Makes the window the active one, with the focus inside it.
    static QWidget *activate(TD040WndFrm *w)
    {
        QApplication::setActiveWindow(w);
        QWidget *f = QApplication::focusWidget();
        if (!f || f->window() != w) {
            (w->focusWidget() ? w->focusWidget() : w)->setFocus();
            QApplication::processEvents();
            f = QApplication::focusWidget();
        }
        return f && f->window() == w ? f : w;
    }

    static void key(TD040WndFrm *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(activate(w), Qt::Key(k), mods);
        QApplication::processEvents();
    }

    // The three-line slip of customer 000001: reduced-rate tea, pens, a discount.
    void typeThreeLines(TD040WndFrm *w)
    {
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, 20014, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("C0001"));
        typeCell(w, 0, 1087, QStringLiteral("2"));
        typeCell(w, 1, 20014, QStringLiteral("1"));
        typeCell(w, 1, 1013, QStringLiteral("A0001"));
        typeCell(w, 1, 1087, QStringLiteral("10"));
        typeCell(w, 2, 20014, QStringLiteral("3"));
        typeCell(w, 2, 2026, QStringLiteral("100"));
    }

    long slips() { return scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toLongLong(); }

    QList<QPointer<TD040WndFrm>> m_windows;
};
