#include "platform/dialogs/TYA60DlgFrm.h"

#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"
#include "platform/screen/TGrid.h"

#include <QSqlQuery>

namespace
{

// The product and its components: code, name and quantity per set.
bool readSet(const QString &code, QString *name, QList<QStringList> *parts, QString *error)
{
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, QStringLiteral("SELECT iShhnEDPNo, cShhnNm FROM Shhn WHERE cShhnCd = ?"),
            { code.trimmed() }, error))
        return false;
    if (!q.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    const qint64 edp = q.value(0).toLongLong();
    *name = dbvalue::toText(q.value(1));
    QSqlQuery k;
    if (!mgrquery::runCurrent(&k,
            QStringLiteral("SELECT s.cShhnCd, k.cShhnNm, s.cShhnNm, k.mSry FROM ShhnKsi k "
                           "LEFT JOIN Shhn s ON s.iShhnEDPNo = k.iKsiShhnEDPNo "
                           "WHERE k.iShhnEDPNo = ? ORDER BY k.iKsiNo"),
            { edp }, error))
        return false;
    while (k.next()) {
        const QString partName = dbvalue::toText(k.value(1));
        parts->append({ dbvalue::toText(k.value(0)), partName.isEmpty() ? dbvalue::toText(k.value(2)) : partName,
            dbvalue::toText(k.value(3)) });
    }
    return true;
}

} // namespace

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
    if (!readSet(m_code, &name, &parts, &e))
        ShowError(e);
    SetText(kFields, 1013, 1, m_code.trimmed() + QStringLiteral("  ") + name);
    FillGrid(qobject_cast<TTGrid *>(Control(1, 1013, 0)), parts);
    SetText(kFields, 99601, 1, QString::number(m_sets));
}

bool TYA60DlgFrm::Ok_Proc()
{
    QString t = Text(kFields, 99601, 1).trimmed();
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
