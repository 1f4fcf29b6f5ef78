#include "FileDialogs.h"

#include "Application.h"
#include "FileChooser.h"
#include "sys/FileSystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace {

QPointer<FileChooser>& Current() {
    static QPointer<FileChooser> current;
    return current;
}

// "*.cpp|*.cpp|*.*|*.*": description, pattern, ...
std::vector<FileChooser::Filter> Filters(const QString& filter) {
    const QStringList parts = filter.split('|');
    std::vector<FileChooser::Filter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

} // namespace

TFileDialog::TFileDialog(QWidget* parent, bool forSaving) : QWidget(parent), forSaving_(forSaving) {
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
}

QWidget* TFileDialog::Showing() { return Current(); }

bool TFileDialog::Execute() {
    // The name field starts with the last name confirmed, in its folder.
    FileChooser dialog(window(), forSaving_, Filters(filter_), sys::CurrentFolder(), fileName_);
    Current() = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    Current() = nullptr;
    if (!confirmed) return false;
    Confirm(dialog.Chosen());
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
