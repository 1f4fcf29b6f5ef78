/*
 * Builds one target's FormatSpec from the command line, letting the .editorconfig style of its
 * name set width and line end the command line left open.
 */
#include "FileSpec.h"

#include "Report.h"

FormatSpec FileSpecs::For(const Target& target) {
    FormatSpec spec = options_.format;
    if (!options_.editorconfig || (options_.widthGiven && options_.eolGiven)) return spec;
    const std::string& path = target.path;
    const std::string& name = path == "-" ? options_.assumeFilename : path;
    // Standard input without an assumeFilename has no name to look up, so it keeps the
    // command-line spec.
    if (name.empty()) return spec;
    const FileStyle style = editorConfig_.For(name, path != "-" && target.noEditorConfigHere);
    if (!style.error.empty()) throw FileError(style.error);
    if (style.width && !options_.widthGiven) spec.settings = {*style.width, *style.width};
    if (style.eol && !options_.eolGiven) spec.eol = *style.eol;
    if (style.tabs && !toldTabs_.exchange(true))
        ReportError(name + ": indent_style = tab (.editorconfig) is not supported: indenting with spaces");
    return spec;
}
