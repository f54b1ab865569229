// The window machine lives in a module of its own (liblmr_window.so beside
// lmr), loaded only when a window is wanted: SDL and the libraries behind
// it then cost a headless run nothing.
#pragma once
#include "platform/host/key_source.h"
#include "ui/machine.h"

namespace lmr {

// Both faces of one object; delete it through `machine`.
struct WindowMachine {
  Machine* machine = nullptr;
  KeySource* keys = nullptr;
};

inline constexpr char kWindowModuleName[] = "liblmr_window.so";
inline constexpr char kWindowModuleEntry[] = "LmrOpenWindow";
// The module's entry: false, with the reason on standard error, when no
// window can be opened.
using OpenWindowFunction = bool (*)(WindowMachine* out);

}  // namespace lmr
