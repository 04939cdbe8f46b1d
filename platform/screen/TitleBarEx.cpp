/*
 * Colours the title label from two stored values, the flag and the colour. Their setters only
 * store and call refresh, which derives the palette from both, so they may be called in either
 * order.
 */
#include "platform/screen/TitleBarEx.h"

#include "platform/screen/ScreenColor.h"

TTitleBarEx::TTitleBarEx(QWidget *parent)
    : QLabel(parent)
{
    setObjectName("TTitleBarEx");
    setFocusPolicy(Qt::NoFocus);
    setMargin(4);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    refresh();
}

void TTitleBarEx::SetTitleFlg(long flag)
{
    m_flag = flag;
    refresh();
}

void TTitleBarEx::SetTitleBkColor(quint32 colour)
{
    m_colour = colour;
    refresh();
}

void TTitleBarEx::SetTitleText(const QString &text)
{
    setText(text);
}

void TTitleBarEx::refresh()
{
    QPalette pal = palette();
    if (m_flag != 0) {
        const QColor back = FromTColor(m_colour);
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::WindowText, back.lightness() < 128 ? Qt::white : Qt::black);
        setAutoFillBackground(true);
    } else {
        // A default palette drops the colours set earlier; m_colour is kept for the next non-zero
        // flag.
        pal = QPalette();
        setAutoFillBackground(false);
    }
    setPalette(pal);
}
