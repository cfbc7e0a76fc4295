#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "loader/plugin_loader.h"

namespace {

// Names are UTF-8 here and UTF-16 in the system's wide-character API,
// through which every name outside the ANSI code page reaches its file.
std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const wchar_t* text, DWORD length) {
  const int size = static_cast<int>(length);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::string LastErrorText() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Utf8(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// path made absolute: LoadLibrary looks a relative path up on its search
// path, an absolute one it only opens.
std::string FullPath(const std::string& path) {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetFullPathNameW(Wide(path).c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length == 0 || length >= buffer.size()) {
    throw CPluginLoadError("cannot load plug-in '" + path + "': " + LastErrorText());
  }
  return Utf8(buffer.data(), length);
}

}  // namespace

CPlugin::CPlugin(const std::string& name) : Path_(FullPath(PluginPath(name))) {
  HMODULE module = LoadLibraryW(Wide(Path_).c_str());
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

bool NamesAFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ExecutableDirectory() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return {};
  const std::string path = Utf8(buffer.data(), length);
  return path.substr(0, path.find_last_of("\\/") + 1);
}
