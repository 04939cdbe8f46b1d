#pragma once
// TZelEditButton: a field for an e-mail address, a web address, a file name
// or a picture file: a TLEdit with one or two buttons on its right.
//
//   kind 0 mail     "送る"  sends a mail to the address (a mailto: address)
//   kind 1 browser  "開く"  opens the web address
//   kind 2 file     "開く"  opens the file          "参照"  chooses a file
//   kind 3 picture  "開く"  opens the picture       "選択"  chooses a picture
//
// The texts come from data fields, so what the main button opens is checked
// first (CheckTarget) and handed to the desktop as one URL, never to a shell:
// only http and https addresses, mailto: addresses of one plain recipient
// (no header fields such as "?attach="), and existing plain files that are
// not programs (no execute permission, no program or script type by name or
// content). Anything else is refused with a message; a file that does not
// exist gets "not found".
//
// A picture field checks on leaving that its name still denotes a loadable
// picture (or is empty); otherwise the text it had when it was entered comes
// back. The composite raises OnEditEnter, OnEditExit and OnEditChange once for
// the whole control, however the focus moves among its parts.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class TLEdit;
class TZelButton;

class TZelEditButton : public QWidget
{
    Q_OBJECT

public:
    enum Kind : short { kMail = 0, kBrowser = 1, kFile = 2, kPicture = 3 };

    // What the control asks of the desktop; tests install their own.
    struct Services {
        // Opens a checked URL; false when nothing could open it.
        std::function<bool(const QUrl &)> openUrl;
        // Asks for a file: the current name and a filter in the "text|mask|text|mask" form; empty when
        // cancelled.
        std::function<QString(QWidget *parent, const QString &current, const QString &filter)> chooseFile;
        // Shows an error text titled "システムエラー".
        std::function<void(QWidget *parent, const QString &text)> showError;
    };
    // QDesktopServices, QFileDialog and QMessageBox.
    static Services DefaultServices();

    // The outcome of checking what the main button would open.
    enum class Check { Empty, Open, NotFound, Refused };
    struct Target {
        Check check = Check::Empty;
        QUrl url; // for Open
        int errorCode = 0; // for NotFound (2) and Refused (5, or 87 for an unusable address)
    };
    [[nodiscard]] static Target CheckTarget(short kind, const QString &text);
    // True for a file that is a program: execute permission, or a program or script type.
    static bool IsExecutableFile(const QString &path);

    explicit TZelEditButton(QWidget *owner = nullptr);
    TZelEditButton(QWidget *owner, short kind);
    ~TZelEditButton() override;

    short GetKind() const { return m_kind; }
    TLEdit *Edit() const { return m_edit; }
    TZelButton *Button() const { return m_button; }
    TZelButton *Button2() const { return m_button2; }

    void SetServices(Services services);

    // Sets the composite's width and lays the parts out.
    void SetEditWidth(int width);
    // Lays out the edit for the given composite width.
    void SetEditRect(int width);
    // The height the composite needs for its font.
    int GetMinHeight() const;

    // The edit's text, after the picture check for kind 3.
    QString GetsText();
    // Shows the text (for kind 3 only a loadable picture name; else the edit is emptied).
    void SetsText(const QString &text);

    // Adds a picture format for kind 3 (ignored, true, for the other kinds); the
    // format is the name under which the image readers know it (default: the extension).
    bool AddFileFormat(const QString &extension, const QString &description, const QByteArray &format = {});
    void RegisterFileFormat();
    void UnRegisterFileFormat();
    // "画像ファイル(*.BMP,*.JPG,*.JPEG…)|*.BMP;*.JPG;*.JPEG…|すべてのファイル(*.*)|*.*"
    QString GetImageFilter() const;
    // A "text|mask|text|mask" filter in the form of QFileDialog.
    static QString QtFilter(const QString &filter);

    // True when the file can be opened for reading.
    static bool ExistedFile(const QString &path);

    // The main-button actions.
    void OpenExe();
    void OpenBrowser();
    void OpenMailer();
    // The system's text for an error code, in a message titled "システムエラー".
    void ShowErrorMessage(int code);
    static QString ErrorText(int code);

    // TabStop of the composite; the edit follows, the buttons never take Tab.
    void SetTabStop(bool on);

Q_SIGNALS:
    void OnEditEnter(QObject *sender);
    void OnEditExit(QObject *sender);
    void OnEditChange(QObject *sender);

protected:
    // Main button and second button.
    virtual void Ctrl_Click();
    virtual void Ctrl_Click2();

    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Format {
        QString extension; // upper case
        QString description;
        QByteArray format;
    };

    void CreateEdit();
    void CreateButton();
    void CreateButton2();
    void Layout();
    void UpdateColor();
    void Ctrl_Enter();
    void Ctrl_Exit();
    void Ctrl_Change();
    // The picture check: true when the name is empty or a loadable picture.
    static bool PictureOk(const QString &name);
    void Open(const Target &target);

    short m_kind = kMail;
    TLEdit *m_edit = nullptr;
    TZelButton *m_button = nullptr;
    TZelButton *m_button2 = nullptr;
    bool m_entered = false;
    QString m_entryText;
    QList<Format> m_formats;
    Services m_services;
};
