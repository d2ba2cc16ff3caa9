#pragma once
// Window messages, virtual key codes and input state of the headless window system.
#include <cstdint>

class TWinControl;

// A message as a window procedure sees it.
struct TMessage {
  unsigned Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

// A message in the application's queue: the window it goes to (nullptr for a message posted
// to the thread itself) and the message. Hooks may change it; Message 0 (WM_NULL) makes the
// loop drop it.
struct TMsg {
  TWinControl* Target = nullptr;
  unsigned Message = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
};

inline constexpr unsigned WM_NULL = 0x0000;
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_SETFOCUS = 0x0007;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_QUIT = 0x0012;
inline constexpr unsigned WM_ENDSESSION = 0x0016;
inline constexpr unsigned WM_TIMER = 0x0113;
// WParam: the keys held (MK_*) in the low word, the signed wheel turn in the high word
// (positive away from the user, WHEEL_DELTA per notch).
inline constexpr unsigned WM_MOUSEWHEEL = 0x020A;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr unsigned WM_USER = 0x0400;

// Virtual key codes; letters and digits are their upper-case ASCII codes.
enum : std::uint16_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_F1 = 0x70,
  VK_F3 = 0x72,
  VK_F9 = 0x78,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_MINUS = 0xBD,
};

// Modifier keys and mouse buttons held during an input event (a set of bits).
enum TShiftStateFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TShiftState = unsigned;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The WParam of a WM_MOUSEWHEEL: keys (MK_*) and the wheel turn.
inline std::intptr_t MouseWheelWParam(int delta, unsigned keys) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16) | (keys & 0xFFFFu));
}
inline int MouseWheelDelta(std::intptr_t wParam) { return static_cast<std::int16_t>((wParam >> 16) & 0xFFFF); }
inline unsigned MouseWheelKeys(std::intptr_t wParam) { return static_cast<unsigned>(wParam & 0xFFFF); }
