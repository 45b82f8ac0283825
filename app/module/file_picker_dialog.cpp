#include "module/file_picker_dialog.h"

#include <memory>
#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace qb {

void FileDialogPicker::pickFile(const QStringList& extensions,
                                std::function<void(FilePickResult)> done) {
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString(),
                                   QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                   QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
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
