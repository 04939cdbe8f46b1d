#pragma once
// A slip window of kind W opened from the daily package's entry on the
// sample company, with helpers that read its buffer and screen and type
// into its real widgets. The windows a test opened are closed unchanged.

#include "daily/ScreenDlg.h"
#include "daily/Dpackmain.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/text/CConv.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/SlipTyping.h"
#include "tests/support/SlipWndAccess.h"
#include "tests/support/TestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QPointer>

#include <functional>

template <class W> class SlipWndTest : public SlipTestEnv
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
        for (QPointer<W> &w : m_windows) {
            if (w) {
                seam(w).slip.SetModified(false);
                delete w;
            }
        }
        QApplication::processEvents();
        SlipTestEnv::TearDown();
    }

    // The window of the function code as the menu opens it.
    W *openCode(const QString &function, const QString &title)
    {
        QString code = function;
        QString caption = title;
        QWidget *made = StartFunctionDailyMenuD(code, caption);
        auto *w = qobject_cast<W *>(made);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        m_windows << w;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        return w;
    }

    static QString head(W *w, int item) { return w->Proc()->GetData(item, 0, 0); }
    static QString line(W *w, int row, int item) { return w->Proc()->GetData(item, 1, row); }
    static QString foot(W *w, int item)
    {
        QString t;
        (void)w->Generator()->GetText(3, 0, item, 1, 0, t);
        return t;
    }
    static QString cell(W *w, int row, int item)
    {
        QString t;
        (void)w->Generator()->GetText(1, 0, item, 1, row, t);
        return t;
    }

    static void typeHead(W *w, int item, const QString &text) { sliptyping::typeHead(w, item, text); }
    static void typeCell(W *w, int row, int item, const QString &text)
    {
        sliptyping::typeCell(w, row, item, text);
    }
    static QWidget *activate(W *w) { return sliptyping::activate(w); }
    static void key(W *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { sliptyping::key(w, k, mods); }

    // The tables of the slip kind a window stores into.
    struct StoredKind {
        const char *head; // header table
        const char *lines; // line table
        const char *key; // EDP number column
        const char *lineNo; // line number column
    };
    // A statement with the kind's names put in: {H} header, {L} lines, {K} key, {N} line number.
    static QString sqlOf(const char *text, const StoredKind &k)
    {
        return QString::fromLatin1(text)
            .replace(QLatin1String("{H}"), QLatin1String(k.head))
            .replace(QLatin1String("{L}"), QLatin1String(k.lines))
            .replace(QLatin1String("{K}"), QLatin1String(k.key))
            .replace(QLatin1String("{N}"), QLatin1String(k.lineNo));
    }

    // The three typed lines of customer 000001 (tax per slip, cut) as
    // worked out by hand from the sample masters: tea 2 × 800 = 1,600 at the
    // reduced 8 %, pens 10 × 100 (the customer's price) = 1,000 at 10 %, a
    // discount of 100; tax 1,600 × 8 % = 128 and (1,000 − 100) × 10 % = 90;
    // cost 2 × 500 + 10 × 60, gross profit 2,500 − 1,600; the lines' own
    // margins tea 600 / 1,600, pens 400 / 1,000.
    static void expectThreeLinesFooted(W *w)
    {
        ASSERT_EQ(head(w, 1041), QStringLiteral("000001"));
        EXPECT_EQ(head(w, 1042), QStringLiteral("株式会社山田商店"));
        EXPECT_EQ(line(w, 0, 1012).trimmed(), QStringLiteral("5")); // the reduced rate class
        EXPECT_EQ(slipmath::value(line(w, 0, 2026)), slipmath::value(QStringLiteral("1600")));
        EXPECT_EQ(slipmath::value(line(w, 1, 2026)), slipmath::value(QStringLiteral("1000")));
        EXPECT_EQ(slipmath::value(line(w, 2, 2026)), slipmath::value(QStringLiteral("-100")));
        EXPECT_TRUE(seam(w).slip.Modified());
        EXPECT_EQ(foot(w, 2029), money("2500"));
        EXPECT_EQ(foot(w, 2016), money("218"));
        EXPECT_EQ(foot(w, 2022), money("2718"));
        EXPECT_EQ(foot(w, 2027), money("1600"));
        EXPECT_EQ(foot(w, 2028), money("900"));
        EXPECT_EQ(cell(w, 0, 2030), QStringLiteral("37.50%"));
        EXPECT_EQ(cell(w, 1, 2030), QStringLiteral("40.00%"));
    }

    // The three typed lines saved by F2 (see the kinds' typeThreeLines):
    // one slip of three lines totalling 2,718, the window on a new slip
    // after it; the slip's EDP number.
    qint64 expectThreeLinesSavedByF2(W *w, TScriptedResponder &answers, const StoredKind &k)
    {
        key(w, Qt::Key_F2);
        EXPECT_EQ(scalar(sqlOf("SELECT count(*) FROM {H}", k)).toInt(), 1)
            << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(seam(w).slip.IsNew());
        EXPECT_FALSE(seam(w).slip.Modified());
        const qint64 saved = scalar(sqlOf("SELECT {K} FROM {H}", k)).toLongLong();
        EXPECT_EQ(scalar(sqlOf("SELECT count(*) FROM {L} WHERE {K} = ?", k), { saved }).toInt(), 3);
        EXPECT_EQ(slipmath::value(scalar(sqlOf("SELECT mTtlKngk FROM {H}", k)).toString()),
            slipmath::value(QStringLiteral("2718")));
        return saved;
    }

    // The pens of line 2 changed to 12 on the saved slip shown and saved by
    // F2: the footer's figure before tax is 2,700, the store holds 12.
    void expectQuantityChangeSavedByF2(W *w, qint64 saved, const StoredKind &k)
    {
        typeCell(w, 1, 1087, QStringLiteral("12"));
        EXPECT_TRUE(seam(w).slip.Modified());
        EXPECT_EQ(foot(w, 2029), money("2700"));
        key(w, Qt::Key_F2);
        EXPECT_EQ(
            slipmath::value(scalar(sqlOf("SELECT mSry FROM {L} WHERE {K} = ? AND {N} = 2", k), { saved }).toString()),
            slipmath::value(QStringLiteral("12")));
    }

    // The saved slip before the new one deleted by F4, the question answered
    // Yes: nothing of it stays and the window ends on a new slip.
    void expectDeletedByF4(W *w, TScriptedResponder &answers, const StoredKind &k)
    {
        ASSERT_EQ(w->MovePrev(), 1);
        answers.Push(6);
        key(w, Qt::Key_F4);
        EXPECT_EQ(scalar(sqlOf("SELECT count(*) FROM {H}", k)).toInt(), 0);
        EXPECT_EQ(scalar(sqlOf("SELECT count(*) FROM {L}", k)).toInt(), 0);
        EXPECT_TRUE(seam(w).slip.IsNew());
        EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_CONFIRM_DELETE_DATA")));
    }

    // F7 on a new slip after the saved one: the search dialog (called with
    // the kind's caller kind and function code) answered with F5 and Enter
    // finds the saved slip and the window shows it in search mode.
    static void searchByF7(
        W *w, qint64 saved, int callerKind, const QString &function, TScriptedResponder &answers)
    {
        ASSERT_EQ(w->MoveNew(), 1);
        EXPECT_FALSE(seam(w).slip.Modified());
        w->ModalRunner = [callerKind, function](QWidget *d) {
            auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
            if (!dlg)
                return 2;
            EXPECT_EQ(dlg->CallerKind, callerKind);
            EXPECT_EQ(dlg->FuncCode, function);
            return fdktest::DriveModal(dlg, [dlg] {
                fdktest::DialogKey(dlg, Qt::Key_F5);
                fdktest::DialogKey(dlg, Qt::Key_Return);
            });
        };
        key(w, Qt::Key_F7);
        w->ModalRunner = nullptr;
        EXPECT_EQ(w->m_f7Result, 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(seam(w).iSearchMode, 1);
        EXPECT_EQ(seam(w).slip.Edp(), saved);
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("(検索中)")));
    }

    // In the search dialog: copy mode by its check box and Space, the
    // source kind picked, F12 takes the slip listed.
    static void copyByKeys(TYA10DlgFrm *dlg, int kind)
    {
        auto *copy = qobject_cast<QAbstractButton *>(dlg->Control(3, 99101, 2));
        ASSERT_NE(copy, nullptr);
        fdktest::FocusOn(copy);
        fdktest::DialogKey(dlg, Qt::Key_Space);
        ASSERT_TRUE(copy->isChecked());
        auto *kinds = qobject_cast<QComboBox *>(dlg->Control(3, 99102, 1));
        ASSERT_NE(kinds, nullptr);
        kinds->setCurrentIndex(kinds->findData(kind));
        fdktest::DialogKey(dlg, Qt::Key_F12);
    }

    // The search of searchByF7, then F3 ends it on a new slip.
    static void expectSearchByF7(
        W *w, qint64 saved, int callerKind, const QString &function, TScriptedResponder &answers)
    {
        searchByF7(w, saved, callerKind, function, answers);
        EXPECT_FALSE(w->Bar()->Get_Mask(2)); // F3 ends the search
        key(w, Qt::Key_F3);
        EXPECT_EQ(seam(w).iSearchMode, 0);
        EXPECT_TRUE(seam(w).slip.IsNew());
    }

    // User 2 (佐藤) in the visitor table, for a save by another user.
    void addSecondUser()
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Visitor (iUserCd, cUserNm, cName, iVisitorNInt1, "
                                        "cPassHash) VALUES (2, 'sato', '佐藤', 0, '')")));
    }

    // Window a has read the saved slip, window b changes line 1's quantity
    // (or the line item given) to 4 (theirs) and saves, then user 2 saves
    // a's stale change to 6 (mine): a meets the other user's message and the
    // stored value (stored, a query of line 1's item) stays theirs.
    void expectTheOtherUsersSaveStands(W *a, W *b, TScriptedResponder &answers, const QString &stored,
        int item = 1087, const QString &theirs = QStringLiteral("4"),
        const QString &mine = QStringLiteral("6"))
    {
        QApplication::setActiveWindow(b);
        typeCell(b, 0, item, theirs);
        key(b, Qt::Key_F2);
        login(2);
        answers.Clear();
        QApplication::setActiveWindow(a);
        typeCell(a, 0, item, mine);
        key(a, Qt::Key_F2);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("Z000E_CHANGE_ANOTHERUSER") });
        EXPECT_EQ(slipmath::value(scalar(stored).toString()), slipmath::value(theirs));
    }

    // An amount as the footer shows it (thousands separators, no decimals).
    static QString money(const char *text)
    {
        return CConv::CommaStr(slipmath::value(QLatin1String(text)), 0);
    }

    // A header date picked in its picker and left.
    static void setDate(W *w, int item, int date)
    {
        QWidget *made = nullptr;
        long col = -1;
        ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, item, 1, made, col), 0);
        auto *picker = qobject_cast<TDTPickerEx *>(made);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->SetDateByValue(date));
        w->Ctrl_Exit(picker);
        QApplication::processEvents();
    }

    // Shows a dialog of the window, lets act work on it, then gives it F12
    // (OK) as a key; the result the dialog closed with.
    static int confirm(TScreenDlg *dlg, const std::function<void()> &act)
    {
        dlg->show();
        QApplication::processEvents();
        act();
        QApplication::setActiveWindow(dlg);
        fdktest::DialogKey(dlg, Qt::Key_F12);
        QApplication::processEvents();
        return dlg->ModalResult();
    }

    // The automatic run of a function code ("D040AUTO") as the shell starts
    // it, in the task mode, the search dialog answered with searchAnswer: the
    // class names of the dialogs it opened. The window must hide and close
    // itself without a message; the task's done flag is left for the caller.
    // shownAtOnce: shown right after it is made, as the main window does
    // (deleted on close), so the task's timer can fire while it sets up.
    static QStringList runAutoTask(
        const QString &function, int mode, int searchAnswer, bool shownAtOnce = false)
    {
        TScriptedResponder answers;
        TAutoTaskforFdk::Inst()->Reset();
        TAutoTaskforFdk::Inst()->SetMode(short(mode));
        QString code = function, caption;
        QPointer<W> w = qobject_cast<W *>(StartFunctionDailyMenuD(code, caption));
        EXPECT_TRUE(w);
        if (!w)
            return {};
        EXPECT_EQ(seam(w).iAutoFlg, 1);
        QStringList opened;
        w->ModalRunner = [&](QWidget *d) {
            opened << QString::fromLatin1(d->metaObject()->className());
            return searchAnswer;
        };
        if (shownAtOnce) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        }
        for (int i = 0; i < 5 && w; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(!w || !w->isVisible()) << "the window closes itself";
        if (w)
            delete w;
        EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(',').toStdString();
        return opened;
    }

    QList<QPointer<W>> m_windows;
};
