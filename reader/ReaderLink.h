#pragma once
// The reader's link to its owner. The reader runs on a worker thread; it reports progress
// by sending messages through this link (the owner decides how to hand them to the user
// interface, blocking the worker until they are handled) and reads the owner's stop request.

#include <cstdint>

// Messages that the reader and the workers send to the frame.
enum : unsigned {
    WM_PROGRESS_SETPOS = 0x401,
    WM_PROGRESS_RESET = 0x402,
    WM_SHOW_CAPTION = 0x4B5,
    WM_APPEND_LOG = 0x4B7,
};

class IReaderLink {
public:
    virtual ~IReaderLink() = default;
    // Delivered on the calling (worker) thread; returns when the message has been handled.
    virtual void SendFrameMessage(unsigned message, uint64_t wParam, int64_t lParam) = 0;
    // The frame's stop request (an atomic flag); polled by every long loop.
    virtual bool IsStopRequested() const = 0;
};
