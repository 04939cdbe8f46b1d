/*
 * Lets the operator choose which own-company details a print carries, editing the caller's
 * condition object directly through m_jkn. SetPrintJkn has to come before the first show, because
 * FormShow builds no controls without it. FormShow copies the conditions, fills both lists and
 * puts the stored choices on the controls; Ok writes the controls back, and Form_CloseQuery
 * restores the copy for any other result. m_names and m_accounts run parallel to the combo box
 * entries and turn an index into the stored value.
 */
#include "daily/D090/D094dlg.h"

#include "base/Cp932.h"
#include "daily/D090/D090prn.h"
#include "daily/D090/D090prnjkn.h"
#include "daily/SlipPrnUtil.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace
{
constexpr long kLists = 1, kChecks = 3, kD094Buttons = 4;

// Ties a check box's item number to the condition field it edits, so toScreen and Ok walk one
// table and cannot drift apart.
struct CompanyCheck {
    long item;
    uint8_t StD090PrintJkn::*field;
};
const CompanyCheck kD094Checks[] = {
    { 1002, &StD090PrintJkn::iPrnPost },
    { 3007, &StD090PrintJkn::iPrnTel },
    { 1010, &StD090PrintJkn::iPrnTntsh },
    { 3192, &StD090PrintJkn::iPrnAddress },
    { 3008, &StD090PrintJkn::iPrnFax },
};
} // namespace

TD094DlgFrm::TD094DlgFrm(QWidget *owner, TD090Prn *prn)
    : TScreenDlg(owner, QStringLiteral("自社情報の印刷"))
    , m_prn(prn)
{
    setObjectName(QStringLiteral("D094DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
}

TD094DlgFrm::~TD094DlgFrm() = default;

void TD094DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    // A show without conditions returns before m_shown is set, so a later show with them still
    // builds the screen.
    if (m_shown || !m_jkn)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D094")))
        return;
    // Copied before Ok can change anything, so a cancel gives back what the caller passed. If
    // BuildScreen failed there is no copy, and closing restores nothing.
    m_copy = std::make_unique<StD090PrintJkn>(*m_jkn);
    GrowFor(kD094Buttons, 99003);
    fillNames();
    fillAccounts();
    toScreen();
    Focus(kLists, 3191);
}

// Codes are 0 for the first name, 1 for the second and 2 for none. With a blank second name
// m_names is 0, 2, so entry 1 means none: an index must go through m_names and never be stored
// itself.
void TD094DlgFrm::fillNames()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kLists, 3191));
    if (!c)
        return;
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        ShowMsg(QStringLiteral("0000E_CANT_READ_USERINFO"));
    const QSignalBlocker quiet(c);
    c->clear();
    m_names.clear();
    c->addItem(cmp.cKshNm1Jo.trimmed());
    m_names << 0;
    if (!cmp.cKshNm2Jo.trimmed().isEmpty()) {
        c->addItem(cmp.cKshNm2Jo.trimmed());
        m_names << 1;
    }
    c->addItem(QStringLiteral("印刷しない"));
    m_names << 2;
}

void TD094DlgFrm::fillAccounts()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kLists, 1077));
    if (!c || !m_prn)
        return;
    const QSignalBlocker quiet(c);
    c->clear();
    m_accounts.clear();
    long edp = 0;
    QString err;
    (void)m_prn->ReadJshKouza(0, edp, err);
    // Ends only when the name is empty and err is set, so an account with a blank name still gets
    // its entry. edp is reset each round so that no number carries over from the account before.
    for (;;) {
        edp = 0;
        const QString name = m_prn->ReadJshKouza(1, edp, err);
        if (name.isEmpty() && !err.isEmpty())
            break;
        c->addItem(name);
        m_accounts << edp;
    }
    // The accounts read so far stay listed after a failed read.
    if (err != slipprn::Eof())
        ShowMsg(err);
    c->addItem(QStringLiteral("印刷しない"));
    m_accounts << 0;
}

void TD094DlgFrm::toScreen()
{
    const StD090PrintJkn &j = *m_jkn;
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kLists, 3191))) {
        const QSignalBlocker quiet(c);
        // A stored choice without an entry gives index -1, which leaves the list with nothing
        // selected.
        c->setCurrentIndex(int(m_names.indexOf(j.iJshNmIdx)));
    }
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kLists, 1077))) {
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(int(m_accounts.indexOf(j.iJshKouzaEDPNo)));
    }
    for (const CompanyCheck &k : kD094Checks)
        SetChecked(kChecks, k.item, j.*k.field != 0);
}

void TD094DlgFrm::Ok()
{
    if (!m_jkn)
        return;
    StD090PrintJkn &j = *m_jkn;
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kLists, 3191))) {
        const int i = c->currentIndex();
        // With nothing selected the stored choice stays, whereas the account further down falls
        // back to 0, no account.
        const int choice = i >= 0 && i < m_names.size() ? m_names.at(i) : j.iJshNmIdx;
        StCMP cmp;
        // The name lines as the own-company record holds them now.
        if (choice < 2 && TCmpMgr::Instance()->GetCmpData(cmp) != 0)
            ShowMsg(QStringLiteral("0000E_CANT_READ_USERINFO"));
        // Both lines are emptied first, so choice 2 leaves no name from an earlier choice behind.
        j.cJshNm1.clear();
        j.cJshNm2.clear();
        if (choice == 0) {
            j.cJshNm1 = cp932::cut(cmp.cKshNm1Jo.trimmed(), 40);
            j.cJshNm2 = cp932::cut(cmp.cKshNm1Ge.trimmed(), 40);
        } else if (choice == 1) {
            j.cJshNm1 = cp932::cut(cmp.cKshNm2Jo.trimmed(), 40);
            j.cJshNm2 = cp932::cut(cmp.cKshNm2Ge.trimmed(), 40);
        }
        j.iJshNmIdx = int16_t(choice);
    }
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kLists, 1077))) {
        const int i = c->currentIndex();
        j.iJshKouzaEDPNo = int32_t(i >= 0 && i < m_accounts.size() ? m_accounts.at(i) : 0);
    }
    // Name choice 2, account 0 and no check give flag 0; the fax check alone is enough to make it
    // 1.
    bool any = j.iJshNmIdx != 2 || j.iJshKouzaEDPNo != 0;
    for (const CompanyCheck &k : kD094Checks) {
        // A check box the screen lacks keeps its stored value, which still counts for the flag.
        if (Has(kChecks, k.item, 0))
            j.*k.field = Flag(kChecks, k.item);
        any = any || j.*k.field == 1;
    }
    j.iShousaiFlg = any ? 1 : 0;
    Finish(mrOk);
}

void TD094DlgFrm::Cancel()
{
    if (AnyListOpen({ { kLists, 3191 }, { kLists, 1077 } }))
        return;
    Finish(mrCancel);
}

void TD094DlgFrm::Form_CloseQuery(QObject *, bool &CanClose)
{
    CanClose = true;
    // Tests the result rather than the Cancel call, so a close by any other way than OK also
    // undoes the edits.
    if (ModalResult() != mrOk && m_copy && m_jkn)
        *m_jkn = *m_copy;
}

void TD094DlgFrm::Help()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(QStringLiteral("::/YA/YAC0.htm"));
}

void TD094DlgFrm::Ctrl_Click(QObject *Sender)
{
    (void)StdButtonClick(Sender, kD094Buttons, 99001, 99002, 99003);
}

void TD094DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter on a button acts as a click; the key is cleared so that it is not handled a second
    // time.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::ShiftModifier)
        && StdButtonClick(Sender, kD094Buttons, 99001, 99002, 99003))
        Key = 0;
}

void TD094DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift, { { kLists, 3191 }, { kLists, 1077 } });
}
