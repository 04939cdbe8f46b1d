#pragma once
// TOPLogViewDlg: the operation log viewer. Shows the company's log rows of a
// period, newest first, at most TOPLogFilter::kDefaultLimit of them (a note
// says when older rows of the period were left out). Read-only; the rows
// come from TOPLogger::ReadLog. The period starts as the month of today.

#include <QDialog>

#include <functional>

struct TOPLogEntry;

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class TOPLogViewDlg : public QDialog
{
    Q_OBJECT

public:
    // today: yyyymmdd, 0 for the business date of the clock.
    explicit TOPLogViewDlg(QWidget *parent = nullptr, int today = 0);
    ~TOPLogViewDlg() override;

    // Reads the rows of the period shown in the date fields.
    void Reload();

    // The function's name ("プログラム" for the program's own start and end)
    // and what was done, as the rows show them.
    static QString FunctionText(const TOPLogEntry &e);
    static QString ContentText(const TOPLogEntry &e);

    // Restores (restore true, at the first show) or stores (when closed) the
    // viewer's placement; set by whoever opens it.
    void SetPlacement(std::function<void(QWidget *, bool restore)> placement)
    {
        m_placement = std::move(placement);
    }

    void done(int result) override;

    QDateEdit *FromEdit() const { return m_from; }
    QDateEdit *ToEdit() const { return m_to; }
    QTableWidget *Table() const { return m_table; }
    QLabel *Note() const { return m_note; }

protected:
    void showEvent(QShowEvent *event) override;
    // F1 opens the viewer's help; Enter in a date field shows that period.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void(QWidget *, bool)> m_placement;
    bool m_placed = false;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_show = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_note = nullptr;
};
