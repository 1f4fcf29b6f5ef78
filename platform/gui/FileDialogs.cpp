#include "FileDialogs.h"

#include "Application.h"
#include "PaneCodec.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include "sys/FileSystem.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace {

QPointer<QFileDialog>& Current() {
    static QPointer<QFileDialog> current;
    return current;
}

// "*.cpp|*.cpp|*.*|*.*" -> "*.cpp", "*.* (*)": each entry shown by its
// description. "*.*" means every file, as it does where the filter comes from.
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace("*.*", "*");
        filters << (parts[i] == pattern ? pattern : parts[i] + " (" + pattern + ")");
    }
    return filters;
}

bool Exists(const std::string& path) {
    sys::FileInfo info;
    return sys::Info(path, info, false);
}

// The entries of a folder whose names Qt reads as this text: Qt 6 reads every
// file name as UTF-8, so a name in another code page comes as U+FFFD marks.
std::vector<std::string> EntriesReadAs(const std::string& folder, const QString& text) {
    std::vector<std::string> found;
    sys::ListFolder(folder, [&](const sys::FolderEntry& entry) {
        const std::string name(entry.name);
        if (QFile::decodeName(name.c_str()) == text) found.push_back(name);
    });
    return found;
}

// A path from the dialog in the file system's bytes, component by component: the
// system code page's bytes of the name where they name an entry (what the user
// typed), else the UTF-8 bytes Qt meant, else the one entry Qt shows under that
// text (a name that does not decode as UTF-8); a new name in the code page.
AnsiString PathBytes(const QString& path) {
    std::string out;
    for (const QString& component : path.split('/', Qt::SkipEmptyParts)) {
        const std::string folder = out.empty() ? "/" : out;
        const std::string inCodePage = EncodePane(component);
        const std::string asQtMeant = QFile::encodeName(component).toStdString();
        std::string name = inCodePage;
        if (!Exists(folder + "/" + inCodePage)) {
            if (Exists(folder + "/" + asQtMeant)) {
                name = asQtMeant;
            } else if (component.contains(QChar(QChar::ReplacementCharacter))) {
                const std::vector<std::string> entries = EntriesReadAs(folder, component);
                if (entries.size() == 1) name = entries[0];
            }
        }
        out += "/" + name;
    }
    return out.empty() ? "/" : out;
}

} // namespace

TFileDialog::TFileDialog(QWidget* parent, bool forSaving) : QWidget(parent), forSaving_(forSaving) {
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
}

QWidget* TFileDialog::Showing() { return Current(); }

bool TFileDialog::Execute() {
    QFileDialog dialog(window());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(forSaving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // the file need not exist
    const QStringList filters = NameFilters(filter_);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setDirectory(QDir::currentPath());
    // Names are shown in the system code page, as the label shows them.
    if (!fileName_.empty()) dialog.selectFile(DecodePane(fileName_));

    Current() = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    Current() = nullptr;
    if (!confirmed) return false;

    Confirm(PathBytes(dialog.selectedFiles().constFirst()));
    return true;
}

void TFileDialog::Confirm(const AnsiString& name) {
    // In bytes throughout: a name need not decode in the locale.
    namespace fs = std::filesystem;
    const fs::path given(name);
    const fs::path full = given.is_absolute() ? given : (fs::current_path() / given).lexically_normal();
    fileName_ = full.string();
    // Confirming a file makes its folder the current directory; the backup folder
    // is found relative to it.
    std::error_code ignored;
    fs::current_path(full.parent_path(), ignored);
}

void ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, Application->Title(), text, QMessageBox::Ok);
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        box.move(desktop.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    box.exec();
}
