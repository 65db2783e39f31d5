/*
 * Turns the object symbols of a module file into named address ranges and answers which range
 * holds an address. Reading goes from the file header to the section headers, then to each symbol
 * table with its linked string table, and every size is checked against the file before memory is
 * taken for it. The ranges are then sorted and overlaps removed, which the binary search in the
 * lookup depends on.
 */
#include "data_symbols.h"

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "host/load/elf_check.h"

namespace panel {

namespace {

// Bounds on the symbol table read: a gauge module names a few hundred objects.
constexpr uint64_t MaxSymbolTableBytes = 16ull << 20;
constexpr size_t MaxNameLength = 256;

// "_ZN12_GLOBAL__N_110BackgroundE" as the source names it: "Background".
std::string readable_name(const char* mangled) {
  int status = 0;
  // The demangler returns memory from malloc, so it is released with free. When demangling fails,
  // the name stays as the file has it.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Each occurrence goes, wherever it stands: "frame::(anonymous namespace)::Dial" becomes "Dial".
  for (const char* prefix : {"(anonymous namespace)::", "frame::"})
    for (size_t at; (at = name.find(prefix)) != std::string::npos;) name.erase(at, std::char_traits<char>::length(prefix));
  if (name.size() > MaxNameLength) name.resize(MaxNameLength);
  return name;
}

}  // namespace

bool DataSymbols::read(const std::string& path, uintptr_t base) {
  symbols_.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  const off_t size_or_error = lseek(fd, 0, SEEK_END);
  if (size_or_error < 0) return false;
  const uint64_t size = uint64_t(size_or_error);
  Elf64_Ehdr header{};
  if (!read_file_at(fd, 0, &header, sizeof header) || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      header.e_shoff > size || uint64_t(header.e_shnum) * sizeof(Elf64_Shdr) > size - header.e_shoff)
    return false;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read_file_at(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return false;
  auto inside = [size](const Elf64_Shdr& s) {
    // The size is compared with what is left after the offset, as a sum could wrap. In a file of
    // 1000 bytes, offset 900 with size 200 fails because 200 exceeds 100.
    return s.sh_offset <= size && s.sh_size <= size - s.sh_offset && s.sh_size <= MaxSymbolTableBytes;
  };
  for (const Elf64_Shdr& symtab : sections) {
    if (symtab.sh_type != SHT_SYMTAB || symtab.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strtab = sections[symtab.sh_link];
    if (!inside(symtab) || !inside(strtab)) return false;
    std::vector<Elf64_Sym> entries(symtab.sh_size / sizeof(Elf64_Sym));
    std::string names(strtab.sh_size, '\0');
    if (!read_file_at(fd, symtab.sh_offset, entries.data(), entries.size() * sizeof(Elf64_Sym)) ||
        !read_file_at(fd, strtab.sh_offset, names.data(), names.size()))
      return false;
    names.push_back('\0');
    for (const Elf64_Sym& s : entries) {
      if (ELF64_ST_TYPE(s.st_info) != STT_OBJECT || s.st_size == 0 || s.st_shndx == SHN_UNDEF || s.st_name >= names.size())
        continue;
      const uintptr_t begin = base + s.st_value;
      // A range that wraps past the top of the address space would end before it begins, which the
      // sorted lookup cannot handle.
      if (begin + s.st_size < begin) continue;
      symbols_.push_back({begin, begin + s.st_size, readable_name(names.c_str() + s.st_name)});
    }
  }
  std::sort(symbols_.begin(), symbols_.end(), [](const Symbol& a, const Symbol& b) { return a.begin < b.begin; });
  // Objects that overlap (aliases) say nothing certain of where a list ends.
  std::vector<Symbol> kept;
  for (Symbol& s : symbols_) {
    // An exact alias is dropped and the first name stays, while a partial overlap removes both:
    // after [100,140), a symbol [120,160) takes the first one out and is not added itself.
    if (!kept.empty() && s.begin < kept.back().end) {
      if (s.begin == kept.back().begin && s.end == kept.back().end) continue;
      kept.pop_back();
      continue;
    }
    kept.push_back(std::move(s));
  }
  symbols_ = std::move(kept);
  return !symbols_.empty();
}

const DataSymbols::Symbol* DataSymbols::holding(uintptr_t address) const {
  // This finds the first object beginning after the address, so only the one before it can hold
  // it. With [100,140) and [200,240), address 150 steps back to the first, is not below 140, and
  // gives null.
  auto it = std::upper_bound(symbols_.begin(), symbols_.end(), address,
                             [](uintptr_t a, const Symbol& s) { return a < s.begin; });
  if (it == symbols_.begin()) return nullptr;
  --it;
  return address < it->end ? &*it : nullptr;
}

}  // namespace panel
