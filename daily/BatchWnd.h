#pragma once
// TBatchWnd: what the batch windows (billing, batch issue, shipping labels)
// share around their check-marked list (TBatchList): the keys and
// function-bar commands, the list's grid events and status texts, F2 / F3
// (mark all, clear all), closing, and the print run (TSlipPrintRun) whose
// end WM_END_OF_PRINT brings.
//
// A window gives its commands by key, its list, which marks F2 and F3 set,
// how its function bar is masked, what the end of a print run does and what
// it lets go when it closes.

#include "daily/PrintRun.h"
#include "platform/screen/ZelFormCore.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBatchListCore;
class TFunctionBar;
class TPrtHelper;
class TSurfaceGenerator;
class TTGrid;

class TBatchWnd : public TZelFormCore
{
    Q_OBJECT

public:
    ~TBatchWnd() override;

    // The automatic run (batch report printing): set right after construction.
    void SetAutoMode() { m_autoMode = 1; }

    void F2_Proc();
    void F3_Proc();
    void F12_Proc();
    void ESC_Proc();

    // Test seams: the state the operator sees.
    TTGrid *ListGrid() const { return m_grid; }
    TFunctionBar *Bar() const { return m_bar; }
    QString ListText(int row, int item) const;
    QString StatusText(int item) const;
    int RowCount() const;
    // The print helper of a running print job (null between runs).
    TPrtHelper *PrintHelper() const { return m_run.Helper(); }

    void TGrid_BmpDown(QObject *Sender, long Row, long N, long Col) override;
    void TGrid_VScroll(QObject *Sender, long OldTop, long NewTop) override;
    void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift) override;
    void Form_Close(QObject *Sender, TCloseAction &Action) override;
    void Dispatch(TMessage &Message) override;

protected:
    struct Command {
        int key;
        std::function<void()> run;
    };
    // helpTopic: what F1 opens; commands: the keys besides F1 and Esc (Space is
    // the list grid's: it turns the mark of its line).
    TBatchWnd(QWidget *owner, const QString &helpTopic);
    void SetCommands(QList<Command> commands) { m_commands = std::move(commands); }

    virtual TBatchListCore &List() const = 0;
    virtual void Mask() = 0;
    // Every record of the selection marked (on) or none.
    [[nodiscard]] virtual bool SetAllMarks(bool on, QString &error) = 0;
    // WM_END_OF_PRINT: lParam 1 after a print or PDF run, 2 after a preview;
    // the window ends its run (TPrintRun::End) with its own steps.
    virtual void EndOfPrintProc(long kind) = 0;
    // Closing: the print run and the list's cursor are let go.
    virtual void LetGo() = 0;

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void resizeEvent(QResizeEvent *event) override;

    // A footer of totals whose columns stand under list columns: pairs of
    // (footer column, list column), the footer's first pair leftmost. The
    // footer takes the list columns' widths and follows their place when
    // the window or a column is resized or the list scrolls.
    void TieFooter(TTGrid *footer, const QList<QPair<int, int>> &columns);

    void PutErrorMessage(const QString &codeOrText, const QStringList &params = {});
    // The frame grown to show the whole generated screen without scroll
    // bars, within the main window's area (or the screen).
    void FitFrame();
    void Focus();
    // After a dialog of the window closed: the window is the active one again
    // (its frame in the main window too) and its list has the keyboard.
    void TakeKeyboard();

    std::unique_ptr<TSurfaceGenerator> m_gen;
    TFunctionBar *m_bar = nullptr;
    TTGrid *m_grid = nullptr;
    QHash<int, int> m_col; // list item -> column
    int m_autoMode = 0;
    bool m_shown = false;

    // The print run: its helper, pipe and output; a page that could not be
    // filled stops it; the automatic run's end is sent at once.
    TSlipPrintRun m_run;

private:
    bool dispatchKey(int key);
    void alignFooter();

    QString m_helpTopic;
    QList<Command> m_commands;
    QPointer<TTGrid> m_tiedFooter;
    QPointer<TTGrid> m_tiedList;
    QList<QPair<int, int>> m_tiedColumns;
};
