#pragma once
// TTitleBarEx: the title bar across the top of a generated screen. The flag
// is the user's title-bar setting: 0 a plain bar, any other value a bar in
// the background colour set for the screen.

#include <QLabel>

class TTitleBarEx : public QLabel
{
    Q_OBJECT

public:
    explicit TTitleBarEx(QWidget *parent = nullptr);

    void SetTitleFlg(long flag);
    long TitleFlg() const { return m_flag; }
    void SetTitleBkColor(quint32 colour);
    quint32 TitleBkColor() const { return m_colour; }
    void SetTitleText(const QString &text);

private:
    void refresh();

    long m_flag = 0;
    quint32 m_colour = 0x00804000; // dark blue
};
