// One line per record: the call log and the node statistics at a glance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lastcall/caller_records.h"

namespace orv::board {

// The action letters of a call, as the listing would show them.
std::string CallFlags(const LastCallerRecord& call);
void PrintCallTable(const std::vector<uint8_t>& bytes);
void PrintStatsTable(const std::vector<uint8_t>& bytes);

}  // namespace orv::board
