#pragma once
// Treatment of a backup payload with an optional password.
//
// Without a password the payload stays as it is. With one, the file is
// replaced by its encrypted form:
//
//   "FDKSS01\n"                      8 bytes, format tag
//   salt                             16 bytes (Argon2id, libsodium crypto_pwhash)
//   opslimit, memlimit               8 + 8 bytes, little-endian
//   secretstream header              24 bytes (XChaCha20-Poly1305)
//   chunks                           each 65536 plain bytes + 17, the last one
//                                    shorter and tagged FINAL
//
// A wrong password or any change of the file is found by Decode (the
// authentication of a chunk fails, or the FINAL chunk is missing). The key
// lives only in locked memory during the call; the password is never stored.
// Files are replaced through a temporary name, so a failure leaves the
// original untouched.

#include <QByteArray>
#include <QString>

#include <functional>

class TWSCforFdk
{
public:
    static constexpr int kMaxPassword = 20; // characters
    static constexpr qint64 kChunk = 65536;

    using Progress = std::function<void(int percent)>;

    static TWSCforFdk *Instance();
    static void Release();

    // 0 on success (nothing done for an empty password); -1 with a reason.
    [[nodiscard]] int Encode(const Progress &progress, const QString &password, const QString &payloadPath,
        QString *error = nullptr);
    // Reverses Encode into target; -1 for a wrong password or a damaged file.
    [[nodiscard]] int Decode(const QString &password, const QString &encodedPath, const QString &targetPath,
        QString *error = nullptr);

    // True when the file begins with the format tag.
    static bool IsEncoded(const QString &path);
    static QByteArray FormatTag();

private:
    TWSCforFdk() = default;
};
