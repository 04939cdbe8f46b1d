#pragma once
// Windows virtual-key codes, as the window code passes them (F1 = 112 ...),
// and their translation from and to Qt's key codes.

#include <Qt>

namespace vk
{

constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12; // Alt
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21; // Page Up
constexpr int Next = 0x22; // Page Down
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Apps = 0x5D; // context-menu key
constexpr int F1 = 0x70;
constexpr int F12 = 0x7B;

// The virtual-key code of a Qt key (0 when there is none). Digits and letters
// keep their character codes; Backtab (Shift+Tab) is Tab.
int FromQtKey(int qtKey);

// The Qt key of a virtual-key code (0 when there is none).
int ToQtKey(int vkCode);

// Function-key number 1 to 12 of a virtual-key code, 0 for other keys.
constexpr int FunctionKeyNo(int vkCode)
{
    return vkCode >= F1 && vkCode <= F12 ? vkCode - F1 + 1 : 0;
}

} // namespace vk
