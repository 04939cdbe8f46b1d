/*
 * Translates key codes in both directions. Function keys, digits and letters are converted by
 * range, and what remains is looked up in one table that both functions scan from the top.
 */
#include "platform/screen/VirtualKey.h"

#include <array>
#include <utility>

namespace vk
{

namespace
{

// clang-format off
constexpr std::array<std::pair<int, int>, 22> kKeys {{
    { Qt::Key_Backspace, Back },  { Qt::Key_Tab, Tab },         { Qt::Key_Backtab, Tab },
    { Qt::Key_Return, Return },   { Qt::Key_Enter, Return },    { Qt::Key_Shift, Shift },
    { Qt::Key_Control, Control }, { Qt::Key_Alt, Menu },        { Qt::Key_Escape, Escape },
    { Qt::Key_Space, Space },     { Qt::Key_PageUp, Prior },    { Qt::Key_PageDown, Next },
    { Qt::Key_End, End },         { Qt::Key_Home, Home },       { Qt::Key_Left, Left },
    { Qt::Key_Up, Up },           { Qt::Key_Right, Right },     { Qt::Key_Down, Down },
    { Qt::Key_Insert, Insert },   { Qt::Key_Delete, Delete },   { Qt::Key_Menu, Apps },
    { Qt::Key_F1, F1 },
}};
// clang-format on

} // namespace

int FromQtKey(int qtKey)
{
    // Both code sets number F1 to F12 in sequence, so the distance from F1 carries over: F5
    // becomes 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return F1 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    for (const auto &[qt, code] : kKeys) {
        if (qt == qtKey)
            return code;
    }
    return 0;
}

int ToQtKey(int vkCode)
{
    if (vkCode >= F1 && vkCode <= F12)
        return Qt::Key_F1 + (vkCode - F1);
    // Capitals only: a lower-case 'p' is 0x70 and has already matched F1 above.
    if ((vkCode >= '0' && vkCode <= '9') || (vkCode >= 'A' && vkCode <= 'Z'))
        return vkCode;
    // The first match wins, so table order matters: Tab gives Key_Tab, not Key_Backtab, and Return
    // gives Key_Return, not Key_Enter.
    for (const auto &[qt, code] : kKeys) {
        if (code == vkCode)
            return qt;
    }
    return 0;
}

} // namespace vk
