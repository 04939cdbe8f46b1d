#pragma once
// The server setting of an installation that works on a PostgreSQL server.
//
// "server.conf" in the program's settings folder, one "key=value" a line,
// '#' starts a comment:
//   host=db.example.lan        host name, address or socket folder
//   port=5432
//   database=frontdesk         the PostgreSQL database that holds the schemas
//   user=frontdesk
//   passfile=/home/u/.config/frontdesk/dbpass
// The password is the first line of the pass file, which must be a file that
// only its owner may read or write (0600); without a pass file the server's
// own means apply (~/.pgpass, peer). The password is never taken from a
// command line or an environment variable and never written to a log.
// Without the file the installation uses the embedded engine.

#include "platform/db/TDbRegistry.h"

#include <QString>

namespace dbserversettings
{

// "<settings folder>/server.conf".
QString defaultFile();

// Reads the settings; true with an empty host when the file does not exist.
// False with a Japanese reason for a file that cannot be used.
[[nodiscard]] bool load(const QString &file, DbServer *server, QString *error);

// A connection text "host=... port=... user=... dbname=..." (words split by
// blanks) applied over base; a port that is not a number keeps base's. Other
// words, a password among them, are passed over: a password comes from a
// pass file only.
DbServer fromConnectionText(const QString &text, const DbServer &base = DbServer());

// The first line of a private pass file; a file whose first line is empty
// is refused as a missing one.
[[nodiscard]] bool readPassFile(const QString &file, QString *password, QString *error);

} // namespace dbserversettings
