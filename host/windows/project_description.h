// What the host tells the engine about the program: where its data lives and the arguments.
#ifndef QUIBORA_HOST_PROJECT_DESCRIPTION_H
#define QUIBORA_HOST_PROJECT_DESCRIPTION_H

#include "quibora_embed.h"

#include <string>
#include <vector>

namespace qb {

class ProjectDescription {
public:
    // dataFolder is relative to programDir ("data"); programDir is absolute.
    ProjectDescription(const std::wstring& dataFolder, const std::wstring& programDir);

    void SetEntrypointArguments(std::vector<std::string> arguments);

    const std::string& assetsPath() const { return assetsPath_; }
    const std::string& dataFilePath() const { return dataFilePath_; }
    const std::string& modulePath() const { return modulePath_; }
    const std::string& programDir() const { return programDir_; }
    const std::vector<std::string>& entrypointArguments() const { return arguments_; }

    // The C form of this description. It borrows this object's texts and argvStorage, which
    // must outlive it.
    QbProjectDescription Describe(std::vector<const char*>& argvStorage) const;

private:
    std::string assetsPath_;
    std::string dataFilePath_;
    std::string modulePath_;
    std::string programDir_;
    std::vector<std::string> arguments_;
};

} // namespace qb

#endif // QUIBORA_HOST_PROJECT_DESCRIPTION_H
