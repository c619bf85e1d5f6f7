/*
 * Holds a per-thread flag that nested scopes override and restore.
 */
#include "render/src/snap_setting.h"

namespace zarn::render {

namespace {
thread_local bool t_snap = false;
}  // namespace

bool snap_enabled() { return t_snap; }

// The old value is saved before the body overwrites it.
SnapScope::SnapScope(bool snap) : m_previous(t_snap) { t_snap = snap; }

SnapScope::~SnapScope() { t_snap = m_previous; }

}  // namespace zarn::render
