// The data conversion ends with the program logged in to the converted
// company through the main window's relogin, or back on the company before
// when that login fails.

#include "ShellTestEnv.h"
#include "platform/bizobj/TLoginLogic.h"
#include "platform/bizobj/TQcomConnection.h"
#include "platform/db/TDbRegistry.h"
#include "platform/files/TUtyCab.h"
#include "tests/tools/L010/BtiWriter.h"
#include "tools/L010/L010dlg.h"

#include <QLineEdit>
#include <QTest>

namespace
{

// Converts nothing: the switch after the run is what is tested here.
class EmptyCnv : public TL010Cnv
{
public:
    using TL010Cnv::TL010Cnv;
    int Execute(const QString &, QString *converted, QString *errors, QString *, QString *) override
    {
        converted->clear();
        errors->clear();
        return Ok;
    }
};

class ConversionSwitchTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        MakeDatabases();
        TQcomConnection::resetSession();
        long ret = 0;
        TQcomConnection().Login(QString(), QStringLiteral("FDK_SAMPLE01"), QStringLiteral("1"),
            QStringLiteral("sample"), ret);
        ASSERT_EQ(ret, TQcomConnection::kLoggedIn);
        QString error;
        const QString cab = path("src.cab");
        ASSERT_EQ(TUtyCab::MakeCabFile(cab, { { QStringLiteral("COMPANY.BTI"), QByteArray("x") } }, &error), 0)
            << error.toStdString();
        QFile f(cab);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(l010test::BtiWriter::writeFile(path("vol1"), l010test::volumeHeader({}) + f.readAll()));
    }
    void TearDown() override
    {
        TQcomConnection::resetSession();
        loginlogic::ResetFreshAdministrators();
        ShellTestEnv::TearDown();
    }

    // The main window logs in as the program does; a login to `refused` fails.
    TMainForm *MainWithLogin(const QString &refused)
    {
        TShellDeps deps = Deps();
        deps.login = [refused](const QString &server, const QString &db, const QString &user,
                         const QString &password) -> long {
            if (db == refused)
                return TQcomConnection::kRefused;
            TQcomConnection connection;
            long ret = 0;
            connection.Login(server, db, user, password, ret);
            return ret;
        };
        deps.previousLogin = [] {
            TQcomConnection connection;
            return QStringList { connection.get_Server(), connection.get_DbNm(), connection.get_UserNm(),
                connection.get_PassWd() };
        };
        return Main(std::move(deps));
    }

    // The dialog of the conversion, run by its keys into the database `name`.
    int Convert(TMainForm *main, const QString &name)
    {
        TL010DlgFrm dlg(main);
        dlg.Proc().SetConverterFactory([](const TL010Context &ctx, TL010Progress *p) -> std::unique_ptr<TL010Cnv> {
            return std::make_unique<EmptyCnv>(ctx, p);
        });
        dlg.show();
        dlg.SrcFileName()->setText(path("vol1"));
        dlg.GetHeaderInfo(path("vol1"));
        dlg.DbName()->setText(name);
        TScriptedResponder answers;
        QTest::keyClick(&dlg, Qt::Key_F12);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("L010N_NORMAL") });
        return dlg.LastResult();
    }
};

TEST_F(ConversionSwitchTest, ConversionEndsLoggedInToTheNewCompany)
{
    TMainForm *main = MainWithLogin(QString());
    ASSERT_EQ(Convert(main, QStringLiteral("CONV01")), TL010Proc::Converted);
    EXPECT_EQ(TDbRegistry::instance().login().database, QStringLiteral("CONV01"));
    EXPECT_EQ(TDbRegistry::instance().login().userCode, 1);
    EXPECT_EQ(TQcomConnection().get_DbNm(), QStringLiteral("CONV01"));
    // The title names the server, when there is one, before the company.
    const QString server = TDbRegistry::instance().server().host;
    EXPECT_EQ(main->windowTitle(),
        QStringLiteral("販売管理") + (server.isEmpty() ? QString() : QStringLiteral(" - ") + server)
            + QStringLiteral(" - 株式会社テスト商事 本店"));
    EXPECT_TRUE(main->isEnabled());

    // The password-less administrator is the converted company's only: not
    // the sample company's, nor another user's of the new company.
    const struct {
        QString database;
        QString user;
        bool ok;
    } logins[] = {
        { QStringLiteral("CONV01"), QStringLiteral("administrator"), true },
        { QStringLiteral("FDK_SAMPLE01"), QStringLiteral("administrator"), false },
        { QStringLiteral("CONV01"), QStringLiteral("1"), false },
        { QStringLiteral("CONV01"), QStringLiteral("admin"), false },
    };
    for (const auto &l : logins) {
        SCOPED_TRACE((l.database + u'/' + l.user).toStdString());
        EXPECT_EQ(loginlogic::Check(l.database, l.user, QString()).ok, l.ok);
    }
}

TEST_F(ConversionSwitchTest, AFailedSwitchLeavesTheProgramOnTheCompanyBefore)
{
    TMainForm *main = MainWithLogin(QStringLiteral("CONV02"));
    const QString title = main->windowTitle();
    ASSERT_EQ(Convert(main, QStringLiteral("CONV02")), TL010Proc::Converted);
    EXPECT_TRUE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV02")));
    EXPECT_EQ(TDbRegistry::instance().login().database, QStringLiteral("FDK_SAMPLE01"));
    EXPECT_EQ(TQcomConnection().get_DbNm(), QStringLiteral("FDK_SAMPLE01"));
    EXPECT_EQ(main->windowTitle(), title);
    EXPECT_TRUE(main->isEnabled());
}

} // namespace
