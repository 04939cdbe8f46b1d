// CP932 codec: decoding and encoding agree, byte counts and cuts hold.
#include "base/Cp932.h"

#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzz::Input in { data, size };
    const qsizetype limit = in.take();
    const QByteArray bytes = in.rest();

    // Bytes to text and back: a clean decode encodes to bytes that decode the same.
    bool ok = true;
    const QString text = cp932::decode(bytes, &ok);
    if (ok) {
        bool back = true;
        const QByteArray again = cp932::encode(text, &back);
        FUZZ_CHECK(back);
        FUZZ_CHECK(cp932::decode(again) == text);
        FUZZ_CHECK(cp932::byteLength(text) == again.size());
    }

    // Any text (the input read as UTF-8): the byte count is the encoded size.
    const QString utf = QString::fromUtf8(bytes);
    const QByteArray encoded = cp932::encode(utf);
    FUZZ_CHECK(cp932::byteLength(utf) == encoded.size());

    // Cuts: never longer than asked, a start of the whole, never half a character.
    const QByteArray cutBytes = cp932::cutBytes(bytes, limit);
    FUZZ_CHECK(cutBytes.size() <= limit);
    FUZZ_CHECK(bytes.startsWith(cutBytes));
    if (ok && cutBytes.size() < bytes.size()) {
        bool cutOk = true;
        (void)cp932::decode(cutBytes, &cutOk);
        FUZZ_CHECK(cutOk);
    }
    const QString cut = cp932::cut(utf, limit);
    FUZZ_CHECK(utf.startsWith(cut));
    FUZZ_CHECK(cp932::byteLength(cut) <= limit);
    if (cut.size() < utf.size())
        FUZZ_CHECK(cp932::byteLength(utf.left(cut.size() + 1)) > limit || utf.at(cut.size()).isLowSurrogate());
    return 0;
}
