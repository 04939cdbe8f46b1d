/*
 * Encrypts a file in place under a password and decrypts it into another file. Argon2id turns the
 * password and a random salt into a key, and libsodium's secretstream handles the contents chunk
 * by chunk. Encode puts the salt, the cost limits and the stream header in front, so Decode can
 * rebuild the key from the file and the password alone. Both write through QSaveFile, so the
 * target changes only at commit, after every chunk has succeeded.
 */
#include "platform/files/TWSCforFdk.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <cstring>
#include <memory>

namespace
{

// Made by the first Instance call and deleted by Release; a pointer kept across Release is no
// longer valid, while a later Instance makes a new object.
TWSCforFdk *g_instance = nullptr;

constexpr char kTag[] = "FDKSS01\n";
// Leaves out the closing zero of the literal, which sizeof would count as a ninth byte.
constexpr int kTagSize = 8;
// 65536 + 17 = 65553 bytes. Decode has to read in exactly this size to meet the chunk borders
// Encode wrote.
constexpr qint64 kCipherChunk = TWSCforFdk::kChunk + crypto_secretstream_xchacha20poly1305_ABYTES;

// Kept as a local object, so its destructor runs on every early return as well.
struct Key {
    unsigned char k[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    Key() { sodium_mlock(k, sizeof k); }
    ~Key() { sodium_munlock(k, sizeof k); } // also wipes
};

void putLe64(QByteArray &out, quint64 v)
{
    // Lowest byte first whatever the machine's own order: 0x0102 is stored as 02 01 and six zero
    // bytes.
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

quint64 getLe64(const char *p)
{
    quint64 v = 0;
    // Starts at the highest byte; the cast to quint8 keeps bytes from 0x80 up from being extended
    // with sign bits.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// The same password gives the same key only with the same salt, ops and mem, which is why all
// three are stored in the file.
bool deriveKey(Key &key, const QString &password, const unsigned char *salt, quint64 ops, quint64 mem)
{
    QByteArray pw = password.toUtf8();
    const int rc = crypto_pwhash(key.k, sizeof key.k, pw.constData(), pw.size(), salt, ops, size_t(mem),
        crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(pw.data(), pw.size());
    return rc == 0;
}

int fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return -1;
}

} // namespace

TWSCforFdk *TWSCforFdk::Instance()
{
    if (!g_instance)
        g_instance = new TWSCforFdk;
    return g_instance;
}

void TWSCforFdk::Release()
{
    delete g_instance;
    g_instance = nullptr;
}

QByteArray TWSCforFdk::FormatTag()
{
    return QByteArray(kTag, kTagSize);
}

// A file that cannot be opened or is shorter than the tag gives false.
bool TWSCforFdk::IsEncoded(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(kTagSize) == FormatTag();
}

int TWSCforFdk::Encode(const Progress &progress, const QString &password, const QString &payloadPath, QString *error)
{
    if (password.isEmpty())
        return 0;
    // QString counts UTF-16 units, so a character outside the basic plane counts as two of the 20.
    if (password.size() > kMaxPassword)
        return fail(error, QStringLiteral("password longer than %1 characters").arg(kMaxPassword));
    // Calling this again after a first start is harmless; only a negative result is a failure.
    if (sodium_init() < 0)
        return fail(error, QStringLiteral("libsodium could not start"));
    QFile in(payloadPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(payloadPath, in.errorString()));

    unsigned char salt[crypto_pwhash_SALTBYTES];
    // A new salt for each run gives the same password a different key each time.
    randombytes_buf(salt, sizeof salt);
    const quint64 ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const quint64 mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    Key key;
    if (!deriveKey(key, password, salt, ops, mem))
        return fail(error, QStringLiteral("key derivation failed (out of memory)"));

    crypto_secretstream_xchacha20poly1305_state st;
    unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_init_push(&st, header, key.k);

    QSaveFile out(payloadPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1: %2").arg(payloadPath, out.errorString()));
    // The order fixes the offsets Decode uses: tag at 0, salt at 8, opslimit at 24, memlimit at
    // 32, stream header at 40, first chunk at 64.
    QByteArray head = FormatTag();
    head.append(reinterpret_cast<const char *>(salt), sizeof salt);
    putLe64(head, ops);
    putLe64(head, mem);
    head.append(reinterpret_cast<const char *>(header), sizeof header);
    if (out.write(head) != head.size())
        return fail(error, out.errorString());

    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray plain;
    QByteArray cipher(kCipherChunk, Qt::Uninitialized);
    // The body runs at least once, so an empty file still gets one FINAL chunk of 17 bytes,
    // without which Decode would refuse it.
    do {
        plain = in.read(kChunk);
        if (plain.isNull() && in.error() != QFileDevice::NoError)
            return fail(error, in.errorString());
        done += plain.size();
        // Being at the end marks a full chunk as last too: 131072 bytes make two full chunks, the
        // second FINAL, with no empty one after it.
        const bool last = in.atEnd() || plain.size() < kChunk;
        unsigned long long clen = 0;
        crypto_secretstream_xchacha20poly1305_push(&st, reinterpret_cast<unsigned char *>(cipher.data()), &clen,
            reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), nullptr, 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        if (out.write(cipher.constData(), qint64(clen)) != qint64(clen))
            return fail(error, out.errorString());
        if (progress && total > 0)
            progress(int(done * 100 / total));
        if (last)
            break;
    } while (true);
    sodium_memzero(plain.data(), plain.size());
    // The source and the target are the same path, so reading ends before the commit puts the new
    // file in its place.
    in.close();
    if (!out.commit())
        return fail(error, out.errorString());
    return 0;
}

int TWSCforFdk::Decode(const QString &password, const QString &encodedPath, const QString &targetPath, QString *error)
{
    if (sodium_init() < 0)
        return fail(error, QStringLiteral("libsodium could not start"));
    QFile in(encodedPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in.errorString());
    const int headSize = kTagSize + crypto_pwhash_SALTBYTES + 16 + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
    const QByteArray head = in.read(headSize);
    if (head.size() != headSize || !head.startsWith(FormatTag()))
        return fail(error, QStringLiteral("not an encrypted backup"));
    const auto *salt = reinterpret_cast<const unsigned char *>(head.constData() + kTagSize);
    const quint64 ops = getLe64(head.constData() + kTagSize + crypto_pwhash_SALTBYTES);
    const quint64 mem = getLe64(head.constData() + kTagSize + crypto_pwhash_SALTBYTES + 8);
    // These values come from the file and decide how much time and memory the derivation takes, so
    // they are held to libsodium's own range before use.
    if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > crypto_pwhash_OPSLIMIT_SENSITIVE || mem < crypto_pwhash_MEMLIMIT_MIN
        || mem > crypto_pwhash_MEMLIMIT_SENSITIVE)
        return fail(error, QStringLiteral("damaged header"));
    Key key;
    if (!deriveKey(key, password, salt, ops, mem))
        return fail(error, QStringLiteral("key derivation failed (out of memory)"));
    crypto_secretstream_xchacha20poly1305_state st;
    const auto *header = reinterpret_cast<const unsigned char *>(head.constData() + headSize
        - crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    // This step does not tell a wrong password; that shows when the first chunk fails to
    // authenticate.
    if (crypto_secretstream_xchacha20poly1305_init_pull(&st, header, key.k) != 0)
        return fail(error, QStringLiteral("damaged header"));

    QSaveFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    QByteArray plain(kChunk, Qt::Uninitialized);
    bool final = false;
    while (!final) {
        // A file cut off at a chunk border gives an empty read here before any FINAL tag was seen,
        // and fails on the size test.
        const QByteArray cipher = in.read(kCipherChunk);
        if (cipher.size() < crypto_secretstream_xchacha20poly1305_ABYTES)
            return fail(error, QStringLiteral("wrong password or damaged file"));
        unsigned long long plen = 0;
        unsigned char tag = 0;
        // Checks and decrypts in one step, and the state moves on with each chunk, so chunks
        // swapped or left out fail as well. Only authenticated text reaches the output.
        if (crypto_secretstream_xchacha20poly1305_pull(&st, reinterpret_cast<unsigned char *>(plain.data()), &plen,
                &tag, reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size(), nullptr, 0)
            != 0)
            return fail(error, QStringLiteral("wrong password or damaged file"));
        if (out.write(plain.constData(), qint64(plen)) != qint64(plen))
            return fail(error, out.errorString());
        final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    }
    // Catches bytes after a full-size FINAL chunk. After a shorter one, the extra bytes are read
    // as part of that chunk and already fail its authentication.
    if (!in.atEnd())
        return fail(error, QStringLiteral("damaged file (data after the end)"));
    sodium_memzero(plain.data(), plain.size());
    if (!out.commit())
        return fail(error, out.errorString());
    return 0;
}
