#pragma once
// The argument block a window hands to the function it opens.
//
// StARGINFO is the fixed record of the original: a 31-byte function code and
// ten 260-byte key texts, each a zero-ended CP932 text. One block is stored
// per process; every TArgMgr reaches the same one. The setters cut a text to
// its field without splitting a double-byte character.

#include <QString>

struct StARGINFO {
    char cSyoriCd[31];
    char cKey[10][260];

    // An all-zero block.
    StARGINFO();

    void SetCode(const QString &code);
    QString Code() const;
    // index 0 to 9 (key 1 is index 0); out-of-range indexes are ignored / read empty.
    void SetKey(int index, const QString &text);
    QString Key(int index) const;
};
static_assert(sizeof(StARGINFO) == 2631, "StARGINFO is 31 + 10 x 260 bytes");

class TArgMgr
{
public:
    TArgMgr() = default;

    // Stores a copy of the block; true.
    [[nodiscard]] bool SetArgInfo(const StARGINFO &info);
    // Copies the stored block (all zero when none was stored); 1.
    int GetArgInfo(StARGINFO &info) const;

    // Test seam: forget the stored block.
    static void Reset();
};
