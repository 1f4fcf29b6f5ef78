/*
 * Compares the file behind standard output, looked up once per run, with the input's file, and
 * reports a match only while that input still has bytes to read.
 */
#include "InputIsOutput.h"

#include "sys/FileSystem.h"

bool InputIsOutput(const std::string& path) {
    static const sys::FileInfo out = [] {
        sys::FileInfo info;
        if (!sys::File::Standard(1).Info(info)) info.type = sys::FileType::Other;
        return info;
    }();
    if (!out.IsRegular()) return false;
    sys::FileInfo in;
    uint64_t position = 0;
    if (path == "-") {
        const sys::File input = sys::File::Standard(0);
        if (!input.Info(in)) return false;
        position = input.Position();
    } else if (!sys::Info(path, in)) {
        return false;
    }
    return in.IsRegular() && in.id == out.id && position < in.size;
}
