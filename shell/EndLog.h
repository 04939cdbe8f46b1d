#pragma once
// The company list that every exit leaves in END.LOG in the user folder, for
// a program outside this system: one header line of 22 titles, then one line
// per company (iKshKnrCd <> 0, ascending) with the 22 KshKnr values as the
// row server renders them, each followed by ",". CP932, CR LF, no quoting.
// The file is written from scratch at each exit; a failure shows nothing and
// leaves the file as far as it got.

#include <QString>

class QIODevice;

namespace endlog
{

// The header line, CR LF included.
QByteArray HeaderLine();
// A data line of the 22 values, CR LF included.
QByteArray DataLine(const QStringList &values);

// Writes the header and the rows of manageDb..KshKnr to out. 1 when the
// rows were written, 0 when the header could not be written.
int WriteCompanyList(const QString &manageDb, QIODevice *out);

} // namespace endlog

// 1 when END.LOG was written; 0 when ManageDb cannot be read or the file not
// made. The exit ignores the result.
int WriteCompanyList();
