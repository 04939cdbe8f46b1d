/*
 * Shows a set product with its components and takes the number of sets; LoadParameters fills the
 * screen from the product code, and Ok_Proc moves the typed number into m_sets only once it is
 * valid.
 */
#include "platform/dialogs/TYA60DlgFrm.h"

#include "platform/managers/MasterReads.h"
#include "platform/screen/TGrid.h"

TYA60DlgFrm::TYA60DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YA60"))
{
}

TYA60DlgFrm::~TYA60DlgFrm() = default;

QWidget *TYA60DlgFrm::FirstControl() const
{
    return Control(kFields, 99601, 1);
}

void TYA60DlgFrm::LoadParameters()
{
    QString name, e;
    QList<QStringList> parts;
    if (!masterreads::readSetProduct(m_code, &name, &parts, &e))
        ShowError(e);
    SetText(kFields, 1013, 1, m_code.trimmed() + QStringLiteral("  ") + name);
    FillGrid(qobject_cast<TTGrid *>(Control(1, 1013, 0)), parts);
    SetText(kFields, 99601, 1, QString::number(m_sets));
}

bool TYA60DlgFrm::Ok_Proc()
{
    QString t = Text(kFields, 99601, 1).trimmed();
    // Thousands separators are dropped before parsing, so "1,200" is read as 1200. Text that is
    // not a whole number, 0 and 10000 are refused with the focus put back on the field.
    t.remove(QLatin1Char(','));
    bool ok = false;
    const long sets = t.toLong(&ok);
    if (!ok || sets < 1 || sets > kMaxSets) {
        ShowError(QStringLiteral("YA60E_SETS"));
        if (QWidget *w = Control(kFields, 99601, 1))
            w->setFocus();
        return false;
    }
    m_sets = sets;
    return true;
}
