// CommandTables: the option table of every command of the tarnwick program,
// all in one place, and the program's own usage built from them.
#pragma once

#include "app/cli/OptionTable.h"

#include <span>
#include <string>

namespace tarnwick {

extern const CommandOptions PLAY_COMMAND;
extern const CommandOptions RENDER_COMMAND;
extern const CommandOptions EXPORT_COMMAND;
extern const CommandOptions JOIN_COMMAND;
extern const CommandOptions COMPILE_COMMAND;
extern const CommandOptions DUMP_COMMAND;
extern const CommandOptions INFO_COMMAND;
extern const CommandOptions SET_COMMAND;
extern const CommandOptions TYPES_COMMAND;
extern const CommandOptions EDIT_COMMAND;

// Every command, in the order the program's usage lists them.
std::span<const CommandOptions* const> commandTables();

// The program's usage: every command with what it does, and where to learn
// more.
std::string programUsage();

}  // namespace tarnwick
