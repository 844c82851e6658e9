#pragma once
// The command line of every Inkway program: CLI11, with --help and --version answering 0 and a usage error 2
// (host/core/program.h has the codes). Header only, like program.h.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

#include "host/core/program.h"

namespace host::program {

/// Parses the command line of `program`: nullopt to go on, else the code to exit with at once (0 after --help or
/// --version, kUsageError after a usage error, said in one line on standard error).
inline std::optional<int> parse(CLI::App& cli, const char* program, int argc, char** argv) {
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", program, e.what(), program);
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace host::program
