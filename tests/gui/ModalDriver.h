#pragma once
// Answers the modal boxes and file dialogs a handler opens, the way a user would:
// every message box is read and its OK pressed; each file dialog gets the next
// scripted answer (a name typed into its name field and Return, or Cancel).
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include "FileChooser.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QtTest/QTest>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SeenBox {
    std::string title, text;
    QMessageBox::Icon icon;
    int buttons;
    QPoint centre;
};

struct SeenDialog {
    bool forSaving;
    std::string nameField;  // what the name field held when the dialog came up
    std::string directory;  // the folder it showed, in the file system's bytes
    QStringList listed;     // its entries as shown
    QStringList filters;
    std::string selectedFilter;
    std::string title;
};

class ModalDriver {
public:
    ModalDriver() {
        timer_.setInterval(15);
        QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { Step(); });
        timer_.start();
    }

    // The next file dialog gets this name typed in; std::nullopt cancels it.
    void Answer(std::optional<std::string> name) { answers_.push_back(std::move(name)); }
    // The next question (a box with 是 and 否) gets this answer; unscripted ones get 否.
    void Confirm(bool yes) { confirms_.push_back(yes); }
    // Runs inside the next message box before its OK is pressed.
    void WhileBoxShown(std::function<void()> action) { boxActions_.push_back(std::move(action)); }

    std::vector<SeenBox> boxes;
    std::vector<SeenDialog> dialogs;
    int unexpectedDialogs = 0;

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : boxes) texts.push_back(b.text);
        return texts;
    }

private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("driverHandled").toBool()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!box->isVisible()) return;
            box->setProperty("driverHandled", true);
            boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                             int(box->buttons().size()), box->frameGeometry().center()});
            if (!boxActions_.empty()) {
                auto action = std::move(boxActions_.front());
                boxActions_.pop_front();
                action();
            }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else if (box->button(QMessageBox::Yes)) {
                const bool yes = !confirms_.empty() && confirms_.front();
                if (!confirms_.empty()) confirms_.pop_front();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                box->reject();
            }
        } else if (auto* dialog = dynamic_cast<FileChooser*>(modal)) {
            if (!dialog->isVisible()) return;
            QLineEdit* nameEdit = dialog->NameField();
            if (!dialog->property("driverSeen").toBool()) {
                // A new dialog: note what it shows, then let it settle.
                dialog->setProperty("driverSeen", true);
                seen_.start();
                typed_.reset();
                dialogs.push_back({dialog->ForSaving(), nameEdit->text().toStdString(), dialog->Folder(),
                                   dialog->Listed(), dialog->FilterNames(), dialog->SelectedFilter().toStdString(),
                                   dialog->windowTitle().toStdString()});
                if (answers_.empty()) {
                    ++unexpectedDialogs;
                    Finish(dialog);
                    dialog->reject();
                    return;
                }
                answer_ = std::move(answers_.front());
                answers_.pop_front();
                if (!answer_) {
                    Finish(dialog);
                    dialog->reject();
                }
                return;
            }
            if (seen_.elapsed() < 300) return;
            const QString wanted = QString::fromStdString(*answer_);
            if (!typed_ || nameEdit->text() != wanted) {
                nameEdit->setText(wanted); // (again, if the dialog rewrote it)
                typed_.emplace();
                typed_->start();
                return;
            }
            if (typed_->elapsed() < 100) return;
            Finish(dialog);
            QTest::keyClick(nameEdit, Qt::Key_Return);
        }
    }

    static void Finish(QDialog* dialog) { dialog->setProperty("driverHandled", true); }

    QObject context_;
    QElapsedTimer seen_;
    std::optional<QElapsedTimer> typed_;
    std::optional<std::string> answer_;
    QTimer timer_;
    std::deque<std::optional<std::string>> answers_;
    std::deque<std::function<void()>> boxActions_;
    std::deque<bool> confirms_;
};
