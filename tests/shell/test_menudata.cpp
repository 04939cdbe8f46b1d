/*
 * Checks what TMenuData makes of the shell's database tables: the offered functions, the rows of
 * menu bar, tool bar and direct menu, and the display names. A test first lets the fixture make
 * the databases, then changes rows by SQL, and only then builds TMenuData, because the functions
 * and LoadError() are ready as soon as the object exists. Results are read through the
 * ReadFirst/ReadNext pairs, where 0 means a row was delivered, or looked up by code.
 */
#include "ShellTestEnv.h"

#include "shell/MenuData.h"

namespace
{

class MenuDataTest : public ShellTestEnv
{
protected:
    // Drains the function cursor of data into a list. Any result other than 0 ends the loop, so an
    // end of rows and a failed read look the same here; tests that care check LoadError() as well.
    QList<StSYORIINFO> Rows(TMenuData &data)
    {
        QList<StSYORIINFO> rows;
        StSYORIINFO info;
        int rc = data.ReadFirstSyori(&info);
        while (rc == 0) {
            rows << info;
            // A fresh record per read keeps a field that the next row leaves unset from showing
            // the previous row's value.
            info = StSYORIINFO();
            rc = data.ReadNextSyori(&info);
        }
        return rows;
    }
    // Renders each row as position, kind and code, so that one string comparison covers all five
    // fields: the item D010 at 1.1.0 with kind 1 becomes "1.1.0:1:D010", and a head without a code
    // ends in the colon, as in "1.0.0:2:".
    QStringList MenuBarCodes(TMenuData &data)
    {
        QStringList out;
        StMENUBARINFO row;
        int rc = data.ReadFirstMenuBar(&row);
        while (rc == 0) {
            out << QStringLiteral("%1.%2.%3:%4:%5")
                       .arg(row.iMenuPos1)
                       .arg(row.iMenuPos2)
                       .arg(row.iMenuPos3)
                       .arg(row.iMenuKb)
                       .arg(row.cSyoriCd);
            row = StMENUBARINFO();
            rc = data.ReadNextMenuBar(&row);
        }
        return out;
    }
};

TEST_F(MenuDataTest, SampleCompanyOffersItsFunctionsInMenuOrder)
{
    MakeDatabases();
    TMenuData data;
    EXPECT_TRUE(data.LoadError().isEmpty()) << data.LoadError().toStdString();
    const QList<StSYORIINFO> rows = Rows(data);
    ASSERT_EQ(20, rows.size());
    EXPECT_EQ(QStringLiteral("D010"), rows.first().cSyoriCd);
    EXPECT_EQ(QStringLiteral("見積入力"), rows.first().cSyoriName);
    EXPECT_EQ(QStringLiteral("L110"), rows.last().cSyoriCd);
    for (const StSYORIINFO &r : rows) {
        SCOPED_TRACE(r.cSyoriCd.toStdString());
        EXPECT_EQ(1, r.iUseFlg);
        EXPECT_EQ(1, r.iAuthority);
        EXPECT_EQ(0, r.iAplNigiKb);
    }
    StSYORIINFO d060;
    // The lookup ignores case and overwrites the record with the stored row, so the code comes
    // back as "D060".
    d060.cSyoriCd = QStringLiteral("d060");
    ASSERT_TRUE(data.FindSyori(&d060));
    EXPECT_EQ(QStringLiteral("D060"), d060.cSyoriCd);
    EXPECT_EQ(1, d060.iHaitaKb);
    StSYORIINFO none;
    none.cSyoriCd = QStringLiteral("X999");
    EXPECT_FALSE(data.FindSyori(&none));
}

TEST_F(MenuDataTest, UserWithoutRightsSeesEveryFunctionDisabledNotHidden)
{
    MakeDatabases(7); // no Visitor and no UserUseSyori rows
    TMenuData data;
    const QList<StSYORIINFO> rows = Rows(data);
    // The missing rights rows must not shorten the list: the count equals that of the user with
    // rights, and only iAuthority drops to 0 while iUseFlg stays 1.
    ASSERT_EQ(20, rows.size());
    for (const StSYORIINFO &r : rows) {
        EXPECT_EQ(1, r.iUseFlg);
        EXPECT_EQ(0, r.iAuthority) << r.cSyoriCd.toStdString();
    }
}

TEST_F(MenuDataTest, FailedFunctionQueryOffersNothingNotAnotherUsersRights)
{
    MakeDatabases(7);
    // The query of the user cannot run: no rights of user 1 are taken instead.
    ASSERT_TRUE(Exec(QStringLiteral("DROP TABLE UserUseSyori")));
    // Construction succeeds even though the query fails; the failure shows only in LoadError() and
    // in the empty function list.
    TMenuData data;
    EXPECT_FALSE(data.LoadError().isEmpty());
    EXPECT_EQ(0, data.SyoriCount());
    StSYORIINFO d040;
    d040.cSyoriCd = QStringLiteral("D040");
    EXPECT_FALSE(data.FindSyori(&d040));
}

TEST_F(MenuDataTest, NoOfferedFunctionIsALoadError)
{
    MakeDatabases();
    // With -1 no function belongs to the direct menu's range any more. The query itself runs, so
    // this is the empty result and not the failed query of the test above.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE SyoriMst SET iDMenuID = -1")));
    TMenuData data;
    EXPECT_EQ(QStringLiteral("使用できる処理がありません。"), data.LoadError());
    EXPECT_EQ(0, data.SyoriCount());
}

TEST_F(MenuDataTest, DirectMenuEntriesAndNames)
{
    MakeDatabases();
    // One master row that two direct-menu rows share. Each becomes an entry of its own, its code
    // extended by tab and both positions: tab 4, positions 2 and 3 give "N070_4_2_3".
    ASSERT_TRUE(Exec(QStringLiteral("INSERT INTO SyoriMst (cSyoriCd, cSyoriName, iUseFlg, iDMenuID) VALUES "
                                    "('N070', 'ユーザー登録メニュー', 1, 5)")));
    ASSERT_TRUE(Exec(
        QStringLiteral("INSERT INTO DirectMenu (iVTabPos, iMenuPos1, iMenuPos2, iMenuKb, cSyoriCd, cMenuNm)"
                       " VALUES (4, 2, 3, 1, 'N070', 'メモ帳'), (4, 2, 4, 1, 'N070', '電卓')")));
    // A blank direct-menu name falls back to the master name; a set one replaces it.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE DirectMenu SET cMenuNm = '   ' WHERE cSyoriCd = 'D010'")));
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE DirectMenu SET cMenuNm = '売上入力' WHERE cSyoriCd = 'D040'")));
    TMenuData data;
    const QList<StSYORIINFO> rows = Rows(data);
    ASSERT_GE(rows.size(), 3);
    // The entries built from N070 stand ahead of the plain functions, so D010 moves from index 0
    // to index 2.
    EXPECT_EQ(QStringLiteral("N070_4_2_3"), rows.at(0).cSyoriCd);
    EXPECT_EQ(QStringLiteral("メモ帳"), rows.at(0).cSyoriName);
    EXPECT_EQ(QStringLiteral("ユーザー登録メニュー"), rows.at(0).cMasterName);
    EXPECT_EQ(QStringLiteral("N070_4_2_4"), rows.at(1).cSyoriCd);
    EXPECT_EQ(QStringLiteral("電卓"), rows.at(1).cSyoriName);
    EXPECT_EQ(QStringLiteral("D010"), rows.at(2).cSyoriCd);
    EXPECT_EQ(QStringLiteral("見積入力"), rows.at(2).cSyoriName);
    // Searched by code, since the place of D040 in the list is not what this test fixes.
    const auto d040 = std::find_if(
        rows.cbegin(), rows.cend(), [](const StSYORIINFO &r) { return r.cSyoriCd == QLatin1String("D040"); });
    ASSERT_NE(rows.cend(), d040);
    EXPECT_EQ(QStringLiteral("売上入力"), d040->cSyoriName);
    EXPECT_EQ(QStringLiteral("売上伝票入力"), d040->cMasterName);

    QString name;
    // An extended code resolves to the master name, not to the direct-menu name "メモ帳" that the
    // list shows for the same entry.
    EXPECT_EQ(0, data.GetSyoriName(QStringLiteral("N070_4_2_3"), name));
    EXPECT_EQ(QStringLiteral("ユーザー登録メニュー"), name);
}

TEST_F(MenuDataTest, TooLongCodesAreNotOffered)
{
    FDK_EMBEDDED_ONLY(); // the server keeps column lengths and refuses such a code
    MakeDatabases();
    // 31 characters: the letter and thirty nines.
    const QString longCode = QStringLiteral("D") + QString(30, QLatin1Char('9'));
    ASSERT_TRUE(Exec(QStringLiteral(
        "INSERT INTO SyoriMst (cSyoriCd, cSyoriName, iUseFlg, iDMenuID) VALUES ('%1', 'x', 1, 1)")
                         .arg(longCode)));
    TMenuData data;
    // The insert went through, yet the count stays at the 20 of the unchanged sample data.
    EXPECT_EQ(20, data.SyoriCount());
}

TEST_F(MenuDataTest, MenuBarRowsNeedAFunctionInUse)
{
    MakeDatabases();
    // The whole tool head goes with its functions; a single item with its own function.
    ASSERT_TRUE(Exec(
        QStringLiteral("UPDATE SyoriMst SET iUseFlg = 0 WHERE cSyoriCd LIKE 'L%' OR cSyoriCd = 'D020'")));
    TMenuData data;
    const QStringList rows = MenuBarCodes(data);
    // The head at 1.0.0 has no code of its own and stays because D010 below it is still in use.
    EXPECT_TRUE(rows.contains(QStringLiteral("1.0.0:2:")));
    EXPECT_TRUE(rows.contains(QStringLiteral("1.1.0:1:D010")));
    EXPECT_FALSE(rows.contains(QStringLiteral("1.2.0:1:D020")));
    // A kind 3 row has no function code either, and it survives the loss of D020 in the same menu.
    EXPECT_TRUE(rows.contains(QStringLiteral("1.5.0:3:")));
    // The prefix catches the head 2.0.0 as well as its items, but not "1.2.0", where the 2 is the
    // second position.
    for (const QString &r : rows)
        EXPECT_FALSE(r.startsWith(QLatin1String("2."))) << r.toStdString();
}

TEST_F(MenuDataTest, LanClientDoesNotOfferTheRestrictedFunctions)
{
    MakeDatabases();
    ASSERT_EQ(TRegMgr::Ok,
        TRegMgr().SetString(EditionKey(), QStringLiteral("PackageSubType"), QStringLiteral("with")));
    FillNameTable(QStringLiteral("_FPX"), bases);
    // Confirms the setup, so that a failure further down points to the menu data and not to the
    // name table.
    ASSERT_EQ(QStringLiteral("Lan"), NameOf(nameidx::LanMarker));
    // A head whose only function is restricted disappears.
    ASSERT_TRUE(Exec(QStringLiteral(
        "INSERT INTO MenuBar VALUES (3, 0, 0, 2, NULL, '変換', ''), (3, 1, 0, 1, 'L010', '', '')")));

    // The constructor argument alone separates client from server here; both objects read the same
    // databases.
    TMenuData client(false);
    StSYORIINFO l010;
    l010.cSyoriCd = QStringLiteral("L010");
    // A restricted function can still be found; it is marked as not in use instead of being
    // dropped. L020 shows that the rest of the group is untouched.
    ASSERT_TRUE(client.FindSyori(&l010));
    EXPECT_EQ(0, l010.iUseFlg);
    StSYORIINFO l020;
    l020.cSyoriCd = QStringLiteral("L020");
    ASSERT_TRUE(client.FindSyori(&l020));
    EXPECT_EQ(1, l020.iUseFlg);
    const QStringList rows = MenuBarCodes(client);
    EXPECT_FALSE(rows.contains(QStringLiteral("3.0.0:2:")));
    EXPECT_FALSE(rows.contains(QStringLiteral("2.1.0:1:L010")));

    TMenuData server(true);
    // The record still holds the code L010 from the client's lookup and serves as the key again.
    ASSERT_TRUE(server.FindSyori(&l010));
    EXPECT_EQ(1, l010.iUseFlg);
    EXPECT_TRUE(MenuBarCodes(server).contains(QStringLiteral("3.0.0:2:")));
}

TEST_F(MenuDataTest, ToolBarAndDirectMenuRows)
{
    MakeDatabases();
    TMenuData data;
    StTOOLBARINFO tb;
    ASSERT_EQ(0, data.ReadFirstToolBar(&tb));
    EXPECT_EQ(1, tb.iMenuPos);
    EXPECT_EQ(1, tb.iMenuKb);
    EXPECT_EQ(QStringLiteral("D010"), tb.cSyoriCd);
    EXPECT_EQ(QStringLiteral("bmp/D010S.png"), tb.cImage);
    // Starts at 1 because the first row has already been read above.
    int n = 1;
    while (data.ReadNextToolBar(&tb) == 0)
        ++n;
    EXPECT_EQ(10, n);

    StDIRECTMENUINFO dm;
    ASSERT_EQ(0, data.ReadFirstDirectMenu(&dm));
    EXPECT_EQ(1, dm.iVTabPos);
    EXPECT_EQ(2, dm.iMenuKb);
    EXPECT_EQ(QStringLiteral("日常業務"), dm.cMenuNm);
    // The second row is read only to get past it; the third is the first one checked that carries
    // a function code.
    dm = StDIRECTMENUINFO();
    ASSERT_EQ(0, data.ReadNextDirectMenu(&dm));
    dm = StDIRECTMENUINFO();
    ASSERT_EQ(0, data.ReadNextDirectMenu(&dm));
    EXPECT_EQ(QStringLiteral("D010"), dm.cSyoriCd);
    EXPECT_EQ(QStringLiteral("bmp/D010N.bmp"), dm.cImage1);
    EXPECT_EQ(QStringLiteral("bmp/D010I.bmp"), dm.cImage5);
}

TEST_F(MenuDataTest, NamesOfCompanyUserAndFunction)
{
    MakeDatabases();
    TMenuData data;
    QString name;
    // Unlike its neighbours, which answer 0 or -1, this call returns the length of the name, here
    // 10 characters.
    EXPECT_EQ(int(QStringLiteral("株式会社サンプル商事").size()), data.GetDataName(name));
    EXPECT_EQ(QStringLiteral("株式会社サンプル商事"), name);
    EXPECT_EQ(0, data.GetUserName(1, name));
    EXPECT_EQ(QStringLiteral("管理者"), name);
    EXPECT_EQ(-1, data.GetUserName(99, name));
    // Blanks around the code are ignored.
    EXPECT_EQ(0, data.GetSyoriName(QStringLiteral(" D040 "), name));
    EXPECT_EQ(QStringLiteral("売上伝票入力"), name);
    // A code with SQL in it is only a value.
    EXPECT_EQ(-1, data.GetSyoriName(QStringLiteral("D040' OR '1'='1"), name));
    QString server;
    EXPECT_EQ(0, data.GetServerName(server));
}

TEST_F(MenuDataTest, DatabaseWithoutCompanyEntryIsMaintenanceMode)
{
    MakeDatabases();
    QString error;
    // The company entry lives in the management database, not in the company's own, so it is
    // deleted over a separate connection before TMenuData is built.
    QSqlDatabase manage = TDbRegistry::instance().open(QStringLiteral("FrontMng"), &error);
    ASSERT_TRUE(manage.isValid());
    QSqlQuery q(manage);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM KshKnr")));
    TMenuData data;
    QString name;
    // The placeholder follows the same rule as a real name: its length, 7 with both brackets, is
    // returned.
    EXPECT_EQ(int(QStringLiteral("[保守モード]").size()), data.GetDataName(name));
    EXPECT_EQ(QStringLiteral("[保守モード]"), name);
}

} // namespace
