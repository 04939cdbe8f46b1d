#pragma once
// TL113DlgFrm: the print check ("まとめて印刷－印刷チェック"): the rows the
// check found a problem with, each a warning or an error. F12 runs the
// scene anyway and shows the result (6), F5 goes back (7), Esc cancels
// after a question (2).
// TL114DlgFrm: the print result ("まとめて印刷-印刷結果"): every row with the
// printer it went to and whether it printed (○, ×, or 対象なし for a report
// that found nothing to print). F12 and Esc end (2).

#include "tools/L110/L110base.h"

class QTableWidget;
class TL110Proc;

class TL113DlgFrm : public TL110BaseDlg
{
    Q_OBJECT

public:
    TL113DlgFrm(QWidget *owner, TL110Proc *proc, QWidget *formToHide);
    ~TL113DlgFrm() override;

    void Esc_Proc();
    void F12_Proc();
    QTableWidget *Grid() const { return m_grid; }

private:
    TL110Proc *m_proc;
    QTableWidget *m_grid = nullptr;
};

class TL114DlgFrm : public TL110BaseDlg
{
    Q_OBJECT

public:
    TL114DlgFrm(QWidget *owner, const TL110Proc &proc, QWidget *formToHide);
    ~TL114DlgFrm() override;

    QTableWidget *Grid() const { return m_grid; }
    // The result column's text of a row's printed state.
    static QString PrintResultText(int printed);

private:
    QTableWidget *m_grid = nullptr;
};

// A grid of the batch printing dialogs: headers and widths in pixels, cells
// not editable, in the fixed-pitch font, silver cells with black text.
QTableWidget *NewL110Grid(QWidget *parent, const QStringList &headers, const QList<int> &widths);
void SetL110GridRow(QTableWidget *grid, int row, const QStringList &cells);
