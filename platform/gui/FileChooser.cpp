/*
 * A modal dialog for picking a file to open or save. It keeps names as raw bytes and shows them
 * through the pane's code page. The constructor lays out Qt widgets, splits the start path into a
 * folder and a name, and enters the folder. Enter sets folder_ and calls Relist, which lists,
 * filters and sorts the entries and stores each item's bytes and folder flag in item data.
 * Activating a folder enters it; activating a file, or confirming a typed name that is not a
 * folder, sets chosen_ and accepts the dialog.
 */
#include "FileChooser.h"

#include "PaneCodec.h"
#include "sys/FileSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

namespace {

// Qt's own wording for its file dialog, so its translations (Chinese under a
// Chinese locale) apply here too.
QString QtText(const char* text) { return QCoreApplication::translate("QFileDialog", text); }

// "/a/./b/../c//d" -> "/a/c/d", in bytes; ".." above the root stays at the root.
std::string Normalised(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    // Looping while at <= size also takes the part after the last slash. Every kept part gets a
    // leading '/', so a relative path comes out absolute.
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            // A ".." with nothing left to drop is skipped, so "/.." gives "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    // With no parts left, for example from "" or "/./", the result is the root.
    return out.empty() ? "/" : out;
}

std::string Joined(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, and a trailing slash is not doubled: "/" and "a" give
    // "/a".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsFolder(const std::string& path) {
    sys::FileInfo info;
    // A path whose info cannot be read, such as a missing one, counts as not a folder.
    return sys::Info(path, info) && info.IsFolder();
}

// The bytes of what the user typed: the code page's, a leading "~" the home folder.
std::string TypedPath(const QString& text) {
    std::string bytes = EncodePane(text);
    // rfind at 0 is a starts-with test; "~user" is left as typed, and so is everything when HOME
    // is unset or empty.
    if (bytes == "~" || bytes.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME"); home && *home) bytes = home + bytes.substr(1);
    return bytes;
}

bool Matches(const QString& pattern, const QString& name) {
    // Iterative '*' matching: the last star's position and where it began to match.
    qsizetype p = 0, n = 0, star = -1, from = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            from = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++from;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Item data slots: the entry's raw name bytes and whether it is a folder.
constexpr int kBytesRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

} // namespace

bool NameMatches(const QString& patterns, const QString& name) {
    // Patterns are split on ';' with blanks skipped and each one trimmed, as in "*.c; *.h". "*.*"
    // is taken to match every name, even one without a dot, which Matches alone would refuse.
    for (const QString& pattern : patterns.split(';', Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed();
        if (p == "*.*" || Matches(p, name)) return true;
    }
    // A pattern string that is empty or only ';' matches nothing.
    return false;
}

FileChooser::FileChooser(QWidget* parent, bool forSaving, std::vector<Filter> filters, const std::string& folder,
                         const std::string& start)
    : QDialog(parent), forSaving_(forSaving), filters_(std::move(filters)) {
    setWindowTitle(QtText(forSaving ? "Save As" : "Open"));
    setSizeGripEnabled(true);
    resize(620, 420);

    where_ = new QLabel(this);
    where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* up = new QToolButton(this);
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(QtText("Parent Directory"));
    up->setAccessibleName(QtText("Parent Directory"));
    list_ = new QListWidget(this);
    list_->setObjectName("listView");
    list_->setAccessibleName(QtText("Look in:"));
    name_ = new QLineEdit(this);
    name_->setObjectName("fileNameEdit");
    auto* nameLabel = new QLabel(QtText("File &name:"), this);
    nameLabel->setBuddy(name_);
    auto* buttons = new QDialogButtonBox(this);
    accept_ = buttons->addButton(QtText(forSaving ? "&Save" : "&Open"), QDialogButtonBox::AcceptRole);
    accept_->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QtText("Look in:"), this));
    top->addWidget(where_, 1);
    top->addWidget(up);
    auto* grid = new QGridLayout(this);
    grid->addLayout(top, 0, 0, 1, 3);
    grid->addWidget(list_, 1, 0, 1, 3);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(name_, 2, 1);
    grid->addWidget(buttons, 2, 2, 2, 1, Qt::AlignTop);
    // The type box is made only when there are filters; Filtered and SelectedFilter take a null
    // types_ to mean every file is shown.
    if (!filters_.empty()) {
        types_ = new QComboBox(this);
        types_->setObjectName("fileTypeCombo");
        for (const Filter& f : filters_) types_->addItem(f.description);
        auto* typesLabel = new QLabel(QtText("Files of type:"), this);
        typesLabel->setBuddy(types_);
        grid->addWidget(typesLabel, 3, 0);
        grid->addWidget(types_, 3, 1);
        connect(types_, &QComboBox::currentIndexChanged, this, [this] { Relist(); });
    }

    // At the root, "/.." normalises back to "/", so Up stays there.
    connect(up, &QToolButton::clicked, this, [this] { Enter(Normalised(folder_ + "/..")); });
    connect(list_, &QListWidget::itemClicked, this, &FileChooser::Picked);
    // This signal also follows keyboard moves, and it can pass null, for instance while the list
    // is being cleared, which Picked allows for.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { Picked(item); });
    connect(list_, &QListWidget::itemActivated, this, &FileChooser::Activated);
    connect(accept_, &QPushButton::clicked, this, &FileChooser::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A start path is split at its last slash: "/x.c" gives an empty folder, tested as the root. A
    // folder part that is no folder falls back to `folder` but keeps the name.
    if (!start.empty() && start.find('/') != std::string::npos) {
        const size_t slash = start.rfind('/');
        folder_ = start.substr(0, slash);
        name_->setText(DecodePane(start.substr(slash + 1)));
        if (!IsFolder(folder_.empty() ? "/" : folder_)) folder_ = folder;
    } else {
        folder_ = folder;
        name_->setText(DecodePane(start));
    }
    // An empty folder_ stands for the root.
    Enter(Normalised(folder_.empty() ? "/" : folder_));
    name_->setFocus();
}

QStringList FileChooser::FilterNames() const {
    QStringList names;
    for (const Filter& f : filters_) names << f.description;
    return names;
}

QString FileChooser::SelectedFilter() const { return types_ ? types_->currentText() : QString(); }

QStringList FileChooser::Listed() const {
    QStringList shown;
    for (int i = 0; i < list_->count(); ++i) shown << list_->item(i)->text();
    return shown;
}

void FileChooser::Enter(const std::string& folder) {
    folder_ = folder;
    where_->setText(DecodePane(folder_));
    Relist();
}

bool FileChooser::Filtered(const QString& name) const {
    // Combo entries were added in filter order, so the current index picks the matching filter.
    return !types_ || NameMatches(filters_[size_t(types_->currentIndex())].patterns, name);
}

void FileChooser::Relist() {
    struct Entry {
        QString shown;
        std::string bytes;
        bool folder;
    };
    std::vector<Entry> entries;
    sys::ListFolder(folder_, [&](const sys::FolderEntry& e) {
        std::string bytes(e.name);
        bool folder = e.type == sys::FileType::Folder;
        // A link counts as a folder when the path it names is one.
        if (e.type == sys::FileType::Link) folder = IsFolder(Joined(folder_, bytes)); // a link to a folder opens it
        const QString shown = DecodePane(bytes);
        // Hidden names stay hidden, as in any file dialog; the filter is for files.
        if (shown.startsWith('.') || (!folder && !Filtered(shown))) return;
        entries.push_back({shown, std::move(bytes), folder});
    });
    // Folders come first, then names in case-insensitive order. Raw bytes break ties, so names the
    // code page shows alike keep a fixed order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.bytes < b.bytes;
    });
    list_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (Entry& e : entries) {
        // A folder's text gets a trailing '/', so it never equals a typed file name.
        auto* item = new QListWidgetItem(e.folder ? folderIcon : fileIcon, e.folder ? e.shown + '/' : e.shown, list_);
        // The raw bytes travel with the item, so the path chosen is the name as stored even when
        // decoding does not give it back exactly.
        item->setData(kBytesRole, QByteArray::fromStdString(e.bytes));
        item->setData(kFolderRole, e.folder);
    }
}

void FileChooser::Picked(QListWidgetItem* item) {
    // A file picked in the list goes into the name field; a folder leaves it.
    if (item && !item->data(kFolderRole).toBool()) name_->setText(item->text());
}

void FileChooser::Activated(QListWidgetItem* item) {
    const std::string bytes = item->data(kBytesRole).toByteArray().toStdString();
    if (item->data(kFolderRole).toBool()) {
        Enter(Normalised(Joined(folder_, bytes)));
        return;
    }
    // Like a typed name, the chosen file is kept as a normalised absolute path.
    chosen_ = Normalised(Joined(folder_, bytes));
    accept();
}

void FileChooser::Confirm() {
    const QString text = name_->text();
    // With an empty name, confirming enters a selected folder; otherwise nothing happens.
    if (text.isEmpty()) {
        if (QListWidgetItem* item = list_->currentItem(); item && item->data(kFolderRole).toBool()) Activated(item);
        return;
    }
    // A name picked in the list is its own bytes, whatever the code page makes of
    // them; a typed one is the code page's bytes.
    std::string bytes;
    // The first listed file whose text equals the name wins; folder items are skipped.
    for (int i = 0; i < list_->count() && bytes.empty(); ++i)
        if (list_->item(i)->text() == text && !list_->item(i)->data(kFolderRole).toBool())
            bytes = list_->item(i)->data(kBytesRole).toByteArray().toStdString();
    if (bytes.empty()) bytes = TypedPath(text);
    // A relative name joins the current folder before normalising: in "/a/b", "../c.txt" becomes
    // "/a/c.txt".
    const std::string path = Normalised(bytes.front() == '/' ? bytes : Joined(folder_, bytes));
    // The name field is cleared so the folder's name does not stay in it after entering.
    if (IsFolder(path)) { // a folder typed is entered, as in any file dialog
        name_->clear();
        Enter(path);
        return;
    }
    // The file need not exist, and an existing one is replaced without a question:
    // the caller decides.
    chosen_ = path;
    accept();
}
