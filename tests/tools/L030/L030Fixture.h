/*
 * Sets up a logged-in company database and a folder of CSV masters, and gives tests the helpers to
 * fill and run it. SetUp leaves the database open in m_db and the CSV files in m_masters, but
 * writes no slips and builds no engine: a test calls WriteSlips for the small month or inserts its
 * own rows, and MakeEngine when it drives the engine directly. Rows written through Sql go to the
 * same connection the engine is built on. AprilConditions only builds a value, which the caller
 * adjusts and saves.
 */
#pragma once
// A company with the accounting product's masters in a folder and a month of
// slips of every kind: credit sales (tax-exclusive, tax-inclusive, one slip
// at 10 % and reduced 8 %, a return), a cash sale, a deposit of three kinds,
// a credit purchase and a payment with its transfer fee.

#include "base/Cp932.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tools/L030/L030proc.h"

#include <QDir>
#include <QFile>

class L030Env : public SampleCompanyEnv
{
protected:
    // The database must exist before the login and the open, and m_masters must be set before
    // WriteMasters builds paths from it. A failed ASSERT ends only the function it stands in, so a
    // derived SetUp has to test HasFatalFailure before it goes on.
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        UseDataFolder();
        CreateDatabase(QStringLiteral("L030CO"));
        fdktest::LogIn(QStringLiteral("L030CO"), 7);
        m_db = OpenDb(QStringLiteral("L030CO"));
        ASSERT_TRUE(m_db.isValid());
        m_masters = path(QStringLiteral("acc"));
        QDir().mkpath(m_masters);
        WriteMasters();
    }

    // Opened without the Text flag, so the CP932 bytes and the \r\n of the rows reach the disk
    // unchanged. A file of the same name is replaced, and f closes it on leaving the scope.
    void WriteFile(const QString &name, const QString &text)
    {
        QFile f(QDir(m_masters).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(text));
    }

    void WriteMasters()
    {
        // The accounting year is 20240401 to 20250331. The slips of WriteSlips, the one of 10 May
        // included, lie inside it, while 1 March 2024 does not, which the dialog's OutsidePeriod
        // check needs.
        WriteFile(QStringLiteral("m_kaisha.csv"),
            QStringLiteral("\"1\",\"0001\",\"0002\",\"テスト会計\",\"20240401\",\"20250331\",\"0\",\"0\",\"0\",\"0\"\r\n"));
        // serial, code, name, short, initial, -, kind, side, debit tax, credit tax, kind-1 only, departments, in use
        QString k;
        struct A {
            int code;
            const char *name;
            int dr, cr;
        };
        const A accounts[] = { { 100, "現金", 0, 0 }, { 104, "普通預金", 0, 0 }, { 106, "当座預金", 0, 0 },
            { 130, "受取手形", 0, 0 }, { 134, "売掛金", 0, 0 }, { 173, "未払金", 0, 0 }, { 195, "仮払消費税", 0, 0 },
            { 300, "買掛金", 0, 0 }, { 302, "支払手形", 0, 0 }, { 310, "前受金", 0, 0 }, { 360, "仮受消費税", 0, 0 },
            { 500, "売上高", 0, 11 }, { 520, "売上値引", 11, 0 }, { 550, "売上戻り", 11, 0 }, { 610, "仕入高", 21, 0 },
            { 624, "仕入値引", 0, 21 }, { 634, "仕入戻し", 0, 21 }, { 762, "支払手数料", 21, 0 },
            { 910, "雑収入", 0, 11 }, { 970, "雑費", 21, 0 } };
        int serial = 1;
        for (const A &a : accounts) {
            // Account 500 is the twelfth entry, so its row starts "12","500" and carries 0 as
            // debit tax and 11 as credit tax. The departments column is 0 for the whole list; a
            // test that needs an account with departments has to switch it on itself.
            k += QStringLiteral("\"%1\",\"%2\",\"%3\",\"\",\"\",\"0\",\"1\",\"0\",\"%4\",\"%5\",\"0\",\"0\",\"1\"\r\n")
                     .arg(serial++)
                     .arg(a.code)
                     .arg(QString::fromUtf8(a.name))
                     .arg(a.dr)
                     .arg(a.cr);
        }
        WriteFile(QStringLiteral("m_kamoku.csv"), k);
        // Sub-account 1 belongs to account 104; correspondences that name 104 with sub-account 1
        // depend on this row.
        WriteFile(QStringLiteral("m_hojo.csv"), QStringLiteral("\"104\",\"1\",\"1\",\"A銀行\",\"A銀\",\"ABANK\"\r\n"));
        WriteFile(QStringLiteral("m_bumon.csv"), QStringLiteral("\"1\",\"100\",\"営業部\",\"営業\",\"EIGYO\",\"\",\"1\"\r\n"));
    }

    void Sql(const QString &sql, const QVariantList &v = {}) { fdktest::ExpectSql(m_db, sql, v); }

    // Partners, staff and the slips of April 2024.
    void WriteSlips()
    {
        Sql(QStringLiteral("insert into Tksk (iTkskEDPNo, cTkskCd, cTkskNm) values (901, 'T001', '山田商事'),"
                           " (902, 'T002', 'A株式会社長い名前の取引先グループ本社')"));
        Sql(QStringLiteral("insert into Shirsk (iShirskEDPNo, cShirskCd, cShirskNm) values (901, 'S001', '田中製作所')"));
        // The tax column's name is put into the statement text because SQL cannot bind an
        // identifier; the values are bound. It decides whether the slip's tax total is stored as
        // exclusive or inclusive.
        auto urg = [&](int edp, int day, int kb, int tksk, int sky, const char *taxCol, const char *tax) {
            Sql(QStringLiteral("insert into UrgDnpy (iUrgEDPNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, iSkyTkskEDPNo,"
                               " iTaxRateKbCd, %1, iLstUpdU, dLstUpdDay) values (?, ?, ?, ?, ?, 4, ?, 3,"
                               " '2024-04-01 09:00:00.000')")
                    .arg(QLatin1String(taxCol)),
                { edp, day, kb, tksk, sky, QString::fromLatin1(tax) });
        };
        auto urgMs = [&](int edp, int no, int kind, int taxKb, int rateCd, const char *kngk, const char *znk,
                         const char *zkm) {
            Sql(QStringLiteral("insert into UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxKb, iTaxRateKbCd, mKngk,"
                               " mZnkTaxYn, mZkmTaxYn) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                { edp, no, kind, taxKb, rateCd, QString::fromLatin1(kngk), QString::fromLatin1(znk),
                    QString::fromLatin1(zkm) });
        };
        urg(1001, 20240405, 2, 901, 901, "mZnkTaxTtl", "1000"); // tax-exclusive
        urgMs(1001, 1, 1, 1, 4, "10000", "1000", "0");
        urg(1002, 20240410, 2, 901, 901, "mZkmTaxTtl", "1000"); // tax-inclusive
        urgMs(1002, 1, 1, 2, 4, "11000", "0", "1000");
        // The header carries the sum over both rates: 5000 at 10 % gives 500, 3000 at 8 % gives
        // 240, together 740.
        urg(1003, 20240412, 2, 901, 901, "mZnkTaxTtl", "740"); // 10 % and reduced 8 %
        urgMs(1003, 1, 1, 1, 4, "5000", "500", "0");
        urgMs(1003, 2, 1, 1, 5, "3000", "240", "0");
        urg(1004, 20240415, 2, 901, 901, "mZnkTaxTtl", "-200"); // return
        urgMs(1004, 1, 2, 1, 4, "-2000", "-200", "0");
        urg(1005, 20240418, 1, 902, 0, "mZnkTaxTtl", "100"); // cash sale
        urgMs(1005, 1, 1, 1, 4, "1000", "100", "0");
        // Dated 10 May, so a run over April must leave it out. Eight slips remain: five sales, one
        // deposit, one purchase and one payment, the number of history rows the dialog test
        // expects.
        urg(1006, 20240510, 2, 901, 901, "mZnkTaxTtl", "100"); // outside the period
        urgMs(1006, 1, 1, 1, 4, "1000", "100", "0");

        Sql(QStringLiteral("insert into NyknDnpy (iNyknEDPNo, iNyknDnpyDay, iTkskEDPNo, iLstUpdU, dLstUpdDay)"
                           " values (2001, 20240420, 901, 3, '2024-04-20 10:00:00.000')"));
        Sql(QStringLiteral("insert into NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk) values"
                           " (2001, 1, 1, 5000), (2001, 2, 3, 6000), (2001, 3, 6, 440)"));
        Sql(QStringLiteral("insert into ShirDnpy (iShirEDPNo, iShirDnpyDay, iShirDnpyKb, iShirskEDPNo,"
                           " iShharShirskEDPNo, iTaxRateKbCd, mZnkTaxTtl, iLstUpdU, dLstUpdDay)"
                           " values (3001, 20240422, 2, 901, 901, 4, 800, 3, '2024-04-22 10:00:00.000')"));
        Sql(QStringLiteral("insert into ShirDnpyMs (iShirEDPNo, iShirMsNo, iShirMsKb, iTaxKb, iTaxRateKbCd, mKngk,"
                           " mZnkTaxYn) values (3001, 1, 1, 1, 4, 8000, 800)"));
        Sql(QStringLiteral("insert into ShharDnpy (iShharEDPNo, iShharDnpyDay, iShirskEDPNo, mBankFrkmTsry,"
                           " iFrkmTsryFtn, iLstUpdU, dLstUpdDay)"
                           " values (4001, 20240425, 901, 660, 1, 3, '2024-04-25 10:00:00.000')"));
        // 8140 paid plus the fee of 660 on the header makes 8800, exactly the purchase above with
        // its tax (8000 + 800).
        Sql(QStringLiteral("insert into ShharDnpyMs (iShharEDPNo, iShharMsNo, iShharMsKb, mKngk)"
                           " values (4001, 1, 3, 8140)"));
    }

    // Conditions of April 2024, numbered from 100, one entry per slip group.
    L030_R1DATA AprilConditions(int outType)
    {
        L030_R1DATA j;
        // The format is stored counting from 1 while callers pass it from 0: outType 26 is stored
        // as 27.
        j.iSytrykKsk = outType + 1;
        j.iDnpyNoFbnHh = 3;
        j.iKsDnpyNo = 100;
        j.iSykKknKs = 20240401;
        j.iSykKknSry = 20240430;
        j.iSykHh = 1;
        return j;
    }

    // The engine on the test's connection, with the masters loaded when asked.
    void MakeEngine(bool loadMasters)
    {
        m_proc = std::make_unique<TL030Proc>(m_db, 7);
        QString err;
        if (loadMasters) {
            // Fills m_kaisha as well, which a run takes as an argument; without loading, it stays
            // as default-constructed.
            ASSERT_TRUE(m_proc->LoadMasters(m_masters, m_kaisha, err)) << err.toStdString();
        }
    }

    void TearDown() override
    {
        // The engine was built on m_db, so it goes first, then this handle, and only then does the
        // base class clean up. After a failed SetUp m_proc may still be null, and reset accepts
        // that.
        m_proc.reset();
        m_db = QSqlDatabase();
        SampleCompanyEnv::TearDown();
    }

    // Declared before m_db, so plain member destruction would end it after the connection handle;
    // the reset in TearDown keeps the order right.
    std::unique_ptr<TL030Proc> m_proc;
    StKaisha m_kaisha;
    QSqlDatabase m_db;
    QString m_masters;
};
