// The private copies a module is loaded from, shared while loaded. The
// loader maps a private copy of the file: a module file rewritten in place
// while the panel runs (a rebuild) then never changes the image the host
// has loaded under it, and every opening loads the file as it is now (the
// loader would hand back an image it already has of the same file).
#pragma once

#include <string>

namespace panel {

// A copy of `source` (the bytes) for the module at `path` (its name): the
// descriptor of the copy, or -1 when it cannot be made. The same bytes
// opened again under the same path while loaded share the copy, and so the
// loaded image and its module state, as one loaded module. `key` is what
// release_loaded_copy takes back.
int acquire_loaded_copy(const std::string& path, const std::string& source, std::string& key);
void release_loaded_copy(const std::string& key);

}  // namespace panel
