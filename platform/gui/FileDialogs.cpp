#include "FileDialogs.h"

#include "Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <filesystem>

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
    if (!fileName_.empty()) dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(fileName_)));

    Current() = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    Current() = nullptr;
    if (!confirmed) return false;

    Confirm(QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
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
