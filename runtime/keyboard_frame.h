// The keyboard as one frame sees it. Inside a frame (the tick's or the
// render's), every key is read from the system once, at the first question
// about it, and every later question in that frame gets the same answer:
// the features that watch one key agree on it, and a key asked about by
// several of them costs one read. Outside a frame each question reads the
// key.
#pragma once

#include <array>
#include <cstdint>

// Opens a frame's view of the keyboard for as long as it lives; a view
// opened inside another one shares it.
class KeyboardFrame {
public:
    KeyboardFrame();
    ~KeyboardFrame();
    KeyboardFrame(const KeyboardFrame&) = delete;
    KeyboardFrame& operator=(const KeyboardFrame&) = delete;
};

// The virtual key is down now (GetAsyncKeyState's high bit), as the open
// frame first read it; false for a code outside 0..255.
bool KeyDownNow(int virtualKey);
