/*
 * Builds throwaway company data and old-format sources, runs the converter on them and reads the
 * databases back as plain strings that tests can compare. The fixtures stack by inheritance: the
 * run fixture prepares folders, a login and numbered volume files, the converter fixture adds a
 * fresh database and a work folder of unpacked record files, and the customer fixture replaces two
 * of those files. A test writes its source first, then calls Run or Convert, and then looks at the
 * row helpers. Run goes through the volumes and TL010Proc, while Convert skips both and hands the
 * work folder straight to a TL010Cnv.
 */
#pragma once
// The fixtures of the conversion tests: a run on the sample company
// (L010RunTest), the converter alone on a new company database from record
// files (L010CnvTest), and its customers (L010PartnerTest).

#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/bizobj/TqcomZaikoFrkDnpy.h"
#include "platform/db/DbBackend.h"
#include "platform/db/TDbRegistry.h"
#include "platform/files/TUtyCab.h"
#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/tools/L010/BtiWriter.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "tests/support/TestApp.h"
#include "tools/L010/L010bti.h"
#include "tools/L010/L010dlg.h"
#include "tools/L010/L010log.h"
#include "tools/L010/L010proc.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <csignal>
#include <random>

using namespace l010;
using namespace l010test;

// Answers the run's cancel polls: the n-th poll (from 1) asks to stop; 0 never.
class ScriptedProgress : public TL010Progress
{
public:
    void DispMessage(const QString &text) override { messages << text; }
    void DispScale(int value) override { scales << value; }
    // Counts before comparing, so the first poll is number 1 and a cancelAt of 0 never matches.
    // With cancelAt 3, polls 1 and 2 return false, poll 3 returns true and poll 4 returns false
    // again, because the test is for equality. The count runs on over several runs unless a test
    // sets polls back to 0.
    bool CheckCancel(const QString &) override { return ++polls == cancelAt; }

    int cancelAt = 0;
    int polls = 0;
    QStringList messages;
    QList<int> scales;
};

// A converter that writes into the new database and then fails.
class FailingCnv : public TL010Cnv
{
public:
    using TL010Cnv::TL010Cnv;
    // Fails on purpose whatever happens in the database, and fills only the error text; the other
    // output texts stay as the caller passed them.
    int Execute(const QString &, QString *, QString *, QString *errorText, QString *) override
    {
        QSqlDatabase db = Db(errorText);
        // The delete comes before the failure so that the run has already touched the database
        // when it has to deal with the error. Its own result is dropped, because the method
        // reports Failed either way.
        QSqlQuery q(db);
        (void)q.exec(QStringLiteral("DELETE FROM TkskShmGrp"));
        *errorText = QStringLiteral("step failed");
        return Failed;
    }
};

// Holds one TL010Proc together with the request and the progress it uses. Tests change m_request
// or m_progress.cancelAt between SetUp and Run, since Run passes the request on as it then stands.
class L010RunTest : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        UseDataFolder();
        MakeSampleCompany(&m_sample);
        fdktest::LogIn(m_sample, 1);
        m_user = path(QStringLiteral("user"));
        ASSERT_TRUE(QDir().mkpath(m_user));
        m_proc.SetUserFolder(m_user);
        m_proc.SetProgress(&m_progress);
        m_request.companyName = QStringLiteral("株式会社移行商事");
        m_request.dbName = QStringLiteral("CONV01");
    }

    // The source: the record files packed into a cabinet and cut into volumes
    // in one file each; the media request hands out the next file.
    void MakeSource(const QList<QPair<QString, QByteArray>> &members, int volumes = 1)
    {
        // The ASSERT_ macros leave only this helper, not the test that called it, and they need a
        // function returning void, which is why the source is not handed back as a value.
        QString error;
        const QString cab = path(QStringLiteral("src.cab"));
        ASSERT_EQ(TUtyCab::MakeCabFile(cab, members, &error), 0) << error.toStdString();
        QFile f(cab);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // cutVolumes rounds the piece size up: a cabinet of 1000 bytes in 3 volumes gives pieces
        // of 334, 334 and 332 bytes, and only the third header is marked as the last. The files
        // are named from vol1 on, so a second call replaces the volumes with the same numbers.
        const QList<QByteArray> vols = cutVolumes(f.readAll(), volumes);
        for (int i = 0; i < vols.size(); ++i)
            ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("vol%1").arg(i + 1)), vols.at(i)));
        // The number asked for is put straight into the file name, so the names written above and
        // the ones built here must stay alike. A number beyond the volumes made gives false, as if
        // the medium could not be supplied.
        m_proc.SetMediaRequest([this](int n, QString *p) {
            *p = path(QStringLiteral("vol%1").arg(n));
            return QFile::exists(*p);
        });
    }

    // Every record file the built steps read: the company file given, the others empty.
    static QList<QPair<QString, QByteArray>> Members(const QByteArray &company)
    {
        // The company bytes go in untouched, so a caller can pass a truncated file. The others
        // consist of a 16-byte header with the tag and a count of 0. The record size given here
        // does not reach those bytes; it matters only where a writer adds records.
        return { { QStringLiteral("COMPANY.BTI"), company },
            { QStringLiteral("BSECTION.BTI"), BtiWriter("BSEC", 64).bytes() },
            { QStringLiteral("SECTION.BTI"), BtiWriter("SECT", 64).bytes() },
            { QStringLiteral("BANK.BTI"), BtiWriter("BANK", 90).bytes() },
            { QStringLiteral("BANKNAME.BTI"), BtiWriter("BANA", 224).bytes() },
            { QStringLiteral("CHARGE.BTI"), BtiWriter("CHAR", 264).bytes() },
            { QStringLiteral("OUTLINE.BTI"), BtiWriter("OUTL", 64).bytes() },
            { QStringLiteral("COMTYPE.BTI"), BtiWriter("COMT", 48).bytes() },
            { QStringLiteral("CLNTTYPE.BTI"), BtiWriter("CLTY", 48).bytes() },
            { QStringLiteral("LAYTYPE.BTI"), BtiWriter("LYTY", 48).bytes() },
            { QStringLiteral("PLAN.BTI"), BtiWriter("PLAN", 48).bytes() },
            { QStringLiteral("ORIGINAL.BTI"), BtiWriter("ORIG", 256).bytes() },
            { QStringLiteral("COMMODIT.BTI"), BtiWriter("CMOD", 512).bytes() },
            { QStringLiteral("CLNTBASE.BTI"), BtiWriter("CLBA", 576).bytes() },
            { QStringLiteral("CLNTSEL.BTI"), BtiWriter("CLSE", 192).bytes() },
            { QStringLiteral("LAYBASE.BTI"), BtiWriter("LYBA", 336).bytes() },
            { QStringLiteral("LAY.BTI"), BtiWriter("LAYM", 192).bytes() },
            { QStringLiteral("SEND.BTI"), BtiWriter("SEND", 320).bytes() },
            { QStringLiteral("UNITPRIC.BTI"), BtiWriter("UNRC", 80).bytes() },
            { QStringLiteral("UNITPRIL.BTI"), BtiWriter("UNRL", 80).bytes() },
            { QStringLiteral("S_SLIPHD.BTI"), BtiWriter("SSHD", 212).bytes() },
            { QStringLiteral("S_SLIP.BTI"), BtiWriter("SSLP", 220).bytes() },
            { QStringLiteral("ESTIHD.BTI"), BtiWriter("ESHD", 372).bytes() },
            { QStringLiteral("ESTIMATE.BTI"), BtiWriter("ESMA", 188).bytes() },
            { QStringLiteral("R_SLIPHD.BTI"), BtiWriter("RSHD", 68).bytes() },
            { QStringLiteral("R_SLIP.BTI"), BtiWriter("RSLP", 100).bytes() },
            { QStringLiteral("POSTCODE.BTI"), BtiWriter("POST", 96).bytes() },
            { QStringLiteral("F_SLIPHD.BTI"), BtiWriter("FSHD", 128).bytes() },
            { QStringLiteral("F_SLIP.BTI"), BtiWriter("FSLP", 152).bytes() },
            { QStringLiteral("L_SLIPHD.BTI"), BtiWriter("LSHD", 225).bytes() },
            { QStringLiteral("L_SLIP.BTI"), BtiWriter("LSLP", 192).bytes() },
            { QStringLiteral("H_SLIPHD.BTI"), BtiWriter("HSHD", 80).bytes() },
            { QStringLiteral("H_SLIP.BTI"), BtiWriter("HSLP", 100).bytes() },
            { QStringLiteral("Z_SLIPHD.BTI"), BtiWriter("ZSHD", 256).bytes() },
            { QStringLiteral("Z_SLIP.BTI"), BtiWriter("ZSLP", 256).bytes() },
            { QStringLiteral("CLNTSUM.BTI"), BtiWriter("CLSM", 380).bytes() },
            { QStringLiteral("LAYSUM.BTI"), BtiWriter("LYSM", 398).bytes() } };
    }
    static QList<QPair<QString, QByteArray>> GoodMembers()
    {
        // One record with only its name set, the rest zero: the four characters take 8 of the 60
        // bytes in CP932. The name registered for the new company is not taken from here but from
        // the request.
        BtiWriter company("COMP", 3634);
        company.add().text(0, 60, QStringLiteral("移行商事"));
        return Members(company.bytes());
    }

    // Needs the volumes of MakeSource, since it starts from vol1. The result of reading the header
    // is dropped, so a refused header still goes on to Execute and the test sees what the run
    // makes of it. The two summary texts are not kept.
    int Run(QString *errorText = nullptr)
    {
        QString conv, errs, error;
        CnvVolumeHeader h;
        QString why;
        (void)ReadHeader(path(QStringLiteral("vol1")), &h, &why);
        const int r = m_proc.Execute(h, path(QStringLiteral("vol1")), m_request, &conv, &errs, &error);
        if (errorText)
            *errorText = error;
        return r;
    }

    QStringList CompanyList()
    {
        QSqlDatabase db = OpenDb(TDbRegistry::instance().manageDbName());
        QSqlQuery q(db);
        // EXPECT_ rather than ASSERT_, because the function returns a value and ASSERT_ compiles
        // only in functions returning void. The fixed order by code lets a test compare the list
        // before and after a run.
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT iKshKnrCd, cDataNm, cDbNm FROM KshKnr ORDER BY iKshKnrCd")));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    }

    // Every row of every table of the management database, table by table.
    QStringList ManageRows()
    {
        TDbRegistry &registry = TDbRegistry::instance();
        QSqlDatabase db = OpenDb(registry.manageDbName());
        QSqlQuery q(db);
        if (fdktest::OnServer()) {
            // The names come back with their schema in front, so the SELECT on each table further
            // down does not depend on the search path of the session.
            q.prepare(
                QStringLiteral("SELECT table_schema || '.' || table_name FROM information_schema.tables "
                               "WHERE table_schema = ? AND table_type = 'BASE TABLE' ORDER BY 1"));
            q.addBindValue(registry.backend().ownDatabaseAlias(registry.manageDbName()));
        } else {
            // SQLite keeps tables of its own, such as sqlite_sequence, under names beginning with
            // "sqlite"; they are left out.
            q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite%' ORDER BY 1"));
        }
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        // Guards the comparison itself: with no tables found, the lists before and after a run
        // would both be empty and would match. Case is ignored because PostgreSQL folds unquoted
        // names to lower case.
        EXPECT_TRUE(tables.join(QLatin1Char(' ')).contains(QStringLiteral("kshknr"), Qt::CaseInsensitive));
        QStringList rows;
        for (const QString &table : std::as_const(tables)) {
            QStringList own;
            QSqlQuery all(db);
            // A table name cannot be bound as a parameter, so it is put into the text; it comes
            // from the catalogue query above.
            EXPECT_TRUE(all.exec(QStringLiteral("SELECT * FROM %1").arg(table)));
            while (all.next()) {
                // The table name leads each row, so equal values in two tables still give
                // different strings.
                QStringList values { table };
                for (int i = 0; i < all.record().count(); ++i)
                    values << all.value(i).toString();
                own << values.join(QLatin1Char('|'));
            }
            // A SELECT without ORDER BY promises no order, so the rows are sorted here. Sorting
            // per table keeps the tables in the order of the catalogue query.
            own.sort();
            rows << own;
        }
        return rows;
    }

    // What holds company databases: the data folder's files, or the server's schemas.
    QStringList Stores()
    {
        if (!fdktest::OnServer()) {
            // The side files of a database that is there come and go with its sessions.
            const QStringList files
                = QDir(TDbRegistry::instance().dataFolder()).entryList(QDir::Files, QDir::Name);
            QStringList stores;
            for (const QString &f : files) {
                // Cuts the side file's suffix off: "X.db-wal" gives "X.db". The side file is
                // skipped only if that main file is in the folder too, so one left behind after
                // its database was removed still shows up as a store.
                const QString main = f.left(f.lastIndexOf(QLatin1Char('-')));
                if (!((f.endsWith(QStringLiteral("-wal")) || f.endsWith(QStringLiteral("-shm")))
                        && files.contains(main)))
                    stores << f;
            }
            return stores;
        }
        QSqlQuery q(OpenDb(TDbRegistry::instance().manageDbName()));
        // PostgreSQL's own schemas are in this list as well, so it suits a comparison before and
        // after a run rather than a check of its exact contents.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT nspname FROM pg_namespace ORDER BY 1")));
        QStringList schemas;
        while (q.next())
            schemas << q.value(0).toString();
        return schemas;
    }

    // A full run's source: a company file with many records and stock
    // transfers of a product, so that moments fall inside a slip step too.
    void MakeFullSource()
    {
        BtiWriter company("COMP", 3634);
        // Empty records are enough here, as their number is what makes the company file long.
        for (int i = 0; i < 150; ++i)
            company.add();
        BtiWriter products("CMOD", 512);
        products.add().text(4, 14, QStringLiteral("P1"));
        BtiWriter heads("ZSHD", 256);
        BtiWriter lines("ZSLP", 256);
        for (int i = 0; i < 30; ++i) {
            // Thirty heads, Z0 to Z29, and as many lines. Each line names product P1, the code put
            // into the product file above, so that file has to be swapped in along with these two.
            heads.add().text(0, 14, QStringLiteral("Z%1").arg(i)).i32(28, 20240701).u8(35, 1).u16(109, 1);
            lines.add().u8(37, 1).text(38, 14, QStringLiteral("P1")).f64(105, i);
        }
        QList<QPair<QString, QByteArray>> members = Members(company.bytes());
        // Replaces the bytes in place by file name, so the list keeps all its members and their
        // order. The reference must not be const.
        for (auto &m : members) {
            if (m.first == QStringLiteral("COMMODIT.BTI"))
                m.second = products.bytes();
            else if (m.first == QStringLiteral("Z_SLIPHD.BTI"))
                m.second = heads.bytes();
            else if (m.first == QStringLiteral("Z_SLIP.BTI"))
                m.second = lines.bytes();
        }
        // Three volumes, so that the media request is also needed for the parts after the first.
        MakeSource(members, 3);
    }

    QString m_sample;
    QString m_user;
    // Holds the addresses of m_progress and, after MakeSource, of the fixture itself, so it must
    // not be used beyond the test.
    TL010Proc m_proc;
    ScriptedProgress m_progress;
    TL010Request m_request;
};

// One tax rate as it goes into a company record. A rate of 8 percent is written as 80000.
struct TaxEntry {
    qint32 start;
    qint32 end;
    quint32 rate; // percent x 10000
    const char *name;
};

// The converter alone on a new company database, from record files in a folder.
class L010CnvTest : public L010RunTest
{
protected:
    void SetUp() override
    {
        L010RunTest::SetUp();
        // Execute takes no database name, so the login made by the base set-up is moved from the
        // sample company to the new database. Rows and TaxRows open the same name, and the three
        // must stay in step.
        CreateDatabase(QStringLiteral("CONV05"));
        fdktest::LogIn(QStringLiteral("CONV05"), 1);
        m_work = path(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(m_work));
        m_ctx.logPath = QDir(m_user).filePath(QStringLiteral("CONVERR.TXT"));
        // Puts down a complete set of files without records, so a test overwrites just the ones it
        // is about.
        for (const auto &m : Members(BtiWriter("COMP", 3634).bytes()))
            ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(m.first), m.second));
    }

    QStringList Rows(const QString &sql)
    {
        QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            rows << cols.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Writes one company record for each inner list; an empty inner list gives a record of zeros.
    // The file replaces the empty COMPANY.BTI from SetUp.
    void WriteCompany(const QList<QList<TaxEntry>> &records)
    {
        BtiWriter w("COMP", 3634);
        for (const QList<TaxEntry> &entries : records) {
            BtiRec &r = w.add();
            for (int k = 0; k < entries.size(); ++k) {
                // Entries lie 23 bytes apart: the first starts at 471, the second at 494, the
                // third at 517. Three numbers of 4 bytes and a name of 10 fill 22 of them, so the
                // last byte stays zero and ends even a name of full length. Ten bytes hold five
                // full-width characters.
                const int at = 471 + 23 * k;
                r.i32(at, entries.at(k).start)
                    .i32(at + 4, entries.at(k).end)
                    .i32(at + 8, qint32(entries.at(k).rate))
                    .text(at + 12, 10, QString::fromUtf8(entries.at(k).name));
            }
        }
        ASSERT_TRUE(w.write(m_work, QStringLiteral("COMPANY.BTI")));
    }

    // The converter comes from the caller, so a test can choose its progress or use a derived
    // class. The tag and both summaries are kept in the fixture for checks afterwards; the error
    // text is not.
    int Convert(TL010Cnv &cnv)
    {
        QString conv, errs, error, tag;
        // The folder is passed with its closing slash, as the worker program does too.
        const int r = cnv.Execute(m_work + QLatin1Char('/'), &conv, &errs, &error, &tag);
        m_errorTag = tag;
        m_convertedSummary = conv;
        m_errorSummary = errs;
        return r;
    }

    QStringList TaxRows()
    {
        QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT iTaxRateKbCd, cTaxKbNm, iTaxRateKaiseiKshDay, "
                                          "iTaxRateKaiseiShryDay, mTaxRate FROM Tax WHERE iTaxGrpCd = 1 "
                                          "ORDER BY iTaxRateKbCd")));
        QStringList rows;
        // The four texts are filled in by one call, so a "%" in a name such as "3%" is not taken
        // for a place marker there. The rate goes through a double, so 0.03 and 0.0300 both print
        // as 0.03 whichever database stored them.
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString())
                        .arg(q.value(4).toDouble());
        return rows;
    }

    QString m_work;
    TL010Context m_ctx;
    QString m_errorTag;
    QString m_convertedSummary;
    QString m_errorSummary;
};

// Written exactly as TaxRows prints tax group 1, for direct comparison. The two rates beginning on
// 20191001 have 0 as their end day.
inline const QStringList kTemplateTax { QStringLiteral("1|3%|19890401|19970331|0.03"),
    QStringLiteral("2|5%|19970401|20140331|0.05"), QStringLiteral("3|8%|20140401|20190930|0.08"),
    QStringLiteral("4|10%|20191001|0|0.1"), QStringLiteral("5|軽減8%|20191001|0|0.08") };

// A customer's base and settings records.
struct CustomerSpec {
    // Goes into the record byte for byte, while key and kana are encoded to CP932 and cut to their
    // widths.
    QByteArray code;
    QString key;
    QString kana;
    quint16 closing = 0;
    qint32 rate = 0;
    quint8 priceKind = 0;
    // The signed one-byte fields are stored by their bit pattern, so -1 becomes the byte 0xFF.
    qint8 termsKind = 0;
    qint16 days = 0;
    qint8 month = 0;
    qint8 day = 0;
    qint8 formA = 0;
    qint8 formB = 0;
    qint8 formC = 0;
    qint8 taxCalc = 0;
    qint16 staff = 0;
};

class L010PartnerTest : public L010CnvTest
{
protected:
    // With settingsCount below 0, each customer gets a settings record; otherwise only the first
    // ones do. Three customers and a count of 1 give three base records and one settings record,
    // and a count of 0 gives a settings file without records.
    void WriteCustomers(const QList<CustomerSpec> &customers, int settingsCount = -1)
    {
        BtiWriter base("CLBA", 576);
        BtiWriter sel("CLSE", 192);
        for (const CustomerSpec &c : customers) {
            // The settings record below is given no customer code, so the order of the records is
            // the only thing that ties the two files together here. The base record takes the
            // code, names and address, the staff number and the three form values; the remaining
            // values go into the settings.
            base.add()
                .bytes(0, 14, c.code)
                .text(14, 6, c.key)
                .text(37, 31, c.kana)
                .i16(22, c.staff)
                .text(68, 4, QStringLiteral("105"))
                .text(72, 5, QStringLiteral("0011"))
                .text(98, 41, QStringLiteral("株式会社") + QString::fromLatin1(c.code))
                .text(185, 41, QStringLiteral("東京都港区"))
                .text(139, 5, QStringLiteral("様"))
                .text(299 + 21, 21, QStringLiteral("独自2"))
                .i32(509 + 8, 77)
                .u8(529, quint8(c.formA))
                .u8(530, quint8(c.formB))
                .u8(531, quint8(c.formC));
            if (settingsCount < 0 || sel.size() < settingsCount)
                sel.add()
                    .u16(18, c.closing)
                    .i32(66, c.rate)
                    .u8(70, c.priceKind)
                    .u8(71, quint8(c.termsKind))
                    .i16(72, c.days)
                    .u8(74, quint8(c.month))
                    .u8(75, quint8(c.day))
                    .u8(137, quint8(c.taxCalc))
                    .u8(138, 2);
        }
        ASSERT_TRUE(base.write(m_work, QStringLiteral("CLNTBASE.BTI")));
        ASSERT_TRUE(sel.write(m_work, QStringLiteral("CLNTSEL.BTI")));
    }
};
