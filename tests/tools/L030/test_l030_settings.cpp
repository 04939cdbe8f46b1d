// The accounting masters import, the line checks of the master files, the
// default patterns and the correspondences, the conditions store and the
// path rules.

#include "tests/tools/L030/L030Fixture.h"

#include <QFile>

class L030SettingsTest : public L030Env
{
protected:
    void SetUp() override
    {
        L030Env::SetUp();
        if (HasFatalFailure())
            return;
        MakeEngine(false);
    }
    int Count(const char *table) { return fdktest::ScalarSql(m_db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); }
};

TEST_F(L030SettingsTest, MastersImportFromTheFolder)
{
    StKaisha k;
    QString err;
    ASSERT_TRUE(m_proc->LoadMasters(m_masters, k, err)) << err.toStdString();
    EXPECT_EQ(QStringLiteral("0001-0002 テスト会計 2024年度"), k.displayName());
    EXPECT_EQ(20240401, k.iKknKs);
    EXPECT_EQ(21, Count("KKmk")); // 20 accounts and one sub-account
    EXPECT_EQ(QStringLiteral(" 104.1   "),
        fdktest::ScalarSql(m_db, QStringLiteral("select cKnjKmkCd from KKmk where iKmkCd = 104 and iHjKmkCd = 1")).toString());
    EXPECT_EQ(QStringLiteral("普通預金.A銀行"),
        fdktest::ScalarSql(m_db, QStringLiteral("select cKmkNm from KKmk where iHjKmkCd = 1")).toString());
    EXPECT_EQ(QStringLiteral(" 500     "),
        fdktest::ScalarSql(m_db, QStringLiteral("select cKnjKmkCd from KKmk where iKmkCd = 500")).toString());
    // Company kind 1 adds the whole-company department after the file's.
    EXPECT_EQ(2, Count("KBmn"));
    EXPECT_EQ(2, fdktest::ScalarSql(m_db, QStringLiteral("select iBmnTshNo from KBmn where cBmnCd = '0'")).toInt());
    // The default patterns, accounts resolved against KKmk.
    EXPECT_EQ(45, Count("SwkStt"));
    QList<L030_R2DATA> kake;
    ASSERT_TRUE(m_proc->ReadSwkStt(1, kake, err));
    ASSERT_EQ(8, kake.size());
    EXPECT_EQ(134, kake[0].iDRKmkCd);
    EXPECT_EQ(500, kake[0].iCRKmkCd);
}

TEST_F(L030SettingsTest, FailedImportChangesNothing)
{
    StKaisha k;
    QString err;
    ASSERT_TRUE(m_proc->LoadMasters(m_masters, k, err));
    // A sub-account of an account that is not in use stops the import.
    WriteFile(QStringLiteral("m_hojo.csv"), QStringLiteral("\"999\",\"1\",\"1\",\"X\",\"\",\"\"\r\n"));
    EXPECT_FALSE(m_proc->LoadMasters(m_masters, k, err));
    EXPECT_EQ(QStringLiteral("補助科目に対応する勘定科目が存在しません。"), err);
    EXPECT_EQ(21, Count("KKmk"));
    EXPECT_EQ(2, Count("KBmn"));
    EXPECT_FALSE(m_proc->InTransaction());
}

TEST_F(L030SettingsTest, MasterLineChecks)
{
    struct Case {
        const char *line;
        int kind; // 0 kamoku, 1 bumon, 2 kaisha
        bool ok;
    };
    // clang-format off
    const Case cases[] = {
        { "\"1\",\"100\",\"現金\",\"\",\"GENKIN\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"", 0, true },
        { "\"1\",\"100\",\"現,金\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"", 0, true },     // comma accepted
        { "\"1\" x,\"100\",\"現金\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"", 0, true },    // bytes before the comma ignored
        { "\"1\",\"100\",\"現金\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\" x", 0, false },   // rest after the last field
        { "\"12345\",\"100\",\"現金\",\"\",\"\",\"0\",\"1\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"", 0, false }, // too long
        { "", 0, false },
        { "\"1\",\"100\",\"営,業\",\"\",\"\",\"\",\"1\"", 1, false },                                            // comma refused
        { "\"1\",\"100\",\"営業\",\"\",\"\",\"\",\"\"", 1, false },                                              // use flag missing
        { "\"1\",\"0001\",\"0002\",\"会社\",\"20240401\",\"20250331\",\"0\",\"0\",\"0\",\"0\"", 2, true },
        { "\"11\",\"0001\",\"0002\",\"会社\",\"20240401\",\"20250331\",\"0\",\"0\",\"0\",\"0\"", 2, false },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray line = cp932::encode(QString::fromUtf8(c.line));
        QString err;
        bool ok = false;
        if (c.kind == 0) {
            TL030Proc::KamokuLine r;
            ok = TL030Proc::ParseKamokuLine(line, r, err);
        } else if (c.kind == 1) {
            L030_R7DATA r;
            int use = 0;
            ok = TL030Proc::ParseBumonLine(line, r, use, err);
        } else {
            StKaisha r;
            ok = TL030Proc::ParseKaishaLine(line, r, err);
        }
        EXPECT_EQ(c.ok, ok) << err.toStdString();
    }
}

TEST_F(L030SettingsTest, CorrespondencesFollowTheMasters)
{
    StKaisha k;
    QString err;
    WriteSlips();
    ASSERT_TRUE(m_proc->LoadMasters(m_masters, k, err)) << err.toStdString();
    auto account = [&](const char *code) {
        QList<L030_R4DATA> rows;
        EXPECT_TRUE(m_proc->ReadKmkTaio(1, rows, err));
        for (const L030_R4DATA &r : rows) {
            if (r.cCd == QLatin1String(code))
                return r.iKmkCd;
        }
        return -1;
    };
    EXPECT_EQ(0, account("T001"));
    EXPECT_EQ(0, account("T002"));

    // An account the accounting data drops is cleared at the next load.
    {
        DbTransaction tx = m_proc->Transaction();
        ASSERT_TRUE(tx.isActive());
        ASSERT_TRUE(m_proc->UpdateKmkTaio({ 1, QStringLiteral("T001"), 134, 0 }, err));
        ASSERT_TRUE(m_proc->UpdateKmkTaio({ 1, QStringLiteral("T002"), 555, 0 }, err));
        ASSERT_TRUE(m_proc->Commit(tx, err));
    }
    ASSERT_TRUE(m_proc->LoadMasters(m_masters, k, err));
    EXPECT_EQ(134, account("T001"));
    EXPECT_EQ(0, account("T002"));

    // Departments by staff: one row per staff code, the default department 0.
    ASSERT_TRUE(m_proc->RefreshBmnTaioTntsh(1, k.iKaishaKbn, err));
    QList<L030_R3DATA> bmn;
    ASSERT_TRUE(m_proc->ReadBmnTaio(1, bmn, err));
    const int staff = fdktest::ScalarSql(m_db, QStringLiteral("select count(*) from Tntsh")).toInt();
    ASSERT_EQ(staff, bmn.size());
    EXPECT_EQ(0, bmn[0].iBmnCd);
    // A quote in a code is data, never SQL.
    L030_R3DATA odd{ 1, QStringLiteral("0'1"), 100 };
    EXPECT_TRUE(m_proc->UpdateBmnTaio(odd, err));
    EXPECT_EQ(QStringLiteral("0"), m_proc->GetBmnTaioBmnCd(1, QStringLiteral("0'1")));
}

TEST_F(L030SettingsTest, ConditionsRoundTrip)
{
    L030_R1DATA j = AprilConditions(3);
    j.iUrgKaikeiTaxHh = 1;
    j.iShirKaikeiTaxHh = 1;
    j.iSwkSksKns = 55;
    QString err;
    ASSERT_TRUE(m_proc->SaveKkoSwkSksJkn(j, 0, err));
    EXPECT_EQ(65537, fdktest::ScalarSql(m_db, QStringLiteral("select iKkoSwkSksJkn2 from KkoSwkSksJkn")).toInt());
    j.iSwkSksKns = 99;
    ASSERT_TRUE(m_proc->SaveKkoSwkSksJkn(j, 0, err)); // run flag 0 keeps the count
    L030_R1DATA back;
    ASSERT_TRUE(m_proc->ReadKkoSwkSksJkn(back));
    EXPECT_EQ(55, back.iSwkSksKns);
    EXPECT_EQ(1, back.iUrgKaikeiTaxHh);
    EXPECT_EQ(1, back.iShirKaikeiTaxHh);
    EXPECT_EQ(4, back.iSytrykKsk);
    EXPECT_EQ(7, back.iLstUpdU);
}

TEST(L030Paths, LinuxPathRules)
{
    struct Case {
        const char *path;
        bool ok;
    };
    const Case cases[] = { { "/home/user/文書/SIWAKE.TXT", true }, { "/tmp/a b/c.txt", true }, { "/tmp/a*b", false },
        { "/tmp/a?b", false }, { "/tmp/<a>", false }, { "/tmp/a|b", false }, { "/tmp/\"a\"", false },
        { "/tmp/a\tb", false } };
    for (const Case &c : cases)
        EXPECT_EQ(c.ok, TL030Proc::ChkPathChar(QString::fromUtf8(c.path))) << c.path;
    QTemporaryDir dir;
    EXPECT_TRUE(TL030Proc::ChkWritePath(dir.filePath(QStringLiteral("SIWAKE.TXT"))));
    EXPECT_FALSE(TL030Proc::ChkWritePath(dir.filePath(QStringLiteral("missing/SIWAKE.TXT"))));
}

TEST(L030SaveData, BlockLayout)
{
    L030SaveData d;
    d.outPath = QStringLiteral("/home/user/文書/SIWAKE.TXT");
    d.accFolder = QString(300, QLatin1Char('a')); // cut to 260 bytes
    const QByteArray block = d.pack();
    ASSERT_EQ(843, block.size());
    EXPECT_EQ(cp932::encode(d.outPath), block.left(cp932::encode(d.outPath).size()));
    EXPECT_EQ('\0', block.at(260));
    EXPECT_EQ(QByteArray(582 - 522, '\0') + QByteArray(261, '\0'), block.mid(522)); // no accounting data name
    const L030SaveData back = L030SaveData::unpack(block);
    EXPECT_EQ(d.outPath, back.outPath);
    EXPECT_EQ(QString(260, QLatin1Char('a')), back.accFolder);
    EXPECT_TRUE(back.accName.isEmpty());
}

TEST(L030SaveData, EarlierGenerationsAreSearchedNewestFirst)
{
    EXPECT_EQ((QStringList{ QStringLiteral("/home/u/fd/Work2/Setting02"), QStringLiteral("/home/u/fd/Work1/Setting01"),
                  QStringLiteral("/home/u/fd/Work/Setting") }),
        TL030Proc::EarlierSettingsPaths(QStringLiteral("/home/u/fd/Work03/"), QStringLiteral("Setting03")));
    // A name without the two digits has no earlier generations.
    EXPECT_TRUE(TL030Proc::EarlierSettingsPaths(QStringLiteral("/home/u/fd"), QStringLiteral("LocalEnv.frontpro"))
                    .isEmpty());
    EXPECT_TRUE(TL030Proc::EarlierSettingsPaths(QStringLiteral("/home/u/fd/Work00"), QStringLiteral("Setting00"))
                    .isEmpty());
}
