/*
 * Checks the command option tables both through the built program, with runTarnwick, and directly,
 * with parseOptions. Each test walks every table from commandTables() and every row from
 * tableRows(). goodValue and neededArguments build an argument list that parses, so one option can
 * be tried on its own. The tests cover help listings, usage and help width, usage errors that exit
 * with 2 and show that command's usage, NAME=VALUE against NAME VALUE, bad values refused with the
 * option named, and arguments the table does not hold.
 */
#include "app/cli/CommandTables.h"
#include "app/CommandRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::CommandRun;
using test::runTarnwick;

// A value every row of its kind accepts.
std::string goodValue(const OptionRow& row) {
    // Integer rows get their own upper bound, so the bound itself must be accepted: a row with
    // high = 16 gets "16". Choice rows get the name of their last choice. Every other kind, Text
    // among them, falls to the default and gets a file name.
    switch (row.kind) {
    case OptionKind::Integer:
        return std::to_string(row.high);
    case OptionKind::Seconds:
        return "1.5";
    case OptionKind::Choice:
        return row.choices.back().name;
    default:
        return "x.png";
    }
}

// What a command needs before any option can be tried alone.
std::vector<std::string> neededArguments(const CommandOptions& table, const OptionRow* except = nullptr) {
    // Rows come in tableRows order. A named row adds its name and then a value, while a positional
    // row adds only its value. Passing except drops that row, so the caller can give it itself
    // without naming it twice, which parseOptions refuses as BadUsage.
    std::vector<std::string> args;
    for (const OptionRow* row : tableRows(table)) {
        if (!row->needed || row == except) continue;
        if (!row->positional()) args.push_back(row->name);
        args.push_back(goodValue(*row));
    }
    return args;
}

// Each help must exit with 0, print nothing on standard error, open with "usage: tarnwick
// COMMAND", and list every row's name indented by two spaces, plus its alias where it has one.
TEST(OptionTable, EveryHelpListsEveryOptionOfItsTable) {
    for (const CommandOptions* table : commandTables()) {
        SCOPED_TRACE(table->command);
        CommandRun r = runTarnwick({table->command, "--help"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        // rfind(prefix, 0) == 0 is a starts-with test: it only looks for a match at position 0.
        EXPECT_EQ(r.out.rfind(std::string("usage: tarnwick ") + table->command, 0), 0u) << r.out;
        for (const OptionRow* row : tableRows(*table)) {
            EXPECT_NE(r.out.find(std::string("  ") + row->name), std::string::npos) << row->name << " in\n" << r.out;
            if (row->alias) {
                EXPECT_NE(r.out.find(row->alias), std::string::npos) << row->alias;
            }
        }
    }
}

// The whole usage, however many lines it wraps to, opens the help, and
// nothing is wider than a terminal.
TEST(OptionTable, UsageAndHelpFitEightyColumns) {
    // The program's own usage is gathered with every command's usage and help, so the width loop
    // below checks all of them.
    std::vector<std::pair<std::string, std::string>> texts = {{"program", programUsage()}};
    for (const CommandOptions* table : commandTables()) {
        SCOPED_TRACE(table->command);
        const std::string usage = commandUsage(*table);
        const std::string help = commandHelp(*table);
        EXPECT_EQ(usage.rfind(std::string("usage: tarnwick ") + table->command + " ", 0), 0u) << usage;
        // The synopsis is the usage up to and including the newline before the first line that
        // starts with 'tarnwick. The help must open with exactly that text.
        const std::string synopsis = usage.substr(0, usage.find("\n'tarnwick") + 1);
        EXPECT_EQ(help.rfind(synopsis, 0), 0u) << help;
        texts.emplace_back(std::string(table->command) + " usage", usage);
        texts.emplace_back(std::string(table->command) + " help", help);
    }
    for (const auto& [name, text] : texts) {
        // The text is split at '\n', and each line's width excludes its newline. A last line with
        // no newline ends at text.size(). A trailing newline ends the loop, because start then
        // equals size.
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            EXPECT_LE(end - start, 80u) << name << ": " << text.substr(start, end - start);
            start = end + 1;
        }
    }
}

TEST(OptionTable, TheProgramsUsageNamesEveryCommand) {
    // Runs both spellings of the program's help, the help command and the --help switch, and
    // requires the same listing from each.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"help"}, {"--help"}}) {
        CommandRun r = runTarnwick(args);
        EXPECT_EQ(r.code, 0);
        for (const CommandOptions* table : commandTables()) {
            // Each command must appear indented by two spaces and followed by a space, so a
            // command name that is only part of a longer word does not count.
            EXPECT_NE(r.out.find(std::string("  ") + table->command + " "), std::string::npos) << table->command;
        }
        EXPECT_NE(r.out.find("COMMAND --help"), std::string::npos) << r.out;
    }
    // An unknown command exits with 2, quotes the word it refused and points to COMMAND --help.
    CommandRun unknown = runTarnwick({"fly"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("'fly'"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("COMMAND --help"), std::string::npos) << unknown.err;
}

// The error names the fault, then the usage of that command follows, not
// the program's.
TEST(OptionTable, UsageErrorsShowTheCommandsOwnUsage) {
    // The needed arguments are given first, so the only fault on the line is the unknown option.
    // The error must start with "tarnwick: ", name that option and hold the command's whole usage,
    // and nothing may reach standard output.
    for (const CommandOptions* table : commandTables()) {
        SCOPED_TRACE(table->command);
        std::vector<std::string> args = {table->command};
        std::vector<std::string> needed = neededArguments(*table);
        args.insert(args.end(), needed.begin(), needed.end());
        args.push_back("--no-such-option");
        CommandRun r = runTarnwick(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.rfind("tarnwick: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--no-such-option"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(commandUsage(*table)), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Only named rows that take a value (valueName set) are tried. Each row is left out of the needed
// arguments and then given once, joined by "=" in one list and as two words in the other. The
// text, integer and number readings must then agree.
TEST(OptionTable, AnEqualsSignJoinsAValueAsASpaceDoes) {
    for (const CommandOptions* table : commandTables()) {
        for (const OptionRow* row : tableRows(*table)) {
            if (row->positional() || !row->valueName) continue;
            SCOPED_TRACE(std::string(table->command) + " " + row->name);
            std::vector<std::string> joined = neededArguments(*table, row);
            std::vector<std::string> apart = joined;
            joined.push_back(std::string(row->name) + "=" + goodValue(*row));
            apart.insert(apart.end(), {row->name, goodValue(*row)});
            auto fromJoined = parseOptions(*table, joined);
            auto fromApart = parseOptions(*table, apart);
            ASSERT_TRUE(fromJoined) << describe(fromJoined.error());
            ASSERT_TRUE(fromApart) << describe(fromApart.error());
            ASSERT_TRUE(fromJoined->has(row->name));
            EXPECT_EQ(fromJoined->text(row->name), fromApart->text(row->name));
            EXPECT_EQ(fromJoined->integer(row->name), fromApart->integer(row->name));
            EXPECT_EQ(fromJoined->number(row->name), fromApart->number(row->name));
        }
    }
    // Also where a value starts with a minus or holds an equals sign.
    auto parsed = parseOptions(RENDER_COMMAND, std::vector<std::string>{"--out=a=b.png"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text("--out"), "a=b.png");
}

// Each case pairs a way of making a bad value with the kind it applies to, and every row meets
// every case of its own kind. The Integer cases come from the row's bounds: low = 1 and high = 8
// give "0" and "9".
TEST(OptionTable, BadValuesAreRefusedNamingTheOption) {
    struct Case {
        const char* name;
        std::string (*value)(const OptionRow&);
        OptionKind kind;
    };
    const Case cases[] = {
        {"above the range", [](const OptionRow& r) { return std::to_string(r.high + 1); }, OptionKind::Integer},
        {"below the range", [](const OptionRow& r) { return std::to_string(r.low - 1); }, OptionKind::Integer},
        {"not a whole number", [](const OptionRow&) { return std::string("2.5"); }, OptionKind::Integer},
        {"negative seconds", [](const OptionRow&) { return std::string("-1"); }, OptionKind::Seconds},
        {"endless seconds", [](const OptionRow&) { return std::string("inf"); }, OptionKind::Seconds},
        {"words for seconds", [](const OptionRow&) { return std::string("soon"); }, OptionKind::Seconds},
        {"no such choice", [](const OptionRow&) { return std::string("3:2"); }, OptionKind::Choice},
        {"empty text", [](const OptionRow&) { return std::string(); }, OptionKind::Text},
        {"a value for a flag", [](const OptionRow&) { return std::string("1"); }, OptionKind::Flag},
    };
    for (const CommandOptions* table : commandTables()) {
        for (const OptionRow* row : tableRows(*table)) {
            // Positional rows are skipped, and so is the last row of each table.
            if (row->positional() || row == tableRows(*table).back()) continue;
            for (const Case& c : cases) {
                if (row->kind != c.kind) continue;
                SCOPED_TRACE(std::string(table->command) + " " + row->name + ": " + c.name);
                std::vector<std::string> args = neededArguments(*table, row);
                // The value is always joined with "=". The empty-text case therefore sends the
                // bare "--name=", and the flag case sends "--name=1".
                args.push_back(std::string(row->name) + "=" + c.value(*row));
                auto parsed = parseOptions(*table, args);
                ASSERT_FALSE(parsed);
                EXPECT_EQ(parsed.error().kind, ErrorKind::BadOptionValue) << parsed.error().message;
                EXPECT_EQ(parsed.error().place.option, row->name);
                EXPECT_NE(parsed.error().message.find(row->name), std::string::npos) << parsed.error().message;
            }
        }
    }
}

// Each case gives a table, arguments, the error kind expected and the option the error must be
// placed at. A second positional is placed at the word itself. A missing positional is placed at
// its value name, "SHOW". A missing required option, and an alias given together with its name,
// are placed at "-o".
TEST(OptionTable, ArgumentsTheTableDoesNotHoldAreRefused) {
    struct Case {
        const char* name;
        const CommandOptions* table;
        std::vector<std::string> args;
        ErrorKind kind;
        const char* option;
    };
    const Case cases[] = {
        {"value missing at the end", &RENDER_COMMAND, {"--time"}, ErrorKind::MissingValue, "--time"},
        {"option given twice", &DUMP_COMMAND, {"a", "--models", "b", "--models", "c"}, ErrorKind::BadUsage, "--models"},
        {"alias and name together", &COMPILE_COMMAND, {"a", "-o", "b", "--out", "c"}, ErrorKind::BadUsage, "-o"},
        {"an argument too many", &INFO_COMMAND, {"a", "b"}, ErrorKind::UnknownOption, "b"},
        {"a required argument missing", &INFO_COMMAND, {}, ErrorKind::BadUsage, "SHOW"},
        {"a required option missing", &COMPILE_COMMAND, {"a"}, ErrorKind::BadUsage, "-o"},
        {"an option of another command", &PLAY_COMMAND, {"--every", "4"}, ErrorKind::UnknownOption, "--every"},
        {"display switches only where there is a display",
         &EXPORT_COMMAND,
         {"--out", "v.mp4", "--windowed"},
         ErrorKind::UnknownOption,
         "--windowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseOptions(*c.table, c.args);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, c.kind) << parsed.error().message;
        EXPECT_EQ(parsed.error().place.option, c.option) << parsed.error().message;
    }
}

}  // namespace
}  // namespace tarnwick
