#pragma once

#include "platform/file_picker.h"

namespace qb {

// The file-open dialog of the platform (the system's own where Qt has one), opened window-modal
// over the program's active window without blocking the event loop. It makes no temporary
// copies.
class FileDialogPicker final : public FilePicker {
public:
    void pickFile(const QStringList& extensions, std::function<void(FilePickResult)> done) override;
    void clearTemporaryFiles() override {}
};

} // namespace qb
