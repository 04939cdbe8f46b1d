#pragma once
// TYC10DlgFrm: linked output (連携出力).
//
// SetParameters gives a hand-over code ("D070-1" sales slips, "D070-2"
// customers), the internal numbers of the records and their count. The
// dialog lists the records' addressees (yc10::read) with their kind and
// count, and offers a file name in the user's work folder. F12 出力 writes
// the address file (yc10::csv), after asking before it replaces a file,
// says how many rows it wrote and closes with 1; F5 参照 chooses the file;
// Esc closes with 2. A refusal (no rows, no file name, a text CP932 cannot
// hold, a file that cannot be written) says why and keeps the dialog open.

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YC10Renkei.h"

#include <QList>
#include <QString>
#include <QStringList>

class TTGrid;

class TYC10DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYC10DlgFrm(QWidget *owner = nullptr);
    ~TYC10DlgFrm() override;

    void SetParameters(const QString &code, const QList<long> &ids, long count);

    // What was handed over and what the dialog read of it.
    QString Code() const { return m_code; }
    const QList<long> &Ids() const { return m_ids; }
    const QList<QStringList> &Rows() const { return m_rows; }
    TTGrid *RowGrid() const;
    // The file the last F12 wrote (empty before).
    QString WrittenFile() const { return m_written; }

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void F5_Proc() override;

private:
    QString m_code;
    QList<long> m_ids;
    QList<QStringList> m_rows;
    QString m_written;
};
