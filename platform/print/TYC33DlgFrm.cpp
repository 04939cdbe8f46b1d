/*
 * Lets the operator settle a PDF output: file name, password, one file per slip, and what happens
 * afterwards. The setters fill the controls, and updateStates enables those that apply. Accept
 * checks the entries in order, stops at the first one refused, and writes the results to the
 * members only when all have passed. The slip entries and the rows of the list widget belong
 * together by index, so their order must stay the same.
 */
#include "platform/print/TYC33DlgFrm.h"

#include "platform/msg/TMsgMgr.h"
#include "platform/text/CConvYmd.h"
#include "platform/win/WinMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TYC33DlgFrm::TYC33DlgFrm(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("YC33DlgFrm"));
    setWindowTitle(QStringLiteral("PDFファイルの出力"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Kept because SetYoshiki shows and hides the form name's row through it.
    m_rows = form;
    m_formLabel = new QLabel(this);
    form->addRow(QStringLiteral("様式"), m_formLabel);
    form->setRowVisible(m_formLabel, false); // until a form is named
    auto *fileRow = new QHBoxLayout;
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("FileName"));
    m_fileEdit->setMinimumWidth(360);
    m_browse = new QPushButton(QStringLiteral("参照..."), this);
    fileRow->addWidget(m_fileEdit, 1);
    fileRow->addWidget(m_browse);
    auto *fileLabel = new QLabel(QStringLiteral("ファイル名(&F)"), this);
    fileLabel->setBuddy(m_fileEdit); // the mnemonic, not a literal "&F"
    form->addRow(fileLabel, fileRow);
    m_pwCheck = new QCheckBox(QStringLiteral("パスワードを設定する(&P)"), this);
    form->addRow(QString(), m_pwCheck);
    m_pwEdit = new QLineEdit(this);
    m_pwEdit->setEchoMode(QLineEdit::Password);
    m_pwEdit->setMaxLength(32);
    form->addRow(QStringLiteral("パスワード"), m_pwEdit);
    m_pwConfirm = new QLineEdit(this);
    m_pwConfirm->setEchoMode(QLineEdit::Password);
    m_pwConfirm->setMaxLength(32);
    form->addRow(QStringLiteral("パスワード(確認)"), m_pwConfirm);
    m_splitCheck = new QCheckBox(QStringLiteral("伝票ごとにファイルを分ける(&S)"), this);
    form->addRow(QString(), m_splitCheck);
    top->addLayout(form);
    m_list = new QListWidget(this);
    m_list->setMinimumHeight(120);
    top->addWidget(m_list);
    auto *after = new QFormLayout;
    m_afterList = new QComboBox(this);
    m_afterList->addItems(
        { QStringLiteral("何もしない"), QStringLiteral("ファイルを開く"), QStringLiteral("フォルダを開く") });
    after->addRow(QStringLiteral("出力後(&A)"), m_afterList);
    m_sendCheck = new QCheckBox(QStringLiteral("出力したファイルを送信する(&M)"), this);
    after->addRow(QString(), m_sendCheck);
    top->addLayout(after);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK (F12)"), this);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル (Esc)"), this);
    // This keeps both buttons from being picked as the dialog's default button; Enter is dealt
    // with in keyPressEvent.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &TYC33DlgFrm::browse);
    connect(m_pwCheck, &QCheckBox::toggled, this, &TYC33DlgFrm::updateStates);
    connect(m_splitCheck, &QCheckBox::toggled, this, &TYC33DlgFrm::updateStates);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Accept checks and stores the entries; accept, in small letters, is QDialog's own and
        // closes the dialog.
        if (Accept())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // No toggled signal has fired yet, so the first enabled states are set by hand.
    updateStates();
    m_fileEdit->setFocus();
}

TYC33DlgFrm::~TYC33DlgFrm()
{
    // The password leaves no copy behind in the controls.
    m_pwEdit->clear();
    m_pwConfirm->clear();
}

// This and SetFunctionCode may be called in either order, since each works out the proposal again.
void TYC33DlgFrm::SetFileName(const QString &name)
{
    m_proposed = name.trimmed();
    propose();
}

void TYC33DlgFrm::SetFunctionCode(const QString &code)
{
    m_function = code;
    propose();
}

// The proposed name, else the function's own: the operator never starts from nothing.
void TYC33DlgFrm::propose()
{
    // A proposed name may be a full path, so its separators must stay; only the function code goes
    // through SafeFileName.
    QString n = m_proposed.isEmpty() ? SafeFileName(m_function.trimmed()) : m_proposed;
    if (n.isEmpty()) {
        m_fileEdit->clear();
        return;
    }
    if (!n.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        n += QLatin1String(".pdf");
    // A bare "abc" becomes "abc.pdf" in the home directory, independent of the directory the
    // program runs in.
    if (QFileInfo(n).isRelative())
        n = QDir(QDir::homePath()).filePath(n);
    m_fileEdit->setText(n);
}

void TYC33DlgFrm::SetSplitList(const QList<FDKPDF_SPLITINFO> &list)
{
    m_split = list;
    m_list->clear();
    for (const FDKPDF_SPLITINFO &s : list) {
        // Items are added in the order of the list because Accept reads row i for entry i; sorting
        // the widget would tick the wrong slips.
        auto *item = new QListWidgetItem(
            QStringLiteral("%1  %2").arg(s.cDnpyNo.trimmed(), s.cTkskNm.trimmed()), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(s.bSelect ? Qt::Checked : Qt::Unchecked);
    }
    updateStates();
}

void TYC33DlgFrm::SetYoshiki(const QString &code, long number)
{
    m_formCode = code;
    m_formNo = number;
    m_formLabel->setText(code);
    m_rows->setRowVisible(m_formLabel, !code.isEmpty());
}

// Disabling the split box does not untick it. The list therefore needs both conditions, and Accept
// tests both as well.
void TYC33DlgFrm::updateStates()
{
    m_pwEdit->setEnabled(m_pwCheck->isChecked());
    m_pwConfirm->setEnabled(m_pwCheck->isChecked());
    m_splitCheck->setEnabled(!m_split.isEmpty());
    m_list->setEnabled(m_splitCheck->isChecked() && !m_split.isEmpty());
}

void TYC33DlgFrm::browse()
{
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("PDFファイルの保存先"),
        m_fileEdit->text(), QStringLiteral("PDFファイル (*.pdf)"));
    // A cancelled dialog returns an empty text and leaves the field alone. A chosen file becomes
    // the new proposal, so a later SetFunctionCode does not replace it.
    if (!f.isEmpty())
        SetFileName(f);
}

// Chosen "out.pdf" and slip number "A/12" give "out_A_12.pdf" in the same folder; a blank number
// gives "out_0.pdf". Only the last suffix is dropped, so "a.b.pdf" keeps "a.b".
QString TYC33DlgFrm::SplitFileName(const QString &chosen, const QString &slipNo)
{
    const QFileInfo fi(chosen);
    QString safe;
    for (const QChar c : slipNo.trimmed())
        safe.append(c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_'));
    if (safe.isEmpty())
        safe = QStringLiteral("0");
    const QString tail = QLatin1Char('_') + safe + QStringLiteral(".pdf");
    // The slip number stays whole; the chosen name gives way.
    const QString base = utf8Cut(fi.completeBaseName(), kMaxFileNameBytes - tail.toUtf8().size());
    return fi.dir().filePath(base + tail);
}

// Returns the longest start of text that fits into maxBytes of UTF-8 without splitting a
// character. "aあb" takes 1, 3 and 1 bytes: a limit of 4 gives "aあ", a limit of 3 just "a". Zero or
// a negative limit gives an empty text.
QString TYC33DlgFrm::utf8Cut(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character of four bytes.
        const bool pair
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype n = pair ? 4 : QStringView(text).mid(i, 1).toUtf8().size();
        if (bytes + n > maxBytes)
            break;
        bytes += n;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// An empty own gives no name, which makes propose fall back to the function code. Cleaning runs on
// the joined text, so a slash in either part becomes an underscore.
QString TYC33DlgFrm::ProposedFileName(const QString &own, const QString &form)
{
    if (own.isEmpty())
        return QString();
    return SafeFileName(own + QLatin1Char('-') + form + QLatin1Char('(')
        + QString::number(CConvYmd::GetNowDate()) + QLatin1Char(')'));
}

// Control characters, path separators and the characters Windows forbids in names become
// underscores, then leading dots and spaces go: "..a/b:c" gives "a_b_c". A text of dots alone ends
// up empty.
QString TYC33DlgFrm::SafeFileName(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const bool bad = c.category() == QChar::Other_Control || c == QLatin1Char('/')
            || c == QLatin1Char('\\') || QStringLiteral(":*?\"<>|").contains(c);
        out.append(bad ? QLatin1Char('_') : c);
    }
    qsizetype lead = 0;
    while (lead < out.size() && (out.at(lead) == QLatin1Char('.') || out.at(lead).isSpace()))
        ++lead;
    // Room for the ".pdf" the dialog adds.
    return utf8Cut(out.mid(lead), kMaxFileNameBytes - 4).trimmed();
}

// The focus moves after the message call, to the control that needs correcting; focus may be null.
void TYC33DlgFrm::refuse(const QString &code, QWidget *focus)
{
    TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), code);
    if (focus)
        focus->setFocus();
}

bool TYC33DlgFrm::Accept()
{
    QString file = m_fileEdit->text().trimmed();
    // A path that ends in a separator names a folder and no file, so it is refused too.
    if (file.isEmpty() || QFileInfo(file).fileName().isEmpty()) {
        refuse(QStringLiteral("YC33E_NO_FILE"), m_fileEdit);
        return false;
    }
    // The operator may have typed over the proposal, so suffix and home directory are applied
    // again as in propose.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    if (QFileInfo(file).isRelative())
        file = QDir(QDir::homePath()).filePath(file);
    // The folder must already exist; it is not created here.
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) {
        refuse(QStringLiteral("YC33E_NO_FOLDER"), m_fileEdit);
        return false;
    }
    // Text left in the password fields counts only while the box is ticked.
    if (m_pwCheck->isChecked()) {
        if (m_pwEdit->text().isEmpty()) {
            refuse(QStringLiteral("YC33E_NO_PASSWORD"), m_pwEdit);
            return false;
        }
        if (m_pwEdit->text() != m_pwConfirm->text()) {
            refuse(QStringLiteral("YC33E_PASSWORD_DIFF"), m_pwConfirm);
            return false;
        }
    }
    const bool split = m_splitCheck->isChecked() && !m_split.isEmpty();
    // Ticks and file names go into a copy, so a refusal below leaves m_split as it was.
    QList<FDKPDF_SPLITINFO> list = m_split;
    if (split) {
        int chosen = 0;
        for (int i = 0; i < list.size(); ++i) {
            list[i].bSelect = m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
            list[i].cFileName = list[i].bSelect ? SplitFileName(file, list[i].cDnpyNo) : QString();
            // bSelect was just set to 1 or 0, so the sum is the number of ticked slips.
            chosen += list[i].bSelect;
        }
        if (chosen == 0) {
            refuse(QStringLiteral("YC33E_NO_SLIP"), m_list);
            return false;
        }
    }
    m_file = file;
    m_password = m_pwCheck->isChecked() ? m_pwEdit->text() : QString();
    m_after = m_afterList->currentIndex();
    m_splitFlag = split ? 1 : 0;
    // Without splitting, the entries go back unchanged and may still carry bSelect from
    // SetSplitList; m_splitFlag tells whether they apply.
    m_split = list;
    m_send = m_sendCheck->isChecked() ? 1 : 0;
    return true;
}

void TYC33DlgFrm::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is not in this mask, so Enter on the number pad works like the main one.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // F12 takes the same way as the OK button: a refused entry leaves the dialog open.
    if (event->key() == Qt::Key_F12) {
        if (Accept())
            accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses a button, elsewhere it moves on.
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
            b->click();
        else
            focusNextChild();
        return;
    }
    // Other keys keep their usual meaning, such as Esc, with which QDialog rejects.
    QDialog::keyPressEvent(event);
}
