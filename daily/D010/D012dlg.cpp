/*
 * Moves the estimate's print settings between the print record and the dialog's controls, and
 * enables the controls that depend on others. Two tables drive this: one pairs check boxes with
 * record fields, the other pairs each date choice with its picker. A click in the content section
 * either opens the company-line dialog or works out the enabled state again.
 */
#include "daily/D010/D012dlg.h"

#include "base/Cp932.h"
#include "daily/D010/D010prn.h"
#include "platform/screen/DTPickerEx.h"

namespace
{
constexpr long kTop = 1, kContent = 3, kForm = 4, kButtons = 5;
const QString kD010 = QStringLiteral("D010");

using CheckItem = TD012DlgFrm::CheckItem;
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
    // Pointers to members let one loop handle all three dates, whichever way the data goes.
    int16_t StD010PrintInfo::*index;
    int32_t StD010PrintInfo::*date;
};
const DateItem kD012Dates[] = {
    { 70017, 18006, &StD010PrintInfo::iSttDayIdx, &StD010PrintInfo::iSttDay },
    { 70018, 18010, &StD010PrintInfo::iNnyKjtIdx, &StD010PrintInfo::iNnyKjt },
    { 70019, 18008, &StD010PrintInfo::iYkKgnIdx, &StD010PrintInfo::iYkKgn },
};

} // namespace

TD012DlgFrm::TD012DlgFrm(QWidget *owner, TSlipProc *proc, TD010Prn *prn, TPrtHelper *helper)
    : TSlipRecPrintDlg(owner, QStringLiteral("見積書の印刷"), helper,
        SlipPrintItems { kD010, QStringLiteral("D012"), QStringLiteral("::/D/D012.htm"), kTop, kForm, kForm,
            kButtons, 70001, 99002, 99003, 99009, 99004, 99005, 99006, 99007, 99008, false },
        proc, prn, kContent, QStringLiteral("D015"))
{
    setObjectName(QStringLiteral("D012DlgFrm"));
    m_quietSplitList = true;
}

TD012DlgFrm::~TD012DlgFrm() = default;

// OwnListClosed names the same three date choices, so a further one has to be added to both
// methods and to kD012Dates.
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
        // The name is trimmed first and then cut to 50 bytes, which is 25 double-byte characters.
        r.cJknNm = cp932::cut(Text(kTop, 70053).trimmed(), 50);
        checksToRecord(kD012Checks);
        for (const DateItem &d : kD012Dates) {
            // A choice missing from the screen leaves the record's value as it was.
            if (Has(kContent, d.choice))
                r.*d.index = int16_t(ListValue(kContent, d.choice));
            // The cast also gives null for a control that is not a date picker; the record then
            // keeps its date.
            if (auto *p = qobject_cast<TDTPickerEx *>(Ctrl(kContent, d.picker)))
                r.*d.date = p->GetDateByValue();
        }
        return;
    }
    FormToScreen();
    SetChecked(kTop, 70001, r.iGenzaiGamen != 0);
    NameToScreen(r.cJknNm);
    checksToScreen(kD012Checks);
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
    jshButtonState(70011);
    Enable(kContent, 70016, Checked(kContent, 70014));
    // With choice 0 or 1 the picker is disabled, yet TransferJkn still stores its date, so the
    // date is not lost when choice 2 is taken again.
    for (const DateItem &d : kD012Dates)
        Enable(kContent, d.picker, ListValue(kContent, d.choice) == 2);
    Enable(kContent, 70084, Checked(kContent, 1087));
    Enable(kContent, 70085, Checked(kContent, 1088));
    EnableShared();
}

// Another click in the content section may have changed a box that others depend on, such as 1087
// for 70084, so the whole state is set again.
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

