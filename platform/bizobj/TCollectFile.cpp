/*
 * Reads a comma-separated collection file row by row and judges each row. Open must succeed before
 * Next; Next skips blank lines and headings, splits and decodes a line and passes the fields to
 * ReadRow, which returns a row with its verdict. The row number is the reader's own state and
 * starts again at 1 after Open or Rewind. DepositDate then picks a date from a row that has been
 * read.
 */
#include "platform/bizobj/TCollectFile.h"

#include "base/Cp932.h"
#include "base/CsvMgr.h"
#include "base/StdFunc.h"

#include <climits>

namespace collect
{

namespace
{

// Characters from..to (from 1) of a trimmed field; what exists of them.
QString chars(const QString &field, int from, int to)
{
    // Both ends are included: characters 2 to 6 of "AB12345" are "B1234".
    return field.trimmed().mid(from - 1, to - from + 1);
}

// The whole field an optionally signed decimal integer of the 32-bit range.
bool strictAmount(const QString &text, long &value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))
        ++i;
    if (i == text.size())
        return false;
    // The digits are checked by hand because toLongLong would also accept surrounding blanks.
    for (qsizetype k = i; k < text.size(); ++k)
        if (text.at(k).unicode() < u'0' || text.at(k).unicode() > u'9')
            return false;
    bool ok = false;
    // Read in 64 bits so that a number just beyond the 32-bit range is seen and refused instead of
    // cut; value is left alone on failure.
    const long long v = text.toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    value = long(v);
    return true;
}

} // namespace

QString KindLabel(int kind)
{
    switch (kind) {
    case Sokuho:
        return QStringLiteral("【速報】");
    case Kakutei:
        return QStringLiteral("【確定】");
    case SokuhoTorikeshi:
        return QStringLiteral("【速報取消】");
    case Yubin:
        return QStringLiteral("【郵便振替】");
    case Teisei:
        return QStringLiteral("【振替訂正】");
    default:
        return QString();
    }
}

bool IsKnownKind(int kind)
{
    // A kind counts as known through its label, so one added without a label would make ReadRow
    // answer NotSubject.
    return !KindLabel(kind).isEmpty();
}

// Works on the undecoded bytes: one double-byte character anywhere in the first field marks a
// heading. A lead byte at the very end has no partner and does not count.
bool IsHeading(QByteArrayView field0)
{
    for (qsizetype i = 0; i + 1 < field0.size(); ++i) {
        const auto c = static_cast<unsigned char>(field0.at(i));
        if (cp932::isLeadByte(c)) {
            if (cp932::isTrailByte(static_cast<unsigned char>(field0.at(i + 1))))
                return true;
        }
    }
    return false;
}

StCollectRow ReadRow(int rowNo, const QStringList &fields, const QString &ownCompany)
{
    StCollectRow r;
    r.rowNo = rowNo;
    r.fields = fields;
    const qsizetype n = fields.size();
    // The number of fields alone decides the shape, and every index used below lies within 15
    // fields for shape A or 13 for shape B.
    if (n != 15 && n != 13)
        return r; // BadFormat
    const bool a = n == 15;
    r.shape = a ? ShapeA : ShapeB;
    // r keeps just the row number, fields and shape; out collects what is read from them.
    // Returning r later therefore drops the kind, codes and layout again.
    StCollectRow out = r;
    out.kind = TStdFunc::WtoL(fields.at(0));
    out.paymentNo = a ? fields.at(7) + fields.at(8) : fields.at(4) + fields.at(5);
    if (a) {
        out.companyCode = chars(fields.at(4), 2, 6);
        out.layout = chars(fields.at(3), 2, 6) == QLatin1String("59961") ? FurikomiKind::Postal
                                                                         : FurikomiKind::Conveni;
    } else {
        out.companyCode = chars(fields.at(3), 12, 16);
        out.layout = chars(fields.at(3), 6, 11) == QLatin1String("929023") ? FurikomiKind::Conveni
                                                                           : FurikomiKind::Postal;
    }
    (void)TFurikomiCode::Decode(out.layout, out.paymentNo, out.number); // a lenient cut either way
    long amount = 0;
    // The order of the checks decides the verdict when several apply: a bad amount comes before an
    // unknown kind, and that before another company's code. Rows refused here still carry their
    // kind, payment number and company code.
    if (!strictAmount(fields.at(a ? 9 : 7), amount)) {
        out.verdict = Verdict::BadAmount;
        return out;
    }
    if (!IsKnownKind(out.kind)) {
        out.verdict = Verdict::NotSubject;
        return out;
    }
    if (!a && !fields.at(3).trimmed().startsWith(QLatin1String("EAN")))
        return r; // BadFormat
    if (out.companyCode.trimmed() != ownCompany.trimmed()) {
        out.verdict = Verdict::OtherCompany;
        return out;
    }
    // Amount and dates are filled only for an accepted row; the refusing returns above leave them
    // as they were created.
    out.amount = amount;
    out.date1 = TStdFunc::WtoL(fields.at(1));
    out.date2 = TStdFunc::WtoL(fields.at(a ? 13 : 11));
    out.verdict = Verdict::Ok;
    return out;
}

int DepositDate(const StCollectRow &row, int dateMode, int fixedDate)
{
    switch (dateMode) {
    case 0:
        return fixedDate;
    case 1:
        return row.date1;
    default:
        // A Sokuho row may lack its second date, so the first one stands in; if both are 0 the
        // result is 0.
        if (row.kind == Sokuho && row.date2 == 0 && row.date1 != 0)
            return row.date1;
        return row.date2;
    }
}

TCollectFile::TCollectFile(QString ownCompany)
    : m_csv(std::make_unique<TCsvMgr>())
    , m_own(std::move(ownCompany))
{
    m_csv->SetSeparator(QStringLiteral(","));
    m_csv->SetQuote(QStringLiteral("\""));
}

TCollectFile::~TCollectFile()
{
    (void)m_csv->Close(); // nothing is written
}

int TCollectFile::Open(const QString &path)
{
    m_rowNo = 0;
    return m_csv->Open(path, TCsvMgr::kModeRead);
}

int TCollectFile::Rewind()
{
    m_rowNo = 0;
    return m_csv->OpenFile();
}

bool TCollectFile::Next(StCollectRow &row)
{
    QByteArray line;
    int length = 0;
    while (m_csv->ReadLine(&line, &length) == TCsvMgr::kErrorSuccess) {
        if (line.isEmpty())
            continue;
        // Without a quote every "," ends a field: the byte is never the
        // second byte of a double-byte character.
        QStringList fields;
        if (!line.contains('"')) {
            // Each field decoded where it lies in the line.
            const QByteArrayView bytes(line);
            // The first field is tested before any decoding, so a heading costs no field list.
            const qsizetype comma = bytes.indexOf(',');
            if (IsHeading(comma < 0 ? bytes : bytes.first(comma)))
                continue;
            fields.reserve(line.count(',') + 1);
            for (qsizetype from = 0;;) {
                // Empty fields are kept, since ReadRow goes by their number: "1,,3" gives three
                // fields, and a closing comma adds an empty last one.
                const qsizetype end = bytes.indexOf(',', from);
                fields.append(cp932::decode(bytes.sliced(from, (end < 0 ? bytes.size() : end) - from)));
                if (end < 0)
                    break;
                from = end + 1;
            }
        } else {
            QList<QByteArray> raw;
            // A line that cannot be split is passed over like a heading, without a row number.
            if (m_csv->SplitBytes(line, &raw) <= 0 || raw.isEmpty() || IsHeading(raw.at(0)))
                continue;
            fields.reserve(raw.size());
            for (const QByteArray &f : raw)
                fields.append(cp932::decode(f));
        }
        // Only lines handed out are numbered, so rowNo can be lower than the line's place in the
        // file.
        row = ReadRow(++m_rowNo, fields, m_own);
        return true;
    }
    return false;
}

// Counts non-empty lines from the current reading position, headings included, so the result can
// exceed the rows Next delivers. It then rewinds, which loses the caller's place; -1 means that
// reopening failed.
int TCollectFile::CountLines()
{
    int count = 0;
    QByteArray line;
    int length = 0;
    while (m_csv->ReadLine(&line, &length) == TCsvMgr::kErrorSuccess)
        if (!line.isEmpty())
            ++count;
    if (Rewind() != TCsvMgr::kErrorSuccess)
        return -1;
    return count;
}

} // namespace collect
