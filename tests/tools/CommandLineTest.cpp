// The built ffgl-run driven with wrong command lines: each must stop with its exit code and a
// message that names the problem, before any frame is written. Then what a render does to its
// output folders: older frames are replaced, other files stay, the MP4 folder is made up front;
// and the progress a render writes into a log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessPipe.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool as a child process and judges it from outside, by exit code, printed text
// and the files it leaves. Each test first empties its own scratch folder, then passes arguments
// to RunTool, which returns a Result holding the merged output. The refusal test walks a table of
// bad command lines and afterwards checks that no output folder appeared; the other two render a
// few small frames through the pass-through plug-in and compare folder contents or log lines with
// exact lists.
struct Result {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

Result RunTool(const std::vector<std::string>& args) {
  // The shell is there only to merge stderr into stdout. The tool's path arrives as $0 and the
  // arguments as $@, so spaces or quotes in them need no escaping, and exec puts the tool in the
  // shell's place, so the exit code is the tool's own.
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", FFGL_RUN_PATH};
  shell.insert(shell.end(), args.begin(), args.end());
  auto tool = ProcessPipe::Start("sh", shell, ProcessPipe::Direction::kReadFromChild);
  Result result;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, tool->Stream())) > 0) result.output.append(buffer, n);
  // The output is read to its end before waiting, since a child blocked on a full pipe would never
  // exit.
  result.exitCode = tool->Finish();
  return result;
}

// Wipes what an earlier run left, so a file found or missing later is the work of this run.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::path(COMMAND_LINE_OUT_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted to compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CommandLine, WrongArgumentsStopWithTheirExitCodeAndReason) {
  const fs::path dir = Scratch("wrong");
  const std::string fx = PINPOINTBOX_PLUGIN_PATH, pass = PASSTHROUGH_PLUGIN_PATH;
  const std::string notAPlugin = (dir / "not-a-plugin.so").string();
  // At 27 bytes the text is shorter than an ELF header, which is why the loader's reason below is
  // "file too short".
  WriteFile(notAPlugin, "text, not a shared library\n");
  const std::string aFile = (dir / "a-file").string();
  // A plain file used as a parent folder makes creating a folder beneath it fail, whatever the
  // user's rights.
  WriteFile(aFile, "");
  const std::string out = (dir / "frames").string();
  // The parent folder does not exist yet, so its presence after the loop would show that a refused
  // render had already prepared the video.
  const std::string mp4 = (dir / "refused" / "clip.mp4").string();

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> words;  // each must appear in the output
  };
  // Code 2 stands for a command line that is refused, including paths that do not exist; code 1 is
  // for a plug-in file that exists but cannot be loaded. The words are fragments, so the rest of a
  // message may change freely.
  const std::vector<Case> cases = {
      {{}, 2, {"usage:"}},
      {{"paint"}, 2, {"unknown command 'paint'", "ffgl-run help"}},
      {{"info"}, 2, {"info needs exactly one plug-in path"}},
      {{"render"}, 2, {"render needs a plug-in path"}},
      {{"render", pass, "--colour", "red"}, 2, {"unknown option '--colour'"}},
      {{"render", pass, "--size", "640"}, 2, {"--size", "WIDTHxHEIGHT", "'640'"}},
      {{"render", pass, "--frames", "0"}, 2, {"--frames", "1..", "'0'"}},
      {{"render", pass, "--frames"}, 2, {"--frames needs a value"}},
      {{"render", pass, "--pace", "slow"}, 2, {"--pace", "natural or fast"}},
      {{"render", (dir / "missing.so").string()}, 2, {"plug-in file", "missing.so", "does not exist"}},
      {{"info", (dir / "missing.so").string()}, 2, {"plug-in file", "does not exist"}},
      {{"render", notAPlugin}, 1, {"cannot load plug-in", "not-a-plugin.so", "file too short"}},
      {{"info", notAPlugin}, 1, {"cannot load plug-in", "file too short"}},
      {{"render", pass, "--input", (dir / "missing.avi").string()}, 2, {"input file", "missing.avi", "does not exist"}},
      {{"render", pass, "--input", (dir / "f_%05d.png").string()}, 2, {"no PNG files found"}},
      {{"render", pass, "--input", (dir / "f.avi").string(), "--alpha", "matte"}, 2, {"synthetic input only"}},
      {{"render", pass, "--mp4", aFile + "/sub/clip.mp4", "--out", out}, 2, {"--mp4", "cannot create the folder"}},
      {{"render", fx, "--set", "Zom=3", "--out", out, "--mp4", mp4}, 2,
       {"unknown parameter 'Zom'", "closest: Zoom"}},
      {{"render", fx, "--set", "text_size=2", "--out", out}, 2, {"closest: Text_Size"}},
      {{"render", fx, "--set", "Qwertyuiop=1", "--out", out}, 2, {"unknown parameter", "ffgl-run info"}},
      {{"render", fx, "--set", "Zoom=7", "--out", out}, 2, {"'Zoom'", "out of range", "1..5", "not 7"}},
      {{"render", fx, "--set", "Threshold=0", "--out", out}, 2, {"out of range", "0.02..0.98"}},
      {{"render", fx, "--set", "Blob_Source=Mouse", "--out", out}, 2, {"no option 'Mouse'", "\"Motion\""}},
      {{"render", fx, "--set", "Zoom", "--out", out}, 2, {"--set needs Name=value"}},
      {{"render", fx, "--set", "Zoom=big", "--out", out}, 2, {"'Zoom' needs a number"}},
  };
  // The expectations do not stop the test, so one wrong case still lets the others run; the joined
  // arguments tell which one failed.
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    const Result result = RunTool(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << line << "\n" << result.output;
    for (const std::string& word : c.words) {
      EXPECT_NE(result.output.find(word), std::string::npos) << line << "\nmissing '" << word << "' in:\n"
                                                             << result.output;
    }
  }
  EXPECT_FALSE(fs::exists(out)) << "a refused command line wrote frames";
  EXPECT_FALSE(fs::exists(dir / "refused")) << "a refused command line made the video's folder";
}

TEST(CommandLine, RenderEndsWithASummaryAndReplacesOnlyOlderFrames) {
  const fs::path dir = Scratch("summary");
  const fs::path frames = dir / "frames";
  fs::create_directories(frames);
  // All three names count as older frames: the first is overwritten, the other two are removed
  // although this render writes only two frames. Six digits count as well as five.
  for (const char* name : {"frame_00001.png", "frame_00009.png", "frame_123456.png"}) WriteFile(frames / name, "old");
  // Near misses that must survive: too few digits, an unrelated name, and a frame name with a
  // further suffix.
  for (const char* name : {"frame_1.png", "notes.txt", "frame_00002.png.bak"}) WriteFile(frames / name, "keep");
  const fs::path mp4 = dir / "new" / "folder" / "clip.mp4";

  const Result result = RunTool({"render", PASSTHROUGH_PLUGIN_PATH, "--size", "64x36", "--frames", "2", "--out",
                             frames.string(), "--mp4", mp4.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  for (const std::string& word : std::vector<std::string>{"rendered 2 frames at 64x36", "frame time mean", " ms, worst ", " ms",
                                  "PNGs in " + frames.string(), "MP4 " + mp4.string()}) {
    EXPECT_NE(result.output.find(word), std::string::npos) << "missing '" << word << "' in:\n" << result.output;
  }
  // The exact list proves both sides at once: two new frames plus the three kept files, with 00009
  // and 123456 gone.
  EXPECT_EQ(Names(frames), (std::vector<std::string>{"frame_00001.png", "frame_00002.png", "frame_00002.png.bak",
                                                     "frame_1.png", "notes.txt"}));
  // The old content "old" is 3 bytes, so a larger file must have been written anew.
  EXPECT_GT(fs::file_size(frames / "frame_00001.png"), 3u) << "the old frame_00001.png was not replaced";
  EXPECT_GT(fs::file_size(mp4), 0u);
}

// Into a log (not a terminal) the progress comes as one line per tenth of the frames.
TEST(CommandLine, RenderLogsProgressEveryTenthOfTheFrames) {
  const fs::path dir = Scratch("progress");
  const Result result = RunTool({"render", PASSTHROUGH_PLUGIN_PATH, "--size", "32x18", "--frames", "25",
                                 "--out", (dir / "f").string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> progress;
  size_t start = 0;
  // Takes complete lines only; text after the last newline is ignored.
  for (size_t end = 0; (end = result.output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = result.output.substr(start, end - start);
    if (line.rfind("frame ", 0) == 0) progress.push_back(line);
  }
  // A tenth of 25 frames is 2.5, so each step lands on the next whole frame: 2.5 gives 3, 5 stays
  // 5, 7.5 gives 8. The percentage is that of the frame reached, so 3/25 shows 12%, not 10%.
  EXPECT_EQ(progress, (std::vector<std::string>{"frame 3/25 (12%)", "frame 5/25 (20%)", "frame 8/25 (32%)",
                                                "frame 10/25 (40%)", "frame 13/25 (52%)", "frame 15/25 (60%)",
                                                "frame 18/25 (72%)", "frame 20/25 (80%)", "frame 23/25 (92%)",
                                                "frame 25/25 (100%)"}))
      << result.output;
  // A carriage return would mean the line was redrawn in place, as for a terminal.
  EXPECT_EQ(result.output.find('\r'), std::string::npos);
}

}  // namespace
