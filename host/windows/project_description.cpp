/*
 * Turns the data folder and the program directory into UTF-8 texts once, then lends them to the
 * engine as a C struct of pointers. The folder is only prefixed, so "data" gives "data\app.so",
 * still relative.
 */
#include "project_description.h"

#include "utils.h"

#include <utility>

namespace qb {

ProjectDescription::ProjectDescription(const std::wstring& dataFolder,
                                       const std::wstring& programDir)
    : assetsPath_(Utf8FromUtf16(dataFolder + L"\\assets")),
      dataFilePath_(Utf8FromUtf16(dataFolder + L"\\icudtl.dat")),
      modulePath_(Utf8FromUtf16(dataFolder + L"\\app.so")), programDir_(Utf8FromUtf16(programDir)) {
}

void ProjectDescription::SetEntrypointArguments(std::vector<std::string> arguments) {
    arguments_ = std::move(arguments);
}

QbProjectDescription ProjectDescription::Describe(std::vector<const char*>& argvStorage) const {
    // A reused vector must not keep pointers from an earlier call; the new ones hold until
    // arguments_ is replaced.
    argvStorage.clear();
    for (const std::string& argument : arguments_)
        argvStorage.push_back(argument.c_str());
    QbProjectDescription description{};
    description.struct_size = sizeof(description);
    description.assets_path = assetsPath_.c_str();
    description.data_file_path = dataFilePath_.c_str();
    description.module_path = modulePath_.c_str();
    description.program_dir = programDir_.c_str();
    description.argc = static_cast<int>(argvStorage.size());
    // Taken after the last push_back, since growing the vector can move its array.
    description.argv = argvStorage.data();
    return description;
}

} // namespace qb
