// The bookkeeping in the company list, the path checks, the online panel's
// capacity text, the backup at exit as the settings say (also after a slip
// was saved), and the two dialogs driven by keys.

#include "BackupTestEnv.h"

#include "daily/Dpackmain.h"
#include "framework/LEdit.h"
#include "framework/ZelControls.h"
#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/text/CConvYmd.h"
#include "shell/Bkuppanel.h"
#include "shell/Bkupproc.h"
#include "shell/Checkbkup.h"
#include "shell/ExcControl.h"
#include "shell/Termbkup.h"
#include "tests/daily/D040/D040Typing.h"
#include "tests/support/Patience.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

// Runs the exit backup, its bookkeeping and its two dialogs against a sample company database,
// with a scripted responder in place of message boxes so that tests can compare message codes. A
// test puts the settings and tables into a known state through SetMode, ConfirmOff and plain SQL,
// then runs a TAutoBackup, a TBkupProc or a dialog. It reads the outcome back from the company
// row, the OpeLog table and the daily folder. Dialog tests queue their keys with a timer before
// the modal loop starts, since nothing after ShowModal runs until the dialog has closed.
class BackupRunTest : public BackupTestEnv
{
protected:
    void SetUp() override
    {
        BackupTestEnv::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        m_old = TMsgMgr::SetResponder(&responder);
    }
    void TearDown() override
    {
        // The scripted responder is a member of the fixture and dies with it, so the earlier one
        // goes back before that happens and before the base class closes its environment.
        TMsgMgr::SetResponder(m_old);
        BackupTestEnv::TearDown();
    }

    // The argument is pasted into the select list, so an expression such as count(*) works as well
    // as a column name. The row is fixed to FDK_SAMPLE01.
    QVariant Manage(const QString &column)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM KshKnr WHERE cDbNm = 'FDK_SAMPLE01'").arg(column));
    }

    // A time stamp of the company row as "yyyy-MM-dd hh:mm:ss", whichever type the engine gives.
    QString ManageTime(const QString &column)
    {
        const QVariant v = Manage(column);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Nineteen characters end at the seconds: a text of 2024-01-15 10:30:00.000 becomes
        // 2024-01-15 10:30:00, the same form as the branch above.
        return v.toString().left(19);
    }

    // Loads the whole settings record and changes just the exit mode, so the other settings are
    // saved as they were. The reload makes the manager take up the saved record. A failed ASSERT
    // ends this helper but not the test that called it.
    void SetMode(int mode)
    {
        StENV env;
        ASSERT_EQ(0, TEnvMgr::Instance()->GetEnvData(env));
        env.iExitBackup = mode;
        ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(1, env));
        ASSERT_TRUE(TEnvMgr::Instance()->ReLoad(1));
    }

    // Stores the choice not to be asked again, so that an exit backup runs without the
    // confirmation dialog. A test that leaves this out has to answer that dialog through
    // showModal.
    void ConfirmOff() { ASSERT_TRUE(SaveSlot(7, QByteArray(1, '\1'), 1)); }

    // Lists the files directly in the daily folder, not those in subfolders. A folder that was
    // never made gives an empty list too, so isEmpty also holds when no backup has run.
    QStringList DailyFiles() const
    {
        // Once a day (the default): the daily files go under the backup folder.
        return QDir(Daily()).entryList(QDir::Files);
    }
    QString Daily() const
    {
        QString folder;
        TBkupProc proc;
        (void)proc.LoadBackupFolder(folder);
        // No separator is added here, so the loaded folder has to end with a slash.
        return folder + QStringLiteral("qMente/");
    }

    TScriptedResponder responder;
    TMsgResponder *m_old = nullptr;
};

// The first argument of WriteKshKnr selects what is written: 0 marks the company as in use, 1
// releases it, 2 books the backup at exit, and 3 books the time and record counts of the last
// backup.
TEST_F(BackupRunTest, CompanyRowFollowsTheFourModes)
{
    StKshInfo rec = Record();
    TBkupProc proc;
    QString error;
    QString user;
    QString process;
    EXPECT_EQ(0, proc.GetInUse(rec.cDbNm, process, user, error));
    // The business object reads the company's row and stores it back unchanged.
    const auto rereadAndStore = [] {
        TqcomKshKnr bo;
        QStringList block;
        long rv = 0;
        QString e;
        // The block starts empty, and writing to an index past the end of a QStringList is an
        // error, so this call has to size it before the DbNm slot is set.
        bo.DoProc(6, 49, 0, 0, block, e, rv);
        // The slot carries a search condition in brackets, not a plain value; the read calls that
        // follow use it to find the row.
        block[TqcomKshKnr::DbNm] = QStringLiteral("[='FDK_SAMPLE01']");
        bo.DoProc(0, 0, 0, 0, block, e, rv);
        bo.DoProc(0, 3, 0, 0, block, e, rv);
        EXPECT_EQ(0, rv) << e.toStdString();
        bo.DoProc(4, 0, 0, 0, block, e, rv);
        EXPECT_EQ(0, rv) << e.toStdString() << " " << block.join("|").toStdString();
    };
    // Done once on the untouched row and again after modes 0 and 1, to show that what they write
    // can still be read and stored by the business object.
    rereadAndStore();

    // The user comes before the process here, while GetInUse hands back the process before the
    // user. Both are strings, so a mix-up would compile and only the two checks below would catch
    // it.
    ASSERT_TRUE(proc.WriteKshKnr(0, rec, QStringLiteral("管理者"), QStringLiteral("バックアップ"), QString(), QString()));
    EXPECT_EQ(1, proc.GetInUse(rec.cDbNm, process, user, error));
    EXPECT_EQ(QStringLiteral("管理者"), user);
    EXPECT_EQ(QStringLiteral("バックアップ"), process);

    ASSERT_TRUE(proc.WriteKshKnr(1, rec, QString(), QString(), QString(), QString()));
    EXPECT_EQ(0, proc.GetInUse(rec.cDbNm, process, user, error));
    rereadAndStore();

    ASSERT_TRUE(proc.WriteKshKnr(2, rec, QString(), QString(), QStringLiteral("pc01"), QString()));
    EXPECT_EQ("pc01", Manage("cLstAutoBackUpSaki").toString());
    EXPECT_EQ("2024-01-15 10:30:00", ManageTime("dLstAutoBackUpDay"));

    // Mode 3 takes the time and the current counts from the record itself. Slot 2 ends up in
    // iLstBkupShrskKns and slot 3 in iLstBkupHssskKns, and the next Record() returns them as
    // lastBackup, not as current.
    rec.dLstBackUpDay = QStringLiteral("20240115 10:31:00.000");
    rec.counts[2].current = 7; // suppliers
    rec.counts[3].current = 9; // ship-to
    ASSERT_TRUE(proc.WriteKshKnr(3, rec, QString(), QString(), QString(), QString()));
    EXPECT_EQ(7, Manage("iLstBkupShrskKns").toInt());
    EXPECT_EQ(9, Manage("iLstBkupHssskKns").toInt());
    // The next read takes them as the last backup's counts.
    StKshInfo again = Record();
    EXPECT_EQ(7, again.counts[2].lastBackup);
    EXPECT_EQ(9, again.counts[3].lastBackup);
    EXPECT_EQ("20240115 10:31:00.000", again.dLstBackUpDay);

    // A company without a row must be reported: the write gives false, and GetInUse gives -1,
    // which differs from the 0 of a company that is merely free.
    StKshInfo missing;
    missing.cDbNm = QStringLiteral("NO_SUCH");
    EXPECT_FALSE(proc.WriteKshKnr(1, missing, QString(), QString(), QString(), QString()));
    EXPECT_EQ(-1, proc.GetInUse(missing.cDbNm, process, user, error));
}

TEST_F(BackupRunTest, KnkySettingsAreNeededAndMustBeNumbers)
{
    TBkupProc proc;
    // The start values differ from the expected 0, 0 and 1, so an output that the call leaves
    // unwritten shows up.
    int g = -9, f = -9, o = -9;
    ASSERT_TRUE(proc.GetKnkySettings(1, g, f, o));
    EXPECT_EQ(0, g);
    EXPECT_EQ(0, f);
    EXPECT_EQ(1, o);
    EXPECT_FALSE(proc.GetKnkySettings(99, g, f, o));
}

// The results are 0 for a usable path, 1 for a character not allowed in a file name, 2 for a
// folder that is missing or not absolute, and 3 for a path that ends without a file name.
TEST_F(BackupRunTest, PathChecks)
{
    QDir().mkpath(path("bk"));
    TBkupProc proc;
    struct Case {
        QString path;
        int result;
    };
    const Case cases[] = {
        { path("bk/data.bak"), 0 },
        { path("bk/da|ta.bak"), 1 },
        { path("bk/da*ta.bak"), 1 },
        { path("bk/da\tta.bak"), 1 },
        { path("nofolder/data.bak"), 2 },
        { path("bk/da:ta.bak"), 1 },
        { QStringLiteral("relative/data.bak"), 2 },
        { path("bk/"), 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(c.result, proc.CheckPath(c.path));
    }
}

TEST_F(BackupRunTest, CapacityText)
{
    const qint64 mb = 1048576;
    struct Case {
        QString max;
        QString used;
        QString text;
    };
    // The maximum is cut to whole megabytes first, and the percentage is taken from that cut
    // value. With 1.5 MB allowed and 0.5 MB used the text says 1MB and 50.0%, not 33.3%. A maximum
    // just below one megabyte becomes 0MB, and the percentage is then given as 0.0 instead of
    // dividing by zero.
    const Case cases[] = {
        { QString::number(100 * mb), QString::number(12 * mb + mb / 2), QStringLiteral("12.5MB / 100MB [ 12.5%を使用中 ]") },
        { QString::number(100 * mb), QStringLiteral("0"), QStringLiteral("0.0MB / 100MB [ 0.0%を使用中 ]") },
        { QString::number(mb - 1), QString::number(mb), QStringLiteral("1.0MB / 0MB [ 0.0%を使用中 ]") },
        { QString::number(mb + mb / 2), QString::number(mb / 2), QStringLiteral("0.5MB / 1MB [ 50.0%を使用中 ]") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text, TBkupOnlinePanel::FormatCapacity(c.max, c.used));
    // Addresses of the file and about schemes are refused, which the caller sees as false.
    EXPECT_FALSE(TBkupOnlinePanel::OpenPage(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(TBkupOnlinePanel::OpenPage(QStringLiteral("about:blank")));
}

// Every case starts from a state in which a backup would be made and adds a single obstacle, so an
// empty folder can be put down to that obstacle. The run has to end silently, without a message
// and with the company left free.
TEST_F(BackupRunTest, NoBackupWhereTheSettingsSayNone)
{
    ConfirmOff();
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "mode 3", [&] { SetMode(3); } },
        { "another user still working",
            [&] {
                // The operator is user 1, so an entry of user 2 counts as somebody else still
                // working in the company.
                Exec(QStringLiteral("INSERT INTO RyshShrJky (cDbNm, iUserCd, cSyoriCd, iSyoriStartDay) "
                                    "VALUES ('FDK_SAMPLE01', 2, 'D040', '2024-01-15 10:00:00')"));
            } },
        { "backed up at exit today",
            [&] { Exec(QStringLiteral("UPDATE KshKnr SET dLstAutoBackUpDay = '2024-01-15 08:00:00.000'")); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before arrange and undoes the case before it: mode 3, the entry of user
        // 2 and the stamp of today would otherwise carry over into the next round.
        SetMode(1);
        Exec(QStringLiteral("DELETE FROM RyshShrJky"));
        Exec(QStringLiteral("UPDATE KshKnr SET dLstAutoBackUpDay = NULL, iShyChuKb = 0"));
        c.arrange();
        TAutoBackup backup(nullptr);
        backup.Execute();
        EXPECT_TRUE(DailyFiles().isEmpty());
        EXPECT_EQ(0, Manage("iShyChuKb").toInt());
        EXPECT_TRUE(responder.Codes().isEmpty());
    }
}

TEST_F(BackupRunTest, AutomaticBackupAtExitMakesTheDailyFileAndBooksIt)
{
    ConfirmOff();
    SetMode(1);
    TAutoBackup backup(nullptr);
    backup.Execute();
    // The name is built from the database name, an underscore, the day as yyyyMMdd and the
    // package's short name as the extension.
    EXPECT_EQ(QStringList { QStringLiteral("FDK_SAMPLE01_20240115.") + NameOf(nameidx::ShortName) }, DailyFiles());
    // A backup at exit books two stamps: its own, which decides whether another one is due today,
    // and the general one of the last backup.
    EXPECT_TRUE(ManageTime("dLstAutoBackUpDay").startsWith("2024-01-15"));
    EXPECT_TRUE(ManageTime("dLstBackUpDay").startsWith("2024-01-15"));
    EXPECT_EQ(0, Manage("iShyChuKb").toInt());
    EXPECT_EQ(1, Scalar("SELECT count(*) FROM OpeLog WHERE cSyoriCd = '0013'").toInt());
    const QString file = Daily() + DailyFiles().value(0);
    const QString restored = backuptest::Restore(file, QString(), path("restore"), nullptr);
    QMap<QString, int> counts;
    ASSERT_TRUE(backuptest::OpenAndCount(restored, &counts));
    // The source is counted after the run, when it already holds the log line written once the
    // copy had been taken. With 5 log lines now, the restored file has 4.
    QMap<QString, int> source = SourceCounts();
    source[QStringLiteral("opelog")] -= 1; // the log line of the backup itself
    EXPECT_EQ(source, counts);
    // The log names the whole destination.
    EXPECT_EQ(QStringLiteral("バックアップ先：") + file,
        Scalar("SELECT cOpeText1 FROM OpeLog WHERE cSyoriCd = '0013'").toString());
    EXPECT_EQ(QStringLiteral("バックアップ"),
        Scalar("SELECT cOpeNm FROM OpeLog WHERE cSyoriCd = '0013'").toString());

    // Once a day: the second exit makes nothing new.
    TAutoBackup again(nullptr);
    // The stamp booked by the first run carries today's date, and that is what stops this one
    // before it writes a file or a log line.
    again.Execute();
    EXPECT_EQ(1, DailyFiles().size());
    EXPECT_EQ(1, Scalar("SELECT count(*) FROM OpeLog WHERE cSyoriCd = '0013'").toInt());
}

// Each case takes away something that reading the company record needs, and puts it back
// afterwards. The run has to stop before it marks the company as in use, writes a file or adds a
// log line.
TEST_F(BackupRunTest, UnreadableCompanyRecordStopsTheRunWithAMessage)
{
    ConfirmOff();
    SetMode(1);
    struct Case {
        const char *name;
        const char *damage;
        const char *repair;
    };
    // clang-format off
    const Case cases[] = {
        {"no row in the company list",
         "UPDATE FrontMng.KshKnr SET cDbNm = 'FDK_GONE' WHERE cDbNm = 'FDK_SAMPLE01'",
         "UPDATE FrontMng.KshKnr SET cDbNm = 'FDK_SAMPLE01' WHERE cDbNm = 'FDK_GONE'"},
        {"no company information", "ALTER TABLE JshInfo RENAME TO JshInfoGone", "ALTER TABLE JshInfoGone RENAME TO JshInfo"},
        {"a counted table missing", "ALTER TABLE KmttDnpy RENAME TO KmttGone", "ALTER TABLE KmttGone RENAME TO KmttDnpy"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Codes add up over the rounds, and the check below expects exactly one.
        responder.Clear();
        ASSERT_TRUE(Exec(QString::fromUtf8(c.damage)));
        {
            // The inner block destroys the backup object before the repair, so nothing it may
            // still hold can get in the way of renaming a table back.
            TAutoBackup backup(nullptr);
            backup.Execute();
        }
        // Repaired before the checks, because Manage looks the row up as FDK_SAMPLE01, and a
        // failed check then leaves no damage for the next round.
        ASSERT_TRUE(Exec(QString::fromUtf8(c.repair)));
        EXPECT_EQ(QStringList { "A030E_KSHINFO_FAILED" }, responder.Codes());
        EXPECT_TRUE(DailyFiles().isEmpty());
        EXPECT_EQ(0, Scalar("SELECT count(*) FROM OpeLog WHERE cSyoriCd = '0013'").toInt());
        EXPECT_EQ(0, Manage("iShyChuKb").toInt());
    }
}

TEST_F(BackupRunTest, ConfirmationByKeysSavesTheChoiceNotToAskAgain)
{
    // ConfirmOff is left out here, so the run has to bring up the confirmation dialog.
    SetMode(1);
    TAutoBackup backup(nullptr);
    bool seen = false;
    QString destination;
    backup.showModal = [&](QWidget *w) {
        auto *dlg = qobject_cast<TCheckBkupFrm *>(w);
        EXPECT_NE(nullptr, dlg);
        // ShowModal blocks in its own event loop, so the keys are queued first and run once that
        // loop turns. By then the dialog is on screen, which isVisible on the label needs in order
        // to be true.
        QTimer::singleShot(0, dlg, [&, dlg] {
            seen = dlg->Label5->text().endsWith(QStringLiteral("終了時にデータのバックアップを行います。"));
            destination = dlg->Label2->isVisible() ? dlg->Label2->text() : QString();
            dlg->CkDisplayOff->setFocus();
            // Space ticks the focused check box, and Return on the button then accepts the dialog
            // and with it the choice.
            QTest::keyClick(dlg->CkDisplayOff, Qt::Key_Space);
            dlg->YesBtn->setFocus();
            QTest::keyClick(dlg->YesBtn, Qt::Key_Return);
        });
        return dlg->ShowModal();
    };
    backup.Execute();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(TAutoBackup::IsConfirmOff());
    // ASSERT rather than EXPECT, since first() on an empty list below is not allowed.
    ASSERT_EQ(1, DailyFiles().size());
    // It names the file the backup went to.
    EXPECT_EQ(QStringLiteral("バックアップ先：") + QDir::toNativeSeparators(Daily() + DailyFiles().first()),
        destination);
}

TEST_F(BackupRunTest, DestinationDialogByKeys)
{
    StKshInfo rec = Record();
    TBkupProc proc;
    QDir().mkpath(path("chosen"));
    const QString dest = path("chosen/my.backup");

    TTermBkupFrm dlg;
    dlg.SetKshInfo(&rec);
    dlg.SetBkupProc(&proc);
    // Names a second file to be made in the same run, next to the one the operator types. Both
    // have to exist once the dialog has closed with mrOk.
    dlg.SetGenerationPath(path("gen/QBK_FDK_SAMPLE01_20240115.fpro"));
    QDir().mkpath(path("gen"));
    // Stands in for the password question; 0 means that it was answered, and the file later
    // restores with the same password.
    dlg.askPassword = [](QWidget *, QString &pw) {
        pw = QStringLiteral("pw");
        return 0;
    };
    int result = -1;
    QTimer::singleShot(0, &dlg, [&] {
        // An empty path is refused and the dialog stays.
        dlg.BkupPath->setFocus();
        dlg.BkupPath->clear();
        // keyClick returns after the dialog has handled the key, so the message is already
        // recorded on the next line.
        QTest::keyClick(dlg.BkupPath, Qt::Key_F12);
        EXPECT_EQ(QStringList { "A030E_NO_INPUT" }, responder.Codes());
        QTest::keyClicks(dlg.BkupPath, dest);
        QTest::keyClick(dlg.BkupPath, Qt::Key_F12);
    });
    result = dlg.ShowModal();
    EXPECT_EQ(TZelForm::mrOk, result);
    EXPECT_TRUE(QFileInfo::exists(dest));
    EXPECT_TRUE(QFileInfo::exists(dlg.GetGenerationPath()));
    EXPECT_FALSE(backuptest::Restore(dest, QStringLiteral("pw"), path("r"), nullptr).isEmpty());
    QString last;
    // The typed path is remembered as the last one used.
    EXPECT_TRUE(proc.LoadLastPath(last));
    EXPECT_EQ(dest, last);
    EXPECT_EQ(0, Manage("iShyChuKb").toInt());

    TTermBkupFrm cancelled;
    cancelled.SetKshInfo(&rec);
    cancelled.SetBkupProc(&proc);
    QTimer::singleShot(0, &cancelled, [&] { QTest::keyClick(cancelled.BkupPath, Qt::Key_Escape); });
    EXPECT_EQ(TZelForm::mrCancel, cancelled.ShowModal());
}

TEST_F(BackupRunTest, DestinationDialogRefusesWhileAnotherUserWorksInTheCompany)
{
    StKshInfo rec = Record();
    TBkupProc proc;
    QDir().mkpath(path("chosen"));
    const QString dest = path("chosen/my.backup");
    // The operator's own program is no obstacle; another user's function is.
    const QString entry
        = QStringLiteral("INSERT INTO FrontMng.RyshShrJky (cDbNm, iUserCd, cSyoriCd, iSyoriStartDay) "
                         "VALUES ('FDK_SAMPLE01', %1, '%2', '2024-01-15 10:00:00')");
    ASSERT_TRUE(Exec(entry.arg(1).arg(QStringLiteral("0010"))));
    ASSERT_TRUE(Exec(entry.arg(2).arg(QStringLiteral("D040"))));
    // The message shows names instead of codes, so the expected texts are looked up in the same
    // tables by function code and user code.
    const QString function = Scalar("SELECT cSyoriName FROM SyoriMst WHERE cSyoriCd = 'D040'").toString();
    const QString user = Scalar("SELECT cName FROM Visitor WHERE iUserCd = 2").toString();

    TTermBkupFrm dlg;
    dlg.SetKshInfo(&rec);
    dlg.SetBkupProc(&proc);
    int asked = 0;
    dlg.askPassword = [&](QWidget *, QString &pw) {
        ++asked;
        pw.clear();
        return 0;
    };
    QTimer::singleShot(0, &dlg, [&] {
        dlg.BkupPath->setFocus();
        dlg.BkupPath->clear();
        QTest::keyClicks(dlg.BkupPath, dest);
        QTest::keyClick(dlg.BkupPath, Qt::Key_F12);
        // Refused: the dialog stays open with the names of what is in the way.
        EXPECT_EQ(QStringList { "A030E_EXCLUSIVE_DB" }, responder.Codes());
        // The choice between an empty list and last() keeps a missing message a plain failed
        // comparison, because last() must not be called on an empty list.
        EXPECT_EQ((QStringList { rec.cDataNm, QStringLiteral("バックアップ"), QStringLiteral("バックアップ"),
                      function, user }),
            responder.Shown().isEmpty() ? QStringList() : responder.Shown().last().params);
        EXPECT_FALSE(QFileInfo::exists(dest));
        // The check for other users comes before the password question, so a refused operator has
        // not been asked for one.
        EXPECT_EQ(0, asked);
        // Once the other user has finished, the same keys back up.
        ASSERT_TRUE(Exec(QStringLiteral("DELETE FROM FrontMng.RyshShrJky WHERE iUserCd = 2")));
        // The path is still in the field after the refusal, so the key alone is enough.
        QTest::keyClick(dlg.BkupPath, Qt::Key_F12);
    });
    EXPECT_EQ(TZelForm::mrOk, dlg.ShowModal());
    EXPECT_TRUE(QFileInfo::exists(dest));
    EXPECT_EQ(0, Manage("iShyChuKb").toInt());
}

// Mode 2 lets the operator choose the file at exit, so the run opens the destination dialog
// through showModal.
TEST_F(BackupRunTest, ChosenFileAtExitEndsWithTheMessageUnderThePackageName)
{
    ConfirmOff();
    SetMode(2);
    const QString dest = path("chosen.backup");
    TAutoBackup backup(nullptr);
    bool asked = false;
    backup.showModal = [&](QWidget *w) {
        auto *dlg = qobject_cast<TTermBkupFrm *>(w);
        EXPECT_NE(nullptr, dlg);
        asked = dlg != nullptr;
        dlg->askPassword = [](QWidget *, QString &pw) {
            pw.clear();
            return 0;
        };
        QTimer::singleShot(0, dlg, [&, dlg] {
            dlg->BkupPath->setFocus();
            dlg->BkupPath->clear();
            QTest::keyClicks(dlg->BkupPath, dest);
            QTest::keyClick(dlg->BkupPath, Qt::Key_F12);
        });
        return dlg->ShowModal();
    };
    // A caption unlike the package name is set first, to show that the closing message uses the
    // package name and that the run then restores the caller's caption.
    TMsgMgr::Instance()->SetDefaultCaption(QStringLiteral("呼び出し元"));
    backup.Execute();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(QFileInfo::exists(dest));
    QString packageName;
    QString error;
    TBkupProc proc;
    ASSERT_TRUE(proc.GetPackageName(packageName, error));
    ASSERT_FALSE(responder.Shown().isEmpty());
    EXPECT_EQ(QStringLiteral("A030N_BACKUP_END"), responder.Shown().last().code);
    EXPECT_EQ(packageName, responder.Shown().last().caption);
    // The caller's caption comes back.
    EXPECT_EQ(QStringLiteral("呼び出し元"), TMsgMgr::Instance()->DefaultCaption());
    // The message manager is shared by the whole program, so the caption is reset for the tests
    // that follow.
    TMsgMgr::Instance()->SetDefaultCaption();
}

// A slip saved in the real sales slip window, with the real exclusive
// control on its own connection, then the program ends: the backup at exit
// is made and booked in the company list.
TEST_F(BackupRunTest, SlipSavedThenExitStillMakesAndBooksTheBackup)
{
    ConfirmOff();
    SetMode(1);
    // This date serves the slip entry. The booking checked at the end still carries 2024-01-15, so
    // the two days are independent of each other.
    CConvYmd::SetNowDate(20240415); // a day of the sample company's business year
    // The date is a static setting that would outlive the test; the guard clears it even when an
    // ASSERT returns early.
    const auto today = qScopeGuard([] { CConvYmd::SetNowDate(0); });
    TShellDeps deps = Deps();
    deps.packages.SetEntry(
        QLatin1Char('D'), QStringLiteral("StartFunctionDailyMenuD"), &StartFunctionDailyMenuD);
    deps.makeExcControl = [] { return MakeExcMgrControl(); };
    deps.exitBackup = RunExitBackup;
    TMainForm *main = Main(std::move(deps));
    main->show();
    Pump();
    QAction *action = Action(QStringLiteral("D040"));
    ASSERT_NE(nullptr, action);
    action->trigger();
    Pump();
    HWND handle = 0;
    ASSERT_EQ(0, main->FindHandleByCode(QStringLiteral("D040"), handle));
    auto *slip = qobject_cast<TD040WndFrm *>(win::ObjectOf(handle));
    ASSERT_NE(nullptr, slip);
    d040typing::typeThreeLines(slip);
    d040typing::key(slip, Qt::Key_F2);
    // Makes sure that the slip was really stored, as the exit below would otherwise prove nothing
    // about a saved slip.
    ASSERT_EQ(1, Scalar("SELECT count(*) FROM UrgDnpy").toInt())
        << responder.Codes().join(u',').toStdString();

    // The message is only queued, so the close runs in the event loop; the next line keeps that
    // loop turning until the window is hidden or the time is up.
    PostMessage(main->Handle(), WM_CLOSE, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), fdktest::kPatienceMs);
    EXPECT_EQ(1, DailyFiles().size());
    EXPECT_TRUE(ManageTime("dLstAutoBackUpDay").startsWith("2024-01-15"));
    EXPECT_EQ(0, Manage("iShyChuKb").toInt());
    // The entry made for the slip window must be gone once the program has ended, or the company
    // would still look busy.
    EXPECT_EQ(0, Scalar("SELECT count(*) FROM RyshShrJky WHERE cSyoriCd = 'D040'").toInt());
}

// A reader left half-way (a window not yet deleted) keeps an old view of
// the company list once another connection has changed it; the backup at
// exit has its statement finished first, and the reader goes on.
TEST_F(BackupRunTest, ReaderLeftHalfWayDoesNotStopTheBooking)
{
    ConfirmOff();
    SetMode(1);
    TqcomGeneralHelper reader;
    QStringList row { QStringLiteral("cShhnCd") };
    QString error;
    ASSERT_EQ(0, reader.DoProcAlter(QStringLiteral("Shhn"), 0, 2, &row, 1, error));
    ASSERT_EQ(0, reader.DoProcAlter(QStringLiteral("Shhn"), 0, 6, &row, 1, error));
    // After this call the reader stands on its first row with more to come, which keeps its
    // statement open during the backup.
    ASSERT_EQ(0, reader.DoProcAlter(QStringLiteral("Shhn"), 0, 3, &row, 1, error)) << error.toStdString();
    const QString first = row.value(0);
    // Reads the company list while the reader is open, so the connection has seen the list as it
    // was before the change made next.
    EXPECT_EQ(1, Manage("count(*)").toInt());
    // OpenDb provides a connection of its own, so the change comes from outside the one the reader
    // and the backup use.
    ASSERT_TRUE(fdktest::ExpectSql(OpenDb(TDbRegistry::instance().manageDbName()),
        QStringLiteral("UPDATE KshKnr SET cBikou = 'changed' WHERE cDbNm = 'FDK_SAMPLE01'")));

    TAutoBackup backup(nullptr);
    backup.Execute();
    EXPECT_EQ(1, DailyFiles().size());
    EXPECT_TRUE(ManageTime("dLstAutoBackUpDay").startsWith("2024-01-15"));
    EXPECT_EQ(QStringLiteral("changed"), Manage("cBikou").toString());
    // Takes the next row from the same reader; its code is greater than the first, so the reader
    // went on and did not start again.
    ASSERT_EQ(0, reader.DoProcAlter(QStringLiteral("Shhn"), 0, 4, &row, 1, error)) << error.toStdString();
    EXPECT_GT(row.value(0), first);
}

TEST_F(BackupRunTest, MainWindowRunsTheBackupAtExitUnlessTheSettingSaysCancel)
{
    ConfirmOff();
    // Cancel has to come first: both rounds share one folder, and a file made by the other setting
    // would still be there to be counted.
    for (const char *setting : { "Cancel", "" }) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(TRegMgr::Ok,
            TRegMgr().SetString(EditionKey(), QStringLiteral("AutoBackupExecute"), QString::fromLatin1(setting)));
        TShellDeps deps = Deps();
        deps.exitBackup = RunExitBackup;
        TMainForm *main = Main(std::move(deps));
        main->show();
        Pump();
        main->close();
        Pump();
        EXPECT_EQ(QString::fromLatin1(setting).isEmpty() ? 1 : 0, DailyFiles().size());
        // The window is destroyed here so that the next round builds a new one with the changed
        // setting.
        m_main.reset();
    }
}
