// The payment-slip settings of the invoices (D084, D085) and the billing
// print dialog's steps around them: the settings reach the print conditions
// only after OK and become the company's when the conditions are saved; the
// invoice-form check of the checked customers; the custom item the billed
// amount goes into.

#include "tests/daily/D080/BillingFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include "daily/D046dlg.h"
#include "daily/D080/D080prn.h"
#include "daily/D080/D080proc.h"
#include "daily/D080/D080wnd.h"
#include "daily/D080/D081dlg.h"
#include "daily/D080/D082dlg.h"
#include "daily/D080/D084dlg.h"
#include "framework/NumEdit.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{

void pick(QWidget *w, int index)
{
    auto *c = qobject_cast<QComboBox *>(w);
    ASSERT_NE(c, nullptr);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}

void typeIn(QWidget *w, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    if (auto *c = qobject_cast<QComboBox *>(w))
        e = c->lineEdit();
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->setText(text);
    Q_EMIT e->textEdited(text);
}

void key(QWidget *w, int k)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key(k));
}

// The stamp dialog answers a module width as soon as it is open.
void answerStampDialog(const QString &width)
{
    QTimer::singleShot(0, [width] {
        TD046DlgFrm *stamp = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<TD046DlgFrm *>(w); s && s->isVisible())
                stamp = s;
        ASSERT_NE(stamp, nullptr);
        auto *edit = qobject_cast<TNumEdit *>(stamp->Ctrl(2, 99022));
        ASSERT_NE(edit, nullptr);
        edit->SetStrValue(width);
        stamp->Ok();
    });
}

class D084DlgTest : public BillingFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        BillingFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        // The installation's settings name the management database (the data-ID check reads it).
        TRegMgr::SetConfigRoot(path(QStringLiteral("config")));
        QString key;
        ASSERT_TRUE(TNameMgr::Instance()->Initiate());
        ASSERT_TRUE(TNameMgr::Instance()->GetName(5, key));
        ASSERT_EQ(
            TRegMgr().SetString(key, QStringLiteral("ManageDb"), QStringLiteral("FrontMng")), TRegMgr::Ok);
        proc = std::make_unique<TD080Proc>();
        QString e;
        ASSERT_TRUE(proc->Init(e)) << e.toStdString();
    }
    void TearDown() override
    {
        delete wnd;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        proc.reset();
        TMsgMgr::Release();
        TRegMgr::SetConfigRoot(QString());
        TNameMgr::Release();
        BillingFixture::TearDown();
    }

    int runModal(TD084DlgFrm *dlg, const std::function<void(TD084DlgFrm *)> &act)
    {
        QTimer::singleShot(0, dlg, [dlg, act] {
            QApplication::setActiveWindow(dlg);
            QApplication::processEvents();
            act(dlg);
            if (dlg->isVisible())
                dlg->close();
        });
        return dlg->ShowModal();
    }

    // The billing window over closing group 31 with its four customers listed.
    void openGroup31()
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            TD081DlgFrm *d = wnd ? wnd->ConditionsDialog() : nullptr;
            if (!d || !d->isVisible() || !d->Generator())
                return;
            timer->stop();
            timer->deleteLater();
            QWidget *group = nullptr;
            long col = 0;
            d->Generator()->GetCtrlObject(3, 0, 1035, 1, group, col);
            ASSERT_NE(group, nullptr);
            QApplication::setActiveWindow(d);
            group->setFocus();
            QTest::keyClicks(group, QStringLiteral("3"));
            QTest::keyClick(group, Qt::Key_F12);
        });
        timer->start();
        wnd = new TD080WndFrm;
        wnd->SetToday(kDay);
        wnd->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return wnd->RowCount() == 4; }, fdktest::kPatienceMs));
    }

    // F9, then act on the billing print dialog once it is open.
    void withPrintDialog(const std::function<void(TD082DlgFrm *)> &act)
    {
        bool ran = false;
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act, &ran] {
            TD082DlgFrm *d = wnd ? wnd->PrintDialogForm() : nullptr;
            if (!d || !d->isVisible() || !d->Generator())
                return;
            timer->stop();
            timer->deleteLater();
            QApplication::setActiveWindow(d);
            ran = true;
            act(d);
            if (d->isVisible() && d->ModalResult() == 0)
                key(d->Ctrl(1, 70053), Qt::Key_Escape);
        });
        timer->start();
        QTest::keyClick(wnd->ListGrid(), Qt::Key_F9);
        EXPECT_TRUE(ran);
    }

    // The form of the print dialog's list with this code becomes the chosen one.
    static void chooseForm(TD082DlgFrm *d, const QString &code)
    {
        const QList<tagStREPORTINFO> &forms = d->YoshikiList();
        for (int i = 0; i < forms.size(); ++i)
            if (forms.at(i).cYoshikiCd == code)
                pick(d->Ctrl(2, 1175), i);
        ASSERT_EQ(wnd_form(d), code);
    }
    static QString wnd_form(TD082DlgFrm *d)
    {
        auto *c = qobject_cast<QComboBox *>(d->Ctrl(2, 1175));
        const int i = c ? c->currentIndex() : -1;
        return i >= 0 ? d->YoshikiList().at(i).cYoshikiCd : QString();
    }

    std::unique_ptr<TD080Proc> proc;
    QPointer<TD080WndFrm> wnd;
};

// D085 (agency forms): a deadline date is needed for the fixed-date choice,
// the company code must be digits, the data ID one or two digits from 01,
// not another company's, and a change of the company's own is asked; each
// refusal names its field, keeps the dialog open and the values as before.
TEST_F(D084DlgTest, AgencyFormsCheckTheDeadlineCompanyCodeAndDataId)
{
    CreateDatabase(QStringLiteral("Comp02"));
    fdktest::ExpectSql(
        OpenDb(QStringLiteral("Comp02")), QStringLiteral("UPDATE JshInfo SET cJshInfoNChr8 = '01'"));
    fdktest::ExpectSql(OpenDb(QStringLiteral("FrontMng")),
        QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm) VALUES (99, '支社', 'Comp02')"));
    sql(QStringLiteral("UPDATE JshInfo SET cJshInfoNChr8 = '03'"));
    TScriptedResponder answers;
    StD080PrintInfo info;
    info.kaishaCd.clear();
    info.dataId.clear();
    TD084DlgFrm d(nullptr, proc.get());
    d.SetMode(1);
    d.SetValues(info);
    const int result = runModal(&d, [&](TD084DlgFrm *x) {
        EXPECT_EQ(x->Generator()->Definition().code, QStringLiteral("D085"));
        // The proposal: the smallest data ID no other company uses.
        EXPECT_EQ(qobject_cast<QLineEdit *>(x->Ctrl(6, 3195))->text(), QStringLiteral("02"));
        QWidget *deadline = x->Ctrl(6, 99021), *code = x->Ctrl(6, 99023), *id = x->Ctrl(6, 3195);
        struct Step {
            std::function<void()> type;
            const char *message;
            QWidget *focus;
        };
        const Step steps[] = {
            { [&] { pick(deadline, 1); }, "D080E_CLOSEDATE_NOTHING", x->Ctrl(6, 13032) },
            { [&] { pick(deadline, 0), typeIn(code, QStringLiteral("12a45")); }, "D080E_COMPANYCODE_NOTHING",
                code },
            { [&] { typeIn(code, QStringLiteral(" 1234")), typeIn(id, QStringLiteral("0")); },
                "D080E_DATAID_RANGE", id },
            { [&] { typeIn(id, QStringLiteral("1")); }, "D080E_USED_DATAID", id },
            { [&] { typeIn(id, QStringLiteral("4")); }, "D080W_CHANGE_DATAID", id }, // answered No
        };
        for (const Step &s : steps) {
            SCOPED_TRACE(s.message);
            s.type();
            answers.Clear();
            x->Ok();
            EXPECT_EQ(answers.Codes(), QStringList { QString::fromLatin1(s.message) });
            if (QLatin1String(s.message) == QLatin1String("D080E_USED_DATAID")) {
                EXPECT_EQ(answers.Shown().value(0).params, QStringList { QStringLiteral("01") });
            }
            EXPECT_TRUE(x->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), s.focus);
            EXPECT_EQ(x->Values().kaishaCd, QString());
            EXPECT_EQ(x->Values().furikomiFlag, info.furikomiFlag);
        }
        answers.Clear();
        answers.Push(6);
        x->Ok();
    });
    EXPECT_EQ(result, TZelForm::mrOk);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D080W_CHANGE_DATAID") });
    StD080PrintInfo out;
    d.GetValues(out);
    EXPECT_EQ(out.kaishaCd, QStringLiteral("1234"));
    EXPECT_EQ(out.dataId, QStringLiteral("04"));
    EXPECT_EQ(out.shrKigenDay, 99999999);
    EXPECT_EQ(out.furikomiFlag, 1);
}

// D084 (other forms): OK checks nothing, and the settings flag follows the
// print switches; the deadline counts only where it may print, the slip
// number never.
TEST_F(D084DlgTest, BasicModeFlagFollowsThePrintSwitches)
{
    struct Case {
        const char *name;
        quint8 own, amount, slipNo, date, lines, deadline;
        bool deadlineAllowed;
        quint8 flag;
    };
    // clang-format off
    const Case cases[] = {
        { "nothing",              0, 0, 0, 0, 0, 0, true,  0 },
        { "slip number only",     0, 0, 1, 0, 0, 0, true,  0 },
        { "deadline, cutoff",     0, 0, 0, 0, 0, 1, true,  1 },
        { "deadline, ad hoc",     0, 0, 0, 0, 0, 1, false, 0 },
        { "own company data",     1, 0, 0, 0, 0, 0, true,  1 },
        { "message lines",        0, 0, 0, 0, 1, 0, false, 1 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StD080PrintInfo info;
        info.jshKoyu = c.own;
        info.prtKngk = c.amount;
        info.prtDnpyNo = c.slipNo;
        info.prtDate = c.date;
        info.prtTsushin = c.lines;
        info.shrKigen = c.deadline;
        info.kaishaCd.clear(); // not checked in this mode
        TScriptedResponder answers;
        TD084DlgFrm d(nullptr, proc.get());
        d.SetDeadlineAllowed(c.deadlineAllowed);
        d.SetValues(info);
        const int result = runModal(&d, [&](TD084DlgFrm *x) {
            EXPECT_EQ(x->Generator()->Definition().code, QStringLiteral("D084"));
            EXPECT_EQ(x->Ctrl(4, 20097, 0)->isEnabled(), c.lines == 1 && c.deadlineAllowed);
            key(x->Ctrl(2, 20092, 0), Qt::Key_F12);
        });
        EXPECT_EQ(result, TZelForm::mrOk);
        EXPECT_TRUE(answers.Codes().isEmpty());
        EXPECT_EQ(d.Values().furikomiFlag, c.flag);
    }
}

// Through F9: the payment-slip button opens D085 for the convenience-store
// form; what is clicked, typed and set in the stamp dialog there reaches
// the print conditions only after OK (Esc gives nothing back); saving the
// conditions stores the agency settings as the company's, the module word
// the one way the readers take it.
TEST_F(D084DlgTest, PaymentSlipSettingsReachTheConditionsOnlyAfterOkAndSaveAsTheCompanys)
{
    TScriptedResponder answers;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    withPrintDialog([&](TD082DlgFrm *d) {
        EXPECT_FALSE(d->Ctrl(2, 99008, 0)->isEnabled());
        // The invoice-and-slip form has its payment-slip settings too.
        ASSERT_NO_FATAL_FAILURE(chooseForm(d, QStringLiteral("D040G11")));
        EXPECT_TRUE(d->Ctrl(2, 99008, 0)->isEnabled());
        ASSERT_NO_FATAL_FAILURE(chooseForm(d, QStringLiteral("D040N09")));
        ASSERT_TRUE(d->Ctrl(2, 99008, 0)->isEnabled());
        EXPECT_FALSE(d->Ctrl(8, 99010, 0)->isEnabled()) << "no PDF on the agency's paper";
        const StD080PrintInfo &rec = wnd->Printer()->PrintInfo();
        const StD080PrintInfo before = rec;
        for (const int leave : { Qt::Key_Escape, Qt::Key_F12 }) {
            SCOPED_TRACE(leave);
            bool opened = false;
            QTimer::singleShot(0, [&] {
                auto *p = qobject_cast<TD084DlgFrm *>(d->PaymentSlipDialog());
                ASSERT_NE(p, nullptr);
                opened = true;
                QApplication::setActiveWindow(p);
                EXPECT_EQ(p->Mode(), 2);
                EXPECT_TRUE(p->Ctrl(6, 99004, 0)->isEnabled());
                key(p->Ctrl(2, 20092, 0), Qt::Key_Space); // read into the dialog at once
                typeIn(p->Ctrl(6, 99023), QStringLiteral("54321"));
                typeIn(p->Ctrl(6, 3195), QStringLiteral("7"));
                answerStampDialog(QStringLiteral("0.25"));
                p->OpenD046();
                if (leave == Qt::Key_F12)
                    answers.Push(6); // the company's data ID 01 becomes 07
                key(p->Ctrl(2, 20092, 0), leave);
            });
            key(d->Ctrl(2, 99008, 0), Qt::Key_Space);
            ASSERT_TRUE(opened);
            if (leave == Qt::Key_Escape) {
                EXPECT_EQ(rec.jshKoyu, before.jshKoyu);
                EXPECT_EQ(rec.kaishaCd, before.kaishaCd);
                EXPECT_EQ(rec.moduleWidth, before.moduleWidth);
                EXPECT_EQ(rec.dataId, before.dataId);
            } else {
                EXPECT_EQ(rec.jshKoyu, before.jshKoyu ? 0 : 1);
                EXPECT_EQ(rec.kaishaCd, QStringLiteral("54321"));
                EXPECT_EQ(rec.moduleWidth, 25);
                EXPECT_EQ(rec.dataId, QStringLiteral("07"));
                EXPECT_TRUE(d->Ctrl(2, 99008, 0)->font().bold());
            }
        }
        typeIn(d->Ctrl(1, 70053), QStringLiteral("振込用"));
        key(d->Ctrl(1, 70053), Qt::Key_F3);
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT cJshInfoNChr2 FROM JshInfo")).toString().trimmed(),
        QStringLiteral("54321"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT cJshInfoNChr8 FROM JshInfo")).toString().trimmed(),
        QStringLiteral("07"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iJshInfoNInt6 FROM JshInfo")).toInt(),
        TFurikomiCode::PackModule(25, 0));
    EXPECT_EQ(answers.Codes().count(QStringLiteral("D080W_CHANGE_DATAID")), 1);
}

// Saving the conditions writes the condition and the company's payment-slip
// settings together: when either cannot be written, neither is, the
// operator is told why, and the company data read afterwards is as stored.
TEST_F(D084DlgTest, ConditionsAndPaymentSlipSettingsAreSavedTogetherOrNotAtAll)
{
    const struct {
        const char *what;
        QString name;
        bool refuseSettings;
        QString code;
    } cases[] = {
        { "the condition's name cannot be stored", QStringLiteral("振込\U0001F600"), false,
            QStringLiteral("D040E_JKN_NAME_CHAR") },
        { "the company's settings cannot be written", QStringLiteral("振込用"), true,
            QStringLiteral("SQLEXCEPT") },
    };
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    const QString before = scalar(QStringLiteral("SELECT cJshInfoNChr2 FROM JshInfo")).toString().trimmed();
    ASSERT_NE(before, QStringLiteral("54321"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refuseSettings) {
            if (fdktest::OnServer()) {
                sql(QStringLiteral("CREATE FUNCTION refuse_jsh() RETURNS trigger LANGUAGE plpgsql AS"
                                   " $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
                sql(QStringLiteral("CREATE TRIGGER refuse_jsh BEFORE UPDATE ON JshInfo FOR EACH ROW"
                                   " EXECUTE FUNCTION refuse_jsh()"));
            } else {
                sql(QStringLiteral("CREATE TRIGGER refuse_jsh BEFORE UPDATE ON JshInfo"
                                   " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            }
        }
        TScriptedResponder answers;
        withPrintDialog([&](TD082DlgFrm *d) {
            ASSERT_NO_FATAL_FAILURE(chooseForm(d, QStringLiteral("D040N09")));
            StD080PrintInfo &rec = wnd->Printer()->PrintInfo();
            rec.kaishaCd = QStringLiteral("54321");
            typeIn(d->Ctrl(1, 70053), c.name);
            key(d->Ctrl(1, 70053), Qt::Key_F3);
        });
        ASSERT_EQ(answers.Codes().size(), 1);
        EXPECT_EQ(answers.Codes().at(0), c.code);
        EXPECT_EQ(scalar(QStringLiteral("SELECT cJshInfoNChr2 FROM JshInfo")).toString().trimmed(), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn WHERE cDispID = 'D080'")).toInt(), 0);
        StCMP cmp;
        ASSERT_EQ(TCmpMgr::Instance()->GetCmpData(cmp), 0);
        EXPECT_EQ(cmp.cJshInfoNChr2.trimmed(), before);
    }
}

// A store of the payment-slip settings that cannot write (another user holds
// the company row) fails with its error and leaves no transaction open: the
// next store is written and seen by others.
TEST_F(D084DlgTest, AFailedStoreOfThePaymentSlipSettingsLeavesNothingOpen)
{
    StD080PrintInfo info;
    info.kaishaCd = QStringLiteral("11111");
    info.dataId = QStringLiteral("09");
    QSqlDatabase other = OpenObserver(QStringLiteral("d084-other"), m_company);
    ASSERT_TRUE(other.isOpen());
    {
        QSqlQuery o(other);
        ASSERT_TRUE(
            o.exec(fdktest::OnServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(o.exec(QStringLiteral("UPDATE JshInfo SET cJshInfoNChr2 = '22222'")));
        QString err;
        EXPECT_FALSE(proc->HozonFurikomiInfo(info, err));
        EXPECT_TRUE(err.startsWith(QStringLiteral("[SQLEXCEPT]"))) << err.toStdString();
        ASSERT_TRUE(o.exec(QStringLiteral("ROLLBACK")));
    }
    QString err;
    ASSERT_TRUE(proc->HozonFurikomiInfo(info, err)) << err.toStdString();
    QSqlQuery o(other);
    ASSERT_TRUE(o.exec(QStringLiteral("SELECT cJshInfoNChr2, cJshInfoNChr8 FROM JshInfo")));
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.value(0).toString().trimmed(), QStringLiteral("11111"));
    EXPECT_EQ(o.value(1).toString().trimmed(), QStringLiteral("09"));
    o.finish();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("d084-other"));
}

// The invoice-form check: five customers a statement; a customer of the
// list with a form of its own other than the chosen one is a mismatch, one
// with the chosen form or none is not; a broken list cannot be checked.
TEST_F(D084DlgTest, InvoiceFormCheckFindsCustomersWithAnotherForm)
{
    struct Case {
        const char *name;
        const char *list;
        int form6; // Tksk.iShtSkyshYsk of customer 6
        bool ok;
        quint8 mismatch;
    };
    // clang-format off
    const Case cases[] = {
        { "another form in the second five", "1,2,3,4,5,6", 800200, true,  1 },
        { "the chosen form",                 "1,2,3,4,5,6", 800100, true,  0 },
        { "no form of its own",              "1,2,3,4,5,6", 0,      true,  0 },
        { "not in the list",                 "1,2,3",       800200, true,  0 },
        { "a broken list",                   "1,x",         800200, false, 0 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("UPDATE Tksk SET iShtSkyshYsk = ? WHERE iTkskEDPNo = 6"), { c.form6 });
        QString err;
        quint8 mismatch = 0;
        EXPECT_EQ(proc->ChkSkyshYsk(800100, QString::fromLatin1(c.list), err, mismatch), c.ok)
            << err.toStdString();
        EXPECT_EQ(mismatch, c.mismatch);
    }
}

// Through F9: a checked customer billed on another form is asked about
// before print (No keeps the dialog open) and not before the cutoff alone;
// with a custom item in use, the billed amount goes into the chosen one.
TEST_F(D084DlgTest, PrintAsksAboutAnotherFormAndTheCutoffFillsTheCustomItem)
{
    sql(QStringLiteral("UPDATE Tksk SET iShtSkyshYsk = 800200 WHERE iTkskEDPNo = 2"));
    sql(QStringLiteral("UPDATE Kmk SET iHyj = 1, cKmkNm = '請求額' WHERE iKmkCd = 13042"));
    TScriptedResponder answers;
    ASSERT_NO_FATAL_FAILURE(openGroup31());
    withPrintDialog([&](TD082DlgFrm *d) {
        EXPECT_EQ(wnd_form(d), QStringLiteral("D080A00"));
        // Print, answered No: the dialog stays.
        key(d->Ctrl(1, 70053), Qt::Key_F12);
        EXPECT_EQ(answers.Codes().value(0), QStringLiteral("D080N_SEIKYU_DIFF"));
        EXPECT_EQ(answers.Shown().value(0).params, QStringList { QStringLiteral("請求書（明細）A4") });
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->OutputMode(), 0);
        // The custom item: the list offers the item in use.
        QWidget *own = d->Ctrl(6, 70078, 0);
        auto *items = qobject_cast<QComboBox *>(d->Ctrl(6, 70081));
        ASSERT_TRUE(own && items);
        EXPECT_TRUE(own->isEnabled());
        EXPECT_FALSE(items->isEnabled());
        ASSERT_EQ(items->count(), 1);
        EXPECT_EQ(items->itemText(0), QStringLiteral("請求額"));
        key(own, Qt::Key_Space);
        EXPECT_TRUE(items->isEnabled());
        // The cutoff alone asks nothing.
        answers.Clear();
        key(d->Ctrl(1, 70068, 0), Qt::Key_Space);
        key(d->Ctrl(1, 70068, 0), Qt::Key_F12);
    });
    EXPECT_FALSE(answers.Codes().contains(QStringLiteral("D080N_SEIKYU_DIFF")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answers.Codes().contains(QStringLiteral("D080N_SEIKYU_END")); }, fdktest::kPatienceMs))
        << answers.Codes().join(u' ').toStdString();
    EXPECT_EQ(wnd->Printer()->PrintInfo().ownItemCode, 13042);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou2 FROM Tksk WHERE iTkskEDPNo = 1")).toString(),
        QStringLiteral("32,457"));
}

} // namespace
