#pragma once
// TOshiraseForm: the notice window ("お知らせ"), a tool window that stays
// beside its owner without being modal. It lists the notice lines it is
// given; the maker's notice service that feeds it in the original is not
// part of this system, so a window nobody fills says that there are none.
// Mode 1 is the window opened from batch report printing (alarmed
// customers), 0 the main window's own.

#include <QStringList>
#include <QWidget>

class QListWidget;

class TOshiraseForm : public QWidget
{
    Q_OBJECT

public:
    explicit TOshiraseForm(QWidget *owner = nullptr);
    ~TOshiraseForm() override;

    void SetNotices(const QStringList &lines);
    int GetOshiraseDataCount() const { return int(m_notices.size()); }
    QListWidget *List() const { return m_list; }

    int Mode = 0;

private:
    void fill();

    QStringList m_notices;
    QListWidget *m_list = nullptr;
};
