#pragma once
// Versioned schema of the management and company databases.
//
// Steps are SQL files "NNNN_name.sql" (NNNN the version, any number of
// digits) under "<root>/manage" and "<root>/company" (root ":/schema" in the
// resources, settable in TDbRegistry). When a database is opened, the steps
// numbered above its stored version run in number order, all in ONE
// transaction, and the version becomes the highest number; a failing step
// rolls everything back and the database stays at its old version. The
// backend keeps the version and the kind of database ("FDKM" management,
// "FDKC" company) inside the same transaction (DbBackend::writeVersion), so
// that a management database is never opened as a company database. A
// database written by a newer program (version above the last step), or
// one holding tables of another program, is refused.
//
// Seed rows "<root>/seed/manage/*.sql" and "<root>/seed/company/*.sql" run once,
// when a database is created, after the steps, in file-name order, in the same
// transaction: the fixed rows every company has (the edition's empty template).
// The sample company's own rows, "<root>/seed/sample/*.sql", follow them
// unless the company is made empty. createCompanyDatabase is the one way a
// company database is made (sample company, conversion, tests).

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace dbschema
{

enum class Kind { Management, Company };

constexpr int kManageApplicationId = 0x46444B4D; // "FDKM"
constexpr int kCompanyApplicationId = 0x46444B43; // "FDKC"

struct Step {
    int version;
    QString path;
};

// The steps of a kind in number order; false for two steps with one number.
[[nodiscard]] bool listSteps(Kind kind, QList<Step> *steps, QString *error);
// Seed files of a kind in file-name order, for a company with or without the sample rows.
QStringList seedFiles(Kind kind, bool sample = true);
// Highest step number of the kind (0 without steps).
int latestVersion(Kind kind);
// Stored version of the connection's main database.
int storedVersion(const QSqlDatabase &db);

// Brings the connection's main database to the latest version; with created,
// the seed rows are applied as well (same transaction), the sample rows with sample.
[[nodiscard]] bool migrate(QSqlDatabase db, Kind kind, bool created, QString *error, bool sample = true);

// Runs every statement of an SQL file (no transaction of its own).
[[nodiscard]] bool runScript(QSqlDatabase db, const QString &path, QString *error);

// A new company database from the schema and the seed rows.
[[nodiscard]] bool createCompanyDatabase(const QString &name, QString *error);
// A new company database from the schema and the fixed rows only, as the
// conversion of old data starts from.
[[nodiscard]] bool createEmptyCompanyDatabase(const QString &name, QString *error);
// Opens (and migrates) the management database, creating it when it is missing.
[[nodiscard]] bool ensureManagementDatabase(QString *error, bool *created = nullptr);
// First start: when there is no management database, creates it and one
// sample company database, named by the first company row (cDbNm) that the
// management seed puts into KshKnr. When the company cannot be made, the new
// management database is removed again, so the next start tries anew.
[[nodiscard]] bool firstStart(QString *error, QString *sampleCompany = nullptr);

} // namespace dbschema
