// Journal files of a larger generated company (sales, deposits, purchases and
// payments of every detail kind, tax kind, rate and sign) under settings that
// steer the journal rows: formats, summary modes, departments, tax split,
// tax method, per-partner accounts. Each file (without its //QFD header,
// which carries the time) is compared with a fingerprint taken from a run
// known to be right; a file that differs is kept in the temporary folder so
// that it can be compared line by line.

#include "tests/tools/L030/L030Fixture.h"
#include "tools/L030/L030run.h"

#include <QCryptographicHash>
#include <QFile>

namespace
{

// Settings of a case besides the conditions.
enum : int {
    // Bits that are combined with | and tested one by one in WriteSettings, so a new setting needs
    // the next free power of two.
    kPatternDepts = 1, // departments on the patterns
    kPerPartner = 2, // accounts from the correspondences, not the patterns
    kMissing = 4, // accounts missing for some detail kinds (the run goes on)
};

// One run: the conditions, the settings written to the database and the expected result. The table
// fills it by position, so a field added or moved here must be added or moved in each row, and
// neighbouring ints give no compile error when swapped.
struct GeneratedCase {
    const char *name;
    // Counted from 0; AprilConditions adds the 1 for the stored value.
    int outType;
    int mode; // summary 1, 2, 3 or 99
    int urgBmn, shirBmn; // department method per side
    int urgTaxSplit, shirTaxSplit;
    int urgFollow, shirFollow; // the accounting product's tax method
    int taxMethod;
    int settings; // of the kinds below
    int count; // lines written
    int asks; // questions on missing accounts (one answer holds for the run)
    const char *sha256;
};

// clang-format off
const GeneratedCase kGeneratedCases[] = {
    { "layoutB", 26, 1, 0, 0, 0, 0, 0, 0, 0, 0, 376, 0,
        "e65bbeb0f0692ff2e22124d32c5ca74a3297e1d0578e328671a0230b7bb8655f" },
    { "layoutA", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 376, 0,
        "5387916fab222b7c76cb11e585e60c9de038a9d5ce3865f404dc483407ab3f64" },
    { "perPartner", 26, 2, 0, 0, 0, 0, 0, 0, 0, 0, 233, 0,
        "a94163869f7737e5c6efcff0a699a9870ecb75e0041e571f4bc92541cd39a4f5" },
    { "allInOne", 26, 3, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0,
        "da4fc60b0c3d83fce230bb5c794e1d623520c2101be9a60b9f1daf9b28d22c30" },
    { "perSlipKind", 26, 99, 0, 0, 0, 0, 0, 0, 0, 0, 134, 0,
        "bef317fe9c96ec3c7834817a7524a8c32a1ab01089b22191fdc51365009a1636" },
    { "departmentsByStaffAndClass", 26, 1, 1, 2, 0, 0, 0, 0, 0, kPatternDepts, 376, 0,
        "6737af6b37eec8adeff3c1853891ba1273745b3a4794a63e25d49db4623bb584" },
    { "departmentsLayoutA", 1, 1, 2, 1, 0, 0, 0, 0, 0, kPatternDepts, 376, 0,
        "337b20734458c7c50e06a363d0db5ba63dc1ca6bef7a5332e66fb86f6285a32d" },
    { "departmentsOlderFormat", 12, 1, 1, 3, 0, 0, 0, 0, 0, kPatternDepts, 376, 0,
        "ed62b69184835ae074dfa31c37f3052b02b2d44794269e6d274b659910ed855d" },
    { "taxSplitByDetailKind", 26, 1, 0, 0, 1, 1, 0, 0, 0, 0, 300, 0,
        "4f20f70bff6754135032f8d20acc36853777f4cf5d63898a3b0c2516561cf7a4" },
    { "followLayoutA", 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 376, 0,
        "8884105722447ae3ce20efbc04917521dea58a1832272b9492e66c8dd3709f46" },
    { "secondVariants", 26, 1, 0, 0, 0, 0, 0, 0, 1010, 0, 369, 0,
        "bf6da6ea0db37d9a386426308e75e75988b6468ae94222e8f5c1a6c79c40921b" },
    { "accountsPerPartner", 26, 1, 0, 0, 0, 0, 0, 0, 0, kPerPartner, 373, 0,
        "63b003e9637c816eaaf80cf260f85c9caa7a9556530cd96305d8e8d8ebc788c1" },
    { "missingAccountsPassedOver", 26, 1, 1, 0, 0, 0, 0, 0, 0, kMissing | kPatternDepts, 274, 1,
        "9e93a5a8bc2170dad34c4a8c4f8da13c54da21d23f34c3bede63a313d31f78e0" },
};
// clang-format on

// A fixed sequence of numbers (the same company on every run).
struct Numbers {
    // A linear congruential generator whose unsigned state wraps at 2^32 by definition, so each
    // platform gets the same sequence. next gives 0 to n - 1 from the upper 16 bits; n must not be
    // 0. The first step leaves the state at 192634230, whose upper half is 2939, so the first
    // next(4) returns 3. Changing the seed, the formula or the number of draws changes the company
    // and with it the fingerprints.
    quint32 state = 20240401;
    int next(int n)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % quint32(n));
    }
};

} // namespace

// Each case gets its own database, masters and company through SetUp, so the updates WriteSettings
// makes for one case cannot reach the next.
class L030GeneratedTest : public L030Env, public ::testing::WithParamInterface<GeneratedCase>
{
protected:
    // WriteCompany takes the place of WriteSlips: both use partner number 901 and slip numbers
    // from 1001, so they are not meant to be called together. The failure checks are needed
    // because an ASSERT inside MakeEngine returns only from MakeEngine.
    void SetUp() override
    {
        L030Env::SetUp();
        if (HasFatalFailure())
            return;
        MakeEngine(true);
        if (HasFatalFailure())
            return;
        WriteCompany();
    }

    void WriteCompany()
    {
        // Sql works on m_db too, so the several hundred inserts up to the commit form one
        // transaction.
        ASSERT_TRUE(m_db.transaction());
        // The numbers 51 to 63 are what the partners below carry in their class columns, and the
        // codes K1 to P3 are what BmnTaio is keyed by. Customer T001 has class 51, which is K1,
        // which is given department 200.
        Sql(QStringLiteral("insert into MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd) values (51, 1056, 'K1'),"
                           " (52, 1056, 'K2'), (53, 1057, 'K3'), (61, 1068, 'P1'), (62, 1068, 'P2'), (63, 1070, 'P3')"));
        Sql(QStringLiteral("insert into Tntsh (iJshTntshEDPNo, cJshTntshCd, cTntshNm) values (801, '81', '営業一'),"
                           " (802, '82', '営業二'), (803, '83', '営業三')"));
        // The doubled quote in T002's name is SQL escaping and stores a single one, so a name with
        // an apostrophe passes through the run. T003 brings a long name, and iTaxKsnTmng takes the
        // values 1, 2 and 3 among the customers.
        Sql(QStringLiteral("insert into Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskKb1, iTkskKb2, iTkskKb3, iTaxKsnTmng)"
                           " values (901, 'T001', '山田商事', 51, 53, 0, 2), (902, 'T002', 'O''Brien商店', 52, 0, 0, 1),"
                           " (903, 'T003', 'A株式会社長い名前の取引先グループ本社', 0, 53, 0, 3),"
                           " (904, 'T004', '鈴木', 51, 0, 0, 2), (905, 'T005', '佐藤物産', 0, 0, 0, 2)"));
        Sql(QStringLiteral("insert into Shirsk (iShirskEDPNo, cShirskCd, cShirskNm, iShirskKb1, iShirskKb2,"
                           " iShirskKb3, iTaxKsnTmng) values (901, 'S001', '田中製作所', 61, 0, 63, 2),"
                           " (902, 'S002', '高橋工業', 62, 0, 0, 1), (903, 'S003', '伊藤商会', 0, 0, 63, 2)"));
        Sql(QStringLiteral("delete from BmnTaio"));
        // Staff 83 and class K2 have no row on purpose of coverage: slips of theirs meet a code
        // without a correspondence. Of the departments named, only 100 is in the fixture's
        // m_bumon.csv.
        Sql(QStringLiteral("insert into BmnTaio (iJknCd, iUrgShirKbn, cCd, iBmnCd) values (1, 1, '81', 100),"
                           " (1, 1, '82', 10000), (1, 1, 'K1', 200), (1, 1, 'K3', 300), (1, 2, '81', 400),"
                           " (1, 2, 'P1', 500), (1, 2, 'P2', 10000), (1, 2, 'P3', 600)"));

        Numbers n;
        // 0, no staff, in about one slip of four, otherwise 801 to 803, the rows inserted above.
        auto staff = [&] {
            const int s = n.next(4);
            return s == 0 ? 0 : 800 + s;
        };
        // A multiple of 10 from 10 to max * 10, negative about once in nine, so returns and
        // corrections occur among the normal lines.
        auto money = [&](int max) { return (n.next(max) + 1) * 10 * (n.next(9) == 0 ? -1 : 1); };
        // Sales (60) and purchases (40): lines of every detail kind, tax kind and rate.
        for (const bool sales : { true, false }) {
            // The prefix of the tables and of their columns: the same statements serve UrgDnpy
            // with iUrgEDPNo and ShirDnpy with iShirEDPNo.
            const QString H = sales ? QStringLiteral("Urg") : QStringLiteral("Shir");
            const int slips = sales ? 60 : 40, kinds = sales ? 9 : 7;
            for (int s = 0; s < slips; ++s) {
                // Sales take 1000 to 1059 and purchases 3000 to 3039; deposits and payments later
                // start at 2000 and 4000, so no number is shared between the four kinds.
                const int edp = (sales ? 1000 : 3000) + s;
                const int kb = n.next(4) == 0 ? 1 : 2;
                const int partner = 901 + n.next(sales ? 5 : 3);
                // Only slips of kind 1 draw here, because && stops early for the others. About
                // half of those get 0, as the cash sale in the fixture does. The extra draw shifts
                // the numbers that follow, so the condition belongs to the sequence as well.
                const int payee = kb == 1 && n.next(2) == 0 ? 0 : partner;
                const int lines = 1 + n.next(4);
                long long tax = 0;
                // The lines are collected first because the header, which is inserted before them,
                // needs the tax summed over them.
                QList<QVariantList> ms;
                for (int l = 1; l <= lines; ++l) {
                    const int kind = 1 + n.next(kinds);
                    const int taxKb = 1 + n.next(5);
                    // Codes 5, 0 and 4 come up about equally often; the tax below uses 8 % for 5
                    // and 10 % for the other two.
                    const int rateCd = n.next(3) == 0 ? 5 : n.next(2) == 0 ? 0 : 4;
                    const int amount = money(2000);
                    // Integer division drops the fraction towards zero: 1230 at 8 % gives 98, and
                    // -1230 gives -98. Only tax kind 1 has tax on top of the amount.
                    const int lineTax = taxKb == 1 ? amount * (rateCd == 5 ? 8 : 10) / 100 : 0;
                    const int included = taxKb == 2 ? amount * (rateCd == 5 ? 8 : 10) / 110 : 0;
                    tax += lineTax + included;
                    ms.append({ edp, l, kind, taxKb, rateCd, amount, lineTax, included });
                }
                // Adds -1, 0 or 1, so the header's tax can differ from the sum of its lines and
                // the run has to cope with the difference.
                tax += n.next(3) - 1; // per-slip rounding
                // The values stand in a braced list, which C++ evaluates from left to right, so
                // the draws inside it come in a fixed order. Moving a value moves its draw. The
                // draw for iAkdnSht happens only when the tax is negative; otherwise the column is
                // 1.
                Sql(QStringLiteral("insert into %1Dnpy (i%1EDPNo, i%1DnpyDay, i%1DnpyKb, %2, %3, iJshTntshEDPNo,"
                                   " iTaxRateKbCd, i%1DnpyNInt1, iAkdnSht, mZnkTaxTtl, iLstUpdU, dLstUpdDay)"
                                   " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2024-04-05 09:00:00.000')")
                        .arg(H, sales ? QStringLiteral("iTkskEDPNo") : QStringLiteral("iShirskEDPNo"),
                            sales ? QStringLiteral("iSkyTkskEDPNo") : QStringLiteral("iShharShirskEDPNo")),
                    { edp, 20240401 + n.next(30), kb, partner, payee, staff(), n.next(4) == 0 ? 5 : 4, n.next(2),
                        tax < 0 && n.next(2) == 0 ? 2 : 1, tax, 1 + n.next(5) });
                for (const QVariantList &v : ms) {
                    Sql(QStringLiteral("insert into %1DnpyMs (i%1EDPNo, i%1MsNo, i%1MsKb, iTaxKb, iTaxRateKbCd,"
                                       " mKngk, mZnkTaxYn, mZkmTaxYn) values (?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(H),
                        v);
                }
            }
        }
        // Deposits (20) and payments (15), a payment's fee borne by the company or not.
        for (const bool deposit : { true, false }) {
            const QString H = deposit ? QStringLiteral("Nykn") : QStringLiteral("Shhar");
            for (int s = 0; s < (deposit ? 20 : 15); ++s) {
                const int edp = (deposit ? 2000 : 4000) + s;
                if (deposit) {
                    Sql(QStringLiteral("insert into NyknDnpy (iNyknEDPNo, iNyknDnpyDay, iTkskEDPNo, iJshTntshEDPNo,"
                                       " iLstUpdU, dLstUpdDay) values (?, ?, ?, ?, 2, '2024-04-20 10:00:00.000')"),
                        { edp, 20240401 + n.next(30), 901 + n.next(5), staff() });
                } else {
                    // The fee is 0, 330 or 660, and iFrkmTsryFtn is drawn apart from it, so a fee
                    // of 0 also occurs with either flag value.
                    Sql(QStringLiteral("insert into ShharDnpy (iShharEDPNo, iShharDnpyDay, iShirskEDPNo,"
                                       " iJshTntshEDPNo, mBankFrkmTsry, iFrkmTsryFtn, iLstUpdU, dLstUpdDay)"
                                       " values (?, ?, ?, ?, ?, ?, 2, '2024-04-25 10:00:00.000')"),
                        { edp, 20240401 + n.next(30), 901 + n.next(3), staff(), n.next(3) * 330, n.next(2) });
                }
                const int lines = 1 + n.next(3);
                for (int l = 1; l <= lines; ++l) {
                    Sql(QStringLiteral("insert into %1DnpyMs (i%1EDPNo, i%1MsNo, i%1MsKb, mKngk) values (?, ?, ?, ?)")
                            .arg(H),
                        { edp, l, 1 + n.next(8), money(5000) });
                }
            }
        }
        ASSERT_TRUE(m_db.commit());
    }

    // Pattern departments by detail kind; accounts per partner instead of
    // the patterns' sales / purchase side; patterns without an account.
    void WriteSettings(const GeneratedCase &c)
    {
        // Sales lines of kinds 1 and 8 lose their credit account, and two other patterns lose
        // their debit account. The gaps are several, yet the case expects one question, since the
        // first answer holds for the whole run.
        if (c.settings & kMissing) {
            Sql(QStringLiteral("update SwkStt set iCRKmkCd = 0 where iSwkSybt = 1 and iMsKbn in (1, 8)"));
            Sql(QStringLiteral("update SwkStt set iDRKmkCd = 0 where iSwkSybt = 3 and iMsKbn = 3"));
            Sql(QStringLiteral("update SwkStt set iDRKmkCd = 0 where iSwkSybt = 4 and iMsKbn = 6"));
        }
        // The remainder of the detail kind by 4, which relies on SQL dividing integers without a
        // fraction: kind 7 gives 7 - 4 * 1 = 3 and kind 8 gives 0. All four settings from none to
        // both sides are thus spread over the patterns.
        if (c.settings & kPatternDepts)
            Sql(QStringLiteral("update SwkStt set iBmnSht = iMsKbn - 4 * (iMsKbn / 4)"));
        // The accounts on the partner's side are emptied in the patterns, and KmkTaio is cleared
        // so that only the rows below can supply them.
        if (c.settings & kPerPartner) {
            Sql(QStringLiteral("update SwkStt set iDRKmkCd = 0, iDRHjyKmkCd = 0 where iSwkSybt in (1, 3)"));
            Sql(QStringLiteral("update SwkStt set iCRKmkCd = 0, iCRHjyKmkCd = 0 where iSwkSybt in (4, 6)"));
            Sql(QStringLiteral("delete from KmkTaio"));
            for (int p = 1; p <= 5; ++p) {
                const QString cd = QStringLiteral("T00%1").arg(p);
                Sql(QStringLiteral("insert into KmkTaio (iJknCd, iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd)"
                                   " values (1, 1, ?, 134, 0)"),
                    { cd });
                // Odd kinds get account 104 with its sub-account 1, even kinds account 130 without
                // one, so neighbouring detail kinds of a customer differ in account.
                for (int k = 1; k <= 8; ++k) {
                    Sql(QStringLiteral("insert into KmkTaio (iJknCd, iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd)"
                                       " values (1, ?, ?, ?, ?)"),
                        { 10 + k, cd, k % 2 ? 104 : 130, k % 2 });
                }
            }
            for (int p = 1; p <= 3; ++p) {
                const QString cd = QStringLiteral("S00%1").arg(p);
                Sql(QStringLiteral("insert into KmkTaio (iJknCd, iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd)"
                                   " values (1, 2, ?, 300, 0)"),
                    { cd });
                // Here every third kind gets account 302 without a sub-account and the rest 104
                // with sub-account 1; k = 3 is stored under 33 with 302.
                for (int k = 1; k <= 9; ++k) {
                    Sql(QStringLiteral("insert into KmkTaio (iJknCd, iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd)"
                                       " values (1, ?, ?, ?, ?)"),
                        { 30 + k, cd, k % 3 ? 104 : 302, k % 3 ? 1 : 0 });
                }
            }
        }
    }
};

// Settings go in before the run because they change the patterns the journal rows are made from.
// The result is checked on three levels: the line count, the number of questions and the bytes of
// the file.
TEST_P(L030GeneratedTest, FileMatchesItsFingerprint)
{
    const GeneratedCase &c = GetParam();
    WriteSettings(c);
    L030_R1DATA j = AprilConditions(c.outType);
    // Replaces the summary mode 1 that AprilConditions sets.
    j.iSykHh = c.mode;
    j.iMsytrk = 0;
    j.iUrgNyknBmnSht = c.urgBmn;
    j.iShirShhriBmnSht = c.shirBmn;
    j.iUrgNyknTaxSht = c.urgTaxSplit;
    j.iShirShhriTaxSht = c.shirTaxSplit;
    j.iUrgKaikeiTaxHh = c.urgFollow;
    j.iShirKaikeiTaxHh = c.shirFollow;
    QString err;
    // Execute is not handed j, so the conditions have to be saved before the run starts.
    ASSERT_TRUE(m_proc->SaveKkoSwkSksJkn(j, 0, err)) << err.toStdString();

    const QString file = path(QStringLiteral("SIWAKE.TXT"));
    TL030Run run(*m_proc);
    run.setTaxRateCheckClass(0);
    run.setTaxMethod(c.taxMethod);
    int asks = 0;
    // Returning true goes on past a missing account. The counter also shows that cases with
    // complete patterns ask nothing.
    run.setAskContinue([&](const std::array<QString, 5> &) {
        ++asks;
        return true;
    });
    const L030RunResult r = run.Execute(m_kaisha, file, false);
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    // EXPECT and not ASSERT, so that a wrong count still reaches the comparison below and the file
    // is kept for study.
    EXPECT_EQ(c.count, r.count);
    EXPECT_EQ(c.asks, asks);

    // Read without the Text flag, so line ends and CP932 bytes enter the hash as written.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray body;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (!line.startsWith("//QFD"))
            body += line;
    }
    const QByteArray sha = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    if (sha != QByteArray(c.sha256)) {
        // The kept file is the hashed body, so it too lacks the //QFD lines. Its name is fixed per
        // case: a later failing run overwrites it, so copy it away before comparing two runs.
        const QString kept = QDir::temp().filePath(QStringLiteral("l030-%1.txt").arg(QLatin1String(c.name)));
        QFile out(kept);
        if (out.open(QIODevice::WriteOnly))
            out.write(body);
        ADD_FAILURE() << c.name << ": sha256 " << sha.constData() << ", file kept as " << kept.toStdString();
    }
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// or underscores. It also names the kept file.
INSTANTIATE_TEST_SUITE_P(Journal, L030GeneratedTest, ::testing::ValuesIn(kGeneratedCases),
    [](const ::testing::TestParamInfo<GeneratedCase> &info) { return std::string(info.param.name); });
