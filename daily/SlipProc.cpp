/*
 * Holds one slip as a flat list of texts and passes it to a TSlipEngine, which checks, reads and
 * saves it. Head items sit at their own index, line items at m_kind.lineSlot(row, index), and head
 * item 2036 holds the number of lines. Apart from releaseDocuments, engine calls run through
 * businessCall, which notes the changed slots and turns the outcome into 1 or 0 with a text.
 * initBase has to run first, since it sets the engine and sizes the buffers. Moves between slips
 * go through m_nav, whose order comes from the user's function settings kept in a second block of
 * texts.
 */
#include "daily/SlipProc.h"

#include "base/StdFunc.h"
#include "daily/SlipCopy.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/bizobj/TqcomShhn.h"
#include "platform/bizobj/TqcomUserKinouStt.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TProcHpr.h"
#include "base/Cp932.h"
#include "platform/managers/TDateHpr.h"
#include "daily/DailyLog.h"
#include "daily/SlipCopy.h"

namespace
{

// moveKey reports a move that finds no slip with this text, and MoveLastKey compares against it
// exactly.
const QString kReadEof = QStringLiteral("0-0-Z000N_READ_EOF");

// Empty but not null. The difference counts, because businessCall takes a change from null to
// empty for a changed slot.
QString emptyText()
{
    return QStringLiteral("");
}

QStringList emptyBuffer(int slots)
{
    return QStringList(slots, QString());
}

// A kind without function settings reads every setting as empty.
const slip::SettingsBlock kNoSettings { 0, nullptr, 0, 0, -1 };

} // namespace

// The engine and the item buffers are left to initBase; until it has run, items can be neither
// read nor set.
TSlipProc::TSlipProc(const slip::Kind &kind, HWND owner)
    : m_kind(kind)
    , m_settings(kind.settings ? *kind.settings : kNoSettings)
    , m_owner(owner)
    , m_clipLine(kind.lineItems, emptyText())
    , m_nav(kind)
{
}

// The closing call, control 6 with sub 50, goes to each object with its own block while both still
// exist. Its errors are dropped, as no caller is left to receive them. The slip engine gets no
// such call here; that is what releaseDocuments is for.
TSlipProc::~TSlipProc()
{
    m_kouza.reset();
    m_general.reset();
    if (m_shhn) {
        QString err;
        long ret = 0;
        m_shhn->DoProc(6, 50, 0, 0, m_shhnBlock, err, ret);
    }
    if (m_kinouSttObj) {
        QString err;
        long ret = 0;
        m_kinouSttObj->DoProc(6, 50, 0, 0, m_kinouSttBlock, err, ret);
    }
}

int TSlipProc::headCount() const
{
    return m_kind.headCount;
}
int TSlipProc::lineItems() const
{
    return m_kind.lineItems;
}
int TSlipProc::maxLines() const
{
    return m_kind.maxLines;
}
int TSlipProc::slotCount() const
{
    return m_kind.slotCount();
}

// The kind as the engine has it once one is set. Item positions in this class still go by m_kind,
// so the two must not be mixed when slots are computed.
const slip::Kind &TSlipProc::storedKind() const
{
    return m_engine ? m_engine->kind() : m_kind;
}

// The engine is not deleted by this class, so its owner has to keep it alive while this object is
// in use. Calling this again starts over with empty buffers and drops what was remembered from
// earlier slips.
void TSlipProc::initBase(TSlipEngine *engine)
{
    m_engine = engine;
    // Copy readers follow the engine's kind (an edition may change it).
    m_copySources.reset();
    m_stdFunc = std::make_unique<TStdFunc>();
    long user = 0;
    QString name, err;
    // Decimal places are set per user; when the user cannot be read, both items fall back to 0
    // places and the start goes on.
    if (GetUserInfo(user, name, err)) {
        TDBCommon *common = TDBCommon::Instance();
        m_decKeta2031 = common->GetDecKetaSu(2031, qint16(user));
        m_decKeta2014 = common->GetDecKetaSu(2014, qint16(user));
    } else {
        m_decKeta2031 = 0;
        m_decKeta2014 = 0;
    }
    m_work = emptyBuffer(slotCount());
    m_second = emptyBuffer(slotCount());
    m_backup = emptyBuffer(slotCount());
    m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    m_general = std::make_unique<TqcomGeneralHelper>();
    m_shhnBlock = emptyBuffer(TqcomShhn::kSlotCount);
    m_itemDecimals.clear();
    m_taxKbRead = false;
}

// ---------------------------------------------------------------------------
// Item buffer

long TSlipProc::GetHeadKmkCd(int index) const
{
    return index >= 0 && index < m_kind.headCount ? m_kind.headCodes[index] : -1;
}

long TSlipProc::GetMeisaiKmkCd(int index) const
{
    return index >= 0 && index < m_kind.lineItems ? m_kind.lineCodes[index] : -1;
}

// Positions returned here and by GetMeisaiIndex count from 1, so 0 means that the kind has no such
// item. The first item gives 1 and sits at index 0, hence the subtraction in the callers. The
// engine takes the same count from 1 as its field.
int TSlipProc::GetHeadIndex(long code) const
{
    return m_kind.headPositionOf(int(code)) + 1;
}

int TSlipProc::GetMeisaiIndex(long code) const
{
    return m_kind.linePositionOf(int(code)) + 1;
}

// The index is not checked and has to lie inside the buffer; GetData is the way in for codes that
// may be unknown. A null slot is handed out as an empty text.
QString TSlipProc::GetHeadData(int index) const
{
    const QString &s = m_work.at(index);
    return s.isNull() ? emptyText() : s;
}

void TSlipProc::SetHeadData(int index, const QString &text)
{
    m_stdFunc->SetBStrW(m_work[index], text.isNull() ? emptyText() : text);
}

// Neither row nor index is checked here, as GetData and the line loops stay within the kind's
// limits themselves.
QString TSlipProc::GetMeisaiData(int row, int index) const
{
    const QString &s = m_work.at(m_kind.lineSlot(row, index));
    return s.isNull() ? emptyText() : s;
}

void TSlipProc::SetMeisaiData(int row, int index, const QString &text)
{
    m_stdFunc->SetBStrW(m_work[m_kind.lineSlot(row, index)], text.isNull() ? emptyText() : text);
}

// flag 0 reads a head item and ignores row; other values read a line item, with rows counted from
// 0. An unknown code or a row out of range gives an empty text, which looks the same as an empty
// item.
QString TSlipProc::GetData(long code, short flag, long row) const
{
    if (flag == 0) {
        const int pos = GetHeadIndex(code);
        return pos == 0 ? emptyText() : GetHeadData(pos - 1);
    }
    const int pos = GetMeisaiIndex(code);
    if (pos == 0 || row < 0 || row >= m_kind.maxLines)
        return emptyText();
    return GetMeisaiData(int(row), pos - 1);
}

// Writes to the buffer only, without a check by the engine; SetField is the variant that has the
// engine check the item. Unknown codes and rows out of range are ignored without a sign.
void TSlipProc::SetData(long code, short flag, long row, const QString &text)
{
    if (flag == 0) {
        const int pos = GetHeadIndex(code);
        if (pos != 0)
            SetHeadData(pos - 1, text);
        return;
    }
    const int pos = GetMeisaiIndex(code);
    if (pos != 0 && row >= 0 && row < m_kind.maxLines)
        SetMeisaiData(int(row), pos - 1, text);
}

// Copies text by text, so dst keeps its list and gets new contents. A dst that is too short is
// replaced first, and slots that src lacks are set from a null text.
void TSlipProc::CopyData(ItemBuffer &dst, const ItemBuffer &src)
{
    const int n = slotCount();
    if (dst.size() < n)
        dst = emptyBuffer(n);
    TStdFunc f;
    for (int i = 0; i < n; ++i)
        f.SetBStrW(dst[i], i < src.size() ? src.at(i) : QString());
}

// -1 means the count in item 2036. The lines get "1" up to count and later lines keep their old
// number; 2036 itself is not written. A count above maxLines is cut to it.
void TSlipProc::SetMeisaiGyouNo(int count)
{
    if (count == -1)
        count = GetData(2036, 0, 0).trimmed().toInt();
    if (count > m_kind.maxLines)
        count = m_kind.maxLines;
    const int pos = GetMeisaiIndex(m_kind.items.lineNo) - 1;
    if (pos < 0)
        return;
    for (int i = 0; i < count; ++i)
        SetMeisaiData(i, pos, QString::asprintf("%d", i + 1));
}

// ---------------------------------------------------------------------------
// Business-object calls

bool TSlipProc::HasErrMsg(const QString &sError)
{
    return !TStdFunc::BStrToAnsi(sError).isEmpty();
}

// Gives 1 on success and 0 with errText otherwise. The engine counts row and field from 1, with 0
// for none, so callers with rows from 0 have to add 1.
short TSlipProc::businessCall(long ctrl, long sub, long row, long field, QString &errText)
{
    errText.clear();
    // m_changed describes the last call only, so it has to be used before the next one.
    m_changed.clear();
    if (!m_engine) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    const ItemBuffer before = m_work; // shared until the engine writes
    QString sError;
    long ret = 0;
    try {
        m_engine->DoProc(ctrl, sub, row, field, m_work, sError, ret);
    } catch (const std::exception &e) {
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return 0;
    }
    // Runs before the error is looked at, so slots the engine wrote are listed even when it then
    // reports an error. Null and empty count as different, although QString compares them as
    // equal.
    for (int i = 0; i < m_work.size(); ++i) {
        const QString &a = m_work.at(i);
        const QString b = i < before.size() ? before.at(i) : QString();
        if (a.isNull() != b.isNull() || a != b)
            m_changed.append(i);
    }
    if (HasErrMsg(sError)) {
        errText = sError;
        return 0;
    }
    return 1;
}

// 0 means accepted, or that the kind has no such item. -1 means that the text was the same as
// before, with errText empty, or that the engine refused it, with errText filled.
long TSlipProc::SetField(
    long code, short flag, QString &errText, short copyFlag, long row, const QString &text, long slipMode)
{
    errText.clear();
    const int pos = flag == 0 ? GetHeadIndex(code) : GetMeisaiIndex(code);
    if (pos == 0)
        return 0;
    // An empty text stores nothing and has the engine check the item as it stands. To empty an
    // item, SetData has to be called first. Texts that differ only in outer blanks count as
    // unchanged.
    if (!text.isEmpty()) {
        if (GetData(code, flag, row).trimmed() == text.trimmed())
            return -1;
        SetData(code, flag, flag == 0 ? 0 : row, text);
    }
    // The sub-control is built from bits: 1 head or 2 line, 16 or 32 by slipMode, 256 for a copy.
    // A line item with slipMode 0 and copyFlag gives 2 + 32 + 256 = 290.
    long sub = (flag == 0 ? 1 : 2) | (slipMode != 0 ? 16 : 32);
    if (copyFlag)
        sub |= 256;
    return businessCall(1, sub, flag == 0 ? 0 : row + 1, pos, errText) ? 0 : -1;
}

// Uses the controls of HozonNew (3) and HozonUpd (4) with 128, the checking pass, but for one
// line. line counts from 0, so the engine gets line + 1.
short TSlipProc::CheckMeisaiRow(long slipMode, long line, QString &errText)
{
    return businessCall(slipMode == 1 ? 3 : 4, 128, line + 1, 0, errText);
}

// Hands over the whole buffer at once, with no row or field. 17 and 33 are the bits of SetField
// for a head item, 1 + 16 and 1 + 32.
short TSlipProc::SetAllData(long newFlag, QString &errText)
{
    return businessCall(2, newFlag == 1 ? 17 : 33, 0, 0, errText);
}

// Calls the engine directly, because businessCall works on m_work alone and here all three buffers
// have their turn. Errors are dropped.
void TSlipProc::releaseDocuments()
{
    if (!m_engine)
        return;
    QString err;
    long ret = 0;
    for (ItemBuffer *b : { &m_work, &m_second, &m_backup })
        m_engine->DoProc(6, 50, 0, 0, *b, err, ret);
}

// The object's cursors go before another slip; one that stays is only logged.
void TSlipProc::closeCursors()
{
    // Failures go into a text of their own, so the caller's errText speaks only of the call that
    // follows.
    QString closeError;
    for (long sub : { 50L, 49L })
        if (!businessCall(6, sub, 0, 0, closeError))
            qCWarning(lcDaily) << "slip cursor" << sub << "not closed:" << closeError;
}

short TSlipProc::NewDnpy(QString &errText)
{
    closeCursors();
    // A new slip reads the customer's tax handling afresh, even for the same customer code.
    m_taxKbRead = false;
    return businessCall(1, 273, 0, 0, errText);
}

// A negative edp stands for no stored slip and starts a new one. Otherwise sub 0 hands over the
// search condition and sub 3 fetches the slip, in that order.
short TSlipProc::ReadDnpy(long edp, QString &errText)
{
    if (edp < 0)
        return NewDnpy(errText);
    closeCursors();
    m_taxKbRead = false;
    // Slot 0, which GetHozonKey takes for the slip's key, carries a search condition for this
    // read: 123 becomes "[=123]".
    m_work[0] = QString::asprintf("[=%ld]", edp);
    if (!businessCall(0, 0, 0, 0, errText))
        return 0;
    return businessCall(0, 3, 0, 0, errText);
}

// checkPass 1 only checks, yet the empty last line is dropped from the buffer in that pass too, so
// the check and the save after it see the same lines.
short TSlipProc::HozonNew(short checkPass, QString &errText)
{
    DropEmptyLastRow();
    return businessCall(3, checkPass == 1 ? 128 : 0, 0, 0, errText);
}

short TSlipProc::HozonUpd(short checkPass, QString &errText)
{
    DropEmptyLastRow();
    const short ok = businessCall(4, checkPass == 1 ? 128 : 0, 0, 0, errText);
    // Only a save that went through is the last one saved.
    if (checkPass != 1 && ok == 1)
        SetLastSavedDate(GetData(m_kind.items.date, 0, 0));
    return ok;
}

short TSlipProc::DeleteDnpy(short checkPass, QString &errText)
{
    return businessCall(5, checkPass == 1 ? 128 : 0, 0, 0, errText);
}

void TSlipProc::BackupData()
{
    CopyData(m_backup, m_work);
}

// The engine gets the restored buffer again as a whole. m_changed then lists only what the engine
// altered in it, not the items that the restore brought back. If the engine refuses, the buffer
// stays restored.
void TSlipProc::RestoreData(long mode)
{
    CopyData(m_work, m_backup);
    QString dropped;
    if (!SetAllData(mode, dropped))
        qCWarning(lcDaily) << "restored slip not handed back:" << dropped;
}

// ---------------------------------------------------------------------------
// Line operations

int TSlipProc::LineCount() const
{
    // Text that is no number gives 0, and a count beyond the kind's limit is cut to maxLines, so
    // the result can bound a loop over lines.
    return qBound(0, GetData(2036, 0, 0).trimmed().toInt(), m_kind.maxLines);
}

namespace
{
// Takes over the line number as well, which is why the callers number the lines again after a
// shift.
void copyLine(TSlipProc &p, int dst, int src)
{
    for (int i = 0; i < p.lineItems(); ++i)
        p.SetMeisaiData(dst, i, p.GetMeisaiData(src, i));
}

void emptyLine(TSlipProc &p, int row)
{
    for (int i = 0; i < p.lineItems(); ++i)
        p.SetMeisaiData(row, i, QString());
}
} // namespace

// A row out of range returns 0 and leaves errText as it was. In a full slip the last line falls
// out.
short TSlipProc::InsertRow(int row, long mode, QString &errText)
{
    if (row < 0 || row >= m_kind.maxLines)
        return 0;
    const int count = LineCount();
    // Runs from the bottom up, so a line is copied before it is overwritten. With 5 lines and row
    // 1: 3 to 4, 2 to 3, 1 to 2, then row 1 is emptied.
    for (int k = m_kind.maxLines - 1; k > row; --k)
        copyLine(*this, k, k - 1);
    emptyLine(*this, row);
    SetMeisaiGyouNo(qMin(count + 1, m_kind.maxLines));
    return SetAllData(mode, errText);
}

short TSlipProc::DeleteRow(int row, long mode, QString &errText)
{
    if (row < 0 || row >= m_kind.maxLines)
        return 0;
    const int count = LineCount();
    // Runs from the top down, as the lines move up: with 5 lines and row 1, 2 goes to 1, 3 to 2
    // and 4 to 3. The last line, now doubled, is emptied after it.
    for (int k = row; k < m_kind.maxLines - 1; ++k)
        copyLine(*this, k, k + 1);
    emptyLine(*this, m_kind.maxLines - 1);
    // Without this test a count of 0 would pass -1, which SetMeisaiGyouNo takes as the order to
    // read the count from item 2036.
    if (count > 0)
        SetMeisaiGyouNo(count - 1);
    return SetAllData(mode, errText);
}

// Items that ClipSkips names are kept as null, so pasting empties them in the target line instead
// of leaving its old value. The row is not checked here.
void TSlipProc::CopyRow(int row)
{
    for (int i = 0; i < m_kind.lineItems; ++i)
        m_clipLine[i] = ClipSkips(i) ? QString() : GetMeisaiData(row, i);
}

void TSlipProc::ClearClipItem(int pos)
{
    if (pos >= 0 && pos < m_clipLine.size())
        m_clipLine[pos] = QString();
}

// Replaces the whole line and moves no other.
short TSlipProc::PasteRow(int row, long mode, QString &errText)
{
    if (row < 0 || row >= m_kind.maxLines)
        return 0;
    for (int i = 0; i < m_kind.lineItems; ++i)
        SetMeisaiData(row, i, m_clipLine.value(i));
    // The lines up to the pasted one are numbered: pasting at row 4 of a slip with 2 lines also
    // gives rows 2 and 3 their numbers.
    SetMeisaiGyouNo(row + 1);
    return SetAllData(mode, errText);
}

// ---------------------------------------------------------------------------
// Slips of the kind

short TSlipProc::GetDnpyCount(long &count, short searchMode, QString &errText)
{
    errText.clear();
    // m_nav is left with this condition after the count; searchMode 0 puts an empty one in place
    // of an earlier search.
    m_nav.setCondition(searchMode != 0 ? m_search : slipnav::Condition());
    qint64 n = 0;
    if (!m_nav.count(&n, &errText))
        return 0;
    count = long(n);
    return 1;
}

// edp, number and date are the starting point and, when a slip is found, the result; otherwise
// they keep their values. fetch gives a negative value for an error and 0 for no slip, which
// becomes the end-of-rows text.
short TSlipProc::moveKey(slipnav::Dir dir, long &edp, QString &number, QString &errText, long &date)
{
    errText.clear();
    slipnav::Key from { edp, number, int(date) };
    slipnav::Key to;
    const int r = m_nav.fetch(dir, from, &to, &errText);
    if (r < 0)
        return 0;
    if (r == 0) {
        errText = kReadEof;
        return 0;
    }
    edp = long(to.edp);
    number = to.number;
    date = to.date;
    return 1;
}

short TSlipProc::MoveNextKey(long &edp, QString &number, QString &errText, long &date)
{
    return moveKey(slipnav::Dir::Next, edp, number, errText, date);
}

short TSlipProc::MovePrevKey(long &edp, QString &number, QString &errText, long &date)
{
    return moveKey(slipnav::Dir::Prev, edp, number, errText, date);
}

// Having no slip at all is a success here: the result is 1 with an empty errText and the caller's
// key unchanged.
short TSlipProc::MoveLastKey(long &edp, QString &number, QString &errText, long &date)
{
    if (moveKey(slipnav::Dir::Last, edp, number, errText, date))
        return 1;
    if (errText == kReadEof) {
        errText.clear();
        return 1;
    }
    return 0;
}

short TSlipProc::MovePosKey(long &edp, QString &number, QString &errText, long &date)
{
    return moveKey(slipnav::Dir::Pos, edp, number, errText, date);
}

// Works on copies, so the caller's own key stays where it is. From -1, no stored slip, nothing
// follows, while GetPrevKey still looks back from there. An error gives 0 just like the end.
short TSlipProc::GetNextKey(long edp, const QString &number, QString &nextNumber, long date)
{
    if (edp == -1)
        return 0;
    long e = edp, d = date;
    QString n = number, err;
    if (!moveKey(slipnav::Dir::Next, e, n, err, d))
        return 0;
    nextNumber = n;
    return 1;
}

short TSlipProc::GetPrevKey(long edp, const QString &number, QString &prevNumber, long date)
{
    long e = edp, d = date;
    QString n = number, err;
    if (!moveKey(slipnav::Dir::Prev, e, n, err, d))
        return 0;
    prevNumber = n;
    return 1;
}

// A failed look-up counts as not there, because the error text is dropped.
bool TSlipProc::ExistDnpy(long edp)
{
    QString err;
    return m_nav.exists(edp, &err) == 1;
}

// The positioning may land on another slip, so the key found has to equal the one asked for.
bool TSlipProc::ReadDnpyKey(long edp)
{
    slipnav::Key from { edp, QString(), -1 };
    slipnav::Key to;
    QString err;
    return m_nav.fetch(slipnav::Dir::Pos, from, &to, &err) == 1 && to.edp == edp;
}

// edp is set only when exactly one slip has the number. With two, the result is true, count is 2
// and edp keeps its old value, so count has to be looked at first. An error gives false and 0.
bool TSlipProc::SearchDenNo(const QString &number, long &count, long &edp)
{
    QString err;
    qint64 found = 0;
    const int n = m_nav.searchNumber(number, &found, &err);
    count = n < 0 ? 0 : n;
    if (n == 1)
        edp = long(found);
    return n > 0;
}

// ---------------------------------------------------------------------------
// Settings and user

short TSlipProc::GetUserInfo(long &number, QString &name, QString &errText)
{
    if (!m_procHpr)
        m_procHpr = std::make_unique<TProcHpr>();
    if (!m_procHpr->GetLoginUser(number, name, errText)) {
        number = 0;
        name.clear();
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return 0;
    }
    return 1;
}

short TSlipProc::ReadKinouStt(QString &errText)
{
    long user = 0;
    QString name;
    if (!GetUserInfo(user, name, errText))
        return 0;
    QString sError;
    long ret = 0;
    // A repeated read closes the earlier one on the same object; the object is made only once and
    // stays for HozonKinouStt.
    if (m_kinouSttObj)
        m_kinouSttObj->DoProc(6, 50, 0, 0, m_kinouSttBlock, sError, ret);
    else
        m_kinouSttObj = std::make_unique<TqcomUserKinouStt>();
    m_kinouSttObj->DoProc(6, 49, 0, 0, m_kinouSttBlock, sError, ret);
    if (m_kinouSttBlock.size() < kKinouSttSlots)
        m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    // Slots 0 and 1 carry the search conditions, the user and the number of the settings block.
    // User 7 gives "[=7]".
    m_kinouSttBlock[0] = QString::asprintf("[=%ld]", user);
    m_kinouSttBlock[1] = QString::asprintf("[=%d]", m_settings.number);
    // The same two steps as in ReadDnpy: 0 hands over the conditions, 3 fetches the row. An error
    // in the first ends the read.
    for (int sub : { 0, 3 }) {
        sError.clear();
        m_kinouSttObj->DoProc(0, sub, 0, 0, m_kinouSttBlock, sError, ret);
        if (HasErrMsg(sError)) {
            errText = sError;
            return 0;
        }
    }
    errText.clear();
    // The user's sort setting decides the order in which m_nav walks the slips, so it is passed on
    // as soon as it is known.
    QString order;
    GetKinouStt(m_settings.sortSetting, order);
    m_nav.setOrder(slipnav::orderOfSetting(order));
    return 1;
}

// Needs an earlier ReadKinouStt, which makes the object. Control 4 and the 128 for checkFlag 1 are
// those of HozonUpd.
short TSlipProc::HozonKinouStt(short checkFlag, QString &errText)
{
    errText.clear();
    if (!m_kinouSttObj) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return 0;
    }
    QString sError;
    long ret = 0;
    m_kinouSttObj->DoProc(4, checkFlag == 1 ? 128 : 0, 0, 0, m_kinouSttBlock, sError, ret);
    if (HasErrMsg(sError)) {
        errText = sError;
        return 0;
    }
    return 1;
}

void TSlipProc::GetKinouStt(long code, QString &text) const
{
    text.clear();
    const int slot = m_settings.slotOf(int(code));
    if (slot >= 0 && slot < m_kinouSttBlock.size())
        text = m_kinouSttBlock.at(slot);
}

// Changes the block in memory; HozonKinouStt writes it. A code that the kind's settings lack is
// ignored.
void TSlipProc::SetKinouStt(long code, const QString &text)
{
    if (m_kinouSttBlock.size() < kKinouSttSlots)
        m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    const int slot = m_settings.slotOf(int(code));
    if (slot < 0)
        return;
    m_kinouSttBlock[slot] = text;
    // A new sort setting applies to the next move at once, without waiting for the settings to be
    // stored.
    if (code == m_settings.sortSetting)
        m_nav.setOrder(slipnav::orderOfSetting(text));
}

long TSlipProc::GetKinouSttItem(int slot) const
{
    return m_settings.codeAt(slot);
}

// Puts the date into the settings block only, so it lasts beyond this object when HozonKinouStt is
// called afterwards. Kinds without a slot for it skip this.
void TSlipProc::SetLastSavedDate(const QString &ymd)
{
    if (m_kinouSttBlock.size() < kKinouSttSlots)
        m_kinouSttBlock = emptyBuffer(kKinouSttSlots);
    if (m_settings.lastDateSlot >= 0 && m_settings.lastDateSlot < kKinouSttSlots)
        m_kinouSttBlock[m_settings.lastDateSlot] = ymd;
}

// ---------------------------------------------------------------------------
// Small look-ups

short TSlipProc::ReadTaxTable(QStringList *names, QList<StTaxTable> &table, QString &errText)
{
    errText.clear();
    table.clear();
    if (names)
        names->clear();
    TqcomGeneralHelper g;
    QStringList data = { QStringLiteral("iTaxRateKbCd"), QStringLiteral("cTaxKbNm"),
        QStringLiteral("iTaxRateKaiseiKshDay"), QStringLiteral("iTaxRateKaiseiShryDay"),
        QStringLiteral("mTaxRate") };
    const QString tax = QStringLiteral("Tax");
    if (g.DoProcAlter(tax, 0, 6, &data, 5, errText) < 0)
        return 0;
    data = QStringList { QStringLiteral("iTaxGrpCd = ?") };
    if (g.DoProcAlter(tax, 0, 0, &data, 1, QVariantList { 1 }, errText) < 0)
        return 0;
    data = QStringList { QStringLiteral("iTaxRateKaiseiKshDay"), QStringLiteral("iTaxRateKaiseiShryDay") };
    if (g.DoProcAlter(tax, 0, 2, &data, 2, errText) < 0)
        return 0;
    data = QStringList(5, QString());
    // Step 5 returns the number of rows, which bounds the loop; no end-of-rows text is waited for
    // here.
    const long rows = g.DoProcAlter(tax, 0, 5, &data, 5, errText);
    if (rows < 0)
        return 0;
    // The window's table holds ten rows; further rows are not taken.
    for (long i = 0; i < rows && table.size() < kTaxTableRows; ++i) {
        data = QStringList(5, QString());
        if (g.DoProcAlter(tax, 0, 4, &data, 5, errText) < 0)
            return 0;
        StTaxTable t;
        t.iTaxRateKbCd = data.at(0).toInt();
        t.cTaxKbNm = data.at(1);
        t.iTaxRateKaiseiKshDay = data.at(2).toInt();
        // A stored 0 becomes a day far ahead, so a comparison by day does not take it for the
        // earliest one.
        t.iTaxRateKaiseiShryDay = data.at(3).toInt() == 0 ? 21001231 : data.at(3).toInt();
        t.mTaxRate = data.at(4).toDouble();
        table.append(t);
        if (names)
            names->append(t.cTaxKbNm);
    }
    errText.clear();
    return 1;
}

// Returns the width of the edited number, or -1 with both outputs 0 when the item cannot be read.
int TSlipProc::GetKetaSu(long code, int &digits, int &decimals)
{
    digits = 0;
    decimals = 0;
    TqcomGeneralHelper g;
    QString err;
    const QString kmk = QStringLiteral("Kmk");
    QStringList data = { QStringLiteral("iKetaSu"), QStringLiteral("iDecKetaSu") };
    if (g.DoProcAlter(kmk, 0, 6, &data, 2, err) < 0)
        return -1;
    data = QStringList { QStringLiteral("iKmkCd = ?") };
    if (g.DoProcAlter(kmk, 0, 0, &data, 1, QVariantList { qlonglong(code) }, err) < 0)
        return -1;
    data = QStringList(2, QString());
    if (g.DoProcAlter(kmk, 0, 4, &data, 2, err) < 0)
        return -1;
    const int k = data.at(0).toInt();
    const int d = data.at(1).toInt();
    digits = k;
    decimals = d;
    // Digits, a separator for each further group of three, then the point and the decimals. 9
    // digits with 2 decimals give 9 + 2 + 3 = 14, as in 123,456,789.00. Without decimals the point
    // is left out too.
    return k + (k - 1) / 3 + (d != 0 ? d + 1 : 0);
}

short TSlipProc::GetSgyCd(long itemCode, const QString &value)
{
    return short(TDBCommon::Instance()->GetSgyCd(itemCode, value.trimmed().toLong()));
}

short TSlipProc::GetKoteiKbnCd(long itemCode, long work)
{
    return short(TDBCommon::Instance()->GetKoteiKbnCd(itemCode, work));
}

QString TSlipProc::GetKmkNm(long code)
{
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Kmk");
    QStringList data = { QStringLiteral("cKmkNm") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return emptyText();
    data = QStringList { QStringLiteral("iKmkCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { qlonglong(code) }, err) < 0)
        return emptyText();
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) < 0)
        return emptyText();
    // The name as the 128-byte buffer holds it.
    return cp932::cut(data.at(0), 127);
}

void TSlipProc::FormatDate(const QString &ymd, QString &out)
{
    out.clear();
    const QString d = ymd.trimmed();
    // Blank texts, texts beginning with 9999 and those that are zero or no number show as an empty
    // date.
    if (d.isEmpty() || d.startsWith(QLatin1StringView("9999")) || d.toLongLong() == 0)
        return;
    StCMP rec;
    const bool era = TCmpMgr::Instance()->GetCmpData(rec) == 0 && rec.iWarekiFlg == 1;
    if (era) {
        TDateHpr hpr;
        // A date outside the era table is shown as a plain date below.
        if (hpr.ConvWareki(out, d, 0))
            return;
    }
    out = d.mid(0, 4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2);
}

// ---------------------------------------------------------------------------
// Blank lines and slip key

// The customer's tax handling (iTkskNInt1); 6 when it has none. Read once
// per customer code: the blank-line test runs for many lines in a row.
int TSlipProc::customerTaxKb()
{
    // The code as entered is the key of the remembered value, so changing the customer leads to a
    // new read by itself.
    const QString code = GetData(m_kind.items.customer, 0, 0).trimmed();
    if (m_taxKbRead && code == m_taxKbCustomer)
        return m_taxKb;
    // Marked as read before the query runs. If that fails, 6 stands for this code until another
    // customer or slip comes, and the query is not repeated for each line.
    m_taxKbCustomer = code;
    m_taxKbRead = true;
    m_taxKb = 6;
    // A consumer has no tax handling of its own; its code names no customer.
    if (code.isEmpty() || ConsumerEdition())
        return m_taxKb;
    TqcomGeneralHelper g;
    QString err;
    const QString table = QStringLiteral("Tksk");
    QStringList data = { QStringLiteral("iTkskNInt1") };
    if (g.DoProcAlter(table, 0, 6, &data, 1, err) < 0)
        return m_taxKb;
    // Starts as the code itself and is then brought into the form the customer table is searched
    // by.
    QString formatted = code;
    (void)TDBCommon::Instance()->GetFormatedCd(13, code, formatted);
    data = QStringList { QStringLiteral("cTkskCd = ?") };
    if (g.DoProcAlter(table, 0, 0, &data, 1, QVariantList { formatted }, err) < 0)
        return m_taxKb;
    data = QStringList(1, QString());
    if (g.DoProcAlter(table, 0, 3, &data, 1, err) >= 0 && !data.at(0).trimmed().isEmpty())
        m_taxKb = data.at(0).trimmed().toInt();
    return m_taxKb;
}

// A line that holds nothing but what a new line gets: its kind, the
// customer's tax handling and what the kind's empty-line items allow.
int TSlipProc::IsEmptyRow(int row)
{
    // 0 means not empty, so a row out of range is never taken for one that may be dropped.
    if (row < 0 || row >= m_kind.maxLines)
        return 0;
    const slip::EmptyLine &e = m_kind.emptyLine;
    // A line without a kind is not the untouched new line looked for here, so it does not count as
    // empty either.
    const int kindPos = GetMeisaiIndex(m_kind.lineKindItem) - 1;
    if (kindPos < 0 || TDBCommon::IsEmptyVal(GetMeisaiData(row, kindPos), 1))
        return 0;
    const int kbPos = e.taxItem != 0 ? GetMeisaiIndex(e.taxItem) - 1 : -1;
    if (kbPos >= 0) {
        const QString kb = GetMeisaiData(row, kbPos);
        // A blank tax handling is no content. One that is set has to be the customer's own; when
        // that is 6, a set value makes the line count as filled.
        if (!TDBCommon::IsEmptyVal(kb, 1)) {
            const int customerKb = customerTaxKb();
            if (customerKb == 6 || kb.trimmed().toInt() != customerKb)
                return 0;
        }
    }
    const int lineNoPos = GetMeisaiIndex(m_kind.items.lineNo) - 1;
    // What is left has to be blank, or zero for the items in the zero list, where "0" and "0.00"
    // both pass. The line number is skipped because numbering also fills it in untouched lines.
    for (int pos = 0; pos < m_kind.lineItems; ++pos) {
        const int code = m_kind.lineCodes[pos];
        if (pos == kindPos || pos == kbPos || pos == lineNoPos
            || slip::Kind::listed(e.ignored, e.ignoredCount, code))
            continue;
        if (slip::Kind::listed(e.zero, e.zeroCount, code)) {
            if (TStdFunc::WtoF(GetMeisaiData(row, pos)) != 0.0)
                return 0;
        } else if (!TDBCommon::IsEmptyVal(GetMeisaiData(row, pos), 0)) {
            return 0;
        }
    }
    return 1;
}

// Looks at the last line only: of two empty lines at the end, one stays. The item texts are
// emptied before the count goes down, so nothing is left behind the last line.
void TSlipProc::DropEmptyLastRow()
{
    const int count = GetData(2036, 0, 0).trimmed().toInt();
    // The only line stays: the save then names what it lacks (an amount, a
    // product) where a slip without lines would be all it could say.
    if (count <= 1 || count > m_kind.maxLines)
        return;
    if (IsEmptyRow(count - 1) != 1)
        return;
    for (int pos = 0; pos < m_kind.lineItems; ++pos)
        SetMeisaiData(count - 1, pos, emptyText());
    SetData(2036, 0, 0, QString::number(count - 1));
}

// row may be -1, which asks about the first line. With 3 lines, row 2 gives 0, as no line follows
// it.
int TSlipProc::IsNextRowOfWork(int row, int work)
{
    const int count = GetData(2036, 0, 0).trimmed().toInt();
    if (row < -1 || row + 1 >= count || row + 1 >= m_kind.maxLines)
        return 0;
    return GetSgyCd(m_kind.lineKindItem, GetData(m_kind.lineKindItem, 1, row + 1)) == work ? 1 : 0;
}

int TSlipProc::IsNextRowNebiki(int row)
{
    return IsNextRowOfWork(row, 3);
}

// The parameters also say what is wanted: edp and day are filled only if they come in as non-zero,
// number only if it is not "0". When one of the three items is empty, the result is false and
// nothing is written.
bool TSlipProc::GetHozonKey(long &edp, long &day, QString &number) const
{
    const QString e = GetHeadData(0);
    const QString n = GetData(m_kind.items.number, 0, 0);
    const QString d = GetData(m_kind.items.date, 0, 0);
    if (e.isEmpty() || n.isEmpty() || d.isEmpty())
        return false;
    if (edp != 0)
        edp = e.trimmed().toLong();
    if (day != 0)
        day = d.trimmed().toLong();
    if (number != QLatin1StringView("0"))
        number = n;
    return true;
}
