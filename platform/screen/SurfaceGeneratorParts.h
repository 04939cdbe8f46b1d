#pragma once
// What the screen generator keeps of each control and grid it built (its
// own files only).

#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QPointer>
#include <QString>
#include <QWidget>

struct TSurfaceGenerator::Entry {
    long area = 0;
    long kind = 0;
    long item = 0;
    long index = 0;
    QString cls;
    QPointer<QWidget> widget;
    QPointer<TTGrid> grid; // grid items: the grid and the column
    long column = -1;
    TScreenList list;
    bool skip = false;
    bool visible = true;
    int tabItem = 0;
    int tabPage = -1;
    bool hasColor = false, hasBkColor = false; // the definition's colours
    quint32 color = 0, bkColor = 0;
};

struct TSurfaceGenerator::GridInfo {
    QPointer<TTGrid> grid;
    TScreenGridDef def;
};
