// Deposit files of the collection services: every data row gets one
// verdict, rows are numbered 1, 2, 3 ..., and only a row judged Ok carries
// values that registration would use.
#include "platform/bizobj/TCollectFile.h"

#include "tests/fuzz/FuzzCheck.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

// Writes the fuzzer's bytes to a file, reads it back through TCollectFile and aborts when a row
// breaks the rules. The same scratch file is overwritten for each input, in a directory that lives
// as long as the process. An input that Open() refuses ends the run without counting as a failure.
QString collectScratch()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("paid.csv"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzz::Input in { data, size };
    const QByteArray bytes = in.rest();
    const QString path = collectScratch();
    {
        // The inner block closes the file, so its bytes are written out before the reader opens
        // it.
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }
    const QString own = QStringLiteral("12345");
    collect::TCollectFile file(own);
    if (file.Open(path) != 0)
        return 0;
    const int lines = file.CountLines();
    // The last line may lack a line feed, hence the extra one.
    FUZZ_CHECK(lines >= 0 && lines <= bytes.count('\n') + 1);
    collect::StCollectRow row;
    int n = 0;
    while (file.Next(row)) {
        FUZZ_CHECK(row.rowNo == ++n);
        FUZZ_CHECK(n <= lines);
        const qsizetype count = row.fields.size();
        switch (row.verdict) {
        case collect::Verdict::Ok:
            FUZZ_CHECK(count == 15 || count == 13);
            FUZZ_CHECK(collect::IsKnownKind(row.kind));
            FUZZ_CHECK(row.companyCode.trimmed() == own);
            FUZZ_CHECK(row.shape == (count == 15 ? collect::ShapeA : collect::ShapeB));
            break;
        case collect::Verdict::BadFormat:
            FUZZ_CHECK(row.kind == 0 && row.paymentNo.isEmpty());
            // A badly formed row must also have zero amount and dates.
            [[fallthrough]];
        default:
            FUZZ_CHECK(row.amount == 0 && row.date1 == 0 && row.date2 == 0);
            break;
        }
    }
    return 0;
}
