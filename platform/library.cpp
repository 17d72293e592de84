// Dynamic libraries bound by name. The programs ask for libraries by their names on the
// system they were first written for; those are mapped to the names this host knows.
// A name is only ever handed to the system's own library search, never looked up as a
// path, so a file planted in the program's folder cannot be loaded in its place.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<void*> libraries;  // library number n is entry n - 1

std::string host_library_name(const std::string& name) {
  if (string_lower(name) == "zlib.dll") return "libz.so.1";
  return name;
}

}  // namespace

int library_load(const std::string& name) {
  std::string host = host_library_name(name);
  void* handle = nullptr;
  if (!host.empty() && host.find_first_of("/\\") == std::string::npos)
    handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) error_critical("Cannot find dynamic library file");
  for (size_t i = 0; i < libraries.size(); ++i)
    if (libraries[i] == handle) {
      dlclose(handle);  // already bound: keep one reference
      return static_cast<int>(i) + 1;
    }
  libraries.push_back(handle);
  return static_cast<int>(libraries.size());
}

void* library_symbol(int library, const std::string& name) {
  void* symbol = nullptr;
  if (library >= 1 && static_cast<size_t>(library) <= libraries.size())
    symbol = dlsym(libraries[static_cast<size_t>(library) - 1], name.c_str());
  if (!symbol) error_critical("Sub/Function does not exist in dynamic library");
  return symbol;
}
