// The electrical bus as the aircraft and the panel's own behaviour both see it.
#pragma once

namespace panel {

// Below this voltage the bus powers nothing.
inline constexpr double PoweredVolts = 18;

}  // namespace panel
