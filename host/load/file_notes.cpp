/*
 * Loads the note segments of an ELF file into strings, then splits such strings into entries for a
 * callback. The views handed to the callback point into the segments passed in, so they last no
 * longer than those strings. A file whose headers cannot be read gives an empty list, not an
 * error.
 */
#include "file_notes.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace panel {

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

void for_each_note(const std::vector<std::string>& segments,
                   const std::function<void(std::string_view name, uint32_t type, std::string_view desc)>& each) {
  for (const std::string& note : segments) {
    const auto begin = reinterpret_cast<uintptr_t>(note.data()), end = begin + note.size();
    uintptr_t at = begin;
    while (at + 12 <= end) {
      uint32_t words[3];
      std::memcpy(words, reinterpret_cast<const void*>(at), sizeof words);
      const uint64_t name_size = words[0], desc_size = words[1];
      // Name and descriptor are each padded to 4 bytes: sizes 4 and 5 take 4 and 8, so the entry
      // is 12 + 4 + 8 = 24 bytes. In 32 bits a size near the maximum would round up to 0 and pass
      // the test below.
      const uint64_t name_padded = (name_size + 3) & ~uint64_t(3);
      const uint64_t desc_padded = (desc_size + 3) & ~uint64_t(3);
      // The second subtraction cannot wrap, because the first test has already shown that the name
      // fits.
      if (name_padded > end - at - 12 || desc_padded > end - at - 12 - name_padded) break;
      const char* name = reinterpret_cast<const char*>(at + 12);
      const char* desc = reinterpret_cast<const char*>(at + 12 + name_padded);
      each(std::string_view(name, size_t(name_size)), words[2], std::string_view(desc, size_t(desc_size)));
      at += 12 + name_padded + desc_padded;
    }
  }
}

}  // namespace panel
