// The control characters the door's line editors, menus and key reader act on.
#pragma once

namespace orv::control {

inline constexpr char kBs = 8;
inline constexpr char kCr = 13;
inline constexpr char kCtrlY = 25;
inline constexpr char kCtrlZ = 26;
inline constexpr char kEsc = 27;
inline constexpr char kDel = 127;

}  // namespace orv::control
