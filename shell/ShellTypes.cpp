#include "shell/ShellTypes.h"

#include "base/Cp932.h"

namespace shellcode
{

bool IsWellFormedCode(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || cp932::byteLength(c) > kMaxCodeBytes)
        return false;
    for (const QChar ch : c) {
        const char16_t u = ch.unicode();
        const bool ok
            = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

QString ShownCode(const QString &code)
{
    QString c = cp932::cut(code.trimmed(), kMaxCodeBytes);
    for (QChar &ch : c) {
        if (ch.category() == QChar::Other_Control || ch == QChar::ReplacementCharacter)
            ch = u'?';
    }
    return c;
}

} // namespace shellcode
