// Faults the fuzz targets (fuzz/) found, and ones seen while writing them:
// each is mended, and each input that showed it is a case here. The fuzz
// inputs themselves are in the targets' seed corpora.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <type_traits>

#include "host/load/module_file.h"
#include "host/panel/layout.h"
#include "host/panel/scenario.h"
#include "host/probe/probe.h"
#include "support.h"

namespace panel {
namespace {

// Moves a pointer of the module's declarations by one byte, where a record
// of its type cannot start.
template <class T>
T* nudged(T* p) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + 1);
}

const frame::ElementHeader* first_element(const ModuleFile& m, const std::function<bool(const frame::ElementHeader&)>& which) {
  for (const ElementInfo& e : m.elements())
    if (which(*e.element)) return e.element;
  return nullptr;
}

// Found by the module image target: a declaration pointer that lies in the
// module but is not aligned for its record was read in place (misaligned
// loads, undefined behaviour). Every such pointer is now refused, as one
// outside the module is. Seen while reading the walk for that target: a
// pointer near the top of the address space, whose next entries lie past
// it, was stepped through as a pointer (an overflow, undefined behaviour).
TEST(FuzzFindings, MisalignedAndWrappingDeclarationPointersAreRefused) {
  auto module = ModuleFile::open(test::test_module("test_elements"));
  // The module is loaded from a private copy of its file; its Linkage is the one the host found.
  frame::Linkage& linkage = module->linkage();
  frame::GaugeHeader& gauge = module->gauge();
  frame::ElementHeader& root = *module->root();
  auto* needle = reinterpret_cast<frame::NeedleElement*>(
      const_cast<frame::ElementHeader*>(first_element(*module, [](auto& e) { return e.kind == frame::ElementKind::Needle; })));
  auto* failing = const_cast<frame::ElementHeader*>(first_element(*module, [](auto& e) { return e.failure_list != nullptr; }));
  auto* text = reinterpret_cast<frame::StringElement*>(
      const_cast<frame::ElementHeader*>(first_element(*module, [](auto& e) { return e.kind == frame::ElementKind::String; })));
  ASSERT_TRUE(needle && failing && text && text->highlights);

  // A change to one pointer field, and putting it back.
  using Change = std::pair<std::function<void()>, std::function<void()>>;
  auto nudge = [](auto& field) {
    auto saved = field;
    return Change([&field] { field = nudged(field); }, [&field, saved] { field = saved; });
  };
  auto top = [](auto& field) {
    auto saved = field;
    using P = std::remove_reference_t<decltype(field)>;
    return Change([&field] { field = reinterpret_cast<P>(~uintptr_t(0) - 7); }, [&field, saved] { field = saved; });
  };
  struct Case {
    const char* what;
    Change change;
    std::string says;
  } cases[] = {
      {"Linkage's gauge list, one byte on", nudge(linkage.gauges), "Linkage's gauge list lies outside the module"},
      {"the gauge's root slot, one byte on", nudge(gauge.root_slot), "the gauge's root slot lies outside the module"},
      {"the root element, one byte on", nudge(gauge.root_slot[0]), "the root element lies outside the module's writable data"},
      {"a child list, one byte on", nudge(root.children), "the root element: its child list lies outside the module"},
      {"a needle's calibration, one byte on", nudge(needle->calibration), "its calibration table lies outside the module"},
      {"a failure list, one byte on", nudge(failing->failure_list), "its failure list lies outside the module"},
      {"a highlight list, one byte on", nudge(text->highlights), "its highlight list lies outside the module"},
      {"the mouse area list, one byte on", nudge(gauge.mouse_areas), "mouse area 1 lies outside the module"},
      {"Linkage's gauge list at the top", top(linkage.gauges), "Linkage's gauge list lies outside the module"},
      {"a child list at the top", top(root.children), "the root element: its child list lies outside the module"},
      {"the mouse area list at the top", top(gauge.mouse_areas), "mouse area 1 lies outside the module"},
  };
  ASSERT_EQ(module->check_declarations(), std::vector<std::string>{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change.first();
    const auto found = module->check_declarations();
    c.change.second();
    ASSERT_FALSE(found.empty());
    bool told = false;
    for (const std::string& p : found) told = told || p.find(c.says) != std::string::npos;
    EXPECT_TRUE(told) << found.front();
    EXPECT_EQ(module->check_declarations(), std::vector<std::string>{}) << "the image as built checks again";
  }
}

// Seen while writing the ELF header target: an offset near 2^64 wrapped
// round when added to the headers' size, so the headers seemed to lie in the
// file (program headers: then "cannot be read"; section headers: passed on
// to the dynamic loader).
TEST(FuzzFindings, HugeHeaderOffsetsDoNotWrapRound) {
  std::ifstream f(test::test_module("test_elements"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), sizeof(Elf64_Ehdr));
  struct Case {
    const char* what;
    std::function<void(Elf64_Ehdr&)> change;
    std::string says;
  } cases[] = {
      {"as built", [](Elf64_Ehdr&) {}, ""},
      {"program headers at 2^64 - 16", [](Elf64_Ehdr& h) { h.e_phoff = ~uint64_t(15); },
       "its program headers lie outside the file"},
      {"section headers at 2^64 - 64", [](Elf64_Ehdr& h) { h.e_shoff = ~uint64_t(63); },
       "its section headers lie outside the file"},
      {"program headers just past the end", [&](Elf64_Ehdr& h) { h.e_phoff = good.size(); },
       "its program headers lie outside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    c.change(header);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::istringstream file(bytes);
    const std::string problem = check_elf_headers(file);
    if (c.says.empty()) EXPECT_EQ(problem, "");
    else EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
}

// Found by the ELF header target: a file whose dynamic symbol table has no
// entries handed the in-memory reader an empty table with no storage, which
// it copied into (a null pointer to memcpy, undefined even for no bytes).
TEST(FuzzFindings, AnEmptyTableInAFileIsReadWithoutTouchingIt) {
  std::ifstream f(std::string(PANEL_SOURCE_DIR) + "/fuzz/corpus/elf_headers/empty_section_table", std::ios::binary);
  ASSERT_TRUE(f) << "the finding's input stands in the fuzz corpus";
  const std::string problem = check_elf_headers(f);
  EXPECT_NE(problem, "") << "a file this short is no module";
}

// Seen while writing the probe action target: a hold of up to an hour at a
// step of a microsecond ran 3.6e9 steps (hours), and at a smaller step the
// count of steps overflowed. A hold now takes no more steps than an update
// may.
TEST(FuzzFindings, ProbeStepsAreBounded) {
  struct Case {
    std::vector<std::string> actions;
    uint64_t max_steps;
    std::string says;  // empty: performed
  } cases[] = {
      {{"dt:0.000001", "hold:5,25,3600"}, 1000000, "a hold of 3600 s in steps of 1e-06 s is more than 1000000 steps"},
      {{"dt:1e-300", "hold:5,25,3600"}, 1000000, "in steps of 1e-300 s is more than 1000000 steps"},
      {{"dt:0.05", "hold:5,25,0.95"}, 1000000, ""},
      {{"dt:0.05", "hold:5,25,0.8"}, 16, ""},
      {{"dt:0.05", "hold:5,25,0.9"}, 16, "a hold of 0.9 s in steps of 0.05 s is more than 16 steps"},
      {{"update:16"}, 16, ""},
      {{"update:17"}, 16, "N must be a whole number from 0 to 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions.back());
    ProbeOptions options;
    options.module = test::test_module("test_elements");
    options.max_steps = c.max_steps;
    ProbeSession session(options);
    std::string error;
    try {
      for (const std::string& a : c.actions) session.run(a);
    } catch (const ProbeError& e) {
      error = e.what();
    }
    if (c.says.empty()) EXPECT_EQ(error, "");
    else EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// The scenario target's held-button inputs (a huge or tiny hold_s / every_s)
// are the scenario reader's range checks; their cases stand in
// tests/panel/scenario_test.cpp.

// Shown by the layout target (on an input written for it): a gauge off a
// panel wider than any int had the panel's width cast to int for the
// message (undefined behaviour). The message gives the width as written.
TEST(FuzzFindings, OffThePanelMessagesTakeAnyWidth) {
  struct Case {
    const char* width;
    const char* x;
    std::string says;
  } cases[] = {
      // (Such a width is refused on its own line now, before any gauge is placed.)
      {"1e300", "-1", "fuzz.toml:2: width must lie from 16 to 16384 panel pixels"},
      {"1600", "1600", "fuzz.toml:8: x lies off the panel (0 to 1600)"},
      {"1600.5", "-0.5", "fuzz.toml:8: x lies off the panel (0 to 1600.5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string text = std::string("[panel]\nwidth = ") + c.width +
                             "\nheight = 100\nbackground = \"#000000\"\n\n[[gauge]]\nmodule = \"a\"\nx = " + c.x + "\ny = 0\n";
    try {
      parse_layout(text, "fuzz.toml");
      ADD_FAILURE() << "accepted";
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace panel
