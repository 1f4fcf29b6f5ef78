/*
 * Maps a replaced file's new identity to its earlier one behind a mutex; Original looks up one
 * step only and returns unknown identities unchanged.
 */
#include "ReplacedFiles.h"

#include <map>
#include <mutex>

namespace ReplacedFiles {

namespace {
std::mutex mutex;
std::map<sys::FileId, sys::FileId> originals;
} // namespace

void Record(sys::FileId after, sys::FileId before) {
    std::lock_guard lock(mutex);
    originals[after] = before;
}

sys::FileId Original(sys::FileId id) {
    std::lock_guard lock(mutex);
    const auto it = originals.find(id);
    return it == originals.end() ? id : it->second;
}

} // namespace ReplacedFiles
