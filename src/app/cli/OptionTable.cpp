/*
 * Parses and documents command lines from tables of rows. tableRows joins a command's own rows
 * with the shared settings rows, display rows and help row. parseOptions walks the arguments
 * against that list: options match by name or alias, positionals match in row order, and readValue
 * checks each value before it is stored as text, integer and number under the row's name.
 * commandUsage and commandHelp build their text from the same list, wrapping at 80 columns, and
 * usageError prints an error with the usage.
 */
#include "app/cli/OptionTable.h"

#include <charconv>
#include <ostream>
#include <cmath>

namespace tarnwick {

namespace {

// The largest frame side accepted from the command line; the driver may
// allow less, which opening the window reports.
constexpr int64_t MAX_SIDE = 16384;

// The values match those of off, 2x and 4x in ANTI_ALIASINGS, so either option yields the same
// number.
constexpr OptionChoice SAMPLINGS[] = {{"0", 0}, {"2", 2}, {"4", 4}};
// The values are the samples a pixel; the post-process pass draws with none.
constexpr OptionChoice ANTI_ALIASINGS[] = {{"off", 0}, {"post", 1}, {"2x", 2}, {"4x", 4}};
// The setup dialog's aspect ratios, by the names it shows.
constexpr OptionChoice ASPECTS[] = {{"4:3", 4.0 / 3.0}, {"5:4", 1.25}, {"16:9", 16.0 / 9.0}, {"16:10", 1.6}};
// Choices are read into number, so "1" here is stored as 1.0 and not as an integer.
constexpr OptionChoice SWITCH[] = {{"0", 0}, {"1", 1}};

constexpr OptionGroup SETTINGS = OptionGroup::Settings;

// The default texts are only shown in the help. An option that is not given gets no entry in
// ParsedOptions, so has() is false and the caller supplies the default.
const OptionRow SETTINGS_ROWS[] = {
    integerOption("--width", "N", 1, MAX_SIDE, "width of the picture in pixels").byDefault("1024").inGroup(SETTINGS),
    integerOption("--height", "N", 1, MAX_SIDE, "height of the picture in pixels").byDefault("768").inGroup(SETTINGS),
    integerOption("--quality", "0..4", 0, 4, "Poor, Low, Medium, High, Ultra").byDefault("2").inGroup(SETTINGS),
    choiceOption("--anti-aliasing", "off|post|2x|4x", ANTI_ALIASINGS,
                 "how edges are smoothed: not at all, by a post-process pass over each finished frame "
                 "(single-sampled), or by multisampling the window and the show's render targets")
        .byDefault("post on a software rasteriser: llvmpipe, softpipe, lavapipe; 2x on other drivers")
        .inGroup(SETTINGS),
    choiceOption("--sampling", "0|2|4", SAMPLINGS, "the same as --anti-aliasing off, 2x or 4x").inGroup(SETTINGS),
    choiceOption("--aspect", "RATIO", ASPECTS, "aspect ratio: 4:3, 5:4, 16:9 or 16:10")
        .byDefault("the picture's, width / height: 16:9 at 1280x720")
        .inGroup(SETTINGS),
    choiceOption("--ms-linear", "0|1", SWITCH, "filter multisampled targets linearly").byDefault("1").inGroup(SETTINGS),
};

// Both are separate flags. The usage line shows them as one alternative, and parseOptions accepts
// each on its own terms.
const OptionRow DISPLAY_ROWS[] = {
    flagOption("--fullscreen", "switch the display to the picture's size (the default)").inGroup(OptionGroup::Display),
    flagOption("--windowed", "show the picture in a window instead").inGroup(OptionGroup::Display),
};

// An exact "--help" or "-h" is caught before lookup. "--help=1" still reaches this row through
// findOption and fails with "takes no value".
const OptionRow HELP_ROW = flagOption("--help", "print this help and exit").alsoSpelt("-h");

Error optionError(ErrorKind kind, const std::string& option, std::string message) {
    return Error{kind, ErrorPlace::atOption(option), std::move(message)};
}

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// from_chars rejects a leading '+', spaces, and values past int64_t. The end check rejects
// trailing text, so "800px" fails at 'p'.
std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Floating from_chars accepts "inf" and "nan", which isfinite then rejects. "1e400" fails as out
// of range.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Example: for off, post, 2x, 4x, index 3 is last and gets " or ", giving "off, post, 2x or 4x".
std::string choiceList(std::span<const OptionChoice> choices) {
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i].name;
    }
    return list;
}

// Checks text against the row's kind and range; the error names the option.
Expected<void, Error> readValue(const OptionRow& row, const std::string& text, int64_t& integer, double& number) {
    // Copied into a std::string so that the messages can be built with + from the row's C string.
    const std::string name = row.name;
    switch (row.kind) {
    case OptionKind::Flag:
        // Flags never reach here with text, because parseOptions refuses "--flag=value", so there
        // is nothing to check.
        break;
    case OptionKind::Text:
        if (text.empty()) return unexpected(optionError(ErrorKind::BadOptionValue, name, name + " must not be empty"));
        break;
    case OptionKind::Integer: {
        std::optional<int64_t> value = parseInteger(text);
        // Both bounds are inclusive. For example, "--width 0" gives "--width must be a whole
        // number from 1 to 16384, not '0'".
        if (!value || *value < row.low || *value > row.high) {
            return unexpected(optionError(ErrorKind::BadOptionValue, name,
                                          name + " must be a whole number from " + std::to_string(row.low) + " to " +
                                              std::to_string(row.high) + ", not " + inQuotes(text)));
        }
        integer = *value;
        break;
    }
    case OptionKind::Seconds: {
        std::optional<double> value = parseNumber(text);
        if (!value || *value < 0) {
            return unexpected(optionError(ErrorKind::BadOptionValue, name,
                                          name + " must be a number of seconds, 0 or more, not " + inQuotes(text)));
        }
        number = *value;
        break;
    }
    case OptionKind::Choice:
        // Matching is exact and case-sensitive. The choice's value goes into number, and integer
        // is left at 0.
        for (const OptionChoice& choice : row.choices) {
            if (text == choice.name) {
                number = choice.value;
                return {};
            }
        }
        return unexpected(optionError(ErrorKind::BadOptionValue, name,
                                      name + " must be " + choiceList(row.choices) + ", not " + inQuotes(text)));
    }
    return {};
}

// A positional argument may also be given as an option under its alias
// ("--project SHOW").
const OptionRow* findOption(const std::vector<const OptionRow*>& rows, std::string_view name) {
    // A positional row is reachable only through its alias, never by its placeholder. The first
    // match in table order wins.
    for (const OptionRow* row : rows) {
        if (!row->positional() && name == row->name) return row;
        if (row->alias && name == row->alias) return row;
    }
    return nullptr;
}

bool takesValue(const OptionRow& row) { return row.positional() || row.valueName; }

// "N" for "--fps N", "SHOW" for a positional argument given by its alias.
std::string placeholder(const OptionRow& row) { return row.valueName ? row.valueName : row.name; }

// How the user may have spelt the row: "SHOW (or --project)".
std::string spellings(const OptionRow& row) {
    std::string text = row.name;
    if (row.alias) text += std::string(" (or ") + row.alias + ")";
    return text;
}

// "--out PATH", "SHOW", "[--fps N]", "[SHOW]".
std::string synopsis(const OptionRow& row) {
    std::string text = row.name;
    if (!row.positional() && row.valueName) text += std::string(" ") + row.valueName;
    return row.needed ? text : "[" + text + "]";
}

// Breaks before a word that would pass 80 columns, counting one separating space. For example, at
// column 75 a 9-character word gives 85, so it starts a new line at indent. There is no break when
// the column is already at indent, so an overlong word gets its own line. A space is added only
// when out does not already end in a space or newline, so the indent's spaces serve after a break.
void appendWrapped(std::string& out, const std::string& word, size_t& column, size_t indent) {
    constexpr size_t WIDTH = 80;
    if (column + 1 + word.size() > WIDTH && column > indent) {
        out += "\n" + std::string(indent, ' ');
        column = indent;
    }
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') {
        out += ' ';
        ++column;
    }
    out += word;
    column += word.size();
}

// A row of the help: "  --fps N           frames per second (25)".
void appendRow(std::string& out, const OptionRow& row) {
    // The help text starts at column 22. Example: "  --width N" is 11 wide and is padded with 11
    // spaces. "  --anti-aliasing off|post|2x|4x" is 32 wide, and 32 + 2 > 22, so its help moves to
    // the next line.
    constexpr size_t HELP_COLUMN = 22;
    std::string left = "  " + std::string(row.name);
    if (row.alias) left += ", " + std::string(row.alias);
    // A plain positional shows only its name. An aliased one shows its placeholder after the
    // alias, as in "  SHOW, --project SHOW".
    if (takesValue(row) && (row.alias || !row.positional())) left += " " + placeholder(row);
    std::string help = row.help;
    if (row.defaultText) help += std::string(" (") + row.defaultText + ")";
    out += left;
    size_t column = left.size();
    if (column + 2 > HELP_COLUMN) {
        out += "\n" + std::string(HELP_COLUMN, ' ');
    } else {
        out += std::string(HELP_COLUMN - column, ' ');
    }
    column = HELP_COLUMN;
    size_t start = 0;
    bool first = true;
    while (start < help.size()) {
        size_t end = help.find(' ', start);
        if (end == std::string::npos) end = help.size();
        std::string word = help.substr(start, end - start);
        // The first word is written without the width check, so the help always begins at the help
        // column.
        if (first) {
            out += word;
            column += word.size();
            first = false;
        } else {
            appendWrapped(out, word, column, HELP_COLUMN);
        }
        start = end + 1;
    }
    out += "\n";
}

}  // namespace

// The order is the command's own rows, then settings, then display, with help last. Pointers refer
// to the static rows and to options.rows, whose storage must outlive the vector.
std::vector<const OptionRow*> tableRows(const CommandOptions& options) {
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : options.rows) rows.push_back(&row);
    if (options.settings) {
        for (const OptionRow& row : SETTINGS_ROWS) rows.push_back(&row);
    }
    if (options.display) {
        for (const OptionRow& row : DISPLAY_ROWS) rows.push_back(&row);
    }
    rows.push_back(&HELP_ROW);
    return rows;
}

Expected<ParsedOptions, Error> parseOptions(const CommandOptions& options, std::span<const std::string> args) {
    const std::vector<const OptionRow*> rows = tableRows(options);
    ParsedOptions parsed;
    for (const std::string& arg : args) {
        // Help wins over every error, so "--help --bogus" prints the help. An argument equal to
        // "--help" is taken as help even where it would be another option's value.
        if (arg == "--help" || arg == "-h") {
            parsed.help_ = true;
            return parsed;
        }
    }
    std::vector<const OptionRow*> positionals;
    for (const OptionRow* row : rows) {
        if (row->positional()) positionals.push_back(row);
    }
    // Bare arguments fill positional rows left to right. An alias use does not advance this index.
    size_t nextPositional = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionRow* row = nullptr;
        std::optional<std::string> value;
        // A lone "-" is treated as a positional argument.
        if (arg.size() > 1 && arg[0] == '-') {
            // "--width=800" splits into "--width" and "800". Without '=', the whole argument is
            // the name.
            size_t equals = arg.find('=');
            std::string name = arg.substr(0, equals);
            row = findOption(rows, name);
            if (!row) {
                return unexpected(optionError(ErrorKind::UnknownOption, name,
                                              std::string(options.command) + " has no option " + inQuotes(name)));
            }
            if (equals != std::string::npos) {
                if (!takesValue(*row)) {
                    return unexpected(
                        optionError(ErrorKind::BadOptionValue, row->name, std::string(row->name) + " takes no value"));
                }
                value = arg.substr(equals + 1);
            } else if (takesValue(*row)) {
                if (i + 1 >= args.size()) {
                    return unexpected(optionError(ErrorKind::MissingValue, row->name,
                                                  name + " needs a value (" + placeholder(*row) + ")"));
                }
                // The next argument is taken as the value even if it starts with '-', so "--out
                // -x" stores "-x".
                value = args[++i];
            }
        } else {
            // An extra bare argument is reported as UnknownOption.
            if (nextPositional >= positionals.size()) {
                return unexpected(optionError(ErrorKind::UnknownOption, arg,
                                              std::string(options.command) + " does not take " + inQuotes(arg)));
            }
            row = positionals[nextPositional++];
            value = arg;
        }
        // Repeats are found by row name. A positional given both in place and by its alias
        // therefore fails, reported as "SHOW (or --project) is given more than once".
        if (parsed.values_.contains(row->name)) {
            return unexpected(
                optionError(ErrorKind::BadUsage, row->name, spellings(*row) + " is given more than once"));
        }
        // A flag stores an empty Value with zero numbers, so only has() tells anything about it.
        ParsedOptions::Value read;
        if (value) {
            read.text = *value;
            if (auto checked = readValue(*row, *value, read.integer, read.number); !checked) {
                return unexpected(checked.error());
            }
        }
        parsed.values_.emplace(row->name, std::move(read));
    }
    // Required rows are checked after all arguments are read, and the first missing one in table
    // order is reported.
    for (const OptionRow* row : rows) {
        if (row->needed && !parsed.has(row->name)) {
            return unexpected(
                optionError(ErrorKind::BadUsage, row->name, std::string(options.command) + " needs " + row->name));
        }
    }
    return parsed;
}

std::string commandUsage(const CommandOptions& options) {
    const std::string lead = std::string("usage: tarnwick ") + options.command;
    std::string out = lead;
    size_t column = lead.size();
    // Wrapped lines start one column past the command name, under the first synopsis word.
    const size_t indent = lead.size() + 1;
    for (const OptionRow* row : tableRows(options)) {
        // The help row is skipped by address. Shared rows are condensed into the two bracketed
        // words below.
        if (row->group != OptionGroup::Command || row == &HELP_ROW) continue;
        appendWrapped(out, synopsis(*row), column, indent);
    }
    if (options.settings) appendWrapped(out, "[SETTINGS]", column, indent);
    if (options.display) appendWrapped(out, "[--fullscreen | --windowed]", column, indent);
    out += "\n'tarnwick " + std::string(options.command) + " --help' tells more.\n";
    return out;
}

std::string commandHelp(const CommandOptions& options) {
    std::string usage = commandUsage(options);
    // The pointer to --help is not needed in the help itself.
    std::string out = usage.substr(0, usage.find("\n'tarnwick ") + 1);
    out += options.summary;
    out += "\n";
    const std::vector<const OptionRow*> rows = tableRows(options);
    for (const OptionRow* row : rows) {
        if (row->group == OptionGroup::Command) appendRow(out, *row);
    }
    if (options.settings) {
        out += "SETTINGS (the setup dialog's choices; its defaults apply):\n";
        for (const OptionRow* row : rows) {
            if (row->group == OptionGroup::Settings) appendRow(out, *row);
        }
    }
    if (options.display) {
        out += "DISPLAY:\n";
        for (const OptionRow* row : rows) {
            if (row->group == OptionGroup::Display) appendRow(out, *row);
        }
    }
    // The epilogue is appended as it is, so it must carry its own line breaks.
    if (options.epilogue) out += options.epilogue;
    return out;
}

int usageError(const CommandOptions& options, const Error& error, std::ostream& err) {
    // The message comes first, then the full usage with its pointer to --help.
    err << "tarnwick: " << error.message << "\n" << commandUsage(options);
    return 2;
}

}  // namespace tarnwick
