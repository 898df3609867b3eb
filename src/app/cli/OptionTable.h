// OptionTable: the command line of one command as a table of rows. The same
// rows parse the arguments, check every value (numbers, ranges, enumerants,
// flags) and print the command's usage and help, so an option cannot be
// taken without being documented, or documented without being taken.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class OptionKind {
    // No value: present or not.
    Flag,
    // Any non-empty text (a path, a name).
    Text,
    // A whole number from low to high.
    Integer,
    // A finite number of seconds, 0 or more.
    Seconds,
    // One of the named choices.
    Choice,
};

struct OptionChoice {
    const char* name;
    double value;
};

// Rows are grouped in the help: the command's own options, then the
// settings that stand in for the setup dialog, then the display switches.
enum class OptionGroup { Command, Settings, Display };

struct OptionRow {
    // "--fps"; a positional argument by its placeholder, "SHOW".
    const char* name;
    // The value's placeholder ("N", "PATH"); null for a flag.
    const char* valueName;
    OptionKind kind;
    // The default as the help shows it; null when there is none to show.
    const char* defaultText;
    // One line; longer texts wrap in the help.
    const char* help;
    int64_t low;
    int64_t high;
    std::span<const OptionChoice> choices;
    OptionGroup group;
    // Another spelling of the option ("--out" for "-o"), or the option that
    // gives a positional argument too ("--project" for SHOW); null for none.
    const char* alias;
    // Must be given.
    bool needed;

    bool positional() const { return name[0] != '-'; }

    // The row with one thing more, for building tables.
    constexpr OptionRow byDefault(const char* text) const { return with(&OptionRow::defaultText, text); }
    constexpr OptionRow alsoSpelt(const char* other) const { return with(&OptionRow::alias, other); }
    constexpr OptionRow required() const { return with(&OptionRow::needed, true); }
    constexpr OptionRow inGroup(OptionGroup g) const { return with(&OptionRow::group, g); }

private:
    template <typename T>
    constexpr OptionRow with(T OptionRow::*field, T value) const {
        OptionRow row = *this;
        row.*field = value;
        return row;
    }
};

constexpr OptionRow makeRow(const char* name, const char* valueName, OptionKind kind, const char* help, int64_t low = 0,
                            int64_t high = 0, std::span<const OptionChoice> choices = {}) {
    return OptionRow{name, valueName, kind, nullptr, help, low, high, choices, OptionGroup::Command, nullptr, false};
}
constexpr OptionRow flagOption(const char* name, const char* help) {
    return makeRow(name, nullptr, OptionKind::Flag, help);
}
constexpr OptionRow textOption(const char* name, const char* valueName, const char* help) {
    return makeRow(name, valueName, OptionKind::Text, help);
}
constexpr OptionRow integerOption(const char* name, const char* valueName, int64_t low, int64_t high,
                                  const char* help) {
    return makeRow(name, valueName, OptionKind::Integer, help, low, high);
}
constexpr OptionRow secondsOption(const char* name, const char* valueName, const char* help) {
    return makeRow(name, valueName, OptionKind::Seconds, help);
}
constexpr OptionRow choiceOption(const char* name, const char* valueName, std::span<const OptionChoice> choices,
                                 const char* help) {
    return makeRow(name, valueName, OptionKind::Choice, help, 0, 0, choices);
}
// A positional argument: text, by its placeholder.
constexpr OptionRow argument(const char* name, const char* help) {
    return makeRow(name, nullptr, OptionKind::Text, help);
}

// One command's table, with the text its help adds around the rows.
struct CommandOptions {
    const char* command;
    // What the command does, in a line of the program's usage.
    const char* brief;
    // What the command does, a paragraph of its help.
    const char* summary;
    std::span<const OptionRow> rows;
    // Also takes the settings rows (the setup dialog's choices) and the
    // display switches, shared by the commands that draw the show.
    bool settings;
    bool display;
    // Printed after the rows (the player's keys, the forms a command
    // takes); null for none.
    const char* epilogue;
};

// Every row the command takes: its own, then the shared ones.
std::vector<const OptionRow*> tableRows(const CommandOptions& options);

// The arguments as the table read them.
class ParsedOptions {
public:
    bool has(std::string_view name) const { return values_.contains(std::string(name)); }
    bool help() const { return help_; }
    const std::string& text(std::string_view name) const { return values_.at(std::string(name)).text; }
    int64_t integer(std::string_view name) const { return values_.at(std::string(name)).integer; }
    double number(std::string_view name) const { return values_.at(std::string(name)).number; }
    std::optional<double> optionalNumber(std::string_view name) const {
        return has(name) ? std::optional<double>(number(name)) : std::nullopt;
    }

private:
    friend Expected<ParsedOptions, Error> parseOptions(const CommandOptions& options,
                                                       std::span<const std::string> args);
    struct Value {
        std::string text;
        int64_t integer = 0;
        // A number of seconds, or a choice's value.
        double number = 0;
    };
    std::map<std::string, Value, std::less<>> values_;
    bool help_ = false;
};

// Reads args by the table: options as "--name value" or "--name=value", in
// any order, positional arguments in the order of their rows (or by their
// alias, as an option). --help (or
// -h) anywhere asks for the help, and then nothing else is checked. Errors
// name the option in place.option: UnknownOption (also for an argument too
// many), MissingValue, BadOptionValue, BadUsage (an option given twice, a
// required one missing).
Expected<ParsedOptions, Error> parseOptions(const CommandOptions& options, std::span<const std::string> args);

// "usage: tarnwick render [--project SHOW] ..." wrapped to 80 columns, and
// a line that points to --help.
std::string commandUsage(const CommandOptions& options);
// The usage, the summary, every row with its value, help and default, and
// the epilogue.
std::string commandHelp(const CommandOptions& options);

// Prints the error and the command's usage to err; returns the exit code of
// a command line that cannot be understood, 2.
int usageError(const CommandOptions& options, const Error& error, std::ostream& err);

}  // namespace tarnwick
