#include "daily/D010/D012dlg.h"

#include "base/Cp932.h"
#include "daily/D010/D010prn.h"
#include "daily/D010/D015dlg.h"
#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/screen/DTPickerEx.h"

#include <QFont>

namespace
{
constexpr long kTop = 1, kContent = 3, kForm = 4, kButtons = 5;
const QString kD010 = QStringLiteral("D010");

struct CheckItem {
    long item;
    uint8_t StD010PrintInfo::*field;
};
// clang-format off
const CheckItem kD012Checks[] = {
    { 1013, &StD010PrintInfo::iPrnShhnCd },   { 1028, &StD010PrintInfo::iPrnIriSu },
    { 1086, &StD010PrintInfo::iPrnHakoSu },   { 1087, &StD010PrintInfo::iPrnSry },
    { 1088, &StD010PrintInfo::iPrnTnk },      { 70084, &StD010PrintInfo::iPrnSry0 },
    { 70085, &StD010PrintInfo::iPrnTnk0 },    { 18001, &StD010PrintInfo::iPrnMtsmrNo },
    { 18016, &StD010PrintInfo::iPrnNnyBasho }, { 70011, &StD010PrintInfo::iPrnJshInfo },
    { 70013, &StD010PrintInfo::iPrnTax },     { 70014, &StD010PrintInfo::iPrnHeadGkei },
    { 70015, &StD010PrintInfo::iPrnMsGkei },  { 70016, &StD010PrintInfo::iPrnTopGkei },
};
// clang-format on

// A date choice and the picker of its date (choice 2).
struct DateItem {
    long choice, picker;
    int16_t StD010PrintInfo::*index;
    int32_t StD010PrintInfo::*date;
};
const DateItem kD012Dates[] = {
    { 70017, 18006, &StD010PrintInfo::iSttDayIdx, &StD010PrintInfo::iSttDay },
    { 70018, 18010, &StD010PrintInfo::iNnyKjtIdx, &StD010PrintInfo::iNnyKjt },
    { 70019, 18008, &StD010PrintInfo::iYkKgnIdx, &StD010PrintInfo::iYkKgn },
};

void boldCaption(QWidget *w, bool bold)
{
    if (!w)
        return;
    QFont font = w->font();
    font.setBold(bold);
    w->setFont(font);
}
} // namespace

TD012DlgFrm::TD012DlgFrm(QWidget *owner, TSlipProc *proc, TD010Prn *prn, TPrtHelper *helper)
    : TSlipPrintDlg(owner, QStringLiteral("見積書の印刷"), helper,
        SlipPrintItems { kD010, QStringLiteral("D012"), QStringLiteral("::/D/D012.htm"), kTop, kForm, kForm,
            kButtons, 70001, 99002, 99003, 99009, 99004, 99005, 99006, 99007, 99008, false })
    , m_proc(proc)
    , m_prn(prn)
{
    setObjectName(QStringLiteral("D012DlgFrm"));
}

TD012DlgFrm::~TD012DlgFrm() = default;

QList<std::pair<long, long>> TD012DlgFrm::OwnLists() const
{
    return { { kContent, 70017 }, { kContent, 70018 }, { kContent, 70019 } };
}

void TD012DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD010PrintInfo &r = *m_rec;
    if (toRecord) {
        FormFromScreen();
        r.iGenzaiGamen = Flag(kTop, 70001);
        r.cJknNm = cp932::cut(Text(kTop, 70053).trimmed(), 50);
        for (const CheckItem &c : kD012Checks)
            if (Has(kContent, c.item, 0))
                r.*c.field = Flag(kContent, c.item);
        for (const DateItem &d : kD012Dates) {
            if (Has(kContent, d.choice))
                r.*d.index = int16_t(ListValue(kContent, d.choice));
            if (auto *p = qobject_cast<TDTPickerEx *>(Ctrl(kContent, d.picker)))
                r.*d.date = p->GetDateByValue();
        }
        return;
    }
    FormToScreen();
    SetChecked(kTop, 70001, r.iGenzaiGamen != 0);
    NameToScreen(r.cJknNm);
    for (const CheckItem &c : kD012Checks)
        SetChecked(kContent, c.item, r.*c.field != 0);
    for (const DateItem &d : kD012Dates) {
        SetListValue(kContent, d.choice, r.*d.index);
        if (auto *p = qobject_cast<TDTPickerEx *>(Ctrl(kContent, d.picker)))
            p->SetDateByValue(r.*d.date);
    }
}

void TD012DlgFrm::SetEnableState()
{
    if (!m_gen || !m_rec)
        return;
    boldCaption(Ctrl(kContent, 99001, 0), m_rec->iShousaiFlg == 1);
    Enable(kContent, 99001, Checked(kContent, 70011));
    Enable(kContent, 70016, Checked(kContent, 70014));
    for (const DateItem &d : kD012Dates)
        Enable(kContent, d.picker, ListValue(kContent, d.choice) == 2);
    Enable(kContent, 70084, Checked(kContent, 1087));
    Enable(kContent, 70085, Checked(kContent, 1088));
    EnableShared();
}

void TD012DlgFrm::OwnClick(long section, long item)
{
    if (section == kContent && item == 99001)
        OpenJshDlg();
    else if (section == kContent)
        SetEnableState();
}

bool TD012DlgFrm::OwnListClosed(long item)
{
    return item == 70017 || item == 70018 || item == 70019;
}

void TD012DlgFrm::OpenJshDlg()
{
    if (!m_rec || !IsEnabled(kContent, 99001, 0))
        return;
    TD015DlgFrm dlg(parentWidget(), m_proc);
    StD010PrintInfo &r = *m_rec;
    dlg.iShousaiFlg = r.iShousaiFlg;
    dlg.iJshNmIdx = r.iJshNmIdx;
    dlg.cJshNmU = r.cJshNmU;
    dlg.cJshNmD = r.cJshNmD;
    dlg.iPrnTel = r.iPrnTel;
    dlg.iPrnFax = r.iPrnFax;
    dlg.iPrnTntshNm = r.iPrnTntshNm;
    const int result = JshDlgRunner ? JshDlgRunner(&dlg) : ShowModalForm(&dlg);
    if (result == mrOk) {
        r.iShousaiFlg = dlg.iShousaiFlg;
        r.iJshNmIdx = dlg.iJshNmIdx;
        r.cJshNmU = dlg.cJshNmU;
        r.cJshNmD = dlg.cJshNmD;
        r.iPrnTel = dlg.iPrnTel;
        r.iPrnFax = dlg.iPrnFax;
        r.iPrnTntshNm = dlg.iPrnTntshNm;
    }
    SetEnableState();
}

void TD012DlgFrm::SetJshNm()
{
    if (!m_rec)
        return;
    StD010PrintInfo &r = *m_rec;
    if (r.iJshNmIdx < 0 || r.iJshNmIdx > 2)
        r.iJshNmIdx = 0;
    StCMP cmp;
    if (r.iJshNmIdx != 2) {
        if (!m_proc->GetCmpData(cmp))
            qCWarning(lcDaily) << "D012: own-company data not read";
        if (r.iJshNmIdx == 1 && cmp.cKshNm2Jo.trimmed().isEmpty())
            r.iJshNmIdx = 0;
    }
    const bool second = r.iJshNmIdx == 1;
    r.cJshNmU
        = r.iJshNmIdx == 2 ? QString() : cp932::cut((second ? cmp.cKshNm2Jo : cmp.cKshNm1Jo).trimmed(), 60);
    r.cJshNmD
        = r.iJshNmIdx == 2 ? QString() : cp932::cut((second ? cmp.cKshNm2Ge : cmp.cKshNm1Ge).trimmed(), 60);
    if (!r.cJshNmU.trimmed().isEmpty())
        r.iShousaiFlg = 1;
}

QByteArray TD012DlgFrm::PackJkn(QString &version)
{
    return m_prn->PackPrntJkn(version);
}

bool TD012DlgFrm::UnpackJkn(const QByteArray &blob, QString &errText)
{
    return m_prn->UnpackPrntJkn(blob, errText);
}

QString TD012DlgFrm::JknName() const
{
    return m_rec->cJknNm;
}

void TD012DlgFrm::ClearJknName()
{
    m_rec->cJknNm.clear();
}

void TD012DlgFrm::KeepJkn()
{
    m_cancelRec = std::make_unique<StD010PrintInfo>(*m_rec);
}

void TD012DlgFrm::RestoreJkn()
{
    if (m_cancelRec && m_rec)
        *m_rec = *m_cancelRec;
}

bool TD012DlgFrm::ReadJknName(QString &name, QString &errText, bool close)
{
    return m_prn->Reader().ReadPrintJknList(name, errText, close);
}

bool TD012DlgFrm::CurrentOnly() const
{
    return m_rec->iGenzaiGamen != 0;
}

QString TD012DlgFrm::PdfOwnName() const
{
    return m_rec->cJshNmU.trimmed();
}

bool TD012DlgFrm::MakeSplitList(QList<FDKPDF_SPLITINFO> &list, QString &errText)
{
    // A failed read gives an empty list (the dialog shows nothing for it).
    if (!m_prn->MakeSplitList(errText))
        errText.clear();
    list = m_prn->SplitList();
    return true;
}
