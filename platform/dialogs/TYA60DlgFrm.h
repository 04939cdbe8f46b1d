#pragma once
// TYA60DlgFrm: the number of sets of a set product (セット数).
//
// SetParameters gives the product code; the dialog shows the product and
// its components (quantity per set) and takes a whole number of sets from
// 1 to 9999. OK (1) keeps it for GetParameters; Cancel (2).

#include "platform/dialogs/TYSharedDlg.h"

#include <QString>

class TYA60DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    static constexpr long kMaxSets = 9999;

    explicit TYA60DlgFrm(QWidget *owner = nullptr);
    ~TYA60DlgFrm() override;

    void SetParameters(const QString &productCode) { m_code = productCode; }
    void GetParameters(long *sets) const
    {
        if (sets)
            *sets = m_sets;
    }

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;

private:
    QString m_code;
    long m_sets = 1;
};
