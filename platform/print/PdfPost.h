#pragma once
// Work on the PDF that the engine wrote: a password, and a split into one
// file per page range (qpdf). Every output is written beside its target and
// renamed into place, so a failure leaves no half-written file.

#include <QList>
#include <QString>

namespace pdfpost
{

struct Range {
    QString file;
    int first = 0; // 1-based, inclusive
    int last = 0;
};

// Copies src to dest, encrypted (AES-256) with the password when one is given.
bool Finish(const QString &src, const QString &dest, const QString &password, QString &error);
// One file per range; ranges outside the document are refused before anything is written.
bool Split(const QString &src, const QList<Range> &ranges, const QString &password, QString &error);
// Pages of a PDF (0 when it cannot be read); for tests and checks.
int PageCount(const QString &file, const QString &password = QString());

} // namespace pdfpost
