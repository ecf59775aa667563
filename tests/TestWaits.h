#pragma once

// How long a test waits for an event that comes from work it started (a decode, a thumbnail, a
// folder scan, a batch, a render, a helper process, a timer of the program). Tests wait for the
// event itself and go on the moment it comes; this bound only ends a test whose event never comes,
// so it is far above what a machine with every core busy takes.
namespace testwaits {

inline constexpr int kWorkMs = 120000;

} // namespace testwaits
