#include "daily/D080/D081dlg.h"

#include "daily/D080/D080util.h"
#include "daily/D080/D080wnd.h"
#include "framework/RefWin.h"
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
#include <QLineEdit>
#include <QTimer>

#include <memory>

using namespace d080;

namespace
{

constexpr long kPage1 = 3, kPage2 = 4, kButtons = 5;

// Screen items of page 1 that only the one billing mode uses.
struct ModeItem {
    long item, index;
    bool cutoff; // enabled with a closing group
};
// clang-format off
constexpr ModeItem kModeItems[] = {
    {15021, 1, true}, {50082, 1, true},
    {2008, 1, false}, {2008, 4, false}, {1009, 1, false}, {1009, 2, false}, {1048, 1, false}, {1049, 1, false},
};
// clang-format on

const TD081DlgFrm::CodeField *codeField(long area, long item, long index)
{
    for (const TD081DlgFrm::CodeField &f : TD081DlgFrm::kCodeFields)
        if (f.area == area && f.item == item && f.index == index)
            return &f;
    return nullptr;
}

QString ymdText(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : QString::number(atol(t));
}

} // namespace

// clang-format off
const TD081DlgFrm::CodeField TD081DlgFrm::kCodeFields[8] = {
    {kPage1, 1009, 1, 1010, 2, 4},
    {kPage2, 1056, 1, 1059, 4, 4}, {kPage2, 1057, 1, 1060, 4, 4}, {kPage2, 1058, 1, 1061, 4, 4},
    {kPage2, 1041, 1, 1042, 6, 13}, {kPage2, 1041, 5, 99021, 6, 13},
    {kPage2, 1009, 1, 1010, 2, 4}, {kPage2, 1009, 5, 99022, 2, 4},
};
// clang-format on

TD081DlgFrm::TD081DlgFrm(TD080WndFrm *owner)
    : TZelFormCore(owner, Qt::Dialog)
    , m_wnd(owner)
    , m_proc(owner->Proc())
{
    setObjectName(QStringLiteral("D081DlgFrm"));
    setWindowTitle(QStringLiteral("請求条件"));
}

TD081DlgFrm::~TD081DlgFrm() = default;

void TD081DlgFrm::PutErrorMessage(const QString &codeOrText)
{
    if (!codeOrText.trimmed().isEmpty())
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText);
}

QString TD081DlgFrm::text(long area, long item, long index) const
{
    QString t;
    m_gen->GetText(area, 0, item, index, -1, t);
    return t;
}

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
    if (m_shown)
        return;
    m_shown = true;
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QStringLiteral("D081"), 0, 0, this, false) != 0) {
        PutErrorMessage(QStringLiteral("0000E_OUTOFMEMORY"));
        SetModalResult(mrCancel);
        return;
    }
    SetFormSize();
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
    if (withAny && !codes.isEmpty()) {
        combo->addItem(QStringLiteral("指定なし"), qlonglong(-1));
        combo->addItem(QStringLiteral("未設定"), qlonglong(0));
    }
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
    m_group = value(kPage1, 1035);
    for (const CodeField &f : kCodeFields)
        m_confirmed[&f - kCodeFields] = text(f.area, f.item, f.index).trimmed();
}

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
    const bool cutoff = value(kPage1, 1035) != 0;
    for (const ModeItem &m : kModeItems)
        m_gen->SetEnabled(kPage1, 0, m.item, m.index, m.cutoff == cutoff, -1);
    m_knsk.iFlag = cutoff ? 1 : 0;
}

// The closing day of the group in the month of today (today for others).
void TD081DlgFrm::SetDefaultSkyDay()
{
    const int today = m_proc->GetNowDate();
    QDate d = QDate(today / 10000, today / 100 % 100, 1);
    const qint64 group = value(kPage1, 1035);
    int result = today;
    if (group >= 1 && group <= 31 && d.isValid())
        result = d.year() * 10000 + d.month() * 100 + int(qMin<qint64>(group, d.daysInMonth()));
    m_gen->SetText(kPage1, 0, 15021, 1, -1, QString::number(result));
}

long TD081DlgFrm::itemOf(QObject *sender, long *area, long *index) const
{
    long a = 0, kind = 0, item = 0, idx = 0;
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
        if (g != m_group) {
            m_group = g;
            SetDefaultSkyDay();
            SetInputEnabled();
        }
    }
}

void TD081DlgFrm::Ctrl_Enter(QObject *Sender)
{
    TZelFormCore::Ctrl_Enter(Sender);
    m_lastEntered = Sender;
}

void TD081DlgFrm::Ctrl_Click(QObject *Sender)
{
    long area = 0, index = 0;
    const long item = itemOf(Sender, &area, &index);
    if (qobject_cast<TRefWin *>(Sender)) {
        if (const CodeField *f = codeField(area, item, index - 1))
            ShowRefWin(*f, true, true);
        return;
    }
    switch (item) {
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
    long area = 0, index = 0;
    const long item = itemOf(Sender, &area, &index);
    if (area == kPage1 && item == 2008 && (index == 1 || index == 4)) {
        CheckRange(area, item, index);
        return;
    }
    if (const CodeField *f = codeField(area, item, index)) {
        if (CheckCodeChange(*f)) {
            CheckRange(area, item, index);
            m_moved = false;
        }
        return;
    }
    m_moved = false;
}

// A code field left: true when its code changed and its name was looked up.
// The staff of page 1 and the classes take a typed code only by key (Tab,
// Enter, Up, Down): an existing code at once, else through the reference
// window; left otherwise (the mouse, F12), the last confirmed code comes back.
bool TD081DlgFrm::CheckCodeChange(const CodeField &f)
{
    const int slot = int(&f - kCodeFields);
    QString typed;
    if (m_gen->GetText(f.area, 0, f.item, f.index, -1, typed) != 0) {
        m_moved = false;
        return false;
    }
    const QString code = typed.trimmed();
    const QString last = m_confirmed.value(slot);
    if (code == last.trimmed()) {
        m_moved = false;
        return false;
    }
    const bool lookedUpByKey = f.item != 1041 && !(f.area == kPage2 && f.item == 1009);
    if (lookedUpByKey && !code.isEmpty()) {
        if (m_moved)
            ShowRefWin(f, true, false);
        else
            m_gen->SetText(f.area, 0, f.item, f.index, -1, last);
        return false;
    }
    // A customer code with "*" is resolved through the reference window, unseen.
    if (f.item == 1041 && code.contains(QLatin1Char('*'))) {
        if (!ShowRefWin(f, false, false))
            return false;
        return true;
    }
    QString name, e;
    if (!code.isEmpty() && !m_proc->ReadJokenNames(int(f.item), code, name, e))
        PutErrorMessage(e);
    m_gen->SetText(f.area, 0, f.nameItem, 1, -1, name);
    m_confirmed[slot] = code;
    return true;
}

// The order of a range: a from after the to empties the other end (no message).
void TD081DlgFrm::CheckRange(long area, long item, long index)
{
    if (item == 2008) {
        const int from = int(atol(text(kPage1, 2008, 1))), to = int(atol(text(kPage1, 2008, 4)));
        if (from > 0 && to > 0 && from > to)
            m_gen->SetText(kPage1, 0, 2008, index == 1 ? 4 : 1, -1, QStringLiteral("0"));
        return;
    }
    if (area != kPage2 || (item != 1041 && item != 1009))
        return;
    const CodeField *fromField = codeField(kPage2, item, 1), *toField = codeField(kPage2, item, 5);
    const QString from = text(kPage2, item, 1).trimmed(), to = text(kPage2, item, 5).trimmed();
    if (from.isEmpty() || to.isEmpty() || !fromField || !toField)
        return;
    const int kind = fromField->codeKind;
    if (m_proc->FormatSqlCd(from, kind) <= m_proc->FormatSqlCd(to, kind))
        return;
    const CodeField &other = index == 1 ? *toField : *fromField;
    m_gen->SetText(kPage2, 0, item, other.index, -1, QString());
    m_gen->SetText(kPage2, 0, other.nameItem, 1, -1, QString());
    m_confirmed[int(&other - kCodeFields)].clear();
}

// The reference window of a code field: with force or when the typed code is
// not exactly one record it is shown (when show), else the record is taken at once.
bool TD081DlgFrm::ShowRefWin(const CodeField &f, bool show, bool force)
{
    if (m_ref) {
        m_ref->OnClose = nullptr;
        delete m_ref;
    }
    m_ref = new TRefKen1(this);
    m_refField = &f;
    m_ref->OnClose = [this](TRefKen1 *sender, int &) { RefKen1_Close(sender); };
    m_ref->iRefKind = f.refKind;
    m_ref->iOption = f.refKind == 4 ? int(f.item) : 0;
    m_ref->cStartText = text(f.area, f.item, f.index).trimmed();
    if (!force && m_ref->IsRecordExist() == 1) {
        RefKen1_Close(m_ref);
        return true;
    }
    if (!show)
        return false;
    m_ref->Show();
    return true;
}

void TD081DlgFrm::RefKen1_Close(TRefKen1 *sender)
{
    const CodeField *f = m_refField;
    if (!f)
        return;
    const int slot = int(f - kCodeFields);
    if (!sender || !sender->iRecordSelected) {
        m_moved = false;
        m_gen->SetText(f->area, 0, f->item, f->index, -1, m_confirmed.value(slot));
        m_gen->SetFocus(f->area, 0, f->item, f->index, -1);
        return;
    }
    const QString code = sender->cSelectedCode.trimmed();
    m_gen->SetText(f->area, 0, f->item, f->index, -1, code);
    m_gen->SetText(f->area, 0, f->nameItem, 1, -1, sender->cSelectedName.trimmed());
    m_confirmed[slot] = code;
    CheckRange(f->area, f->item, f->index);
    SetInputEnabled();
    // Chosen by a button or Space: the focus moves on as after a typed code.
    if (!m_moved)
        win::PostCall(this, [this] { focusNextChild(); });
    m_moved = false;
}

// Space on a code field opens its reference window; on a button, its action.
bool TD081DlgFrm::Space_Proc()
{
    long area = 0, index = 0;
    const long item = itemOf(m_lastEntered, &area, &index);
    if (const CodeField *f = codeField(area, item, index)) {
        ShowRefWin(*f, true, true);
        return true;
    }
    switch (item) {
    case 99001:
        F12_Proc();
        return true;
    case 99002:
        ESC_Proc();
        return true;
    case 99003:
        F1_Proc();
        return true;
    default:
        return false;
    }
}

void TD081DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ControlModifier | Qt::AltModifier))
        return;
    const bool shifted = shift & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_moved = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!shifted)
            m_moved = true;
        break;
    case Qt::Key_Escape: {
        // An open list closes first.
        QComboBox *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        if (combo && combo->view() && combo->view()->isVisible())
            return;
        ESC_Proc();
        key = 0;
        break;
    }
    case Qt::Key_Space:
        if (!shifted && qobject_cast<QLineEdit *>(QApplication::focusWidget()) && Space_Proc())
            key = 0;
        break;
    case Qt::Key_F1:
        F1_Proc();
        key = 0;
        break;
    case Qt::Key_F12:
        // The field still being typed in counts first.
        if (QWidget *w = QApplication::focusWidget()) {
            long area = 0, index = 0;
            const long item = itemOf(w, &area, &index);
            if (const CodeField *f = codeField(area, item, index); f && CheckCodeChange(*f))
                CheckRange(area, item, index);
        }
        m_moved = false;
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
    std::unique_ptr<TD080Progress> p(m_wnd->MakeProgress(this));
    QString table, e;
    int rows = 0;
    const bool ok = m_proc->ExecShukei(table, rows, e, m_knsk, p.get());
    p.reset();
    if (!ok) {
        PutErrorMessage(e);
        return;
    }
    if (rows == 0) {
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("1000N_NO_DATA"));
        m_wnd->ClearDetail(m_knsk);
        return;
    }
    TD080VCsr *c
        = m_proc->MakeVCsr(!TD080Proc::IsCutoff(m_knsk), atol(m_knsk.cKknUrgOnly) == 1, e, true, table);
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

bool TD081DlgFrm::OutSearchLog(QString &error)
{
    QString name;
    if (!m_proc->GetShmGrpNm(m_knsk.cTkskShmCd, name, error))
        return false;
    auto day = [](const QString &d) {
        const QString t = d.trimmed();
        return QStringLiteral("%1/%2/%3").arg(t.mid(0, 4), t.mid(4, 2), t.mid(6, 2));
    };
    QString text;
    if (TD080Proc::IsCutoff(m_knsk)) {
        text = QStringLiteral("請求締めグループ：%1 請求日：%2").arg(name, day(m_knsk.cSkyDay));
    } else {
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
