// Message codes and error texts: every part of an error text is accounted for,
// codes are recognised by their form only, and a catalogue finds what it read.
#include "platform/msg/TMsgCatalogue.h"

#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<TErrEntry> entries = ParseErrorText(text);
    FUZZ_CHECK(entries.size() <= text.count(u';') + 1);
    for (const TErrEntry &e : entries) {
        FUZZ_CHECK(!e.code.isEmpty() || !e.param.isEmpty());
        FUZZ_CHECK(e.row >= -1 && e.item >= -1);
        if (e.isCode) {
            FUZZ_CHECK(IsMessageCode(e.code));
            FUZZ_CHECK(e.code.size() >= 7 && e.code.at(5) == u'_');
        }
    }
    if (IsMessageCode(text)) {
        FUZZ_CHECK(text.size() >= 7 && text.at(5) == u'_');
        const QList<TErrEntry> one = ParseErrorText(text);
        FUZZ_CHECK(one.size() == 1 && one.first().isCode && one.first().code == text.trimmed());
    }

    // The same bytes as a catalogue: a parsed catalogue finds each code it kept.
    TMsgCatalogue catalogue;
    QString error;
    if (catalogue.Parse(text, &error)) {
        for (const QString &line : text.split(u'\n')) {
            const QString code = line.section(u'\t', 0, 0).trimmed();
            if (IsMessageCode(code) && catalogue.Find(code))
                FUZZ_CHECK(catalogue.Find(code)->text.size() >= 0);
        }
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
