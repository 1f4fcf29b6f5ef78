#include "Backup.h"

#include "FileOps.h"
#include "Stamp.h"

#include <cerrno>

namespace {
// Far more copies than one second can see; a bound so a full folder cannot spin forever.
constexpr int kMaxSerial = 10000;
}

AnsiString BackupName(const TDateTime& when, std::string_view fileName, int serial) {
    AnsiString name = TimeStampText(when);
    if (serial > 1) name += "-" + IntToStr(serial);
    name += fileName;
    return name;
}

std::optional<AnsiString> MakeBackup(const AnsiString& source, const AnsiString& folder, const TDateTime& when) {
    const AnsiString fileName = ExtractFileName(source);
    for (int serial = 1; serial <= kMaxSerial; ++serial) {
        AnsiString path = folder + "/" + BackupName(when, fileName, serial);
        if (CopyFileA(source, path, true)) return path;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}
