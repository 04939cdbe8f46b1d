/*
 * Keeps one argument block per process and converts its fixed byte fields to and from QString. A
 * sender fills a StARGINFO through the setters and stores it with SetArgInfo; the receiver copies
 * it out with GetArgInfo. Storing, copying and resetting hold the same mutex, so no copy mixes two
 * blocks. Reading does not clear the block.
 */
#include "platform/managers/TArgMgr.h"

#include "base/Cp932.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace
{

QMutex blockMutex;

StARGINFO &stored()
{
    static StARGINFO block;
    return block;
}

// The text cut to the field, a zero byte always left at its end.
void putText(char *field, size_t fieldSize, const QString &text)
{
    // Clearing the whole field removes the tail of a longer earlier text and supplies the
    // terminator.
    std::memset(field, 0, fieldSize);
    const QByteArray bytes = cp932::cutBytes(cp932::encode(text), qsizetype(fieldSize) - 1);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

QString getText(const char *field, size_t fieldSize)
{
    // The bounded length keeps the read inside a field that was filled directly without a zero.
    const size_t n = strnlen(field, fieldSize);
    return cp932::decode(QByteArray(field, qsizetype(n)));
}

} // namespace

StARGINFO::StARGINFO()
{
    std::memset(cSyoriCd, 0, sizeof(cSyoriCd));
    std::memset(cKey, 0, sizeof(cKey));
}

void StARGINFO::SetCode(const QString &code)
{
    putText(cSyoriCd, sizeof(cSyoriCd), code);
}

QString StARGINFO::Code() const
{
    return getText(cSyoriCd, sizeof(cSyoriCd));
}

void StARGINFO::SetKey(int index, const QString &text)
{
    if (index < 0 || index >= 10)
        return;
    putText(cKey[index], sizeof(cKey[index]), text);
}

QString StARGINFO::Key(int index) const
{
    if (index < 0 || index >= 10)
        return QString();
    return getText(cKey[index], sizeof(cKey[index]));
}

bool TArgMgr::SetArgInfo(const StARGINFO &info)
{
    QMutexLocker lock(&blockMutex);
    std::memcpy(&stored(), &info, sizeof(StARGINFO));
    return true;
}

int TArgMgr::GetArgInfo(StARGINFO &info) const
{
    QMutexLocker lock(&blockMutex);
    std::memcpy(&info, &stored(), sizeof(StARGINFO));
    return 1;
}

void TArgMgr::Reset()
{
    QMutexLocker lock(&blockMutex);
    stored() = StARGINFO();
}
