#pragma once
// Who answers the message boxes.
//
// Normally TMsgMgr shows a QMessageBox and returns the operator's answer.
// A responder installed with TMsgMgr::SetResponder answers instead; tests use
// TScriptedResponder, which records every message and answers from a queue.

#include "platform/msg/TMsgCatalogue.h"
#include "platform/win/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// A message as it would be shown.
struct TMsgShown {
    QString code; // the message code (position prefix removed); empty for a plain text
    QStringList params; // the parameter texts the caller gave (or the exception text)
    QString text; // the text as shown, places filled
    QString caption;
    TMsgKind kind = TMsgKind::Error;
    TMsgButtons buttons = TMsgButtons::Ok;
    int defaultButton = 1;
    HWND owner = 0;

    // The answer of the default button (what Enter gives).
    int DefaultAnswer() const { return TMsgCatalogue::AnswerOfButton(buttons, defaultButton); }
};

class TMsgResponder
{
public:
    virtual ~TMsgResponder();
    // The answer id: 1 OK, 2 Cancel, 6 Yes, 7 No.
    virtual int Answer(const TMsgShown &message) = 0;
};

// Installs itself on construction and puts the previous responder back when destroyed.
class TScriptedResponder : public TMsgResponder
{
public:
    explicit TScriptedResponder(std::initializer_list<int> answers = {});
    ~TScriptedResponder() override;

    TScriptedResponder(const TScriptedResponder &) = delete;
    TScriptedResponder &operator=(const TScriptedResponder &) = delete;

    // Queues further answers; once the queue is empty every box gets its default answer.
    void Push(int answer) { m_answers << answer; }
    void Push(std::initializer_list<int> answers);

    int Answer(const TMsgShown &message) override;

    const QList<TMsgShown> &Shown() const { return m_shown; }
    QStringList Codes() const;
    qsizetype PendingAnswers() const { return m_answers.size(); }
    void Clear();

private:
    QList<int> m_answers;
    QList<TMsgShown> m_shown;
    TMsgResponder *m_previous = nullptr;
};
