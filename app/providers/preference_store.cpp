/*
 * Holds the preferences as one JSON document in memory and has a writer thread bring it to disk.
 * Loading fills the document; a setter changes it and queues one serialisation on the store's
 * event loop, which hands the complete text to the writer. The writer replaces the file and posts
 * the outcome back, where failures are reported and a retry is timed. The document stays with the
 * store's own thread; the two threads share only the queued text, the writing and stop flags and
 * the write count, all under one mutex.
 */
#include "preference_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qb {

using json = nlohmann::ordered_json;

// May return an empty text, for instance for a name made only of dots, so callers need a fallback
// for that case.
QString DataLocation::cleanFolderName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out.append(QStringLiteral("<>:\"/\\|?*").contains(c) ? QChar('_') : c);
    // Blanks and dots can alternate at the end, so both are stripped until neither is left: "Lab.
    // ." loses its dot, then the blank, then the other dot, and becomes "Lab".
    while (!out.isEmpty() && (out.back() == QChar(' ') || out.back() == QChar('.'))) {
        while (!out.isEmpty() && out.back() == QChar(' '))
            out.chop(1);
        while (!out.isEmpty() && out.back() == QChar('.'))
            out.chop(1);
    }
    return out.left(255);
}

QString DataLocation::applicationSupportDir() {
    QString base;
#ifdef Q_OS_WIN
    base = qEnvironmentVariable("APPDATA");
#else
    base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative data home would depend on the directory the program was started from, so it is
    // ignored like an unset one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    QString product = cleanFolderName(QString::fromUtf8(kProductName));
    if (product.isEmpty())
        product = QStringLiteral("quibora");
    const QString company = cleanFolderName(QString::fromUtf8(kCompanyName));
    const QString dir = company.isEmpty()
                            ? base + QLatin1Char('/') + product
                            : base + QLatin1Char('/') + company + QLatin1Char('/') + product;
    QDir().mkpath(dir);
    return dir;
}

namespace {
// Puts the program's prefix before a key, so "focusHistory" is stored as "qb.focusHistory" and
// cannot collide with foreign members of the same file.
std::string keyOf(const QString& key) {
    return std::string(DataLocation::kKeyPrefix) + key.toStdString();
}

// The rename that replaced the file is an entry of its folder: until the folder itself is on
// disk, a power cut can bring back the old file.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened is passed over and
    // the save still counts as done.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

// Why a path that does not show as existing may exist after all: empty when it is missing.
QString whyNotThere(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // ENOENT and ENOTDIR both prove that nothing is at the path. Any other error, such as a denied
    // permission, leaves the question open and is returned as text.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno == ENOENT ||
        errno == ENOTDIR)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
#else
    (void)path;
    return {};
#endif
}

// Gives a stored value as compact JSON for the log; texts keep their quotes, so "5" and 5 can be
// told apart. Bytes that are not valid UTF-8 are replaced, because the default handler would
// throw.
QString shown(const nlohmann::ordered_json& value) {
    return QString::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
} // namespace

// The writer thread starts last, after the load, so it never runs beside a store that is still
// being set up.
PreferenceStore::PreferenceStore(QString filePath, Logger& log, QObject* parent)
    : QObject(parent), _filePath(std::move(filePath)), _log(log), _doc(json::object()) {
    _retry.setInterval(kRetryMs);
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, [this] {
        if (_lastWriteFailed)
            changed();
    });
    load();
    _writer = std::thread([this] { writerLoop(); });
}

// Starts no writer thread and sets the saving flag off, so changed() returns at once and nothing
// is ever queued.
PreferenceStore::PreferenceStore(InMemory, Logger& log)
    : QObject(nullptr), _log(log), _doc(json::object()), _savingDisabled(true) {}

std::unique_ptr<PreferenceStore> PreferenceStore::fromText(const QByteArray& text, Logger& log) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(InMemory{}, log));
    store->adopt(text);
    return store;
}

// A change still waiting for the event loop is serialised here, since that loop will not run it
// any more. The stop flag is set only afterwards, and the writer looks at the queue before the
// flag, so the last text is written before join() returns.
PreferenceStore::~PreferenceStore() {
    if (!_writer.joinable())
        return; // in memory only
    if (_scheduled)
        serializeNow();
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _cv.notify_all();
    _writer.join();
}

void PreferenceStore::load() {
    const QFileInfo info(_filePath);
    // exists() follows links, so a link whose target is gone looks missing. The second test lets
    // it go on to the open below, whose failure turns saving off.
    if (!info.exists() && !info.isSymLink()) {
        // Missing is fine (a first start); not knowing is not: a folder we may not look into
        // may still hold the file.
        if (const QString why = whyNotThere(_filePath); !why.isEmpty()) {
            _savingDisabled = true;
            _log.line(QStringLiteral("Could not read preferences, changes will not be saved: ") +
                      why);
        }
        return;
    }
    // A file that is there but cannot be read still holds the user's history: never save over
    // it, not even with what this run changes.
    const auto refuse = [this](const QString& error) {
        _savingDisabled = true;
        _log.line(QStringLiteral("Could not read preferences, changes will not be saved: ") +
                  error);
    };
    if (info.isDir()) {
        refuse(_filePath + QStringLiteral(" is a folder"));
        return;
    }
    QFile file(_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so the error is checked before the bytes are
    // parsed; otherwise a partly read file would pass for a damaged one and be renamed.
    if (file.error() != QFileDevice::NoError) {
        refuse(file.errorString());
        return;
    }
    file.close();
    adopt(bytes);
}

// Takes the text as the document when it is a JSON object. Blank text leaves the store empty
// without a message, while any other JSON, such as a list, counts as unreadable and also leaves
// the document empty.
void PreferenceStore::adopt(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty())
        return;
    // With exceptions turned off, a syntax error gives a discarded value, which is tested next.
    json parsed = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        _doc = std::move(parsed);
        return;
    }
    if (_filePath.isEmpty()) {
        _log.line(QStringLiteral("Unreadable preferences text"));
        return;
    }
    // Keep the user's unreadable file beside the new one instead of overwriting it.
    const QString aside = _filePath + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(_filePath, aside))
        _log.line(QStringLiteral("Unreadable preferences file kept as: ") + aside);
    else
        _log.line(QStringLiteral("Unreadable preferences file could not be kept aside: ") +
                  _filePath);
}

// The pointer leads into the document and holds only until the next change: ordered_json keeps its
// members in a vector, which may move them.
const json* PreferenceStore::find(const QString& key) const {
    auto it = _doc.find(keyOf(key));
    return it == _doc.end() ? nullptr : &*it;
}

std::optional<qint64> jsonInt(const json& value) {
    // The unsigned case comes first because the parser stores non-negative numbers as unsigned,
    // and is_number_integer() is true for them too. Without the range check, 18446744073709551615
    // would turn into -1. A number with a fraction part, even 5.0, is no integer here.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

// Unlike count() and number(), this does not move to the nearer bound: with a range of 1 to 10 and
// a fallback of 4, a stored 50 gives 4. The stored value itself stays as it is.
std::optional<qint64> BoundedReader::integer(const QString& key, qint64 min, qint64 max,
                                             qint64 fallback) {
    if (!prefs.contains(key))
        return std::nullopt;
    const auto v = prefs.getInt(key);
    if (v && *v >= min && *v <= max)
        return v;
    fixes.append(key + QLatin1Char('=') + shown(*prefs.find(key)));
    return fallback;
}

std::optional<qint64> BoundedReader::count(const QString& key, qint64 max) {
    if (!prefs.contains(key))
        return std::nullopt;
    const auto v = prefs.getInt(key);
    if (v && *v >= 0 && *v <= max)
        return v;
    fixes.append(key + QLatin1Char('=') + shown(*prefs.find(key)));
    // With a max of 100, a stored 250 gives 100, while -3 and the text "7" both give 0.
    return v && *v > max ? max : 0;
}

std::optional<double> BoundedReader::number(const QString& key, double min, double max,
                                            double fallback) {
    if (!prefs.contains(key))
        return std::nullopt;
    const auto v = prefs.getDouble(key);
    if (v && *v >= min && *v <= max)
        return v;
    fixes.append(key + QLatin1Char('=') + shown(*prefs.find(key)));
    // NaN fails both comparisons above and would pass through std::clamp unchanged, so it takes
    // the fallback. With a range of 0 to 1, a stored 1.5 gives 1.
    if (!v || std::isnan(*v))
        return fallback;
    return std::clamp(*v, min, max);
}

void BoundedReader::logFixes() const {
    if (!fixes.isEmpty())
        prefs._log.line(QStringLiteral("Stored values out of range, using defaults or limits: ") +
                        fixes.join(QStringLiteral(", ")));
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    const json* v = find(key);
    return v ? jsonInt(*v) : std::nullopt;
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    const json* v = find(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    const json* v = find(key);
    // A whole number written by hand is still a usable double.
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    const json* v = find(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    const json* v = find(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    for (const auto& item : *v) {
        // One item of another kind rejects the whole list, so a caller never gets a shortened one.
        if (!item.is_string())
            return std::nullopt;
        out.append(QString::fromStdString(item.get_ref<const std::string&>()));
    }
    return out;
}

bool PreferenceStore::contains(const QString& key) const {
    return find(key) != nullptr;
}

QStringList PreferenceStore::keys() const {
    QStringList out;
    const std::string prefix = DataLocation::kKeyPrefix;
    // Foreign members lack the prefix and are skipped. The names come back without it, ready to be
    // passed to the getters.
    for (auto it = _doc.begin(); it != _doc.end(); ++it)
        if (it.key().rfind(prefix, 0) == 0)
            out.append(QString::fromStdString(it.key().substr(prefix.size())));
    return out;
}

// As in the other setters, the new value is not compared with the old one, so setting an equal
// value also schedules a write.
void PreferenceStore::setInt(const QString& key, qint64 value) {
    _doc[keyOf(key)] = static_cast<std::int64_t>(value);
    changed();
}

void PreferenceStore::setBool(const QString& key, bool value) {
    _doc[keyOf(key)] = value;
    changed();
}

void PreferenceStore::setDouble(const QString& key, double value) {
    _doc[keyOf(key)] = value;
    changed();
}

void PreferenceStore::setString(const QString& key, const QString& value) {
    _doc[keyOf(key)] = value.toStdString();
    changed();
}

void PreferenceStore::setStringList(const QString& key, const QStringList& value) {
    json arr = json::array();
    for (const auto& s : value)
        arr.push_back(s.toStdString());
    _doc[keyOf(key)] = std::move(arr);
    changed();
}

void PreferenceStore::remove(const QString& key) {
    _doc.erase(keyOf(key));
    changed();
}

QString PreferenceStore::keepTextAside(const QString& key, const QString& text,
                                       const QDateTime& when) {
    const QString base =
        key + QStringLiteral("_unreadable_") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    // The time in the name is exact only to the second, so a second text kept within it needs a
    // number to avoid replacing the first.
    for (int n = 2; contains(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    setString(aside, text);
    return aside;
}

// Must run on the store's thread, as the scheduled flag has no lock. With saving disabled the
// change stays in memory and nothing is queued.
void PreferenceStore::changed() {
    if (_savingDisabled)
        return;
    // A burst of changes in one turn of the event loop becomes one disk write.
    if (_scheduled)
        return;
    _scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // flush() may have serialised the change before this call got its turn; the flag is
            // then down and a second, identical write is avoided.
            if (_scheduled)
                serializeNow();
        },
        Qt::QueuedConnection);
}

// The text is built on this thread, so the writer never touches the document. A text the writer
// has not yet taken is simply replaced: each one is complete, and only the newest matters.
void PreferenceStore::serializeNow() {
    _scheduled = false;
    std::string text = _doc.dump(2, ' ', false, json::error_handler_t::replace);
    text.push_back('\n');
    {
        std::lock_guard lock(_mutex);
        _queued = std::move(text);
    }
    _cv.notify_all();
}

void PreferenceStore::flush() {
    if (_scheduled)
        serializeNow();
    std::unique_lock lock(_mutex);
    // Both conditions are needed: the writer empties the queue before it starts on the disk, so an
    // empty queue alone does not mean that the text has been written. The outcome reaches
    // saveError() only when the event loop runs again.
    _idle.wait(lock, [this] { return !_queued && !_writing; });
}

int PreferenceStore::diskWrites() const {
    std::lock_guard lock(_mutex);
    return _diskWrites;
}

void PreferenceStore::writerLoop() {
    for (;;) {
        std::string content;
        {
            std::unique_lock lock(_mutex);
            _cv.wait(lock, [this] { return _queued.has_value() || _stop; });
            // The queue is tested rather than the stop flag, so a text handed over just before the
            // stop is still written, and the thread ends on the next round.
            if (!_queued)
                return; // stopping with nothing left to write
            content = std::move(*_queued);
            _queued.reset();
            // Set under the same lock that empties the queue, so flush() cannot find both idle in
            // between. The lock is then released, and setters are not held up by a slow disk.
            _writing = true;
        }
        bool ok = false;
        QString error;
        {
            const QFileInfo info(_filePath);
            QDir().mkpath(info.absolutePath());
            // QSaveFile writes a temporary file and renames it over the old one on commit; a
            // failed write or sync removes the temporary file and leaves the old one. Unbuffered,
            // so that every write reaches the system here and its result is seen: QSaveFile
            // commits even when the flush of its buffer failed.
            QSaveFile file(_filePath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                const qint64 size = static_cast<qint64>(content.size());
                const qint64 written = file.write(content.data(), size);
                // A full disk can take part of the text and report no error: never commit that.
                if (written != size || file.error() != QFileDevice::NoError) {
                    // A short write may come without any system error; errorString() would then
                    // say nothing useful, so the byte counts are given instead.
                    error = written < 0 || file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("only %1 of %2 bytes could be written (the disk "
                                                 "may be full)")
                                      .arg(written)
                                      .arg(size);
                    file.cancelWriting();
                } else {
                    ok = file.commit();
                }
            }
            // Reached without a text when the open or the commit failed; the reason is then still
            // in the file object.
            if (!ok && error.isEmpty())
                error = file.errorString();
            if (ok)
                syncFolder(info.absolutePath());
        }
        // Posted before the write counts as done, so that whoever waited in flush() finds the
        // outcome already queued for the event loop.
        QMetaObject::invokeMethod(
            this, [this, ok, error] { reportWriteResult(ok, error); }, Qt::QueuedConnection);
        {
            std::lock_guard lock(_mutex);
            _writing = false;
            // Counts attempts, failed ones included.
            ++_diskWrites;
        }
        _idle.notify_all();
    }
}

// Runs on the store's thread through the event loop, so the failure state needs no lock. Only the
// change between failing and succeeding is logged and signalled: three failures and then a success
// give one failure message and one recovery message.
void PreferenceStore::reportWriteResult(bool ok, const QString& error) {
    const bool wasFailing = _lastWriteFailed;
    _lastWriteFailed = !ok;
    if (ok) {
        _retry.stop();
        if (wasFailing) {
            _log.line(QStringLiteral("Preferences saved again"));
            _saveError.clear();
            emit saveStateChanged();
        }
        return;
    }
    // Memory keeps every change; the file is written again at the next change, and now and then
    // meanwhile, so that it catches up once space or the device comes back.
    if (!_retry.isActive())
        _retry.start();
    // The timer has been started again by now, so further failures keep the retries going without
    // repeating the message.
    if (wasFailing)
        return;
    _log.line(QStringLiteral("Could not save preferences: ") + error);
    _saveError = error;
    emit saveStateChanged();
}

} // namespace qb
