// Stage breakdown through a child process.
#include "StageBreakdown.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "GLContext.h"
#include "ParameterSets.h"
#include "SyntheticClip.h"

// Gets the plug-in's stage times by starting the benchmark again as a child with its standard
// error on a pipe. The parent builds the arguments and the environment, spawns, reads the pipe to
// its end, reaps the child and only then judges its exit status. RenderStageFrames is the child's
// side and renders the frames that make the plug-in print. The two sides meet only through the
// arguments, the environment, the pipe and the exit code.
extern char** environ;

namespace {

// The plug-in prints a line every 30 frames; the first covers the warm-up and is dropped.
constexpr int kFramesPerLine = 30;
// 2 lines of 30 frames make 60 frames, and the second line overwrites the first one's figures.
constexpr int kLines = 2;
constexpr const char* kLinePrefix = "passes wall ms: ";

// The conversions write straight into times.ms in stage order, and a line counts only when their
// number equals kPassStageCount.
bool ParseLine(const std::string& line, StageTimes& times) {
  if (line.compare(0, std::strlen(kLinePrefix), kLinePrefix) != 0) return false;
  double* ms = times.ms;
  return std::sscanf(line.c_str() + std::strlen(kLinePrefix),
                     "stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf", &ms[0],
                     &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], &ms[6], &ms[7]) == fx::kPassStageCount;
}

}  // namespace

StageTimes MeasureStages(const std::string& benchmark, const std::string& plugin, int width, int height,
                         int setIndex) {
  StageTimes times;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    times.error = "no pipe";
    return times;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplication must come first, because the next two actions close both original ends in the
  // child.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

  std::vector<std::string> args = {
      benchmark, "--stages", plugin, std::to_string(width), std::to_string(height), std::to_string(setIndex)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string wall = "FX_PASS_TIMES=wall";
  std::vector<char*> envp;
  // An inherited FX_PASS_TIMES is left out so that the child sees only the wall value.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "FX_PASS_TIMES=", 14) != 0) envp.push_back(*e);
  envp.push_back(wall.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  const int spawned = posix_spawn(&child, benchmark.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With this copy open the pipe would keep a writer, and fgets would never reach end of file.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    times.error = std::string("cannot start the child: ") + std::strerror(spawned);
    return times;
  }

  // Pass-time lines are kept (the last one wins); anything else the child says goes on to stderr.
  bool parsed = false;
  FILE* childErr = fdopen(pipeEnds[0], "r");
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, childErr)) {
    if (ParseLine(buffer, times))
      parsed = true;
    else
      std::fputs(buffer, stderr);
  }
  std::fclose(childErr);
  int status = 0;
  // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
  // exit.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    times.error = "the child failed";
  } else if (!parsed) {
    times.error = "no pass-time line from the plug-in";
  }
  return times;
}

int RenderStageFrames(const std::string& plugin, int width, int height, int setIndex) {
  // Code 2 reaches the parent as a failed child.
  if (setIndex < 0 || setIndex >= int(std::size(kParameterSets)) || width < 16 || height < 16) return 2;
  auto context = GLContext::CreateHeadless();
  LoadedPlugin effect(plugin);
  InputTexture input(width, height, false);
  HostFramebuffer host(width, height);
  {
    TimedInstance instance(effect, width, height);
    const ChosenSet set = ResolveParameterSet(effect.Description().parameters, kParameterSets[setIndex]);
    for (const ParameterSetting& s : set.settings) instance.Set(s);
    for (int f = 0; f < kFramesPerLine * kLines; ++f) {
      input.Upload(SyntheticClip::Frame(f, width, height, set.matte));
      instance.Render(input, host);
    }
  }
  return 0;
}
