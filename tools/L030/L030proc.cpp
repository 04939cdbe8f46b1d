/*
 * Reads and writes the journal export's settings, patterns, correspondences and history through
 * one database connection, and keeps a local settings block in a file. Statements go through a few
 * helpers (run, selectRows, scalarText) that prepare, bind and turn failures into an error text.
 * The refresh methods bring stored rows into line with the current master tables, so they belong
 * before the stored rows are used. Single look-ups are answered from hash caches held by the
 * object; the department cache is emptied when its table is written here.
 */
#include "tools/L030/L030proc.h"

#include "tools/L030/L030sum.h"

#include "base/CDecimal.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TSaveMgr.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace
{

QString nowStored()
{
    return dbvalue::storedDateTime(QDateTime::currentDateTime());
}

// SQL text of the columns a record writes, in order.
constexpr const char *kSwkSttInsert
    = "insert into SwkStt (iJknCd, iSwkSybt, iMsKbn, iDRKmkCd, iDRHjyKmkCd, iCRKmkCd, iCRHjyKmkCd, iBmnSht)"
      " values (1, ?, ?, ?, ?, ?, ?, ?)";

} // namespace

// ---------------------------------------------------------------------------
// Construction and transactions

TL030Proc::TL030Proc()
{
    TQcomConn conn;
    m_db = conn.connection();
    m_userCd = conn.GetUserCd();
}

TL030Proc::TL030Proc(const QSqlDatabase &db, qint16 userCode)
    : m_db(db)
    , m_userCd(userCode)
{
}

// The body runs before the members are destroyed, so the pending insert is gone while m_db still
// exists, whatever order the members are declared in.
TL030Proc::~TL030Proc()
{
    m_insert.reset();
}

void TL030Proc::ReleaseOtherStatements()
{
    // A cursor another component left open keeps this connection on an old
    // snapshot: it would read stale rows and its writes would fail as busy.
    TDbRegistry::instance().releaseStatements(m_db);
}

// Starts a transaction, or a nested one when the connection already has one running. The caller
// must check isActive() on the result before writing, as InOneTransaction() does.
DbTransaction TL030Proc::Transaction()
{
    // The depth is tested before the new transaction is made. A nested call skips the release, so
    // cursors belonging to the running transaction are left alone.
    if (!InTransaction())
        ReleaseOtherStatements();
    return DbTransaction(m_db);
}

bool TL030Proc::Commit(DbTransaction &tx, QString &err)
{
    if (tx.commit())
        return true;
    err = tx.errorText();
    return false;
}

// The depth is kept per connection in the registry, so a transaction begun by another component on
// the same connection counts too.
bool TL030Proc::InTransaction() const
{
    return TDbRegistry::instance().transactionDepth(m_db) > 0;
}

// Qt binds a null QString as SQL NULL. Turning it into an empty, non-null string lets a text that
// was never set go into a NOT NULL column; other values, including an invalid QVariant meant as
// NULL, pass unchanged.
QVariant TL030Proc::bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

// Runs the callback's writes as one unit: the commit is reached only when writes() returns true.
// After a false result tx leaves scope uncommitted and err keeps what the callback put there.
bool TL030Proc::InOneTransaction(const std::function<bool(QString &)> &writes, QString &err)
{
    DbTransaction tx = Transaction();
    if (!tx.isActive()) {
        err = tx.errorText();
        return false;
    }
    return writes(err) && Commit(tx, err);
}

// Sets err only on failure; a caller that needs it empty after success must clear it first.
bool TL030Proc::exec(QSqlQuery &q, QString &err)
{
    if (q.exec())
        return true;
    err = dberror::sqlExcept(q);
    return false;
}

// For statements whose rows are not wanted. Values are positional and must follow the order of the
// question marks; each passes through bindable(), so a null text is stored as an empty one.
bool TL030Proc::run(const QString &sql, const QVariantList &values, QString &err)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) {
        err = dberror::sqlExcept(q);
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    return exec(q, err);
}

// For statements such as SET and ANALYZE, which PostgreSQL does not accept as prepared statements.
// There is no binding here, so table names have to be in the text already.
bool TL030Proc::runUnprepared(const QString &sql, QString &err)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    err = dberror::sqlExcept(q);
    return false;
}

// Does nothing and succeeds where the backend reports shared work tables. Elsewhere it needs a
// running transaction, because "set local" lasts only until the transaction ends and has no effect
// outside one.
bool TL030Proc::analyzeWorkTable(const QString &table, QString &err)
{
    // The planner needs the row counts and the spread of the join keys, not
    // fine histograms: a small sample (3,000 rows instead of 30,000) for the
    // rest of the run's transaction.
    return DbBackend::of(m_db).workTablesShared()
        || (runUnprepared(QStringLiteral("set local default_statistics_target = 10"), err)
            && runUnprepared(QStringLiteral("analyze %1").arg(table), err));
}

// Calls onRow once per row, with the query standing on that row. Rows are handed over as they are
// read, so a failure midway returns false after the caller's container has already been partly
// filled. Values are bound as given, without bindable().
bool TL030Proc::selectRows(const QString &sql, const QVariantList &values,
    const std::function<void(const QSqlQuery &)> &onRow, QString &err)
{
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    if (!q.prepare(sql)) {
        err = dberror::sqlExcept(q);
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!exec(q, err))
        return false;
    while (q.next())
        onRow(q);
    // next() returns false both at the end and on a read error, so the result is decided here and
    // not by the loop ending.
    return endOfRows(q, err);
}

// First column of the first row as text. No value comes back when the statement fails and also
// when it yields no row; a "select count(*)" always yields a row, so there a missing value means
// failure.
std::optional<QString> TL030Proc::scalarText(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    if (!q.prepare(sql))
        return std::nullopt;
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return dbvalue::toText(q.value(0));
}

// ---------------------------------------------------------------------------
// Paths

bool TL030Proc::ChkPathChar(const QString &path)
{
    // Control characters, DEL and * ? < > | " are refused. Colon, slash and backslash pass because
    // they occur in full paths, and an empty path passes as well.
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        if (QStringView(u"*?<>|\"").contains(c))
            return false;
    }
    return true;
}

// Tests the folder, not the file itself: an existing read-only file in a writable folder still
// gives true. A relative path is resolved against the current directory.
bool TL030Proc::ChkWritePath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return false;
    // A unique, exclusively created probe: never clobbers a file of the folder.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("fnXXXXXX")));
    // The X's of the template are replaced to give a new name, and QTemporaryFile removes the file
    // again when probe goes out of scope.
    return probe.open();
}

// ---------------------------------------------------------------------------
// Local settings block

namespace
{

// Both names must be found and non-empty; folder may already be filled when the result is false,
// so callers use the two only after true.
bool settingsNames(QString &folder, QString &file)
{
    return TNameMgr::Instance()->GetName(35, folder) && TNameMgr::Instance()->GetName(8, file)
        && !folder.isEmpty() && !file.isEmpty();
}

// An empty result means the names are not set up, which SaveSaveData() answers with 0.
QString settingsPath()
{
    QString folder, file;
    return settingsNames(folder, file) ? QDir(folder).filePath(file) : QString();
}

// Load writes straight into the buffer, so block must already be kSize bytes long. Close is called
// whether or not Open succeeded.
bool loadBlock(const QString &path, QByteArray &block)
{
    TSaveMgr *mgr = TSaveMgr::Instance();
    int rc = mgr->Open(path);
    if (rc == TSaveMgr::Ok)
        rc = mgr->Load(L030SaveData::kSlot, L030SaveData::kSize, block.data());
    mgr->Close();
    return rc == TSaveMgr::Ok;
}

} // namespace

QStringList TL030Proc::EarlierSettingsPaths(const QString &folder, const QString &file)
{
    // "Setting09" in ".../Work09/": generation 9; earlier ones are
    // ".../Work8/Setting08" down to ".../Work/Setting".
    QStringList paths;
    const QString digits = file.right(2);
    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // The length test comes first: it keeps digits.at() within the string and guarantees a
    // non-empty base. Without two ASCII digits at the end there is no generation to count down
    // from.
    if (file.size() <= 2 || !digit(digits.at(0)) || !digit(digits.at(1)))
        return paths;
    const QString base = file.left(file.size() - 2);
    const int current = digits.toInt();
    QString stem = folder;
    // Trailing slashes go first, otherwise the digits of "Work09/" would not be at the end and
    // would stay in the stem.
    while (stem.endsWith(QLatin1Char('/')))
        stem.chop(1);
    while (!stem.isEmpty() && digit(stem.back()))
        stem.chop(1);
    // Newest first, since LoadSaveData() takes the first that loads. With current 9 this runs from
    // 8 to 0; for a file ending in "00" it does not run and the list is empty.
    for (int g = current - 1; g >= 0; --g) {
        // The folder number is unpadded and the file number has two digits: g = 8 gives
        // "Work8/Setting08". Generation 0 has no number in either place.
        paths << (g > 0
                ? QStringLiteral("%1%2/%3%4").arg(stem).arg(g).arg(base).arg(g, 2, 10, QLatin1Char('0'))
                : QStringLiteral("%1/%2").arg(stem, base));
    }
    return paths;
}

// Returns 1 when a block was read and 0 otherwise; on 0 data is left as the caller passed it, so
// its defaults stay in force.
int TL030Proc::LoadSaveData(L030SaveData &data)
{
    QString folder, file;
    if (!settingsNames(folder, file))
        return 0;
    // Sized in full here because loadBlock() fills the buffer in place.
    QByteArray block(L030SaveData::kSize, '\0');
    // The current file, else the newest earlier generation that has a block
    // (it reaches the current file with the next save).
    bool loaded = loadBlock(QDir(folder).filePath(file), block);
    const QStringList earlier = loaded ? QStringList() : EarlierSettingsPaths(folder, file);
    // Stops at the first generation that loads. A file that exists but holds no readable block is
    // passed over and the next older one is tried.
    for (qsizetype i = 0; !loaded && i < earlier.size(); ++i) {
        if (QFileInfo::exists(earlier[i]))
            loaded = loadBlock(earlier[i], block);
    }
    if (!loaded)
        return 0;
    data = L030SaveData::unpack(block);
    return 1;
}

// Writes to the current generation's path even if the settings were loaded from an earlier one;
// the earlier files are not touched. Returns 1 on success, 0 otherwise.
int TL030Proc::SaveSaveData(const L030SaveData &data)
{
    const QString path = settingsPath();
    if (path.isEmpty())
        return 0;
    TSaveMgr *mgr = TSaveMgr::Instance();
    const QByteArray block = data.pack();
    int rc = mgr->Open(path);
    if (rc == TSaveMgr::Ok)
        rc = mgr->Save(L030SaveData::kSlot, L030SaveData::kSize, block.constData());
    mgr->Close();
    return rc == TSaveMgr::Ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Creation conditions

bool TL030Proc::ReadKkoSwkSksJkn(L030_R1DATA &rec)
{
    // Inside a transaction the other cursors are left alone; outside one they are released so that
    // this read sees the latest stored conditions.
    if (!InTransaction())
        ReleaseOtherStatements();
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    if (!q.exec(QStringLiteral(
            "select iJknCd, cJknNm, iSytrykKsk, iDnpyNoFbnHh, iKsDnpyNo, iSykKknKs, iSykKknSry, iMsytrk,"
            " iKkUrDnpy, iKUrDnpy, iNyknDnpy, iKkShirDnpy, iGnknShirDnpy, iShhriDnpy, iSykHh, iFusn1, iFusn2,"
            " iUrgNyknBmnSht, iShirShhriBmnSht, iTkskbtKmkSht, iShirskbtKmkSht, iUrgNyknTaxSht,"
            " iShirShhriTaxSht, iItkHnbDnpySht, iSwkSksKns, iLstUpdU, dLstUpdDay, iKkoSwkSksJkn2,"
            " iKkoSwkSksJkn3, iKkoSwkSksJkn4, iKkoSwkSksJkn5 from KkoSwkSksJkn where iJknCd = 1"))
        || !q.next())
        return false;
    int i = 0;
    // Each call moves on one column, so the assignments below must stay in the exact order of the
    // select list. A column added in one place only would shift every field after it.
    auto n = [&]() { return q.value(i++).toInt(); };
    rec.iJknCd = n();
    const QString name = q.value(i++).toString();
    // An empty stored name leaves the name already in rec, so a caller's default survives.
    if (!name.isEmpty())
        rec.cJknNm = name;
    rec.iSytrykKsk = n();
    rec.iDnpyNoFbnHh = n();
    rec.iKsDnpyNo = n();
    rec.iSykKknKs = n();
    rec.iSykKknSry = n();
    rec.iMsytrk = n();
    rec.iKkUrDnpy = n();
    rec.iKUrDnpy = n();
    rec.iNyknDnpy = n();
    rec.iKkShirDnpy = n();
    rec.iGnknShirDnpy = n();
    rec.iShhriDnpy = n();
    rec.iSykHh = n();
    rec.iFusn1 = n();
    rec.iFusn2 = n();
    rec.iUrgNyknBmnSht = n();
    rec.iShirShhriBmnSht = n();
    rec.iTkskbtKmkSht = n();
    rec.iShirskbtKmkSht = n();
    rec.iUrgNyknTaxSht = n();
    rec.iShirShhriTaxSht = n();
    rec.iItkHnbDnpySht = n();
    rec.iSwkSksKns = n();
    rec.iLstUpdU = n();
    rec.dLstUpdDay = dbvalue::toText(q.value(i++));
    // One integer column carries two settings: the sales side in bits 0-7, the purchase side in
    // bits 16-23. A stored 131073 (0x20001) gives 1 for sales and 2 for purchases.
    // conditionValues() packs them the same way.
    const int taxFollow = n();
    rec.iUrgKaikeiTaxHh = taxFollow & 0xFF;
    rec.iShirKaikeiTaxHh = (taxFollow >> 16) & 0xFF;
    rec.iKkoSwkSksJkn3 = n();
    rec.iKkoSwkSksJkn4 = n();
    rec.iKkoSwkSksJkn5 = n();
    return true;
}

namespace
{

// Values in the order of kConditionColumns; the two lists must be changed together, because they
// are matched by position only. The updater is the user passed in, not the iLstUpdU held in the
// record.
QVariantList conditionValues(const L030_R1DATA &r, qint16 user)
{
    return { r.cJknNm, r.iSytrykKsk, r.iDnpyNoFbnHh, r.iKsDnpyNo, r.iSykKknKs, r.iSykKknSry, r.iMsytrk,
        r.iKkUrDnpy, r.iKUrDnpy, r.iNyknDnpy, r.iKkShirDnpy, r.iGnknShirDnpy, r.iShhriDnpy, r.iSykHh,
        r.iFusn1, r.iFusn2, r.iUrgNyknBmnSht, r.iShirShhriBmnSht, r.iTkskbtKmkSht, r.iShirskbtKmkSht,
        r.iUrgNyknTaxSht, r.iShirShhriTaxSht, r.iItkHnbDnpySht, int(user),
        (r.iShirKaikeiTaxHh << 16) | (r.iUrgKaikeiTaxHh & 0xFF), r.iKkoSwkSksJkn3, r.iKkoSwkSksJkn4,
        r.iKkoSwkSksJkn5 };
}

// Leaves out iJknCd, which is fixed at 1, and iSwkSksKns and dLstUpdDay, which an update writes
// only for a run.
constexpr const char *kConditionColumns[] = { "cJknNm", "iSytrykKsk", "iDnpyNoFbnHh", "iKsDnpyNo",
    "iSykKknKs", "iSykKknSry", "iMsytrk", "iKkUrDnpy", "iKUrDnpy", "iNyknDnpy", "iKkShirDnpy",
    "iGnknShirDnpy", "iShhriDnpy", "iSykHh", "iFusn1", "iFusn2", "iUrgNyknBmnSht", "iShirShhriBmnSht",
    "iTkskbtKmkSht", "iShirskbtKmkSht", "iUrgNyknTaxSht", "iShirShhriTaxSht", "iItkHnbDnpySht", "iLstUpdU",
    "iKkoSwkSksJkn2", "iKkoSwkSksJkn3", "iKkoSwkSksJkn4", "iKkoSwkSksJkn5" };

} // namespace

bool TL030Proc::InsertKkoSwkSksJkn(const L030_R1DATA &rec, QString &err)
{
    QStringList cols, marks;
    for (const char *c : kConditionColumns) {
        cols << QLatin1String(c);
        marks << QStringLiteral("?");
    }
    QVariantList values = conditionValues(rec, m_userCd);
    // These two follow the listed columns, matching the last two question marks in the statement
    // below.
    values << rec.iSwkSksKns << nowStored();
    return run(
        QStringLiteral("insert into KkoSwkSksJkn (iJknCd, %1, iSwkSksKns, dLstUpdDay) values (1, %2, ?, ?)")
            .arg(cols.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
        values, err);
}

// A missing record gives true together with the code 0000E_NO_RECORD in err, so a caller that has
// to tell the cases apart must look at err as well as the result.
bool TL030Proc::UpdateKkoSwkSksJkn(const L030_R1DATA &rec, int runFlag, QString &err)
{
    const auto exists = scalarText(QStringLiteral("select count(*) from KkoSwkSksJkn where iJknCd = 1"), {});
    if (!exists || *exists == QLatin1String("0")) {
        err = QStringLiteral("0000E_NO_RECORD"); // nothing to rewrite: not a failure
        return true;
    }
    QStringList sets;
    for (const char *c : kConditionColumns)
        sets << QLatin1String(c) + QLatin1String(" = ?");
    QVariantList values = conditionValues(rec, m_userCd);
    // Only with runFlag 1 are iSwkSksKns and the update time rewritten; saving changed conditions
    // alone keeps those of the last run. The updater is written in both cases.
    if (runFlag == 1) {
        sets << QStringLiteral("iSwkSksKns = ?") << QStringLiteral("dLstUpdDay = ?");
        values << rec.iSwkSksKns << nowStored();
    }
    return run(
        QStringLiteral("update KkoSwkSksJkn set %1 where iJknCd = 1").arg(sets.join(QLatin1String(", "))),
        values, err);
}

// runFlag matters only when the record exists: an insert always stores iSwkSksKns and the time, as
// the new row needs values for them.
bool TL030Proc::SaveKkoSwkSksJkn(const L030_R1DATA &rec, int runFlag, QString &err)
{
    const auto exists = scalarText(QStringLiteral("select count(*) from KkoSwkSksJkn where iJknCd = 1"), {});
    if (exists && *exists != QLatin1String("0"))
        return UpdateKkoSwkSksJkn(rec, runFlag, err);
    return InsertKkoSwkSksJkn(rec, err);
}

// ---------------------------------------------------------------------------
// Patterns

bool TL030Proc::GetSwkSttCount(int &count)
{
    const auto n = scalarText(QStringLiteral("select count(*) from SwkStt"), {});
    // The count is 0 on failure too; only the return value tells a failed query from an empty
    // table.
    count = n ? n->toInt() : 0;
    return n.has_value();
}

// Appends to the list without clearing it, in order of detail kind.
bool TL030Proc::ReadSwkStt(int swkSybt, QList<L030_R2DATA> &list, QString &err)
{
    return selectRows(
        QStringLiteral("select iSwkSybt, iMsKbn, iDRKmkCd, iDRHjyKmkCd, iCRKmkCd, iCRHjyKmkCd, iBmnSht"
                       " from SwkStt where iSwkSybt = ? and iJknCd = 1 order by iMsKbn"),
        { swkSybt },
        [&](const QSqlQuery &q) {
            L030_R2DATA r;
            r.iSwkSybt = q.value(0).toInt();
            r.iMsKbn = q.value(1).toInt();
            r.iDRKmkCd = q.value(2).toInt();
            r.iDRHjyKmkCd = q.value(3).toInt();
            r.iCRKmkCd = q.value(4).toInt();
            r.iCRHjyKmkCd = q.value(5).toInt();
            r.iBmnSht = q.value(6).toInt();
            list.append(r);
        },
        err);
}

// Delete and insert instead of update, so that the same call serves for a pattern not stored yet.
// Slip kind and detail kind together identify the row replaced.
bool TL030Proc::UpdateSwkStt(const L030_R2DATA &r, QString &err)
{
    if (!run(QStringLiteral("delete from SwkStt where iJknCd = 1 and iSwkSybt = ? and iMsKbn = ?"),
            { r.iSwkSybt, r.iMsKbn }, err))
        return false;
    return run(QLatin1String(kSwkSttInsert),
        { r.iSwkSybt, r.iMsKbn, r.iDRKmkCd, r.iDRHjyKmkCd, r.iCRKmkCd, r.iCRHjyKmkCd, r.iBmnSht }, err);
}

// Writes the default patterns of one slip kind over the stored ones, resolving each default
// account against KKmk. Detail kinds without a default row are not touched, and a slip kind
// without defaults succeeds without writing.
bool TL030Proc::ChkSwkSttKmk(int swkSybt, QString &err)
{
    // The first KKmk row of an account (in the product's order) stands for it;
    // its department management decides the department setting.
    auto resolve = [&](int kmk, int &code, int &hjy, int &bmnKnr) {
        QSqlQuery q(m_db);
        dbquery::readForward(q);
        q.prepare(QStringLiteral("select iKmkCd, iHjKmkCd, iBmnKnr from KKmk where iKmkCd = ?"
                                 " order by iKmkTshNo, iHjKmkTshNo limit 1"));
        q.addBindValue(kmk);
        if (!exec(q, err))
            return false;
        if (q.next()) {
            code = q.value(0).toInt();
            hjy = q.value(1).toInt();
            bmnKnr = q.value(2).toInt();
        } else {
            // An account KKmk does not have is stored as 0, which the journal generation reads as
            // "not set" and then looks in the partner correspondences.
            code = hjy = bmnKnr = 0;
        }
        return true;
    };
    int count = 0;
    const l030::DefaultPattern *rows = l030::defaultPatterns(&count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].swkSybt != swkSybt)
            continue;
        L030_R2DATA r;
        r.iSwkSybt = swkSybt;
        r.iMsKbn = rows[i].msKbn;
        int drBmn = 0, crBmn = 0;
        if (!resolve(rows[i].debit, r.iDRKmkCd, r.iDRHjyKmkCd, drBmn)
            || !resolve(rows[i].credit, r.iCRKmkCd, r.iCRHjyKmkCd, crBmn))
            return false;
        // Bit 0 stands for the debit side, bit 1 for the credit side. With department management
        // on the credit account only the setting is 2, with it on both accounts 3, on neither 0.
        r.iBmnSht = (drBmn == 1 ? 1 : 0) + (crBmn == 1 ? 2 : 0);
        if (!UpdateSwkStt(r, err))
            return false;
    }
    return true;
}

// Checks the stored patterns of slip kinds 1 to 6 against the current accounts: accounts that are
// gone become 0, and the department setting is brought up to date. Rows that need no change are
// not written.
bool TL030Proc::RefreshSwkStt(QString &err)
{
    const bool departments = ExistKBmn();
    L030_R1DATA jkn;
    if (!ReadKkoSwkSksJkn(jkn))
        return true; // nothing stored yet: the patterns stay as they are
    // The layout-A formats take the department setting from the accounts.
    const bool bmnByAccount = QList<int> { 0, 1, 2, 5, 7, 9, 11 }.contains(jkn.iSytrykKsk);
    for (int kind = 1; kind <= 6; ++kind) {
        QList<L030_R2DATA> list;
        if (!ReadSwkStt(kind, list, err))
            return false;
        // A copy on purpose: lookup() changes the account codes and the flags in place, and the
        // changed record is what gets written back.
        for (L030_R2DATA r : list) {
            // Three results: no value for a failed query, true for an account found, false for one
            // that KKmk lacks. On false both codes have been set to 0.
            auto lookup = [&](int &kmk, int &hjy, int &flag) -> std::optional<bool> {
                QSqlQuery q(m_db);
                dbquery::readForward(q);
                q.prepare(QStringLiteral("select iBmnKnr from KKmk where iKmkCd = ? and iHjKmkCd = ?"));
                q.addBindValue(kmk);
                q.addBindValue(hjy);
                if (!exec(q, err))
                    return std::nullopt;
                if (q.next()) {
                    flag = q.value(0).toInt();
                    return true;
                }
                // A side that had no account to begin with (0 and 0) keeps the department bit
                // taken from the stored setting; only an account that has disappeared loses it.
                if (kmk != 0 || hjy != 0)
                    flag = 0;
                kmk = hjy = 0;
                return false;
            };
            // The starting flags are the stored setting taken apart: 3 gives 1 and 1, 2 gives 0
            // for the debit and 1 for the credit side.
            int drFlag = r.iBmnSht & 1, crFlag = (r.iBmnSht >> 1) & 1;
            const auto dr = lookup(r.iDRKmkCd, r.iDRHjyKmkCd, drFlag);
            const auto cr = lookup(r.iCRKmkCd, r.iCRHjyKmkCd, crFlag);
            if (!dr || !cr)
                return false;
            bool changed = false;
            // The same bits put together again from the accounts. A pattern stored with 1 whose
            // accounts now both manage departments comes to 1 * 2 + 1 = 3 and is rewritten.
            const int setting = crFlag * 2 + drFlag;
            if (bmnByAccount && setting != r.iBmnSht) {
                r.iBmnSht = setting;
                changed = true;
            }
            // Comes after the comparison so that it has the last word: without departments no
            // pattern may ask for one, whatever the format.
            if (!departments)
                r.iBmnSht = 0;
            if (!*dr || !*cr || !departments || changed) {
                if (!UpdateSwkStt(r, err))
                    return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Department correspondence

bool TL030Proc::ReadBmnTaio(int side, QList<L030_R3DATA> &list, QString &err)
{
    return selectRows(
        QStringLiteral("select iUrgShirKbn, cCd, iBmnCd from BmnTaio where iJknCd = 1 and iUrgShirKbn = ?"
                       " order by cCd"),
        { side },
        [&](const QSqlQuery &q) {
            list.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() });
        },
        err);
}

// An update that matches no row still returns true, unlike UpdateKmkTaio(). The cache is emptied
// because GetBmnTaioBmnCd() may hold the old code.
bool TL030Proc::UpdateBmnTaio(const L030_R3DATA &r, QString &err)
{
    if (!run(QStringLiteral("update BmnTaio set iBmnCd = ? where iJknCd = 1 and iUrgShirKbn = ? and cCd = ?"),
            { r.iBmnCd, r.iUrgShirKbn, r.cCd }, err))
        return false;
    m_bmnTaio.clear();
    return true;
}

// Makes the rows of one side match the given codes. With codes A, B, B and stored rows A and C,
// row C is deleted, the department of A is checked and B is inserted once. An empty code list
// removes all rows of the side, so callers must pass only a list that was read completely.
bool TL030Proc::refreshBmnSide(int side, const QStringList &codes, int companyKind, QString &err)
{
    const QSet<QString> wanted(codes.begin(), codes.end());
    QList<L030_R3DATA> rows;
    if (!ReadBmnTaio(side, rows, err))
        return false;
    QSet<QString> have;
    for (const L030_R3DATA &r : rows) {
        if (!wanted.contains(r.cCd)) {
            if (!run(QStringLiteral("delete from BmnTaio where iUrgShirKbn = ? and cCd = ?"), { side, r.cCd },
                    err))
                return false;
            continue;
        }
        have.insert(r.cCd);
        // A department the accounting product no longer has falls back to the default.
        const auto found = scalarText(
            QStringLiteral("select count(*) from KBmn where cBmnCd = ?"), { QString::number(r.iBmnCd) });
        if (!found || *found == QLatin1String("0")) {
            if (!UpdateBmnTaio({ side, r.cCd, DefaultBmnCd(companyKind) }, err))
                return false;
        }
    }
    for (const QString &code : codes) {
        if (have.contains(code))
            continue;
        // Also remembers codes just inserted, so a code that occurs twice in the list does not get
        // a second row.
        have.insert(code);
        if (!run(QStringLiteral("insert into BmnTaio (iJknCd, iUrgShirKbn, cCd, iBmnCd) values (1, ?, ?, 0)"),
                { side, code }, err))
            return false;
    }
    // The deletes and inserts above do not pass through UpdateBmnTaio(), so the cache has to be
    // emptied here too.
    m_bmnTaio.clear();
    return true;
}

bool TL030Proc::RefreshBmnTaioTntsh(int side, int companyKind, QString &err)
{
    err.clear();
    QStringList codes;
    // The && matters: the refresh deletes rows whose code is not in the list, so it must not run
    // after a select that failed partway.
    return selectRows(
               QStringLiteral("select cJshTntshCd from Tntsh order by cJshTntshCd"), {},
               [&](const QSqlQuery &q) { codes << q.value(0).toString(); }, err)
        && refreshBmnSide(side, codes, companyKind, err);
}

// The tens digit of kind is the side and the units digit the classification, 1 to 3: kind 22 means
// side 2, second classification, item 1069. Other kinds return false before err is touched.
bool TL030Proc::RefreshBmnTaioMstKbn(int kind, int companyKind, QString &err)
{
    int side = 0, item = 0;
    switch (kind) {
    case 11:
        side = 1;
        item = 1056;
        break;
    case 12:
        side = 1;
        item = 1057;
        break;
    case 13:
        side = 1;
        item = 1058;
        break;
    case 21:
        side = 2;
        item = 1068;
        break;
    case 22:
        side = 2;
        item = 1069;
        break;
    case 23:
        side = 2;
        item = 1070;
        break;
    default:
        return false;
    }
    err.clear();
    QStringList codes;
    return selectRows(
               QStringLiteral("select cMstKbnCd from MstKbn where iKmkCd = ? order by cMstKbnCd"), { item },
               [&](const QSqlQuery &q) { codes << q.value(0).toString(); }, err)
        && refreshBmnSide(side, codes, companyKind, err);
}

// Sets every row of both sides to the default department, discarding the departments chosen so
// far.
bool TL030Proc::RefreshBmnTaio(int companyKind, QString &err)
{
    if (!run(QStringLiteral("update BmnTaio set iBmnCd = ?"), { DefaultBmnCd(companyKind) }, err))
        return false;
    m_bmnTaio.clear();
    return true;
}

// ---------------------------------------------------------------------------
// Account correspondence

bool TL030Proc::ReadKmkTaio(int kind, QList<L030_R4DATA> &list, QString &err)
{
    return selectRows(
        QStringLiteral("select iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd from KmkTaio"
                       " where iJknCd = 1 and iUrgShirKbn = ? order by cCd"),
        { kind },
        [&](const QSqlQuery &q) {
            list.append(
                { q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt() });
        },
        err);
}

// Uses its own query instead of run() because it needs the number of rows affected: a partner
// without a row is reported as 0000E_NO_RECORD and not taken as saved.
bool TL030Proc::UpdateKmkTaio(const L030_R4DATA &r, QString &err)
{
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("update KmkTaio set iKmkCd = ?, iHjyKmkCd = ? where iJknCd = 1 and iUrgShirKbn = ?"
                       " and cCd = ?"));
    for (const QVariant &v : QVariantList { r.iKmkCd, r.iHjyKmkCd, r.iUrgShirKbn, r.cCd })
        q.addBindValue(v);
    if (!exec(q, err))
        return false;
    if (q.numRowsAffected() < 1) {
        err = QStringLiteral("0000E_NO_RECORD");
        return false;
    }
    return true;
}

bool TL030Proc::RefreshKmkTaio(int kind, QString &err)
{
    err.clear();
    // Kinds 1 and 2 hold one account per partner. Kinds 11-19 and 31-39 hold one per partner and
    // detail kind; the journal generation adds 10 or 30 to the detail kind, so 13 is detail kind 3
    // on the customer side.
    const bool customer = kind == 1 || (kind >= 11 && kind <= 19);
    const bool supplier = kind == 2 || (kind >= 31 && kind <= 39);
    if (!customer && !supplier) {
        err = QStringLiteral("0000E_NO_RECORD");
        return false;
    }
    // Table and column names cannot be bound as parameters, so they are put into the text; both
    // come from these fixed literals.
    const QString master = customer ? QStringLiteral("Tksk") : QStringLiteral("Shirsk");
    const QString column = customer ? QStringLiteral("cTkskCd") : QStringLiteral("cShirskCd");
    // Rows of partners that are gone go; accounts that KKmk lacks become 0;
    // partners without a row get one with no account.
    if (!run(QStringLiteral("delete from KmkTaio where iUrgShirKbn = ? and cCd not in (select %1 from %2)")
                 .arg(column, master),
            { kind }, err))
        return false;
    if (!run(QStringLiteral("update KmkTaio set iKmkCd = 0, iHjyKmkCd = 0 where iUrgShirKbn = ?"
                            " and (iKmkCd <> 0 or iHjyKmkCd <> 0) and not exists (select 1 from KKmk"
                            " where KKmk.iKmkCd = KmkTaio.iKmkCd and KKmk.iHjKmkCd = KmkTaio.iHjyKmkCd)"),
            { kind }, err))
        return false;
    // The cast gives the parameter a type: PostgreSQL would otherwise treat one standing alone in
    // a select list as text, which does not fit the integer column. "distinct" keeps a partner
    // code found twice from being inserted twice.
    return run(QStringLiteral("insert into KmkTaio (iJknCd, iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd)"
                              " select distinct 1, cast(? as integer), %1, 0, 0 from %2 where %1 not in"
                              " (select cCd from KmkTaio where iUrgShirKbn = ?)")
                   .arg(column, master),
        { kind, kind }, err);
}

// Adds code and name pairs to the hash without clearing it. A kind outside the customer ranges
// reads the suppliers, with no check like the one in RefreshKmkTaio().
bool TL030Proc::ReadPartnerNames(int kind, QHash<QString, QString> &names, QString &err)
{
    const bool customer = kind == 1 || (kind >= 11 && kind <= 19);
    return selectRows(
        customer ? QStringLiteral("select cTkskCd, cTkskNm from Tksk")
                 : QStringLiteral("select cShirskCd, cShirskNm from Shirsk"),
        {}, [&](const QSqlQuery &q) { names.insert(q.value(0).toString(), q.value(1).toString()); }, err);
}

// ---------------------------------------------------------------------------
// Creation history

bool TL030Proc::UpdateKkoSwkSksRrk(const L030_R5DATA &r, QString &err)
{
    if (!run(QStringLiteral("delete from KkoSwkSksRrk where iDnpyShbts = ? and iDnpyEDPNo = ?"),
            { r.iDnpyShbts, r.iDnpyEDPNo }, err))
        return false;
    // An empty time is bound as an invalid QVariant and so stored as NULL; bindable() changes only
    // null strings.
    return run(QStringLiteral("insert into KkoSwkSksRrk (iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay)"
                              " values (?, ?, ?, ?)"),
        { r.iDnpyShbts, r.iDnpyEDPNo, r.iLstUpdU,
            r.dLstUpdDay.isEmpty() ? QVariant() : QVariant(r.dLstUpdDay) },
        err);
}

// A field of 0 sets no limit: kind 1 with slip 0 deletes the whole history of kind 1, and a record
// with both at 0 empties the table.
bool TL030Proc::DeleteKkoSwkSksRrk(const L030_R5DATA &r, QString &err)
{
    QString sql = QStringLiteral("delete from KkoSwkSksRrk where 1 = 1");
    QVariantList values;
    if (r.iDnpyShbts != 0) {
        sql += QStringLiteral(" and iDnpyShbts = ?");
        values << r.iDnpyShbts;
    }
    if (r.iDnpyEDPNo != 0) {
        sql += QStringLiteral(" and iDnpyEDPNo = ?");
        values << r.iDnpyEDPNo;
    }
    return run(sql, values, err);
}

// Removes the history of slips whose header row no longer exists, for one history kind from 1 to
// 4.
bool TL030Proc::RefreshKkoSwkSksRrk(int kind, QString &err)
{
    static const char *const kHeader[] = { nullptr, "UrgDnpy", "NyknDnpy", "ShirDnpy", "ShharDnpy" };
    static const char *const kKey[] = { nullptr, "iUrgEDPNo", "iNyknEDPNo", "iShirEDPNo", "iShharEDPNo" };
    // Entry 0 of both arrays is a null pointer, there only so that kind can be the index; this
    // check keeps it from being used.
    if (kind < 1 || kind > 4)
        return false;
    return run(QStringLiteral("delete from KkoSwkSksRrk where iDnpyShbts = ? and iDnpyEDPNo not in"
                              " (select %1 from %2)")
                   .arg(QLatin1String(kKey[kind]), QLatin1String(kHeader[kind])),
        { kind }, err);
}

int TL030Proc::CountKkoSwkSksRrk(int kind)
{
    const auto n
        = scalarText(QStringLiteral("select count(*) from KkoSwkSksRrk where iDnpyShbts = ?"), { kind });
    // -1 means the count could not be read, 0 that there is no history of this kind.
    return n ? n->toInt() : -1;
}

// ---------------------------------------------------------------------------
// Look-ups

bool TL030Proc::lookupPartner(bool customer, const QString &key, Partner &p, QString &err)
{
    const QString k = key.trimmed();
    // An empty key or "0" stands for no partner and is answered as not found without a query.
    // lookupStaff() treats the same keys as success.
    if (k.isEmpty() || k == QLatin1String("0")) {
        err = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    // Separate caches, because the same number can occur in both tables for different partners.
    QHash<QString, Partner> &cache = customer ? m_tksk : m_shirsk;
    const auto it = cache.constFind(k);
    if (it != cache.constEnd()) {
        p = *it;
        return true;
    }
    bool found = false;
    if (!selectRows(
            customer ? QStringLiteral("select cTkskCd, cTkskNm, iTkskKb1, iTkskKb2, iTkskKb3, iTaxKsnTmng"
                                      " from Tksk where iTkskEDPNo = ?")
                     : QStringLiteral("select cShirskCd, cShirskNm, iShirskKb1, iShirskKb2, iShirskKb3,"
                                      " iTaxKsnTmng from Shirsk where iShirskEDPNo = ?"),
            { k.toLongLong() },
            [&](const QSqlQuery &q) {
                found = true;
                p = { dbvalue::toText(q.value(0)), dbvalue::toText(q.value(1)), dbvalue::toText(q.value(2)),
                    dbvalue::toText(q.value(3)), dbvalue::toText(q.value(4)), dbvalue::toText(q.value(5)) };
            },
            err))
        return false;
    // A partner not found is not cached, so asking again queries the table again and would find a
    // row added meanwhile.
    if (!found) {
        err = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    cache.insert(k, p);
    return true;
}

// Gives the staff code for an internal number. A key of 0 succeeds with an empty code, since a
// slip may have no staff; a number that is set but unknown is an error.
bool TL030Proc::lookupStaff(const QString &key, QString &code, QString &err)
{
    const QString k = key.trimmed();
    if (k.isEmpty() || k == QLatin1String("0")) {
        code.clear(); // a slip without staff
        return true;
    }
    const auto it = m_tntsh.constFind(k);
    if (it != m_tntsh.constEnd()) {
        code = *it;
        return true;
    }
    bool found = false;
    if (!selectRows(
            QStringLiteral("select cJshTntshCd from Tntsh where iJshTntshEDPNo = ?"), { k.toLongLong() },
            [&](const QSqlQuery &q) {
                found = true;
                code = q.value(0).toString();
            },
            err))
        return false;
    if (!found) {
        err = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    m_tntsh.insert(k, code);
    return true;
}

namespace
{

// Tax.mTaxRate as percent text. A stored fraction (0.08) and a stored
// percentage (8) both give "8": rates of 1 % and more are never fractions.
QString percentText(const QVariant &stored)
{
    _CDecimal rate(dbvalue::toText(stored));
    // The comparison is strict, so a stored 1 stays 1 % and does not become 100 %. Zero is left as
    // it is.
    if (!rate.isZero() && rate < _CDecimal(1))
        rate = rate * 100;
    return rate.toPlainString();
}

} // namespace

// Without a date the rate is found by class code. With a date the day decides and the code only
// takes part in the cache key. The date must be plain digits, year first, because it is compared
// as a number.
bool TL030Proc::GetTaxRate(const QString &code, const QString &date, QString &err, QString &rate)
{
    err.clear();
    // The separator keeps pairs apart that would otherwise run together, such as "1" with "23" and
    // "12" with "3".
    const QString key = code + QLatin1Char('/') + date;
    const auto it = m_taxRate.constFind(key);
    if (it != m_taxRate.constEnd()) {
        rate = *it;
        return true;
    }
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    if (date.isEmpty()) {
        q.prepare(QStringLiteral("select mTaxRate from Tax where iTaxRateKbCd = ?"));
        q.addBindValue(code.toInt());
    } else {
        // The standard class in force that day (the lower code of two).
        q.prepare(QStringLiteral("select mTaxRate from Tax where iTaxRateKaiseiKshDay <= ? and"
                                 " (iTaxRateKaiseiShryDay >= ? or iTaxRateKaiseiShryDay = 0)"
                                 " order by iTaxRateKbCd limit 1"));
        q.addBindValue(date.toInt());
        q.addBindValue(date.toInt());
    }
    if (!exec(q, err))
        return false;
    if (!q.next()) {
        err = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    rate = percentText(q.value(0));
    m_taxRate.insert(key, rate);
    return true;
}

// Returns the classification code for an internal number, or an empty string without a row. The
// empty answer is cached as well, so a missing number costs one query.
QString TL030Proc::GetMstKbnCd(const QString &key)
{
    const auto it = m_mstKbn.constFind(key);
    if (it != m_mstKbn.constEnd())
        return *it;
    const QString code = scalarText(
        QStringLiteral("select cMstKbnCd from MstKbn where iMstKbnEDPNo = ?"), { key.toLongLong() })
                             .value_or(QString());
    m_mstKbn.insert(key, code);
    return code;
}

// Gives "0" when the code has no correspondence, and caches that too. This is why the methods that
// write BmnTaio empty m_bmnTaio: a row added later would otherwise stay unseen.
QString TL030Proc::GetBmnTaioBmnCd(int side, const QString &code)
{
    const QString key = QString::number(side) + QLatin1Char('/') + code;
    const auto it = m_bmnTaio.constFind(key);
    if (it != m_bmnTaio.constEnd())
        return *it;
    const QString bmn = scalarText(
        QStringLiteral("select iBmnCd from BmnTaio where iUrgShirKbn = ? and cCd = ?"), { side, code })
                            .value_or(QStringLiteral("0"));
    m_bmnTaio.insert(key, bmn);
    return bmn;
}

// Returns true when the account and sub-account pair exists in KKmk. The outputs are set in both
// cases: a missing pair gives -1 for tshkKb and 0 for both tax codes.
bool TL030Proc::GetKKmkInfo(const QString &kmk, const QString &hjy, int &tshkKb, int &drTax, int &crTax)
{
    const QString key = kmk + QLatin1Char('.') + hjy;
    auto it = m_kkmk.constFind(key);
    if (it == m_kkmk.constEnd()) {
        QSqlQuery q(m_db);
        dbquery::readForward(q);
        q.prepare(QStringLiteral(
            "select iTshkKb, iKrktTaxCd, iKshktTaxCd from KKmk where iKmkCd = ? and iHjKmkCd = ?"));
        q.addBindValue(kmk.toInt());
        q.addBindValue(hjy.toInt());
        // The -1 marks a missing account inside the cache, so the entry needs no separate flag and
        // the pair is not queried again.
        std::array<int, 3> v = { -1, 0, 0 };
        if (q.exec() && q.next())
            v = { q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt() };
        it = m_kkmk.insert(key, v);
    }
    tshkKb = (*it)[0];
    drTax = (*it)[1];
    crTax = (*it)[2];
    return tshkKb >= 0;
}
