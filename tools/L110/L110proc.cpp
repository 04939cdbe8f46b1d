/*
 * Stores batch-print scenes and their report rows in the database, and reads the rule file that
 * pairs functions with report groups. Initialize comes first: it sets the edition, which decides
 * both the product type and the rule tag, then the user code and RuleRows, and the later queries
 * build on these. The function and group lists are cut down to what RuleRows names, and
 * GetReportGroup uses the same rows to settle the group of a stored report. SceneRows is the
 * working copy: the row methods edit it in memory, and its rows reach PrtSceneMs when SaveScene
 * writes them in one transaction. The list readers clear the caller's list before filling it,
 * except ReadRuleFile, which appends.
 */
#include "tools/L110/L110proc.h"

#include "base/CsvMgr.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "tools/ToolsLog.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>

namespace
{

// A rule-file number: leading decimal digits after an optional sign, else 0.
int ruleNumber(const QString &field)
{
    // Traced: " -07x" is trimmed to "-07x", the sign is taken, 0 and 7 are read, x ends the loop
    // and the result is -7. "x12" starts with no digit and gives 0.
    const QString t = field.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        negative = t.at(i++) == u'-';
    qint64 value = 0;
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        value = value * 10 + (t.at(i).unicode() - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the field is.
        // A number beyond the int range counts as unreadable and gives 0.
        if (value > 0x7fffffff)
            return 0;
    }
    return int(negative ? -value : value);
}

// One mark per bound value: 3 gives "?, ?, ?". A count of 0 gives an empty text, which makes no
// valid IN list, so callers test for an empty list first.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The text columns are NOT NULL: an unset text goes in as the empty text.
QString bound(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// A NULL column, such as one from a LEFT JOIN without a match, comes out as an empty text.
// Trimming also drops the blanks that pad fixed-width columns.
QString text(const QSqlQuery &q, int column)
{
    return q.value(column).toString().trimmed();
}

// NULL and text that is no number both come out as 0, so callers cannot tell them from a stored 0.
int number(const QSqlQuery &q, int column)
{
    return q.value(column).toInt();
}

// The class's lowest group; each row then takes the group the rule rows
// pair with its function (GetReportGroup).
const char *const kSceneReportsSql
    = "SELECT A.iPrdType, A.cSceneTitle, A.iOrder, B.iReportID, A.cReportCNm, B.cReportNm, A.iReportNo,"
      " A.cPrtJknNm, A.cDispID, C.cSyoriName, A.cSchJknNm, D.iReportGroupNo, E.cReportGroupNm, B.iSupplyKbn"
      " FROM PrtSceneMs A"
      " LEFT JOIN ReportParam B ON A.cReportCNm = B.cReportCNm AND A.iReportNo = B.iReportNo"
      " LEFT JOIN SyoriMst C ON C.cSyoriCd = A.cDispID"
      " LEFT JOIN (SELECT cReportCNm, MIN(iReportGroupNo) AS iReportGroupNo FROM RptGroupRptClass"
      " GROUP BY cReportCNm) D ON D.cReportCNm = A.cReportCNm"
      " LEFT JOIN ReportGroup E ON E.iReportGroupNo = D.iReportGroupNo"
      " WHERE A.cSceneTitle = ? AND A.iPrdType = ? ORDER BY A.iOrder";

} // namespace

// The default clock reads the date at each call, not once at construction, so a dialog left open
// past midnight gets the new day. 5 March 2024 becomes 20240305.
TL110Proc::TL110Proc()
    : Today([] { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt(); })
{
}

TL110Proc::~TL110Proc() = default;

// Any edition other than "4", the empty one included, is type 1. An edition that Initialize could
// not read therefore works as type 1.
int TL110Proc::ProductTypeOf(const QString &editionNo)
{
    return editionNo.compare(QStringLiteral("4"), Qt::CaseInsensitive) == 0 ? 0 : 1;
}

// The order matters: the rule file is found through InstallFolder and filtered by EditionNo, so
// both must be set before it is read. A missing install folder returns false with the error text
// still empty; a rule file that fails to load sets one.
bool TL110Proc::Initialize(QString &error)
{
    error.clear();
    UserCd = TDbRegistry::instance().login().userCode;
    EditionNo.clear();
    // Cleared again on failure, so that nothing a failed call may have written is taken for an
    // edition.
    if (!TNameMgr::Instance()->GetName(0, EditionNo))
        EditionNo.clear();
    // Stays 0 when the company record cannot be loaded. That does not fail the start, since the
    // date methods take 0 as closing at the month end.
    SimeDay = 0;
    StCMP cmp;
    if (TCmpMgr::Instance()->ReLoad() && TCmpMgr::Instance()->GetCmpData(cmp) == 0)
        SimeDay = cmp.iShmDay;
    QString key;
    // A folder set beforehand is kept and the registry is not asked. It must then already end with
    // '/', because the file name is appended to it directly.
    if (InstallFolder.isEmpty()) {
        QString folder;
        if (!TNameMgr::Instance()->GetName(5, key)
            || TRegMgr().GetString(key, QStringLiteral("InstallFolder"), folder) != TRegMgr::Ok
            || folder.isEmpty())
            return false;
        InstallFolder = folder.endsWith(u'/') ? folder : folder + u'/';
    }
    // ReadRuleFile appends, so without this a second Initialize would double the rule rows.
    RuleRows.clear();
    return ReadRuleFile(RuleRows, error);
}

bool TL110Proc::ReadRuleFile(QList<StRuleFileInfo> &list, QString &error) const
{
    return ReadRuleFile(InstallFolder + QLatin1String(kRuleFileName), list, error);
}

// Appends the rows whose first field equals the edition's tag. Only a file that cannot be opened
// or loaded is an error; unusable lines are passed over, so true can come back with nothing added.
bool TL110Proc::ReadRuleFile(const QString &path, QList<StRuleFileInfo> &list, QString &error) const
{
    TCsvMgr csv;
    int kind = 0;
    QString err;
    if (csv.CheckFile(path, &kind, nullptr, nullptr, err) != 0 || kind != TCsvMgr::kFileText) {
        error = QStringLiteral("ルールファイルをオープンできません。");
        return false;
    }
    if (!csv.LoadFile(path, err)) {
        error = QStringLiteral("ルールファイルを読み込めません。");
        return false;
    }
    const QString tag = ProductTypeOf(EditionNo) == 0 ? QStringLiteral("fcr") : QStringLiteral("fpx");
    for (int i = 0; i < csv.GetRowCount(); ++i) {
        QStringList f;
        // Lines with another tag are normal content, such as the other edition's rules, and are
        // skipped without a warning. The tag is compared exactly, with neither trimming nor case
        // folding.
        if (!csv.GetRow(i, &f) || f.isEmpty() || f.at(0) != tag)
            continue;
        // A line of this edition without its eight fields is damaged: it offers nothing.
        if (f.size() < 8) {
            qCWarning(lcTools) << "rule file line" << i + 1 << "has" << f.size() << "fields, skipped";
            continue;
        }
        StRuleFileInfo r;
        r.RuleTag = f.at(0);
        r.ReportGroupNo = ruleNumber(f.at(1));
        r.GroupComment = f.at(2).trimmed();
        r.DispID = f.at(3).trimmed();
        r.TaskComment = f.at(4).trimmed();
        r.SearchJknUse = ruleNumber(f.at(5));
        r.JknDisplay = ruleNumber(f.at(6));
        r.PrintJknUse = ruleNumber(f.at(7));
        // ruleNumber turns unreadable text into 0, so this test also drops a line whose group is
        // no number. It keeps the group numbers in RuleRows positive, which lets GetReportGroup
        // use 0 for "none found yet".
        if (r.DispID.isEmpty() || r.ReportGroupNo <= 0) {
            qCWarning(lcTools) << "rule file line" << i + 1 << "names no function or group, skipped";
            continue;
        }
        list.append(r);
    }
    return true;
}

// Lists the functions in use that the rule rows name, optionally only those the current user has
// authority for. Without rule rows the code filter is left out and the list is not narrowed by
// them.
bool TL110Proc::ReadSyoriMst(QList<StTaskInfo> &list, bool onlyPermitted, QString &error) const
{
    list.clear();
    // Several rule rows can name one function, once per group; each code is bound only once.
    QStringList codes;
    for (const StRuleFileInfo &r : RuleRows)
        if (!codes.contains(r.DispID))
            codes << r.DispID;
    QString sql = QStringLiteral("SELECT cSyoriCd, cSyoriName FROM SyoriMst WHERE iUseFlg = 1");
    QVariantList values;
    if (onlyPermitted) {
        sql += QStringLiteral(" AND cSyoriCd IN (SELECT cSyoriCd FROM UserUseSyori WHERE iUserCd = ?"
                              " AND iAuthority <> 0)");
        // Values are bound by position, so they must be added in the order their marks enter the
        // statement: the user code first, then the function codes.
        values << UserCd;
    }
    if (!codes.isEmpty()) {
        sql += QStringLiteral(" AND cSyoriCd IN (%1)").arg(placeholders(codes.size()));
        for (const QString &c : codes)
            values << c;
    }
    sql += QStringLiteral(" ORDER BY cSyoriCd") + mgrquery::currentDialect().binaryCollation();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, sql, values, &error))
        return false;
    while (q.next())
        list.append({ text(q, 0), text(q, 1) });
    return true;
}

// Collects the groups the rule rows pair with the given functions, each once, then reads their
// names. If a function has rules for groups 3 and 7 and another for 7, the query asks for 3 and 7.
// A group number absent from ReportGroup is missing from the result without an error.
bool TL110Proc::ReadReportGroups(
    const QList<StTaskInfo> &tasks, QList<StReportInfo> &list, QString &error) const
{
    list.clear();
    QList<int> groups;
    for (const StTaskInfo &t : tasks)
        for (const StRuleFileInfo &r : RuleRows)
            if (r.DispID == t.cSyoriCd && !groups.contains(r.ReportGroupNo))
                groups << r.ReportGroupNo;
    // No task matched a rule row. This counts as a failure with a message code as its error, and
    // it also keeps an empty IN list out of the query below.
    if (groups.isEmpty()) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    QVariantList values;
    for (int g : groups)
        values << g;
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral(
                "SELECT iReportGroupNo, cReportGroupNm FROM ReportGroup WHERE iReportGroupNo IN (%1)"
                " ORDER BY iReportGroupNo")
                .arg(placeholders(values.size())),
            values, &error))
        return false;
    while (q.next())
        list.append({ number(q, 0), text(q, 1) });
    return true;
}

// Fills only the group number and the form's own fields. Function, conditions, order and group
// name keep their defaults, so the caller has to supply them before such a row can join a scene.
bool TL110Proc::ReadGroupReports(int group, QList<StSceneMsInfo> &list, QString &error) const
{
    list.clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT A.iReportID, A.cReportCNm, A.cReportNm, A.iReportNo, A.iSupplyKbn"
                           " FROM ReportParam A INNER JOIN RptGroupRptClass B ON B.cReportCNm = A.cReportCNm"
                           " WHERE B.iReportGroupNo = ? ORDER BY A.iDispOrder, A.iReportID"),
            { group }, &error))
        return false;
    while (q.next()) {
        StSceneMsInfo r;
        // Taken from the argument, as the query does not select it.
        r.iReportGroupNo = group;
        r.iReportID = number(q, 0);
        r.cReportCNm = text(q, 1);
        r.cReportNm = text(q, 2);
        r.iReportNo = number(q, 3);
        r.iSupplyKbn = number(q, 4);
        list.append(r);
    }
    return true;
}

// Reads the scenes of the running product type; an empty title means all of them, otherwise the
// one with that title. No match is not an error: the result is true with an empty list.
bool TL110Proc::ReadScenes(QList<StSceneInfo> &list, const QString &title, QString &error) const
{
    list.clear();
    QString sql
        = QStringLiteral("SELECT iPrdType, cSceneTitle, iCustomizeKbn, iRangeDnpy, iDetailShow, iChgMsgShow,"
                         " iLstUpdU FROM PrtScene WHERE iPrdType = ?");
    QVariantList values { PrdType() };
    if (!title.isEmpty()) {
        sql += QStringLiteral(" AND cSceneTitle = ?");
        values << title;
    }
    // The most recently registered first; the title breaks ties of one moment.
    sql += QStringLiteral(" ORDER BY dLstUpdDay DESC, cSceneTitle")
        + mgrquery::currentDialect().binaryCollation();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, sql, values, &error))
        return false;
    while (q.next()) {
        StSceneInfo s;
        s.iPrdType = number(q, 0);
        s.cSceneTitle = text(q, 1);
        s.iCustomizeKbn = number(q, 2);
        s.iRangeDnpy = number(q, 3);
        s.iDetailShow = number(q, 4);
        s.iChgMsgShow = number(q, 5);
        s.iLstUpdU = number(q, 6);
        list.append(s);
    }
    return true;
}

// Fills the caller's list and leaves SceneRows alone. The column numbers below follow the select
// list of kSceneReportsSql, so the two must change together. A row whose form has no ReportParam
// entry is still returned, with report ID and supply kind 0 and an empty report name.
bool TL110Proc::ReadSceneReports(const QString &title, QList<StSceneMsInfo> &list, QString &error) const
{
    list.clear();
    QSqlQuery q;
    // The title is bound before the product type, following the WHERE clause of this statement;
    // the other scene queries have them the other way round.
    if (!mgrquery::runCurrent(&q, QString::fromLatin1(kSceneReportsSql), { title, PrdType() }, &error))
        return false;
    while (q.next()) {
        StSceneMsInfo r;
        r.iPrdType = number(q, 0);
        r.cSceneTitle = text(q, 1);
        r.iOrder = number(q, 2);
        r.iReportID = number(q, 3);
        r.cReportCNm = text(q, 4);
        r.cReportNm = text(q, 5);
        r.iReportNo = number(q, 6);
        r.cPrtJknNm = text(q, 7);
        r.cDispID = text(q, 8);
        r.cSyoriName = text(q, 9);
        r.cSchJknNm = text(q, 10);
        r.iReportGroupNo = number(q, 11);
        r.cReportGroupNm = text(q, 12);
        r.iSupplyKbn = number(q, 13);
        list.append(r);
    }
    // The row's group as the rule rows pair it with its function.
    for (StSceneMsInfo &r : list)
        if (!r.cReportCNm.isEmpty() || !r.cDispID.isEmpty())
            (void)GetReportGroup(r, error); // a group not found keeps what was read
    // GetReportGroup may have left an error text for a row it could not settle. The scene itself
    // was read, so that text must not reach the caller beside a true result.
    error.clear();
    return true;
}

namespace
{

// Must run inside the caller's transaction, because a failure on the second table comes after the
// first has already been emptied of the scene. Deleting a title that does not exist succeeds. The
// table name is put into the text because SQL cannot bind identifiers; it comes only from the
// fixed pair in the loop.
bool deleteSceneRows(QSqlDatabase db, const QString &title, int prdType, QString &error)
{
    // Rows first: the lines never outlive their scene, whatever the engine does with the key.
    for (const char *table : { "PrtSceneMs", "PrtScene" }) {
        QSqlQuery q(db);
        if (!dbquery::run(q,
                QStringLiteral("DELETE FROM %1 WHERE iPrdType = ? AND cSceneTitle = ?")
                    .arg(QLatin1String(table)),
                { prdType, title })) {
            error = mgrquery::sqlError(q);
            return false;
        }
    }
    return true;
}

} // namespace

// Replaces rather than updates: an existing scene is deleted with its rows and inserted anew from
// the argument and SceneRows. The product type and the user come from this object, so
// scene.iPrdType and scene.iLstUpdU are ignored.
bool TL110Proc::SaveScene(const StSceneInfo &scene, bool isNew, QString &error)
{
    error.clear();
    // Checked before the database is touched. Exactly 50 rows still pass, matching the limit in
    // AddSceneRow.
    if (scene.cSceneTitle.isEmpty() || SceneRows.size() > kMaxRows) {
        error = QStringLiteral("[INTERNAL]scene without title or with too many rows");
        return false;
    }
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return false;
    DbTransaction t(db);
    if (!t.isActive()) {
        error = t.errorText();
        return false;
    }
    const int prd = PrdType();
    // The delete shares the transaction with the inserts below; each early return from here on
    // leaves it uncommitted.
    if (!isNew && !deleteSceneRows(db, scene.cSceneTitle, prd, error))
        return false;
    QSqlQuery q(db);
    // The time comes from the database, not from this machine. ReadScenes sorts by it, so saving a
    // scene again moves it to the front of the list.
    if (!dbquery::run(q,
            QStringLiteral(
                "INSERT INTO PrtScene (iPrdType, cSceneTitle, iCustomizeKbn, iRangeDnpy, iDetailShow,"
                " iChgMsgShow, iLstUpdU, dLstUpdDay) VALUES (?, ?, ?, ?, ?, ?, ?, %1)")
                .arg(SqlDialect::forConnection(db).currentDateTime()),
            { prd, scene.cSceneTitle, scene.iCustomizeKbn, scene.iRangeDnpy, scene.iDetailShow,
                scene.iChgMsgShow, UserCd })) {
        error = mgrquery::sqlError(q);
        return false;
    }
    // The title is also written into the rows in memory, so they follow the scene when it is saved
    // under another name. iOrder is stored as it stands; keeping it in sequence is up to the row
    // methods and their callers.
    for (StSceneMsInfo &r : SceneRows) {
        r.cSceneTitle = scene.cSceneTitle;
        QSqlQuery line(db);
        if (!dbquery::run(line,
                QStringLiteral("INSERT INTO PrtSceneMs (iPrdType, cSceneTitle, iOrder, cReportCNm, iReportNo,"
                               " cPrtJknNm, cDispID, cSchJknNm) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { prd, r.cSceneTitle, r.iOrder, bound(r.cReportCNm), r.iReportNo, bound(r.cPrtJknNm),
                    bound(r.cDispID), bound(r.cSchJknNm) })) {
            error = mgrquery::sqlError(line);
            return false;
        }
    }
    if (!t.commit()) {
        error = t.errorText();
        return false;
    }
    return true;
}

// An empty title returns false without an error text. A title that is not stored still gives true,
// since deleting no rows is no failure.
bool TL110Proc::DeleteScene(const QString &title, QString &error)
{
    error.clear();
    if (title.isEmpty())
        return false;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return false;
    DbTransaction t(db);
    if (!t.isActive()) {
        error = t.errorText();
        return false;
    }
    if (!deleteSceneRows(db, title, PrdType(), error))
        return false;
    if (!t.commit()) {
        error = t.errorText();
        return false;
    }
    return true;
}

bool TL110Proc::GetSceneRow(int index, StSceneMsInfo &row) const
{
    if (index < 0 || index >= SceneRows.size())
        return false;
    row = SceneRows.at(index);
    return true;
}

// Replaces the whole row, iOrder included, so the caller should start from a copy got with
// GetSceneRow or set the order number itself.
bool TL110Proc::SetSceneRow(int index, const StSceneMsInfo &row)
{
    if (index < 0 || index >= SceneRows.size())
        return false;
    SceneRows[index] = row;
    return true;
}

// The row is appended as given, without assigning iOrder. With 49 rows one more fits; with 50 the
// call returns false and changes nothing.
bool TL110Proc::AddSceneRow(const StSceneMsInfo &row)
{
    if (SceneRows.size() >= kMaxRows)
        return false;
    SceneRows.append(row);
    return true;
}

bool TL110Proc::DeleteSceneRow(int index)
{
    if (index < 0 || index >= SceneRows.size())
        return false;
    SceneRows.removeAt(index);
    // Closes the gap in the order numbers: deleting index 1 from orders 1, 2, 3, 4 leaves 1, 3, 4,
    // which become 1, 2, 3.
    for (int i = 0; i < SceneRows.size(); ++i)
        SceneRows[i].iOrder = i + 1;
    return true;
}

bool TL110Proc::MoveSceneRow(int index, bool up)
{
    // Moving index 0 up gives -1 and moving the last row down gives the row count; the range check
    // below refuses both.
    const int other = up ? index - 1 : index + 1;
    if (index < 0 || index >= SceneRows.size() || other < 0 || other >= SceneRows.size())
        return false;
    // The contents change places; each position keeps its order number.
    const int a = SceneRows.at(index).iOrder;
    const int b = SceneRows.at(other).iOrder;
    SceneRows.swapItemsAt(index, other);
    SceneRows[index].iOrder = a;
    SceneRows[other].iOrder = b;
    return true;
}

// A failed query, a missing row and an authority of 0 all mean no right of use, so a database
// error denies rather than grants. It is the same condition ReadSyoriMst applies in SQL for
// permitted functions.
bool TL110Proc::HasUseKengen(const QString &functionCode) const
{
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iAuthority FROM UserUseSyori WHERE iUserCd = ? AND cSyoriCd = ?"),
            { UserCd, functionCode }, &err))
        return false;
    return q.next() && number(q, 0) != 0;
}

bool TL110Proc::ExistsJoken(int kind, const QString &name, const QString &functionCode)
{
    return TConditionKeeper::ExistsJoken(kind, name, functionCode);
}

// False as soon as one row's group and function match a rule with JknDisplay 1. Rows without a
// matching rule do not count against it, so an empty scene is quiet.
bool TL110Proc::IsQuietRun() const
{
    for (const StSceneMsInfo &s : SceneRows)
        for (const StRuleFileInfo &r : RuleRows)
            if (r.ReportGroupNo == s.iReportGroupNo && r.DispID == s.cDispID && r.JknDisplay == 1)
                return false;
    return true;
}

// Only a matching rule with PrintJknUse 0 says no; a pair the rules do not mention counts as
// having print conditions. An unreadable field was read as 0 and so also says no.
bool TL110Proc::HasPrintJoken(int group, const QString &functionCode) const
{
    for (const StRuleFileInfo &r : RuleRows)
        if (r.ReportGroupNo == group && r.DispID == functionCode && r.PrintJknUse == 0)
            return false;
    return true;
}

// -1 means the query failed or the user has no row, which keeps it apart from a stored 0. A NULL
// flag reads as 0.
int TL110Proc::ReadVisitorFlag() const
{
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(
            &q, QStringLiteral("SELECT iVisitorNInt1 FROM Visitor WHERE iUserCd = ?"), { UserCd }, &err)
        || !q.next())
        return -1;
    return number(q, 0);
}

// Gives the first class name of the group in sort order, or a null string when the group has none
// or the query fails.
QString TL110Proc::GetGroupReportCNm(int group) const
{
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral(
                "SELECT cReportCNm FROM RptGroupRptClass WHERE iReportGroupNo = ? ORDER BY cReportCNm")
                + mgrquery::currentDialect().binaryCollation() + mgrquery::currentDialect().limitClause(1),
            { group }, &err)
        || !q.next())
        return QString();
    return text(q, 0);
}

// An unknown report and a failed query both give 0, the same as a stored 0.
int TL110Proc::GetSupplyKbn(int reportId, int reportNo) const
{
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iSupplyKbn FROM ReportParam WHERE iReportID = ? AND iReportNo = ?"),
            { reportId, reportNo }, &err)
        || !q.next())
        return 0;
    return number(q, 0);
}

// Copies only the five fields that identify the form, so the row keeps its group, function,
// conditions and order. On failure the row is untouched; for a group without reports, error is not
// set here.
bool TL110Proc::GetFirstReport(StSceneMsInfo &row, QString &error) const
{
    QList<StSceneMsInfo> reports;
    if (!ReadGroupReports(row.iReportGroupNo, reports, error) || reports.isEmpty())
        return false;
    const StSceneMsInfo &f = reports.first();
    row.iReportID = f.iReportID;
    row.cReportCNm = f.cReportCNm;
    row.cReportNm = f.cReportNm;
    row.iReportNo = f.iReportNo;
    row.iSupplyKbn = f.iSupplyKbn;
    return true;
}

// Tries the candidates from the most to the least specific and stops at the first hit. The row is
// changed only at the very end, so each false return leaves its group and name as they were.
bool TL110Proc::GetReportGroup(StSceneMsInfo &row, QString &error) const
{
    // A form may serve several groups and functions (the batch issue prints
    // the sales slip's forms): the group is one the rule rows pair with the
    // row's function, the row's own group first.
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iReportGroupNo FROM RptGroupRptClass WHERE cReportCNm = ? ORDER BY iReportGroupNo"),
            { row.cReportCNm }, &error))
        return false;
    // The numbers are copied out first because q is used again below for the group name.
    QList<int> ofForm;
    while (q.next())
        ofForm.append(number(q, 0));
    const auto paired = [this, &row](int group) {
        for (const StRuleFileInfo &r : RuleRows)
            if (r.ReportGroupNo == group && r.DispID == row.cDispID)
                return true;
        return false;
    };
    // 0 stands for "not found yet", and each later step runs only while it is still 0. Traced: a
    // form in groups 3 and 7, a row carrying 3 and a function paired only with 7. The first test
    // fails, as 3 is not paired; the loop passes over 3 and takes 7.
    int group = 0;
    if (ofForm.contains(row.iReportGroupNo) && paired(row.iReportGroupNo))
        group = row.iReportGroupNo;
    for (int g : ofForm)
        if (group == 0 && paired(g))
            group = g;
    // Reached when none of the form's groups is paired with the function. The row's group is then
    // kept if the rules pair it, even though the form is not listed under it.
    if (group == 0 && paired(row.iReportGroupNo))
        group = row.iReportGroupNo;
    // The function's own group of the rule rows, else the form's first.
    for (const StRuleFileInfo &r : RuleRows)
        if (group == 0 && r.DispID == row.cDispID)
            group = r.ReportGroupNo;
    // No rule row names this function at all, so the form's lowest group number has to do.
    if (group == 0 && !ofForm.isEmpty())
        group = ofForm.first();
    if (group == 0)
        return false;
    // The group is unchanged and its name is already there, which saves a query. An empty name is
    // still looked up.
    if (group == row.iReportGroupNo && !row.cReportGroupNm.isEmpty())
        return true;
    if (!mgrquery::runCurrent(&q, QStringLiteral("SELECT cReportGroupNm FROM ReportGroup WHERE iReportGroupNo = ?"),
            { group }, &error))
        return false;
    if (!q.next())
        return false;
    // Number and name are set together, only once the name has been found, so the row cannot end
    // up with one group's number and another's name.
    row.iReportGroupNo = group;
    row.cReportGroupNm = text(q, 0);
    return true;
}
