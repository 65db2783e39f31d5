#include "module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

#include "host/load/declaration_limits.h"
#include "host/load/module_copy.h"
#include "host/load/regular_file.h"

namespace panel {

namespace {

// Bounds on what a sane gauge declares; anything beyond is a broken file.
constexpr size_t MaxGaugesListed = 16;
constexpr size_t MaxChildren = 1024;
using declaration_limits::MaxCalibrationRows;
using declaration_limits::MaxElements;
using declaration_limits::MaxFailureRecords;
using declaration_limits::MaxHighlights;
using declaration_limits::MaxIconStates;
using declaration_limits::MaxMouseAreas;
using declaration_limits::MaxNameLength;
using declaration_limits::MaxStringChars;
constexpr char BitmapNoteName[] = "GAUGEBMP";

// The address of a list's i-th entry, reckoned as a number: a module's
// pointer may be anything, and pointer arithmetic past the address space is
// undefined. What it gives is checked before it is read.
template <class T>
const T* nth(const T* list, size_t i) {
  return reinterpret_cast<const T*>(reinterpret_cast<uintptr_t>(list) + i * sizeof(T));
}


// A module file larger than this is no gauge module (a whole panel's modules
// together are a few megabytes).
constexpr uint64_t MaxModuleFileBytes = 256ull << 20;
// Bounds on the dynamic symbol table and its names read from the file.
constexpr uint64_t MaxDynamicSymbolBytes = 16ull << 20;

// Reads [offset, offset + n) of a module file's bytes; false when they are not all there.
using ByteReader = std::function<bool(uint64_t offset, void* out, size_t n)>;

// Reads [offset, offset + n) of an open file; false when it is not all there.
bool read_at(int fd, uint64_t offset, void* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, static_cast<char*>(out) + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

// Whether the file's dynamic symbol table defines Linkage and ImportTable;
// told from the file alone, before the loader runs any of its code.
std::string check_exports_in_file(const ByteReader& read_at, const Elf64_Ehdr& header, uint64_t size) {
  if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr))
    return "has no section table, so its exports cannot be checked before it is loaded";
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
    if (symtab.sh_size > MaxDynamicSymbolBytes || strtab.sh_size > MaxDynamicSymbolBytes)
      return "its dynamic symbol table is too large for a gauge module";
    std::vector<Elf64_Sym> symbols(symtab.sh_size / sizeof(Elf64_Sym));
    std::string names(strtab.sh_size, '\0');
    if (!read_at(symtab.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)) ||
        !read_at(strtab.sh_offset, names.data(), names.size()))
      return "cannot be read";
    for (const Elf64_Sym& sym : symbols) {
      if (sym.st_shndx == SHN_UNDEF || ELF64_ST_BIND(sym.st_info) == STB_LOCAL || sym.st_name >= names.size()) continue;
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

// Checks the file before handing it to the dynamic loader, so that a file
// that is no library gets a plain answer and a library that is no gauge
// module never runs any of its code in the host.
std::string check_elf_file(const std::string& path) {
  if (std::string problem = regular_file_problem(path); !problem.empty())
    return problem == "is a folder, not a file" ? "is a folder, not a module file" : problem;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path_problem(errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "is not a regular file (a FIFO, device or socket is not read)";
  const uint64_t size = uint64_t(st.st_size);
  if (size > MaxModuleFileBytes) return "is larger than " + std::to_string(MaxModuleFileBytes >> 20) + " MiB: no gauge module";
  return check_elf_image([fd](uint64_t offset, void* out, size_t n) { return read_at(fd, offset, out, n); }, size);
}

}  // namespace

std::string check_elf_image(const std::function<bool(uint64_t, void*, size_t)>& read_at, uint64_t size) {
  Elf64_Ehdr header{};
  if (size < sizeof header || !read_at(0, &header, sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "not a shared library";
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
  for (const Elf64_Phdr& ph : phdrs)
    if (ph.p_type != PT_NULL && ph.p_filesz > 0 && (ph.p_offset > size || ph.p_filesz > size - ph.p_offset))
      return "cannot be loaded: a segment lies outside the file (cut short?)";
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
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, size_t(file.gcount()));
    if (bytes.size() > MaxModuleFileBytes) return "is larger than " + std::to_string(MaxModuleFileBytes >> 20) + " MiB: no gauge module";
  }
  return check_elf_image(
      [&bytes](uint64_t offset, void* out, size_t n) {
        if (offset > bytes.size() || n > bytes.size() - offset) return false;
        if (n > 0) std::memcpy(out, bytes.data() + offset, n);  // an empty table may have no storage at all
        return true;
      },
      bytes.size());
}

namespace {

struct PhdrSearch {
  const link_map* map;
  std::vector<std::tuple<uintptr_t, uintptr_t, uint32_t>>* loads;
};

// The private copies in use, by the module they copy (its path and the
// content hash of its bytes). A copy stays open as long as a module loaded
// from it is: the loader knows an image by the name it was opened under
// ("/proc/self/fd/N"), so that name must not come back for another file
// while this one is loaded. The same bytes opened again under the same path
// while loaded share the copy, and so the loaded image and its module state,
// as one loaded module.
struct SharedCopy {
  std::shared_ptr<const ModuleCopy> copy;
  int users;
};
// Never destroyed: a module still open while the program ends (a static one)
// releases its copy after every other static is gone.
std::mutex& copies_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<std::string, SharedCopy>& copies() {
  static auto* in_use = new std::map<std::string, SharedCopy>;
  return *in_use;
}

int acquire_copy(const std::string& path, const std::string& source, std::string& key) {
  std::string problem;
  auto copy = ModuleCopy::make(source, problem);
  if (!copy) return -1;
  key = path + "|" + copy->hash();
  std::lock_guard lock(copies_mutex());
  auto it = copies().find(key);
  if (it != copies().end()) {
    ++it->second.users;
    return it->second.copy->fd();
  }
  copies()[key] = {copy, 1};
  return copy->fd();
}

void release_copy(const std::string& key) {
  std::lock_guard lock(copies_mutex());
  auto it = copies().find(key);
  if (it == copies().end() || --it->second.users > 0) return;
  copies().erase(it);
}

// The note segments of a module file as they lie on disk: the bitmaps are
// read from the file itself, so nothing of the loaded image (which the
// module's code may change) is trusted for them. The header was checked
// before, so every segment lies inside the file.
std::vector<std::string> read_file_notes(const std::string& path) {
  std::vector<std::string> notes;
  std::ifstream f(path, std::ios::binary);
  Elf64_Ehdr header;
  if (!f.read(reinterpret_cast<char*>(&header), sizeof header)) return notes;
  std::vector<Elf64_Phdr> phdrs(header.e_phnum);
  f.seekg(std::streamoff(header.e_phoff));
  if (!f.read(reinterpret_cast<char*>(phdrs.data()), std::streamsize(phdrs.size() * sizeof(Elf64_Phdr)))) return notes;
  for (const Elf64_Phdr& ph : phdrs) {
    if (ph.p_type != PT_NOTE || ph.p_filesz == 0) continue;
    std::string bytes(ph.p_filesz, '\0');
    f.seekg(std::streamoff(ph.p_offset));
    if (!f.read(bytes.data(), std::streamsize(bytes.size()))) continue;
    notes.push_back(std::move(bytes));
  }
  return notes;
}

int collect_segments(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<PhdrSearch*>(data);
  if (info->dlpi_addr != search->map->l_addr) return 0;
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  const char* wanted = search->map->l_name ? search->map->l_name : "";
  if (std::strcmp(name, wanted) != 0) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD) search->loads->emplace_back(begin, begin + ph.p_memsz, ph.p_flags);
  }
  return 1;
}

}  // namespace

ElementDescription describe_element(const frame::ElementHeader& e, int index, int parent) {
  ElementDescription d{.index = index,
                       .parent = parent,
                       .kind = e.kind,
                       .position = e.position,
                       .pivot = e.pivot,
                       .image_flags = e.image_flags,
                       .resource_id = e.resource_id};
  if (e.kind == frame::ElementKind::Icon) d.state_count = reinterpret_cast<const frame::IconElement&>(e).state_count;
  if (e.kind == frame::ElementKind::String) {
    const auto& s = reinterpret_cast<const frame::StringElement&>(e);
    d.string = {.box = s.box,
                .foreground_rgb = s.foreground_rgb,
                .background_rgb = s.background_rgb,
                .highlight_rgb = s.highlight_rgb,
                .font_face = std::string(s.font_face, strnlen(s.font_face, frame::FontNameLength)),
                .font_weight = s.font_weight,
                .draw_text_flags = s.draw_text_flags,
                .max_chars = s.max_chars};
  }
  return d;
}

std::string hex_id(int64_t id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, id < 0 ? "%lld" : "0x%llX", static_cast<long long>(id));
  return buf;
}

bool ModuleFile::readable(const void* p, size_t n, size_t align) const {
  auto b = reinterpret_cast<uintptr_t>(p);
  if (p == nullptr || b + n < b || b % align != 0) return false;
  for (auto& s : segments_)
    if (s.read && b >= s.begin && b + n <= s.end) return true;
  return false;
}

bool ModuleFile::writable(const void* p, size_t n, size_t align) const {
  auto b = reinterpret_cast<uintptr_t>(p);
  if (p == nullptr || b + n < b || b % align != 0) return false;
  for (auto& s : segments_)
    if (s.read && s.write && b >= s.begin && b + n <= s.end) return true;
  return false;
}

bool ModuleFile::executable(const void* fn) const {
  auto b = reinterpret_cast<uintptr_t>(fn);
  for (auto& s : segments_)
    if (s.exec && b >= s.begin && b < s.end) return true;
  return false;
}

ModuleFile::~ModuleFile() {
  if (handle_) dlclose(handle_);
  if (!copy_key_.empty()) release_copy(copy_key_);
}

std::unique_ptr<ModuleFile> ModuleFile::open(const std::string& path, const std::string& contents) {
  std::unique_ptr<ModuleFile> module(new ModuleFile);
  std::vector<std::string> found;
  module->path_ = path;
  module->contents_ = contents;
  module->name_ = module_stem(path);
  module->collect_problems(found);
  if (!found.empty()) {
    std::string message = path + ": " + found.front();
    if (found.size() > 1) message += " (and " + std::to_string(found.size() - 1) + " more problems)";
    throw ModuleError(message);
  }
  return module;
}

std::unique_ptr<ModuleFile> ModuleFile::open(const std::string& path, const std::string& contents,
                                             std::vector<std::string>& problems) {
  std::unique_ptr<ModuleFile> module(new ModuleFile);
  module->path_ = path;
  module->name_ = module_stem(path);
  module->contents_ = contents;
  problems.clear();
  module->collect_problems(problems);
  if (!problems.empty()) module.reset();
  return module;
}

std::vector<std::string> ModuleFile::problems(const std::string& path, const std::string& contents) {
  ModuleFile module;
  module.path_ = path;
  module.contents_ = contents;
  module.name_ = module_stem(path);
  std::vector<std::string> found;
  module.collect_problems(found);
  return found;
}

void ModuleFile::collect_problems(std::vector<std::string>& out) {
  const std::string& source = contents_.empty() ? path_ : contents_;
  if (std::string e = check_elf_file(source); !e.empty()) {
    out.push_back(e);
    return;
  }
  // The loader maps a private copy of the file: a module file rewritten in
  // place while the panel runs (a rebuild) then never changes the image the
  // host has loaded under it, and every opening loads the file as it is now
  // (the loader would hand back an image it already has of the same file).
  // The same file opened again while loaded shares the copy, and so the
  // loaded image and its module state, as one loaded module.
  const int copy = acquire_copy(path_, source, copy_key_);
  if (copy < 0) {
    out.push_back("cannot be read");
    return;
  }
  const std::string load_path = "/proc/self/fd/" + std::to_string(copy);
  // The copy is what runs: it is checked again, in case the file changed
  // between the check above and the copying.
  if (std::string e = check_elf_file(load_path); !e.empty()) {
    out.push_back(e);
    return;
  }
  handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  notes_path_ = load_path;
  if (!handle_) {
    const char* why = dlerror();
    out.push_back(std::string("cannot be loaded: ") + (why ? why : "unknown reason"));
    return;
  }
  link_map* map = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    out.push_back("cannot be inspected after loading");
    return;
  }
  std::vector<std::tuple<uintptr_t, uintptr_t, uint32_t>> loads;
  PhdrSearch search{map, &loads};
  dl_iterate_phdr(collect_segments, &search);
  for (auto [b, e, flags] : loads) segments_.push_back({b, e, bool(flags & PF_R), bool(flags & PF_W), bool(flags & PF_X)});
  collect_declaration_problems(out);
  if (out.empty()) fill_record();
}

void ModuleFile::fill_record() {
  gauge_name_ = gauge_->gauge_name;
  header_version_ = gauge_->header_version;
  default_width_mm_ = gauge_->default_width_mm;
  bound_tokens_.clear();
  std::set<uint32_t> seen;
  auto add = [&](uint32_t token) {
    if (token != 0 && seen.insert(token).second) bound_tokens_.push_back(token);
  };
  for (const ElementInfo& info : elements_) {
    frame::ElementHeader* e = info.element;
    switch (e->kind) {
      case frame::ElementKind::Needle: add(reinterpret_cast<frame::NeedleElement*>(e)->variable.token); break;
      case frame::ElementKind::Icon: add(reinterpret_cast<frame::IconElement*>(e)->variable.token); break;
      case frame::ElementKind::String:
        for (const frame::ModuleVar& v : reinterpret_cast<frame::StringElement*>(e)->variables) add(v.token);
        break;
      case frame::ElementKind::MovingImage: {
        auto* m = reinterpret_cast<frame::MovingImageElement*>(e);
        add(m->x.variable.token);
        add(m->y.variable.token);
        break;
      }
      default: break;
    }
  }
  declared_mouse_areas_.clear();
  if (gauge_->header_version == frame::HeaderVersion700 && gauge_->mouse_areas != nullptr)
    for (const frame::MouseArea* a = gauge_->mouse_areas; a->kind != frame::MouseAreaKind::EndOfList; ++a)
      declared_mouse_areas_.push_back({.kind = a->kind,
                                       .box = a->box,
                                       .cursor = a->cursor,
                                       .help_id = a->help_id,
                                       .mouse_flags = a->mouse_flags,
                                       .key_event = a->key_event,
                                       .has_function = a->function != nullptr});
}

std::vector<std::string> ModuleFile::check_declarations() {
  std::vector<std::string> found;
  if (!handle_) {
    found.push_back("is not loaded");
    return found;
  }
  linkage_ = nullptr;
  imports_ = nullptr;
  gauge_ = nullptr;
  elements_.clear();
  descriptions_.clear();
  collect_declaration_problems(found);
  return found;
}

void ModuleFile::collect_declaration_problems(std::vector<std::string>& out) {
  void* linkage = dlsym(handle_, "Linkage");
  void* imports = dlsym(handle_, "ImportTable");
  if (!linkage || !imports) {
    out.push_back(!linkage && !imports ? "does not export Linkage or ImportTable"
                  : !linkage           ? "does not export Linkage"
                                       : "does not export ImportTable");
    return;
  }
  if (!readable(linkage, sizeof(frame::Linkage), alignof(frame::Linkage))) {
    out.push_back("Linkage lies outside the module");
    return;
  }
  if (!writable(imports, sizeof(frame::ImportTable), alignof(frame::ImportTable))) {
    out.push_back("ImportTable lies outside the module's writable data");
    return;
  }
  linkage_ = static_cast<frame::Linkage*>(linkage);
  imports_ = static_cast<frame::ImportTable*>(imports);
  if (linkage_->module_id != frame::ModuleId)
    out.push_back("wrong module id " + hex_id(linkage_->module_id) + " in Linkage (" + hex_id(frame::ModuleId) + " expected)");
  if (imports_->entries[0].id != frame::ServicesImportId)
    out.push_back("ImportTable's first entry has id " + hex_id(imports_->entries[0].id) + " (" +
                  hex_id(frame::ServicesImportId) + " expected)");
  if (imports_->entries[1].id != 0) out.push_back("ImportTable is not ended by an empty entry");

  const auto* list = linkage_->gauges;
  size_t count = 0;
  for (; count <= MaxGaugesListed; ++count) {
    if (!readable(nth(list, count), sizeof *list, alignof(frame::GaugeHeader*))) {
      out.push_back("Linkage's gauge list lies outside the module");
      return;
    }
    if (list[count] == nullptr) break;
  }
  if (count == 0) {
    out.push_back("Linkage lists no gauge");
    return;
  }
  if (count > 1) {
    out.push_back("Linkage lists " + (count > MaxGaugesListed ? "too many" : std::to_string(count)) +
                  " gauges (a module declares exactly one)");
    return;
  }
  if (!writable(list[0], sizeof(frame::GaugeHeader), alignof(frame::GaugeHeader))) {
    out.push_back("the gauge header lies outside the module's writable data");
    return;
  }
  gauge_ = list[0];
  const auto& g = *gauge_;
  if (g.header_version != frame::HeaderVersion700 && g.header_version != frame::HeaderVersion610)
    out.push_back("header version " + std::to_string(g.header_version) + " (700 or 610 expected)");
  bool named = false;
  for (size_t i = 0; i < MaxNameLength && readable(nth(g.gauge_name, i), 1); ++i)
    if (g.gauge_name[i] == '\0') {
      named = i > 0;
      break;
    }
  if (!named) out.push_back("the gauge has no readable name");
  const std::pair<const char*, const void*> routines[] = {
      {"query", reinterpret_cast<const void*>(g.lifecycle.query)},
      {"install", reinterpret_cast<const void*>(g.lifecycle.install)},
      {"initialize", reinterpret_cast<const void*>(g.lifecycle.initialize)},
      {"update", reinterpret_cast<const void*>(g.lifecycle.update)},
      {"generate", reinterpret_cast<const void*>(g.lifecycle.generate)},
      {"draw", reinterpret_cast<const void*>(g.lifecycle.draw)},
      {"kill", reinterpret_cast<const void*>(g.lifecycle.kill)},
  };
  for (auto [what, fn] : routines)
    if (!executable(fn)) out.push_back(std::string("the lifecycle routine ") + what + " is not code of the module");
  if (g.default_width_mm == 0) out.push_back("the gauge declares a default width of 0 mm");

  read_bitmaps(out);
  if (!readable(g.root_slot, sizeof(void*), alignof(void*))) {
    out.push_back("the gauge's root slot lies outside the module");
    return;
  }
  check_elements(out);
  if (g.header_version == frame::HeaderVersion700 && g.mouse_areas != nullptr)
    for (auto& p : check_mouse_list(g.mouse_areas)) out.push_back(p);
}

void ModuleFile::read_bitmaps(std::vector<std::string>& out) {
  if (bitmaps_read_) {
    out.insert(out.end(), bitmap_problems_.begin(), bitmap_problems_.end());
    return;
  }
  bitmaps_read_ = true;
  const size_t first_problem = out.size();
  read_bitmap_notes(notes_path_.empty() ? (contents_.empty() ? path_ : contents_) : notes_path_, bitmaps_, malformed_, out);
  bitmap_problems_.assign(out.begin() + std::ptrdiff_t(first_problem), out.end());
}

void read_bitmap_notes(const std::string& path, std::map<int32_t, Bitmap>& bitmaps, std::set<int32_t>& malformed,
                       std::vector<std::string>& out) {
  for (const std::string& note : read_file_notes(path)) {
    const auto begin = reinterpret_cast<uintptr_t>(note.data()), end = begin + note.size();
    uintptr_t at = begin;
    while (at + 12 <= end) {
      uint32_t words[3];
      std::memcpy(words, reinterpret_cast<const void*>(at), sizeof words);
      const uint64_t name_size = words[0], desc_size = words[1];
      const uint64_t name_padded = (name_size + 3) & ~uint64_t(3);
      const uint64_t desc_padded = (desc_size + 3) & ~uint64_t(3);
      if (name_padded > end - at - 12 || desc_padded > end - at - 12 - name_padded) break;
      const char* name = reinterpret_cast<const char*>(at + 12);
      const auto* desc = reinterpret_cast<const uint8_t*>(at + 12 + name_padded);
      if (name_size == sizeof BitmapNoteName && std::memcmp(name, BitmapNoteName, sizeof BitmapNoteName) == 0) {
        const int32_t id = int32_t(words[2]);
        Bitmap bitmap;
        std::string why;
        if (bitmaps.count(id)) out.push_back("carries bitmap " + hex_id(id) + " twice");
        else if (!decode_bmp(desc, desc_size, bitmap, why)) {
          out.push_back("bitmap " + hex_id(id) + " is malformed: " + why);
          malformed.insert(id);
        }
        else bitmaps.emplace(id, std::move(bitmap));
      }
      at += 12 + name_padded + desc_padded;
    }
  }
}

void ModuleFile::check_elements(std::vector<std::string>& out) {
  struct Pending {
    frame::ElementHeader* element;
    int parent;
  };
  std::vector<Pending> stack{{gauge_->root_slot[0], 0}};
  std::set<const frame::ElementHeader*> seen;
  while (!stack.empty()) {
    auto [e, parent] = stack.back();
    stack.pop_back();
    const int index = int(elements_.size()) + 1;
    const std::string where = index == 1 ? "the root element" : "element " + std::to_string(index);
    if (e == nullptr && index == 1) {
      out.push_back("the gauge has no root element");
      return;
    }
    if (!writable(e, sizeof(frame::ElementHeader), alignof(frame::ElementHeader))) {
      out.push_back(where + " lies outside the module's writable data");
      return;
    }
    if (!seen.insert(e).second) {
      out.push_back(where + " appears twice in the element tree");
      return;
    }
    if (elements_.size() >= MaxElements) {
      out.push_back("more than " + std::to_string(MaxElements) + " elements");
      return;
    }
    size_t record = 0, align = 1;
    switch (e->kind) {
      case frame::ElementKind::StaticImage: record = sizeof(frame::StaticImageElement), align = alignof(frame::StaticImageElement); break;
      case frame::ElementKind::Needle: record = sizeof(frame::NeedleElement), align = alignof(frame::NeedleElement); break;
      case frame::ElementKind::String: record = sizeof(frame::StringElement), align = alignof(frame::StringElement); break;
      case frame::ElementKind::Icon: record = sizeof(frame::IconElement), align = alignof(frame::IconElement); break;
      case frame::ElementKind::MovingImage: record = sizeof(frame::MovingImageElement), align = alignof(frame::MovingImageElement); break;
    }
    if (record == 0) {
      out.push_back(where + " has unknown kind " + std::to_string(int(e->kind)));
      return;
    }
    if (!writable(e, record, align)) {
      out.push_back(where + " lies outside the module's writable data");
      return;
    }
    if (index == 1 && e->kind != frame::ElementKind::StaticImage) out.push_back("the root element is not a static image");
    auto code_or_null = [&](const void* fn, const char* what) {
      if (fn != nullptr && !executable(fn)) out.push_back(where + ": its " + what + " is not code of the module");
    };
    // Ids are reckoned in 64 bits: an icon's states or a moving image's
    // window past the last 32-bit id name no bitmap the module can carry.
    auto needs_bitmap = [&](int64_t id) -> const Bitmap* {
      const Bitmap* b = bitmap_at(id);
      if (!b && !(id == int32_t(id) && malformed_.count(int32_t(id))))
        out.push_back(where + " names bitmap " + hex_id(id) + ", which the module does not carry");
      return b;
    };
    switch (e->kind) {
      case frame::ElementKind::StaticImage: needs_bitmap(e->resource_id); break;
      case frame::ElementKind::Needle: {
        auto* n = reinterpret_cast<frame::NeedleElement*>(e);
        needs_bitmap(e->resource_id);
        code_or_null(reinterpret_cast<const void*>(n->callback.element), "callback");
        if (n->calibration_rows == 0 || n->calibration_rows > MaxCalibrationRows)
          out.push_back(where + ": calibration of " + std::to_string(n->calibration_rows) + " rows");
        else if (!readable(n->calibration, sizeof(frame::NonlinearityTable) * n->calibration_rows, alignof(frame::NonlinearityTable)))
          out.push_back(where + ": its calibration table lies outside the module");
        break;
      }
      case frame::ElementKind::String: {
        auto* s = reinterpret_cast<frame::StringElement*>(e);
        code_or_null(reinterpret_cast<const void*>(s->callback.element), "callback");
        if (s->max_chars == 0 || s->max_chars > MaxStringChars)
          out.push_back(where + ": a text length of " + std::to_string(s->max_chars) + " characters");
        if (s->box.width <= 0 || s->box.height <= 0 || s->box.width > 8192 || s->box.height > 8192)
          out.push_back(where + ": a text box of " + std::to_string(s->box.width) + " x " + std::to_string(s->box.height));
        if (std::find(std::begin(s->font_face), std::end(s->font_face), '\0') == std::end(s->font_face))
          out.push_back(where + ": its font name is not ended");
        if (s->highlights) {
          size_t i = 0;
          for (; i <= MaxHighlights; ++i) {
            if (!readable(nth(s->highlights, i), sizeof(frame::HighlightRange), alignof(frame::HighlightRange))) {
              out.push_back(where + ": its highlight list lies outside the module");
              break;
            }
            if (s->highlights[i].selection_id == 0) break;
          }
          if (i > MaxHighlights) out.push_back(where + ": its highlight list is not ended");
        }
        break;
      }
      case frame::ElementKind::Icon: {
        auto* icon = reinterpret_cast<frame::IconElement*>(e);
        code_or_null(reinterpret_cast<const void*>(icon->callback.element), "callback");
        if (icon->state_count == 0 || icon->state_count > MaxIconStates) {
          out.push_back(where + ": an icon of " + std::to_string(icon->state_count) + " states");
          break;
        }
        const Bitmap* first = nullptr;
        for (uint32_t i = 0; i < icon->state_count; ++i) {
          const Bitmap* b = needs_bitmap(int64_t(e->resource_id) + i);
          if (b && first && (b->width != first->width || b->height != first->height))
            out.push_back(where + ": state bitmaps " + hex_id(e->resource_id) + " and " + hex_id(int64_t(e->resource_id) + i) +
                          " differ in size");
          if (!first) first = b;
        }
        break;
      }
      case frame::ElementKind::MovingImage: {
        auto* m = reinterpret_cast<frame::MovingImageElement*>(e);
        code_or_null(reinterpret_cast<const void*>(m->x.callback.element), "x axis callback");
        code_or_null(reinterpret_cast<const void*>(m->y.callback.element), "y axis callback");
        const Bitmap* strip = needs_bitmap(e->resource_id);
        const int64_t window_id = int64_t(e->resource_id) + frame::MovingImageMaskOffset;
        const Bitmap* mask = needs_bitmap(window_id);
        if (strip && mask && (mask->width > strip->width || mask->height > strip->height))
          out.push_back(where + ": its window " + hex_id(window_id) +
                        " is larger than its strip " + hex_id(e->resource_id));
        break;
      }
    }
    if (e->failure_list) {
      size_t i = 0;
      for (; i <= MaxFailureRecords; ++i) {
        if (!readable(nth(e->failure_list, i), sizeof(frame::FailureRecord), alignof(frame::FailureRecord))) {
          out.push_back(where + ": its failure list lies outside the module");
          break;
        }
        if (e->failure_list[i].key == 0) break;
        if (uint32_t(e->failure_list[i].action) > 3)
          out.push_back(where + ": failure key " + std::to_string(e->failure_list[i].key) + " has unknown action " +
                        std::to_string(uint32_t(e->failure_list[i].action)));
      }
      if (i > MaxFailureRecords) out.push_back(where + ": its failure list is not ended");
    }
    elements_.push_back({e, index, parent});
    descriptions_.push_back(describe_element(*e, index, parent));
    if (e->children) {
      std::vector<frame::ElementHeader*> kids;
      size_t i = 0;
      for (; i <= MaxChildren; ++i) {
        if (!readable(nth(e->children, i), sizeof(void*), alignof(void*))) {
          out.push_back(where + ": its child list lies outside the module");
          return;
        }
        if (e->children[i] == nullptr) break;
        kids.push_back(e->children[i]);
      }
      if (i > MaxChildren) {
        out.push_back(where + ": its child list is not ended");
        return;
      }
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, index});
    }
  }
}

std::vector<std::string> ModuleFile::check_mouse_list(const frame::MouseArea* list) const {
  std::vector<std::string> out;
  int depth = 0;
  for (size_t i = 0; i < MaxMouseAreas; ++i) {
    const std::string where = "mouse area " + std::to_string(i + 1);
    if (!readable(nth(list, i), sizeof(frame::MouseArea), alignof(frame::MouseArea))) {
      out.push_back(where + " lies outside the module");
      return out;
    }
    const frame::MouseArea& a = list[i];
    switch (a.kind) {
      case frame::MouseAreaKind::EndOfList:
        if (depth != 0) out.push_back("the mouse area list ends inside a parent");
        return out;
      case frame::MouseAreaKind::Parent:
        if (i > 0 && depth == 0) out.push_back(where + ": a parent after the outer parent has ended");
        ++depth;
        break;
      case frame::MouseAreaKind::EndOfParent:
        if (depth == 0) {
          out.push_back(where + ": an end of parent without its parent");
          return out;
        }
        --depth;
        break;
      case frame::MouseAreaKind::Child:
        if (depth == 0) out.push_back(where + ": a child outside every parent");
        if (a.function != nullptr && !executable(reinterpret_cast<const void*>(a.function)))
          out.push_back(where + ": its mouse function is not code of the module");
        break;
      default:
        out.push_back(where + " has unknown kind " + std::to_string(int(a.kind)));
        return out;
    }
    if (a.box.width < 0 || a.box.height < 0) out.push_back(where + " has a box of negative size");
  }
  out.push_back("the mouse area list is not ended");
  return out;
}

std::string default_module_dir() {
  if (const char* env = std::getenv("PANEL_MODULE_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "modules";
  return (exe.parent_path() / "modules").string();
}

std::string module_folder_problem(const std::string& dir) {
  std::string problem = folder_problem(dir);
  if (problem == "no such folder") return "no such module folder";
  if (problem.empty()) {
    std::error_code ec;
    std::filesystem::directory_iterator probe(dir, ec);
    if (ec) problem = "cannot be searched (" + ec.message() + ")";
  }
  return problem;
}

std::vector<std::string> find_module_files(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  // Never throws: a folder that cannot be searched yields what was found.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".so") files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string resolve_module(const std::string& name_or_path, const std::string& dir) {
  if (name_or_path.find('/') != std::string::npos || name_or_path.ends_with(".so")) return name_or_path;
  return (std::filesystem::path(dir) / (name_or_path + ".so")).string();
}

std::string ModuleFile::file_problem(const std::string& path) { return check_elf_file(path); }

}  // namespace panel
