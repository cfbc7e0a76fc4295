#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "loader/plugin_loader.h"
#include "platform/windows_text.h"

namespace {

// The message for a plug-in at path that the system would not load, with
// the reason it gave for error.
CPluginLoadError LoadError(const std::string& path, DWORD error) {
  return CPluginLoadError("cannot load plug-in '" + path + "': " + SystemErrorText(error));
}

// path made absolute: LoadLibrary looks a relative path up on its search
// path, an absolute one it only opens.
std::string FullPath(const std::string& path) {
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetFullPathNameW(WideText(path).c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length == 0 || length >= buffer.size()) {
    throw LoadError(path, GetLastError());
  }
  return Utf8Text({buffer.data(), length});
}

}  // namespace

CPlugin::CPlugin(const std::string& name) : Path_(FullPath(PluginPath(name))) {
  HMODULE module = LoadLibraryW(WideText(Path_).c_str());
  if (module == nullptr) throw LoadError(Path_, GetLastError());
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

bool NamesAFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ExecutableDirectory() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return {};
  const std::string path = Utf8Text({buffer.data(), length});
  return path.substr(0, path.find_last_of("\\/") + 1);
}
