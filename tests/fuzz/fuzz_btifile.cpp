// Record-file reader of the data conversion: a file it opens holds exactly
// its counted records, every record read has the record size, and the field
// reads stay inside the record.
#include "tools/L010/L010bti.h"

#include "tests/fuzz/FuzzCheck.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static QTemporaryDir dir;
    fuzz::Input in { data, size };
    const int recordSize = 1 + in.take(47);
    const QByteArray bytes = in.rest();
    {
        QFile f(dir.filePath(QStringLiteral("FUZZ.BTI")));
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }
    // The file's own first four bytes as the expected tag, so that the records get read.
    const QString tag = QString::fromLatin1(bytes.left(4));
    l010::BtiFile file;
    QString error;
    if (!file.open(dir.path(), QStringLiteral("fuzz.bti"), tag, recordSize, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(file.count() >= 0);
    FUZZ_CHECK(bytes.size() == l010::kBtiHeaderSize + qint64(file.count()) * recordSize);
    l010::BtiRecord rec;
    qint32 n = 0;
    while (file.next(&rec, &error)) {
        FUZZ_CHECK(rec.size() == recordSize);
        FUZZ_CHECK(rec.bytes() == bytes.mid(l010::kBtiHeaderSize + qint64(n) * recordSize, recordSize));
        QString text;
        (void)rec.text(0, recordSize, &text);
        if (recordSize >= 8)
            (void)rec.f64(recordSize - 8);
        ++n;
    }
    FUZZ_CHECK(error.isEmpty());
    FUZZ_CHECK(n == file.count());
    return 0;
}
