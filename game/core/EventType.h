#pragma once
#include <cstdint>
#include <string>

/// Keys of the event bus.
enum class EventType : int32_t { ScenesLoadEnd = 0, LeaveLoadEnd = 1, win = 2, fail = 3, relive = 4 };

/// The enumerator's name ("LeaveLoadEnd"), or the number for a value outside the list.
std::string EventTypeName(EventType type);
