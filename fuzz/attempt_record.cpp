// An attempt record (a --replay file, docs/replays.md): read and checked as inkway does before it plays one, and
// written back, which a record that checked out must survive unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quiet.h"
#include "game/level/AttemptRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzQuiet();
  AttemptRecord record;
  std::string error;
  if (!AttemptRecord::fromJson(std::string(reinterpret_cast<const char*>(data), size), record, error)) return 0;
  // What was taken is what a replay plays: it must read back the same.
  AttemptRecord again;
  if (!AttemptRecord::fromJson(record.toJson(), again, error) || again.blocks != record.blocks ||
      again.level != record.level || again.releaseStep != record.releaseStep || again.outcomeStep != record.outcomeStep)
    std::abort();
  return 0;
}
