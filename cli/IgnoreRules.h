#pragma once
// Patterns in the syntax of .gitignore, for --exclude and .quolmarignore files:
// "#" comments, "!" to take a name back, a trailing "/" for folders only, a "/"
// elsewhere to anchor the pattern at its base folder (otherwise it matches a name
// at any depth), "*", "?", "[...]" within one name and "**" across folders.
#include <string>
#include <string_view>
#include <vector>

class IgnoreRules {
public:
    // One pattern; blank lines and comments add nothing.
    void Add(std::string_view pattern);
    // Every line of a .quolmarignore file.
    void AddLines(std::string_view text);
    bool Empty() const { return patterns_.empty(); }

    enum class Verdict { None, Ignored, Kept };
    // What the last pattern that matches says of `path` (relative to the rules'
    // base folder, "/" between names, no leading "./").
    Verdict Match(std::string_view path, bool isFolder) const;

private:
    struct Pattern {
        std::string glob;
        bool negated = false;
        bool folderOnly = false;
        bool anchored = false; // matched against the whole path, not only the last name
    };
    std::vector<Pattern> patterns_;
};

// Whether a glob of the syntax above matches a whole path.
bool GlobMatches(std::string_view glob, std::string_view path);
