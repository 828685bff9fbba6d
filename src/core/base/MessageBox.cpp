/*
 * Routes every message box to one replaceable sink, kept behind a mutex. With no sink installed,
 * the default tries the window layer's box through an atomic pointer, then falls back to stderr.
 */
#include "base/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_sinkLock;
MessageBoxSink g_sink;
// Constant-initialised, so that the window layer may install it from any
// static initialiser.
std::atomic<MessageBoxWindow> g_window{nullptr};

int DefaultSink(const std::string& text, unsigned type) {
    int answer = IDOK;
    // The window hook reports through its return value whether it showed the box; when it did not,
    // answer is ignored.
    if (const MessageBoxWindow window = g_window.load(); window && window(text, type, answer))
        return answer;
    std::fprintf(stderr, "%s\n", text.c_str());
    const unsigned kind = type & 0xF;
    if (kind != MB_YESNO && kind != MB_YESNOCANCEL) return IDOK;
    // A box with no user chooses its default button: for example, MB_YESNO | MB_DEFBUTTON2 is
    // 0x104, its low nibble is 4, and the answer is IDNO.
    return type & MB_DEFBUTTON2 ? IDNO : IDYES;
}
} // namespace

int AfxMessageBox(const std::string& text, unsigned type) {
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkLock);
        // The sink is copied under the lock and called outside it. A sink may then call
        // SetMessageBoxSink or show another box without deadlocking on the non-recursive mutex.
        sink = g_sink;
    }
    return sink ? sink(text, type) : DefaultSink(text, type);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkLock);
    // After the swap, sink holds the previous sink, which goes back to the caller.
    std::swap(g_sink, sink);
    return sink;
}

void SetMessageBoxWindow(MessageBoxWindow window) {
    g_window.store(window);
}
