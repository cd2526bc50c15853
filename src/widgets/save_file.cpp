#include "widgets/save_file.h"

#include "calc/plan_texts.h"
#include "qttext/utf8_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <vector>

namespace widgets {

namespace {

QString Suffix(const SaveFormat &format) {
    return QString::fromLatin1(format.suffix);
}

// Where the last folder is kept in the program's settings.
const QString kFolderKey = QStringLiteral("files/lastFolder");

bool KeptInSettings() {
    return !QCoreApplication::organizationName().isEmpty();
}

// An existing file that is not a regular one or a folder: a device, a pipe, a socket.
bool IsSpecialFile(const QFileInfo &info) {
    return info.exists() && !info.isFile() && !info.isDir();
}

// Qt's own file dialog, whose acceptance settles the name by SettleName and asks, in
// Qt's own words, before an existing file is replaced.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget *parent, const QString &title, const QString &proposed,
               std::span<const SaveFormat> formats)
        : QFileDialog(parent, title, QFileInfo(proposed).absolutePath())
        , formats_(formats.begin(), formats.end()) {
        setAcceptMode(QFileDialog::AcceptSave);
        // The replace question comes after the suffix is added, from accept() below.
        setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        QStringList filters;
        for (const SaveFormat &format : formats_) {
            filters << QString::fromUtf8(format.filter);
        }
        setNameFilters(filters);
        selectFile(QFileInfo(proposed).fileName());
        // Another format chosen: the name typed so far takes its suffix.
        connect(this, &QFileDialog::filterSelected, this, [this] {
            const QString typed = selectedFiles().value(0);
            const QFileInfo info(typed);
            const std::size_t chosen = ChosenFormat();
            if (typed.isEmpty() || info.isDir() || chosen >= formats_.size()) {
                return;
            }
            const SaveChoice settled = SettleName(typed, formats_, chosen);
            if (settled.format != chosen && settled.path == typed) {
                selectFile(info.completeBaseName() + u'.' + Suffix(formats_[chosen]));
            }
        });
    }

    const std::optional<SaveChoice> &Choice() const { return choice_; }

    void accept() override {
        const QString typed = selectedFiles().value(0);
        if (typed.isEmpty() || QFileInfo(typed).isDir()) {
            QFileDialog::accept(); // opens the folder typed, or does nothing
            return;
        }
        const SaveChoice settled = SettleName(typed, formats_, ChosenFormat());
        const QFileInfo target(settled.path);
        if (target.isFile()) {
            const QString question =
                QCoreApplication::translate("QFileDialog",
                                            "%1 already exists.\nDo you want to replace it?")
                    .arg(target.fileName());
            if (QMessageBox::warning(this, windowTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes) {
                return;
            }
        }
        choice_ = settled;
        // Past QFileDialog's own acceptance, which would look at the name as typed again.
        QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
    }

private:
    std::size_t ChosenFormat() const {
        const QString filter = selectedNameFilter();
        for (std::size_t i = 0; i < formats_.size(); ++i) {
            if (filter == QString::fromUtf8(formats_[i].filter)) {
                return i;
            }
        }
        return 0;
    }

    std::vector<SaveFormat> formats_;
    std::optional<SaveChoice> choice_;
};

} // namespace

SaveChoice SettleName(const QString &path, std::span<const SaveFormat> formats,
                      std::size_t chosen) {
    const QFileInfo info(path);
    if (IsSpecialFile(info)) {
        return {path, chosen};
    }
    const QString suffix = info.suffix().toLower();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (suffix == Suffix(formats[i])) {
            return {path, i};
        }
    }
    QString named = path;
    if (named.endsWith(u'.')) {
        named.chop(1); // "piano." means "piano" with the format's suffix
    }
    return {named + u'.' + Suffix(formats[chosen]), chosen};
}

std::optional<SaveChoice> AskWhereToSave(QWidget *parent, const QString &title,
                                         const QString &proposed,
                                         std::span<const SaveFormat> formats) {
    SaveDialog dialog(parent, title, proposed, formats);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choice();
}

QString SaveFolder::Proposal(const QString &name, const char *suffix) const {
    // Read each time: another window may have saved since.
    QString folder = KeptInSettings() ? QSettings().value(kFolderKey).toString() : folder_;
    // A folder remembered from an earlier run may have gone since.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir()) {
            folder = QDir::homePath();
        }
    }
    return QDir(folder).filePath(name + u'.' + QString::fromLatin1(suffix));
}

QString SaveFolder::Proposal(const loan::Plan &plan, const char *suffix) const {
    return Proposal(qttext::FromUtf8(loan::PlanFileName(plan)), suffix);
}

void SaveFolder::Remember(const QString &path) {
    const QFileInfo info(path);
    // A device chosen once (/dev/null, say) is no folder to propose again.
    if (IsSpecialFile(info)) {
        return;
    }
    folder_ = info.absolutePath();
    if (KeptInSettings()) {
        QSettings().setValue(kFolderKey, folder_);
    }
}

QString AskForPdfFile(QWidget *parent, const QString &proposed) {
    const std::optional<SaveChoice> choice =
        AskWhereToSave(parent, QStringLiteral("Salva come PDF"), proposed, kPdfFormat);
    return choice ? choice->path : QString();
}

} // namespace widgets
