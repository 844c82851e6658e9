// inkway: the game's executable.
#include <CLI/CLI.hpp>

#include "host/core/engine.h"
#include "host/core/log.h"

int main(int argc, char** argv) {
  CLI::App app{"Inkway: draw one stroke, get the car to the flag."};
  bool headless = false;
  int64_t frames = -1;
  std::string logFile;
  app.add_flag("--headless", headless, "Run without a window or audio device");
  app.add_option("--frames", frames, "Stop after N frames");
  app.add_option("--log", logFile, "Also write the log to FILE");
  CLI11_PARSE(app, argc, argv);

  if (!logFile.empty()) host::setLogFile(logFile);
  host::EngineSettings settings;
  settings.headless = true;  // the window arrives with the renderer
  host::Engine engine(settings);
  host::logInfo("inkway started");
  return engine.run(frames);
}
