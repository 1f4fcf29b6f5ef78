#include "HugePages.h"

#include "sys/Process.h"

#include <QCoreApplication>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kHugeTlb = "glibc.malloc.hugetlb";
// What GLIBC_TUNABLES held before the restart: "-" when unset, "=" and the value.
const char* const kSaved = "QUOLMAR_SAVED_TUNABLES";

// The word in brackets: the setting in force.
std::string_view Chosen(std::string_view setting) {
    const size_t open = setting.find('['), close = setting.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return setting.substr(open + 1, close - open - 1);
}

} // namespace

std::optional<std::string> HugePageTunables(const char* current, std::string_view kernelSetting) {
    if (Chosen(kernelSetting) != "madvise") return std::nullopt; // huge pages for all, or for none
    const std::string_view now = current ? current : "";
    if (now.find(kHugeTlb) != std::string_view::npos) return std::nullopt; // the user's own choice stands
    std::string tunables(now);
    if (!tunables.empty()) tunables += ':';
    tunables += kHugeTlb;
    tunables += "=1";
    return tunables;
}

bool RestoreAfterRestart() {
    if (!qEnvironmentVariableIsSet(kSaved)) return false;
    // The allocator has read the tunable at start; nobody else needs it.
    const QByteArray saved = qgetenv(kSaved);
    qunsetenv(kSaved);
    if (saved.startsWith('=')) qputenv("GLIBC_TUNABLES", saved.mid(1));
    else qunsetenv("GLIBC_TUNABLES");
    return true;
}

void StartOnHugePages(char** argv) {
    if (QCoreApplication::instance()) return; // too late: Qt's threads and connections would be lost
    if (RestoreAfterRestart()) return;
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string setting((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const bool wasSet = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
    const QByteArray before = qgetenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = HugePageTunables(wasSet ? before.constData() : nullptr, setting);
    if (!tunables || !argv || !argv[0]) return;
    qputenv(kSaved, wasSet ? "=" + before : QByteArray("-"));
    qputenv("GLIBC_TUNABLES", QByteArray::fromStdString(*tunables));
    // A fresh start of the same program in this process keeps its id, its parent
    // and its open files, which a launcher script or a child process would not.
    sys::RestartProgram(argv);
    RestoreAfterRestart(); // not restarted: go on as before
}
