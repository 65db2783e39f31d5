// Module files the host must refuse, and what it says about them; and the
// shape of every good module file.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "host/load/module_file.h"
#include "support.h"

namespace panel {
namespace {

namespace fs = std::filesystem;

// Counts newline characters, so a message passes as one line only if it ends its line; text
// without a final newline counts 0.
int count_lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// The names a file's dynamic symbol table defines.
std::set<std::string> defined_dynamic_symbols(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  // A file too short for an ELF header gives an empty set, which fails the caller's comparison.
  // The offsets after this are used as they stand, so the path must name a complete 64-bit ELF
  // file.
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  auto* eh = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // The sh_link of a dynamic symbol table is the section index of its string table; each st_name
    // is a byte offset into those strings.
    const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
    auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
    // Undefined symbols are imports and local ones cannot be seen by other files, so both are left
    // out; global and weak definitions remain.
    for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k)
      if (symbols[k].st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbols[k].st_info) != STB_LOCAL)
        names.insert(strings + symbols[k].st_name);
  }
  return names;
}

// A path to hand to a command and a fragment its refusal must contain. The fragment is searched
// for, so the words around it may change freely.
struct BadFile {
  std::string path;
  std::string says;
};

// Writes the damaged files into dir, which the caller must create and remove. Nothing creates
// missing.so: its absence is the case.
std::vector<BadFile> bad_files(const std::string& dir) {
  // Each temporary stream closes at the end of its statement, so the file is complete before a
  // command reads it. The second writes nothing and leaves a file of zero bytes.
  std::ofstream(dir + "/text.so") << "this is not a library\n";
  std::ofstream(dir + "/empty.so");
  fs::create_directories(dir + "/folder.so");
  {
    // The first 1500 bytes keep the 64-byte ELF header whole and lose most of the rest, so this
    // file is recognised as a library, unlike text.so, and must fail later, with "cannot be
    // loaded".
    std::ifstream good(test::test_module("test_elements"), std::ios::binary);
    std::string head(1500, '\0');
    good.read(head.data(), std::streamsize(head.size()));
    std::ofstream(dir + "/truncated.so", std::ios::binary) << head;
  }
  {
    // A library whose relocations are scrambled: the dynamic loader itself stops on it.
    std::ifstream good(test::test_module("test_elements"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    // Both pointers look into the string's own buffer, so bytes must not change its size until it
    // has been written out.
    auto* eh = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i)
      if (sections[i].sh_type == SHT_RELA)
        for (size_t k = 0; k < sections[i].sh_size; k += sizeof(Elf64_Rela))
          reinterpret_cast<Elf64_Rela*>(bytes.data() + sections[i].sh_offset + k)->r_info = 0xFFFF0000FFFFull;
    std::ofstream(dir + "/scrambled.so", std::ios::binary) << bytes;
  }
  return {
      {dir + "/text.so", "not a shared library"},
      {dir + "/empty.so", "not a shared library"},
      {dir + "/folder.so", "is a folder"},
      {dir + "/truncated.so", "cannot be loaded"},
      {dir + "/missing.so", "no such file"},
      {test::test_module("broken_no_exports"), "does not export Linkage"},
      {test::test_module("broken_wrong_id"), "wrong module id 0x12"},
      {test::test_module("broken_no_gauge"), "lists no gauge"},
      {test::test_module("broken_two_gauges"), "lists 2 gauges"},
      {test::test_module("broken_missing_bitmap"), "names bitmap 0x1500, which the module does not carry"},
      {test::test_module("broken_malformed_bitmap"), "bitmap 0x1300 is malformed"},
      {test::test_module("broken_wild_pointer"), "the root element lies outside the module"},
      {test::test_module("broken_cycle"), "appears twice in the element tree"},
      {test::test_module("broken_crashing"), "when loaded or run"},
      {dir + "/scrambled.so", "when loaded or run"},
  };
}

// Every file goes through both commands, 15 files and 30 runs in all. The checks are EXPECT, so
// one wrong message does not hide the results for the files after it.
TEST(Loader, CheckAndProbeRefuseEveryBadFileWithOneLineAndStatusTwo) {
  const std::string dir = test::temp_dir();
  for (const BadFile& bad : bad_files(dir)) {
    for (const char* command : {"check", "probe"}) {
      auto r = test::run_panel({command, bad.path});
      EXPECT_EQ(r.status, 2) << command << " " << bad.path << ": " << r.err;
      EXPECT_EQ(count_lines(r.err), 1) << command << " " << bad.path << ": " << r.err;
      EXPECT_NE(r.err.find(bad.path), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(bad.says), std::string::npos) << command << ": " << r.err;
    }
  }
  fs::remove_all(dir);
}

// The folder mixes good and broken modules: the good ones belong on stdout, each refusal on
// stderr, and a refusal must not change the exit status from 0.
TEST(Loader, ListGoesOnPastRefusedModules) {
  auto r = test::run_panel({"--modules", test::test_module_dir(), "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"TestElements\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Test610\""), std::string::npos);
  EXPECT_NE(r.err.find("broken_wrong_id.so: wrong module id"), std::string::npos) << r.err;
}

TEST(Loader, EveryShippedModuleChecksAndExportsExactlyLinkageAndImportTable) {
  auto files = find_module_files(test::module_dir());
  // Without this an empty folder would let the loop pass with nothing checked.
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    EXPECT_EQ(ModuleFile::problems(file), std::vector<std::string>{}) << file;
    // The sets must be equal, so one symbol too many fails just as a missing one does.
    EXPECT_EQ(defined_dynamic_symbols(file), (std::set<std::string>{"Linkage", "ImportTable"})) << file;
    auto r = test::run_panel({"check", file});
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// Each action is malformed in its own way, and the message must name the part at fault. The value
// -1 in set:23=-1 is a number, so it gets past the complaint that abc meets and is refused for not
// being a raw 32-bit value.
TEST(Loader, ProbeRefusesBadActionsNamingThem) {
  struct Case {
    std::string action, says;
  } cases[] = {
      {"set:13", "expected set:TOKEN=VALUE"}, {"set:x=1", "TOKEN must be"}, {"set:13=abc", "VALUE must be a number"},
      {"update:-1", "N must be"},             {"dt:0", "SECONDS must be"},  {"click:1", "expected click:X,Y"},
      {"hold:1,2", "expected hold"},          {"jump", "unknown action"},   {"set:23=-1", "raw 32-bit value"},
  };
  for (const Case& k : cases) {
    auto r = test::run_panel({"probe", "pitot_heat", "--do", k.action});
    EXPECT_EQ(r.status, 2) << k.action;
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << k.action << ": " << r.err;
  }
}

}  // namespace
}  // namespace panel
