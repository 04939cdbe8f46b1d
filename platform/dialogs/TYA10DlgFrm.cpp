/*
 * Searches slips by conditions and lets the operator show one or copy one, leaving its EDP number,
 * the action and, for showing, the search terms to the caller. Conditions travel from JknData to
 * the controls in showConditions and back in takeScreen; RunSearch turns them into terms and rows.
 * It also notes the kind and conditions it listed, and Ok_Proc compares these with the screen so
 * that no slip is taken from an outdated list. Named conditions are kept per FuncCode and loaded,
 * saved and deleted from the name box.
 */
#include "platform/dialogs/TYA10DlgFrm.h"

#include "base/CDecimal.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"
#include "platform/win/WinMessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

namespace
{

constexpr long kYA10Grid = 99111, kNameItem = 99105;
constexpr int kRefCustomer = 6, kRefStaff = 2, kRefProduct = 105, kRefClass = 4, kRefConsumer = 24;
constexpr int kStaffClassItem = 18024; // the consumer edition's staff: a class of this item

} // namespace

TYA10DlgFrm::TYA10DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YA10"))
    , Edition4(TNameMgr::Instance()->ConsumerEdition())
{
    FuncBtnTbl[3] = { kButtons, 99013, nullptr };
    FuncBtnTbl[4] = { kButtons, 99014, nullptr };
    FuncBtnTbl[5] = { kButtons, 99015, nullptr };
    FuncBtnTbl[6] = { kButtons, 99016, nullptr };
}

TYA10DlgFrm::~TYA10DlgFrm() = default;

// Deposits (kind 3) are copied from deposits only; the other kinds may be copied from one another
// but not from kind 3.
QList<int> TYA10DlgFrm::CopyKinds(int callerKind)
{
    if (callerKind == 3)
        return { 3 };
    return { 0, 1, 2, 4, 5 };
}

void TYA10DlgFrm::PreCondition(short)
{
    JknData = ya10::Conditions();
    const int today = CConvYmd::GetNowDate();
    // addMonths stops at the end of a shorter month, so 31 March gives the last day of February.
    JknData.dateFrom = CConvYmd::FromDate(CConvYmd::ToDate(today).addMonths(-1));
    JknData.dateTo = today;
}

TTGrid *TYA10DlgFrm::ListGrid() const
{
    return GridOf(kYA10Grid);
}

bool TYA10DlgFrm::copyMode() const
{
    auto *b = qobject_cast<QAbstractButton *>(Control(kFields, 99101, 2));
    return b && b->isChecked();
}

// The kind that searches and name lookups go by: the caller's own in show mode, the one picked in
// the combo in copy mode. With no entry picked it falls back to CallerKind.
int TYA10DlgFrm::listKind() const
{
    if (!copyMode())
        return CallerKind;
    auto *combo = qobject_cast<QComboBox *>(Control(kFields, 99102, 1));
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : CallerKind;
}

// The list of the partner field: customers, consumers, none for suppliers.
int TYA10DlgFrm::partnerList(int kind) const
{
    // 0 means no list: partnerName then gives an empty name and Space does not open a browse
    // window.
    if (kind == 4 || kind == 5)
        return 0;
    return consumers(kind) ? kRefConsumer : kRefCustomer;
}

QString TYA10DlgFrm::partnerName(int kind) const
{
    const int list = partnerList(kind);
    return list ? CodeName(list, Text(kFields, 1041, 1)) : QString();
}

QString TYA10DlgFrm::staffName() const
{
    const QString code = Text(kFields, 1009, 1);
    return consumers(listKind()) ? CodeName(kRefClass, code, kStaffClassItem) : CodeName(kRefStaff, code);
}

int TYA10DlgFrm::currentRow() const
{
    return int(GridRow(ListGrid(), m_rows.size()));
}

QWidget *TYA10DlgFrm::FirstControl() const
{
    return Control(kFields, 20002, 1);
}

void TYA10DlgFrm::LoadParameters()
{
    m_settingPattern = ya10::searchPattern(ShhnSearchPattern, &m_patternName);
    // m_settingPattern keeps the configured pattern, while m_pattern is the one in force and may
    // change with the conditions shown.
    m_pattern = m_settingPattern;
    if (auto *show = qobject_cast<QAbstractButton *>(Control(kFields, 99101, 1)))
        show->setChecked(true);
    if (auto *combo = qobject_cast<QComboBox *>(Control(kFields, 99102, 1))) {
        combo->clear();
        for (int k : CopyKinds(CallerKind))
            combo->addItem(ya10::kindName(k), k);
        const int at = combo->findData(CallerKind);
        combo->setCurrentIndex(at < 0 ? 0 : at);
    }
    showMode();
    showConditions();
    if (auto *box = qobject_cast<QComboBox *>(Control(kFields, kNameItem, 1))) {
        // activated comes only from the operator's choice, so the index set in fillNames does not
        // load conditions.
        connect(box, &QComboBox::activated, this, [this, box](int at) { pickName(box->itemText(at)); });
        box->setEnabled(!FuncCode.trimmed().isEmpty());
    }
    fillNames();
    if (AutoMode && !AutoHold) {
        // An automatic run shows the first slip of the kept conditions at
        // once; nothing found closes with kNothingFound, unasked.
        win::PostCall(this, [this] {
            // m_autoRun mutes only the no-data message of RunSearch; a failed read is still
            // reported.
            m_autoRun = true;
            const bool found = RunSearch();
            m_autoRun = false;
            // m_listedKind is still -1 after a failed search. The dialog then stays open instead
            // of closing as if nothing had been found.
            if (found) {
                (void)Confirm();
            } else if (m_listedKind >= 0) {
                SetModalResult(kNothingFound);
                hide();
            }
        });
    }
}

void TYA10DlgFrm::showConditions()
{
    const ya10::Conditions &c = JknData;
    // In the date and number ranges, position 1 holds the start and position 4 the end.
    if (auto *d = qobject_cast<TDTPickerEx *>(Control(kFields, 20002, 1)))
        d->SetDateByValue(c.dateFrom);
    if (auto *d = qobject_cast<TDTPickerEx *>(Control(kFields, 20002, 4)))
        d->SetDateByValue(c.dateTo);
    SetText(kFields, 20001, 1, c.numberFrom);
    SetText(kFields, 20001, 4, c.numberTo);
    SetText(kFields, 1041, 1, c.partnerCode);
    // partnerName and staffName read the code back from the screen, so each code must be set
    // before its name.
    SetText(kFields, 1042, 1, partnerName(listKind()));
    SetText(kFields, 1009, 1, c.staffCode);
    SetText(kFields, 1010, 1, staffName());
    SetText(kFields, 99104, 1, c.memo);
    // Conditions with a product keep the pattern they were made under.
    m_pattern = c.productCode.trimmed().isEmpty() ? m_settingPattern : c.productPattern;
    SetText(kFields, 1013, 1, c.productCode);
    showProductName();
}

void TYA10DlgFrm::showProductName()
{
    QString label = QStringLiteral("商品");
    // A pattern above 0 means the field holds a class of that item, not a product. m_patternName
    // belongs to the configured pattern, so conditions kept under another one get the general
    // label 商品区分.
    if (m_pattern > 0)
        label = m_pattern == m_settingPattern && !m_patternName.isEmpty() ? m_patternName : QStringLiteral("商品区分");
    SetText(kFields, 1013, 0, label);
    const QString code = Text(kFields, 1013, 1);
    SetText(kFields, 1014, 1,
        m_pattern > 0 ? CodeName(kRefClass, code, m_pattern) : CodeName(kRefProduct, code));
}

// Copies the controls into JknData. A date field that is not there leaves the earlier date in
// place.
void TYA10DlgFrm::takeScreen()
{
    ya10::Conditions &c = JknData;
    if (auto *d = qobject_cast<TDTPickerEx *>(Control(kFields, 20002, 1)))
        c.dateFrom = d->GetDateByValue();
    if (auto *d = qobject_cast<TDTPickerEx *>(Control(kFields, 20002, 4)))
        c.dateTo = d->GetDateByValue();
    c.numberFrom = Text(kFields, 20001, 1).trimmed();
    c.numberTo = Text(kFields, 20001, 4).trimmed();
    c.partnerCode = Text(kFields, 1041, 1).trimmed();
    c.staffCode = Text(kFields, 1009, 1).trimmed();
    c.memo = Text(kFields, 99104, 1).trimmed();
    c.productCode = Text(kFields, 1013, 1).trimmed();
    // A pattern has no meaning without a product code; showConditions goes back to the configured
    // one in that case.
    c.productPattern = c.productCode.isEmpty() ? 0 : m_pattern;
}

bool TYA10DlgFrm::RunSearch()
{
    takeScreen();
    const int kind = listKind();
    QList<ya10::Term> t;
    QString e;
    m_rows.clear();
    // Set to the kind only after a successful read. Callers use this when the answer is false: -1
    // means the search failed, a kind means it ran and found no slip.
    m_listedKind = -1;
    // The search runs only when the terms could be built; either step leaves its message in e.
    if (!ya10::terms(kind, JknData, &t, &e, consumers(kind))
        || !ya10::search(kind, t, &m_rows, &e, consumers(kind))) {
        FillGrid(ListGrid(), {});
        ShowError(e);
        return false;
    }
    QList<QStringList> rows;
    // Grid rows keep the order of m_rows, because Ok_Proc uses the grid's row number as the index
    // into it.
    for (const ya10::Row &r : m_rows)
        rows.append({ r.number, CConvYmd::ToSlashText(r.date), r.partnerName, CConv::CommaStr(_CDecimal(r.total), 0) });
    FillGrid(ListGrid(), rows);
    m_listedKind = kind;
    // The conditions behind the list as it now stands, for the comparison in Ok_Proc.
    m_listed = JknData;
    if (m_rows.isEmpty()) {
        if (!m_autoRun)
            ShowError(QStringLiteral("1000N_NO_DATA"));
        return false;
    }
    if (TTGrid *g = ListGrid())
        g->setFocus();
    return true;
}

// Settles the result for the caller and answers true once a slip is taken. After a change of
// conditions it searches by itself and goes on with the current row of the new list, so F5 is not
// required first.
bool TYA10DlgFrm::Ok_Proc()
{
    takeScreen();
    JknName = boxName();
    // A list of other conditions or of another kind is searched again first.
    if (m_listedKind != listKind() || !(m_listed == JknData)) {
        m_autoRun = AutoMode != 0;
        const bool found = RunSearch();
        m_autoRun = false;
        if (!found) {
            // Only a search that ran and found nothing closes an automatic run; after a failed one
            // the dialog stays with its message.
            if (AutoMode && m_listedKind >= 0) {
                SetModalResult(kNothingFound);
                hide();
            }
            return false;
        }
    }
    const int row = currentRow();
    if (row < 0) {
        ShowError(QStringLiteral("1000N_NO_DATA"));
        return false;
    }
    EDPNo = qint32(m_rows.at(row).edp);
    if (copyMode()) {
        Action = 1;
        CopyKind = short(listKind());
        auto *option = qobject_cast<QComboBox *>(Control(kFields, 99103, 1));
        // The second entry gives 1; the first entry, no selection or a missing combo gives 0.
        CopyOption = option && option->currentIndex() == 1 ? 1 : 0;
        // A copy concerns this one slip, so terms left from an earlier confirmation must not go
        // along with it.
        m_terms.clear();
        return true;
    }
    QString e;
    // RunSearch keeps its terms in a local list, so they are built again here. In show mode
    // listKind is CallerKind, so they match the search that made the list.
    if (!ya10::terms(CallerKind, JknData, &m_terms, &e, consumers(CallerKind))) {
        ShowError(e);
        return false;
    }
    Action = 2;
    JknFlg = 1;
    return true;
}

void TYA10DlgFrm::F3_Proc()
{
    // Unlike PreCondition, clearing does not fill in the period of the last month.
    JknData = ya10::Conditions();
    m_pattern = m_settingPattern;
    JknFlg = 0;
    JknName.clear(); // the cleared conditions are no saved ones
    // Must follow the clearing of JknName, since fillNames writes that name into the box.
    fillNames();
    showConditions();
    m_rows.clear();
    // Rows, grid and listed kind are reset together; with -1 here the next Ok_Proc searches again.
    m_listedKind = -1;
    FillGrid(ListGrid(), {});
    if (QWidget *w = FirstControl())
        w->setFocus();
}

void TYA10DlgFrm::F5_Proc()
{
    (void)RunSearch();
}

// The text in the box counts, typed or picked, so a name not saved yet is returned too.
QString TYA10DlgFrm::boxName() const
{
    auto *box = qobject_cast<QComboBox *>(Control(kFields, kNameItem, 1));
    return box ? box->currentText().trimmed() : JknName.trimmed();
}

// The saved names of the function, the box showing JknName.
void TYA10DlgFrm::fillNames()
{
    auto *box = qobject_cast<QComboBox *>(Control(kFields, kNameItem, 1));
    if (!box)
        return;
    QStringList names;
    QString e;
    if (!FuncCode.trimmed().isEmpty() && !TConditionKeeper(TConditionKeeper::Store::Search).Names(FuncCode, names, e))
        ShowError(e);
    // Refilling changes the current entry; the blocker keeps that from reaching the box's
    // handlers.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(names);
    // indexOf gives -1 for a name that is not saved, which selects no entry and empties the text.
    // The edit text is therefore set afterwards.
    box->setCurrentIndex(int(names.indexOf(JknName.trimmed())));
    box->setEditText(JknName.trimmed());
}

// A name chosen from the list: its conditions on the screen.
void TYA10DlgFrm::pickName(const QString &name)
{
    // Loaded into a local first, so a failed load leaves JknData, JknName and the screen as they
    // were.
    ya10::Conditions c;
    QString e;
    if (!ya10::loadNamed(FuncCode, name, &c, &e)) {
        ShowError(e);
        return;
    }
    JknData = c;
    JknName = name.trimmed();
    // The slip list is not searched again here; Ok_Proc notices the changed conditions and does
    // it.
    showConditions();
}

// 条件保存: the screen's conditions under the name in the box.
void TYA10DlgFrm::F4_Proc()
{
    if (FuncCode.trimmed().isEmpty())
        return;
    takeScreen();
    const QString name = boxName();
    QString e;
    if (!ya10::saveNamed(FuncCode, name, JknData, &e)) {
        ShowError(e);
        return;
    }
    // Set only after the save succeeded, and before fillNames, which selects this name among the
    // saved ones.
    JknName = name;
    fillNames();
    ShowError(QStringLiteral("YA10I_JKN_SAVED"), { name });
}

// 条件削除: the condition named in the box, after the question.
void TYA10DlgFrm::F6_Proc()
{
    const QString name = boxName();
    if (FuncCode.trimmed().isEmpty())
        return;
    // Checked before the question, so the operator is not asked about a name that does not exist.
    if (name.isEmpty() || !TConditionKeeper::ExistsJoken(0, name, FuncCode)) {
        ShowError(QStringLiteral("YA10E_JKN_NONE"));
        return;
    }
    // Any answer other than 1 keeps the saved condition.
    if (TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("YA10N_JKN_DELETE"), { name }) != 1)
        return;
    QString e;
    if (!TConditionKeeper(TConditionKeeper::Store::Search).DeletePrntJkn(FuncCode, name, e)) {
        ShowError(e);
        return;
    }
    // Only the name is dropped; the conditions stay on the screen and can be saved again with
    // F4_Proc.
    JknName.clear();
    fillNames();
}

// The copy source and range take input only in copy mode; purchase kinds
// are searched by supplier.
void TYA10DlgFrm::showMode()
{
    if (!generator)
        return;
    const bool copy = copyMode();
    generator->SetEnabled(kFields, 0, 99102, 1, copy, -1);
    generator->SetEnabled(kFields, 0, 99103, 1, copy, -1);
    // Leaving copy mode returns to the caller's kind, so the label, product field and names are
    // set on every change of mode, not only on entering it.
    const int k = listKind();
    SetText(kFields, 1041, 0, k == 4 || k == 5 ? QStringLiteral("仕入先") : QStringLiteral("得意先"));
    generator->SetEnabled(kFields, 0, 1013, 1, k != 3, -1); // deposits have no products
    // The names follow the masters of the kind listed.
    SetText(kFields, 1042, 1, partnerName(k));
    SetText(kFields, 1010, 1, staffName());
}

void TYA10DlgFrm::Ctrl_Change(QObject *Sender)
{
    long area = 0, kind = 0, item = 0, index = 0;
    // The item number is used only after a result of 0. A new copy source changes the kind, and
    // with it the label and names.
    if (generator && generator->GetKmkCd(area, kind, item, index, Sender, -1) == 0 && item == 99102)
        showMode();
}

void TYA10DlgFrm::Ctrl_Click(QObject *Sender)
{
    TYSharedDlg::Ctrl_Click(Sender);
    long area = 0, kind = 0, item = 0, index = 0;
    // The show and copy buttons share item 99101, so a click on either one refreshes the mode.
    if (generator && generator->GetKmkCd(area, kind, item, index, Sender, -1) == 0 && item == 99101)
        showMode();
}

// Looks up the name for a code typed by hand when the focus leaves its field; codes picked with
// Space get theirs in Ctrl_KeyDown.
void TYA10DlgFrm::Ctrl_Exit(QObject *Sender)
{
    TYSharedDlg::Ctrl_Exit(Sender);
    long area = 0, kind = 0, item = 0, index = 0;
    if (!generator || generator->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (item == 1041)
        SetText(kFields, 1042, 1, partnerName(listKind()));
    else if (item == 1009)
        SetText(kFields, 1010, 1, staffName());
    else if (item == 1013)
        showProductName();
}

void TYA10DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Shift)
        return;
    if (Sender == ListGrid() && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
        // Key is a reference, so the caller gets 0 back for a key that was used here.
        Key = 0;
        (void)Confirm();
        return;
    }
    if (Key != Qt::Key_Space || !generator)
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    if (generator->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    const int k = listKind();
    // For purchase kinds partnerList is 0, so Space is left alone in the supplier field.
    if (item == 1041 && partnerList(k)) {
        Key = 0;
        // The name is looked up again only when BrowseCode answers true.
        if (BrowseCode(kFields, 1041, 1, partnerList(k)))
            SetText(kFields, 1042, 1, partnerName(k));
    } else if (item == 1009) {
        Key = 0;
        if (consumers(k) ? BrowseCode(kFields, 1009, 1, kRefClass, kStaffClassItem)
                         : BrowseCode(kFields, 1009, 1, kRefStaff))
            SetText(kFields, 1010, 1, staffName());
    } else if (item == 1013) {
        Key = 0;
        // The same test on m_pattern as in showProductName, so the list offered and the name shown
        // come from the same source.
        if (m_pattern > 0 ? BrowseCode(kFields, 1013, 1, kRefClass, m_pattern)
                          : BrowseCode(kFields, 1013, 1, kRefProduct))
            showProductName();
    }
}
