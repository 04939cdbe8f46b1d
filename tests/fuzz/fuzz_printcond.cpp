// Saved print-condition blob: a blob is read whole or refused with a reason;
// what is read writes back to a blob that reads to the same items; the sales
// record unpacks only from a readable blob, keeps every text within its byte
// limit, and packs to a blob that unpacks to the same record.
#include "base/Cp932.h"
#include "daily/D040/D040prnjkn.h"
#include "platform/managers/PrintJknBlob.h"

#include "tests/fuzz/FuzzCheck.h"

namespace
{

bool sameItems(const QList<prtjkn::Item> &a, const QList<prtjkn::Item> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].type != b[i].type)
            return false;
        if (a[i].type == prtjkn::kInt ? a[i].value != b[i].value : a[i].text != b[i].text)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray blob(reinterpret_cast<const char *>(data), qsizetype(size));

    QString error;
    const auto items = prtjkn::Read(blob, error);
    FUZZ_CHECK(items.has_value() == error.isEmpty());
    if (items) {
        prtjkn::Writer w;
        for (const prtjkn::Item &it : *items) {
            FUZZ_CHECK(it.type == prtjkn::kInt || it.type == prtjkn::kText);
            FUZZ_CHECK(!it.key.contains('\0') && !it.text.contains('\0'));
            const QString key = cp932::decode(it.key);
            if (it.type == prtjkn::kInt)
                w.addInt(key, it.value);
            else
                w.addText(key, cp932::decode(it.text));
        }
        QString again;
        const auto back = prtjkn::Read(w.finish(), again);
        // Keys and texts that survive the CP932 round trip read back the same.
        if (back && cp932::encode(cp932::decode(blob)) == blob)
            FUZZ_CHECK(sameItems(*items, *back));
    }

    StD040PrntJkn rec;
    const StD040PrntJkn untouched = rec;
    int32_t formNo = 0;
    QString unpackError;
    const bool ok = d040jkn::Unpack(blob, rec, formNo, unpackError);
    FUZZ_CHECK(ok == unpackError.isEmpty());
    if (!ok) {
        FUZZ_CHECK(rec == untouched);
        return 0;
    }
    FUZZ_CHECK(items.has_value());
    const auto within = [](const QString &text, int limit) { return cp932::byteLength(text) <= limit; };
    FUZZ_CHECK(within(rec.jknNm, d040jkn::TextLimit(QStringLiteral("条件名称"))));
    FUZZ_CHECK(within(rec.ninniTky, d040jkn::TextLimit(QStringLiteral("任意摘要"))));
    FUZZ_CHECK(within(rec.jshNm1, d040jkn::TextLimit(QStringLiteral("自社名称1"))));
    FUZZ_CHECK(within(rec.kanyushaNm2Sel, d040jkn::TextLimit(QStringLiteral("加入者名称2(選択)"))));
    FUZZ_CHECK(within(rec.dataId, d040jkn::TextLimit(QStringLiteral("データID"))));
    for (const QString &line : rec.tsushin)
        FUZZ_CHECK(within(line, d040jkn::TextLimit(QStringLiteral("通信欄1"))));

    StD040PrntJkn again;
    int32_t formAgain = 0;
    QString e2;
    FUZZ_CHECK(d040jkn::Unpack(d040jkn::Pack(rec, formNo), again, formAgain, e2));
    FUZZ_CHECK(formAgain == formNo);
    FUZZ_CHECK(again == rec);
    return 0;
}
