/*
 * Takes a module file from its bytes to a loaded, checked image and a record of what it declares.
 * Both forms of open and problems() go through collect_problems, which stops where a later step
 * depends on the failed one, while the declaration checks gather further problems where they can.
 * The record is filled only when the list is empty, because filling it follows pointers that the
 * checks have passed. The handle and the copy's key are stored as soon as they are obtained, so
 * the destructor can undo a half-finished opening.
 */
#include "module_file.h"

#include <dlfcn.h>

#include <cstddef>

#include "host/load/gauge_declaration.h"
#include "host/load/loaded_copies.h"
#include "host/load/mouse_list.h"
#include "host/load/tooltip_notes.h"

namespace panel {

ModuleFile::~ModuleFile() {
  // Unloaded before the copy is given back: the copy's open descriptor keeps the name the loader
  // knows the image by from being used again. After a failed opening either may be unset.
  if (handle_) dlclose(handle_);
  if (!copy_key_.empty()) release_loaded_copy(copy_key_);
}

std::unique_ptr<ModuleFile> ModuleFile::open(const std::string& path, const std::string& contents) {
  std::unique_ptr<ModuleFile> module(new ModuleFile);
  std::vector<std::string> found;
  module->path_ = path;
  module->contents_ = contents;
  module->name_ = module_stem(path);
  module->collect_problems(found);
  if (!found.empty()) {
    // Three problems give the first one's text followed by "(and 2 more problems)".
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
  // Dropping the module also closes its handle and gives back its copy; the problems are plain
  // strings and outlive it.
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

std::string ModuleFile::file_problem(const std::string& path) { return check_elf_file(path); }

void ModuleFile::collect_problems(std::vector<std::string>& out) {
  const std::string& source = contents_.empty() ? path_ : contents_;
  if (std::string e = check_elf_file(source); !e.empty()) {
    out.push_back(e);
    return;
  }
  const int copy = acquire_loaded_copy(path_, source, copy_key_);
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
  // RTLD_NOW makes an unresolved function fail here and not at a later call; RTLD_LOCAL keeps this
  // module's exports from resolving the references of modules loaded after it.
  handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The notes are read from the same copy as the loaded image, so a file replaced meanwhile cannot
  // mix two builds.
  notes_path_ = load_path;
  if (!handle_) {
    const char* why = dlerror();
    out.push_back(std::string("cannot be loaded: ") + (why ? why : "unknown reason"));
    return;
  }
  if (std::string problem; !segments_.collect(handle_, problem)) {
    out.push_back(problem);
    return;
  }
  // A stripped module names no objects: its lists are walked up to their
  // terminators, as the loader's checks always have.
  symbols_.read(load_path, segments_.base());
  collect_declaration_problems(out);
  if (out.empty()) fill_record();
}

void ModuleFile::fill_record() {
  gauge_name_ = gauge_->gauge_name;
  header_version_ = gauge_->header_version;
  default_width_mm_ = gauge_->default_width_mm;
  bound_tokens_.clear();
  std::set<uint32_t> seen;
  // Keeps the first appearance of each token, in element order, and drops 0: the tokens 5, 0, 7, 5
  // give 5, 7.
  auto add = [&](uint32_t token) {
    if (token != 0 && seen.insert(token).second) bound_tokens_.push_back(token);
  };
  for (const ElementInfo& info : elements_) {
    frame::ElementHeader* e = info.element;
    switch (e->kind) {
      case frame::ElementKind::StaticImage: break;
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
    }
  }
  declared_mouse_areas_.clear();
  // The list is walked to its EndOfList with no bound, which relies on check_mouse_list having
  // found no problem. It is read for header version 700 only, and null means no areas.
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

// Only the walk is repeated: the gauge name, bound tokens and mouse areas recorded at opening are
// not refreshed.
std::vector<std::string> ModuleFile::check_declarations() {
  std::vector<std::string> found;
  if (!handle_) {
    found.push_back("is not loaded");
    return found;
  }
  // Cleared first, so that a walk that stops early leaves no results of the one before. malformed_
  // stays, because the bitmap notes that are read with it are read only once.
  linkage_ = nullptr;
  imports_ = nullptr;
  gauge_ = nullptr;
  elements_.clear();
  descriptions_.clear();
  findings_.clear();
  collect_declaration_problems(found);
  return found;
}

void ModuleFile::collect_declaration_problems(std::vector<std::string>& out) {
  const GaugeDeclaration declared = walk_gauge_declaration(segments_, handle_, out);
  linkage_ = declared.linkage;
  imports_ = declared.imports;
  gauge_ = declared.gauge;
  // Without a header there is nothing further to walk; linkage_ and imports_ may still be set.
  if (!gauge_) return;
  read_bitmaps(out);
  if (!readable(gauge_->root_slot, sizeof(void*), alignof(void*))) {
    out.push_back("the gauge's root slot lies outside the module");
    return;
  }
  std::vector<ListOverrun> overruns;
  const ModuleContents contents{segments_, symbols_, *this, malformed_, findings_, overruns};
  walk_element_tree(contents, gauge_->root_slot[0], elements_, descriptions_, out);
  if (gauge_->header_version == frame::HeaderVersion700 && gauge_->mouse_areas != nullptr)
    for (auto& p : panel::check_mouse_list(segments_, gauge_->mouse_areas, &contents)) out.push_back(p);
  tell_overruns(contents, elements_, out);
}

std::vector<std::string> ModuleFile::check_mouse_list(const frame::MouseArea* list) const {
  return panel::check_mouse_list(segments_, list);
}

void ModuleFile::read_bitmaps(std::vector<std::string>& out) {
  // Later calls repeat the problems of the first reading, so a module with bad notes does not pass
  // the second time.
  if (bitmaps_read_) {
    out.insert(out.end(), bitmap_problems_.begin(), bitmap_problems_.end());
    return;
  }
  bitmaps_read_ = true;
  // out may already hold problems of the walk: with 2 there and 3 more added, only those from
  // index 2 on are kept for repeating.
  const size_t first_problem = out.size();
  const std::string& notes = notes_path_.empty() ? (contents_.empty() ? path_ : contents_) : notes_path_;
  read_bitmap_notes(notes, bitmaps_, malformed_, out);
  read_tooltip_notes(notes, tooltips_, out);
  bitmap_problems_.assign(out.begin() + std::ptrdiff_t(first_problem), out.end());
}

}  // namespace panel
