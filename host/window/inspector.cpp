/*
 * Rebuilds the inspector with Dear ImGui each frame it is open: every widget is fed the present
 * value from the session or WindowControls, and an edit is written back at once. Inspector::draw
 * puts the flight controls and the radio selection above a tab bar, and the tab bar calls only the
 * list whose tab is open. Failures and the selection are changed straight in the host's state,
 * while variables go through the session's write calls. Night, flood and restart are only recorded
 * here; PanelWindow::apply_controls acts on them in the loop's next pass. Inspector itself keeps
 * just the filter text and the key log's scroll bookkeeping between frames.
 */
#include "inspector.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "host/aircraft/failures.h"
#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/window/key_bindings.h"

namespace panel {

namespace {

bool contains_folded(std::string_view text, std::string_view word) {
  // Needed for an empty text: std::search would return its begin, which is also its end, and that
  // reads as no match.
  if (word.empty()) return true;
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// A slider's figures follow the size of its range: whole numbers where the
// range is in the thousands, finer where it is small.
const char* number_format(const VariableInfo& v) {
  // The span decides, not the size of the values: -1 to 1 spans 2 and gets two decimals, 0 to 360
  // gets one.
  const double span = v.max - v.min;
  if (span >= 1000) return "%.0f";
  if (span >= 50) return "%.1f";
  if (span >= 2) return "%.2f";
  return "%.3f";
}

// On/off variables are shown as a box to tick.
bool is_switch(const VariableInfo& v) { return v.type == VarType::Number && v.min == 0 && v.max == 1 && v.unit[0] == '\0'; }

// Scales below 1 are written as fractions: 0.25 gives 1 / 0.25 = 4, so "1/4x", and 16 gives "16x".
// The divisor is rounded to a whole number, so the fraction is exact only for scales such as 1/2
// or 1/4.
std::string scale_label(double scale) {
  char text[16];
  if (scale < 1) std::snprintf(text, sizeof text, "1/%.0fx", 1 / scale);
  else std::snprintf(text, sizeof text, "%gx", scale);
  return text;
}

}  // namespace

const std::vector<SelectionInfo>& tuning_selections() {
  // Built once, on the first call, so the returned reference and pointers to its entries stay
  // valid. The ids have a gap between 13 and 19, so an id cannot serve as an index; 0, no
  // selection, is left to draw_selection.
  static const std::vector<SelectionInfo> list = {
      {4, "VHF com, megahertz"},     {5, "VHF com, fraction"},      {6, "VOR 1, megahertz"},
      {7, "VOR 1, fraction"},        {8, "VOR 2, megahertz"},       {9, "VOR 2, fraction"},
      {10, "transponder, digit 1"},  {11, "transponder, digit 2"},  {12, "transponder, digit 3"},
      {13, "transponder, digit 4"},  {19, "NDB, digit 1"},          {20, "NDB, digit 2"},
      {21, "NDB, digit 3"},
  };
  return list;
}

void Inspector::draw(PanelSession& session, WindowControls& controls, const std::vector<std::string>& warnings) {
  if (!controls.inspector) return;
  const ImGuiIO& io = ImGui::GetIO();
  // At most 55% of the display: 1000 units wide gives 550, with the left edge at 1000 - 550 - 8 =
  // 442. FirstUseEver applies place and size only once, so a window the user has moved stays where
  // it was put.
  const float width = std::min(620.0f, io.DisplaySize.x * 0.55f);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - width - 8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(width, std::max(200.0f, io.DisplaySize.y - 16)), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.92f);
  // The close button clears the same flag the Tab key toggles. Begin returns false when the window
  // is collapsed, and ImGui wants End even then.
  if (!ImGui::Begin("Inspector (Tab)", &controls.inspector)) {
    ImGui::End();
    return;
  }
  // The window's own controls stay in view; the long lists share the space below in tabs.
  draw_flight(session, controls, warnings);
  draw_selection(session);
  ImGui::Separator();
  if (ImGui::BeginTabBar("lists")) {
    if (ImGui::BeginTabItem("Variables")) {
      draw_variables(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Failures")) {
      draw_failures(session);
      ImGui::EndTabItem();
    }
    // ImGui takes a tab's identity from the part after "###", so the tab stays selected while the
    // counts in its label change. Two counts of 20 digits make 72 characters, which fit.
    char events_label[80];
    const uint64_t dropped = session.host().key_events_dropped();
    if (dropped > 0)
      std::snprintf(events_label, sizeof events_label, "Key events (%zu, %llu dropped)###events",
                    session.host().key_events().size(), static_cast<unsigned long long>(dropped));
    else
      std::snprintf(events_label, sizeof events_label, "Key events (%zu)###events", session.host().key_events().size());
    if (ImGui::BeginTabItem(events_label)) {
      draw_key_events(session);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Devices")) {
      draw_devices();
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

void Inspector::draw_flight(PanelSession& session, WindowControls& controls, const std::vector<std::string>& warnings) {
  // Null when no scenario plays; the host's own time is shown either way.
  const Scenario* scenario = session.scenario();
  if (scenario)
    ImGui::Text("Flight %.1f of %.0f s%s   host time %.1f s", session.scenario_time_s(), scenario->duration_s,
                scenario->loop ? " (looping)" : "", session.host().state().time_s);
  else
    ImGui::Text("No flight: the aircraft stays parked   host time %.1f s", session.host().state().time_s);
  ImGui::Checkbox("Paused (Space)", &controls.pace.paused);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90);
  if (ImGui::BeginCombo("Time scale (1-4, +/-)", scale_label(controls.pace.time_scale).c_str())) {
    // Offers the same steps as the plus and minus keys. The comparison is exact, so a scale
    // between two steps is shown in the preview but marks no entry.
    for (double s : TimeScaleSteps)
      if (ImGui::Selectable(scale_label(s).c_str(), s == controls.pace.time_scale)) controls.pace.time_scale = s;
    ImGui::EndCombo();
  }
  ImGui::Checkbox("Night lighting (N)", &controls.night);
  ImGui::SameLine();
  ImGui::Checkbox("Outline every mouse area (H)", &controls.hotspots);
  {
    // In percent for the slider; the level itself runs from 0 to 1.
    float percent = float(controls.flood * 100.0);
    ImGui::SetNextItemWidth(160);
    // AlwaysClamp also holds a value typed with Ctrl+click to 0 to 100. The level is written back
    // only on an edit, so drawing the slider never rounds it through float.
    if (ImGui::SliderFloat("Panel flood light at night ([ ])", &percent, 0.0f, 100.0f, percent <= 0 ? "off" : "%.0f%%",
                           ImGuiSliderFlags_AlwaysClamp))
      controls.flood = std::clamp(double(percent) / 100.0, 0.0, 1.0);
  }
  // Only raises the flag: PanelWindow::apply_controls lets go of any held gauge, restarts the
  // session and clears it.
  if (ImGui::Button("Restart the flight (R)")) controls.restart = true;
  // A source with a link (FlightGear) tells its state: packets, the last one, bad lines.
  for (const std::string& line : session.host().systems().link_status())
    ImGui::TextColored(session.host().systems().link_lost() ? ImVec4(1.0f, 0.55f, 0.3f, 1.0f) : ImVec4(0.6f, 0.9f, 0.6f, 1.0f),
                       "%s", line.c_str());
  for (const std::string& w : warnings) ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.3f, 1.0f), "%s", w.c_str());
}

// The set is the host's own, taken by reference, so ticking a box changes the failure at once.
// Each box is read afresh from the set every frame and so follows changes made elsewhere.
void Inspector::draw_failures(PanelSession& session) {
  std::set<uint32_t>& active = session.host().state().failures;
  ImGui::BeginChild("failures");
  for (const FailureInfo& f : failure_registry()) {
    ImGui::PushID(int(f.key));
    bool on = active.count(f.key) != 0;
    char label[96];
    // A longer label is cut to 95 characters; PushID with the key keeps boxes apart even if their
    // labels came out equal.
    std::snprintf(label, sizeof label, "%2u  %s", f.key, f.name);
    if (ImGui::Checkbox(label, &on)) {
      if (on) active.insert(f.key);
      else active.erase(f.key);
    }
    ImGui::Indent(28);
    // Zero wraps at the right edge of the child window, so long meanings stay readable however
    // narrow the inspector is.
    ImGui::PushTextWrapPos(0);
    ImGui::TextDisabled("%s%s", f.meaning, f.raised_by_aircraft ? " (the aircraft raises and clears this one itself)" : "");
    ImGui::PopTextWrapPos();
    ImGui::Unindent(28);
    ImGui::PopID();
  }
  // Keys set by a scenario or by hand that the panel does not list are still shown.
  for (uint32_t key : active)
    if (!failure_name(key)) ImGui::TextDisabled("%u  (a key the panel does not list) is active", key);
  // Unlike EndTabBar and EndTable, EndChild is owed whatever BeginChild returned.
  ImGui::EndChild();
}

void Inspector::draw_selection(PanelSession& session) {
  uint32_t& selection = session.host().state().selection;
  // Stays null when the host holds an id outside the list: a selection of 14 previews as "14  (no
  // highlight)" and is left as it is until the user picks an entry.
  const SelectionInfo* current = nullptr;
  for (const SelectionInfo& s : tuning_selections())
    if (s.id == selection) current = &s;
  char preview[64];
  if (selection == 0) std::snprintf(preview, sizeof preview, "0  none");
  else if (current) std::snprintf(preview, sizeof preview, "%u  %s", current->id, current->name);
  else std::snprintf(preview, sizeof preview, "%u  (no highlight)", selection);
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 16);
  if (ImGui::BeginCombo("Radio tuning selection", preview)) {
    // Zero is not in tuning_selections, so clearing the selection needs its own entry.
    if (ImGui::Selectable("0  none", selection == 0)) selection = 0;
    for (const SelectionInfo& s : tuning_selections()) {
      char label[64];
      std::snprintf(label, sizeof label, "%u  %s", s.id, s.name);
      if (ImGui::Selectable(label, s.id == selection)) selection = s.id;
    }
    ImGui::EndCombo();
  }
}

void Inspector::draw_key_events(PanelSession& session) {
  const std::vector<KeyEvent>& events = session.host().key_events();
  constexpr ImGuiTableFlags Flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuter |
                                    ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_Resizable;
  // Fills what is left of the tab but never less than eight lines; in a short window the inspector
  // then scrolls rather than squeezing the table.
  const float height = std::max(ImGui::GetTextLineHeightWithSpacing() * 8, ImGui::GetContentRegionAvail().y);
  if (!ImGui::BeginTable("key_events", 5, Flags, ImVec2(0, height))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Time s");
  ImGui::TableSetupColumn("Id");
  ImGui::TableSetupColumn("Decimal");
  ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("Value");
  ImGui::TableHeadersRow();
  ImGuiListClipper clipper;
  // The clipper asks only for the rows in view, so a long log costs little per frame. It relies on
  // rows of equal height, so a cell must not wrap.
  clipper.Begin(int(events.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const KeyEvent& e = events[size_t(i)];
      // Null for an id that has no known name; the row still shows the number in hex and decimal.
      const char* name = key_event_name(e.id);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::Text("%.2f", e.time_s);
      ImGui::TableNextColumn();
      ImGui::Text("0x%05" PRIX32, e.id);
      ImGui::TableNextColumn();
      ImGui::Text("%" PRIu32, e.id);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(name ? name : "(unknown to the aircraft)");
      ImGui::TableNextColumn();
      ImGui::Text("%" PRIu32, e.value);
    }
  // New events scroll into view unless the reader has scrolled back.
  if (events.size() != events_seen_ && follow_events_) ImGui::SetScrollHereY(1.0f);
  // At the bottom, with a pixel allowed for rounding, means following; scrolling up stops it and
  // returning resumes it. These calls act on the table's own scrolling area, so they must come
  // before EndTable. They run only while the tab is open, so events sent meanwhile count as new
  // when it is opened again.
  follow_events_ = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
  events_seen_ = events.size();
  ImGui::EndTable();
}

// The store is read-only here: changes go through session.write or session.write_raw, and only in
// a frame where the user edits, so merely showing a variable never writes it.
void Inspector::draw_variables(PanelSession& session) {
  const VariableStore& vars = session.host().state().variables;
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##filter", "filter by name, token or meaning", filter_, sizeof filter_);
  ImGui::TextDisabled("Ctrl+click a slider to type a value; BCD values are in hex, Enter sets them.");
  constexpr ImGuiTableFlags Flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuter |
                                    ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_Resizable;
  const float height = std::max(ImGui::GetTextLineHeightWithSpacing() * 8, ImGui::GetContentRegionAvail().y);
  if (!ImGui::BeginTable("variables", 6, Flags | ImGuiTableFlags_Hideable, ImVec2(0, height))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Token");
  ImGui::TableSetupColumn("Name");
  ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthFixed, ImGui::GetFontSize() * 8);
  ImGui::TableSetupColumn("Unit");
  ImGui::TableSetupColumn("Meaning", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("From");
  ImGui::TableHeadersRow();
  // The view ends at the buffer's terminator, so an empty box gives an empty filter and every row
  // passes.
  const std::string_view filter = filter_;
  for (const VariableInfo& v : variable_registry()) {
    const std::string token_text = std::to_string(v.token);
    // Any one match keeps the row, and the token is compared as text: "12" finds token 12 but also
    // 112.
    if (!contains_folded(v.name, filter) && !contains_folded(v.meaning, filter) && !contains_folded(token_text, filter)) continue;
    // Every row names its editor "##value"; the token on the ID stack is what keeps an edit from
    // reaching another row.
    ImGui::PushID(int(v.token));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(token_text.c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(v.name);
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
      ImGui::TextUnformatted(v.meaning);
      ImGui::TextDisabled("%s; parked value %g; edit range %g to %g", v.read_by_gauges ? "read by the gauges" : "the aircraft's own",
                          v.default_value, v.min, v.max);
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (v.type == VarType::Integer) {
      // Hex digits read as the decimal digits of a BCD value: raw 0x1200, which is 4608, shows as
      // 1200. Nothing is written until Enter, so half-typed digits never reach the gauges. The
      // limits apply to the raw number, not to the digits as read in decimal.
      uint32_t raw = vars.raw(v.token);
      if (ImGui::InputScalar("##value", ImGuiDataType_U32, &raw, nullptr, nullptr, "%04X",
                             ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_EnterReturnsTrue))
        session.write_raw(v.token, std::clamp(raw, uint32_t(v.min), uint32_t(v.max)));
    } else if (is_switch(v)) {
      // Any value other than zero shows as ticked, but a click writes exactly 1 or 0.
      bool on = vars.number(v.token) != 0;
      if (ImGui::Checkbox("##value", &on)) session.write(v.token, on ? 1 : 0);
    } else {
      double value = vars.number(v.token);
      if (ImGui::SliderScalar("##value", ImGuiDataType_Double, &value, &v.min, &v.max, number_format(v))) session.write(v.token, value);
    }
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(v.type == VarType::Integer ? "BCD (hex)" : v.unit);
    ImGui::TableNextColumn();
    ImGui::TextDisabled("%s", v.meaning);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(session.host().systems().origin(v.token).c_str());
    ImGui::PopID();
  }
  ImGui::EndTable();
}

}  // namespace panel
