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

// The statements run while fn runs: the row server's, or those of the
// statement logs named (category "fdk.db.run": those run through dbquery).
inline QStringList StatementsDuring(
    const std::function<void()> &fn, const QStringList &categories = { QStringLiteral("fdk.db.statements") })
{
    static QStringList *seen = nullptr;
    static QStringList logged;
    static QtMessageHandler previous = nullptr;
    QStringList statements;
    seen = &statements;
    logged = categories;
    QStringList rules;
    for (const QString &c : categories)
        rules << c + QStringLiteral(".debug=true");
    QLoggingCategory::setFilterRules(rules.join(u'\n'));
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (logged.contains(QLatin1String(context.category)))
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
