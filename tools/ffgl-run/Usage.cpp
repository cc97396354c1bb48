// The usage text of ffgl-run.
#include "Commands.h"

// Writes the whole help text to the stream the caller picks: main passes stdout when help is asked
// for and stderr when no arguments were given. The stream stays open.
void PrintUsage(std::FILE* stream) {
  // fputs copies the text as it is, so the %05d in the PNG pattern is printed literally; a
  // printf-style call would take it for a conversion. The adjacent literals join into one string
  // and fputs adds no newline, so each line needs its own \n. The defaults quoted here are plain
  // text, so a change to an option's default has to be repeated here by hand.
  std::fputs(
      "ffgl-run: a headless FFGL 2.x host\n"
      "\n"
      "usage:\n"
      "  ffgl-run info <plugin>             print identity, capabilities and parameters\n"
      "  ffgl-run render <plugin> [options] render frames through an effect plug-in\n"
      "  ffgl-run gl-info                   create the OpenGL 4.1 core context and describe it\n"
      "  ffgl-run help                      print this text\n"
      "\n"
      "render options:\n"
      "  --size WxH          render size (default 640x360)\n"
      "  --frames N          number of frames (default 60)\n"
      "  --fps F             frame rate; host time = frame / F + start time (default 30)\n"
      "  --start-time S      host time of the first frame in seconds (default 0)\n"
      "  --bpm B             tempo sent with SET_BEATINFO (default 120)\n"
      "  --input SOURCE      synthetic (default: a person walking across a brick wall),\n"
      "                      a PNG pattern such as dir/f_%05d.png, a directory of PNGs\n"
      "                      (sorted by name), or any file ffmpeg reads; inputs are scaled to\n"
      "                      the render size and looped when shorter than the render\n"
      "  --alpha MODE        synthetic input alpha: opaque (default) or matte (the person's\n"
      "                      matte, background transparent)\n"
      "  --pad               allocate the input texture in multiples of 64 pixels\n"
      "  --set NAME=VALUE    set a parameter before the first frame (repeatable): a number,\n"
      "                      an option's name or index, or the text of text/file parameters\n"
      "  --out DIR           PNG output directory (default out/frames); files are\n"
      "                      frame_00001.png, ... with straight alpha\n"
      "  --every K           write every K-th frame as PNG (default 1; 0 writes none)\n"
      "  --mp4 FILE          also encode all frames to an H.264 MP4 (needs ffmpeg on PATH)\n",
      stream);
}
