// SPDX-License-Identifier: MIT
#pragma once

#include "LabelControl.h"

#include <windows.h>

#include <string>

// A STATIC that shows its text as it is (no mnemonic), on one line, and resizes itself to it.
class Win32Label final : public LabelControl {
public:
    explicit Win32Label(HWND window) : window_(window) {}
    // For a control whose window is made later than its wrapper (a page made after the window's
    // first paint): it takes its window here, before anything uses it.
    void Attach(HWND window) { window_ = window; }

    [[nodiscard]] std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    // Sizes the label to its text in its current font.
    void FitToText();
    // The size a label of this text takes in this font; measured in the DC of window, which may be
    // the label's parent before the label is made. As wide as the text's advance, or as its ink
    // where that reaches further: under Wine the small sizes of a TrueType face are drawn wider
    // than their metrics say, and a label of the metrics' width would cut off the last letter.
    [[nodiscard]] static SIZE TextSize(HWND window, HFONT font, const std::wstring& text);
    // How far the text reaches, drawn in the font selected into `like`, whose metrics give it
    // `advance` and `height`: the column after its last touched pixel.
    [[nodiscard]] static int InkWidth(HDC like, const std::wstring& text, int advance, int height);
    [[nodiscard]] HWND Window() const { return window_; }

private:
    HWND window_;
};
