// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <utility>

// Lets a control's change or click event through only when the user caused it: every change the
// program makes holds the gate closed while the control's notifications arrive (they are sent, so
// they arrive inside the call that caused them).
class UserEventGate {
public:
    class Closed {
    public:
        explicit Closed(UserEventGate& gate) : gate_(gate) { ++gate_.depth_; }
        ~Closed() { --gate_.depth_; }
        Closed(const Closed&) = delete;
        Closed& operator=(const Closed&) = delete;

    private:
        UserEventGate& gate_;
    };

    [[nodiscard]] Closed Close() { return Closed(*this); }
    [[nodiscard]] bool Open() const { return depth_ == 0; }

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    // Runs the handler when the gate is open.
    void Raise() const
    {
        if (Open() && handler_)
            handler_();
    }

private:
    int depth_ = 0;
    std::function<void()> handler_;
};
