#pragma once
// The window of the open and save dialogs. A folder is listed from the file
// system's own bytes and each name shown in the system code page (as the label
// shows a path), so a name in any code page is listed, shown as the label would
// show it, and chosen as the bytes it has. Qt's own file dialog reads every name
// as UTF-8 and leaves out the names that are not.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class FileChooser : public QDialog {
public:
    struct Filter {
        QString description;
        QString patterns; // "*.c" or "*.c;*.h"; "*.*" is every file
    };

    // Starts in `folder`, or in the folder of `start` (a full path) with its name in
    // the name field. Both in the file system's bytes.
    FileChooser(QWidget* parent, bool forSaving, std::vector<Filter> filters, const std::string& folder,
                const std::string& start);

    // The full path confirmed, in the file system's bytes; set once accepted.
    const std::string& Chosen() const { return chosen_; }

    bool ForSaving() const { return forSaving_; }
    const std::string& Folder() const { return folder_; }
    QLineEdit* NameField() const { return name_; }
    QStringList FilterNames() const;
    QString SelectedFilter() const;
    // The entries listed, as shown: folders first, each with a '/' after it.
    QStringList Listed() const;

private:
    void Enter(const std::string& folder);
    void Relist();
    void Picked(QListWidgetItem* item);
    void Activated(QListWidgetItem* item);
    // What Return or the open/save button does with the name field.
    void Confirm();
    // The file name passes the filter chosen.
    bool Filtered(const QString& name) const;

    bool forSaving_;
    std::vector<Filter> filters_;
    std::string folder_, chosen_;
    QLabel* where_;
    QListWidget* list_;
    QLineEdit* name_;
    QComboBox* types_ = nullptr;
    QPushButton* accept_;
};

// Whether a name matches one of the patterns ("*.c;*.h"): '*' any run, '?' any one
// character, letters in either case (as the dialogs of the system the filter
// lists come from match them); "*.*" matches every name.
bool NameMatches(const QString& patterns, const QString& name);
