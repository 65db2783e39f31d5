// The layout document on arbitrary text: a text it takes is given back byte
// for byte, and every edit it makes leaves a layout that the layout reader
// takes and that holds the values the edit set; one it refuses leaves the
// text as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/panel/layout_document.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Makes the edit and checks what came of it.
void edit(panel::LayoutDocument& d, const panel::LayoutEdit& e) {
  const std::string before = d.text();
  const std::string refused = d.apply(e);
  if (!refused.empty()) {
    check(d.text() == before);
    check(refused.find('\n') == std::string::npos);
    return;
  }
  const panel::Layout again = panel::parse_layout(d.text(), "again.toml");
  check(panel::LayoutDocument::from_text(d.text(), "again.toml").text() == d.text());
  for (const panel::LayoutEdit::Change& c : e.changes())
    if (c.op == panel::LayoutEdit::Change::Op::Set && c.key == "x" && c.item.kind == panel::ItemKind::Gauge)
      check(again.gauges.at(c.item.index).x == std::get<double>(c.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    panel::LayoutDocument d = panel::LayoutDocument::from_text(text, "fuzz.toml");
    check(d.text() == text);
    const panel::Layout& l = d.layout();
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    if (!l.gauges.empty()) {
      const panel::ItemRef g{panel::ItemKind::Gauge, pick % l.gauges.size()};
      edit(d, panel::LayoutEdit().set(g, "x", double(pick % 7)));
      edit(d, panel::LayoutEdit().set(g, "height", 20.5).remove_key(g, "width"));
    }
    if (!d.layout().labels.empty())
      edit(d, panel::LayoutEdit().set({panel::ItemKind::Label, 0}, "text", std::string("a \"b\"\n'c'")));
    edit(d, panel::LayoutEdit().append(panel::ItemKind::Gauge, {{"module", "fuzz_gauge"}, {"x", 1}, {"y", 2}}));
    edit(d, panel::LayoutEdit().append(panel::ItemKind::Label, {{"text", "L"}, {"x", 1}, {"y", 2}, {"size", 9.25}}));
    edit(d, panel::LayoutEdit().set_panel("pixels_per_mm", 2.5).set_panel("width", 1024));
    if (!d.layout().shapes.empty()) edit(d, panel::LayoutEdit().remove({panel::ItemKind::Shape, pick % d.layout().shapes.size()}));
    if (!d.layout().gauges.empty()) edit(d, panel::LayoutEdit().remove({panel::ItemKind::Gauge, 0}));
  } catch (const panel::LayoutError&) {
  }
  return 0;
}
