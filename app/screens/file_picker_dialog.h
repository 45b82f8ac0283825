#pragma once

#include "platform/file_picker.h"

#include <QPointer>
#include <QWidget>

namespace qb {

// The file-open dialog of the platform (the system's own where Qt has one), opened window-modal
// over the given window without blocking the event loop. It makes no temporary copies.
class FileDialogPicker final : public FilePicker {
public:
    explicit FileDialogPicker(QWidget* window = nullptr) : _window(window) {}

    void setWindow(QWidget* window) { _window = window; }
    void pickFile(const QStringList& extensions, std::function<void(FilePickResult)> done) override;
    void clearTemporaryFiles() override {}

private:
    QPointer<QWidget> _window;
};

} // namespace qb
