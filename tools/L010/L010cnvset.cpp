// Settings of the new company that follow from the edition and from the old
// company record: function use flags, item-table runs, fixed
// classifications, report display flags and the sales-only captions.

#include "tools/L010/L010cnv.h"

#include "platform/db/DbError.h"

#include <QSqlQuery>

namespace
{

// A condition of the settings: a fixed value, or 1 when the condition holds.
enum Cond : int { Off = 0, On = 1, E = 10, G = 11, H = 12, Keep = -1 };

// Resolves a Cond code of the tables below against one company. E, G and H are replaced by the
// matching field of CompanyFlags; Off, On and Keep fall through the default branch and come back
// as they are. With f.edition at 1, E gives 1, and with f.edition at 0 it gives 0.
int condValue(int c, const TL010Cnv::CompanyFlags &f)
{
    switch (c) {
    case E:
        return f.edition;
    case G:
        return f.g;
    case H:
        return f.h;
    default:
        return c;
    }
}

// The function lists, in their order (a later list wins).
struct SyoriList {
    // Function codes with a single space between them, cut apart by words(). Where a literal goes
    // on in a second piece, the first piece must end in a space, or the last code of one and the
    // first of the next would join into one.
    const char *codes;
    // A Cond value; UpdSyoriUseFlg stores 1 only when it resolves to 1. F020 and K010 stand in an
    // E list and then in an Off list, so they end at 0 whatever the edition.
    int flag;
};
// clang-format off
const SyoriList kSyoriLists[] = {
    { "B050 C020 C040 C060 D010 D020 D040 D060 D070 D080 D090 G010 G020 G030 G040 G050 G060 G070 G080 G090 "
      "H010 H020 H030 H040 H050 H060", On },
    { "H070 H080", On },
    { "B060 C030 C050 E010 E020 E030 E050 E060 I010 I020 I030 I040 I050 I060 J010 J020 J030 J040 J050 J060", E },
    { "F010 F020 F030 K010 K020 K030 K040 K050 K060", E },
    { "F020 K010", Off },
    { "B020 C070", On },
    { "C080", Off },
};

// The item-table runs: ranges "a" or "a-b", the first setting, the second.
struct KmkRun {
    const char *ranges;
    int s1;
    // Handed to CnvKmkTable as written, without condValue, so E, G and H must not be put here.
    int s2;
    bool salesOnly; // only in the sales-only edition
};
// The order counts because the runs overlap: 18000-18999 is handed over with On first, and
// 18024-18028 with Off after it. A narrow exception has to stay behind the wide run it cuts into.
const KmkRun kKmkRuns[] = {
    { "1088 10019-10024 10029-10033 10041-10042 10044 27005 27011 1087 2014-2015 10045 10047-10048 10050 10111 "
      "27004 27010 27013 28002-28003 28005 28007 28031 28037-28070", Keep, 2, false },
    { "1028 1030 1056-1061 1082 1129 1131 1209-1216 10019-10023 10026-10029 10037 10049-10050 10052 1209-1210 "
      "10026 18000-18999", On, Keep, false },
    { "18024-18028 18029 18044-18045", Off, Keep, false },
    { "1211-1212 2014 10027 19000-19999", On, Keep, false },
    { "19009-19013 19014 19029-19030", Off, Keep, false },
    { "50012 50312 50322-50323 50334 1034-1035 1187-1188 1191 1215-1216 2008-2010 2012 2040-2043 13019-13022 "
      "13028-13032 13037 13094 13104 13107 15001 18065 19048 20008-20010 20055 20067-20068 22008-22009 50022 "
      "50342 50347 60011-60013 1062-1064 1100 5020 14000-14999", On, Keep, false },
    { "14006-14010", Off, Keep, false },
    { "20064-20067 1187-1188 2012 2040-2043", On, Keep, false },
    { "13015-13016 20006 20072 20073", E, Keep, false },
    { "13041-13055", Off, Keep, false },
    { "2032-2033", On, Keep, false },
    { "2003 10037 13035 60001-60006", G, Keep, false },
    { "1029 1031 1068-1073 1083 1130 1132 1217-1222 10007-10011 10017-10018 10030-10034 10042 10051 "
      "10085-10089 1228-1230 1242-1243 1254 1256 1258 1260 1262 1264 1268 1273 1274 1275 1276 1217-1218 2015 "
      "10017 23000-23999", E, Keep, false },
    { "23010-23014 23015 23030-23031", Off, Keep, false },
    { "50032 50162 50323 50325 50335 1221-1222 2039 16013-16015 16017-16020 16026-16029 16032 16059 16069 "
      "16072 17001 22008-22009 24006-24007 24053 50062 50343 50351 60021-60023 1189-1190 3017 10053 16055 "
      "10038-10045 10047-10050 10111 10118 10121 10124 18066 19049 20056 23052 24056 26000-26999", E, Keep, false },
    { "26010-26014 26030-26031 65017", Off, Keep, false },
    { "65023 65025-65029", E, Keep, false },
    { "1231-1232", Off, Keep, true },
    { "28000-28999 50341", E, Keep, false },
    { "10118 10124 27000-27999 50341 2004", Off, Keep, false },
    { "13033 21006-21007", On, Keep, false },
    { "1135 25005-25006", E, Keep, false },
    { "1015-1020 1089-1090", Off, Keep, false },
    { "1003-1005 1009-1010 5025", On, Keep, false },
    { "1003-1005 5030 8000-8999", H, Keep, false },
    { "1032-1033 1103 5045 6000-6999 10012-10016 10090-10094", Off, Keep, false },
    { "1076-1081 1101-1102 1054 1123-1125 1134 3142-3168 3188-3190 5023-5024 7000-7999 1053 13038 20005 "
      "1050-1051 1181-1183 50091-50092 70045-70046 70052 10005-10006 13102-13103 14040-14041 16067-16068 "
      "70047-70048 80066-80067", On, Keep, false },
    { "40000-40031 40033-49999", Off, Keep, false },
};

// Fixed classifications: classification code, value codes, flag.
struct KoteiEntry {
    int kmk;
    const char *values;
    int flag;
};
// One classification may take several rows, one for each flag: 29001 has values that are on,
// values that follow the edition and values that are off. A pair of classification and value
// should stand in one row only, since the rows are written in order and a later one would win.
const KoteiEntry kKoteiEntries[] = {
    { 29001, "2 4 5 6 7", On }, { 29001, "3 8 9 10 11", E }, { 29001, "12 14 15", Off },
    { 4022, "5 6 7", On }, { 4022, "8", E }, { 4022, "14", Off },
    { 22001, "1 2", On }, { 22001, "4", E },
    { 13014, "1 2 3 4", On },
    { 20003, "1 2", On },
    { 50081, "1", On },
    { 13016, "1", E },
    { 19003, "2", E },
    { 26003, "2 3", E },
    { 26008, "4 5 6 7", E },
    { 16011, "1 2 3 4", E },
    { 24003, "1 2", E },
    { 10001, "3", Off },
    { 13028, "4", On }, { 21003, "4", On },
    { 16017, "4", E }, { 16020, "4", E }, { 25004, "4", E },
    { 50011, "3", On }, { 50021, "3", On }, { 50031, "3", On }, { 50041, "3", On }, { 50051, "3", On },
    { 50061, "3", On }, { 50071, "3", On }, { 50151, "3", On },
    { 50111, "2 7 8", On },
    { 50186, "9", On }, { 50190, "9", On },
    { 50203, "2", On }, { 50232, "2", On },
    { 50251, "9 13 14", On }, { 50252, "9 13 14", On },
    { 50402, "20 21", On }, { 50403, "20 21", On },
};
// Switched off again by the value of own-company offset 521 (0 or 1).
struct KoteiOff {
    int v;
    int kmk;
    int value;
};
// Value 0 takes away both 7 and 8 of 50111, while value 1 takes away only 7 and leaves 8 on. With
// any other v no row matches and kKoteiEntries alone decides.
const KoteiOff kKoteiOff[] = {
    { 0, 50111, 7 }, { 0, 50111, 8 }, { 0, 50251, 13 }, { 0, 50251, 14 }, { 0, 50252, 13 }, { 0, 50252, 14 },
    { 0, 50402, 20 }, { 0, 50402, 21 }, { 0, 50403, 20 }, { 0, 50403, 21 },
    { 1, 50111, 7 }, { 1, 50251, 13 }, { 1, 50252, 13 }, { 1, 50402, 20 }, { 1, 50403, 20 },
};
// clang-format on

const char *const kReportForms[]
    = { "D040I00", "D040I01", "D040I02", "D040I03", "D040J00", "D040K00", "D040L00", "D040M00", "0000D00" };

// Empty parts are dropped, so extra blanks in a table never turn into an empty code or a range of
// 0.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Writes the lists one after another with one UPDATE for each code. A failed update is logged
// under its code and the loop goes on, so the method has no result to check.
void TL010Cnv::UpdSyoriUseFlg(const CompanyFlags &flags)
{
    QString error;
    QSqlDatabase db = Db(&error);
    for (const SyoriList &list : kSyoriLists) {
        for (const QString &code : words(list.codes)) {
            // A function the company does not have is passed over.
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE SyoriMst SET iUseFlg = ? WHERE cSyoriCd = ?"));
            u.addBindValue(condValue(list.flag, flags) == 1 ? 1 : 0);
            u.addBindValue(code);
            if (!u.exec())
                m_log.WriteErrLog(
                    QStringLiteral("自社情報設定(処理マスター更新処理)"), code, dberror::sqlExcept(u));
            // Counts the code as done after a failed update too, so the number of calls depends
            // only on the lists.
            AdvanceScale();
        }
    }
}

void TL010Cnv::RunKmkTables(const CompanyFlags &flags)
{
    for (const KmkRun &run : kKmkRuns) {
        // Tests the edition of m_context, not flags.edition, which is what E reads.
        if (run.salesOnly && m_context.edition != 2)
            continue;
        for (const QString &range : words(run.ranges)) {
            // A range without a hyphen splits into one part that is both first and last: 1088
            // gives 1088 and 1088, 10019-10024 gives 10019 and 10024.
            const QStringList ends = range.split(QLatin1Char('-'));
            const int first = ends.first().toInt();
            const int last = ends.last().toInt();
            QString error;
            const int s1 = run.s1 == Keep ? -1 : condValue(run.s1, flags);
            if (!CnvKmkTable(first, last, s1, run.s2, &error))
                return; // the remaining ranges are skipped
        }
    }
}

void TL010Cnv::UpdKoteiKbnUse(const CompanyFlags &flags)
{
    QString error;
    QSqlDatabase db = Db(&error);
    for (const KoteiEntry &e : kKoteiEntries) {
        for (const QString &value : words(e.values)) {
            int flag = condValue(e.flag, flags) == 1 ? 1 : 0;
            // Runs after the flag of the entry is known and can only lower it. With v at 1 and
            // classification 50402, value 20 goes to 0 and value 21 stays at 1.
            for (const KoteiOff &off : kKoteiOff) {
                if (off.v == flags.v && off.kmk == e.kmk && off.value == value.toInt())
                    flag = 0;
            }
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE KoteiKbn SET iUseFlg = ? WHERE iKmkCd = ? AND iKoteiKbnCd = ?"));
            u.addBindValue(flag);
            u.addBindValue(e.kmk);
            u.addBindValue(value.toInt());
            if (!u.exec())
                m_log.WriteErrLog(QStringLiteral("自社情報設定(固定区分更新処理)"),
                    QStringLiteral("%1:%2").arg(e.kmk).arg(value), dberror::sqlExcept(u));
            AdvanceScale();
        }
    }
}

// Unlike the flag updates above, this one stops at the first failing form and hands the error text
// to the caller. A form without a row in ReportParam changes nothing and is no failure.
bool TL010Cnv::UpdReportHyj(QString *errorText)
{
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return false;
    for (const char *form : kReportForms) {
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE ReportParam SET iHyj = 1 WHERE cReportCNm = ?"));
        u.addBindValue(QString::fromLatin1(form));
        if (!u.exec()) {
            *errorText = dberror::sqlExcept(u);
            return false;
        }
    }
    return true;
}

bool TL010Cnv::UpdAffairCaption(QString *errorText)
{
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return false;
    const struct {
        const char *disp;
        const char *caption;
        // One UPDATE is sent for each state listed here, so C010 takes three and C015 one.
        const char *states;
        int kmk;
    } captions[] = {
        { "C010", "\u3000そ の 他\u3000", "0 1 2", 99013 },
        { "C015", "その他", "0", 99014 },
    };
    for (const auto &c : captions) {
        for (const QString &state : words(c.states)) {
            QSqlQuery u(db);
            u.prepare(
                QStringLiteral("UPDATE AffairParam SET cCtrlCaption = ? WHERE cDispID = ? AND iStateCd = ? "
                               "AND iCtrlPain = 0 AND iGroupCd = 5 AND iKmkCd = ?"));
            // The captions hold Japanese text and are read as UTF-8; the screen codes are plain
            // ASCII, for which Latin-1 is enough.
            u.addBindValue(QString::fromUtf8(c.caption));
            u.addBindValue(QString::fromLatin1(c.disp));
            u.addBindValue(state.toInt());
            u.addBindValue(c.kmk);
            if (!u.exec()) {
                *errorText = dberror::sqlExcept(u);
                return false;
            }
        }
        // One step of progress for a caption, however many states it has.
        AdvanceScale();
    }
    return true;
}
