#include "module/file_picker_dialog.h"

#include <memory>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace qb {

void FileDialogPicker::pickFile(const QStringList& extensions,
                                std::function<void(FilePickResult)> done) {
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString(), QString(),
                                   QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
    // The folder is set apart from the constructor, which offers a path that is no folder (a
    // Music folder not made yet) as the file name to open. Without one, the home folder.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    dialog->setDirectory(QFileInfo(music).isDir() ? music : QDir::homePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Answered exactly once, whichever way the dialog closes.
    auto answer = std::make_shared<std::function<void(FilePickResult)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        if (auto reply = std::exchange(*answer, nullptr))
            reply({QFileInfo(path).fileName(), path, {}});
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer](int) {
        if (auto reply = std::exchange(*answer, nullptr))
            reply({});
    });
    dialog->open();
}

} // namespace qb
