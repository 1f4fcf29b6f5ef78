/*
 * Builds and parses the lines of a backup folder's marker. Run ids come from the UTC clock and the
 * pid; backup lines carry quoted names and a hex hash. Parsing is strict: SplitRun checks the
 * fixed-width time and the decimal pid, Unquote reverses the quoting, and ParseManifestLine
 * rejects any line whose field count, numbers or names do not fit, so its caller only has to skip
 * it.
 */
#include "Manifest.h"

#include "UnifiedDiff.h"

#include "sys/Process.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// "20261216T175156.123456Z": fixed width, so that the text sorts as the time does.
constexpr size_t kTimeLength = 23;

// The time part and the pid of a run id; false when it is no such id.
bool SplitRun(std::string_view run, std::string_view& time, uint64_t& pid) {
    // The size test comes first, so the four indexed reads stay in range; the id needs the time,
    // the dash and at least one pid character.
    if (run.size() < kTimeLength + 2 || run[8] != 'T' || run[15] != '.' || run[22] != 'Z' || run[23] != '-') return false;
    time = run.substr(0, kTimeLength);
    // Each position other than 8, 15 and 22 must be a decimal digit, so a letter at index 3 fails.
    for (size_t i = 0; i < kTimeLength; ++i)
        if (i != 8 && i != 15 && i != 22 && (time[i] < '0' || time[i] > '9')) return false;
    const std::string_view digits = run.substr(kTimeLength + 1);
    // from_chars takes no sign or space for an unsigned type and fails on overflow, and end must
    // reach the last character, so a pid of "42x" fails.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The reverse of QuotedDiffName; false for a field that is no such quoting.
bool Unquote(std::string_view field, std::string& out) {
    out.clear();
    if (field.empty()) return false;
    // An unquoted field is taken as it stands; it holds no tab, since Fields split on every tab.
    if (field.front() != '"') {
        out.assign(field);
        return true;
    }
    // A field that is only one double quote, or opens one without closing it, is rejected.
    if (field.size() < 2 || field.back() != '"') return false;
    field = field.substr(1, field.size() - 2);
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        // An unescaped quote inside the quotes is rejected, so each field has one reading.
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i == field.size()) return false;
        switch (c = field[i]) {
        case '"': case '\\': out += c; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'v': out += '\v'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        // Any other escape must be exactly three octal digits: for example, \101 gives 1*64 + 0*8
        // + 1 = 65, while \400 gives 256 and is rejected by the 0xff test.
        default: {
            if (i + 3 > field.size()) return false;
            unsigned value = 0;
            for (size_t k = i; k < i + 3; ++k) {
                if (field[k] < '0' || field[k] > '7') return false;
                value = value * 8 + static_cast<unsigned>(field[k] - '0');
            }
            if (value > 0xff) return false;
            out += static_cast<char>(value);
            // i is at the first digit; this skips the next two, and the loop's ++i passes the
            // third.
            i += 2;
        }
        }
    }
    return true;
}

// Succeeds only for non-empty text consumed entirely; from_chars accepts no 0x prefix, so the hash
// must be bare hex digits.
template <class Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Splits on every tab and keeps empty fields: "a\t\tb" gives three fields, and a line with no tab
// gives one.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

std::string NewRunId() {
    using namespace std::chrono;
    // Whole seconds go to the calendar conversion; the remainder prints as six digits, so 7
    // microseconds become 000007 and the width stays fixed.
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    sys::CalendarTime t;
    sys::UtcTime(now / 1000000, t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%06lldZ-%llu", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, static_cast<long long>(now % 1000000), static_cast<unsigned long long>(sys::ProcessId()));
    return text;
}

bool RunBefore(std::string_view a, std::string_view b) {
    std::string_view timeA, timeB;
    uint64_t pidA = 0, pidB = 0;
    const bool goodA = SplitRun(a, timeA, pidA), goodB = SplitRun(b, timeB, pidB);
    // Only a malformed a before a well-formed b is true: two malformed ids compare as equal, and a
    // well-formed id never precedes a malformed one.
    if (!goodA || !goodB) return !goodA && goodB;
    // The fixed-width time text sorts in time order; equal times fall back to the numeric pid, so
    // pid 99 comes before pid 100 although its text would not.
    return timeA != timeB ? timeA < timeB : pidA < pidB;
}

std::string RunTimeText(std::string_view run) {
    std::string_view time;
    uint64_t pid = 0;
    // A malformed id is shown exactly as given.
    if (!SplitRun(run, time, pid)) return std::string(run);
    const std::string t(time);
    // Reassembles the date and the time of day from the fixed positions, dropping the
    // microseconds.
    return t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + " " + t.substr(9, 2) + ":" + t.substr(11, 2) +
           ":" + t.substr(13, 2) + " UTC";
}

std::string ManifestHeader() {
    return "# The backup copies quolmar-indent -i made in this folder, one line each, the\n"
           "# fields separated by tabs: backup, the run (its start in UTC and its process\n"
           "# id), the file's path, the backup's name, the backup's size in bytes, and the\n"
           "# FNV-1a 64 hash of the text -i wrote; names in double quotes with C escapes\n"
           "# when they hold a control character, a quote or a backslash. \"undone\" and a\n"
           "# run: quolmar-indent --undo restored that run. quolmar-indent -r never enters\n"
           "# a folder holding this file.\n";
}

std::string BackupLine(const ManifestEntry& entry) {
    char hash[17];
    // Always 16 lowercase zero-padded hex digits, which is exactly the length the parser demands
    // of the sixth field.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(entry.hash));
    return "backup\t" + entry.run + "\t" + QuotedDiffName(entry.path) + "\t" + QuotedDiffName(entry.name) + "\t" +
           std::to_string(entry.size) + "\t" + hash + "\n";
}

std::string UndoneLine(std::string_view run) { return "undone\t" + std::string(run) + "\n"; }

std::optional<ManifestLine> ParseManifestLine(std::string_view line) {
    // A carriage return left by a CRLF line is dropped first, so the last field keeps its 16
    // characters.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::vector<std::string_view> fields = Fields(line);
    std::string_view time;
    uint64_t pid = 0;
    ManifestLine parsed;
    // An undone line needs exactly two fields and a well-formed run id; the parsed time and pid
    // are not used.
    if (fields.size() == 2 && fields[0] == "undone" && SplitRun(fields[1], time, pid)) {
        parsed.undone = true;
        parsed.entry.run = fields[1];
        return parsed;
    }
    ManifestEntry& e = parsed.entry;
    // Comment lines and blank lines fail here too, because their first field is not "backup".
    if (fields.size() != 6 || fields[0] != "backup" || !SplitRun(fields[1], time, pid) || !Unquote(fields[2], e.path) ||
        !Unquote(fields[3], e.name) || !ParseNumber(fields[4], e.size) || fields[5].size() != 16 ||
        !ParseNumber(fields[5], e.hash, 16))
        return std::nullopt;
    // A name with a slash would reach outside the folder of its marker.
    if (e.name.empty() || e.name.find('/') != std::string::npos || e.name == "." || e.name == ".." || e.path.empty() ||
        e.path.front() != '/')
        return std::nullopt;
    // The run is stored only after every check has passed.
    e.run = fields[1];
    return parsed;
}
