#pragma once

#include "platform/logger.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace qb {

// Where the program keeps its per-user files (preferences, sounds).
struct DataLocation {
    static constexpr const char* kCompanyName = "Quibora Labs";
    static constexpr const char* kProductName = "Quibora";
    static constexpr const char* kFileName = "preferences.json";
    static constexpr const char* kKeyPrefix = "qb.";

    // A folder name made safe: <>:"/\|?* become "_", trailing blanks and dots go, at most 255.
    static QString cleanFolderName(const QString& name);
    // The per-user application-support folder: the data home (XDG_DATA_HOME or ~/.local/share;
    // %APPDATA% on Windows), then the company and the product folder.
    static QString applicationSupportDir();
};

// A stored whole number as a 64-bit integer; nothing for any other kind, or for a number too
// large for it.
std::optional<qint64> jsonInt(const nlohmann::ordered_json& value);

class PreferenceStore;

// The largest count of sessions or days the program takes from the file: far beyond any real
// use, and far enough from the integer limits that counting on can never overflow.
inline constexpr qint64 kMaxStoredCount = 1'000'000'000;

// Stored values as a hand-edited file may hold them, checked against what the program can use.
// Each reader notes a value it replaced in `fixes` ("key=value"), so that a store can log every
// repair of one load in one line; an absent key is not a repair.
struct BoundedReader {
    const PreferenceStore& prefs;
    QStringList fixes;

    // A whole number in [min, max]; anything else gives the fallback.
    std::optional<qint64> integer(const QString& key, qint64 min, qint64 max, qint64 fallback);
    // A count in [0, max]: above max gives max, below 0 or not a whole number gives 0.
    std::optional<qint64> count(const QString& key, qint64 max = kMaxStoredCount);
    // A number in [min, max]: outside gives the nearer bound, not a finite number the fallback.
    std::optional<double> number(const QString& key, double min, double max, double fallback);
    // Logs "Stored values out of range, using defaults or limits: a=0, b=-3" through the
    // preference store's logger, when anything was fixed.
    void logFixes() const;
};

// The per-user key-value store, kept in one JSON file. Reads come from memory; each change
// updates memory at once and is written to disk shortly after, off the UI thread, coalesced,
// always as a complete file (temporary file, then rename).
class PreferenceStore final : public QObject {
    Q_OBJECT
public:
    PreferenceStore(QString filePath, Logger& log, QObject* parent = nullptr);
    ~PreferenceStore() override;

    // A store over a file's content that never touches the disk: every change stays in memory.
    // Reads the text exactly as a file of that content is read (for the fuzzing of the reader).
    static std::unique_ptr<PreferenceStore> fromText(const QByteArray& text, Logger& log);

    std::optional<qint64> getInt(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    void setInt(const QString& key, qint64 value);
    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);

    // Copies a stored text that could not be read to a key of its own ("<key>_unreadable_<when>",
    // "-2", "-3" if taken), so that the next save does not destroy what the user had. Returns the
    // key it went to.
    QString keepTextAside(const QString& key, const QString& text, const QDateTime& when);

    // Blocks until everything changed so far is on disk (or has failed). For shutdown and tests.
    void flush();

    const QString& filePath() const { return _filePath; }
    // The file is there but could not be read (no permission, a folder in its place, an I/O
    // error). Nothing is written over it for the rest of the run: changes live in memory only.
    bool savingDisabled() const { return _savingDisabled; }
    // The last write of the file failed (a full disk, a read-only folder, an I/O error): why, in
    // the system's words; empty while saves succeed. Memory keeps every change, and the file is
    // written again at the next change and every kRetryMs until a write succeeds.
    const QString& saveError() const { return _saveError; }
    static constexpr int kRetryMs = 30'000;
    // How many times the file was written; for tests of coalescing.
    int diskWrites() const;

signals:
    // saveError() changed: a save failed after good ones, or succeeded after failed ones.
    void saveStateChanged();

private:
    friend struct BoundedReader;
    struct InMemory {};
    PreferenceStore(InMemory, Logger& log);
    void load();
    void adopt(const QByteArray& bytes);
    const nlohmann::ordered_json* find(const QString& key) const;
    void changed();
    void serializeNow();
    void writerLoop();
    void reportWriteResult(bool ok, const QString& error);

    QString _filePath;
    Logger& _log;
    nlohmann::ordered_json _doc; // the whole file: prefixed entries and foreign members alike
    bool _scheduled = false;
    bool _lastWriteFailed = false;
    QString _saveError;
    QTimer _retry;
    bool _savingDisabled = false;

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::condition_variable _idle;
    std::optional<std::string> _queued; // newest complete file content, waiting for the writer
    bool _writing = false;
    bool _stop = false;
    int _diskWrites = 0;
    std::thread _writer;
};

} // namespace qb
