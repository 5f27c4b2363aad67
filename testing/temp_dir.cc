/*
 * Makes a uniquely named directory under the system's temporary path and deletes the whole tree
 * when the object goes; reads and writes in between take names relative to it and throw when a
 * file cannot be opened.
 */
#include "testing/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace trevol::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "trevol-test-XXXXXX").string();
  // mkdtemp() overwrites the X's in place, so the pattern holds the real name only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all() reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file(name));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(std::string_view name) const { return std::filesystem::exists(file(name)); }

}  // namespace trevol::testing
