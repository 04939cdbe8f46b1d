#pragma once
// Windows colour numbers (0x00BBGGRR, as the window code passes them: 255 is
// red) and Qt colours.

#include <QColor>

inline QColor FromTColor(quint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline quint32 ToTColor(const QColor &c)
{
    return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8)
        | (static_cast<quint32>(c.blue()) << 16);
}
