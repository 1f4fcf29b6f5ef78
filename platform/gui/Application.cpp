#include "Application.h"

#include "CodePage.h"
#include "sys/FileSystem.h"
#include "PaneCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TApplication& TheApplication() {
    static TApplication application;
    return application;
}

// The program's own font names, as the description gives them, to what is
// installed: a CJK font for "宋体", a sans-serif for "MS Sans Serif", and for
// "Courier" a fixed-pitch font whose Chinese characters are exactly two columns
// wide, so text aligned in the Chinese code page stays aligned on screen.
void SubstituteFonts() {
    QFont::insertSubstitutions(QString::fromUtf8("宋体"),
                               {"SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Droid Sans Fallback"});
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "DejaVu Sans", "WenQuanYi Zen Hei"});
    QFont::insertSubstitutions("Courier", {"WenQuanYi Zen Hei Mono", "Nimbus Mono PS", "DejaVu Sans Mono"});
}

// Qt's own texts (the file dialogs' and boxes' buttons) in Chinese under a
// Chinese locale, from Qt's translations (Debian: qt6-translations-l10n). The
// program's own texts are Chinese whatever the locale.
void LoadQtTranslation() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QString locale;
    for (const char* name : names)
        if (const char* value = std::getenv(name); value && *value) {
            locale = QString::fromLatin1(value);
            break;
        }
    if (!locale.startsWith("zh")) return;
    const QString code = locale.startsWith("zh_TW") || locale.startsWith("zh_HK") ? "zh_TW" : "zh_CN";
    static QTranslator translator;
    if (translator.load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

QString ProgramPath() {
    const std::optional<std::string> path = sys::LinkTarget("/proc/self/exe");
    return path ? QString::fromLocal8Bit(path->data(), static_cast<qsizetype>(path->size())) : QString("project");
}

} // namespace

TApplication* const Application = &TheApplication();

// ---- TForm ----

TForm::TForm(TApplication* Owner) {
    Owner->Register(this);
    setAcceptDrops(true);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // No window manager is guaranteed (Xvfb has none): the window itself answers
    // the system's close key. Keys no control took arrive here.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

TForm::~TForm() { Application->Unregister(this); }

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Application->MainForm() == this) Application->Terminate();
}

void TForm::showEvent(QShowEvent* event) {
    if (!placed_) PlaceOnFirstShow();
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // Queued, so that what it shows comes up over the window, not before it.
        QMetaObject::invokeMethod(this, [this] { CallEvent(OnShown, this); }, Qt::QueuedConnection);
    }
}

namespace {

// A file's name in bytes, or empty for what is no local file.
AnsiString LocalName(const QUrl& url) {
    return url.isLocalFile() ? QFile::encodeName(url.toLocalFile()).toStdString() : AnsiString();
}


// A drop that names no file at all (an empty list) is no drop of files.
bool NamesFiles(const QMimeData* data) { return data->hasUrls() && !data->urls().isEmpty(); }

} // namespace

void TForm::dragEnterEvent(QDragEnterEvent* event) {
    if (OnDropFiles && NamesFiles(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TForm::dragMoveEvent(QDragMoveEvent* event) {
    if (OnDropFiles && NamesFiles(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TForm::dropEvent(QDropEvent* event) {
    // Read once: from another program each read asks it again, and one that does
    // not answer in time gives an empty list, as if no file had been dropped.
    const QMimeData* data = event->mimeData();
    const QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    if (!OnDropFiles || urls.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    std::vector<AnsiString> files;
    for (const QUrl& url : urls) files.push_back(LocalName(url));
    // Once the drop is over: a box shown in the middle of it would hold the program
    // the files came from until the box is answered.
    QMetaObject::invokeMethod(
        this, [this, files] { CallEvent([&](TObject* sender) { OnDropFiles(sender, files); }, this); },
        Qt::QueuedConnection);
}

void TForm::PlaceOnFirstShow() {
    placed_ = true;
    // The description's size is the outer one, frame included, where the frame is known.
    const QSize outer = size();
    const QSize frame = frameGeometry().size() - size();
    if (frame != QSize(0, 0)) resize(outer - frame);
    if (!desktopCenter_) return;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desktop = screen->geometry();
    move(desktop.x() + (desktop.width() - outer.width()) / 2, desktop.y() + (desktop.height() - outer.height()) / 2);
}

// ---- TApplication ----

TApplication::TApplication() = default;

TApplication::~TApplication() {
    // Normally Run has torn everything down. Widgets left over cannot outlive Qt.
    if (QCoreApplication::instance()) {
        while (!forms_.empty()) delete forms_.back().form;
    }
    if (ownQt_) ownQt_.reset();
}

void TApplication::EnsureQt() {
    if (QCoreApplication::instance()) return;
    // Qt gets only the program's name: the arguments are files, never Qt options.
    static int argc = 1;
    static QByteArray name = QFile::encodeName(ProgramPath());
    static char* argv[] = {name.data(), nullptr};
    ownQt_ = std::make_unique<QApplication>(argc, argv);
    LoadQtTranslation();
    SubstituteFonts();
    QIcon icon(":/MAINICON");
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

void TApplication::Initialize() { EnsureQt(); }

namespace {

bool IsOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

} // namespace

void TApplication::Initialize(int argc, char** argv) {
    arguments_.clear();
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
            continue;
        }
        if (options && IsOption(argv[i])) continue; // CommandLine has refused it already
        arguments_.push_back(argv[i]);
    }
    EnsureQt();
}

std::optional<int> CommandLine(int argc, char** argv) {
    const char* program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "quolmar";
    if (const char* slash = std::strrchr(program, '/')) program = slash + 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) break;
        if (!IsOption(a)) continue;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::printf("Usage: %s [--] [FILE]\n"
                        "Re-indents a C or C++ source file in a window; FILE opens at start.\n\n"
                        "  -h, --help     show this help and exit\n"
                        "  -V, --version  show the version and exit\n"
                        "  --             what follows is a file name, even when it begins with -\n",
                        program);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0) {
            std::printf("quolmar %s\n", QUOLMAR_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help' for more information.\n", program, a, program);
        return 2;
    }
    return std::nullopt;
}

int ParamCount() { return static_cast<int>(Application->Arguments().size()); }

AnsiString ParamStr(int index) {
    const auto& arguments = Application->Arguments();
    return index >= 1 && index <= ParamCount() ? arguments[size_t(index - 1)] : AnsiString();
}

void TApplication::Run() {
    EnsureQt();
    if (mainForm_) {
        mainForm_->show();
        mainForm_->activateWindow();
        QApplication::exec();
    }
    // The loop has ended: the forms go with the application.
    while (!forms_.empty()) delete forms_.back().form;
    ownQt_.reset();
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::Register(TForm* form) { forms_.push_back({form, {}}); }

void TApplication::Unregister(TForm* form) {
    auto it = std::find_if(forms_.begin(), forms_.end(), [form](const Owned& o) { return o.form == form; });
    if (it == forms_.end()) return;
    if (it->forget) it->forget();
    forms_.erase(it);
}

QString TApplication::TitleOf(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString TApplication::Title() const { return TitleOf(ProgramPath()); }

void TApplication::MessageBox(const QString& text, const QString& caption) {
    EnsureQt();
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TApplication::ShowOutOfMemory() {
    EnsureQt();
    QMessageBox box(QMessageBox::Critical, Title(), QString::fromUtf8("内存不足，这项操作没有完成。"), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool TApplication::Confirm(const QString& text, const QString& caption) {
    EnsureQt();
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("是"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("否"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TApplication::ShowException(const Exception* E) {
    EnsureQt();
    AnsiString message = E ? E->Message() : AnsiString();
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    QMessageBox box(QMessageBox::Critical, Title(), DecodePane(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

// ---- the one guard around every event handler ----

void CallEvent(const TNotifyEvent& handler, TObject* sender) noexcept {
    if (!handler) return;
    try {
        try {
            handler(sender);
        } catch (const Exception& e) {
            Application->ShowException(&e);
        } catch (const std::bad_alloc&) {
            Application->ShowOutOfMemory();
        } catch (const std::exception& e) {
            const Exception shown(e.what());
            Application->ShowException(&shown);
        } catch (...) {
            const Exception shown("");
            Application->ShowException(&shown);
        }
    } catch (...) {
        // Not even the box could be shown (no memory left): the loop goes on.
    }
}
