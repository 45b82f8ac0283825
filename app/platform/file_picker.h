#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace qb {

// What the file-open dialog answered. An empty path means that nothing was picked.
struct FilePickResult {
    QString name;  // file name with its extension, as the user saw it
    QString path;  // full path to read it from
    QString error; // set when the dialog itself failed
};

// The native file-open dialog, for one file at a time.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Opens the dialog for one file with one of the extensions (no dots, e.g. "mp3") and calls
    // done exactly once, later or at once, with the answer.
    virtual void pickFile(const QStringList& extensions,
                          std::function<void(FilePickResult)> done) = 0;
    // Lets go of temporary copies that the dialog made of picked files. Where it makes none,
    // this does nothing.
    virtual void clearTemporaryFiles() = 0;
};

// For a program without a file dialog: every pick fails at once, saying so.
class NoFilePicker final : public FilePicker {
public:
    void pickFile(const QStringList&, std::function<void(FilePickResult)> done) override {
        done(FilePickResult{{}, {}, QStringLiteral("No file dialog")});
    }
    void clearTemporaryFiles() override {}
};

} // namespace qb
