#pragma once
// Forms read from a private folder first while a test runs (FDK_FORMS_DIR),
// as it was before afterwards; a program form copied there under another
// code, with edits to its file's properties.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

namespace fdktest
{

class FormCopies
{
public:
    FormCopies()
        : m_kept(qgetenv("FDK_FORMS_DIR"))
    {
        qputenv("FDK_FORMS_DIR", m_dir.path().toLocal8Bit());
    }
    ~FormCopies()
    {
        if (m_kept.isEmpty())
            qunsetenv("FDK_FORMS_DIR");
        else
            qputenv("FDK_FORMS_DIR", m_kept);
    }
    FormCopies(const FormCopies &) = delete;
    FormCopies &operator=(const FormCopies &) = delete;

    bool isValid() const { return m_dir.isValid(); }

    // The program's form `from` written as form `as`; false when it cannot be.
    bool Copy(const QString &from, const QString &as, const std::function<void(QJsonObject &)> &edit = {})
    {
        QFile in(QStringLiteral(":/forms/%1.json").arg(from));
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
        o.insert(QStringLiteral("code"), as);
        if (edit)
            edit(o);
        QFile out(m_dir.filePath(as + QStringLiteral(".json")));
        return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(o).toJson()) > 0;
    }

private:
    QByteArray m_kept;
    QTemporaryDir m_dir;
};

} // namespace fdktest
