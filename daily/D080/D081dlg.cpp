/*
 * Lets the operator choose billing conditions and turns them into a work table ready for listing.
 * The first show builds the screen, fills the lists and loads m_knsk into the fields; F12 reads
 * the fields back into m_knsk, has the logic object aggregate into a work table and makes the
 * cursor over it. Only when all of that succeeds are m_table and m_rows set and the dialog closed
 * with mrOk. The chosen closing group decides the mode: 0 is ad hoc, others are cutoff billing,
 * and m_group remembers the last one seen so that only a real change resets the billing day.
 */
#include "daily/D080/D081dlg.h"

#include "daily/CodeRefFields.h"
#include "daily/D080/D080util.h"
#include "daily/D080/D080wait.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/win/WinMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>

#include <memory>

using namespace d080;

namespace
{

// Areas of the screen as the generator addresses them. Both pages use some of the same item
// numbers, such as 1009 and 1048, so an item is only identified together with its area.
constexpr long kPage1 = 3, kPage2 = 4, kButtons = 5;

// Screen items of page 1 that only the one billing mode uses.
struct ModeItem {
    // An item number can stand for several fields told apart by index: 2008 is the planned billing
    // date, with index 1 its start and index 4 its end.
    long item, index;
    // False means the item is enabled for group 0 instead, so each entry is open in exactly one of
    // the two modes.
    bool cutoff; // enabled with a closing group
};
// clang-format off
constexpr ModeItem kModeItems[] = {
    {15021, 1, true}, {50082, 1, true},
    {2008, 1, false}, {2008, 4, false}, {1009, 1, false}, {1009, 2, false}, {1048, 1, false}, {1049, 1, false},
};
// clang-format on

QString ymdText(const QString &s)
{
    // A blank date becomes "0", the form in which conditions hold "no date"; OutSearchLog compares
    // with that very text. "20240531" stays as it is.
    const QString t = s.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : QString::number(atol(t));
}

} // namespace

// The dialog keeps proc as a plain pointer and never deletes it, so the caller must keep the logic
// object alive as long as the dialog.
TD081DlgFrm::TD081DlgFrm(QWidget *owner, TD080Proc *proc)
    : TZelFormCore(owner, Qt::Dialog)
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D081DlgFrm"));
    setWindowTitle(QStringLiteral("請求条件"));
    // Page 1's staff and the classes take a typed code from the master only;
    // a customer code with "*" is resolved through its list.
    // clang-format off
    const QList<TCodeRefField> fields = {
        { kPage1, 1, 1009, 1, 1010, 2, 4, true, false },
        { kPage2, 1, 1056, 1, 1059, 4, 4, true, false }, { kPage2, 1, 1057, 1, 1060, 4, 4, true, false },
        { kPage2, 1, 1058, 1, 1061, 4, 4, true, false },
        { kPage2, 1, 1041, 1, 1042, 6, 13, false, true }, { kPage2, 1, 1041, 5, 99021, 6, 13, false, true },
        { kPage2, 1, 1009, 1, 1010, 2, 4, false, false }, { kPage2, 1, 1009, 5, 99022, 2, 4, false, false },
    };
    // clang-format on
    m_codes = std::make_unique<TCodeRefFields>(this, fields,
        TCodeRefFields::Hooks { [this](long item, const QString &code) {
                                   // A failed name lookup is reported at once, and whatever name
                                   // the reader left is still handed back to the field.
                                   QString name, e;
                                   if (!m_proc->ReadJokenNames(int(item), code, name, e))
                                       PutErrorMessage(e);
                                   return name;
                               },
            [this](const QString &code, int kind) { return m_proc->FormatSqlCd(code, kind); },
            [this] { SetInputEnabled(); } });
    m_codes->AddDateRange(kPage1, 1, 2008);
}

TD081DlgFrm::~TD081DlgFrm() = default;

TRefKen1 *TD081DlgFrm::RefWindow() const
{
    return m_codes->RefWindow();
}

void TD081DlgFrm::PutErrorMessage(const QString &codeOrText)
{
    // Blank text shows nothing, so callers can pass an error string on without testing it first.
    if (!codeOrText.trimmed().isEmpty())
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText);
}

QString TD081DlgFrm::text(long area, long item, long index) const
{
    // The generator's result code is not looked at; t starts empty, so a field that yields no text
    // reads as blank.
    QString t;
    m_gen->GetText(area, 0, item, index, -1, t);
    return t;
}

// The generator holds numbers multiplied by 10000, so a list entry of code 20 comes back as 200000
// and is divided down to 20. A failed read gives -1, the same number as the "指定なし" entry.
qint64 TD081DlgFrm::value(long area, long item) const
{
    qint64 v = 0;
    if (m_gen->GetValue(area, 0, item, 1, -1, v) != 0)
        return -1;
    return v / 10000;
}

void TD081DlgFrm::FormShow()
{
    TZelFormCore::FormShow();
    // Screen and conditions are set up on the first show only; building them again on a later show
    // would overwrite what the operator entered.
    if (m_shown)
        return;
    m_shown = true;
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QStringLiteral("D081"), 0, 0, this, false) != 0) {
        PutErrorMessage(QStringLiteral("0000E_OUTOFMEMORY"));
        SetModalResult(mrCancel);
        return;
    }
    m_codes->SetGenerator(m_gen.get());
    SetFormSize();
    // The order matters: the lists need their entries before LoadKnskJkn selects among them, and
    // SetInputEnabled reads the group that LoadKnskJkn has selected.
    InitShmGrpList();
    InitReportList();
    LoadKnskJkn();
    SetInputEnabled();
    m_gen->SetFocus(kPage1, 0, 1035, 1, -1);
}

// Wide and high enough to show the Help button (never smaller).
void TD081DlgFrm::SetFormSize()
{
    QWidget *help = nullptr;
    long col = 0;
    if (m_gen->GetCtrlObject(kButtons, 0, 99003, 0, help, col) != 0 || !help)
        return;
    // The button's position is converted to dialog coordinates because it may sit inside nested
    // containers. With a right edge at 600 the dialog becomes at least 630 wide.
    const QRect r(help->mapTo(this, QPoint(0, 0)), help->size());
    resize(qMax(width(), r.right() + 30), qMax(height(), r.bottom() + 40));
}

// A list of the screen, emptied; null when the screen has none.
QComboBox *TD081DlgFrm::emptyList(long area, long item) const
{
    QWidget *w = nullptr;
    long col = 0;
    if (m_gen->GetCtrlObject(area, 0, item, 1, w, col) != 0)
        return nullptr;
    // The cast gives null for a control that is not a combo box, so callers must test the result
    // even when the item exists.
    auto *combo = qobject_cast<QComboBox *>(w);
    if (combo)
        combo->clear();
    return combo;
}

// A list filled by a reader of the logic object (codes and their texts); a
// failed read is shown and leaves it empty. withAny puts "指定なし" and
// "未設定" first when there are entries.
void TD081DlgFrm::fillList(long area, long item, ListReader read, bool withAny)
{
    QComboBox *combo = emptyList(area, item);
    if (!combo)
        return;
    QStringList codes, names;
    QString e;
    if (!(m_proc->*read)(codes, names, e)) {
        PutErrorMessage(e);
        return;
    }
    // -1 asks for no restriction and 0 for customers without a setting. With no codes read, the
    // list stays empty rather than offering these two alone.
    if (withAny && !codes.isEmpty()) {
        combo->addItem(QStringLiteral("指定なし"), qlonglong(-1));
        combo->addItem(QStringLiteral("未設定"), qlonglong(0));
    }
    // The reader must deliver names and codes in the same order and number, since both are read by
    // one index. The code is kept as the entry's data and the name is what shows.
    for (int i = 0; i < codes.size(); ++i)
        combo->addItem(names.at(i), codes.at(i).toLongLong());
}

void TD081DlgFrm::InitShmGrpList()
{
    fillList(kPage1, 1035, &TD080Proc::ReadShmGrpList, false);
}

void TD081DlgFrm::InitReportList()
{
    fillList(kPage2, 13037, &TD080Proc::ReadReportList, true);
}

void TD081DlgFrm::LoadKnskJkn()
{
    const StD080KnskJkn &k = m_knsk;
    // Counterpart of value(): a stored "20" is handed over as 200000, and "-1" as -10000.
    auto setList = [this](long area, long item, const QString &v) {
        m_gen->SetValue(area, 0, item, 1, -1, atol(v) * 10000);
    };
    setList(kPage1, 1035, k.cTkskShmCd);
    setList(kPage1, 1048, k.cFsn1);
    setList(kPage1, 1049, k.cFsn2);
    setList(kPage1, 50121, k.cSelKb);
    setList(kPage1, 50082, k.cSkyKb);
    setList(kPage2, 13037, k.cReportID);
    setList(kPage2, 1048, k.cTkskFsn1);
    setList(kPage2, 1049, k.cTkskFsn2);
    m_gen->SetText(
        kPage1, 0, 50122, 0, -1, atol(k.cKknUrgOnly) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    // This comes after the group was selected. Should that selection fire Ctrl_Change and put in a
    // default billing day, the stored day replaces it here.
    m_gen->SetText(kPage1, 0, 15021, 1, -1, ymdText(k.cSkyDay));
    m_gen->SetText(kPage1, 0, 2008, 1, -1, ymdText(k.cSkyYoteiDayFr));
    m_gen->SetText(kPage1, 0, 2008, 4, -1, ymdText(k.cSkyYoteiDayTo));
    m_gen->SetText(kPage1, 0, 1009, 1, -1, k.cJshTntshCd);
    m_gen->SetText(kPage1, 0, 1010, 1, -1, k.cJshTntshNm);
    const struct {
        long item, index;
        const QString &v;
    } texts[] = { { 1056, 1, k.cTkskKb1Cd }, { 1059, 1, k.cTkskKb1Nm }, { 1057, 1, k.cTkskKb2Cd },
        { 1060, 1, k.cTkskKb2Nm }, { 1058, 1, k.cTkskKb3Cd }, { 1061, 1, k.cTkskKb3Nm },
        { 1041, 1, k.cTkskCdFr }, { 1042, 1, k.cTkskNmFr }, { 1041, 5, k.cTkskCdTo },
        { 99021, 1, k.cTkskNmTo }, { 1009, 1, k.cTntshCdFr }, { 1010, 1, k.cTntshNmFr },
        { 1009, 5, k.cTntshCdTo }, { 99022, 1, k.cTntshNmTo } };
    for (const auto &t : texts)
        m_gen->SetText(kPage2, 0, t.item, t.index, -1, t.v);
    // The loaded group becomes the reference for Ctrl_Change; without it, the first change event
    // for the same group would replace the stored billing day with the default.
    m_group = value(kPage1, 1035);
    m_codes->TakeShown();
}

// Reads every field, including those disabled in the current mode, so m_knsk can carry values of
// the other mode; iFlag tells which mode applies. Codes are trimmed, while names are kept as
// shown.
void TD081DlgFrm::MakeKnskJkn()
{
    StD080KnskJkn &k = m_knsk;
    const qint64 group = value(kPage1, 1035);
    k.cTkskShmCd = QString::number(qMax<qint64>(group, 0));
    k.cSkyDay = ymdText(text(kPage1, 15021, 1));
    k.cSkyYoteiDayFr = ymdText(text(kPage1, 2008, 1));
    k.cSkyYoteiDayTo = ymdText(text(kPage1, 2008, 4));
    k.cJshTntshCd = text(kPage1, 1009, 1).trimmed();
    k.cJshTntshNm = text(kPage1, 1010, 1);
    k.cFsn1 = QString::number(value(kPage1, 1048));
    k.cFsn2 = QString::number(value(kPage1, 1049));
    k.cSelKb = QString::number(value(kPage1, 50121));
    k.iFlag = group != 0 ? 1 : 0;
    k.cSkyKb = QString::number(value(kPage1, 50082));
    // Anything but "1" counts as unchecked, so the condition only ever holds "0" or "1".
    k.cKknUrgOnly = text(kPage1, 50122, 0).trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");
    k.cReportID = QString::number(value(kPage2, 13037));
    k.cTkskKb1Cd = text(kPage2, 1056, 1).trimmed();
    k.cTkskKb1Nm = text(kPage2, 1059, 1);
    k.cTkskKb2Cd = text(kPage2, 1057, 1).trimmed();
    k.cTkskKb2Nm = text(kPage2, 1060, 1);
    k.cTkskKb3Cd = text(kPage2, 1058, 1).trimmed();
    k.cTkskKb3Nm = text(kPage2, 1061, 1);
    k.cTkskCdFr = text(kPage2, 1041, 1).trimmed();
    k.cTkskNmFr = text(kPage2, 1042, 1);
    k.cTkskCdTo = text(kPage2, 1041, 5).trimmed();
    k.cTkskNmTo = text(kPage2, 99021, 1);
    k.cTntshCdFr = text(kPage2, 1009, 1).trimmed();
    k.cTntshNmFr = text(kPage2, 1010, 1);
    k.cTntshCdTo = text(kPage2, 1009, 5).trimmed();
    k.cTntshNmTo = text(kPage2, 99022, 1);
    k.cTkskFsn1 = QString::number(value(kPage2, 1048));
    k.cTkskFsn2 = QString::number(value(kPage2, 1049));
}

void TD081DlgFrm::SetInputEnabled()
{
    // Any group other than 0 means cutoff billing. iFlag is updated here as well, so it follows
    // the screen even before F12 collects the conditions.
    const bool cutoff = value(kPage1, 1035) != 0;
    for (const ModeItem &m : kModeItems)
        m_gen->SetEnabled(kPage1, 0, m.item, m.index, m.cutoff == cutoff, -1);
    m_knsk.iFlag = cutoff ? 1 : 0;
}

// The closing day of the group in the month of today (today for others).
void TD081DlgFrm::SetDefaultSkyDay()
{
    const int today = m_proc->GetNowDate();
    // Splits yyyymmdd and starts from the first of the month, which exists in every month, to ask
    // for the month's length.
    QDate d = QDate(today / 10000, today / 100 % 100, 1);
    const qint64 group = value(kPage1, 1035);
    int result = today;
    // Groups 1 to 31 are closing days, cut to the month's length: on 20240215, group 20 gives
    // 20240220 and group 31 gives 20240229. Group 0 and numbers above 31 keep today.
    if (group >= 1 && group <= 31 && d.isValid())
        result = d.year() * 10000 + d.month() * 100 + int(qMin<qint64>(group, d.daysInMonth()));
    m_gen->SetText(kPage1, 0, 15021, 1, -1, QString::number(result));
}

long TD081DlgFrm::itemOf(QObject *sender, long *area, long *index) const
{
    long a = 0, kind = 0, item = 0, idx = 0;
    // Events may arrive before the screen is built, hence the test of m_gen. Returns 0 when the
    // sender is no screen item, and then leaves area and index untouched.
    if (!m_gen || m_gen->GetKmkCd(a, kind, item, idx, sender, -1) != 0)
        return 0;
    if (area)
        *area = a;
    if (index)
        *index = idx;
    return item;
}

void TD081DlgFrm::Ctrl_Change(QObject *Sender)
{
    long area = 0;
    if (itemOf(Sender, &area) == 1035 && area == kPage1) {
        const qint64 g = value(kPage1, 1035);
        // Choosing the same group again changes nothing, so a billing day typed by the operator
        // survives.
        if (g != m_group) {
            m_group = g;
            SetDefaultSkyDay();
            SetInputEnabled();
        }
    }
}

void TD081DlgFrm::Ctrl_Click(QObject *Sender)
{
    // The code fields get the click first; only what they do not take is matched against the three
    // buttons, which run the same procedures as F12, Esc and F1.
    if (m_codes->Click(Sender))
        return;
    switch (itemOf(Sender)) {
    case 99001:
        F12_Proc();
        break;
    case 99002:
        ESC_Proc();
        break;
    case 99003:
        F1_Proc();
        break;
    default:
        break;
    }
}

void TD081DlgFrm::Ctrl_Exit(QObject *Sender)
{
    TZelFormCore::Ctrl_Exit(Sender);
    m_codes->Exit(Sender);
}

void TD081DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Combinations with Ctrl or Alt are left alone, so that Alt+F1, for instance, does not open
    // the help.
    if (shift & (Qt::ControlModifier | Qt::AltModifier))
        return;
    // Space in a code edit opens its list; F12 first checks the field being typed.
    if (m_codes->KeyDown(key, shift, QApplication::focusWidget()))
        return;
    switch (key) {
    case Qt::Key_Escape: {
        // An open list closes first.
        QComboBox *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        // Returns without clearing key, so the combo box still receives Esc and can close its list
        // while the dialog stays open.
        if (combo && combo->view() && combo->view()->isVisible())
            return;
        ESC_Proc();
        // Zero marks the key as used up, so it is not handled a second time further on.
        key = 0;
        break;
    }
    case Qt::Key_F1:
        F1_Proc();
        key = 0;
        break;
    case Qt::Key_F12:
        F12_Proc();
        key = 0;
        break;
    default:
        break;
    }
}

void TD081DlgFrm::F1_Proc()
{
    QString page;
    // The text of item 99011 picks the help topic: "1" opens D081_1, anything else D081.
    m_gen->GetText(1, 0, 99011, 1, -1, page);
    THHMgr::Instance()->OpenTopicEx(
        page.trimmed() == u"1" ? QStringLiteral("::/D/D081_1.htm") : QStringLiteral("::/D/D081.htm"));
}

void TD081DlgFrm::ESC_Proc()
{
    SetModalResult(mrCancel);
}

void TD081DlgFrm::F12_Proc()
{
    MakeKnskJkn();
    // The unique_ptr takes over the progress object, so a factory must return a newly made one
    // that nobody else deletes.
    std::unique_ptr<TD080Progress> p(
        m_progressFactory ? m_progressFactory(this) : new TD080WaitProgress(this));
    QString table, e;
    int rows = 0;
    const bool ok = m_proc->ExecShukei(table, rows, e, m_knsk, p.get());
    // The progress display ends before any message box appears; otherwise it would still be up
    // while the operator has to answer.
    p.reset();
    if (!ok) {
        // The dialog stays open with its input, so the operator can correct the conditions and
        // press F12 again.
        PutErrorMessage(e);
        return;
    }
    if (rows == 0) {
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("1000N_NO_DATA"));
        // The owner learns the conditions even though the dialog does not close, so its display
        // can follow the search that found nothing.
        Q_EMIT NothingFound(m_knsk);
        return;
    }
    // The first argument is true for ad hoc billing, hence the negation. The cursor reads the
    // table just aggregated, so it can only be made after ExecShukei succeeded.
    TD080VCsr *c
        = m_proc->MakeVCsr(!TD080Proc::IsCutoff(m_knsk), atol(m_knsk.cKknUrgOnly) == 1, e, true, table);
    // The log is written only once a cursor exists. If either step fails, the work table is
    // dropped here, because m_table has not received its name and the owner could not find it.
    if (!c || !OutSearchLog(e)) {
        PutErrorMessage(e);
        m_proc->DeleteTmpTable(table, e);
        SetModalResult(mrCancel);
        return;
    }
    m_table = table;
    m_rows = rows;
    SetModalResult(mrOk);
}

// Records the search in the operation log, worded by mode: the billing day for cutoff, the planned
// date range for ad hoc. If the group's name cannot be read, it returns false and logs nothing.
bool TD081DlgFrm::OutSearchLog(QString &error)
{
    QString name;
    if (!m_proc->GetShmGrpNm(m_knsk.cTkskShmCd, name, error))
        return false;
    auto day = [](const QString &d) {
        const QString t = d.trimmed();
        // Cuts by position, so it needs eight digits: "20240531" becomes "2024/05/31".
        return QStringLiteral("%1/%2/%3").arg(t.mid(0, 4), t.mid(4, 2), t.mid(6, 2));
    };
    QString text;
    if (TD080Proc::IsCutoff(m_knsk)) {
        text = QStringLiteral("請求締めグループ：%1 請求日：%2").arg(name, day(m_knsk.cSkyDay));
    } else {
        // "0" is the empty date written by ymdText. A range open at one end keeps the wave dash,
        // so a start of 20240501 alone gives "2024/05/01～"; with both ends empty the range is left
        // out.
        const bool from = m_knsk.cSkyYoteiDayFr.trimmed() != u"0";
        const bool to = m_knsk.cSkyYoteiDayTo.trimmed() != u"0";
        text = QStringLiteral("請求締めグループ：%1").arg(name);
        if (from || to)
            text += QStringLiteral(" 請求予定日：") + (from ? day(m_knsk.cSkyYoteiDayFr) : QString())
                + QStringLiteral("～") + (to ? day(m_knsk.cSkyYoteiDayTo) : QString());
    }
    if (atol(m_knsk.cKknUrgOnly) == 1)
        text += QStringLiteral(" 対象期間内の売上分のみ請求する");
    TOPLogger::Instance()->Collection(1, QStringLiteral("D080"), text, QStringLiteral("検索"));
    return true;
}
