// Window classes: the program's own, registered with RegisterClassExW, and the layer's
// built-in "BUTTON" and "STATIC", which exist from the start and cannot be unregistered.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "user/user_state.h"

namespace win32 {

// The class a name (or an atom made with MAKEINTATOM) names, program classes first, or
// null.
std::shared_ptr<WindowClass> find_class(LPCWSTR name);
// Removes every program class (tests); the built-in ones stay.
void unregister_all_classes();

// Compares class names the way the platform does: ignoring ASCII case.
bool same_class_name(const std::u16string& a, const std::u16string& b);

// The procedures of the built-in classes.
LRESULT CALLBACK button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK static_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace win32
