#pragma once
// TBackGround: the background of the main window's MDI area, from the user's
// environment settings: mode 1 white, 2 the area's own, 3 the user's picture
// (save slot 6, else the setting BackGroundBmp), 4 the picture of the month
// (bmp/BackGrNN.bmp of the program folder); tiled from the top-left corner
// or centred on the button-face colour. A picture that is missing makes
// modes 3 and 4 behave as mode 2. The main window makes a new one whenever
// the settings change, so the new mode shows at once.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QMdiArea;
class QPainter;
class QRect;

class TBackGround : public QObject
{
    Q_OBJECT

public:
    // Reads the settings, loads the picture and paints the area from now on.
    // month: 1 to 12, 0 for the current month.
    explicit TBackGround(QMdiArea *area, int month = 0);
    ~TBackGround() override;

    int Mode() const { return m_mode; }
    bool Tiled() const { return m_tile == 1; }
    const QPixmap &Picture() const { return m_picture; }
    QString PictureFile() const { return m_file; }

    // The picture file of a mode (programFolder and userFolder end in '/').
    static QString PictureFileOf(int mode, int month, const QString &programFolder);

    // Paints the background into rect; false when the area's own background is to be used.
    bool Paint(QPainter &painter, const QRect &rect) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMdiArea *m_area;
    QPointer<QWidget> m_viewport;
    int m_mode = 1;
    int m_tile = 1;
    QString m_file;
    QPixmap m_picture;
};
