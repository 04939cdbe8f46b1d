/*
 * Answers message boxes from a queue and records them. The constructor installs the object in
 * TMsgMgr and the destructor puts the former responder back, so nested objects must be destroyed
 * in reverse order. Answer records the message before it looks at the queue, so boxes given the
 * default answer are listed too.
 */
#include "platform/msg/TMsgResponder.h"

#include "platform/msg/TMsgMgr.h"

TMsgResponder::~TMsgResponder() = default;

TScriptedResponder::TScriptedResponder(std::initializer_list<int> answers)
    : m_answers(answers)
    , m_previous(TMsgMgr::SetResponder(this))
{
}

TScriptedResponder::~TScriptedResponder()
{
    TMsgMgr::SetResponder(m_previous);
}

void TScriptedResponder::Push(std::initializer_list<int> answers)
{
    for (int a : answers)
        m_answers << a;
}

int TScriptedResponder::Answer(const TMsgShown &message)
{
    m_shown << message;
    if (m_answers.isEmpty())
        return message.DefaultAnswer();
    return m_answers.takeFirst();
}

QStringList TScriptedResponder::Codes() const
{
    QStringList codes;
    for (const TMsgShown &m : m_shown)
        codes << m.code;
    return codes;
}

void TScriptedResponder::Clear()
{
    m_answers.clear();
    m_shown.clear();
}
