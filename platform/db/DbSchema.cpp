/*
 * Brings a database up to the highest schema step of its kind and builds new databases together
 * with their seed rows. listSteps and seedFiles turn folders into ordered file lists; migrate
 * feeds these to runScript inside one registry transaction, checks the stored kind and version
 * first and writes them last. The create and start functions go through TDbRegistry, and
 * firstStart chains them: the management database first, then the company named in it. What
 * sqlknown remembers about tables is shared state, so it is dropped after scripts and after a
 * rollback in migrate.
 */
#include "platform/db/DbSchema.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/SqlKnownTables.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDbRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace dbschema
{

namespace
{

QString kindFolder(Kind kind)
{
    return kind == Kind::Management ? QStringLiteral("manage") : QStringLiteral("company");
}

int applicationId(Kind kind)
{
    return kind == Kind::Management ? kManageApplicationId : kCompanyApplicationId;
}

} // namespace

// A null error leaves out only the message: duplicate numbers still give false. *steps is cleared
// first and must not be used after a false return, because it then holds the ambiguous list.
bool listSteps(Kind kind, QList<Step> *steps, QString *error)
{
    steps->clear();
    const QDir dir(TDbRegistry::instance().schemaRoot() + u'/' + kindFolder(kind));
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+)_.*\\.sql$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const QRegularExpressionMatch m = pattern.match(f);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int version = m.captured(1).toInt(&ok);
        // Version 0 stands for "no steps" in latestVersion, so 0000_x.sql is passed over, as is a
        // number too large for an int.
        if (!ok || version <= 0)
            continue;
        steps->append(Step { version, dir.filePath(f) });
    }
    // Name order is not number order: 10_b.sql comes before 9_a.sql by name, yet step 9 has to run
    // first. Callers also take the last element as the highest version.
    std::sort(
        steps->begin(), steps->end(), [](const Step &a, const Step &b) { return a.version < b.version; });
    // Equal numbers are neighbours after the sort, so 1_a.sql and 001_b.sql, both version 1, are
    // found here. A stored version of 1 could not tell which of them had run.
    for (qsizetype i = 1; i < steps->size(); ++i) {
        if (steps->at(i).version == steps->at(i - 1).version) {
            if (error)
                *error = QStringLiteral("スキーマの番号が重複しています: %1, %2")
                             .arg(steps->at(i - 1).path, steps->at(i).path);
            return false;
        }
    }
    return true;
}

QStringList seedFiles(Kind kind, bool sample)
{
    // Folder order is run order: the fixed company rows are in place before the sample rows. Names
    // are sorted within each folder, not across both, and a management database ignores sample.
    QStringList folders { kindFolder(kind) };
    if (kind == Kind::Company && sample)
        folders << QStringLiteral("sample");
    QStringList files;
    for (const QString &folder : folders) {
        const QDir dir(TDbRegistry::instance().schemaRoot() + QStringLiteral("/seed/") + folder);
        const QStringList names = dir.entryList({ QStringLiteral("*.sql") }, QDir::Files, QDir::Name);
        for (const QString &f : names)
            files << dir.filePath(f);
    }
    return files;
}

// Duplicate step numbers also give 0, without a message.
int latestVersion(Kind kind)
{
    QList<Step> steps;
    if (!listSteps(kind, &steps, nullptr) || steps.isEmpty())
        return 0;
    return steps.last().version;
}

int storedVersion(const QSqlDatabase &db)
{
    return DbBackend::of(db).storedVersion(db);
}

// Stops at the first failing statement and leaves the earlier ones in effect, so the caller must
// hold a transaction that can undo them, as migrate does. error must not be null.
bool runScript(QSqlDatabase db, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("スキーマファイルを読めません: %1").arg(path);
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());
    // A byte order mark left in place would become part of the first statement.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList statements = sqltext::splitStatements(text);
    // The script may make and drop tables.
    struct Forget {
        const QSqlDatabase &db;
        // Runs on every way out from here, after a failed statement too, since the statements
        // before it may already have changed tables.
        ~Forget() { sqlknown::forget(db); }
    } forget { db };
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QSqlQuery q(db);
        if (!q.exec(statements.at(i))) {
            *error = QStringLiteral("[SQLEXCEPT]%1 (%2, 文 %3)")
                         .arg(dberror::engineText(q), QFileInfo(path).fileName())
                         .arg(i + 1);
            return false;
        }
    }
    return true;
}

// Lists the files before the transaction begins, then locks, checks kind and version, runs steps
// and seeds, records the version and commits. error must not be null. created only adds the seed
// rows; the steps to run depend on the stored version alone.
bool migrate(QSqlDatabase db, Kind kind, bool created, QString *error, bool sample)
{
    QList<Step> steps;
    if (!listSteps(kind, &steps, error))
        return false;
    const int latest = steps.isEmpty() ? 0 : steps.last().version;
    const QStringList seeds = created ? seedFiles(kind, sample) : QStringList();

    TDbRegistry &registry = TDbRegistry::instance();
    // Steps may drop tables, which SQLite refuses while statements are open.
    registry.releaseStatements(db);
    // Level 0 means that nothing was begun, so there is nothing to roll back. Any other level has
    // to be handed back to the matching commit or rollback.
    const int level = registry.beginTransaction(db, error);
    if (level == 0)
        return false;
    // Common way out for failures between begin and commit. The known tables are forgotten after
    // the rollback, because tables made by the steps are gone again.
    auto fail = [&](const QString &text) {
        registry.rollbackTransaction(db, level);
        sqlknown::forget(db);
        *error = text;
        return false;
    };

    // Read under the lock, so that two processes never run the same steps.
    const DbBackend &backend = DbBackend::of(db);
    DbBackend::Version stored;
    if (!backend.lockSchema(db, registry.databaseName(db), error) || !backend.readVersion(db, &stored, error)) {
        const QString e = *error;
        return fail(e);
    }
    const QString where = registry.databaseName(db).isEmpty() ? db.databaseName() : registry.databaseName(db);
    const int version = stored.version;
    const int appId = stored.kindId;
    const int wantedId = applicationId(kind);
    // A kind id of 0 means none is recorded yet; such a database is accepted unless the backend
    // reports it as foreign, and gets its id below. A management database opened as a company
    // carries the other known id and is refused with the first message.
    if (stored.foreign || (appId != 0 && appId != wantedId)) {
        const bool other = appId == kManageApplicationId || appId == kCompanyApplicationId;
        return fail(other
                ? QStringLiteral("データベースの種類が違います（管理データベースと会社データベース）: %1").arg(where)
                : QStringLiteral("このプログラムのデータベースではありません: %1").arg(where));
    }
    // With steps up to 5, a stored version of 7 is refused here, before any script has touched the
    // data.
    if (version > latest) {
        return fail(
            QStringLiteral("データベースのバージョン %1 はこのプログラム（%2）より新しいため開けません: %3")
                .arg(version)
                .arg(latest)
                .arg(where));
    }

    bool changed = false;
    // With version 3 stored and steps 1 to 5 present, only 4 and 5 run. Gaps in the numbering do
    // no harm, since only the order counts.
    for (const Step &s : std::as_const(steps)) {
        if (s.version <= version)
            continue;
        QString stepError;
        if (!runScript(db, s.path, &stepError))
            return fail(QStringLiteral("スキーマ %1 を適用できません: %2").arg(s.version).arg(stepError));
        changed = true;
    }
    for (const QString &seed : seeds) {
        QString seedError;
        if (!runScript(db, seed, &seedError))
            return fail(QStringLiteral("初期データを登録できません: %1").arg(seedError));
        changed = true;
    }
    // Written when steps raised the version or when the kind id is not recorded yet. Seeds alone
    // set changed too, but with latest equal to version they need no write. It must come before
    // the commit, so that the version and the tables change together.
    if ((changed && latest != version) || appId != wantedId) {
        QString versionError;
        if (!backend.writeVersion(db, changed ? latest : version, wantedId, &versionError))
            return fail(versionError);
    }
    if (!registry.commitTransaction(db, level, error)) {
        // The reason from commitTransaction stays in *error, so this does not go through fail.
        registry.rollbackTransaction(db, level);
        return false;
    }
    return true;
}

namespace
{
// Both public variants pass through here, so neither can use the management database's name for a
// company. sample is handed on to TDbRegistry::create.
bool createCompany(const QString &name, QString *error, bool sample)
{
    TDbRegistry &registry = TDbRegistry::instance();
    if (registry.isManageDb(name)) {
        *error = QStringLiteral("管理データベースの名前は会社データベースに使えません: %1").arg(name);
        return false;
    }
    return registry.create(name, error, sample).isValid();
}
} // namespace

bool createCompanyDatabase(const QString &name, QString *error)
{
    return createCompany(name, error, true);
}

bool createEmptyCompanyDatabase(const QString &name, QString *error)
{
    return createCompany(name, error, false);
}

// *created is set before the attempt: true together with a false return means that making the
// database failed, not that it exists.
bool ensureManagementDatabase(QString *error, bool *created)
{
    TDbRegistry &registry = TDbRegistry::instance();
    const QString name = registry.manageDbName();
    const bool exists = registry.databaseExists(name);
    if (created)
        *created = !exists;
    return (exists ? registry.open(name, error) : registry.create(name, error)).isValid();
}

bool firstStart(QString *error, QString *sampleCompany)
{
    TDbRegistry &registry = TDbRegistry::instance();
    if (sampleCompany)
        sampleCompany->clear();
    bool created = false;
    if (!ensureManagementDatabase(error, &created))
        return false;
    // An existing management database means this is not the first start, so no sample company is
    // made even if none exists.
    if (!created)
        return true;

    const QString manage = registry.manageDbName();
    QString company;
    {
        // The block ends the query before the management database may be closed and discarded
        // below.
        QString openError;
        QSqlQuery q(registry.open(manage, &openError));
        // Row 0 of the company list is not a company; fall back to file order without that column.
        if (!q.exec(QStringLiteral("SELECT cDbNm FROM KshKnr WHERE iKshKnrCd <> 0 ORDER BY iKshKnrCd")))
            qCDebug(lcDb) << "company list not read, file order taken:" << dberror::engineText(q);
        while (q.isActive() && q.next()) {
            const QString n = q.value(0).toString().trimmed();
            // Takes the first row whose trimmed name is a valid identifier and not the management
            // database's own name; rows before it that fail the test are passed over.
            if (SqlDialect::isIdentifier(n) && !registry.isManageDb(n)) {
                company = n;
                break;
            }
        }
    }
    // No usable name, or a database already there, still counts as success. sampleCompany stays
    // empty then, which tells the caller that nothing was made.
    if (company.isEmpty() || registry.databaseExists(company))
        return true;
    if (!createCompanyDatabase(company, error)) {
        // Leave no half-made installation: the next start tries again.
        registry.close(manage);
        // The connection is closed first, so that the database is no longer open when it is
        // discarded.
        registry.backend().discardNew(manage);
        return false;
    }
    if (sampleCompany)
        *sampleCompany = company;
    return true;
}

} // namespace dbschema
