// The frame performance log with a clock the test drives and a user folder of its own: the 5 s
// line and its format through host frames, switching on and off with perf_on, a log file that
// cannot be opened, and that no frame ever asks for a query result before GL said it is there.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "FXBase.h"
#include "FrameDriver.h"
#include "FramePerfLog.h"
#include "PerfSwitch.h"
#include "TestHost.h"

namespace {

namespace fs = std::filesystem;
using testhost::Image;
using namespace framedriver;

// A user folder of the test's own, removed afterwards.
class UserFolder {
 public:
  explicit UserFolder(const std::string& name) : path_(fs::path(::testing::TempDir()) / ("qor-perf-" + name)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~UserFolder() { fs::remove_all(path_); }
  // With its trailing separator, as the user folder list holds it.
  std::string Folder() const { return path_.string() + "/"; }
  std::vector<std::string> Lines() const {
    std::ifstream in(path_ / "perf.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  fs::path path_;
};

fx::PerfSwitch::Sources Sources(std::vector<std::string> folders, bool variableSet) {
  fx::PerfSwitch::Sources s = fx::PerfSwitch::SystemSources();
  s.userFolders = [folders] { return folders; };
  s.variableSet = [variableSet] { return variableSet; };
  return s;
}

// A pass-through framework effect whose frame log uses the test's switch and clock.
class LoggedEffect : public fx::FXBase {
 public:
  LoggedEffect(fx::PerfSwitch& perfSwitch, const double& now) {
    AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    SetupEffect("void main() { fragColor = texture(inputTexture, fxUV0); }\n", false, 0, 2);
    FrameLog().UseSources(perfSwitch, [&now] { return now; });
  }
};

// Size field and scale of a 64 x 36 frame at full scale.
constexpr const char* kLinePattern =
    R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  .{16}     64x36    scale 100%  ( *[0-9.]+) fps  )"
    R"(gpu ( *-?[0-9.]+) ms \(max ( *[0-9.]+)\)  cpu ( *[0-9.]+) ms \(max ( *[0-9.]+)\)$)";

class FramePerfLogTest : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
};

TEST_F(FramePerfLogTest, FxPerfWritesALineAfterFiveSecondsOfHostFrames) {
  UserFolder folder("fx-perf");
  setenv("FX_PERF", "1", 1);
  fx::PerfSwitch::Sources sources = fx::PerfSwitch::SystemSources();  // FX_PERF from the environment
  sources.userFolders = [&folder] { return std::vector<std::string>{folder.Folder()}; };
  fx::PerfSwitch perfSwitch(sources);
  double now = 100.0;
  LoggedEffect e(perfSwitch, now);
  ASSERT_TRUE(Start(e, 64, 36));
  Image input(64, 36);
  Image output(64, 36);
  for (int k = 0; k <= 150; ++k) {  // 30 frames per second
    now = 100.0 + k / 30.0;
    ASSERT_EQ(Frame(e, input, output, now), ffgl::FF_SUCCESS);
    if (k < 150) {
      ASSERT_TRUE(folder.Lines().empty()) << "a line after " << k << " frames";
    }
  }
  unsetenv("FX_PERF");
  const std::vector<std::string> lines = folder.Lines();
  ASSERT_EQ(lines.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, std::regex(kLinePattern))) << lines[0];
  EXPECT_NEAR(std::stod(m[1]), 30.0, 0.5);  // 151 frames over 5 s
  e.DeInitGL();
}

TEST_F(FramePerfLogTest, PerfOnFileSwitchesTheLogOnAndOffWithinThreeSeconds) {
  UserFolder first("first"), second("second");
  fx::PerfSwitch perfSwitch(Sources({first.Folder(), second.Folder()}, false));
  fx::FramePerfLog log;
  double now = 50.0;
  log.UseSources(perfSwitch, [&now] { return now; });
  auto runUntil = [&](double end) {
    for (; now < end; now += 0.1) {
      log.BeginFrame();
      log.EndFrame(64, 36, 1.0f);
    }
  };
  runUntil(52.0);
  EXPECT_FALSE(log.Active());

  std::ofstream(second.Folder() + "perf_on") << "\n";
  const double created = now;
  while (!log.Active() && now < created + 10.0) runUntil(now + 0.1);
  EXPECT_LE(now - created, 3.2);
  runUntil(now + 5.1);
  EXPECT_TRUE(first.Lines().empty());
  EXPECT_EQ(second.Lines().size(), 1u);  // the folder that holds perf_on gets the log

  fs::remove(second.Folder() + "perf_on");
  const double removed = now;
  while (log.Active() && now < removed + 10.0) runUntil(now + 0.1);
  EXPECT_LE(now - removed, 3.2);
  log.Release();
}

TEST_F(FramePerfLogTest, ALogFileThatCannotBeOpenedIsSkippedAndItsWindowStartsAgain) {
  // The log folder is missing for the first window (10 frames a second, 20 ms each), then made;
  // the second window (30 frames a second, 5 ms each) is written 5 s after the skipped line, with
  // its own figures alone.
  UserFolder folder("unopenable");
  fs::remove_all(folder.Folder());
  fx::PerfSwitch perfSwitch(Sources({folder.Folder()}, true));
  fx::FramePerfLog log;
  double now = 10.0;
  log.UseSources(perfSwitch, [&now] { return now; });
  auto frame = [&](double begin, double cpuSeconds) {
    now = begin;
    log.BeginFrame();
    now = begin + cpuSeconds;
    log.EndFrame(64, 36, 1.0f);
  };
  for (int k = 0; k <= 50; ++k) frame(10.0 + k * 0.1, 0.02);  // the line is due at the last one
  EXPECT_TRUE(log.Active());
  const double skipped = now;
  fs::create_directories(folder.Folder());
  for (int k = 1; now < skipped + 5.2; ++k) {
    frame(skipped + k / 30.0, 0.005);
    if (now < skipped + 5.0) {
      ASSERT_TRUE(folder.Lines().empty()) << "a line " << now - skipped << " s after the skipped one";
    }
  }
  const std::vector<std::string> lines = folder.Lines();
  ASSERT_EQ(lines.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, std::regex(kLinePattern))) << lines[0];
  EXPECT_NEAR(std::stod(m[1]), 30.0, 0.5);  // fps
  EXPECT_NEAR(std::stod(m[4]), 5.0, 0.01);  // cpu average, ms
  EXPECT_NEAR(std::stod(m[5]), 5.0, 0.01);  // cpu maximum, ms
  log.Release();
}

// Stands in for GLEW's query-object reads: records every result read and whether GL had said the
// result was available; can pretend the GPU never finishes.
struct QuerySpy {
  static inline bool stalled = false;
  static inline std::set<GLuint> available;
  static inline int resultReads = 0;
  static inline int readsNotAnnounced = 0;
  static inline PFNGLGETQUERYOBJECTUIVPROC uiv = nullptr;
  static inline PFNGLGETQUERYOBJECTIVPROC iv = nullptr;
  static inline PFNGLGETQUERYOBJECTUI64VPROC ui64v = nullptr;
  static inline PFNGLGETQUERYOBJECTI64VPROC i64v = nullptr;

  // True when the call only asks for availability (answered here).
  template <class T>
  static bool Availability(GLuint id, GLenum pname, T* params, void (*real)(GLuint, GLenum, T*)) {
    if (pname != GL_QUERY_RESULT_AVAILABLE) {
      ++resultReads;
      if (!available.erase(id)) ++readsNotAnnounced;
      return false;
    }
    if (stalled) {
      *params = 0;
    } else {
      real(id, pname, params);
      if (*params) available.insert(id);
    }
    return true;
  }
  static void GLAPIENTRY Uiv(GLuint id, GLenum pname, GLuint* p) {
    if (!Availability(id, pname, p, uiv)) uiv(id, pname, p);
  }
  static void GLAPIENTRY Iv(GLuint id, GLenum pname, GLint* p) {
    if (!Availability(id, pname, p, iv)) iv(id, pname, p);
  }
  static void GLAPIENTRY Ui64v(GLuint id, GLenum pname, GLuint64* p) {
    if (!Availability(id, pname, p, ui64v)) ui64v(id, pname, p);
  }
  static void GLAPIENTRY I64v(GLuint id, GLenum pname, GLint64* p) {
    if (!Availability(id, pname, p, i64v)) i64v(id, pname, p);
  }

  QuerySpy() {
    uiv = __glewGetQueryObjectuiv;
    iv = __glewGetQueryObjectiv;
    ui64v = __glewGetQueryObjectui64v;
    i64v = __glewGetQueryObjecti64v;
    __glewGetQueryObjectuiv = Uiv;
    __glewGetQueryObjectiv = Iv;
    __glewGetQueryObjectui64v = Ui64v;
    __glewGetQueryObjecti64v = I64v;
  }
  ~QuerySpy() {
    __glewGetQueryObjectuiv = uiv;
    __glewGetQueryObjectiv = iv;
    __glewGetQueryObjectui64v = ui64v;
    __glewGetQueryObjecti64v = i64v;
  }
};

TEST_F(FramePerfLogTest, NoFrameWaitsForAQueryResult) {
  UserFolder folder("queries");
  fx::PerfSwitch perfSwitch(Sources({folder.Folder()}, true));
  fx::FramePerfLog log;
  double now = 200.0;
  log.UseSources(perfSwitch, [&now] { return now; });
  Image target(64, 36);
  QuerySpy spy;
  // Five seconds of 60 frames per second, each frame a clear of a small target.
  auto runWindow = [&] {
    const size_t lines = folder.Lines().size();
    for (int k = 0; k < 400 && folder.Lines().size() == lines; ++k) {
      now += 1.0 / 60.0;
      log.BeginFrame();
      glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
      glClear(GL_COLOR_BUFFER_BIT);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      log.EndFrame(64, 36, 1.0f);
    }
  };

  // A GPU that never reports a result: no read at all, and the window has no GPU sample.
  QuerySpy::stalled = true;
  runWindow();
  EXPECT_EQ(QuerySpy::resultReads, 0);
  ASSERT_EQ(folder.Lines().size(), 1u);
  EXPECT_NE(folder.Lines()[0].find("gpu  -1.00 ms (max   0.00)"), std::string::npos) << folder.Lines()[0];

  // Results that arrive are read, each only after GL said it was there.
  QuerySpy::stalled = false;
  glFinish();
  runWindow();
  EXPECT_GT(QuerySpy::resultReads, 0);
  EXPECT_EQ(QuerySpy::readsNotAnnounced, 0);
  ASSERT_EQ(folder.Lines().size(), 2u);
  log.Release();
}

}  // namespace
