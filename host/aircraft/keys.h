// The key events the aircraft answers, by name. Every one is sent by a gauge;
// the aircraft's own controls that no gauge works are variables instead (see
// tokens.h), so that scenarios and the inspector set them like any other.
#pragma once

#include "frame/key_events.h"

namespace panel {
namespace key = frame::key_event;
}  // namespace panel
