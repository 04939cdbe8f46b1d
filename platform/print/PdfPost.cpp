#include "platform/print/PdfPost.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// Our code holds qpdf objects in std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace pdfpost
{
namespace
{

QString tempBeside(const QString &dest)
{
    return dest + QStringLiteral(".part%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

void writeTo(QPDF &pdf, const QString &file, const QString &password)
{
    // QPDFWriter keeps the name and passwords as pointers until write().
    const QByteArray name = QFile::encodeName(file);
    const QByteArray user = password.toUtf8();
    // The owner password is random: nobody can lift the restrictions.
    const QByteArray owner = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    QPDFWriter w(pdf, name.constData());
    w.setStaticID(false);
    if (!password.isEmpty()) {
        w.setR6EncryptionParameters(
            user.constData(), owner.constData(), true, true, true, true, true, true, qpdf_r3p_full, true);
    }
    w.write();
}

bool moveInto(const QString &tmp, const QString &dest, QString &error)
{
    QFile::remove(dest);
    if (!QFile::rename(tmp, dest)) {
        QFile::remove(tmp);
        error = QStringLiteral("cannot write %1").arg(QFileInfo(dest).fileName());
        return false;
    }
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

bool Finish(const QString &src, const QString &dest, const QString &password, QString &error)
{
    const QString tmp = tempBeside(dest);
    if (password.isEmpty()) {
        // Nothing to add: the file goes in as written.
        if (!QFile::copy(src, tmp)) {
            QFile::remove(tmp);
            error = QStringLiteral("cannot write %1").arg(QFileInfo(dest).fileName());
            return false;
        }
        return moveInto(tmp, dest, error);
    }
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(src).constData());
        writeTo(pdf, tmp, password);
    } catch (const std::exception &e) {
        QFile::remove(tmp);
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return moveInto(tmp, dest, error);
}

bool Split(const QString &src, const QList<Range> &ranges, const QString &password, QString &error)
{
    try {
        QPDF in;
        in.processFile(QFile::encodeName(src).constData());
        const auto pages = QPDFPageDocumentHelper(in).getAllPages();
        for (const Range &r : ranges) {
            if (r.file.isEmpty() || r.first < 1 || r.last < r.first || r.last > int(pages.size())) {
                error = QStringLiteral("page range %1-%2 outside the document").arg(r.first).arg(r.last);
                return false;
            }
        }
        for (const Range &r : ranges) {
            QPDF out;
            out.emptyPDF();
            QPDFPageDocumentHelper helper(out);
            for (int i = r.first; i <= r.last; ++i)
                helper.addPage(pages.at(size_t(i - 1)), false);
            const QString tmp = tempBeside(r.file);
            try {
                writeTo(out, tmp, password);
            } catch (...) {
                QFile::remove(tmp);
                throw;
            }
            if (!moveInto(tmp, r.file, error))
                return false;
        }
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

int PageCount(const QString &file, const QString &password)
{
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData(), password.isEmpty() ? nullptr : password.toUtf8().constData());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (...) {
        return 0;
    }
}

} // namespace pdfpost
