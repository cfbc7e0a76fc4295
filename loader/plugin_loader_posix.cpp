#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "loader/plugin_loader.h"

CPlugin::CPlugin(const std::string& name) : Path_(PluginPath(name)) {
  // Path_ holds a slash, so dlopen takes it as a path and searches nothing.
  Handle_ = dlopen(Path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Handle_ == nullptr) {
    const char* why = dlerror();
    throw CPluginLoadError("cannot load plug-in '" + Path_ + "': " + (why != nullptr ? why : "unknown error"));
  }
  void* symbol = dlsym(Handle_, "Execute");
  if (symbol == nullptr) {
    dlclose(Handle_);
    throw CPluginLoadError("plug-in '" + Path_ + "' does not export Execute");
  }
  // POSIX guarantees that an object pointer from dlsym converts to a
  // function pointer.
  Execute_ = reinterpret_cast<ExecuteFunction>(symbol);
}

CPlugin::~CPlugin() {
  if (Handle_ != nullptr) dlclose(Handle_);
}

const char* PluginSuffix() { return ".so"; }

bool NamesAFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string ExecutableDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  return path.substr(0, path.find_last_of('/') + 1);
}
