/*
 * Writes the folder of a new gauge module from template texts, and prints the table of the host's
 * tokens. run_new_gauge() checks the options, resolves the token and key events through the
 * registries, and puts the results in a map of named values. The templates are filled from that
 * map in memory, and only then are the folder and its files made. The option check uses the same
 * lookups as the run, so what passed it can be dereferenced afterwards.
 */
#include "kit_commands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/compose/panel_design.h"
#include "host/load/module_file.h"
#include "host/load/regular_file.h"

namespace panel {

namespace {

namespace fs = std::filesystem;

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadInput = 2;
constexpr size_t MaxNameLength = 64;

void error_line(const std::string& message) { std::fprintf(stderr, "panel: %s\n", message.c_str()); }

// What each kind is made of by default, and where its gauge goes on the
// shipped layout: the free space below the fuel and electrics plate.
struct KindInfo {
  GaugeKind kind;
  std::string_view name;
  std::string_view token;      // the registry name of the token it shows
  std::string_view key_event;  // switch: the event a click sends
  int width;                   // panel pixels on the layout
};
// The token names, and the switch's key event, must exist in the registries, because
// run_new_gauge() uses what they resolve to without a further test.
constexpr KindInfo Kinds[] = {
    {GaugeKind::Dial, "dial", "airspeed", "", 150},
    {GaugeKind::Lights, "lights", "on_ground", "", 120},
    {GaugeKind::Switch, "switch", "landing_lights_switch", "landing_lights", 60},
    {GaugeKind::Buttons, "buttons", "ap_selected_speed", "", 180},
};
constexpr int LayoutX = 1300, LayoutY = 430;

const KindInfo* find_kind(std::string_view name) {
  for (const KindInfo& k : Kinds)
    if (k.name == name) return &k;
  return nullptr;
}

bool is_module_name(const std::string& name) {
  // The casts matter: the <cctype> functions are undefined for a negative char, as bytes above 127
  // can be. "my_dial2" passes; "", "2dial" and "MyDial" do not.
  if (name.empty() || name.size() > MaxNameLength || !std::islower(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

std::optional<uint32_t> whole_number(const std::string& text) {
  // Ten digits hold the largest 32-bit value, 4294967295, and even 9999999999 cannot overflow the
  // 64-bit sum. The test after the loop then refuses 4294967296 and above.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + uint64_t(c - '0');
  }
  if (n > UINT32_MAX) return std::nullopt;
  return uint32_t(n);
}

const VariableInfo* token_named(const std::string& text) {
  // Text that reads as a 32-bit number is looked up only as a number and never tried as a name.
  if (auto n = whole_number(text)) return find_variable(*n);
  return find_variable(std::string_view(text));
}

const KeyEventInfo* key_event_named(const std::string& text) {
  if (auto n = whole_number(text)) {
    for (const KeyEventInfo& k : key_event_registry())
      if (k.id == *n) return &k;
    return nullptr;
  }
  return find_key_event(text);
}

// "my_dial" is shown as "MY DIAL" on its bitmaps and named "MyDial".
std::string legend_of(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
  // Cut to ten characters, spaces included: "my_long_gauge" becomes "MY LONG GA".
  return out.substr(0, 10);
}
std::string gauge_name_of(const std::string& name) {
  std::string out;
  bool upper = true;
  for (char c : name) {
    // An underscore is dropped and raises the next letter. Repeated ones add nothing, so "my_dial"
    // and "my__dial" both give "MyDial".
    if (c == '_') {
      upper = true;
      continue;
    }
    out += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

// A value as C++ and a probe action read it: whole numbers without a point.
std::string number_text(double v) {
  // Below 1e15 the cast to int64_t is exact, so 250.0 gives "250". Other values get 17 significant
  // digits, enough to read back the same double: 0.1 gives "0.10000000000000001".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(int64_t(v));
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// The prefix of the installed kit this program belongs to (PREFIX/lib/jet-panel/panel).
std::string kit_prefix() {
  std::error_code ec;
  // Linux's link to the running program. From /usr/lib/jet-panel/panel the steps up pass
  // "jet-panel" and "lib" and give /usr; for any other place the text holds a placeholder for the
  // reader to fill in.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.parent_path().filename() == "jet-panel" && exe.parent_path().parent_path().filename() == "lib")
    return exe.parent_path().parent_path().parent_path().string();
  return "<the kit's prefix>";
}

// Replaces each @KEY@ found in the map, in one pass: inserted values are not searched again, so an
// '@' in one of them does no harm.
std::string substituted(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '@') {
      const size_t end = text.find('@', i + 1);
      if (end != std::string_view::npos) {
        auto it = values.find(std::string(text.substr(i + 1, end - i - 1)));
        if (it != values.end()) {
          out += it->second;
          i = end + 1;
          continue;
        }
      }
    }
    // Also reached by an '@' that starts no known key. Only that one character is copied, so in
    // "a@b @NAME@" the second '@' can still open @NAME@.
    out += text[i++];
  }
  return out;
}

std::string_view template_text(std::string_view path) {
  for (const TemplateFile& f : template_files())
    if (f.path == path) return f.text;
  // An unknown path gives an empty text and no error, so the paths asked for below must match the
  // template list.
  return {};
}

// The folder may be written: it does not exist, or it is an empty folder.
std::string out_folder_problem(const fs::path& dir) {
  std::error_code ec;
  // Does not follow a link, so a dangling link counts as existing and is then refused as not a
  // folder. A link to an empty folder passes.
  const auto status = fs::symlink_status(dir, ec);
  if (ec || !fs::exists(status)) return "";
  if (!fs::is_directory(fs::status(dir, ec))) return "exists and is not a folder";
  if (!fs::is_empty(dir, ec)) return "exists and is not empty; choose another --out or remove it";
  return "";
}

}  // namespace

std::string new_gauge_options_problem(const NewGaugeOptions& o) {
  // A '/' would fail the name test as well; asking first gives the message that points to --out.
  if (o.name.find('/') != std::string::npos)
    return "NAME " + o.name + " is a path; give a module name and the folder with --out";
  if (!is_module_name(o.name))
    return "NAME '" + o.name + "' is not a module name: lower case letters, digits and _, a letter first, at most 64";
  const KindInfo* kind = find_kind(o.kind);
  if (!kind) return "--kind " + o.kind + ": not a kind of gauge (dial, lights, switch or buttons)";
  if (!o.token.empty() && !token_named(o.token))
    return "--token " + o.token + ": the host supplies no such token ('panel tokens' lists them)";
  if (!o.key_event.empty() && kind->kind != GaugeKind::Switch) return "--key-event belongs to --kind switch";
  if (!o.key_event.empty() && !key_event_named(o.key_event))
    return "--key-event " + o.key_event + ": the host knows no such key event";
  return "";
}

int run_new_gauge(const NewGaugeOptions& o) {
  // Needed even after the command line's own check: the dereferences of find_kind() and
  // token_named() below rest on it.
  if (const std::string p = new_gauge_options_problem(o); !p.empty()) {
    error_line(p);
    return ExitBadInput;
  }
  const KindInfo& kind = *find_kind(o.kind);
  std::error_code ec;
  if (fs::exists(fs::path(default_module_dir()) / (o.name + ".so"), ec)) {
    error_line("NAME " + o.name + ": a shipped module is called so; choose another name");
    return ExitBadInput;
  }
  const fs::path dir = o.out.empty() ? fs::path(o.name) : fs::path(o.out);
  if (const std::string p = out_folder_problem(dir); !p.empty()) {
    error_line("--out " + dir.string() + ": " + p);
    return ExitBadInput;
  }

  const VariableInfo& token = *token_named(o.token.empty() ? std::string(kind.token) : o.token);
  // PROBE_VALUE is the middle of the token's range, halved before adding so that the sum cannot
  // overflow: 0 to 400 gives 200.
  std::map<std::string, std::string> values = {
      {"NAME", o.name},
      {"KIND", std::string(kind.name)},
      {"GAUGE_NAME", gauge_name_of(o.name)},
      {"LEGEND", legend_of(o.name)},
      {"TOKEN", std::to_string(token.token)},
      {"TOKEN_NAME", token.name},
      {"TOKEN_MEANING", token.meaning},
      {"TOKEN_UNIT", token.type == VarType::Integer ? "BCD" : *token.unit ? token.unit : "no unit"},
      {"SCALE_MIN", number_text(token.min)},
      {"SCALE_MAX", number_text(token.max)},
      {"PROBE_VALUE", number_text(token.min / 2 + token.max / 2)},
      {"PREFIX", kit_prefix()},
      {"X", std::to_string(LayoutX)},
      {"Y", std::to_string(LayoutY)},
      {"WIDTH", std::to_string(kind.width)},
  };
  if (kind.kind == GaugeKind::Switch) {
    const KeyEventInfo* key = nullptr;
    if (!o.key_event.empty()) key = key_event_named(o.key_event);
    // A switch token named "..._switch" is worked by the key event of the same name without it.
    std::string_view name = token.name;
    // Drops the seven characters of "_switch": "landing_lights_switch" looks for "landing_lights".
    // An event given by the user comes before this, and the kind's default is the last resort.
    if (!key && name.ends_with("_switch")) key = find_key_event(name.substr(0, name.size() - 7));
    if (!key) key = find_key_event(kind.key_event);
    values["KEY_EVENT"] = "0x" + [&] {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", unsigned(key->id));
      return std::string(hex);
    }();
    values["KEY_EVENT_NAME"] = key->name;
    values["KEY_EVENT_MEANING"] = key->meaning;
  }
  if (kind.kind == GaugeKind::Buttons) {
    for (auto [slot, event] : {std::pair{"DOWN_KEY_EVENT", "ap_speed_down"}, std::pair{"UP_KEY_EVENT", "ap_speed_up"}}) {
      const KeyEventInfo* key = find_key_event(event);
      // Both places are filled even when the event is unknown, or the placeholder would stay in
      // the generated source.
      values[slot] = key ? std::to_string(key->id) : "0";
      values[std::string(slot) + "_NAME"] = key ? key->name : "none";
    }
  }

  // The layout: the shipped one with the new gauge appended, or the gauge alone.
  std::string layout;
  // An empty result means the file was read. The newline keeps the appended gauge from running
  // into the last line.
  if (read_regular_file(default_layout_path(), 4u << 20, layout).empty()) {
    if (!layout.empty() && layout.back() != '\n') layout += '\n';
  } else {
    // Replaces whatever a failed read left behind. The widest kind ends at 1300 + 180 = 1480,
    // inside this width.
    layout = "[panel]\nwidth = 1600\nheight = 780\n";
  }
  layout += substituted(template_text("common/layout_gauge.toml"), values);

  const std::string kind_dir = std::string(kind.name) + "/";
  // Every text is complete before the folder is made.
  const std::pair<std::string, std::string> files[] = {
      {"CMakeLists.txt", substituted(template_text("common/CMakeLists.txt"), values)},
      {"README.md", substituted(template_text("common/README.md"), values)},
      {o.name + ".cpp", substituted(template_text(kind_dir + "gauge.cpp"), values)},
      {o.name + "_tables.h", substituted(template_text(kind_dir + "gauge_tables.h"), values)},
      {o.name + "_painter.cpp", substituted(template_text(kind_dir + "gauge_painter.cpp"), values)},
      {o.name + "_layout.toml", layout},
  };
  fs::create_directories(dir, ec);
  if (ec) {
    error_line("--out " + dir.string() + ": cannot make the folder: " + ec.message());
    return ExitFailure;
  }
  for (const auto& [file, text] : files) {
    std::ofstream out(dir / file, std::ios::binary);
    out << text;
    // Closed before the test, because buffered text may fail to reach the disk only when it is
    // flushed.
    out.close();
    if (!out) {
      error_line((dir / file).string() + ": cannot be written");
      // Files already written stay, so another run into this folder is refused as not empty.
      return ExitFailure;
    }
  }
  std::printf("%s: a %s gauge \"%s\" showing %s (token %u)\n", dir.string().c_str(), std::string(kind.name).c_str(),
              values["GAUGE_NAME"].c_str(), token.name, token.token);
  std::printf("  cd %s && cmake -S . -B build && cmake --build build\n", dir.string().c_str());
  // The paths are relative, so this command works only from inside the new folder, after the `cd`
  // above.
  std::printf("  panel --modules build/modules run --layout %s_layout.toml --watch\n", o.name.c_str());
  return ExitOk;
}

int run_tokens(const TokensOptions& o) {
  const auto registry = variable_registry();
  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const VariableInfo& v : registry)
      list.push_back({{"token", v.token},
                      {"name", v.name},
                      {"unit", v.type == VarType::Integer ? "BCD" : v.unit},
                      {"type", v.type == VarType::Integer ? "bcd32" : "number"},
                      {"meaning", v.meaning},
                      {"parked", v.default_value},
                      {"min", v.min},
                      {"max", v.max},
                      {"read_by_shipped_gauges", v.read_by_gauges}});
    std::cout << list.dump(2) << "\n";
    return ExitOk;
  }
  std::printf("%-6s %-30s %-15s %-21s %s\n", "token", "name", "unit", "edit range", "meaning");
  for (const VariableInfo& v : registry) {
    char range[64];
    // Hexadecimal shows a binary-coded decimal digit for digit: the stored 0x1234 reads as 1234.
    if (v.type == VarType::Integer)
      std::snprintf(range, sizeof range, "0x%04X to 0x%04X", unsigned(v.min), unsigned(v.max));
    else
      std::snprintf(range, sizeof range, "%g to %g", v.min, v.max);
    std::printf("%-6u %-30s %-15s %-21s %s%s\n", v.token, v.name, v.type == VarType::Integer ? "BCD" : *v.unit ? v.unit : "-",
                range, v.meaning, v.read_by_gauges ? "" : " (the aircraft's own)");
  }
  std::printf("%zu tokens. Integer (BCD) tokens arrive as an unsigned 32-bit number; every other as a 64-bit float.\n",
              registry.size());
  return ExitOk;
}

}  // namespace panel
