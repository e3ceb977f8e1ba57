/*
 * Registers, finds and removes window classes. The program's classes live in user_state().classes
 * and the built-in ones in a separate list made on first use. A lookup searches the program's list
 * first, so a program that registers its own "BUTTON" gets that one. Registering and unregistering
 * touch the program's list alone, and a class can be removed only while its window count is zero.
 */
#include "user/window_class.h"

#include <algorithm>

namespace win32 {
namespace {

// Only a to z change, so "Button" equals "BUTTON", while accented letters must match exactly.
char16_t fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// An atom travels as the pointer's own value, below 0x10000, so such a name must never be read as
// text. Null passes this test too, as atom 0.
bool is_atom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

const std::vector<std::shared_ptr<WindowClass>>& builtin_classes() {
  static const std::vector<std::shared_ptr<WindowClass>> list = [] {
    std::vector<std::shared_ptr<WindowClass>> out;
    auto button = std::make_shared<WindowClass>();
    button->name = u"BUTTON";
    button->atom = 0x0080;
    button->style = CS_DBLCLKS;
    button->proc = button_proc;
    button->builtin = true;
    out.push_back(button);
    auto text = std::make_shared<WindowClass>();
    text->name = u"STATIC";
    text->atom = 0x0082;
    text->proc = static_proc;
    text->builtin = true;
    out.push_back(text);
    return out;
  }();
  return list;
}

// The atom test comes first because the comparison below builds a string from the pointer, which
// would read memory at the atom's value.
bool matches(const WindowClass& c, LPCWSTR name) {
  if (is_atom(name)) return c.atom == ATOM(reinterpret_cast<uintptr_t>(name));
  return same_class_name(c.name, name);
}

}  // namespace

bool same_class_name(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::shared_ptr<WindowClass> find_class(LPCWSTR name) {
  if (!name) return nullptr;
  for (const auto& c : user_state().classes)
    if (matches(*c, name)) return c;
  for (const auto& c : builtin_classes())
    if (matches(*c, name)) return c;
  return nullptr;
}

void unregister_all_classes() { user_state().classes.clear(); }

namespace {

// Takes the lowest atom no class holds: with 0xC000 and 0xC002 taken, it answers 0xC001. Zero
// means all 16384 are in use.
ATOM free_class_atom(const UserState& state) {
  // An unregistered class gives its atom back, as in the platform's atom table, so a
  // program that registers and unregisters classes as long as it runs never runs out.
  constexpr uint32_t first_class_atom = 0xC000;
  constexpr uint32_t end_class_atoms = 0x10000;
  // The counter has 32 bits because a 16-bit one would wrap from 0xFFFF to 0 and never reach the
  // end.
  for (uint32_t atom = first_class_atom; atom < end_class_atoms; ++atom) {
    const bool taken = std::any_of(state.classes.begin(), state.classes.end(),
                                   [&](const auto& c) { return c->atom == atom; });
    if (!taken) return ATOM(atom);
  }
  return 0;
}

}  // namespace

}  // namespace win32

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  using namespace win32;
  // The name must be text here, not an atom, and the range test has to stand before the read of
  // its first character.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
      reinterpret_cast<uintptr_t>(wc->lpszClassName) < 0x10000 || wc->lpszClassName[0] == 0 ||
      wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 || wc->cbWndExtra > 40) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UserState& state = user_state();
  std::u16string name = wc->lpszClassName;
  for (const auto& c : state.classes) {
    if (same_class_name(c->name, name)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  const ATOM atom = free_class_atom(state);
  if (!atom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = std::move(name);
  c->atom = atom;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->class_extra = wc->cbClsExtra;
  c->window_extra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->icon_small = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  state.classes.push_back(c);
  return c->atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  using namespace win32;
  auto& classes = user_state().classes;
  // A null name is compared as atom 0, which free_class_atom never gives to a class, so nothing
  // matches and no text is read.
  auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return matches(*c, lpClassName); });
  if (!lpClassName || it == classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if ((*it)->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  classes.erase(it);
  return TRUE;
}
