#pragma once
// The online-storage panel of the two backup dialogs.
//
// No online storage service exists here: the panel says so, its check box
// stays off and disabled, and the capacity shows "-MB / -MB". The capacity
// text and the page addresses keep the rules of a connected service, so a
// real one only has to answer TCVLMforFdk. Pages open in the browser, and
// only https addresses.

#include <QString>
#include <QWidget>

class QLabel;
class TZelCheckBox;
class TZelChipHelp;

class TBkupOnlinePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TBkupOnlinePanel(QWidget *parent = nullptr);

    TZelCheckBox *CkSendOnline = nullptr;
    TZelChipHelp *ZelChipHelp1 = nullptr;
    QLabel *lblCapacity1 = nullptr;
    QLabel *lblCapacity = nullptr;
    QLabel *lblHyperLink = nullptr;
    QLabel *imQVLTlogo = nullptr;

    // Loads the logo from the install folder; 0 with "0000E_SYSTEM_ERROR" when
    // the install folder cannot be read. A missing picture only shows none.
    int LoadLogo(QString &error);
    void InitOnlinePanel();
    void ShowCapacity();
    void SetSendOnline(int on);
    int SendOnline() const;

    // "%0.1fMB / %dMB [ %0.1f%%を使用中 ]" from the service's byte counts.
    static QString FormatCapacity(const QString &maxBytes, const QString &usedBytes);
    // The address of a key of section URL in QVLT.ini ("about:blank" when none).
    static QString PageAddress(const QString &key);
    // Opens an https address in the browser; false for anything else.
    static bool OpenPage(const QString &address);

    void OpenAdvertPage();
    void OpenLoginPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
