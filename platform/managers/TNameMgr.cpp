/*
 * Holds the process-wide names as optional texts, so a name never written differs from an empty
 * one. Initiate overwrites the entries it has defaults for, so it must run before the start-up
 * sets its own names. One mutex guards the instance pointer and another, inside the instance,
 * guards the texts.
 */
#include "platform/managers/TNameMgr.h"

#include "base/Cp932.h"

#include <QMutexLocker>

#include <cstring>

namespace
{

TNameMgr *g_nameMgr = nullptr;
QMutex g_nameMgrMutex;

// The index is used directly as a position in m_names, without a range check, so it must stay
// below Count. Indexes without a row, such as 9, are left as they were.
struct DefaultName {
    int index;
    const char16_t *text;
};

// The full edition's row; the start-up overwrites what its edition differs in.
// clang-format off
const DefaultName defaults[] = {
    {0,  u"1"},
    {1,  u"frontdesk.exe"},
    {2,  u"frontpro"},
    {3,  u"HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro"},
    {4,  u"HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Condition"},
    {5,  u"HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Registration"},
    {6,  u"QFrontproMNG_DATA.MDL"},
    {7,  u"QFrontproMDL_DATA.MDL"},
    {8,  u"LocalEnv.frontpro"},
    {10, u"fmdsgn15.exe"},
    // Handed to the auxiliary programs after "-w:"; nothing here treats it as a secret.
    {11, u"vessaraux"},
    {12, u"L2"},
    {30, u"Ltextio.exe"},
    {31, u"13"},
    {32, u"7"},
    {33, u"Frontpro.chm"},
    {34, u"お気に入り"},
    {37, u"ヴェッサ共有"},
};
// clang-format on

} // namespace

TNameMgr *TNameMgr::Instance()
{
    QMutexLocker lock(&g_nameMgrMutex);
    if (!g_nameMgr)
        g_nameMgr = new TNameMgr;
    return g_nameMgr;
}

void TNameMgr::Release()
{
    QMutexLocker lock(&g_nameMgrMutex);
    // Pointers taken earlier from Instance are invalid after this; callers must fetch it again.
    delete g_nameMgr;
    g_nameMgr = nullptr;
}

bool TNameMgr::Initiate()
{
    QMutexLocker lock(&m_mutex);
    for (const DefaultName &d : defaults)
        m_names[size_t(d.index)] = QString::fromUtf16(d.text);
    return true;
}

void TNameMgr::Terminate()
{
    QMutexLocker lock(&m_mutex);
    for (auto &n : m_names)
        n.reset();
}

bool TNameMgr::SetName(int index, const QString &text)
{
    if (index < 0 || index >= Count)
        return false;
    QMutexLocker lock(&m_mutex);
    m_names[size_t(index)] = text;
    return true;
}

bool TNameMgr::GetName(int index, QString &text) const
{
    if (index < 0 || index >= Count)
        return false;
    QMutexLocker lock(&m_mutex);
    const auto &n = m_names[size_t(index)];
    if (!n)
        return false;
    text = *n;
    return true;
}

bool TNameMgr::ConsumerEdition() const
{
    QString edition;
    // An unset entry 0 counts as not the consumer edition, and surrounding blanks are ignored.
    return GetName(0, edition) && edition.trimmed().compare(QLatin1String("4"), Qt::CaseInsensitive) == 0;
}

bool TNameMgr::GetName(int index, char *buffer, int size) const
{
    if (!buffer || size <= 0)
        return false;
    QString text;
    if (!GetName(index, text))
        return false;
    const QByteArray bytes = cp932::encode(text);
    // The size is counted in encoded bytes: "お気に入り" takes 10 and needs a buffer of 11. On failure
    // the buffer is left untouched.
    if (bytes.size() + 1 > size)
        return false;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}
