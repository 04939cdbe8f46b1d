#include "daily/D090/D092dlg.h"

#include "daily/D090/D090tori.h"
#include "daily/D090/D095dlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace
{
constexpr long kD092File = 1, kD092Stt = 2, kD092Kshkm = 3, kD092Buttons = 9;
} // namespace

TD092DlgFrm::TD092DlgFrm(QWidget *owner, TD090Torikomi *tori)
    : TD04xDlg(owner, QStringLiteral("入金データ取込"))
    , m_tori(tori)
{
    setObjectName(QStringLiteral("D092DlgFrm"));
}

TD092DlgFrm::~TD092DlgFrm() = default;

void TD092DlgFrm::FormShow()
{
    TD04xDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D092")))
        return;
    GrowToScreen();
    m_tori->InitTorikomiStt();
    SetText(kD092Kshkm, 2041, QStringLiteral("　※請求締切から印刷した払込取扱票に対する入金データと、"), 0);
    SetText(kD092Kshkm, 2042,
        QStringLiteral("　　入金データ内の「振込み訂正」は、入金消込の対象となりません。"), 0);
    toScreen();
    enableByMode();
    Focus(kD092File, 99010);
}

void TD092DlgFrm::toScreen()
{
    const StD090TorikomiStt &s = m_tori->Stt();
    SetText(kD092File, 99010, s.filePath);
    SetChecked(kD092File, 99013, s.rename != 0);
    SetListIndex(kD092Stt, 99012, s.dateMode);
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
    s.dateMode = qMax(0, ListIndex(kD092Stt, 99012));
    s.fixedDate = Text(kD092Stt, 21002).trimmed().toInt();
    s.tntshMode = qMax(0, ListIndex(kD092Stt, 5025));
    s.tntshCd = Text(kD092Stt, 1009).trimmed();
    s.fsn1 = Text(kD092Stt, 1048).trimmed().toInt();
    s.fsn2 = Text(kD092Stt, 1049).trimmed().toInt();
    s.nyknKb = int(qMax(1L, ListValue(kD092Stt, 21003)));
    s.bikou = Text(kD092Stt, 21005);
    s.sokuho = Flag(kD092Stt, 99014);
    s.kshkm = Flag(kD092Kshkm, 2040);
}

void TD092DlgFrm::enableByMode()
{
    Enable(kD092Stt, 21002, ListIndex(kD092Stt, 99012) == 0);
    Enable(kD092Stt, 1009, ListIndex(kD092Stt, 5025) == 0);
}

void TD092DlgFrm::chooseFile()
{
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
    Focus(kD092Buttons, 99001, 0);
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
    if (s.dateMode == 0 && s.fixedDate == 0) {
        ShowMsg(QStringLiteral("D090E_DATE_NO_INPUT"));
        Focus(kD092Stt, 21002);
        return;
    }
    if (QDir::cleanPath(s.filePath).compare(QDir::cleanPath(s.lastFile), Qt::CaseInsensitive) == 0
        && Ask(QStringLiteral("D090N_ASK_SAME_FILE")) != 6)
        return;
    int lines = 0, shape = 0;
    if (!m_tori->CheckImportFile(lines, shape)) {
        ShowMsg(QStringLiteral("D090E_INVALID_FILE"));
        Focus(kD092File, 99010);
        return;
    }
    TD095DlgFrm preview(this, m_tori, lines, shape);
    const int result = PreviewRunner ? PreviewRunner(&preview) : ShowModalForm(&preview);
    if (result == 1)
        Finish(1);
}

void TD092DlgFrm::Cancel()
{
    Finish(2);
}

void TD092DlgFrm::Ctrl_Click(QObject *Sender)
{
    if (StdButtonClick(Sender, kD092Buttons, 99001, 99002, 0))
        return;
    if (ItemOf(Sender) == 99011)
        chooseFile();
}

void TD092DlgFrm::ZelComboBox_CloseUp(QObject *)
{
    fromScreen();
    enableByMode();
}

void TD092DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(
        key, shift, { { kD092Stt, 99012 }, { kD092Stt, 5025 }, { kD092Stt, 21003 }, { kD092Stt, 21005 } });
}
