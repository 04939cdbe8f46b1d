#pragma once
// TYC33DlgFrm: the PDF options of every print dialog.
//
// The opener gives the proposed file name, its function code, the list of
// the slips of the print (for a split into one file per slip), the form and
// the automatic-mode flag; after OK (F12) it reads the file name, the
// password (empty: none), what to do after the output (0 nothing, 1 open the
// file, 2 open its folder), the split flag with the slips chosen and their
// file names, and the send flag. Esc cancels.
//
// OK refuses an empty file name, a folder that does not exist, a password
// that differs from its confirmation and a split without a chosen slip.
// File names of a split are the chosen name with the slip number appended,
// made of safe characters only, in the folder of the chosen file.

#include "platform/print/PrtTypes.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TYC33DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TYC33DlgFrm(QWidget *owner = nullptr);
    ~TYC33DlgFrm() override;

    // --- Inputs
    void SetFileName(const QString &name);
    // Without a proposed name (or with one that is empty) the function code is proposed.
    void SetFunctionCode(const QString &code);
    void SetSplitList(const QList<FDKPDF_SPLITINFO> &list);
    void SetYoshiki(const QString &code, long number);
    void SetAutoMode(int flag) { m_auto = flag; }

    // --- Results (after OK)
    QString GetFileName() const { return m_file; }
    QString GetPassWord() const { return m_password; }
    long GetAfterOutput() const { return m_after; }
    int GetSplitFlag() const { return m_splitFlag; }
    QList<FDKPDF_SPLITINFO> GetSplitList() const { return m_split; }
    int GetSendFlag() const { return m_send; }

    // Longest file name (bytes of UTF-8) the file systems take.
    static constexpr qsizetype kMaxFileNameBytes = 255;

    // The file of one slip of a split: "<name>_<slip number>.pdf" beside the
    // chosen file, the name cut to fit kMaxFileNameBytes.
    static QString SplitFileName(const QString &chosen, const QString &slipNo);
    // A file name (no folder) made from outside texts such as a company or
    // form name: path separators, characters no file system takes and
    // control characters become '_', leading dots and spaces go, and it is
    // cut (never inside a character) to leave room for ".pdf" within
    // kMaxFileNameBytes. Empty when nothing of the text is left.
    static QString SafeFileName(const QString &text);
    // The file name every print dialog proposes: "<own company>-<form>(yyyymmdd)"
    // with the program's date (CConvYmd), made safe; empty without an own name.
    static QString ProposedFileName(const QString &own, const QString &form);
    // The longest start of the text of at most maxBytes bytes of UTF-8.
    static QString utf8Cut(const QString &text, qsizetype maxBytes);
    // Validates and takes the choices; false with the message code shown.
    bool Accept();

    // Controls (tests)
    QLineEdit *FileEdit() const { return m_fileEdit; }
    QCheckBox *PasswordCheck() const { return m_pwCheck; }
    QLineEdit *PasswordEdit() const { return m_pwEdit; }
    QLineEdit *ConfirmEdit() const { return m_pwConfirm; }
    QCheckBox *SplitCheck() const { return m_splitCheck; }
    QListWidget *SlipList() const { return m_list; }
    QComboBox *AfterList() const { return m_afterList; }
    QCheckBox *SendCheck() const { return m_sendCheck; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void browse();
    void propose();
    void updateStates();
    void refuse(const QString &code, QWidget *focus);

    QString m_function;
    QString m_formCode;
    long m_formNo = 0;
    int m_auto = 0;
    QString m_proposed;
    QString m_file;
    QString m_password;
    long m_after = 0;
    int m_splitFlag = 0;
    int m_send = 0;
    QList<FDKPDF_SPLITINFO> m_split;

    QLineEdit *m_fileEdit;
    QPushButton *m_browse;
    QCheckBox *m_pwCheck;
    QLineEdit *m_pwEdit;
    QLineEdit *m_pwConfirm;
    QCheckBox *m_splitCheck;
    QListWidget *m_list;
    QComboBox *m_afterList;
    QCheckBox *m_sendCheck;
    QLabel *m_formLabel;
    QFormLayout *m_rows = nullptr;
};
