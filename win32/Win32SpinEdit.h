// SPDX-License-Identifier: MIT
#pragma once

#include "SpinEditControl.h"

#include <windows.h>

#include <functional>

class WindowKeyPresses;

// The integer spin edit: an EDIT whose typing, arrow keys and leaving follow SpinEditRules, and an
// up-down control beside it that only reports its clicks (its own number handling would clamp and
// group digits against the rules).
class Win32SpinEdit final : public SpinEditControl {
public:
    // Modifier keys held at a key release.
    enum Shift : unsigned { ShiftKey = 1, ControlKey = 2, AltKey = 4 };
    using KeyUpHandler = std::function<void(int key, unsigned shift)>;

    // Null windows: the spin edit takes them in Attach, before anything uses it.
    Win32SpinEdit(HWND edit, HWND upDown);
    ~Win32SpinEdit() override;
    Win32SpinEdit(const Win32SpinEdit&) = delete;
    Win32SpinEdit& operator=(const Win32SpinEdit&) = delete;

    [[nodiscard]] std::string Text() const override;
    void SetText(const std::string& text) override;

    // presses: the window's keys, to tell a release of a key pressed outside it.
    void SetKeyUpHandler(KeyUpHandler handler, const WindowKeyPresses* presses)
    {
        keyUp_ = std::move(handler);
        presses_ = presses;
    }
    // For a spin edit whose windows are made later than it (a page made after the window's first
    // paint).
    void Attach(HWND edit, HWND upDown);
    // The up-down's UDN_DELTAPOS: steps by one in the direction clicked. The up-down must not move
    // its own position, so the caller returns TRUE.
    void UpDownClicked(int delta);
    // Places the spin edit in its parent: the edit, with the up-down at its right end over the
    // edit's frame (`frame` pixels wide).
    void Place(int x, int y, int width, int height, int upDownWidth, int frame);
    // The parts of a spin edit standing at whole, in its parent: where the edit and the up-down
    // are made, and where Place moves them. The up-down stands above the edit.
    [[nodiscard]] static RECT EditPart(const RECT& whole, int upDownWidth, int frame);
    [[nodiscard]] static RECT UpDownPart(const RECT& whole, int upDownWidth);

    // How many typed characters were refused (each with a beep).
    [[nodiscard]] int RefusedCharacters() const { return refused_; }
    [[nodiscard]] HWND Edit() const { return edit_; }
    [[nodiscard]] HWND UpDown() const { return upDown_; }

private:
    static LRESULT CALLBACK editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND edit_;
    HWND upDown_;
    char32_t decimalSeparator_;
    KeyUpHandler keyUp_;
    const WindowKeyPresses* presses_ = nullptr;
    int refused_ = 0;
};
