#pragma once
// Salted slow hashes of login passwords (libsodium crypto_pwhash_str, the
// interactive limits). The stored text carries algorithm, limits and salt;
// a password is never stored, logged or shown, and the bytes handed to the
// hash are wiped afterwards.

#include <QString>

namespace passwordhash
{

// The hash text of a password; false when the library cannot give one.
[[nodiscard]] bool Hash(const QString &password, QString *hash);

// True when the password matches the hash text; false for any other text
// (an empty or damaged hash never matches).
[[nodiscard]] bool Verify(const QString &hash, const QString &password);

// Spends the time of one verification without a stored hash, so that an
// unknown user takes as long to refuse as a wrong password.
void VerifyDummy(const QString &password);

// Test seam: hashes made while on use libsodium's lowest limits, so that test
// users log in fast. The program never turns it on; a hash carries its own
// limits, so verification is the same either way.
void SetMinimumLimitsForTests(bool on);

} // namespace passwordhash
