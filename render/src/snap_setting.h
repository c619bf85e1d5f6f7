// Whether the page being rendered on this thread snaps glyph edges to the
// pixel grid. render_page sets it for the length of its call; the glyph
// fitting reads it. Each thread has its own value, so pages rendered in
// parallel do not see each other's setting.
#pragma once

namespace zarn::render {

// The value set by the innermost running render_page call on this thread;
// false outside any call.
bool snap_enabled();

// Sets the thread's snap setting and puts the previous value back when it
// goes out of scope, whichever way the scope is left.
class SnapScope {
public:
    explicit SnapScope(bool snap);
    ~SnapScope();
    SnapScope(const SnapScope&) = delete;
    SnapScope& operator=(const SnapScope&) = delete;

private:
    bool m_previous;
};

}  // namespace zarn::render
