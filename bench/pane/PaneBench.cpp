// pane_bench [MB]: FormatSourceFile of a generated C source of MB megabytes
// (default 10) into the editor pane, beside setting the same text alone, each in
// a fresh process; prints time, the ratio and peak memory.
//
// Cases: "qt"     QPlainTextEdit::setPlainText of the decoded text (Qt's floor)
//        "set"    Memo1->Text = the formatted bytes (decode + set: showing the text)
//        "format" FormatSourceFile(path): read, format, decode, set
// Each also "+shown": the window is shown and laid out after the text is set.
// pane_bench [MB] --parts: the engine alone and the decoding alone.
#include "FormatFile.h"
#include "SampleSource.h"
#include "FormatSourceFile.h"
#include "PaneCodec.h"
#include "Unit1.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double MaxRssMb() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double CurrentRssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One case in this process: prints "seconds baselineMB peakMB".
int RunCase(const std::string& name, const std::string& path) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "qt.qpa.fonts.warning=false", 0);
    Application->Initialize();
    Application->CreateForm(Form1);
    const bool shown = name.size() > 6 && name.substr(name.size() - 6) == "+shown";
    const std::string kind = shown ? name.substr(0, name.size() - 6) : name;
    if (shown) {
        Form1->show();
        QCoreApplication::processEvents();
    }
    std::string bytes;
    QString decoded;
    if (kind != "format") bytes = FormatSourceText(path, {4, 4});
    if (kind == "qt") {
        decoded = DecodePane(bytes);
        bytes.clear();
        bytes.shrink_to_fit();
    }
    const double baseline = CurrentRssMb();
    const auto start = std::chrono::steady_clock::now();
    if (kind == "engine") bytes = FormatSourceText(path, {4, 4});
    else if (kind == "decode") decoded = DecodePane(bytes);
    else if (kind == "qt") Form1->Memo1->setPlainText(decoded);
    else if (kind == "set") Form1->Memo1->Text = bytes;
    else FormatSourceFile(path);
    if (shown) {
        Form1->Memo1->repaint();
        QCoreApplication::processEvents();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %.1f %.1f\n", seconds, baseline, MaxRssMb());
    std::fflush(stdout);
    std::_Exit(0); // the measurement is taken; skip the teardown
}

struct Result {
    double seconds = 0, baseline = 0, peak = 0;
};

Result Spawn(const char* self, const std::string& name, const std::string& path);

} // namespace

namespace {

Result Spawn(const char* self, const std::string& name, const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        execl(self, self, "--case", name.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[256] = {};
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Result r;
    if (n <= 0 || std::sscanf(buffer, "%lf %lf %lf", &r.seconds, &r.baseline, &r.peak) != 3) {
        std::fprintf(stderr, "case %s failed\n", name.c_str());
        std::exit(1);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) return RunCase(argv[2], argv[3]);


    // "--parts": where the time of "format" goes (the engine alone, the decoding alone).
    const bool parts = argc > 1 && std::strcmp(argv[argc - 1], "--parts") == 0;
    const double mb = argc > 1 && argv[1][0] != '-' ? std::atof(argv[1]) : 10.0;
    char dir[] = "/tmp/pane-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string path = std::string(dir) + "/large.c";
    const std::string source = SampleSource(size_t(mb * 1024 * 1024));
    std::ofstream(path, std::ios::binary) << source;
    std::printf("source: %.1f MB, %zu lines\n", double(source.size()) / (1024 * 1024),
                size_t(std::count(source.begin(), source.end(), '\n')));

    const int runs = 3;
    if (parts) {
        for (const char* name : {"engine", "decode"}) {
            const Result r = Spawn(argv[0], name, path);
            std::printf("%-8s %.3f s\n", name, r.seconds);
        }
        std::remove(path.c_str());
        rmdir(dir);
        return 0;
    }
    std::vector<std::string> names = {"qt", "set", "format", "qt+shown", "set+shown", "format+shown"};
    std::vector<Result> median;
    std::printf("%-14s %9s %12s %9s %10s\n", "case", "seconds", "baseline MB", "peak MB", "added MB");
    for (const std::string& name : names) {
        std::vector<Result> results;
        for (int i = 0; i < runs; ++i) results.push_back(Spawn(argv[0], name, path));
        std::sort(results.begin(), results.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
        const Result& m = results[runs / 2];
        median.push_back(m);
        std::printf("%-14s %9.3f %12.1f %9.1f %10.1f\n", name.c_str(), m.seconds, m.baseline, m.peak, m.peak - m.baseline);
    }
    std::printf("format / set:             %.2f (hidden)  %.2f (shown)\n", median[2].seconds / median[1].seconds,
                median[5].seconds / median[4].seconds);
    std::printf("format / Qt's setPlainText: %.2f (hidden)  %.2f (shown)\n", median[2].seconds / median[0].seconds,
                median[5].seconds / median[3].seconds);
    std::remove(path.c_str());
    rmdir(dir);
    return 0;
}
