// Volume header of a conversion source: accepted only with its signature and
// full length, names decoded from their fields up to the first zero byte.
#include "tools/L010/L010vol.h"

#include "base/Cp932.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    l010::CnvVolumeHeader h;
    QString error;
    if (!l010::parseVolumeHeader(bytes, &h, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(bytes.size() >= l010::kVolumeHeaderSize);
    FUZZ_CHECK(bytes.startsWith("QSCF"));
    FUZZ_CHECK(h.productType >= 0 && h.productType <= 2);
    // A name is its field's bytes before the first zero, decoded. (Not the
    // same bytes encoded back: CP932 writes the NEC-selected IBM characters,
    // rows ED and EE, as their IBM twins of rows FA to FC.)
    const QByteArray field1 = bytes.mid(32, 31);
    FUZZ_CHECK(h.companyName1
        == cp932::decode(field1.left(field1.indexOf('\0') < 0 ? 31 : field1.indexOf('\0'))));
    FUZZ_CHECK(cp932::byteLength(h.companyName2) <= 205);
    return 0;
}
