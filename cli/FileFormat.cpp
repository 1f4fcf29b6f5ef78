/*
 * Gives one target the command-line format, overlaid with width and line end from its name's
 * .editorconfig style wherever the command line gave none; standard input is looked up under
 * assumeFilename.
 */
#include "FileFormat.h"

#include "Report.h"

FileFormat FileFormats::For(const Target& target) {
    FileFormat format = options_.format;
    if (!options_.editorconfig || (options_.widthGiven && options_.eolGiven)) return format;
    const std::string& path = target.path;
    const std::string& name = path == "-" ? options_.assumeFilename : path;
    if (name.empty()) return format;
    const FileStyle style = editorConfig_.For(name, path != "-" ? target.noEditorConfigHere : 0);
    if (!style.error.empty()) throw FileError(style.error);
    if (style.width && !options_.widthGiven) format.settings = {*style.width, *style.width};
    if (style.eol && !options_.eolGiven) format.eol = *style.eol;
    // The exchange lets only the first tab style found be reported.
    if (style.tabs && !toldTabs_.exchange(true))
        ReportError(name + ": indent_style = tab (.editorconfig) is not supported: indenting with spaces");
    return format;
}
