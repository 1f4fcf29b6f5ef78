/*
 * Turns each task's outcome into lines on standard error, --check listings on standard output, a
 * progress line, and a summary at the end. Worker threads call the Reporter, and every public
 * method takes its mutex. Name records a task's path before its outcome arrives, and operator()
 * takes that path back out to report it. SetTotal tells the progress line how many files there
 * are, and Finish closes a JSON listing and prints the totals. A failed listing write is reported
 * once and marks the run as failed.
 */
#include "Report.h"

#include "sys/File.h"

#include <cerrno>
#include <cstdio>

namespace {

std::string Shown(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

// A JSON string: quotes, backslashes and control bytes escaped; other bytes as
// they are (names are bytes, most of them UTF-8).
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A GitHub workflow command's property: %, CR, LF, ':' and ',' encoded.
std::string GithubProperty(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each byte is encoded once and never decoded, so "a:b" gives "a%3Ab" and a literal "%3A"
        // in a name gives "%253A".
        switch (c) {
        case '%': out += "%25"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        case ':': out += "%3A"; break;
        case ',': out += "%2C"; break;
        default: out += c;
        }
    }
    return out;
}

// Files(1) gives "1 file" and Files(0) gives "0 files".
std::string Files(size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

} // namespace

void ReportError(const std::string& message) { std::fprintf(stderr, "quolmar-indent: %s\n", message.c_str()); }

// Quiet and Verbose runs never show the progress line, whatever the caller asks.
Reporter::Reporter(const Options& options, bool progress)
    : options_(options), progress_(progress && options.verbosity == Verbosity::Normal) {}

void Reporter::Name(size_t task, const std::string& path) {
    std::lock_guard lock(mutex_);
    names_.emplace(task, path);
}

void Reporter::SetTotal(size_t total) {
    std::lock_guard lock(mutex_);
    progress_.SetTotal(total);
    if (done_ >= total) progress_.Hide(); // the last step came before the walk's end was known
}

bool Reporter::Out(std::string_view text) {
    // After the first failure every later listing is skipped, so the write error is reported only
    // once.
    if (listingFailed_) return false;
    // Flushing each piece makes a write error show here, with errno still set by fwrite or fflush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        listingFailed_ = true; // once: the rest would fail alike
        Fail(errno);
        return false;
    }
    return true;
}

// A file --check found unformatted, in the form asked for.
void Reporter::List(const std::string& path, const Outcome& outcome) {
    switch (options_.listing) {
    case ReportFormat::Text:
        // With -0 each name ends in a NUL byte instead of a newline.
        Out(path + (options_.nulSeparated ? '\0' : '\n'));
        break;
    case ReportFormat::Github: {
        const uint64_t line = outcome.changed.empty() ? 1 : outcome.changed.front().first;
        Out("::warning file=" + GithubProperty(path) + ",line=" + std::to_string(line) +
            "::not formatted: quolmar-indent would re-indent this file\n");
        break;
    }
    case ReportFormat::Json: {
        // The first object opens the array and later ones start with a comma, so two files give
        // "[\n{...},\n{...}" and Finish adds "\n]\n".
        std::string object = jsonOpen_ ? ",\n" : "[\n";
        jsonOpen_ = true;
        object += "{\"path\": " + JsonString(path) + ", \"lines\": [";
        for (size_t i = 0; i < outcome.changed.size(); ++i)
            object += (i ? ", [" : "[") + std::to_string(outcome.changed[i].first) + ", " +
                      std::to_string(outcome.changed[i].last) + "]";
        Out(object + "]}");
        break;
    }
    }
}

void Reporter::Warn(const std::string& path, const FormatTally& tally) {
    if (options_.verbosity == Verbosity::Quiet) return;
    if (tally.depth > 0) {
        progress_.Hide();
        ReportError(Shown(path) + ": warning: " + std::to_string(tally.depth) +
                    (tally.depth == 1 ? " brace level is" : " brace levels are") +
                    " still open at the end (a '{' line without its '}' line?)");
    }
    if (tally.capped > 0) {
        progress_.Hide();
        ReportError(Shown(path) + ": warning: " + std::to_string(tally.capped) +
                    (tally.capped == 1 ? " line is" : " lines are") + " held at the 1024-space indent cap");
    }
}

void Reporter::operator()(size_t task, const Outcome& outcome) {
    std::lock_guard lock(mutex_);
    const auto named = names_.find(task);
    // Each task reports once, so its name is moved out and erased; a task never named reports with
    // an empty path.
    const std::string path = named == names_.end() ? std::string() : std::move(named->second);
    if (named != names_.end()) names_.erase(named);
    // An alias is another name of a file already reported, so its tally warnings are not repeated.
    if (outcome.tally && !outcome.alias) Warn(path, *outcome.tally);
    const bool verbose = options_.verbosity == Verbosity::Verbose;
    switch (outcome.result) {
    case Result::Failed:
        progress_.Hide();
        ReportError(Shown(path) + ": " + outcome.reason);
        failed_ = true;
        ++failures_;
        break;
    case Result::Diffed:
        differs_ = true;
        ++differing_;
        if (verbose) ReportError(Shown(path) + ": would be re-indented (diff written)");
        break;
    case Result::Differs:
        progress_.Hide();
        differs_ = true;
        ++differing_;
        List(path, outcome);
        if (verbose) ReportError(Shown(path) + ": would be re-indented");
        break;
    case Result::Rewritten:
        rewritten_ += !outcome.alias; // one file, one backup, whatever its names
        if (verbose) ReportError(Shown(path) + ": re-indented" + (outcome.backup.empty() ? "" : ", backup " + outcome.backup));
        break;
    case Result::Unchanged:
        if (verbose) ReportError(Shown(path) + ": formatted already");
        break;
    case Result::Done:
        if (verbose) ReportError(Shown(path) + ": formatted to standard output");
        break;
    }
    // Every outcome counts toward done_, failures included, and that count drives both the
    // progress line and the summary.
    progress_.Step(++done_);
}

void Reporter::OutputFailed(int error) {
    std::lock_guard lock(mutex_);
    Fail(error);
}

void Reporter::Fail(int error) {
    progress_.Hide();
    ReportError("write error: " + sys::ErrorText(error));
    failed_ = true;
}

void Reporter::Finish() {
    std::lock_guard lock(mutex_);
    progress_.Hide();
    // The JSON array is closed even in quiet runs; with no unformatted files the output is "[]\n".
    if (options_.mode == Mode::Check && options_.listing == ReportFormat::Json) Out(jsonOpen_ ? "\n]\n" : "[]\n");
    if (options_.verbosity == Verbosity::Quiet || options_.mode == Mode::Print) return;
    std::string line;
    if (options_.mode == Mode::InPlace) {
        line = Files(rewritten_) + " re-indented";
        // Three rewritten files with backups give "3 files re-indented, 3 backups in backup/".
        if (rewritten_ && options_.backup) line += ", " + std::to_string(rewritten_) + (rewritten_ == 1 ? " backup in " : " backups in ") + options_.backupDir + "/";
    } else {
        // Two unformatted files out of ten give "2 of 10 files would be re-indented".
        line = std::to_string(differing_) + " of " + Files(done_) + " would be re-indented";
    }
    // One failure appends "; 1 file failed" to the line.
    if (failures_) line += "; " + Files(failures_) + " failed";
    ReportError(line);
}
