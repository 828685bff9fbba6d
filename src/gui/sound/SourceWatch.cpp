/*
 * Watches the sound server for moves of this process's recording streams through its own client
 * connection, using client-library functions looked up in the copy of the library already loaded
 * in the process. Begin tears down any earlier watch, loads the functions, connects a context on a
 * threaded main loop, waits for it to be ready, subscribes to recording-stream events and lists
 * the existing streams. The callbacks run on the loop's thread and share STATE's source map and
 * the owner's atomic moved flag. End disconnects under the loop lock, then stops and frees the
 * loop and releases the library.
 */
#include "sound/SourceWatch.h"

#if __has_include(<pulse/pulseaudio.h>)
#include <chrono>
#include <dlfcn.h>
#include <map>
#include <pulse/pulseaudio.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
// The client library's functions, from the copy already in the process.
#define VOK_PULSE_FUNCTIONS(X)                                                                    \
    X(pa_threaded_mainloop_new)                                                                   \
    X(pa_threaded_mainloop_free)                                                                  \
    X(pa_threaded_mainloop_start)                                                                 \
    X(pa_threaded_mainloop_stop)                                                                  \
    X(pa_threaded_mainloop_lock)                                                                  \
    X(pa_threaded_mainloop_unlock)                                                                \
    X(pa_threaded_mainloop_get_api)                                                               \
    X(pa_context_new)                                                                             \
    X(pa_context_unref)                                                                           \
    X(pa_context_connect)                                                                         \
    X(pa_context_disconnect)                                                                      \
    X(pa_context_get_state)                                                                       \
    X(pa_context_set_subscribe_callback)                                                          \
    X(pa_context_subscribe)                                                                       \
    X(pa_context_get_source_output_info_list)                                                     \
    X(pa_context_get_source_output_info)                                                          \
    X(pa_operation_get_state)                                                                     \
    X(pa_operation_unref)                                                                         \
    X(pa_proplist_gets)

// Holds one pointer per function named in the list, each typed from the function's own header
// declaration.
struct PULSE {
#define VOK_PULSE_MEMBER(f) decltype(&::f) f = nullptr;
    VOK_PULSE_FUNCTIONS(VOK_PULSE_MEMBER)
#undef VOK_PULSE_MEMBER
    // false when the library is not in the process or lacks a function.
    bool Load(void* lib) {
        bool ok = true;
// The && stops the lookups at the first missing symbol, so the later pointers stay null and Load
// returns false.
#define VOK_PULSE_LOAD(f) ok = ok && (f = reinterpret_cast<decltype(f)>(dlsym(lib, #f)));
        VOK_PULSE_FUNCTIONS(VOK_PULSE_LOAD)
#undef VOK_PULSE_LOAD
        return ok;
    }
};

// Waits (polling, at most about a second) until done() holds, with the loop unlocked.
template <typename F> bool WaitFor(const PULSE& pa, pa_threaded_mainloop* loop, F done) {
    // 100 tries with a 10 ms sleep make about a second. done() returns 1 for success, 0 to keep
    // waiting, or a negative value to give up, and it runs under the loop lock because the loop
    // thread changes the same state.
    for (int i = 0; i < 100; ++i) {
        pa.pa_threaded_mainloop_lock(loop);
        const int d = done();
        pa.pa_threaded_mainloop_unlock(loop);
        if (d != 0) return d > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

struct SourceWatch::STATE {
    void* lib = nullptr;
    PULSE pa;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Points at the owning SourceWatch's m_bMoved; Begin sets it before any callback can run.
    std::atomic<bool>* moved = nullptr;
    // The process id as decimal text, compared with each stream's process-id property.
    std::string pid = std::to_string(getpid());
    // Maps each stream index to the source index it was first seen on.
    std::map<uint32_t, uint32_t> sources; // this process's recording streams: their source

    // One recording stream's state: its first source is kept, another one is a move.
    static void OnInfo(pa_context*, const pa_source_output_info* i, int eol, void* self) {
        STATE* s = static_cast<STATE*>(self);
        if (eol || !i) return;
        const char* pid = s->pa.pa_proplist_gets(i->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        if (!pid || s->pid != pid) return;
        // emplace keeps the first source. For example, stream 7 is first seen on source 2 and a
        // later report puts it on source 5: the entry stays 2 and moved is set. A later report of
        // source 2 changes nothing.
        auto [at, added] = s->sources.emplace(i->index, i->source);
        if (!added && at->second != i->source) *s->moved = true;
    }
    static void OnEvent(pa_context* c, pa_subscription_event_type_t t, uint32_t index, void* self) {
        STATE* s = static_cast<STATE*>(self);
        if ((t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) return;
        // A removed stream's entry goes, so a reused index starts fresh.
        if ((t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            s->sources.erase(index);
            return;
        }
        // A new or changed stream: its info is requested, and OnInfo decides whether it belongs to
        // this process.
        if (pa_operation* op = s->pa.pa_context_get_source_output_info(c, index, OnInfo, self))
            s->pa.pa_operation_unref(op);
    }
};

SourceWatch::SourceWatch() = default;

SourceWatch::~SourceWatch() {
    End();
}

bool SourceWatch::Begin() {
    End();
    m_bMoved = false;
    // RTLD_NOLOAD only finds a library that is already loaded; it never loads one. The handle is
    // released by dlclose on every path.
    void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return false;
    auto s = std::make_unique<STATE>();
    s->lib = lib;
    s->moved = &m_bMoved;
    // m_state is not yet set here, so End would not close the library; it is closed directly.
    if (!s->pa.Load(lib) || !(s->loop = s->pa.pa_threaded_mainloop_new())) {
        dlclose(lib);
        return false;
    }
    m_state = std::move(s);
    STATE& st = *m_state;
    const PULSE& pa = st.pa;
    st.context = pa.pa_context_new(pa.pa_threaded_mainloop_get_api(st.loop), "vokdll source watch");
    // PA_CONTEXT_NOAUTOSPAWN connects only to a running server and never starts one.
    if (!st.context || pa.pa_context_connect(st.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa.pa_threaded_mainloop_start(st.loop) < 0) {
        End();
        return false;
    }
    const bool ready = WaitFor(pa, st.loop, [&] {
        const pa_context_state_t c = pa.pa_context_get_state(st.context);
        // READY gives 1, still connecting gives 0, and a failed or terminated context gives -1.
        return c == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(c) ? 0 : -1;
    });
    if (!ready) {
        End();
        return false;
    }
    pa.pa_threaded_mainloop_lock(st.loop);
    // The callback and subscription are set before the listing, so streams that appear during the
    // listing are seen as well.
    pa.pa_context_set_subscribe_callback(st.context, STATE::OnEvent, &st);
    if (pa_operation* op =
            pa.pa_context_subscribe(st.context, PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT, nullptr, nullptr))
        pa.pa_operation_unref(op);
    pa_operation* list = pa.pa_context_get_source_output_info_list(st.context, STATE::OnInfo, &st);
    pa.pa_threaded_mainloop_unlock(st.loop);
    if (!list) {
        End();
        return false;
    }
    // Waits for the listing to finish; a timeout still goes on with whatever streams were found.
    WaitFor(pa, st.loop, [&] { return pa.pa_operation_get_state(list) == PA_OPERATION_RUNNING ? 0 : 1; });
    pa.pa_threaded_mainloop_lock(st.loop);
    pa.pa_operation_unref(list);
    const bool watching = !st.sources.empty();
    pa.pa_threaded_mainloop_unlock(st.loop);
    return watching;
}

void SourceWatch::End() {
    if (!m_state) return;
    STATE& st = *m_state;
    const PULSE& pa = st.pa;
    // context is null when pa_context_new failed.
    if (st.context) {
        pa.pa_threaded_mainloop_lock(st.loop);
        pa.pa_context_disconnect(st.context);
        pa.pa_context_unref(st.context);
        pa.pa_threaded_mainloop_unlock(st.loop);
    }
    pa.pa_threaded_mainloop_stop(st.loop);
    pa.pa_threaded_mainloop_free(st.loop);
    dlclose(st.lib);
    m_state.reset();
}

#else // built without the client library's headers: nothing is watched

struct SourceWatch::STATE {};
SourceWatch::SourceWatch() = default;
SourceWatch::~SourceWatch() = default;
bool SourceWatch::Begin() {
    return false;
}
void SourceWatch::End() {}

#endif
