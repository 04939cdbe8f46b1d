/*
 * Hashes and checks login passwords through libsodium. Hash and Verify first ask ready, then hold
 * the UTF-8 password in a Secret for the length of the library call. VerifyDummy sends the
 * password down the same Verify path, against a dummy hash made once per limit setting. The atomic
 * flag minimumLimits picks the cost when a hash is made.
 */
#include "platform/bizobj/PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

#include <atomic>
#include <cstring>

namespace passwordhash
{

namespace
{

bool ready()
{
    // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, hence
    // the test for 0 or more.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The password's bytes, wiped when the holder goes.
class Secret
{
public:
    explicit Secret(const QString &text)
        : m_bytes(text.toUtf8())
    {
    }
    ~Secret() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    // Qt shares byte arrays until written: with a copy alive, data() in the destructor would
    // detach and wipe only the duplicate.
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;
    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

std::atomic<bool> minimumLimits { false };

QString dummyHash()
{
    QString h;
    (void)Hash(QStringLiteral("dummy-password-never-used"), &h);
    return h;
}

} // namespace

bool Hash(const QString &password, QString *hash)
{
    if (!ready())
        return false;
    const Secret pw(password);
    char out[crypto_pwhash_STRBYTES];
    const bool minimum = minimumLimits.load();
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pw.data(), pw.size(), ops, mem) != 0)
        return false;
    *hash = QString::fromLatin1(out);
    return true;
}

bool Verify(const QString &hash, const QString &password)
{
    if (!ready())
        return false;
    const QByteArray h = hash.toLatin1();
    // The size limit leaves room for the terminating zero; differing Latin-1 and UTF-8 bytes
    // reveal a non-ASCII character.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES || hash.toLatin1() != hash.toUtf8())
        return false;
    // The library reads the hash as a fixed-size, zero-terminated field.
    char stored[crypto_pwhash_STRBYTES] = {};
    std::memcpy(stored, h.constData(), size_t(h.size()));
    const Secret pw(password);
    return crypto_pwhash_str_verify(stored, pw.data(), pw.size()) == 0;
}

void VerifyDummy(const QString &password)
{
    if (minimumLimits) {
        static const QString fast = dummyHash();
        (void)Verify(fast, password);
        return;
    }
    static const QString dummy = dummyHash();
    (void)Verify(dummy, password);
}

void SetMinimumLimitsForTests(bool on)
{
    minimumLimits = on;
}

} // namespace passwordhash
