// The thin OS layer: the few operating-system services the plug-in needs, behind one interface.
// PlatformWin32.cpp and PlatformPosix.cpp implement it side by side; CMake picks one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Handle of the GL context current on this thread (0 when none): the key of per-context caches.
uintptr_t CurrentGLContext();

// The system real-time clock in nanoseconds since the epoch, as precise as the OS offers.
int64_t RealTimeNanos();

// Writes one line to the debugger output stream (a newline is added).
void DebuggerOutput(const std::string& line);

// A diagnostic line for whoever watches: the debugger output and standard output (flushed).
inline void DiagnosticLine(const std::string& line) {
  DebuggerOutput(line);
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

// Value of an environment variable; false when it is not set.
bool GetEnv(const char* name, std::string& value);

// UTF-8 <-> UTF-16. ToWide converts strict UTF-8 and falls back to the process's ANSI code page
// on Windows (on POSIX, to Latin-1) when the bytes are not valid UTF-8.
std::wstring ToWide(const std::string& utf8);
std::string FromWide(const std::wstring& wide);

// Opens a file named by a UTF-8 path (wide-character API on Windows).
FILE* OpenFile(const std::string& utf8Path, const char* mode);

// The path separator used when joining folder and file names.
char PathSeparator();

struct DirEntry {
  std::string name;
  bool isDirectory;
};
// Calls `visit` for every entry of a folder except "." and "..", in file-system order.
// False when the folder cannot be opened.
bool ListDirectory(const std::string& folder, const std::function<void(const DirEntry&)>& visit);

// The user's documents folder (empty when unknown).
std::string DocumentsFolder();

// Folders scanned for installed fonts, in scan order.
std::vector<std::string> FontFolders();

// Candidate QorFX user folders (with a trailing separator), in search order; may be empty.
std::vector<std::string> UserFolderCandidates();

// Lowers the calling thread's scheduling priority to the lowest (Linux: the idle class, at nice
// 19; Windows: the lowest thread priority): background work (decoding files) then yields at once
// to the host's rendering threads.
void LowerThisThreadPriority();

// Starts `body` on a new detached thread named `name` (at most 15 characters; shown by debuggers
// and, on Linux, in /proc/<pid>/task/*/comm from the moment this returns). False when no thread
// could be started.
bool StartNamedThread(const char* name, std::function<void()> body);

// Keeps the module (plug-in library or executable) that holds this code loaded until the process
// ends, whatever the host unloads: a thread of ours that outlives the host's instances must never
// find its code unmapped. Cheap after the first call.
void KeepThisModuleLoaded();

// One pointer per thread, for state that belongs to the host call running on a thread. An OS
// thread slot rather than C++ thread_local: the module is loaded at run time, and sanitizers and
// some loaders handle dynamic TLS of such modules badly.
void* ThreadSlot();
void SetThreadSlot(void* value);

}  // namespace platform
