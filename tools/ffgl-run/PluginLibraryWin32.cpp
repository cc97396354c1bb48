// PluginLibrary on Windows, through LoadLibraryW with the UTF-8 path converted to UTF-16.
#include <windows.h>

#include <stdexcept>

#include "PluginLibrary.h"

namespace {

// Loads a DLL and wraps its module handle, which the object owns and frees in its destructor. Open
// converts the path with ToWide and loads the module; on failure it throws with the text that
// LastErrorText builds. Addresses from Symbol must not be used after the object is gone.
class Win32Library : public PluginLibrary {
 public:
  explicit Win32Library(HMODULE module) : module_(module) {}
  ~Win32Library() override { FreeLibrary(module_); }

  void* Symbol(const char* name) const override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

std::wstring ToWide(const std::string& text) {
  // The length -1 makes the count include the closing NUL, so "a.dll" gives 6. This call only
  // measures; the second one fills the string, and the resize drops the NUL.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 0) throw std::runtime_error("plug-in path is not valid UTF-8: " + text);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

std::string LastErrorText(DWORD error) {
  char buffer[512] = {};
  // Without the ignore flag, placeholders such as %1 in a system message would call for arguments
  // that are not passed here.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      error, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  // System messages usually end in a line break, which would split the exception text.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return "error " + std::to_string(error) + (text.empty() ? "" : " (" + text + ")");
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path) {
  HMODULE module = LoadLibraryW(ToWide(path).c_str());
  if (!module) {
    throw std::runtime_error("cannot load plug-in '" + path + "': " + LastErrorText(GetLastError()));
  }
  return std::make_unique<Win32Library>(module);
}
