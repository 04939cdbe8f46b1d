#pragma once
// A private data folder with the sample company made by the first start
// (real schema and seed rows), logged in as user 1, slips dated 2024-04-15.

#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/text/CConvYmd.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class SlipTestEnv : public ::testing::Test
{
protected:
    static constexpr int kToday = 20240415;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        releaseManagers();
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(m_dir.filePath(QStringLiteral("data")));
        r.setBusyTimeout(200);
        QString error, made;
        ASSERT_TRUE(dbschema::firstStart(&error, &made)) << error.toStdString();
        m_company = made;
        login(1);
        CConvYmd::SetNowDate(kToday);
    }

    void TearDown() override
    {
        CConvYmd::SetNowDate(0);
        releaseManagers();
        TDbRegistry::instance().reset();
    }

    static void releaseManagers()
    {
        TCmpMgr::Release();
        TDBCommon::Release();
        TTaxMgr::Release();
    }

    void login(qint16 user)
    {
        DbLogin l;
        l.database = m_company;
        l.userCode = user;
        TDbRegistry::instance().setLogin(l);
    }

    QSqlDatabase db()
    {
        QString error;
        QSqlDatabase d = TDbRegistry::instance().current(&error);
        EXPECT_TRUE(d.isValid()) << error.toStdString();
        return d;
    }

    bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        const bool ok = q.exec();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    // Stock of a product code in a warehouse code, as the readers render it.
    QString stock(const QString &product, const QString &warehouse)
    {
        const QVariant v
            = scalar(QStringLiteral("SELECT z.mZaikoSu FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = "
                                    "z.iShhnEDPNo JOIN Souko w ON "
                                    "w.iSoukoEDPNo = z.iSoukoEDPNo WHERE s.cShhnCd = ? AND w.cSoukoCd = ?"),
                { product, warehouse });
        return v.isNull() ? QString() : QString::number(v.toDouble());
    }

    int count(const char *table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1StringView(table))).toInt();
    }

    QTemporaryDir m_dir;
    QString m_company;
};
