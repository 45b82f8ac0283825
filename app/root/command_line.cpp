#include "command_line.h"

#include "build_info.h"
#include "providers/history_export.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace qb {

namespace {

constexpr const char* kUsage =
    "Usage: quibora [OPTION]\n"
    "Without an option, starts Quibora or brings the running one to the front.\n"
    "\n"
    "  --toggle          start or pause the running timer\n"
    "  --reset           end the running session and wait at a new focus session\n"
    "  --skip            skip the running break\n"
    "  --extend MINUTES  add MINUTES (1 to 180) to the running session, or take up again\n"
    "                    the one that has just ended\n"
    "  --status          print the running timer's state as one line of JSON\n"
    "  --export-history csv|json [FILE]\n"
    "                    write the focus history to FILE, or to standard output\n"
    "  --help            show this help\n"
    "  --version         show the version\n";

void line(std::FILE* to, const QString& text) {
    const QByteArray utf8 = text.toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), to);
    std::fflush(to);
}

CommandLine invalid(const QString& why) {
    CommandLine c;
    c.action = CommandLine::Action::invalid;
    c.error = why;
    return c;
}

int exportHistoryTo(const CommandLine& command, const QString& preferencesPath, std::FILE* out,
                    std::FILE* err) {
    const StoredHistory history = readStoredHistory(preferencesPath);
    if (!history.error.isEmpty()) {
        line(err, QStringLiteral("Could not read the focus history in %1: %2")
                      .arg(preferencesPath, history.error));
        return 1;
    }
    if (history.unreadableDays > 0)
        line(err, QStringLiteral("%1 day(s) of the focus history could not be read and were "
                                 "left out")
                      .arg(history.unreadableDays));
    const QByteArray text =
        exportHistory(history.days, *historyFormatFromName(command.format), history.categoryTime);
    if (command.file.isEmpty() || command.file == QLatin1String("-")) {
        std::fwrite(text.constData(), 1, size_t(text.size()), out);
        std::fflush(out);
        return 0;
    }
    // A whole file or none: an earlier export in its place survives a failure.
    QSaveFile file(command.file);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        line(err, QStringLiteral("Could not write %1: %2").arg(command.file, file.errorString()));
        return 1;
    }
    return 0;
}

} // namespace

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine c;
    if (args.isEmpty())
        return c;
    const QString& first = args.first();
    using A = CommandLine::Action;
    const std::pair<const char*, A> simple[] = {{"--toggle", A::toggle},  {"--reset", A::reset},
                                                {"--skip", A::skip},      {"--status", A::status},
                                                {"--help", A::help},      {"-h", A::help},
                                                {"--version", A::version}};
    for (const auto& [name, action] : simple) {
        if (first == QLatin1String(name)) {
            if (args.size() > 1)
                return invalid(QStringLiteral("%1 takes no argument").arg(first));
            c.action = action;
            return c;
        }
    }
    if (first == QLatin1String("--extend")) {
        // Digits only: no sign, no blanks, no fraction.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        const int minutes =
            args.size() == 2 && digits.match(args[1]).hasMatch() ? args[1].toInt() : 0;
        if (minutes < 1 || minutes > kMostExtendMinutes)
            return invalid(QStringLiteral("--extend needs the minutes to add, a whole number "
                                          "from 1 to %1")
                               .arg(kMostExtendMinutes));
        c.action = A::extend;
        c.minutes = minutes;
        return c;
    }
    if (first == QLatin1String("--export-history")) {
        if (args.size() < 2 || !historyFormatFromName(args[1]))
            return invalid(QStringLiteral("--export-history needs a format: csv or json"));
        if (args.size() > 3)
            return invalid(QStringLiteral("--export-history takes a format and one file"));
        c.action = A::exportHistory;
        c.format = args[1];
        c.file = args.value(2);
        return c;
    }
    return invalid(QStringLiteral("unknown option: %1").arg(first));
}

int runCommand(const CommandLine& command, SingleInstance& instance, const QString& preferencesPath,
               std::FILE* out, std::FILE* err) {
    using A = CommandLine::Action;
    switch (command.action) {
    case A::run:
        return 0;
    case A::invalid:
        line(err, QStringLiteral("quibora: ") + command.error);
        std::fputs(kUsage, err);
        return 1;
    case A::help:
        std::fputs(kUsage, out);
        return 0;
    case A::version:
        line(out, QStringLiteral("Quibora ") + QString::fromUtf8(build::kVersionText));
        return 0;
    case A::exportHistory:
        return exportHistoryTo(command, preferencesPath, out, err);
    case A::toggle:
    case A::reset:
    case A::skip:
    case A::extend:
    case A::status:
        break;
    }
    if (!instance.isRunningElsewhere()) {
        line(err, QStringLiteral("Quibora is not running"));
        return 1;
    }
    if (command.action == A::status) {
        const std::optional<RemoteStatus> status = instance.queryStatus();
        if (!status) {
            line(err, QStringLiteral("Quibora is running but did not answer"));
            return 1;
        }
        line(out, QString::fromUtf8(status->toJson()));
        return 0;
    }
    if (command.action == A::extend) {
        const std::optional<QString> refusal = instance.sendExtend(command.minutes);
        if (!refusal) {
            line(err, QStringLiteral("Quibora is running but did not answer"));
            return 1;
        }
        if (!refusal->isEmpty()) {
            line(err, *refusal);
            return 1;
        }
        return 0;
    }
    if (command.action == A::skip) {
        // Only a break is skipped (as the long press on the nose does); the running program
        // ignores the request in a focus session, so the refusal is said here.
        const std::optional<RemoteStatus> status = instance.queryStatus();
        if (!status) {
            line(err, QStringLiteral("Quibora is running but did not answer"));
            return 1;
        }
        if (status->kind == QLatin1String("focus")) {
            line(err, QStringLiteral("Quibora cannot skip a focus session, only a break"));
            return 1;
        }
    }
    const RemoteCommand remote = command.action == A::toggle  ? RemoteCommand::toggle
                                 : command.action == A::reset ? RemoteCommand::reset
                                                              : RemoteCommand::skip;
    if (!instance.sendCommand(remote)) {
        line(err, QStringLiteral("Quibora is running but did not answer"));
        return 1;
    }
    return 0;
}

} // namespace qb
