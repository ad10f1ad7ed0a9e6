/*
 * Remembers key states for the span of a frame. The outermost KeyboardFrame empties the table, and
 * KeyDownNow fills an entry at the first question about that key.
 */
#include "runtime/keyboard_frame.h"

#include <cstddef>

#include "runtime/host/input.h"

namespace {
constexpr int kKeyCount = 256;
constexpr uint8_t kUnread = 0;
constexpr uint8_t kUp = 1;
constexpr uint8_t kDown = 2;

struct KeyboardView {
    uint32_t openFrames = 0;                // nested views share the outermost one
    std::array<uint8_t, kKeyCount> keys{};  // by virtual key: unread, up or down
};
KeyboardView view;
}  // namespace

KeyboardFrame::KeyboardFrame() {
    // Only the step from 0 to 1 clears the table, so a nested frame keeps the answers already
    // read.
    if (view.openFrames++ == 0) view.keys.fill(kUnread);
}

KeyboardFrame::~KeyboardFrame() { --view.openFrames; }

bool KeyDownNow(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= kKeyCount) return false;
    if (view.openFrames == 0) return host::OsKeyDown(virtualKey);
    uint8_t& key = view.keys[static_cast<size_t>(virtualKey)];
    if (key == kUnread) key = host::OsKeyDown(virtualKey) ? kDown : kUp;
    return key == kDown;
}
