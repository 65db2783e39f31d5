// What `panel check` tells a gauge maker beyond the refusals: what the
// module's worker and trial found (host/contain/description.h), and what the
// panel's own process finds against what the host knows: a mouse box
// outside the gauge, a help id without a tooltip text, a key event the
// host does not perform, a token it does not supply. Each is one line
// naming the element (as numbered in the probe) or the mouse area (as
// numbered in the module's list). None of the module's code runs here.
#pragma once

#include <string>
#include <vector>

#include "host/contain/described_module.h"

namespace panel {

std::vector<std::string> module_findings(const DescribedModule& module);

}  // namespace panel
