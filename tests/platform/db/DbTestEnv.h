#pragma once
// A private data folder and a small schema of our own for the database tests.

#include "platform/db/TDbRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l.at(i).toStdString() << '"';
    *os << '}';
}

class DbTestEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(path(QStringLiteral("data")));
        r.setSchemaRoot(path(QStringLiteral("schema")));
        r.setBusyTimeout(200);
        writeSchema(QStringLiteral("manage/0001_base.sql"),
            "CREATE TABLE KshKnr (iKshKnrCd INTEGER PRIMARY KEY, cDataNm VARCHAR(60) NOT NULL DEFAULT '',\n"
            "  cDbNm VARCHAR(30) NOT NULL DEFAULT '');\n");
        writeSchema(QStringLiteral("seed/manage/01_companies.sql"),
            "-- row 0 is not a company\n"
            "INSERT INTO KshKnr VALUES (0, 'system', 'Model');\n"
            "INSERT INTO KshKnr VALUES (1, 'サンプル会社; 本店', 'Sample01');\n");
        writeSchema(QStringLiteral("company/0001_base.sql"),
            "CREATE TABLE Kmk (iKmkCd INTEGER PRIMARY KEY, cKmkNm VARCHAR(40) NOT NULL DEFAULT '',\n"
            "  iKetaSu INTEGER NOT NULL DEFAULT 0);\n"
            "/* slips */\n"
            "CREATE TABLE UrgDnpy (iUrgEDPNo INTEGER PRIMARY KEY, cUrgDnpyNo VARCHAR(12) NOT NULL DEFAULT "
            "'',\n"
            "  iUrgDnpyDay INTEGER NOT NULL DEFAULT 0, cTkskNm VARCHAR(60),\n"
            "  mTtlKngk NUMERIC(19,4) NOT NULL DEFAULT 0, dLstUpdDay TEXT);\n");
        writeSchema(QStringLiteral("company/0002_jshinfo.sql"),
            "CREATE TABLE JshInfo (cJshInfoNChr8 VARCHAR(20) NOT NULL DEFAULT '');\n"
            "INSERT INTO JshInfo VALUES ('');\n");
        writeSchema(QStringLiteral("seed/company/01_kmk.sql"),
            "INSERT INTO Kmk VALUES (20013, '伝票番号; 桁数', 12); -- a semicolon in a text\n"
            "INSERT INTO Kmk VALUES (2022, 'it''s', 10);\n");
    }

    void TearDown() override { TDbRegistry::instance().reset(); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    void writeSchema(const QString &relative, const QByteArray &text)
    {
        writeFile(path(QStringLiteral("schema/") + relative), text);
    }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A company database made through the one creation path, logged in.
    QSqlDatabase company(const QString &name = QStringLiteral("Comp01"))
    {
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        if (!r.databaseExists(r.manageDbName())) {
            EXPECT_TRUE(r.create(r.manageDbName(), &error).isValid()) << error.toStdString();
        }
        if (!r.databaseExists(name)) {
            EXPECT_TRUE(r.create(name, &error).isValid()) << error.toStdString();
        }
        DbLogin login;
        login.database = name;
        login.userCode = 7;
        r.setLogin(login);
        QSqlDatabase db = r.open(name, &error);
        EXPECT_TRUE(db.isValid()) << error.toStdString();
        return db;
    }

    static QVariant scalar(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    static bool exec(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql);
    }

    QTemporaryDir m_dir;
};
