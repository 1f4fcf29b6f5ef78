// pane_bench [MB ...] [--runs N] [--qt-up-to MB]: opening a generated C source of
// each size (default 10 and 100 MB) through the window's own code path, and
// select-all plus copy on 50 MB, each case in a fresh process; prints the median
// time, the peak memory (the process's maximum resident set, as /usr/bin/time -v
// gives it), and that peak less the empty window's over the pane text's size.
//
// pane_bench --keys [MB ...] [--runs N]: one typed key and one Ctrl+End, with
// the caret at the start and at the end of the shown document (default 50 and
// 100 MB); a key's cost must not grow with the caret's position.
//
// Cases: "engine"   FormatSourceBuffer alone: the formatting's share of "open"
//        "open"     FormatSourceFile(path) into the shown window, then its first paint
//        "qt-open"  the same text into a QPlainTextEdit put in the pane's place
//        "copy"     Ctrl+A, Ctrl+C in the pane (50 MB), then its paint
//        "qt-copy"  the same on the QPlainTextEdit
//        "key-start", "key-end", "ctrl-end-start", "ctrl-end-end": the text shown
//                   and painted, the caret put at the start or the end, then one
//                   "x" typed or one Ctrl+End, and the paint after it
// QPlainTextEdit is only here, to show what the pane replaced; "--qt-up-to" bounds
// the sizes it runs at (it needs minutes for 100 MB).
//
// pane_bench --case KIND FILE runs one case (prints "seconds peakMB emptyMB textMB"),
// started as the window starts: restarted once onto huge pages where that helps
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 measures without);
// pane_bench --make MB FILE writes the sample source.
// Offscreen by default; under Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb pane_bench.
#include "FormatBuffer.h"
#include "FormatSourceFile.h"
#include "HugePages.h"
#include "MemoryLimit.h"
#include "PaneCodec.h"
#include "SampleSource.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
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

double PeakMb() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void Paint(QWidget* pane) {
    pane->repaint();
    QCoreApplication::processEvents();
}

// A key as the user presses it in the focused pane.
void Press(QWidget* pane, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(pane, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(pane, &release);
}

// A typed character, through the widget's whole event path as the user's key.
void Type(QWidget* pane, char c) {
    const QString text(QChar::fromLatin1(c));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, text);
    QApplication::sendEvent(pane, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, text);
    QApplication::sendEvent(pane, &release);
}

// One case in this process.
int RunCase(const std::string& kind, const std::string& path) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "qt.qpa.fonts.warning=false", 0);
    Application->Initialize();
    Application->CreateForm(Form1);
    QWidget* pane = Form1->Memo1;
    QPlainTextEdit* qt = nullptr;
    if (kind.rfind("qt-", 0) == 0) {
        qt = new QPlainTextEdit(Form1);
        qt->setGeometry(Form1->Memo1->geometry());
        qt->setFont(Form1->Memo1->font());
        qt->setLineWrapMode(QPlainTextEdit::NoWrap);
        Form1->Memo1->hide();
        pane = qt;
    }
    Form1->show();
    pane->setFocus();
    QCoreApplication::processEvents();
    const double empty = PeakMb();
    const bool keys = kind.rfind("key-", 0) == 0 || kind.rfind("ctrl-end-", 0) == 0;
    const bool copy = kind == "copy" || kind == "qt-copy" || keys;
    double textBytes = 0;
    if (copy) {
        AnsiString text = FormatSourceBuffer(path, {4, 4}, TextSizeLimit());
        textBytes = double(text.size());
        if (qt) {
            const QString decoded = DecodePane(text);
            AnsiString().swap(text);
            qt->setPlainText(decoded);
        } else {
            Form1->Memo1->Text = text;
        }
        Paint(pane);
        if (keys && kind.size() >= 4 && kind.compare(kind.size() - 4, 4, "-end") == 0) {
            Press(pane, Qt::Key_End); // the caret to the end, as the user puts it there
            Paint(pane);
        }
    }

    const auto start = std::chrono::steady_clock::now();
    if (kind == "engine") {
        textBytes = double(FormatSourceBuffer(path, {4, 4}, TextSizeLimit()).size());
    } else if (kind == "open") {
        FormatSourceFile(path);
        Paint(pane);
    } else if (kind == "qt-open") {
        QString decoded;
        {
            const AnsiString text = FormatSourceBuffer(path, {4, 4}, TextSizeLimit());
            textBytes = double(text.size());
            decoded = DecodePane(text);
        }
        qt->setPlainText(decoded);
        Paint(pane);
    } else if (kind.rfind("key-", 0) == 0) {
        // PANE_BENCH_KEYS=N types N keys, for a profiler to see them.
        const char* repeat = std::getenv("PANE_BENCH_KEYS");
        for (int i = 0, n = repeat ? std::max(1, std::atoi(repeat)) : 1; i < n; ++i) {
            Type(pane, 'x');
            Paint(pane);
        }
    } else if (kind.rfind("ctrl-end-", 0) == 0) {
        Press(pane, Qt::Key_End);
        Paint(pane);
    } else if (copy) {
        Press(pane, Qt::Key_A);
        Press(pane, Qt::Key_C);
        Paint(pane);
    } else {
        std::fprintf(stderr, "unknown case %s\n", kind.c_str());
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (kind == "open" || kind == "copy") textBytes = double(Form1->Memo1->Document().size());
    if (kind == "copy" && !QGuiApplication::clipboard()->mimeData()->hasText()) return 3; // nothing was copied
    std::printf("%.3f %.1f %.1f %.1f\n", seconds, PeakMb(), empty, textBytes / (1024 * 1024));
    std::fflush(stdout);
    std::_Exit(0); // the measurement is taken; skip the teardown
}

struct Result {
    double seconds = 0, peak = 0, empty = 0, text = 0;
};

Result Spawn(const char* self, const std::string& kind, const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        execl(self, self, "--case", kind.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[256] = {};
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Result r;
    if (n <= 0 || std::sscanf(buffer, "%lf %lf %lf %lf", &r.seconds, &r.peak, &r.empty, &r.text) != 4) {
        std::fprintf(stderr, "case %s failed\n", kind.c_str());
        std::exit(1);
    }
    return r;
}

// Writes the sample; returns its line count. The text is not kept: a child's
// peak memory counts what its parent held when it was forked.
size_t MakeSample(double mb, const std::string& path) {
    const std::string source = SampleSource(size_t(mb * 1024 * 1024));
    std::ofstream(path, std::ios::binary) << source;
    return size_t(std::count(source.begin(), source.end(), '\n'));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) {
        StartOnHugePages(argv); // as the window starts
        return RunCase(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        MakeSample(std::atof(argv[2]), argv[3]);
        return 0;
    }
    std::vector<double> sizes;
    bool keyCases = false;
    int runs = 3;
    double qtUpTo = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keys") == 0) keyCases = true;
        else if (std::strcmp(argv[i], "--qt-up-to") == 0 && i + 1 < argc) qtUpTo = std::atof(argv[++i]);
        else sizes.push_back(std::atof(argv[i]));
    }
    if (sizes.empty()) sizes = keyCases ? std::vector<double> {50, 100} : std::vector<double> {10, 100};

    char dir[] = "/tmp/pane-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform: %s, median of %d runs\n", platform ? platform : "offscreen", runs);
    std::printf("%-8s %-8s %9s %9s %9s %9s %12s\n", "source", "case", "lines", "seconds", "text MB", "peak MB",
                "added / text");
    auto measure = [&](double mb, const char* kind) {
        const std::string path = std::string(dir) + "/large.c";
        const size_t lines = MakeSample(mb, path);
        std::vector<Result> results;
        for (int i = 0; i < runs; ++i) results.push_back(Spawn(argv[0], kind, path));
        std::sort(results.begin(), results.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
        const Result& m = results[results.size() / 2];
        std::printf("%5.0f MB %-8s %9zu %9.3f %9.1f %9.1f %12.2f\n", mb, kind,
                    lines, m.seconds, m.text, m.peak,
                    m.text > 0 ? (m.peak - m.empty) / m.text : 0.0);
        std::fflush(stdout);
        std::remove(path.c_str());
    };
    if (keyCases) {
        for (double mb : sizes)
            for (const char* kind : {"key-start", "key-end", "ctrl-end-start", "ctrl-end-end"}) measure(mb, kind);
        rmdir(dir);
        return 0;
    }
    for (double mb : sizes) {
        measure(mb, "engine");
        measure(mb, "open");
        if (mb <= qtUpTo) measure(mb, "qt-open");
    }
    measure(50, "copy");
    if (50 <= qtUpTo) measure(50, "qt-copy");
    rmdir(dir);
    return 0;
}
