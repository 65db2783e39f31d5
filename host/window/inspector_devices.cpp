// The inspector's list of the browsers the panel is served to (run --serve).
#include <imgui.h>

#include "host/serve/server.h"
#include "host/window/inspector.h"

namespace panel {

// Shows the server's addresses, its totals and a row for each device, all read afresh on every
// call. It belongs to the Devices tab, which Inspector::draw opens and closes around it.
void Inspector::draw_devices() {
  // Null when the panel is not served, so it is tested before any use.
  serve::Server* server = serve::Server::current();
  if (!server) {
    ImGui::TextDisabled("Not served: 'panel run --serve' shows the panel in browsers.");
    return;
  }
  for (const std::string& url : server->urls()) ImGui::TextUnformatted(url.c_str());
  // Held as a local copy, so the number printed and the rows below come from the same list. The
  // counts are fetched by a separate call.
  const std::vector<serve::DeviceInfo> devices = server->devices();
  const serve::ServerCounts counts = server->counts();
  ImGui::Text("%zu devices; %llu messages dropped, %llu devices and %llu requests refused", devices.size(),
              static_cast<unsigned long long>(counts.dropped_messages), static_cast<unsigned long long>(counts.refused_devices),
              static_cast<unsigned long long>(counts.refused_requests));
  // With no size given, the scrolling table takes the space left in the tab. EndTable is owed only
  // when BeginTable returned true.
  if (!ImGui::BeginTable("devices", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY)) return;
  ImGui::TableSetupColumn("Address");
  ImGui::TableSetupColumn("View");
  ImGui::TableSetupColumn("Scale");
  ImGui::TableSetupColumn("Frames/s");
  ImGui::TableSetupColumn("KB/s");
  ImGui::TableSetupColumn("Dropped");
  ImGui::TableHeadersRow();
  for (const serve::DeviceInfo& d : devices) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(d.address.c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(d.view.c_str());
    ImGui::TableNextColumn();
    ImGui::Text("%.4g", d.scale);
    ImGui::TableNextColumn();
    ImGui::Text("%.1f", d.fps);
    ImGui::TableNextColumn();
    // A KB is 1000 bytes here: 125000 bytes a second show as 125.0.
    ImGui::Text("%.1f", d.bytes_per_s / 1000);
    ImGui::TableNextColumn();
    ImGui::Text("%llu", static_cast<unsigned long long>(d.dropped_messages));
  }
  ImGui::EndTable();
}

}  // namespace panel
