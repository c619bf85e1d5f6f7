/*
 * Keeps one auto-hinter scratch per thread and lends it to one user at a time. Acquire sets a flag
 * that release clears, and a second acquire in between aborts, since both users would share the
 * same lists.
 */
#include "render/src/auto_hinter/scratch.h"

#include <cstdio>
#include <cstdlib>

namespace zarn::render {

namespace {

struct ThreadScratch {
    AutoHintScratch scratch;
    bool in_use = false;
    ~ThreadScratch();
};

// Trivially destructible, so it can still be read after the thread's
// scratch has been destroyed.
thread_local bool scratch_torn_down = false;

ThreadScratch::~ThreadScratch() { scratch_torn_down = true; }

thread_local ThreadScratch thread_scratch;

[[noreturn]] void fatal(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace

void AutoHintScratch::clear() {
    // Clearing the outer list instead would destroy the inner ones and free their storage.
    for (std::vector<HintPoint>& contour : points)
        contour.clear();
    for (auto& list : segments)
        list.clear();
    for (auto& list : edges)
        list.clear();
    edge_work.clear();
    fit_work.clear();
    y_table.clear();
    x_table.clear();
}

AutoHintScratch& acquire_autohint_scratch() {
    // Tested first, because thread_scratch must not be touched once it has been destroyed.
    if (scratch_torn_down)
        fatal("auto-hinter scratch requested while its thread is being torn down");
    if (thread_scratch.in_use)
        fatal("auto-hinter scratch requested while it is in use on the same thread");
    thread_scratch.in_use = true;
    return thread_scratch.scratch;
}

void release_autohint_scratch() { thread_scratch.in_use = false; }

}  // namespace zarn::render
