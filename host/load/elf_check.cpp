/*
 * Decides from a file's bytes alone whether it can be loaded as a gauge module. A path and a
 * stream each supply a function that reads at an offset, and both end in check_elf_image, which
 * goes from the identification through program headers, segments and section headers to the
 * exported names. The result is the text of the first problem met, or an empty string when there
 * is none. The order matters, as later steps use offsets and counts that earlier ones have
 * bounded.
 */
#include "elf_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/load/regular_file.h"

namespace panel {

namespace {

// Bounds on the dynamic symbol table and its names read from the file.
constexpr uint64_t MaxDynamicSymbolBytes = 16ull << 20;

// Whether the file's dynamic symbol table defines Linkage and ImportTable;
// told from the file alone, before the loader runs any of its code.
std::string check_exports_in_file(const std::function<bool(uint64_t offset, void* out, size_t n)>& read_at, const Elf64_Ehdr& header, uint64_t size) {
  if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr))
    return "has no section table, so its exports cannot be checked before it is loaded";
  // The caller has already shown that this table lies inside the file, and its 16-bit count keeps
  // the allocation small.
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read_at(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return "cannot be read";
  auto inside = [size](const Elf64_Shdr& s) { return s.sh_offset <= size && s.sh_size <= size - s.sh_offset; };
  bool linkage = false, imports = false, table = false;
  for (const Elf64_Shdr& symtab : sections) {
    if (symtab.sh_type != SHT_DYNSYM) continue;
    table = true;
    if (symtab.sh_link >= sections.size()) return "its dynamic symbol table names no string table";
    const Elf64_Shdr& strtab = sections[symtab.sh_link];
    if (!inside(symtab) || !inside(strtab)) return "its dynamic symbol table lies outside the file (cut short?)";
    // Being inside the file is not enough, since a large file could still ask for large buffers,
    // so both tables are bounded before they are allocated.
    if (symtab.sh_size > MaxDynamicSymbolBytes || strtab.sh_size > MaxDynamicSymbolBytes)
      return "its dynamic symbol table is too large for a gauge module";
    std::vector<Elf64_Sym> symbols(symtab.sh_size / sizeof(Elf64_Sym));
    std::string names(strtab.sh_size, '\0');
    if (!read_at(symtab.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)) ||
        !read_at(strtab.sh_offset, names.data(), names.size()))
      return "cannot be read";
    for (const Elf64_Sym& sym : symbols) {
      // An undefined symbol is one the module wants from elsewhere and a local one is not visible
      // to others, so neither is an export, whatever its name.
      if (sym.st_shndx == SHN_UNDEF || ELF64_ST_BIND(sym.st_info) == STB_LOCAL || sym.st_name >= names.size()) continue;
      // The view ends at the first zero byte. A last name without one ends at the string's own
      // terminator.
      const std::string_view name(names.c_str() + sym.st_name);
      linkage = linkage || name == "Linkage";
      imports = imports || name == "ImportTable";
    }
  }
  if (!table) return "has no dynamic symbol table (does not export Linkage or ImportTable)";
  if (!linkage || !imports)
    return !linkage && !imports ? "does not export Linkage or ImportTable"
           : !linkage           ? "does not export Linkage"
                                : "does not export ImportTable";
  return "";
}

}  // namespace

// A read may return less than was asked for: if 60 of 100 bytes arrive, the next round asks for 40
// at offset plus 60. An interrupted read is repeated, while the end of the file before n bytes is
// a failure. The file position is neither used nor moved, so reads can come in any order.
bool read_file_at(int fd, uint64_t offset, void* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, static_cast<char*>(out) + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

std::string check_elf_file(const std::string& path) {
  if (std::string problem = regular_file_problem(path); !problem.empty())
    return problem == "is a folder, not a file" ? "is a folder, not a module file" : problem;
  // Opening a FIFO for reading would otherwise wait for a writer, and the path may have come to
  // name one since the test above.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path_problem(errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat st {};
  // Asked of the open descriptor, so the answer and the size belong to the very file that is read
  // below.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "is not a regular file (a FIFO, device or socket is not read)";
  const uint64_t size = uint64_t(st.st_size);
  if (size > MaxModuleFileBytes) return "is larger than " + std::to_string(MaxModuleFileBytes >> 20) + " MiB: no gauge module";
  return check_elf_image([fd](uint64_t offset, void* out, size_t n) { return read_file_at(fd, offset, out, n); }, size);
}

std::string check_elf_image(const std::function<bool(uint64_t offset, void* out, size_t n)>& read_at, uint64_t size) {
  Elf64_Ehdr header{};
  if (size < sizeof header || !read_at(0, &header, sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "not a shared library";
  // The identification bytes are laid out alike in both classes, but later fields such as e_phoff
  // are not, so the class is settled before those are used.
  if (header.e_ident[EI_CLASS] != ELFCLASS64) return "not a 64-bit shared library";
  if (header.e_type != ET_DYN) return "not a shared library (an ELF file of another type)";
  // The loader maps segments straight from the file: a segment that the file
  // does not hold in full would fault on first touch, so such a file is
  // refused here.
  // (Offsets are compared with what is left of the file, so that a huge one
  // cannot wrap round past the end.)
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phoff > size ||
      uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > size - header.e_phoff)
    return "cannot be loaded: its program headers lie outside the file (cut short?)";
  std::vector<Elf64_Phdr> phdrs(header.e_phnum);
  if (!read_at(header.e_phoff, phdrs.data(), phdrs.size() * sizeof(Elf64_Phdr))) return "cannot be read";
  // A segment without file bytes, such as one of zeroed data only, needs nothing from the file, so
  // its offset is not tested.
  for (const Elf64_Phdr& ph : phdrs)
    if (ph.p_type != PT_NULL && ph.p_filesz > 0 && (ph.p_offset > size || ph.p_filesz > size - ph.p_offset))
      return "cannot be loaded: a segment lies outside the file (cut short?)";
  // The product is formed in 64 bits. Thirty headers of 64 bytes need 1920 bytes, so 1900 left
  // after e_shoff is too few. A count of zero passes here but is refused by the export check.
  if (header.e_shnum > 0 && (header.e_shoff > size || uint64_t(header.e_shnum) * sizeof(Elf64_Shdr) > size - header.e_shoff))
    return "cannot be loaded: its section headers lie outside the file (cut short?)";
#if defined(__x86_64__)
  if (header.e_machine != EM_X86_64) return "built for another processor";
#elif defined(__aarch64__)
  if (header.e_machine != EM_AARCH64) return "built for another processor";
#endif
  return check_exports_in_file(read_at, header, size);
}

std::string check_elf_headers(std::istream& file) {
  std::string bytes;
  char buffer[1 << 16];
  // The last, partly filled block makes read fail although its bytes arrived, so gcount decides: a
  // stream of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, size_t(file.gcount()));
    // Tested after each block, so an endless stream is given up at most one block past the limit.
    if (bytes.size() > MaxModuleFileBytes) return "is larger than " + std::to_string(MaxModuleFileBytes >> 20) + " MiB: no gauge module";
  }
  return check_elf_image(
      [&bytes](uint64_t offset, void* out, size_t n) {
        // The offset is tested first, so the subtraction cannot go below zero.
        if (offset > bytes.size() || n > bytes.size() - offset) return false;
        if (n > 0) std::memcpy(out, bytes.data() + offset, n);  // an empty table may have no storage at all
        return true;
      },
      bytes.size());
}

}  // namespace panel
