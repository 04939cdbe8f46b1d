#pragma once
// A private data folder with the management database and a company database
// made from the real schema and seed rows, logged in as user 7.

#include "platform/db/TDbRegistry.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/TGngMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/managers/TUserMgr.h"
#include "platform/managers/TWndInfMgr.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class MgrTestEnv : public ::testing::Test
{
protected:
    static constexpr qint16 kUser = 7;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        releaseManagers();
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(m_dir.filePath(QStringLiteral("data")));
        r.setBusyTimeout(200);
        QString error;
        ASSERT_TRUE(r.create(r.manageDbName(), &error).isValid()) << error.toStdString();
        ASSERT_TRUE(r.create(QStringLiteral("Comp01"), &error).isValid()) << error.toStdString();
        ASSERT_TRUE(execManage(QStringLiteral(
            "INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm) VALUES (2, 'テスト商事', 'Comp01')")));
        login(QStringLiteral("Comp01"), kUser);
    }

    void TearDown() override
    {
        releaseManagers();
        TDbRegistry::instance().reset();
    }

    static void releaseManagers()
    {
        TCmpMgr::Release();
        TDBCommon::Release();
        TEnvMgr::Release();
        TGngMgr::Release();
        TOPLogger::Release();
        TTaxMgr::Release();
        TUserMgr::Release();
        TWndInfMgr::Release();
    }

    static void login(const QString &database, qint16 user)
    {
        DbLogin l;
        l.database = database;
        l.userCode = user;
        TDbRegistry::instance().setLogin(l);
    }

    static QSqlDatabase companyDb(const QString &name = QStringLiteral("Comp01"))
    {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().open(name, &error);
        EXPECT_TRUE(db.isValid()) << error.toStdString();
        return db;
    }

    static QSqlDatabase manageDb()
    {
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        QSqlDatabase db = r.open(r.manageDbName(), &error);
        EXPECT_TRUE(db.isValid()) << error.toStdString();
        return db;
    }

    static bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        const bool ok = q.exec();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }

    static bool execCompany(const QString &sql, const QVariantList &values = {})
    {
        return exec(companyDb(), sql, values);
    }

    static bool execManage(const QString &sql, const QVariantList &values = {})
    {
        return exec(manageDb(), sql, values);
    }

    static QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
};
