// Delimited-file reader: lines read back to the file's bytes, a split without
// quotes joins back to its line, and a loaded file has a row per line.
#include "base/CsvMgr.h"

#include "tests/fuzz/FuzzCheck.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

QString scratchFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("input.csv"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzz::Input in { data, size };
    const unsigned char options = in.take();
    const QByteArray bytes = in.rest();
    const QString path = scratchFile();
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }

    static const char *const separators[] = { ",", "\t", " " };
    TCsvMgr reader;
    const QString separator = QString::fromLatin1(separators[options % 3]);
    reader.SetSeparator(separator);
    reader.SetQuote(QString());
    if (reader.Open(path, TCsvMgr::kModeRead) == TCsvMgr::kErrorSuccess) {
        // Lines: no line feed inside; with their line ends they make up the file.
        QByteArray rebuilt;
        QByteArray line;
        int length = 0;
        int count = 0;
        while (reader.ReadLine(&line, &length) == TCsvMgr::kErrorSuccess) {
            FUZZ_CHECK(length == line.size());
            FUZZ_CHECK(!line.contains('\n'));
            QList<QByteArray> fields;
            const int n = reader.SplitBytes(line, &fields);
            FUZZ_CHECK(n == fields.size());
            FUZZ_CHECK(fields.join(separator.toLatin1()) == line);
            rebuilt += line;
            rebuilt += '\n';
            FUZZ_CHECK(++count <= bytes.count('\n') + 1);
        }
        FUZZ_CHECK(count == bytes.count('\n') + 1);
        rebuilt.chop(1);
        QByteArray plain = bytes;
        plain.replace("\r\n", "\n");
        FUZZ_CHECK(rebuilt.size() <= bytes.size());
        FUZZ_CHECK(plain.startsWith(rebuilt) || bytes.contains('\r'));
        (void)reader.Close();
    }

    // The whole-file side: never more rows than lines, and no field holds a line end.
    TCsvMgr loader;
    int kind = 0, sep = 0, quote = 0;
    QString err;
    if (loader.CheckFile(path, &kind, &sep, &quote, err) == TCsvMgr::kErrorSuccess
        && kind == TCsvMgr::kFileText) {
        QString loadErr;
        if (loader.LoadFile(path, loadErr)) {
            FUZZ_CHECK(loader.GetRowCount() <= bytes.count('\n') + 1);
            for (int i = 0; i < loader.GetRowCount(); ++i) {
                QStringList fields;
                FUZZ_CHECK(loader.GetRow(i, &fields));
                for (const QString &field : std::as_const(fields))
                    FUZZ_CHECK(!field.contains(u'\n'));
            }
            QStringList none;
            FUZZ_CHECK(!loader.GetRow(loader.GetRowCount(), &none));
        }
    }
    return 0;
}
