/*
 * Collects the file and the settings of a deposit import and closes with 1 once the preview has
 * been confirmed. The values live in the settings record of the import object: FormShow
 * initialises it and puts it on the screen, and fromScreen writes the screen back before a file is
 * chosen, when a mode list changes and at OK. The staff code has a path of its own: Ctrl_Enter
 * remembers it, Ctrl_Exit compares it, and openStaffRef and staffRefClosed settle a changed one.
 * They share m_savedTntshCd, the code to fall back on, and m_moved, which tells whether a key move
 * left the field.
 */
#include "daily/D090/D092dlg.h"

#include "daily/D090/D090tori.h"
#include "daily/D090/D095dlg.h"
#include "framework/RefWin.h"
#include "platform/dialogs/TRefKen1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

namespace
{
// Section numbers of the screen; an item number is looked up within its section.
constexpr long kD092File = 1, kD092Stt = 2, kD092Kshkm = 3, kD092Buttons = 9;
constexpr int kD092StaffRef = 2; // reference kind of the staff list
} // namespace

// The import object is neither copied nor freed here. The dialog edits its settings record
// directly, so the object must outlive the dialog.
TD092DlgFrm::TD092DlgFrm(QWidget *owner, TD090Torikomi *tori)
    : TScreenDlg(owner, QStringLiteral("入金データ取込"))
    , m_tori(tori)
{
    setObjectName(QStringLiteral("D092DlgFrm"));
    // Its keys do nothing only with Ctrl or Alt.
    m_keysOffWith = Qt::ControlModifier | Qt::AltModifier;
}

TD092DlgFrm::~TD092DlgFrm()
{
    // Freed before the screen, without reporting a close to a dialog half gone.
    if (m_ref) {
        m_ref->OnClose = nullptr;
        delete m_ref;
    }
}

void TD092DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown)
        return;
    // Set before the screen is built, so the set-up runs once: a later show neither builds again
    // nor overwrites what the operator has entered.
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D092")))
        return;
    GrowToScreen();
    // Must come before toScreen, which shows the record that this call prepares.
    m_tori->InitTorikomiStt();
    SetText(kD092Kshkm, 2041, QStringLiteral("　※請求締切から印刷した払込取扱票に対する入金データと、"), 0);
    SetText(kD092Kshkm, 2042,
        QStringLiteral("　　入金データ内の「振込み訂正」は、入金消込の対象となりません。"), 0);
    toScreen();
    // The starting point for Ctrl_Exit: leaving the field with this code unchanged starts no
    // search.
    m_savedTntshCd = m_tori->Stt().tntshCd.trimmed();
    // Reads the code back from the screen, as enableByMode does with the lists, so both must
    // follow toScreen.
    showStaffName();
    enableByMode();
    Focus(kD092File, 99010);
}

void TD092DlgFrm::toScreen()
{
    const StD090TorikomiStt &s = m_tori->Stt();
    SetText(kD092File, 99010, s.filePath);
    SetChecked(kD092File, 99013, s.rename != 0);
    SetListIndex(kD092Stt, 99012, s.dateMode);
    // A date of 0 means none and is shown as an empty field; fromScreen turns the empty field back
    // into 0.
    SetText(kD092Stt, 21002, s.fixedDate ? QString::number(s.fixedDate) : QString());
    SetListIndex(kD092Stt, 5025, s.tntshMode);
    SetText(kD092Stt, 1009, s.tntshCd);
    SetText(kD092Stt, 1048, QString::number(s.fsn1));
    SetText(kD092Stt, 1049, QString::number(s.fsn2));
    SetListValue(kD092Stt, 21003, s.nyknKb);
    SetText(kD092Stt, 21005, s.bikou);
    SetChecked(kD092Stt, 99014, s.sokuho != 0);
    SetChecked(kD092Kshkm, 2040, s.kshkm != 0);
}

void TD092DlgFrm::fromScreen()
{
    StD090TorikomiStt &s = m_tori->Stt();
    s.filePath = Text(kD092File, 99010).trimmed();
    s.rename = Flag(kD092File, 99013);
    // A list without a selection gives a negative index, which is stored as 0, the fixed date. The
    // staff mode below is treated alike.
    s.dateMode = qMax(0, ListIndex(kD092Stt, 99012));
    s.fixedDate = Text(kD092Stt, 21002).trimmed().toInt();
    s.tntshMode = qMax(0, ListIndex(kD092Stt, 5025));
    s.tntshCd = Text(kD092Stt, 1009).trimmed();
    s.fsn1 = Text(kD092Stt, 1048).trimmed().toInt();
    s.fsn2 = Text(kD092Stt, 1049).trimmed().toInt();
    // Unlike the two modes, the deposit kind is stored by its list value and not by its position.
    // Values below 1 become 1.
    s.nyknKb = int(qMax(1L, ListValue(kD092Stt, 21003)));
    // Kept untrimmed, unlike the other texts, so blanks typed by the operator stay in the
    // description.
    s.bikou = Text(kD092Stt, 21005);
    s.sokuho = Flag(kD092Stt, 99014);
    s.kshkm = Flag(kD092Kshkm, 2040);
}

// Index 0 is the fixed choice in both lists, and only then can the date or the staff code be
// typed. With index 1 the field is disabled but keeps its content.
void TD092DlgFrm::enableByMode()
{
    Enable(kD092Stt, 21002, ListIndex(kD092Stt, 99012) == 0);
    Enable(kD092Stt, 1009, ListIndex(kD092Stt, 5025) == 0);
}

void TD092DlgFrm::chooseFile()
{
    // Takes over a path typed just now, so that the chooser starts in its folder and not in that
    // of the earlier setting.
    fromScreen();
    const QString start = QFileInfo(m_tori->Stt().filePath).path();
    const QString chosen = ChooseFile ? ChooseFile(start)
                                      : QFileDialog::getOpenFileName(this, QString(), start,
                                          QStringLiteral("CSVファイル(*.csv);;全てのファイル(*)"));
    if (chosen.isEmpty())
        return;
    m_tori->Stt().filePath = chosen;
    SetText(kD092File, 99010, chosen);
}

void TD092DlgFrm::Ok()
{
    // Moving the focus makes a staff code still being edited run through Ctrl_Exit. Without this,
    // OK from the keyboard would go on with a code that was never looked up.
    Focus(kD092Buttons, 99001, 0);
    // A staff code left for the reference window: the choice comes first.
    if (m_ref && m_ref->isVisible())
        return;
    fromScreen();
    const StD090TorikomiStt &s = m_tori->Stt();
    if (s.filePath.isEmpty()) {
        ShowMsg(QStringLiteral("D090E_NO_INPUT"));
        Focus(kD092File, 99010);
        return;
    }
    if (!TD090Torikomi::CheckPathChar(s.filePath)) {
        ShowMsg(QStringLiteral("D090E_INVALID_CHARACTER"));
        Focus(kD092File, 99010);
        return;
    }
    if (!QFileInfo(s.filePath).isFile()) {
        ShowMsg(QStringLiteral("D090E_FILE_NOTFOUND"));
        Focus(kD092File, 99010);
        return;
    }
    // Only mode 0 uses the typed date; in the other modes an empty one is no obstacle.
    if (s.dateMode == 0 && s.fixedDate == 0) {
        ShowMsg(QStringLiteral("D090E_DATE_NO_INPUT"));
        Focus(kD092Stt, 21002);
        return;
    }
    // Compared after cleaning and without regard to case: C:/in/a.csv and c:/in/./A.csv count as
    // the same file. Only the answer 6 (Yes) goes on.
    if (QDir::cleanPath(s.filePath).compare(QDir::cleanPath(s.lastFile), Qt::CaseInsensitive) == 0
        && Ask(QStringLiteral("D090N_ASK_SAME_FILE")) != 6)
        return;
    int lines = 0, shape = 0;
    if (!m_tori->CheckImportFile(lines, shape)) {
        // The invalid-file message takes the path of the error log as its parameter; the other
        // faults are shown without one.
        const QString fault = m_tori->CheckImportFault();
        if (fault == QLatin1String("D090E_INVALID_FILE"))
            ShowMsg(fault, { QDir::toNativeSeparators(m_tori->GetErrLogPath()) });
        else
            ShowMsg(fault);
        Focus(kD092File, 99010);
        return;
    }
    TD095DlgFrm preview(this, m_tori, lines, shape);
    // Any result but 1 returns to this dialog with its settings intact, so they can be corrected
    // and tried again.
    const int result = PreviewRunner ? PreviewRunner(&preview) : ShowModalForm(&preview);
    if (result == 1)
        Finish(1);
}

void TD092DlgFrm::Cancel()
{
    // Settings already copied to the record are not taken back, but F6 ends on any result but 1,
    // before they are stored.
    Finish(2);
}

void TD092DlgFrm::Help()
{
    OpenHelp(QStringLiteral("::/D/D092.htm"));
}

void TD092DlgFrm::Ctrl_Click(QObject *Sender)
{
    if (StdButtonClick(Sender, kD092Buttons, 99001, 99002, 0))
        return;
    const long item = ItemOf(Sender);
    if (item == 99011)
        chooseFile();
    else if (item == 1009 && qobject_cast<TRefWin *>(Sender)) {
        // Opened by the button, so no key move is pending: after a choice staffRefClosed itself
        // moves on to the next field.
        m_moved = false;
        openStaffRef(true);
    }
}

bool TD092DlgFrm::isStaffCode(const QObject *sender) const
{
    // Item 1009 has a reference button besides its entry field, so the control is compared and not
    // the item number.
    return sender && sender == Ctrl(kD092Stt, 1009, 1);
}

void TD092DlgFrm::showStaffName()
{
    SetText(kD092Stt, 1010, m_tori->GetTntshNm(Text(kD092Stt, 1009).trimmed()));
}

void TD092DlgFrm::Ctrl_Enter(QObject *Sender)
{
    TScreenDlg::Ctrl_Enter(Sender);
    if (isStaffCode(Sender))
        m_savedTntshCd = Text(kD092Stt, 1009).trimmed();
}

// A changed staff code is looked up when its field is left: one staff member
// is taken at once, otherwise the reference window offers the list.
void TD092DlgFrm::Ctrl_Exit(QObject *Sender)
{
    TScreenDlg::Ctrl_Exit(Sender);
    if (m_ref && m_ref->isVisible())
        return; // the focus went to the reference window
    // A key move out of another field must not be taken later for a move out of the staff code.
    if (!isStaffCode(Sender)) {
        m_moved = false;
        return;
    }
    const QString code = Text(kD092Stt, 1009).trimmed();
    // An unchanged code needs no search, and an emptied one is accepted as no staff member: with
    // 12 on entry and nothing on leaving, the empty code becomes the new fallback.
    if (code == m_savedTntshCd || code.isEmpty()) {
        m_savedTntshCd = code;
        showStaffName();
        m_moved = false;
        return;
    }
    // m_moved is left as it is, so that staffRefClosed knows whether the operator has already
    // moved on.
    openStaffRef(false);
}

// browse: the whole list (button, Space); otherwise the typed code is searched
// and, naming exactly one staff member, taken without showing the window.
void TD092DlgFrm::openStaffRef(bool browse)
{
    // The callback is detached first, so that deleting the old window cannot run staffRefClosed
    // and put an old code back while the new search starts.
    if (m_ref) {
        m_ref->OnClose = nullptr;
        delete m_ref;
    }
    m_ref = new TRefKen1(this);
    m_ref->OnClose = [this](TRefKen1 *sender, int &) { staffRefClosed(sender); };
    m_ref->iRefKind = kD092StaffRef;
    m_ref->cStartText = browse ? QString() : Text(kD092Stt, 1009).trimmed();
    // No match and several matches both lead to the list; only a single one is taken here.
    if (!browse && m_ref->IsRecordExist() == 1) {
        // The operator's own move of the focus stands.
        SetText(kD092Stt, 1009, m_ref->cSelectedCode.trimmed());
        m_savedTntshCd = m_ref->cSelectedCode.trimmed();
        showStaffName();
        m_moved = false;
        return;
    }
    m_ref->Show();
}

void TD092DlgFrm::staffRefClosed(TRefKen1 *sender)
{
    // Closed without a choice: the last accepted code returns. With 12 on entry and an unknown 99
    // typed, the field shows 12 again and gets the focus back.
    if (!sender || !sender->iRecordSelected) {
        SetText(kD092Stt, 1009, m_savedTntshCd);
        showStaffName();
        m_moved = false;
        Focus(kD092Stt, 1009);
        return;
    }
    m_savedTntshCd = sender->cSelectedCode.trimmed();
    SetText(kD092Stt, 1009, m_savedTntshCd);
    showStaffName();
    // Chosen from the button or Space: on to the next field, as Tab would.
    if (!m_moved) {
        // The Tab is posted and not sent, so it is handled after this callback has returned and
        // with the focus back in the staff code.
        Focus(kD092Stt, 1009);
        if (QWidget *code = Ctrl(kD092Stt, 1009, 1))
            QCoreApplication::postEvent(code, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    }
    m_moved = false;
}

void TD092DlgFrm::ZelComboBox_CloseUp(QObject *)
{
    fromScreen();
    enableByMode();
}

// A mode chosen without the drop-down list (keys, wheel) counts as well.
void TD092DlgFrm::Ctrl_Change(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 99012 || item == 5025)
        ZelComboBox_CloseUp(Sender);
}

void TD092DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (!KeysOn(shift))
        return;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Noted before StdKeys handles the key, because a focus move made there runs Ctrl_Exit,
        // which may need the flag.
        m_moved = true;
        break;
    case Qt::Key_Space:
        m_moved = false;
        if (isStaffCode(QApplication::focusWidget())) {
            // Space asks for the whole list. The emptied field is filled again by staffRefClosed,
            // with the choice or the former code, and key 0 keeps the blank from being handled
            // further.
            SetText(kD092Stt, 1009, QString());
            openStaffRef(true);
            key = 0;
            return;
        }
        break;
    default:
        break;
    }
    StdKeys(
        key, shift, { { kD092Stt, 99012 }, { kD092Stt, 5025 }, { kD092Stt, 21003 }, { kD092Stt, 21005 } });
}
