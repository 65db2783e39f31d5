// Bounds on what a sane gauge declares; anything beyond is a broken module.
// The walk of a module's declarations (in its worker) and the host's check of
// the description the worker sends hold a module to the same bounds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panel::declaration_limits {

inline constexpr size_t MaxElements = 4096;
inline constexpr size_t MaxFailureRecords = 256;
inline constexpr size_t MaxCalibrationRows = 4096;
inline constexpr size_t MaxHighlights = 256;
inline constexpr size_t MaxMouseAreas = 4096;
inline constexpr uint32_t MaxStringChars = 4096;
inline constexpr uint32_t MaxIconStates = 4096;
inline constexpr size_t MaxNameLength = 256;

}  // namespace panel::declaration_limits
