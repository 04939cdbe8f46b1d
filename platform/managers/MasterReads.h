#pragma once
// Reads of the masters that the shared dialogs show, on the current company
// connection. A failure is the registry's text or "[SQLEXCEPT]" with the
// engine's text.
//
//   readSetProduct  a set product by code: its name and its components in
//                   component order, each as code, name (the component's own
//                   name, else the product's) and quantity per set; a code
//                   of no product is "0-0-Z000N_READ_EOF"
//   fixedClassName  the name of a value of a fixed classification item
//                   (KoteiKbn), trimmed; empty when the value has none

#include <QList>
#include <QString>
#include <QStringList>

namespace masterreads
{

[[nodiscard]] bool readSetProduct(
    const QString &code, QString *name, QList<QStringList> *parts, QString *error);
[[nodiscard]] bool fixedClassName(long item, long value, QString *name, QString *error);

} // namespace masterreads
