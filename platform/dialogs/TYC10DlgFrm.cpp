/*
 * Writes an address file for a chosen set of slips or customers. SetParameters must come before
 * the first showing, because LoadParameters then reads the records into m_rows, lists them and
 * proposes a file name. Ok_Proc builds the file from those same rows rather than reading again, so
 * what is written matches what was listed.
 */
#include "platform/dialogs/TYC10DlgFrm.h"

#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"
#include "platform/win/WinMessages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableWidgetItem>

namespace
{
constexpr long kYC10Kind = 99601, kYC10Count = 99602, kYC10File = 99603, kYC10Grid = 99611;
constexpr long kYC10Browse = 99004;
} // namespace

TYC10DlgFrm::TYC10DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YC10"))
{
    // Ties function key 5 to the 参照 button; F5_Proc does the work.
    FuncBtnTbl[5] = { kButtons, kYC10Browse, nullptr };
}

TYC10DlgFrm::~TYC10DlgFrm() = default;

void TYC10DlgFrm::SetParameters(const QString &code, const QList<long> &ids, long count)
{
    m_code = code;
    // The count is clamped to the list: with five ids, a count of 3 keeps the first three, 9 keeps
    // all five and -1 keeps none.
    m_ids = ids.mid(0, qBound(0L, count, long(ids.size())));
}

TTGrid *TYC10DlgFrm::RowGrid() const
{
    return GridOf(kYC10Grid);
}

QWidget *TYC10DlgFrm::FirstControl() const
{
    return Control(kFields, kYC10File, 1);
}

void TYC10DlgFrm::LoadParameters()
{
    const yc10::Kind kind = yc10::kindOf(m_code);
    QString e;
    if (!yc10::read(m_code, m_ids, &m_rows, &e))
        ShowError(e);
    SetText(kFields, kYC10Kind, 1, yc10::kindName(kind));
    SetText(kFields, kYC10Count, 1, CConv::CommaStr(m_rows.size()) + QStringLiteral("件"));
    // The list: the record's number or code, the addressee's name, postal code and address.
    const int name = kind == yc10::Kind::Slips ? 4 : 1;
    // Slip rows carry the name in column 4 and customer rows in column 1; postal code and the two
    // address parts follow in the next three columns. value() gives an empty text where a row is
    // shorter.
    QList<QStringList> shown;
    for (const QStringList &r : std::as_const(m_rows))
        shown.append({ r.value(0), r.value(name), r.value(name + 1),
            (r.value(name + 2) + QLatin1Char(' ') + r.value(name + 3)).trimmed() });
    TTGrid *grid = RowGrid();
    if (grid) {
        // Room for every row (a screen of 100 rows to start with).
        grid->SelectPart(0);
        // Property 23 is the number of rows the grid can hold. It must grow before FillGrid, which
        // drops the rows beyond it.
        if (grid->GetIntegerProp(23) < shown.size())
            grid->SetIntegerProp(23, long(shown.size()));
    }
    FillGrid(grid, shown);
    if (grid && kind == yc10::Kind::Customers)
        if (QTableWidgetItem *h = grid->horizontalHeaderItem(0))
            h->setText(QStringLiteral("得意先コード"));
    QString folder;
    (void)TNameMgr::Instance()->GetName(35, folder); // no work folder: the name alone
    // A separator is added only where the folder lacks one, whichever slash it uses.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    if (kind != yc10::Kind::None)
        SetText(kFields, kYC10File, 1,
            folder + QStringLiteral("宛名_%1_%2.csv").arg(yc10::kindName(kind)).arg(CConvYmd::GetNowDate()));
}

void TYC10DlgFrm::F5_Proc()
{
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("出力ファイル"),
        Text(kFields, kYC10File, 1).trimmed(), QStringLiteral("CSVファイル (*.csv)"));
    if (!f.isEmpty())
        SetText(kFields, kYC10File, 1, QDir::toNativeSeparators(f));
}

bool TYC10DlgFrm::Ok_Proc()
{
    // Shows the reason, returns the focus to the file field and yields false, so each check can
    // leave Ok_Proc in one statement.
    const auto refuse = [this](const QString &code, const QStringList &params = {}) {
        ShowError(code, params);
        if (QWidget *w = Control(kFields, kYC10File, 1))
            w->setFocus();
        return false;
    };
    if (m_rows.isEmpty())
        return refuse(QStringLiteral("YC10E_NO_DATA"));
    const QString path = Text(kFields, kYC10File, 1).trimmed();
    if (path.isEmpty())
        return refuse(QStringLiteral("YC10E_NO_FILE"));
    QByteArray bytes;
    QString e, bad;
    // The whole content is built in memory first, so a text that cannot be converted is refused
    // before the operator is asked about overwriting and before a file is touched.
    if (!yc10::csv(yc10::kindOf(m_code), m_rows, &bytes, &e, &bad))
        return refuse(e, { bad });
    // Only the answer 6 (Yes) lets an existing file be replaced; otherwise the dialog stays open.
    if (QFileInfo::exists(path)
        && TMsgMgr::Instance()->DispMsg(
               win::RegisterWindow(this), QStringLiteral("YC10Q_OVERWRITE"), { path })
            != 6)
        return false;
    if (!yc10::write(path, bytes, &e))
        return refuse(QStringLiteral("YC10E_WRITE"), { path, e });
    // Set only after a successful write, so a failed attempt leaves the earlier path.
    m_written = path;
    (void)TMsgMgr::Instance()->DispMsg(
        win::RegisterWindow(this), QStringLiteral("YC10N_DONE"), { CConv::CommaStr(m_rows.size()), path });
    return true;
}
