/*
 * Loads the file as a line list, trims each line, pads it with the spaces ComputeIndents gives it,
 * then puts the stamp lines on top and returns the joined text.
 */
#include "ReferenceFormat.h"


AnsiString ReferenceFormatFile(const AnsiString& path, IndentSettings settings, const Clock& clock) {
    THashedStringList lines;
    lines.LoadFromFile(path);

    for (int i = 0; i < lines.Count(); ++i) lines.Put(i, Trim(lines.Get(i)));

    const std::vector<int32_t> counts = ComputeIndents(lines, settings.IndentUnit, settings.BodyIndent);
    for (int i = 0; i < lines.Count(); ++i) {
        AnsiString indented(static_cast<size_t>(counts[static_cast<size_t>(i)]), ' ');
        indented += lines.Get(i);
        lines.Put(i, std::move(indented));
    }

    auto stamp = StampLines(clock());
    // Inserting at 0, 1, 2, 3 in turn keeps the stamp lines in their own order above the text.
    for (int i = 0; i < 4; ++i) lines.Insert(i, std::move(stamp[static_cast<size_t>(i)]));

    return lines.GetTextStr();
}
