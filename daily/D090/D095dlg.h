#pragma once
// TD095DlgFrm: the preview of a deposit data import (screen "D095", layout
// 0 for the 15-field files, 1 for the 13-field ones): one grid row per data
// row with its mark and the texts of TD090Torikomi::PreviewTexts. A row
// that cannot be imported starts unmarked, its mark disabled. Dates, times
// and amounts show in their display forms (era dates when the company
// shows dates so).
//
// The grid offers every row of the file, and holds texts only for the rows
// on view: a scroll or a new size writes the rows that came into view from
// the import's preview rows and releases the ones that left it.
//
// A cell narrower than its text shows the whole text as a hint under the
// mouse for a second.
//
// F5 marks every row that can be imported, F6 clears every mark; F12
// starts: the marks go to the import's rows and the dialog closes with OK,
// or "D090E_EMPTY_CHECKDATA" when no row is marked; Esc cancels.

#include "daily/ScreenDlg.h"

class TD090Torikomi;
class TTGrid;

class TD095DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD095DlgFrm(QWidget *owner, TD090Torikomi *tori, int lines, int shape);
    ~TD095DlgFrm() override;

    void Ok() override; // start
    void Cancel() override;
    void Help() override;
    void Ctrl_Click(QObject *Sender) override;
    void TGrid_BmpDown(QObject *Sender, long Row, long N, long Col) override;

    TTGrid *Grid() const { return m_grid; }
    int Lines() const { return m_lines; }
    int Shape() const { return m_shape; }
    // The mark column of the grid (-1 without a grid).
    int MarkColumn() const { return m_markCol; }
    void CheckAll(bool on);

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    void TGrid_VScroll(QObject *Sender, long OldTop, long NewTop) override;

private:
    void fill();
    // The rows on view written, those written before and out of view released.
    void showRows();
    void writeRow(int row);

    TD090Torikomi *m_tori;
    int m_lines;
    int m_shape;
    TTGrid *m_grid = nullptr;
    int m_markCol = -1;
    int m_shownFrom = 0, m_shownTo = 0; // the rows the grid holds texts for
};
