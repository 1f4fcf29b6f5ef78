#include "Backup.h"

#include "FileOps.h"
#include "Stamp.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// Far more copies than one second can see; a bound so a full folder cannot spin forever.
constexpr int kMaxSerial = 10000;
// A longer "extension" is just part of the name.
constexpr size_t kMaxExtension = 32;

uint32_t Fnv1a(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    return hash;
}
} // namespace

std::string ShortenName(std::string_view name, size_t limit, bool keepExtension) {
    if (name.size() <= limit) return std::string(name);
    std::string_view extension;
    if (keepExtension) {
        const size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= kMaxExtension) extension = name.substr(dot);
    }
    char hash[16];
    std::snprintf(hash, sizeof hash, "~%08x", static_cast<unsigned>(Fnv1a(name)));
    const size_t tail = std::strlen(hash) + extension.size();
    size_t keep = limit > tail ? limit - tail : 0;
    // Back off to the start of a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return std::string(name.substr(0, keep)) + hash + std::string(extension);
}

AnsiString BackupName(const TDateTime& when, std::string_view fileName, int serial) {
    AnsiString name = TimeStampText(when);
    if (serial > 1) name += "-" + IntToStr(serial);
    const size_t room = kMaxNameBytes > name.size() ? kMaxNameBytes - name.size() : 0;
    name += ShortenName(fileName, room, true);
    return name;
}

bool IsBackupName(std::string_view name) {
    // yyyy.mm.dd.hh.nn.ss
    constexpr std::string_view kShape = "dddd.dd.dd.dd.dd.dd";
    if (name.size() <= kShape.size()) return false;
    for (size_t i = 0; i < kShape.size(); ++i)
        if (kShape[i] == 'd' ? name[i] < '0' || name[i] > '9' : name[i] != kShape[i]) return false;
    return true; // whatever follows may be "-<n>" and a name, or a name alone ("-2.c")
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
