/*
 * Shows the rows of an import file in a grid and lets the operator mark which of them to take. The
 * rows and their marks live in the TD090Torikomi object, and the grid is only a window onto them:
 * FormShow has the rows made, fill sets the grid's size, and showRows writes the cells on view
 * after a scroll or resize. Marks changed by a click or by CheckAll go into the rows at once, so
 * they survive the release of a cell. Ok checks that at least one row is marked before it closes.
 */
#include "daily/D090/D095dlg.h"

#include "base/Cp932.h"
#include "daily/BatchList.h"
#include "daily/D090/D090tori.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QHelpEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QToolTip>

namespace
{
constexpr long kD095Head = 0, kD095Buttons = 9;
constexpr int kD095MarkItem = 1563;
} // namespace

// The import object is held as a bare pointer and read on each scroll, so it must outlive the
// dialog.
TD095DlgFrm::TD095DlgFrm(QWidget *owner, TD090Torikomi *tori, int lines, int shape)
    : TScreenDlg(owner, QStringLiteral("取込データのプレビュー"))
    , m_tori(tori)
    , m_lines(lines)
    , m_shape(shape)
{
    setObjectName(QStringLiteral("D095DlgFrm"));
}

TD095DlgFrm::~TD095DlgFrm() = default;

bool TD095DlgFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize) {
        // The base class gets the event first, and its answer is passed on unchanged after the
        // rows are brought up to date.
        const bool handled = TScreenDlg::eventFilter(watched, event);
        showRows();
        return handled;
    }
    if (!m_grid || watched != m_grid->viewport() || event->type() != QEvent::ToolTip)
        return TScreenDlg::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex cell = m_grid->indexAt(help->pos());
    const QString text = cell.isValid() ? cell.data().toString() : QString();
    // The width the text needs: the font's average character times its bytes,
    // leading blanks not counted.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    const QRect area = m_grid->visualRect(cell);
    // An estimate in bytes, so a double-byte character counts as two: ten of them at an average
    // width of 7 need 140 pixels, and the hint appears in a cell narrower than that.
    const qsizetype need = qsizetype(fontMetrics().averageCharWidth()) * cp932::byteLength(text.mid(lead));
    if (isEnabled() && cell.isValid() && need > area.width())
        QToolTip::showText(help->globalPos(), text, m_grid->viewport(), area, 1000);
    else
        QToolTip::hideText();
    return true;
}

void TD095DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    // The preview of a long file takes a moment: a wait window with its scale.
    TWaitMgr wait;
    (void)wait.StartScale(
        this, QStringLiteral("0"), QStringLiteral("プレビューの準備中です。しばらくお待ちください..."));
    (void)wait.DispScale(25);
    // Ends the wait window on each way out of the function, including the early returns.
    const auto ended = qScopeGuard([&wait] { (void)wait.EndScale(1); });
    (void)wait.DispScale(40);
    // Layout 0 for the 15-field files, 1 (with the barcode's 17th digit) for the 13-field ones.
    if (!BuildScreen(QStringLiteral("D095"), m_shape == 1 ? 1 : 0))
        return;
    GrowToScreen();
    QWidget *w = nullptr;
    long col = -1;
    // Looks the mark column up by its item, which yields both the grid widget and the column's
    // position in this layout.
    if (m_gen->GetCtrlObject(1, 1, kD095MarkItem, 0, w, col) == 0) {
        m_grid = qobject_cast<TTGrid *>(w);
        m_markCol = int(col);
    }
    if (!m_grid) {
        (void)wait.EndScale(1);
        ShowMsg(QStringLiteral("0000E_OUTOFMEMORY"));
        return;
    }
    m_grid->viewport()->installEventFilter(this);
    m_grid->ClearColBmp(m_markCol);
    // The pictures go in as off, then on, the order of the cell texts "0" and "1" that writeRow
    // uses.
    m_grid->AddColBmp(m_markCol, batchlist::MarkPicture(false));
    m_grid->AddColBmp(m_markCol, batchlist::MarkPicture(true));
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) == 0) {
        SetText(kD095Head, 99021, cmp.cKshNm1Jo.trimmed());
        SetText(kD095Head, 99022, cmp.cKshNm1Ge.trimmed());
    }
    (void)wait.DispScale(60);
    // Has to run before fill, which takes the row count from the list made here.
    if (!m_tori->MakePreviewData(m_tori->Preview())) {
        (void)wait.EndScale(1);
        ShowMsg(QStringLiteral("0000E_OUTOFMEMORY"));
        return;
    }
    fill();
    (void)wait.DispScale(80);
    m_grid->setFocus();
    (void)wait.DispScale(100);
}

void TD095DlgFrm::fill()
{
    const qsizetype rows = m_tori->Preview().size();
    m_grid->ClearContents();
    // An empty range tells showRows that the grid holds nothing, so it writes each row on view
    // anew.
    m_shownFrom = m_shownTo = 0;
    // The rows offered first: the grid then hides only the 100 spare rows
    // (hiding rows costs time with the rows held).
    m_grid->SetIntegerProp(22, qMax<long>(1, long(rows)));
    // A file of 250 rows gives 250 above and 350 here; an empty file gives 1 and 100.
    m_grid->SetIntegerProp(23, long(rows) + 100);
    m_grid->SetIntegerProp(18, 0);
    m_grid->SetIntegerProp(19, 0);
    showRows();
}

// Works on half-open ranges and touches only the difference between the old and the new one. With
// 20 whole rows on view, a scroll from row 0 to row 5 changes the range from 0-21 to 5-26: rows 0
// to 4 are released, 21 to 25 written, and 5 to 20 left as they are.
void TD095DlgFrm::showRows()
{
    if (!m_grid)
        return;
    const int rows = int(m_tori->Preview().size());
    // The top can lie in the spare rows past the data; the limits below then give an empty range
    // instead of an index beyond the list.
    const int top = int(m_grid->GetIntegerProp(18));
    // The row partly shown below the last whole one is written too.
    const int from = qMin(top, rows), to = qMin(rows, top + int(m_grid->GetIntegerProp(21)) + 1);
    for (int r = m_shownFrom; r < m_shownTo; ++r) {
        if (r < from || r >= to)
            m_grid->ReleaseCells(r);
    }
    for (int r = from; r < to; ++r) {
        if (r < m_shownFrom || r >= m_shownTo)
            writeRow(r);
    }
    m_shownFrom = from;
    m_shownTo = to;
}

void TD095DlgFrm::writeRow(int r)
{
    const StD090ConveniData &d = m_tori->Preview().at(r);
    m_grid->Set_CellText(r, m_markCol, d.checked ? QStringLiteral("1") : QStringLiteral("0"));
    m_grid->Set_CellEnabled(r, m_markCol, d.importable);
    const QStringList t = m_tori->PreviewTexts(d);
    QStringList cells { t[0], t[1], t[2], t[3], t[4], t[5], t[6], TD090Torikomi::FormatPreviewAmount(t[7]) };
    // The extra text moves all later cells one item on: the date t[9] goes to item 99031 in layout
    // 0 and to 99032 in layout 1. The order of cells must therefore match the item numbers of the
    // layout.
    if (m_shape == 1)
        cells << t[8];
    cells << m_tori->FormatPreviewDate(t[9]) << TD090Torikomi::FormatPreviewTime(t[10]) << t[11] << t[12]
          << t[13] << m_tori->FormatPreviewDate(t[14]) << m_tori->FormatPreviewDate(t[15]);
    for (int k = 0; k < cells.size(); ++k) {
        const int c = m_grid->ColumnOfItem(99023 + k);
        if (c >= 0)
            m_grid->Set_CellText(r, c, cells.at(k));
    }
}

void TD095DlgFrm::TGrid_VScroll(QObject *, long OldTop, long NewTop)
{
    if (OldTop != NewTop)
        showRows();
}

// Changes the marks of the whole list but rewrites only the cells held; the other rows show theirs
// when writeRow next brings them into view. The cells take the row's own mark, not the value of
// on, since the two can differ.
void TD095DlgFrm::CheckAll(bool on)
{
    TD090Torikomi::CheckAll(m_tori->Preview(), on);
    if (m_grid) {
        const QList<StD090ConveniData> &rows = m_tori->Preview();
        for (int r = m_shownFrom; r < m_shownTo; ++r)
            m_grid->Set_CellText(
                r, m_markCol, rows.at(r).checked ? QStringLiteral("1") : QStringLiteral("0"));
        m_grid->setFocus();
    }
}

void TD095DlgFrm::TGrid_BmpDown(QObject *, long Row, long, long Col)
{
    QList<StD090ConveniData> &rows = m_tori->Preview();
    // Clicks outside the mark column or on a spare row below the data are ignored.
    if (!m_grid || Col != m_markCol || Row < 0 || Row >= rows.size())
        return;
    // A row that cannot be imported keeps its mark off.
    rows[Row].checked = rows.at(Row).importable && m_grid->Get_CellText(Row, Col).trimmed() == u"1";
    // Written back so that the cell agrees with the row even when the mark was refused.
    m_grid->Set_CellText(Row, Col, rows.at(Row).checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void TD095DlgFrm::Ok()
{
    Focus(kD095Buttons, 99001, 0);
    // Read only to see whether anything is marked; the marks themselves already stand in the
    // import's rows.
    const QList<bool> marks = TD090Torikomi::Marks(m_tori->Preview());
    if (!marks.contains(true)) {
        ShowMsg(QStringLiteral("D090E_EMPTY_CHECKDATA"));
        if (m_grid)
            m_grid->setFocus();
        return;
    }
    (void)TOPLogger::Instance()->Collection(3, QStringLiteral("D090"),
        QStringLiteral("ファイル名：") + m_tori->Stt().filePath.trimmed(), QStringLiteral("取込開始"));
    Finish(1);
}

void TD095DlgFrm::Cancel()
{
    Finish(2);
}

void TD095DlgFrm::Help()
{
    OpenHelp(QStringLiteral("::/D/D095.htm"));
}

void TD095DlgFrm::Ctrl_Click(QObject *Sender)
{
    if (StdButtonClick(Sender, kD095Buttons, 99001, 99002, 0))
        return;
    switch (ItemOf(Sender)) {
    case 99004:
        CheckAll(true);
        break;
    case 99005:
        CheckAll(false);
        break;
    default:
        break;
    }
}

void TD095DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Only the bare keys count; F5 or F6 with a modifier goes on to StdKeys.
    if (shift == Qt::NoModifier && (key == Qt::Key_F5 || key == Qt::Key_F6)) {
        CheckAll(key == Qt::Key_F5);
        key = 0;
        return;
    }
    StdKeys(key, shift, {});
}
