#pragma once
// The company database of a PostgreSQL server as one file for the backup.
//
// The company's schema is dumped by the server's client program pg_dump in
// its custom format (what pg_restore reads back), in one consistent
// snapshot of the server, and read through once more (pg_restore into
// nothing) before it counts as made. The programs run from the folder of
// the PostgreSQL client programs through the process helper, with an
// argument list. A password of the server setting reaches them only through
// a pass file of mode 0600 in the user's private runtime folder, named by
// PGPASSFILE and removed as soon as they end; it is never on a command line.

#include <QString>

#include <optional>

namespace bkupdump
{

// Dumps the database's schema into target (replaced). False with a reason
// ("[SQLEXCEPT]..."); a failure leaves no target behind.
[[nodiscard]] bool TakeServerDump(const QString &dbName, const QString &target, QString *error);

// Size in KB of the database's tables and indexes on the server; empty
// when it cannot be read.
std::optional<quint32> ServerSizeKb(const QString &dbName);

// The folder of pg_dump and pg_restore: the newest /usr/lib/postgresql/<n>/bin
// that holds both, else /usr/bin.
QString ClientFolder();
// Test seam: another folder (empty = the default).
void SetClientFolder(const QString &folder);

// The pass file of a running dump (removed by the start after a kill).
QString PassFile();

} // namespace bkupdump
