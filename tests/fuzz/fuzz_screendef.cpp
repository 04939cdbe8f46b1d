// Screen-definition loader: a refusal names its reason and keeps nothing; an
// accepted definition reads the same twice and keeps its function keys whole.
#include "platform/screen/ScreenDef.h"

#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    TScreenDef def;
    def.caption = QStringLiteral("before");
    QString error;
    const bool ok = ParseScreenDef(json, def, error);
    if (!ok) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(def.caption == QStringLiteral("before"));
        return 0;
    }
    FUZZ_CHECK(error.isEmpty());
    FUZZ_CHECK(!def.hasFunctionBar || def.functionKeys.size() == 24);
    TScreenDef again;
    QString againError;
    FUZZ_CHECK(ParseScreenDef(json, again, againError));
    FUZZ_CHECK(again.caption == def.caption);
    FUZZ_CHECK(again.titleText == def.titleText);
    FUZZ_CHECK(again.functionKeys == def.functionKeys);
    FUZZ_CHECK(again.layouts.size() == def.layouts.size());
    return 0;
}
