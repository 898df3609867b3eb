/*
 * Turns score text into a Score, or into the first error found, with its file, line and column.
 * The text is split into lines of positioned words. parse() treats each line that starts with a
 * top-level keyword as a header, and the lines after it up to the next header as its body. It
 * hands header and body to the instrument, pattern or song reader, or stores a single scalar
 * value. Names go into maps as they are declared, so a pattern can use only instruments above it,
 * and the song can use only patterns above it. Duck targets are collected and checked after all
 * lines, so they may name instruments defined later. Only the first failure is kept, and most
 * readers stop once one is recorded.
 */
#include "synth/ScoreParser.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace tarnwick::synth {
namespace {

// text views the caller's text, which outlives the parser; everything kept in the Score is copied
// into std::string. line and column are 1-based.
struct Word {
    std::string_view text;
    int32_t line;
    int32_t column;
};

using Line = std::vector<Word>;

// Words separated by blanks; a word that begins with # starts a comment to
// the end of the line (inside a word, as in F#2, it is a sharp).
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    int32_t number = 0;
    size_t start = 0;
    // Using <= also processes the piece after the last newline; empty text yields one empty line
    // and so no words.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Counts every physical line, including blank and comment-only ones, so reported line
        // numbers match the file.
        ++number;
        Line words;
        size_t at = 0;
        while (at < line.size()) {
            // Only checked where a word starts; the word loop below does not stop at '#', so F#2
            // stays one word.
            if (line[at] == '#') break;
            if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
                ++at;
                continue;
            }
            size_t wordEnd = at;
            while (wordEnd < line.size() && line[wordEnd] != ' ' && line[wordEnd] != '\t' && line[wordEnd] != '\r') {
                ++wordEnd;
            }
            // The column is a byte offset plus one, so a tab counts as one column.
            words.push_back({line.substr(at, wordEnd - at), number, int32_t(at + 1)});
            at = wordEnd;
        }
        // Lines without words are dropped, so every Line has at least one word; parse() relies on
        // this when it reads line[0].
        if (!words.empty()) lines.push_back(std::move(words));
        start = end + 1;
    }
    return lines;
}

std::optional<double> toNumber(std::string_view text) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects trailing characters and the inf and nan spellings from_chars accepts; from_chars
    // itself takes no leading '+' or whitespace.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "C4", "F#2", "Bb3": a MIDI note number, C4 being 60.
std::optional<float> toPitch(std::string_view text) {
    // Semitones above C for the letters A to G, indexed by the letter's offset from 'A'.
    static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return std::nullopt;
    int pitch = SEMITONES[text[0] - 'A'];
    size_t at = 1;
    if (text[at] == '#' || text[at] == 'b') {
        pitch += text[at] == '#' ? 1 : -1;
        ++at;
    }
    // Exactly one octave digit must remain, so octaves are 0 to 9. Bb3 gives 11 − 1 + 12 × 4 = 58,
    // C4 gives 60 and F#2 gives 5 + 1 + 36 = 42.
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    return float(pitch + 12 * (text[at] - '0' + 1));
}

// Any line that begins with one of these words starts a new block, so no body line, such as a song
// section, can begin with one.
constexpr std::string_view TOP_LEVEL[] = {"tempo", "loudness", "ceiling", "air",     "tail",
                                          "room",  "damping",  "instrument", "pattern", "song"};

bool isTopLevel(std::string_view word) {
    for (std::string_view keyword : TOP_LEVEL) {
        if (word == keyword) return true;
    }
    return false;
}

class Parser {
public:
    Parser(std::string_view text, const std::string& file) : lines_(splitLines(text)), file_(file) {}

    Expected<Score, Error> parse() {
        bool tempoSeen = false;
        bool songSeen = false;
        size_t index = 0;
        // Stops after the block that recorded the first error.
        while (index < lines_.size() && !failed()) {
            const Line& line = lines_[index];
            const Word& keyword = line[0];
            size_t next = index + 1;
            while (next < lines_.size() && !isTopLevel(lines_[next][0].text)) ++next;
            std::span<const Line> body(lines_.data() + index + 1, next - index - 1);
            if (keyword.text == "instrument") {
                parseInstrument(line, body);
            } else if (keyword.text == "pattern") {
                parsePattern(line, body);
            } else if (keyword.text == "song") {
                // A second song is reported, but its body is still read; fail ignores anything
                // later, and the loop then ends.
                if (songSeen) fail(keyword, "a second song; a score has one");
                songSeen = true;
                expectWords(line, 1);
                parseSong(body);
            } else if (isTopLevel(keyword.text)) {
                // Scalar settings take no body lines.
                if (!body.empty()) fail(body[0][0], "expected a keyword (instrument, pattern, song, ...)");
                expectWords(line, 2);
                // If the value is missing, number returns 0, but expectWords has already recorded
                // the error, so that 0 never reaches a returned Score.
                double value = number(line, 1);
                if (keyword.text == "tempo") {
                    // Only tempo is range-checked here; room and damping are clamped when
                    // reverberate uses them.
                    if (!failed() && (value < 20.0 || value > 400.0)) fail(line[1], "tempo must be 20 to 400 BPM");
                    score_.tempo = value;
                    tempoSeen = true;
                } else if (keyword.text == "loudness") {
                    score_.loudness = value;
                } else if (keyword.text == "ceiling") {
                    score_.ceiling = value;
                } else if (keyword.text == "air") {
                    score_.air = value;
                } else if (keyword.text == "room") {
                    score_.roomSize = float(value);
                } else if (keyword.text == "damping") {
                    score_.roomDamping = float(value);
                } else {
                    // The only keyword left at this point is tail, since instrument, pattern and
                    // song were handled above.
                    score_.tail = value;
                }
            } else {
                fail(keyword, "expected a keyword (instrument, pattern, song, ...), found '" +
                                  std::string(keyword.text) + "'");
            }
            index = next;
        }
        // Ducks are checked only now, when every instrument name is known.
        if (!failed()) resolveDucks();
        // These end checks run in order, so a missing tempo is reported before a missing song.
        if (!failed() && !tempoSeen) failAtEnd("no tempo");
        if (!failed() && score_.sections.empty()) failAtEnd("no song, or a song without sections");
        if (failed()) return unexpected(*error_);
        return std::move(score_);
    }

private:
    bool failed() const { return error_.has_value(); }

    // Keeps the first error only, so later errors caused by the first one never replace it.
    void fail(const Word& where, std::string message) {
        if (!failed())
            error_ =
                Error{ErrorKind::BadSyntax, ErrorPlace::inText(file_, where.line, where.column), std::move(message)};
    }

    void failAtEnd(std::string message) {
        int32_t line = lines_.empty() ? 1 : lines_.back()[0].line;
        if (!failed()) error_ = Error{ErrorKind::BadSyntax, ErrorPlace::inText(file_, line, 1), std::move(message)};
    }

    // count includes the keyword itself. "tempo" alone reports "'tempo' needs 1 value(s)" at the
    // keyword, and "tempo 120 fast" reports the unexpected 'fast'.
    void expectWords(const Line& line, size_t count) {
        if (line.size() < count) {
            fail(line.back(), "'" + std::string(line[0].text) + "' needs " + std::to_string(count - 1) + " value(s)");
        } else if (line.size() > count) {
            fail(line[count], "unexpected '" + std::string(line[count].text) + "'");
        }
    }

    double number(const Line& line, size_t at) {
        // A missing word returns 0 without an error, because callers check word counts first.
        if (at >= line.size()) return 0.0;
        std::optional<double> value = toNumber(line[at].text);
        if (!value) fail(line[at], "expected a number, found '" + std::string(line[at].text) + "'");
        return value.value_or(0.0);
    }

    void declare(std::map<std::string, size_t, std::less<>>& names, const Word& name, size_t index) {
        // A duplicate name fails, and the first definition keeps the name.
        if (!names.emplace(std::string(name.text), index).second) {
            fail(name, "'" + std::string(name.text) + "' is already defined");
        }
    }

    // Body lines hold key and value pairs, any number per line; a key given again overwrites the
    // earlier value.
    void parseInstrument(const Line& line, std::span<const Line> body) {
        expectWords(line, 2);
        if (failed()) return;
        // The index is taken before the push_back below, so it equals the instrument's final
        // position.
        declare(instrumentNames_, line[1], score_.instruments.size());
        Instrument instrument{std::string(line[1].text), {}};
        for (const Line& settings : body) {
            // The parser moves through a line two words at a time and stops at the first failure.
            for (size_t at = 0; at < settings.size() && !failed(); at += 2) {
                if (at + 1 >= settings.size()) {
                    fail(settings[at], "'" + std::string(settings[at].text) + "' needs a value");
                    break;
                }
                setParameter(instrument.patch, settings[at], settings[at + 1]);
            }
        }
        score_.instruments.push_back(std::move(instrument));
    }

    void setParameter(Patch& patch, const Word& key, const Word& value) {
        static constexpr std::pair<std::string_view, Waveform> WAVEFORMS[] = {
            {"sine", Waveform::Sine},         {"saw", Waveform::Saw},     {"square", Waveform::Square},
            {"triangle", Waveform::Triangle}, {"noise", Waveform::Noise}};
        static constexpr std::pair<std::string_view, FilterType> FILTERS[] = {{"none", FilterType::None},
                                                                             {"lowpass", FilterType::LowPass},
                                                                             {"highpass", FilterType::HighPass},
                                                                             {"bandpass", FilterType::BandPass}};
        if (key.text == "waveform") return setChoice(patch.waveform, WAVEFORMS, key, value);
        if (key.text == "filter") return setChoice(patch.filter, FILTERS, key, value);
        if (key.text == "duck") {
            // The owner index is instruments.size() because the instrument being read is not
            // pushed yet; the name is checked later by resolveDucks.
            patch.duck = std::string(value.text);
            duckWords_.push_back({score_.instruments.size(), value});
            return;
        }
// Each entry of TARNWICK_PATCH_NUMBERS becomes one if-block that matches the key against a Patch
// field's name and stores the parsed number as a float in that field; initial is unused here.
#define TARNWICK_PATCH_SETTER(name, initial)                                                  \
    if (key.text == #name) {                                                                  \
        std::optional<double> parsed = toNumber(value.text);                                  \
        if (!parsed) return fail(value, "expected a number, found '" + std::string(value.text) + "'"); \
        patch.name = float(*parsed);                                                          \
        return;                                                                               \
    }
        TARNWICK_PATCH_NUMBERS(TARNWICK_PATCH_SETTER)
#undef TARNWICK_PATCH_SETTER
        fail(key, "unknown instrument parameter '" + std::string(key.text) + "'");
    }

    // One of a few named values, such as a waveform.
    template <typename T, size_t N>
    void setChoice(T& field, const std::pair<std::string_view, T> (&choices)[N], const Word& key, const Word& value) {
        // Collects the names while scanning, for the error message when no choice matches.
        std::string names;
        for (const auto& [name, choice] : choices) {
            if (name == value.text) {
                field = choice;
                return;
            }
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        fail(value, std::string(key.text) + " is one of " + names);
    }

    void resolveDucks() {
        // Each duck must name another existing instrument that does not itself duck. Side-chain
        // keys therefore never need a key of their own, which lets the renderer render them first
        // without one.
        for (const auto& [instrument, word] : duckWords_) {
            auto found = instrumentNames_.find(word.text);
            if (found == instrumentNames_.end()) return fail(word, "no instrument '" + std::string(word.text) + "'");
            if (found->second == instrument) return fail(word, "an instrument cannot duck under itself");
            if (!score_.instruments[found->second].patch.duck.empty()) {
                return fail(word, "'" + std::string(word.text) + "' ducks itself, so it cannot key another");
            }
        }
    }

    // pattern NAME INSTRUMENT STEP, STEP being the note value of one symbol:
    // 1/16, 1/8, 3/16, 1/4, ..., 1.
    void parsePattern(const Line& line, std::span<const Line> body) {
        // The header must be exactly: pattern NAME INSTRUMENT STEP.
        expectWords(line, 4);
        if (failed()) return;
        declare(patternNames_, line[1], score_.patterns.size());
        Pattern pattern{std::string(line[1].text), 0, 0, {}};
        // instrumentNames_ holds only instruments declared above this pattern.
        auto instrument = instrumentNames_.find(line[2].text);
        if (instrument == instrumentNames_.end()) {
            return fail(line[2], "no instrument '" + std::string(line[2].text) + "' (define it above)");
        }
        pattern.instrument = instrument->second;
        int64_t stride = symbolSteps(line[3]);
        if (failed()) return;
        // Indices of the notes from the latest note symbol, one for each note of a chord, which a
        // following '-' extends.
        std::vector<size_t> held;
        for (const Line& symbols : body) {
            for (const Word& symbol : symbols) {
                // Bar lines are visual only and take no time.
                if (symbol.text == "|") continue;
                if (symbol.text == "-") {
                    if (held.empty()) return fail(symbol, "'-' holds a note, but none sounds here");
                    // Extends every held note by one symbol. At a STEP of 1/8, which is a stride
                    // of 2, the line "C4 - -" gives C4 at step 0 with length 6 and a pattern 6
                    // steps long.
                    for (size_t note : held) pattern.notes[note].length += stride;
                } else if (symbol.text == ".") {
                    // A rest ends the hold, so a '-' right after it fails.
                    held.clear();
                } else {
                    held.clear();
                    addSymbol(pattern, symbol, stride, held);
                    if (failed()) return;
                }
                // Every symbol except '|' advances the pattern by one stride.
                pattern.steps += stride;
            }
        }
        if (pattern.steps == 0) return fail(line[1], "pattern '" + pattern.name + "' has no steps");
        score_.patterns.push_back(std::move(pattern));
    }

    int64_t symbolSteps(const Word& word) {
        size_t slash = word.text.find('/');
        std::optional<double> numerator = toNumber(word.text.substr(0, slash));
        std::optional<double> denominator =
            slash == std::string_view::npos ? std::optional<double>(1.0) : toNumber(word.text.substr(slash + 1));
        // "1/8" gives 1 × 16 / 8 = 2 steps, "3/16" gives 3, and "1" gives 16; "1/32" gives 0.5 and
        // is rejected below, as is a missing or non-positive denominator.
        double steps = numerator && denominator && *denominator > 0.0 ? *numerator * 16.0 / *denominator : 0.0;
        if (steps < 1.0 || steps != std::floor(steps)) {
            fail(word, "a step is a whole number of sixteenths, such as 1/16, 1/8 or 1/4");
            return 0;
        }
        return int64_t(steps);
    }

    // x is the instrument's root at full strength, o the same softly; notes
    // join into chords with +, as in A3+C4+E4.
    void addSymbol(Pattern& pattern, const Word& symbol, int64_t stride, std::vector<size_t>& held) {
        auto add = [&](float pitch, float velocity) {
            // The note starts at the pattern's current length and lasts one stride; its index goes
            // into held so that '-' can extend it.
            held.push_back(pattern.notes.size());
            pattern.notes.push_back({pattern.steps, stride, pitch, velocity});
        };
        // The instrument was fully read before this pattern, so its root is final here.
        float root = score_.instruments[pattern.instrument].patch.root;
        if (symbol.text == "x") return add(root, 1.0f);
        if (symbol.text == "o") return add(root, 0.5f);
        std::string_view rest = symbol.text;
        // Splits on '+' and adds every part at the same step with velocity 1, so A3+C4+E4 gives
        // 57, 60 and 64. An empty part, as from a trailing '+', fails.
        while (true) {
            size_t plus = rest.find('+');
            std::optional<float> pitch = toPitch(rest.substr(0, plus));
            if (!pitch) {
                return fail(symbol, "expected a note such as C4, F#2 or Bb3, x, o, '.' or '-', found '" +
                                        std::string(symbol.text) + "'");
            }
            add(*pitch, 1.0f);
            if (plus == std::string_view::npos) return;
            rest = rest.substr(plus + 1);
        }
    }

    // Each line: SECTION BARS PATTERN..., where a pattern may carry a
    // transposition in semitones: hook+2, bass-12.
    void parseSong(std::span<const Line> body) {
        for (const Line& line : body) {
            if (line.size() < 2) return fail(line[0], "a section needs a number of bars");
            Section section{std::string(line[0].text), 0, {}};
            double bars = number(line, 1);
            if (failed()) return;
            // A value such as 4.0 passes, because only the parsed number is checked.
            if (bars < 1.0 || bars != std::floor(bars)) return fail(line[1], "bars must be a whole number, 1 or more");
            section.bars = int64_t(bars);
            for (size_t at = 2; at < line.size(); ++at) {
                std::string_view name = line[at].text;
                int transpose = 0;
                // The first '+' or '-' splits the pattern name from its transposition, so bass-12
                // gives pattern bass and −12.
                size_t sign = name.find_first_of("+-");
                if (sign != std::string_view::npos) {
                    std::string_view amount = name.substr(sign + 1);
                    auto [end, error] = std::from_chars(amount.data(), amount.data() + amount.size(), transpose);
                    if (amount.empty() || error != std::errc() || end != amount.data() + amount.size() ||
                        transpose > 48) {
                        return fail(line[at], "a transposition is a whole number of semitones up to 48, as in hook+2");
                    }
                    // The digits are read without the sign, which is applied here.
                    if (name[sign] == '-') transpose = -transpose;
                    name = name.substr(0, sign);
                }
                // Only patterns declared above the song can be found.
                auto found = patternNames_.find(name);
                if (found == patternNames_.end()) {
                    return fail(line[at], "no pattern '" + std::string(name) + "'");
                }
                section.patterns.push_back({found->second, transpose});
            }
            score_.sections.push_back(std::move(section));
        }
    }

    std::vector<Line> lines_;
    std::string file_;
    Score score_;
    std::map<std::string, size_t, std::less<>> instrumentNames_;
    std::map<std::string, size_t, std::less<>> patternNames_;
    // Pairs each ducking instrument's index with the word naming its key, so resolveDucks can
    // report the place.
    std::vector<std::pair<size_t, Word>> duckWords_;
    std::optional<Error> error_;
};

}  // namespace

// A fresh Parser for each call, so no state carries over between scores.
Expected<Score, Error> parseScore(std::string_view text, const std::string& file) { return Parser(text, file).parse(); }

}  // namespace tarnwick::synth
