#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "loader/plugin_loader.h"

namespace {

std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// path made absolute: LoadLibrary looks a relative path up on its search
// path, an absolute one it only opens.
std::string FullPath(const std::string& path) {
  std::vector<char> buffer(32768);
  const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length == 0 || length >= buffer.size()) {
    throw CPluginLoadError("cannot load plug-in '" + path + "': " + LastErrorText());
  }
  return std::string(buffer.data(), length);
}

}  // namespace

CPlugin::CPlugin(const std::string& name) : Path_(FullPath(PluginPath(name))) {
  HMODULE module = LoadLibraryA(Path_.c_str());
  if (module == nullptr) throw CPluginLoadError("cannot load plug-in '" + Path_ + "': " + LastErrorText());
  FARPROC symbol = GetProcAddress(module, "Execute");
  if (symbol == nullptr) {
    FreeLibrary(module);
    throw CPluginLoadError("plug-in '" + Path_ + "' does not export Execute");
  }
  Handle_ = module;
  Execute_ = reinterpret_cast<ExecuteFunction>(reinterpret_cast<void*>(symbol));
}

CPlugin::~CPlugin() {
  if (Handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(Handle_));
}

const char* PluginSuffix() { return ".dll"; }

std::string ExecutableDirectory() {
  std::vector<char> buffer(32768);
  const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return {};
  std::string path(buffer.data(), length);
  return path.substr(0, path.find_last_of("\\/") + 1);
}
