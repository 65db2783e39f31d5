// The page's own files (host/serve/page/), built into the program: the
// server serves these and nothing else, so no path from a request ever
// reaches the file system.
#pragma once

#include <string_view>

namespace panel::serve {

struct PageFile {
  std::string_view path;  // "/index.html"
  std::string_view type;  // its Content-Type
  std::string_view body;
};

// The file at a request's path, or null.
const PageFile* find_page_file(std::string_view path);

}  // namespace panel::serve
