#pragma once
// TD081DlgFrm: the billing conditions dialog "D081" of the billing window.
//
// The operator chooses a closing group with its billing day (cutoff
// billing) or, with closing group 0, a range of scheduled billing days with
// staff and slip tags (ad-hoc billing), the billing target, the cutoff state
// and, on the second page, customer classes, code and staff ranges, tags and
// the invoice form. OK (F12) runs the aggregation of the logic object it is
// given into a new work table under a progress window with Cancel, opens
// the list cursor on it and closes with OK; a run that finds nothing shows
// "1000N_NO_DATA", answers its conditions with NothingFound (the owner
// empties its list) and stays open; a failed or stopped run shows why and
// stays open. Esc cancels. The dialog knows nothing of its owner.

#include "daily/D080/D080proc.h"
#include "platform/screen/ZelFormCore.h"

#include <functional>
#include <memory>

class TCodeRefFields;
class TRefKen1;
class QComboBox;
class TSurfaceGenerator;

class TD081DlgFrm : public TZelFormCore
{
    Q_OBJECT

public:
    TD081DlgFrm(QWidget *owner, TD080Proc *proc);
    ~TD081DlgFrm() override;

    // The progress window of the run (without one, the wait window).
    using ProgressFactory = std::function<TD080Progress *(QWidget *)>;
    void SetProgressFactory(ProgressFactory f) { m_progressFactory = std::move(f); }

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

Q_SIGNALS:
    // A run found nothing for these conditions; the dialog stays open.
    void NothingFound(const StD080KnskJkn &k);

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

    TD080Proc *m_proc;
    ProgressFactory m_progressFactory;
    std::unique_ptr<TSurfaceGenerator> m_gen;
    StD080KnskJkn m_knsk;
    QString m_table;
    int m_rows = 0;
    bool m_shown = false;
    qint64 m_group = -1;
    // The code fields with their reference windows and ranges.
    std::unique_ptr<TCodeRefFields> m_codes;
};
