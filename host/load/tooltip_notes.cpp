/*
 * Gathers a module file's tooltip notes into a map by help id. Each text is checked on its own, so
 * a refused one adds a message and the rest are still read.
 */
#include "tooltip_notes.h"

#include "frame/tooltips.h"
#include "host/load/file_notes.h"
#include "host/load/hex_id.h"
#include "host/load/printable_text.h"

namespace panel {

void read_tooltip_notes(const std::string& path, std::map<uint32_t, std::string>& tooltips, std::vector<std::string>& out) {
  const std::string_view wanted(frame::TooltipNoteName, sizeof frame::TooltipNoteName);
  bool too_many = false;
  for_each_note(read_file_notes(path), [&](std::string_view name, uint32_t help_id, std::string_view text) {
    if (name != wanted || too_many) return;
    const std::string id = hex_id(help_id);
    // Tested before the other rules: once the map is full, the next tooltip note gives this one
    // message and `too_many` silences those after it.
    if (tooltips.size() >= MaxModuleTooltips) {
      out.push_back("carries more than " + std::to_string(MaxModuleTooltips) + " tooltip texts");
      too_many = true;
    } else if (help_id == 0) out.push_back("carries a tooltip text for help id 0, which no area shows");
    else if (tooltips.count(help_id)) out.push_back("carries the tooltip text of help id " + id + " twice");
    else if (text.size() > frame::TooltipMaxBytes)
      out.push_back("the tooltip text of help id " + id + " is longer than " + std::to_string(frame::TooltipMaxBytes) + " bytes");
    else if (text.empty() || !printable_text(text))
      out.push_back("the tooltip text of help id " + id + " is not printable text (UTF-8 without control characters)");
    else tooltips.emplace(help_id, std::string(text));
  });
}

}  // namespace panel
