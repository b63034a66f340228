// SPDX-License-Identifier: MIT
#include "ErrorBoxControl.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && message.back() == '.')
        return message;
    return message + '.';
}

void ErrorBoxControl::ShowError(const std::string& message)
{
    ShowErrorText(ErrorBoxText(message));
}

namespace {

// Address space held back for the error box of a command that ran out of memory: without it the
// box itself cannot be made. Untouched, so it costs no memory, only room in the address space.
constexpr size_t ReserveBytes = size_t{16} << 20;

std::unique_ptr<char[]>& reserve()
{
    static std::unique_ptr<char[]> bytes(new (std::nothrow) char[ReserveBytes]);
    return bytes;
}

// Held from start-up, before any command could have used up the memory.
[[maybe_unused]] const bool reservedAtStart = static_cast<bool>(reserve());

void showOutOfMemory(ErrorBoxControl& errors)
{
    reserve().reset();
    try {
        errors.ShowError("Out of memory: the command was stopped");
    } catch (...) {
        std::fputs("Out of memory: the command was stopped, and no error box could be shown\n", stderr);
    }
    reserve().reset(new (std::nothrow) char[ReserveBytes]);
}

}  // namespace

void RunHandler(ErrorBoxControl& errors, const std::function<void()>& handler)
{
    reserve();
    try {
        handler();
    } catch (const std::bad_alloc&) {
        showOutOfMemory(errors);
    } catch (const std::exception& e) {
        errors.ShowError(e.what());
    } catch (...) {
        errors.ShowError("Unexpected error");
    }
}
