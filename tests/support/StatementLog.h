#pragma once
// The statements the row server runs, taken from its "fdk.db.statements"
// debug log (switched on only while a test looks).

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace fdktest
{

// The statements run while fn runs: the row server's, or those of another
// statement log (category "fdk.db.run": those run through dbquery).
inline QStringList StatementsDuring(
    const std::function<void()> &fn, const char *category = "fdk.db.statements")
{
    static QStringList *seen = nullptr;
    static const char *logged = nullptr;
    static QtMessageHandler previous = nullptr;
    QStringList statements;
    seen = &statements;
    logged = category;
    QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(category)));
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (qstrcmp(context.category, logged) == 0)
                  seen->append(text);
              else if (previous)
                  previous(type, context, text);
          });
    fn();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    seen = nullptr;
    return statements;
}

// How many of the statements read from table.
inline int ReadingFrom(const QStringList &statements, const QString &table)
{
    const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+\"?%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption);
    return int(statements.filter(from).size());
}

} // namespace fdktest
