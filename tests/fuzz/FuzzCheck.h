#pragma once
// Invariant checks of the fuzz targets: a broken one aborts, and libFuzzer
// keeps the input that broke it.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz
{

// Takes bytes off the front of the input (a small header that picks options).
struct Input {
    const unsigned char *data;
    size_t size;

    unsigned char take(unsigned char fallback = 0)
    {
        if (size == 0)
            return fallback;
        --size;
        return *data++;
    }
    QByteArray rest() const { return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)); }
};

} // namespace fuzz
