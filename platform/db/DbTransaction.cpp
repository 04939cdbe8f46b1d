/*
 * Ties a TDbRegistry transaction level to the lifetime of an object. The level that
 * beginTransaction returns goes back with the commit or rollback, and level 0 marks a begin that
 * failed.
 */
#include "platform/db/DbTransaction.h"

#include "platform/db/TDbRegistry.h"

DbTransaction::DbTransaction(QSqlDatabase db, Mode mode)
    : m_db(std::move(db))
{
    m_level = TDbRegistry::instance().beginTransaction(m_db, &m_error, mode == ReadSnapshot);
}

DbTransaction::~DbTransaction()
{
    if (m_level > 0 && !m_done)
        TDbRegistry::instance().rollbackTransaction(m_db, m_level);
}

bool DbTransaction::commit()
{
    if (m_level == 0 || m_done) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("[INTERNAL]トランザクションは開始されていません");
        return false;
    }
    if (!TDbRegistry::instance().commitTransaction(m_db, m_level, &m_error))
        return false;
    // Set only after a successful commit; until then the destructor still rolls back.
    m_done = true;
    return true;
}

void DbTransaction::rollback()
{
    if (m_level > 0 && !m_done)
        TDbRegistry::instance().rollbackTransaction(m_db, m_level);
    m_done = true;
}
