#pragma once
// A record of what happened (sounds started, vibrations played) that tests and tools read back, bounded so a long
// session does not grow it for ever: it keeps at least the newest `keep` entries.

#include <cstddef>
#include <utility>
#include <vector>

namespace host {

/// Appends `entry`; once the record holds twice `keep` entries the oldest are dropped down to `keep`, so appending
/// stays cheap and the record never holds more than 2 × `keep`.
template <class T>
void appendKeepingNewest(std::vector<T>& record, T entry, size_t keep) {
  if (keep > 0 && record.size() >= 2 * keep)
    record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record.size() - keep + 1));
  record.push_back(std::move(entry));
}

}  // namespace host
