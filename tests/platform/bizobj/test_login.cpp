// Login: hashes, the checks, the login server and the dialog.

#include "platform/bizobj/PasswordHash.h"
#include "platform/dialogs/TLoginDlg.h"
#include "platform/bizobj/TLoginLogic.h"
#include "platform/bizobj/TQcomConnection.h"
#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Checks the login from the stored password hash up to the dialog: loginlogic decides on a
// database, user and password, TQcomConnection makes an accepted login the current one, and
// TLoginDlg lets the operator type it. LoginTest builds a management database and two companies in
// a temporary folder for each test, and LoginDlgTest shows a dialog on top of them. The registry,
// the session and the hash limits are process-wide, so the fixtures set them up and put them back.
// PrintTo shows QString texts in failed comparisons; googletest finds it through QString's global
// namespace, so it stays outside the anonymous one.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

const QString kPassword = QStringLiteral("Kaisha-2024!パス");

// Two companies of the real schema; Comp01 has users 5 (suzuki) and 6
// (no password set), Comp02 user 5 with another password.
class LoginTest : public ::testing::Test
{
protected:
    // The two hashes are made once per suite, not for each test, and the limits are lowered before
    // the first one because hashing is slow by design. LoginDlgTest inherits this and runs it
    // again for its own suite.
    static void SetUpTestSuite()
    {
        fdktest::EnsureApplication();
        passwordhash::SetMinimumLimitsForTests(true);
        ASSERT_TRUE(passwordhash::Hash(kPassword, &s_hash));
        ASSERT_TRUE(passwordhash::Hash(QStringLiteral("other"), &s_otherHash));
    }
    static void TearDownTestSuite() { passwordhash::SetMinimumLimitsForTests(false); }

    // Session and registry are emptied first, so no login of an earlier test reaches this one, and
    // the folder is set before create puts databases there. The company list starts at code 2
    // because row 1 is the sample company. Gone01 is listed but has no database, and Comp02 has a
    // blank name, so its caption has to be the database name.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TQcomConnection::resetSession();
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(m_dir.filePath(QStringLiteral("data")));
        r.setBusyTimeout(200);
        QString error;
        ASSERT_TRUE(r.create(r.manageDbName(), &error).isValid()) << error.toStdString();
        for (const char *db : { "Comp01", "Comp02" })
            ASSERT_TRUE(r.create(QString::fromLatin1(db), &error).isValid()) << error.toStdString();
        QSqlDatabase manage = r.open(r.manageDbName(), &error);
        exec(manage,
            QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm) VALUES (2, '第一商事', 'Comp01'),"
                           " (3, '', 'Comp02'), (4, '消えた会社', 'Gone01')"));
        exec(r.open(QStringLiteral("Comp01"), &error),
            QStringLiteral(
                "INSERT INTO Visitor (iUserCd, cUserNm, cName, cPassHash) VALUES (5, 'suzuki', '鈴木', ?),"
                " (6, 'tanaka', '田中', '')"),
            { s_hash });
        exec(r.open(QStringLiteral("Comp02"), &error),
            QStringLiteral(
                "INSERT INTO Visitor (iUserCd, cUserNm, cName, cPassHash) VALUES (5, 'suzuki', '鈴木', ?)"),
            { s_otherHash });
    }

    void TearDown() override
    {
        // Both are reset while m_dir still exists; the folder is deleted when the fixture is
        // destroyed, after TearDown.
        TQcomConnection::resetSession();
        TDbRegistry::instance().reset();
    }

    // Binds the values to the question marks in order. A failed ASSERT marks the test as failed
    // but returns only from this helper, so the caller goes on.
    static void exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // Counts the history rows with cSyoriCd 0010 in the management database. A failing query gives
    // -1, which cannot be mistaken for no logins.
    static int loginRows()
    {
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        QSqlQuery q(r.open(r.manageDbName(), &error));
        if (!q.exec(QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE cSyoriCd = '0010'")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    QTemporaryDir m_dir;
    static QString s_hash;
    static QString s_otherHash;
};

QString LoginTest::s_hash;
QString LoginTest::s_otherHash;

TEST(PasswordHash, SaltedSlowHashVerifies)
{
    // The program's hashes carry the interactive limits (64 MiB, 2 passes).
    passwordhash::SetMinimumLimitsForTests(false);
    QString real;
    ASSERT_TRUE(passwordhash::Hash(kPassword, &real));
    // m is in KiB: 65536 KiB are the 64 MiB named above. Checking the whole prefix makes a change
    // of algorithm, version or cost show up here.
    EXPECT_TRUE(real.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$"))) << real.toStdString();
    EXPECT_TRUE(passwordhash::Verify(real, kPassword));
    // One added space must fail: the password counts as typed, while the user text is trimmed
    // before the search (see Checks).
    EXPECT_FALSE(passwordhash::Verify(real, kPassword + QStringLiteral(" ")));

    // The rest on the test limits: the same rules, less time.
    passwordhash::SetMinimumLimitsForTests(true);
    QString a, b;
    ASSERT_TRUE(passwordhash::Hash(kPassword, &a));
    ASSERT_TRUE(passwordhash::Hash(kPassword, &b));
    // The limits go back before the checks below. An Argon2 text carries its own cost numbers, so
    // a and b still verify.
    passwordhash::SetMinimumLimitsForTests(false);
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$"))) << a.toStdString();
    EXPECT_NE(a, b); // salted
    EXPECT_FALSE(a.contains(kPassword));
    EXPECT_TRUE(passwordhash::Verify(a, kPassword));
    EXPECT_TRUE(passwordhash::Verify(b, kPassword));
    EXPECT_FALSE(passwordhash::Verify(a, kPassword + QStringLiteral(" ")));
    EXPECT_FALSE(passwordhash::Verify(a, QString()));
    // A user without a password has an empty hash, and an empty password must not match it.
    EXPECT_FALSE(passwordhash::Verify(QString(), QString()));
    EXPECT_FALSE(passwordhash::Verify(kPassword, kPassword)); // a clear text is no hash
    // A damaged text must answer false like a wrong password: first a hash four characters short,
    // then 300 separators with nothing between them.
    EXPECT_FALSE(passwordhash::Verify(a.left(a.size() - 4), kPassword));
    EXPECT_FALSE(passwordhash::Verify(QString(300, u'$'), kPassword));
}

struct CheckCase {
    const char *name;
    const char *database;
    QString user;
    QString password;
    bool ok;
    // 0 in the refused cases, even where the user exists (WrongPassword).
    qint16 userCode;
    // The field to correct; the dialog moves the cursor there.
    LoginResult::Field focus;
    QString message;
};

TEST_F(LoginTest, Checks)
{
    // One text for a wrong password, an unknown user and a user without a password, so the answer
    // does not tell which it was.
    const QString wrong = loginlogic::WrongLoginText();
    // clang-format off
    const CheckCase cases[] = {
        {"ByCode", "Comp01", QStringLiteral("5"), kPassword, true, 5, LoginResult::None, {}},
        {"ByLoginName", "Comp01", QStringLiteral(" suzuki "), kPassword, true, 5, LoginResult::None, {}},
        {"DatabaseNameAnyCase", "comp01", QStringLiteral("5"), kPassword, true, 5, LoginResult::None, {}},
        {"OtherCompanyOtherPassword", "Comp02", QStringLiteral("5"), QStringLiteral("other"), true, 5, LoginResult::None, {}},
        {"WrongPassword", "Comp01", QStringLiteral("5"), QStringLiteral("other"), false, 0, LoginResult::Password, wrong},
        {"PasswordOfOtherCompany", "Comp02", QStringLiteral("5"), kPassword, false, 0, LoginResult::Password, wrong},
        {"UnknownUser", "Comp01", QStringLiteral("99"), kPassword, false, 0, LoginResult::Password, wrong},
        {"UnknownLoginName", "Comp01", QStringLiteral("sato"), kPassword, false, 0, LoginResult::Password, wrong},
        {"NoPasswordSet", "Comp01", QStringLiteral("6"), QString(), false, 0, LoginResult::Password, wrong},
        {"EmptyUser", "Comp01", QStringLiteral("  "), kPassword, false, 0, LoginResult::User, loginlogic::EnterUserText()},
        {"NoCompany", "", QStringLiteral("5"), kPassword, false, 0, LoginResult::Company, loginlogic::ChooseCompanyText()},
        {"MissingDatabase", "Gone01", QStringLiteral("5"), kPassword, false, 0, LoginResult::Company, QStringLiteral("会社のデータベースが見つかりません。")},
        {"ManagementDatabase", "FrontMng", QStringLiteral("5"), kPassword, false, 0, LoginResult::Company, QStringLiteral("会社のデータベースが見つかりません。")},
        {"NotAName", "../Comp01", QStringLiteral("5"), kPassword, false, 0, LoginResult::Company, QStringLiteral("会社のデータベースが見つかりません。")},
        {"InjectedUser", "Comp01", QStringLiteral("x' OR '1'='1"), kPassword, false, 0, LoginResult::Password, wrong},
    };
    // clang-format on
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Another letter case still finds Comp01, but a path, the management database or a listed
        // company without a file counts as not found. The user text is trimmed, so " suzuki "
        // works and two spaces count as empty; quotes in it are plain characters of an unknown
        // name.
        const LoginResult r = loginlogic::Check(QString::fromLatin1(c.database), c.user, c.password);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.userCode, c.userCode);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(r.message, c.message);
        if (c.ok) {
            EXPECT_EQ(r.userName, QStringLiteral("鈴木"));
        }
    }
}

TEST_F(LoginTest, CompaniesOfTheManagementDatabase)
{
    QList<LoginCompany> list;
    QString error;
    ASSERT_TRUE(loginlogic::ReadCompanies(&list, &error)) << error.toStdString();
    // Row 1 (the sample company) and Gone01 have no database file here.
    ASSERT_EQ(list.size(), 2);
    // EnterWalksTheFieldsAndLogsIn relies on this order: the Up key leads from Comp02 to Comp01.
    EXPECT_EQ(list.at(0).cDbNm, QStringLiteral("Comp01"));
    EXPECT_EQ(list.at(0).caption(), QStringLiteral("第一商事"));
    EXPECT_EQ(list.at(1).caption(), QStringLiteral("Comp02"));
}

TEST_F(LoginTest, DirectLoginSetsTheCurrentLoginAndKeepsThePasswordInMemoryOnly)
{
    TQcomConnection conn;
    // None of the answers used here (1 logged in, 0 cancelled, -1 refused), so the 1 below must
    // come from Login.
    long ret = -99;
    conn.Login(QString(), QStringLiteral("Comp01"), QStringLiteral("suzuki"), kPassword, ret);
    ASSERT_EQ(ret, 1) << conn.lastError().toStdString();
    // The registry's login carries no password; the session keeps it, as get_PassWd shows further
    // down.
    const DbLogin l = TDbRegistry::instance().login();
    EXPECT_EQ(l.database, QStringLiteral("Comp01"));
    EXPECT_EQ(l.userCode, 5);
    EXPECT_TRUE(l.password.isEmpty());
    QString error;
    EXPECT_TRUE(TDbRegistry::instance().current(&error).isOpen()) << error.toStdString();
    EXPECT_EQ(loginRows(), 1);

    // A new object answers with the session's login (what a relogin falls back on).
    TQcomConnection again;
    EXPECT_EQ(again.get_Server(), QString());
    EXPECT_EQ(again.get_DbNm(), QStringLiteral("Comp01"));
    // The login name as typed; the code it was resolved to comes from get_UserCd.
    EXPECT_EQ(again.get_UserNm(), QStringLiteral("suzuki"));
    EXPECT_EQ(again.get_PassWd(), kPassword);
    EXPECT_EQ(again.get_UserCd(), 5);

    // Neither database file holds the password in clear.
    TDbRegistry::instance().reset();
    const QByteArray utf8 = kPassword.toUtf8();
    for (const QString &f : QDir(m_dir.filePath(QStringLiteral("data"))).entryList(QDir::Files)) {
        QFile file(m_dir.filePath(QStringLiteral("data/") + f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(utf8)) << f.toStdString();
    }
}

TEST_F(LoginTest, RefusedLoginsLeaveThePreviousLogin)
{
    TQcomConnection conn;
    long ret = 0;
    conn.Login(QString(), QStringLiteral("Comp01"), QStringLiteral("5"), kPassword, ret);
    ASSERT_EQ(ret, 1);

    struct Attempt {
        const char *name;
        QString server, db, user, password;
    };
    // The Server case has the right database, user and password for Comp02, so the server name
    // alone gets it refused. OnlyAPassword is not the same as four empty texts, which the next
    // test uses to reach the prompt.
    const Attempt attempts[] = {
        { "WrongPassword", {}, QStringLiteral("Comp02"), QStringLiteral("5"), kPassword },
        { "UnknownUser", {}, QStringLiteral("Comp02"), QStringLiteral("77"), QStringLiteral("other") },
        { "UnknownDatabase", {}, QStringLiteral("Nope01"), QStringLiteral("5"), kPassword },
        { "OnlyAPassword", {}, {}, {}, kPassword },
        { "Server", QStringLiteral("dbhost"), QStringLiteral("Comp02"), QStringLiteral("5"),
            QStringLiteral("other") },
    };
    for (const Attempt &a : attempts) {
        SCOPED_TRACE(a.name);
        TQcomConnection c;
        long r = 99;
        c.Login(a.server, a.db, a.user, a.password, r);
        EXPECT_EQ(r, -1);
        EXPECT_FALSE(c.lastError().isEmpty());
        EXPECT_FALSE(c.lastError().contains(a.password));
        // A refused attempt changes neither the registry nor the session, so even the new object c
        // answers with the first login.
        EXPECT_EQ(TDbRegistry::instance().login().database, QStringLiteral("Comp01"));
        EXPECT_EQ(c.get_DbNm(), QStringLiteral("Comp01"));
        EXPECT_EQ(c.get_PassWd(), kPassword);
    }
}

TEST_F(LoginTest, EmptyTextsAskTheOperator)
{
    // A text the prompt does not hand over here: if the prompt were never called, the check for an
    // empty offer would fail.
    QString offered = QStringLiteral("-");
    TQcomConnection::setPrompt([&](const QString &current, LoginEntry *) {
        offered = current;
        return false;
    });
    TQcomConnection conn;
    long ret = 99;
    conn.Login(QString(), QString(), QString(), QString(), ret);
    EXPECT_EQ(ret, 0); // cancelled
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(TDbRegistry::instance().login().database.isEmpty());
    EXPECT_EQ(loginRows(), 0);

    // The prompt fills in the entry and returns true to go on; false, as above, cancels and leaves
    // no history row.
    TQcomConnection::setPrompt([&](const QString &current, LoginEntry *e) {
        offered = current;
        e->database = QStringLiteral("Comp02");
        e->user = QStringLiteral("5");
        e->password = QStringLiteral("other");
        return true;
    });
    conn.Login(QString(), QString(), QString(), QString(), ret);
    ASSERT_EQ(ret, 1) << conn.lastError().toStdString();
    EXPECT_EQ(TDbRegistry::instance().login().database, QStringLiteral("Comp02"));
    EXPECT_EQ(conn.get_PassWd(), QStringLiteral("other"));

    // Asked again (relogin with wParam 1): the current company is offered first;
    // what the prompt hands back is checked before it becomes the login.
    TQcomConnection::setPrompt([&](const QString &current, LoginEntry *e) {
        offered = current;
        e->database = QStringLiteral("Comp01");
        e->user = QStringLiteral("5");
        // Right for Comp02 but wrong for Comp01, so this entry is refused and Comp02 stays the
        // login.
        e->password = QStringLiteral("other");
        return true;
    });
    conn.Login(QString(), QString(), QString(), QString(), ret);
    EXPECT_EQ(offered, QStringLiteral("Comp02"));
    EXPECT_EQ(ret, -1);
    EXPECT_EQ(TDbRegistry::instance().login().database, QStringLiteral("Comp02"));
}

TEST_F(LoginTest, SampleCompanyLogsInWithTheSeededAdministrator)
{
    QString error, sample;
    // Leaves the databases of SetUp behind for a new folder, where firstStart has to build its own
    // and hand back the sample company's database name.
    TDbRegistry::instance().reset();
    TDbRegistry::instance().setDataFolder(m_dir.filePath(QStringLiteral("fresh")));
    ASSERT_TRUE(dbschema::firstStart(&error, &sample)) << error.toStdString();
    TQcomConnection conn;
    long ret = 0;
    conn.Login(QString(), sample, QStringLiteral("admin"), QStringLiteral("sample"), ret);
    EXPECT_EQ(ret, 1) << conn.lastError().toStdString();
}

// --- the dialog --------------------------------------------------------------

class LoginDlgTest : public LoginTest
{
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        QList<LoginCompany> list;
        QString error;
        ASSERT_TRUE(loginlogic::ReadCompanies(&list, &error));
        m_dlg.reset(new TLoginDlg);
        // Small letters still select Comp02, the second entry. The tests start there, where the
        // password of user 5 is "other".
        m_dlg->setCompanies(list, QStringLiteral("comp02"));
        m_dlg->show();
        // The tests compare the focus widget, which needs a window that is really shown, so the
        // wait comes before the first key.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get(), fdktest::kPatienceMs));
    }

    void TearDown() override
    {
        // The dialog goes first, before the databases behind its login check are reset.
        m_dlg.reset();
        LoginTest::TearDown();
    }

    std::unique_ptr<TLoginDlg> m_dlg;
};

TEST_F(LoginDlgTest, EnterWalksTheFieldsAndLogsIn)
{
    EXPECT_EQ(m_dlg->database(), QStringLiteral("Comp02"));
    m_dlg->companyBox()->setFocus();
    QTest::keyClick(m_dlg->companyBox(), Qt::Key_Up); // 第一商事
    EXPECT_EQ(m_dlg->database(), QStringLiteral("Comp01"));
    QTest::keyClick(m_dlg->companyBox(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), m_dlg->userEdit());
    QTest::keyClicks(m_dlg->userEdit(), QStringLiteral("5"));
    QTest::keyClick(m_dlg->userEdit(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), m_dlg->passwordEdit());
    m_dlg->passwordEdit()->setText(kPassword); // keyClicks cannot type the kana
    // Qt reports the keypad's Enter as a key of its own. It must work like Return, which in the
    // last field starts the login.
    QTest::keyClick(m_dlg->passwordEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(m_dlg->loginResult().ok);
    EXPECT_EQ(m_dlg->loginResult().database, QStringLiteral("Comp01"));
    EXPECT_EQ(m_dlg->loginResult().userCode, 5);
}

TEST_F(LoginDlgTest, WrongPasswordKeepsTheDialogOpen)
{
    m_dlg->userEdit()->setText(QStringLiteral("5"));
    m_dlg->passwordEdit()->setFocus();
    QTest::keyClicks(m_dlg->passwordEdit(), QStringLiteral("wrong"));
    QTest::keyClick(m_dlg->passwordEdit(), Qt::Key_Return);
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_NE(m_dlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg->message(), loginlogic::WrongLoginText());
    EXPECT_EQ(m_dlg->minimumSize(), m_dlg->maximumSize())
        << "a fixed frame: no maximise box, room for the message";
    // Pending layout events have to run before the height is compared, since the message has just
    // changed the content.
    QCoreApplication::processEvents();
    EXPECT_GE(m_dlg->height(), m_dlg->sizeHint().height());
    // The field must be empty again, or the keys typed below would make "wrongother".
    EXPECT_TRUE(m_dlg->password().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), m_dlg->passwordEdit());
    EXPECT_EQ(m_dlg->passwordEdit()->echoMode(), QLineEdit::Password);

    // Then the right one, through the OK button.
    QTest::keyClicks(m_dlg->passwordEdit(), QStringLiteral("other"));
    QTest::mouseClick(m_dlg->okButton(), Qt::LeftButton);
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg->loginResult().database, QStringLiteral("Comp02"));
}

TEST_F(LoginDlgTest, EmptyUserIsAskedFor)
{
    // Both fields are empty. The user is asked for first, and the cursor moves there from the
    // password field.
    m_dlg->passwordEdit()->setFocus();
    QTest::keyClick(m_dlg->passwordEdit(), Qt::Key_Return);
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->message(), loginlogic::EnterUserText());
    EXPECT_EQ(QApplication::focusWidget(), m_dlg->userEdit());
}

TEST_F(LoginDlgTest, EscapeAndCancelReject)
{
    m_dlg->userEdit()->setFocus();
    QTest::keyClick(m_dlg->userEdit(), Qt::Key_Escape);
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    // Rejected is 0, which is also the result of a fresh QDialog, so the hidden window is what
    // shows that Escape closed it.
    EXPECT_FALSE(m_dlg->isVisible());

    m_dlg->show();
    QTest::mouseClick(m_dlg->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(m_dlg->loginResult().ok);
}

TEST_F(LoginDlgTest, WithoutCompaniesNothingCanBeChosen)
{
    // The dialog already holds two companies; an empty list must take them away and lock both the
    // box and the OK button.
    m_dlg->setCompanies({});
    EXPECT_FALSE(m_dlg->okButton()->isEnabled());
    EXPECT_FALSE(m_dlg->companyBox()->isEnabled());
    EXPECT_EQ(m_dlg->message(), loginlogic::NoCompanyText());
    m_dlg->userEdit()->setText(QStringLiteral("5"));
    m_dlg->passwordEdit()->setText(kPassword);
    // Called directly because a disabled button takes no click. User and password are filled in,
    // so the missing company alone has to keep the dialog open.
    m_dlg->tryLogin();
    EXPECT_TRUE(m_dlg->isVisible());
}

} // namespace
