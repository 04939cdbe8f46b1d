#pragma once
// TInitForm: the splash window shown while the program logs in: 380 × 250,
// centred, without frame. Its picture is bmp/Splash.bmp of the install
// folder, or in the LAN edition bmp/Splash_s.bmp on the server machine
// (PackageType "Server" or not set) and bmp/Splash_c.bmp on the others; a
// missing file leaves the built-in picture (the package name and the
// program's icon). Its icon is bmp/DefIcon.ico when that loads.

#include "framework/ZelForm.h"

class QLabel;

class TInitForm : public TZelForm
{
    Q_OBJECT

public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 250;

    explicit TInitForm(const QString &packageName, QWidget *owner = nullptr);

    // The picture file of the edition, relative to the install folder.
    // lanMarker: name-table index 20; packageType: the PackageType setting,
    // null when it cannot be read.
    static QString PictureFile(const QString &lanMarker, const QString &packageType);

    // The shown picture (the built-in one when no file was found).
    const QLabel *Picture() const { return m_picture; }
    bool PictureFromFile() const { return m_fromFile; }

private:
    void Form_Create(const QString &packageName);

    QLabel *m_picture = nullptr;
    bool m_fromFile = false;
};
