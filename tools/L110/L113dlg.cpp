/*
 * Shows the outcome of the check before a batch run and the outcome of the run itself, each in a
 * read-only grid. Both constructors copy SceneRows into their grid once, so the check has to fill
 * iCheckKbn before TL113DlgFrm is made, and ExecutePrint has to finish before TL114DlgFrm is made.
 * F12 in the check dialog links the two: it runs the print, shows the result and then closes with
 * 6.
 */
#include "tools/L110/L113dlg.h"

#include "platform/msg/TMsgMgr.h"
#include "platform/screen/GridAssist.h"
#include "platform/win/WinMessages.h"
#include "tools/L110/L110proc.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The grid starts without rows, so the caller sets the row count before filling it. headers and
// widths go by the same column index and need the same length.
QTableWidget *NewL110Grid(QWidget *parent, const QStringList &headers, const QList<int> &widths)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    int total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        grid->setColumnWidth(c, widths.at(c));
        total += widths.at(c);
    }
    // The check grid's columns add up to 43 + 135 + 135 + 80 + 230 = 623, which gives a minimum
    // width of 627.
    grid->setMinimumWidth(total + 4);
    gridassist::InstallCutTextHints(grid);
    gridassist::InstallPagingKeys(grid);
    return grid;
}

// The row must already exist in the grid, which then owns the new items and deletes those they
// replace. Leaving out ItemIsEditable makes each cell read-only by itself, whatever the edit
// triggers are.
void SetL110GridRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setBackground(QColor(0xC0, 0xC0, 0xC0));
        item->setForeground(Qt::black);
        grid->setItem(row, c, item);
    }
}

// ---------------------------------------------------------------------------
// Print check

TL113DlgFrm::TL113DlgFrm(QWidget *owner, TL110Proc *proc, QWidget *formToHide)
    : TL110BaseDlg(owner, formToHide, QStringLiteral("::/L/L113.htm"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("L113DlgFrm"));
    setWindowTitle(QStringLiteral("まとめて印刷－印刷チェック"));
    auto *top = new QVBoxLayout(this);
    (void)AddGuide(top,
        { QStringLiteral("印刷チェックを行いました。"),
            QStringLiteral("このまま印刷してよい場合は、「実行」を選択してください。"),
            QStringLiteral("設定内容を見直したい場合は、「戻る」を選択してください。") });
    for (const char *note : { "※ご注意ください。", "・チェック結果が「エラー」のものは印刷されません。",
             "・チェック結果が「警告」のものは印刷できますが、設定どおり印刷されない可能性があります。",
             "詳しくはメッセージ内容をご確認ください。" })
        top->addWidget(new QLabel(QString::fromUtf8(note), this));
    m_grid = NewL110Grid(this,
        { QStringLiteral("印刷順"), QStringLiteral("帳票グループ"), QStringLiteral("印刷条件"),
            QStringLiteral("チェック結果"), QStringLiteral("メッセージ") },
        { 43, 135, 135, 80, 230 });
    // n counts grid rows, not scene rows: check values 0, 1, 0, 2 give two grid rows, for the
    // second and fourth scene rows. A value other than 0 and 1 is shown as an error.
    int n = 0;
    for (const StSceneMsInfo &r : proc->SceneRows) {
        if (r.iCheckKbn == 0)
            continue;
        m_grid->setRowCount(n + 1);
        SetL110GridRow(m_grid, n++,
            { QString::number(r.iOrder), r.cReportGroupNm, r.cPrtJknNm,
                r.iCheckKbn == 1 ? QStringLiteral("警告") : QStringLiteral("エラー"), r.cCheckMsg });
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(m_grid, 1);

    const QList<QPushButton *> keys = AddKeyRow(top,
        { { Qt::Key_F5, QStringLiteral("戻る(F5)"), QStyle::SP_ArrowBack, [this] { done(7); } },
            { Qt::Key_F12, QStringLiteral("実行(F12)"), QStyle::SP_DialogYesButton, [this] { F12_Proc(); } },
            { Qt::Key_Escape, QStringLiteral("キャンセル\n(Esc)"), QStyle::SP_DialogCancelButton,
                [this] { Esc_Proc(); } } });
    resize(676, 387);
    // Index 1 is the F12 entry of the list above; a key put in before it would move the focus to
    // another button.
    keys.at(1)->setFocus();
}

TL113DlgFrm::~TL113DlgFrm() = default;

void TL113DlgFrm::Esc_Proc()
{
    const int answer
        = TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("L110N_CONFIRM_CANCEL"));
    // The answers 6 and 1 both confirm; after a different one the dialog stays open.
    if (answer == 6 || answer == 1)
        done(2);
}

void TL113DlgFrm::F12_Proc()
{
    // Neither the return value nor the text is used here, as the result dialog shows the state of
    // each row from bPrinted.
    QString err;
    (void)m_proc->ExecutePrint(this, false, err);
    {
        TL114DlgFrm result(this, *m_proc, this);
        (void)RunModal(&result);
    }
    // The result dialog's own code is dropped, so the caller gets 6 whatever was printed.
    done(6);
}

// ---------------------------------------------------------------------------
// Print result

TL114DlgFrm::TL114DlgFrm(QWidget *owner, const TL110Proc &proc, QWidget *formToHide)
    : TL110BaseDlg(owner, formToHide, QStringLiteral("::/L/L114.htm"))
{
    setObjectName(QStringLiteral("L114DlgFrm"));
    setWindowTitle(QStringLiteral("まとめて印刷-印刷結果"));
    auto *top = new QVBoxLayout(this);
    (void)AddGuide(top,
        { QStringLiteral("帳票をまとめて印刷しました。"), QStringLiteral("印刷結果は以下の通りです。") });
    top->addWidget(new QLabel(QStringLiteral("印刷結果が「○」でも印刷されない場合があります。"), this));
    top->addWidget(
        new QLabel(QStringLiteral("詳細をご覧になるにはヘルプボタンをクリックしてください。"), this));
    m_grid = NewL110Grid(this,
        { QStringLiteral("印刷順"), QStringLiteral("帳票グループ"), QStringLiteral("印刷条件"),
            QStringLiteral("出力されるプリンター"), QStringLiteral("印刷結果") },
        { 43, 165, 165, 197, 60 });
    // The rows are listed without a filter, so grid row and scene index are the same and the row
    // count can be set once.
    m_grid->setRowCount(int(proc.SceneRows.size()));
    for (int i = 0; i < proc.SceneRows.size(); ++i) {
        const StSceneMsInfo &r = proc.SceneRows.at(i);
        SetL110GridRow(m_grid, i,
            { QString::number(r.iOrder), r.cReportGroupNm, r.cPrtJknNm, r.cPrinterNm,
                PrintResultText(r.bPrinted) });
        // SetL110GridRow has just made this item; item() returns null for a cell that was never
        // set.
        m_grid->item(i, 4)->setTextAlignment(Qt::AlignCenter);
    }
    top->addWidget(m_grid, 1);

    const QList<QPushButton *> keys = AddKeyRow(top,
        { { Qt::Key_F12, QStringLiteral("終了(F12)"), QStyle::SP_DialogCloseButton, [this] { done(2); } } });
    // Esc has no button of its own here, so its action is registered apart from the key row.
    SetKeyProc(Qt::Key_Escape, [this] { done(2); });
    resize(676, 372);
    keys.at(0)->setFocus();
}

TL114DlgFrm::~TL114DlgFrm() = default;

QString TL114DlgFrm::PrintResultText(int printed)
{
    switch (printed) {
    case 1:
        return QStringLiteral("○");
    case 2:
        return QStringLiteral("対象なし");
    // The starting value 0 ends up here, so a row that the run did not mark shows ×.
    default:
        return QStringLiteral("×");
    }
}
