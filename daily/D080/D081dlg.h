#pragma once
// TD081DlgFrm: the billing conditions dialog "D081" of the billing window.
//
// The operator chooses a closing group with its billing day (cutoff
// billing) or, with closing group 0, a range of scheduled billing days with
// staff and slip tags (ad-hoc billing), the billing target, the cutoff state
// and, on the second page, customer classes, code and staff ranges, tags and
// the invoice form. OK (F12) runs the aggregation of the window's logic
// object into a new work table under a progress window with Cancel, opens
// the list cursor on it and closes with OK; a run that finds nothing shows
// "1000N_NO_DATA", empties the window's list and stays open; a failed or
// stopped run shows why and stays open. Esc cancels.

#include "daily/D080/D080proc.h"
#include "platform/screen/ZelFormCore.h"

#include <memory>

class TCodeRefFields;
class TD080WndFrm;
class TRefKen1;
class QComboBox;
class TSurfaceGenerator;

class TD081DlgFrm : public TZelFormCore
{
    Q_OBJECT

public:
    explicit TD081DlgFrm(TD080WndFrm *owner);
    ~TD081DlgFrm() override;

    void SetKnskJkn(const StD080KnskJkn &k) { m_knsk = k; }
    void GetKnskJkn(StD080KnskJkn &k, QString &table, int &rows) const
    {
        k = m_knsk;
        table = m_table;
        rows = m_rows;
    }

    void F12_Proc();
    void ESC_Proc();
    void F1_Proc();

    // Test seam: the generated screen.
    TSurfaceGenerator *Generator() const { return m_gen.get(); }

    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;

    // The reference window while one is open (tests).
    TRefKen1 *RefWindow() const;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void SetFormSize();
    QComboBox *emptyList(long area, long item) const;
    using ListReader = bool (TD080Proc::*)(QStringList &, QStringList &, QString &);
    void fillList(long area, long item, ListReader read, bool withAny);
    void InitShmGrpList();
    void InitReportList();
    void LoadKnskJkn();
    void MakeKnskJkn();
    void SetInputEnabled();
    void SetDefaultSkyDay();
    bool OutSearchLog(QString &error);
    long itemOf(QObject *sender, long *area = nullptr, long *index = nullptr) const;
    QString text(long area, long item, long index) const;
    qint64 value(long area, long item) const;
    void PutErrorMessage(const QString &codeOrText);

    TD080WndFrm *m_wnd;
    TD080Proc *m_proc;
    std::unique_ptr<TSurfaceGenerator> m_gen;
    StD080KnskJkn m_knsk;
    QString m_table;
    int m_rows = 0;
    bool m_shown = false;
    qint64 m_group = -1;
    // The code fields with their reference windows and ranges.
    std::unique_ptr<TCodeRefFields> m_codes;
};
