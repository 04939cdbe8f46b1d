/*
 * Carries the order's print conditions between the dialog's controls and the print record, and
 * opens or closes controls by what is chosen. TransferJkn runs both ways over the same check
 * table, so a box added to kD022Checks is both recorded and shown. Clicks in the content section
 * lead to SetEnableState.
 */
#include "daily/D020/D022dlg.h"

#include "base/Cp932.h"
#include "platform/screen/DTPickerEx.h"

namespace
{
constexpr long kTop = 1, kContent = 3, kForm = 4, kButtons = 5;
constexpr long kDateChoice = 70042, kDatePicker = 19002;

using CheckItem = TD022DlgFrm::CheckItem;
// clang-format off
const CheckItem kD022Checks[] = {
    { 1013, &StD020PrintInfo::iPrnShhnCd },   { 1028, &StD020PrintInfo::iPrnIriSu },
    { 1086, &StD020PrintInfo::iPrnHakoSu },   { 1087, &StD020PrintInfo::iPrnSry },
    { 1088, &StD020PrintInfo::iPrnTnk },      { 19001, &StD020PrintInfo::iPrnJchNo },
    { 70037, &StD020PrintInfo::iPrnJshInfo }, { 70038, &StD020PrintInfo::iPrnTax },
    { 70039, &StD020PrintInfo::iPrnHeadGkei }, { 70040, &StD020PrintInfo::iPrnMsGkei },
    { 70041, &StD020PrintInfo::iPrnTopGkei },
};
// clang-format on
} // namespace

TD022DlgFrm::TD022DlgFrm(QWidget *owner, TSlipProc *proc, TD020Prn *prn, TPrtHelper *helper)
    : TSlipRecPrintDlg(owner, QStringLiteral("受注伝票の印刷"), helper,
        SlipPrintItems { QStringLiteral("D020"), QStringLiteral("D022"), QStringLiteral("::/D/D022.htm"),
            kTop, kForm, kForm, kButtons, 70001, 99002, 99003, 99009, 99004, 99005, 99006, 99007, 99008,
            false },
        proc, prn, kContent, QStringLiteral("D023"))
{
    setObjectName(QStringLiteral("D022DlgFrm"));
    m_quietSplitList = true;
}

TD022DlgFrm::~TD022DlgFrm() = default;

QList<std::pair<long, long>> TD022DlgFrm::OwnLists() const
{
    return { { kContent, kDateChoice } };
}

void TD022DlgFrm::TransferJkn(bool toRecord)
{
    if (!m_rec || !m_gen)
        return;
    StD020PrintInfo &r = *m_rec;
    // Null when the control is missing or of another class; the record's date then stays as it
    // was, and none is shown.
    auto *picker = qobject_cast<TDTPickerEx *>(Ctrl(kContent, kDatePicker));
    if (toRecord) {
        FormFromScreen();
        r.iGenzaiGamen = Flag(kTop, 70001);
        r.cJknNm = cp932::cut(Text(kTop, 70053).trimmed(), 50);
        checksToRecord(kD022Checks);
        // Without the list on the screen the record keeps its earlier choice.
        if (Has(kContent, kDateChoice))
            r.iJchDnpyDayIdx = int16_t(ListValue(kContent, kDateChoice));
        // The date is kept whatever the choice.
        if (picker)
            r.iJchDnpyDay = picker->GetDateByValue();
        return;
    }
    FormToScreen();
    SetChecked(kTop, 70001, r.iGenzaiGamen != 0);
    NameToScreen(r.cJknNm);
    checksToScreen(kD022Checks);
    SetListValue(kContent, kDateChoice, r.iJchDnpyDayIdx);
    if (picker)
        picker->SetDateByValue(r.iJchDnpyDay);
}

void TD022DlgFrm::SetEnableState()
{
    if (!m_gen || !m_rec)
        return;
    jshButtonState(70037);
    // The 70041 box depends on 70039 being ticked, and the date picker opens at list value 2
    // alone: at 1 it is closed, though its date is still recorded.
    Enable(kContent, 70041, Checked(kContent, 70039));
    Enable(kContent, kDatePicker, ListValue(kContent, kDateChoice) == 2);
    EnableShared();
}

void TD022DlgFrm::OwnClick(long section, long item)
{
    // Item 99001 opens a dialog; another click in this section may change a box or choice that
    // SetEnableState reads.
    if (section == kContent && item == 99001)
        OpenJshDlg();
    else if (section == kContent)
        SetEnableState();
}

bool TD022DlgFrm::OwnListClosed(long item)
{
    return item == kDateChoice;
}

