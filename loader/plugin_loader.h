// Loading a formula plug-in at run time, as a host does: open the dynamic
// library and look Execute up by name. The platform part lives in
// plugin_loader_posix.cpp and plugin_loader_windows.cpp; the build picks one.
#ifndef WMA_LOADER_PLUGIN_LOADER_H_
#define WMA_LOADER_PLUGIN_LOADER_H_

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/qv_base_data.h"

// The plug-in's entry point as a host calls it.
using ExecuteFunction = void (*)(CQvBaseData*);

// Raised when a plug-in cannot be loaded; the message names the path.
class CPluginLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A loaded plug-in library. Unloads it when destroyed. Move-only.
class CPlugin {
 public:
  // Loads the library at PluginPath(name) and finds its Execute. Throws
  // CPluginLoadError, naming that path, when the file cannot be loaded or
  // lacks Execute.
  explicit CPlugin(const std::string& name);
  ~CPlugin();
  CPlugin(CPlugin&& other) noexcept : Path_(std::move(other.Path_)), Handle_(other.Handle_), Execute_(other.Execute_) {
    other.Handle_ = nullptr;
    other.Execute_ = nullptr;
  }
  CPlugin& operator=(CPlugin&&) = delete;
  CPlugin(const CPlugin&) = delete;
  CPlugin& operator=(const CPlugin&) = delete;

  // The plug-in's Execute. Valid while this CPlugin holds the library: its
  // destruction unloads it, and a pointer kept past that dangles. Null in a
  // moved-from CPlugin.
  ExecuteFunction Execute() const noexcept { return Execute_; }
  // The path the library was loaded from: PluginPath of the name given.
  const std::string& Path() const noexcept { return Path_; }

 private:
  std::string Path_;
  void* Handle_ = nullptr;
  ExecuteFunction Execute_ = nullptr;
};

// The file name of the default plug-in, the one loaded when none is named,
// as the build names it: the plug-in target's file name on this platform.
std::string PluginFileName();

// The suffix of a plug-in's file name on this platform (".so", ".dll").
const char* PluginSuffix();

// The paths a plug-in name is looked for at, in order. A name is a path,
// never looked up on the dynamic loader's search path; "with the suffix"
// below means with the platform's suffix added when the file name has no
// suffix of its own. A name with a folder stands for one path: the name as
// given when it names a file, else the name with the suffix. A name without
// a folder is looked for as given, then with the suffix, in the current
// folder, then with the suffix in ExecutableDirectory() (beside wma-run):
// "SMA" is "./SMA", "./SMA.so", then "/opt/bin/SMA.so" here.
std::vector<std::string> PluginCandidates(const std::string& name);

// The first of PluginCandidates(name) that names a file; for a name with a
// folder that names none, its one candidate. Throws CPluginLoadError,
// naming every place looked at, when a name without a folder names no file
// at any.
std::string PluginPath(const std::string& name);

// True when path names something that exists and is not a folder. Names
// are UTF-8 on every platform.
bool NamesAFile(const std::string& path);

// The folder holding the running executable (in UTF-8), ending in a
// separator; empty when the platform cannot tell.
std::string ExecutableDirectory();

#endif  // WMA_LOADER_PLUGIN_LOADER_H_
