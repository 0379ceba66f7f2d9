#pragma once

// The one rate the program listens at: every recording stream is opened at it and every
// analysis frame is measured in it.
inline constexpr int kListeningSampleRate = 48000;
