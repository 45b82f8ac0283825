#include "providers/sound_library.h"

#include "platform/audio_decoder.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

namespace qb {

namespace {

// The audio extensions the library recognises, in the order stale formats are looked for.
const std::array<QString, 6> kAudioExtensions = {QStringLiteral("mp3"), QStringLiteral("wav"),
                                                 QStringLiteral("m4a"), QStringLiteral("aac"),
                                                 QStringLiteral("ogg"), QStringLiteral("flac")};
// The same six in the order the file-open dialog offers them.
const QStringList kPickerExtensions = {QStringLiteral("mp3"), QStringLiteral("wav"),
                                       QStringLiteral("aac"), QStringLiteral("m4a"),
                                       QStringLiteral("ogg"), QStringLiteral("flac")};

struct IconRule {
    std::array<const char*, 3> keywords; // unused places are null
    int codePoint;
};

// Tested in this order; the first keyword found in the lower-cased base name decides.
const std::array<IconRule, 8> kIconRules = {{
    {{{"rain"}}, SoundIcon::kThunderstorm},
    {{{"water", "ocean", "wave"}}, SoundIcon::kWaterDrop},
    {{{"fire", "campfire"}}, SoundIcon::kFire},
    {{{"forest", "nature", "bird"}}, SoundIcon::kPark},
    {{{"wind"}}, SoundIcon::kAir},
    {{{"thunder", "storm"}}, SoundIcon::kFlash},
    {{{"cafe", "coffee"}}, SoundIcon::kCoffee},
    {{{"night", "cricket"}}, SoundIcon::kNight},
}};

QString hashKey(const QString& name) {
    return QString::fromLatin1(SoundLibrary::kHashKeyPrefix) + name;
}

QString stampKey(const QString& name) {
    return QString::fromLatin1(SoundLibrary::kStampKeyPrefix) + name;
}

// What changes whenever a file's content is replaced: its size, its modification time (kept by
// package managers) and its status-change time (set by every write and rename).
QString fileStamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

// A failed file operation, caught by the guard around the step.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The plain files directly in a folder (hidden ones too), by name.
QFileInfoList plainFiles(const QString& dir) {
    return QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The last component of a path split at "/" or "\".
QString lastComponent(const QString& path) {
    return path.mid(
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// Without its last dot and what follows it, when something follows it.
QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && dot < fileName.size() - 1 ? fileName.left(dot) : fileName;
}

QString idOf(const QString& baseName) {
    return baseName.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

// Writes through a temporary file, so a failed write leaves the old content in place.
void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            throw FileError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
    if (!out.commit())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
}

void removeFile(const QString& path) {
    QFile file(path);
    if (!file.remove())
        throw FileError(QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
}

} // namespace

QJsonObject SoundItem::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("filePath"), filePath},
                       {QStringLiteral("iconCodePoint"), iconCodePoint},
                       {QStringLiteral("isBuiltIn"), isBuiltIn}};
}

SoundLibrary::SoundLibrary(PreferenceStore& prefs, Logger& log, FilePicker& picker,
                           AudioPlayerFactory& players, QString appSupportDir, QString assetsDir,
                           QObject* parent)
    : QObject(parent), _prefs(prefs), _log(log), _picker(picker), _players(players),
      _appSupportDir(std::move(appSupportDir)), _assetsDir(std::move(assetsDir)) {}

bool SoundLibrary::init() {
    QString error;
    if (!_setupSoundsDirectory(error) || !_copyDefaultSounds(error)) {
        _log.line(QStringLiteral("Error initializing sounds: ") + error);
        return false;
    }
    _loadSounds();
    return true;
}

QString SoundLibrary::assetPath(const QString& asset) const {
    static const QString prefix = QStringLiteral("assets/");
    return _assetsDir + QLatin1Char('/') +
           (asset.startsWith(prefix) ? asset.mid(prefix.size()) : asset);
}

bool SoundLibrary::_setupSoundsDirectory(QString& error) {
    _soundsDir = _appSupportDir + QStringLiteral("/sounds");
    if (!QDir().mkpath(*_soundsDir)) {
        error = QStringLiteral("Cannot create folder ") + *_soundsDir;
        return false;
    }
    return true;
}

SoundLibrary::Manifest SoundLibrary::parseSoundsManifest(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw FileError(parseError.errorString());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("sounds")).isArray())
        throw FileError(QStringLiteral("\"sounds\" is not an array"));
    Manifest manifest;
    for (const QJsonValue& entry : doc.object().value(QStringLiteral("sounds")).toArray()) {
        const QJsonValue name = entry.toObject().value(QStringLiteral("name"));
        const QJsonValue ext = entry.toObject().value(QStringLiteral("ext"));
        if (!name.isString() || !ext.isString())
            throw FileError(QStringLiteral("a sound without a text \"name\" and \"ext\""));
        auto same = std::find_if(manifest.begin(), manifest.end(),
                                 [&](const auto& e) { return e.first == name.toString(); });
        if (same != manifest.end())
            same->second = ext.toString();
        else
            manifest.emplace_back(name.toString(), ext.toString());
    }
    return manifest;
}

SoundLibrary::Manifest SoundLibrary::_loadSoundsManifest() {
    try {
        return parseSoundsManifest(readFile(assetPath(QString::fromLatin1(kManifestAsset))));
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error loading sounds manifest: ") + errorText(e));
        return {};
    }
}

namespace {
bool manifestHas(const std::vector<std::pair<QString, QString>>& manifest, const QString& name) {
    return std::any_of(manifest.begin(), manifest.end(),
                       [&](const auto& e) { return e.first == name; });
}
} // namespace

bool SoundLibrary::_copyDefaultSounds(QString& error) {
    if (!_soundsDir)
        return true;
    const QString dir = *_soundsDir;
    const Manifest manifest = _loadSoundsManifest();
    if (manifest.empty()) {
        _log.line(QStringLiteral("No sounds in manifest"));
        return true;
    }

    // Built-ins that this version no longer ships: files that carry a hash record.
    if (QDir(dir).exists()) {
        try {
            for (const QFileInfo& file : plainFiles(dir)) {
                const QString key = baseNameOf(file.fileName()).toLower();
                if (!_prefs.contains(hashKey(key)) || manifestHas(manifest, key))
                    continue;
                removeFile(file.filePath());
                _prefs.remove(hashKey(key));
                _prefs.remove(stampKey(key));
                _log.line(QStringLiteral("Removed old default sound: ") + file.fileName());
            }
        } catch (const std::exception& e) {
            error = errorText(e);
            return false;
        }
    }

    for (const auto& [name, ext] : manifest) {
        try {
            for (const QString& other : kAudioExtensions) {
                if (other == ext)
                    continue;
                const QString stale = dir + QLatin1Char('/') + name + QLatin1Char('.') + other;
                if (QFileInfo::exists(stale)) {
                    removeFile(stale);
                    _log.line(QStringLiteral("Removed old format: ") + name + QLatin1Char('.') +
                              other);
                }
            }
            const QString fileName = name + QLatin1Char('.') + ext;
            const QString asset = assetPath(QStringLiteral("assets/sounds/") + fileName);
            const QString stored = _prefs.getString(hashKey(name)).value_or(QString());
            const QString target = dir + QLatin1Char('/') + fileName;
            // The asset as it was when its record was made: nothing to read.
            const QString stamp = fileStamp(asset);
            if (!stamp.isEmpty() && !stored.isEmpty() && QFileInfo::exists(target) &&
                _prefs.getString(stampKey(name)) == stamp)
                continue;
            const QByteArray bytes = readFile(asset);
            const QString digest = _computeHash(bytes);
            // Only the record is compared: the file on disk is not read.
            if (!QFileInfo::exists(target) || stored != digest) {
                writeFile(target, bytes);
                _prefs.setString(hashKey(name), digest);
                _log.line(QStringLiteral("Updated default sound: ") + fileName);
            }
            if (!stamp.isEmpty())
                _prefs.setString(stampKey(name), stamp);
        } catch (const std::exception& e) {
            _log.line(QStringLiteral("Error copying default sound ") + name + QStringLiteral(": ") +
                      errorText(e));
        }
    }
    return true;
}

void SoundLibrary::_loadSounds() {
    _sounds.clear();
    if (!_soundsDir || !QDir(*_soundsDir).exists())
        return;
    QStringList builtIns;
    for (const auto& entry : _loadSoundsManifest())
        builtIns.append(entry.first);

    for (const QFileInfo& file : plainFiles(*_soundsDir)) {
        const QString path = *_soundsDir + QLatin1Char('/') + file.fileName();
        const QString fileName = lastComponent(path);
        const QString extension =
            fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
        if (std::find(kAudioExtensions.begin(), kAudioExtensions.end(), extension) ==
            kAudioExtensions.end())
            continue;
        const QString base = withoutExtension(fileName);
        SoundItem item;
        item.id = idOf(base);
        item.name = _capitalize(base);
        item.filePath = path;
        item.iconCodePoint = _getIconForSound(base);
        item.isBuiltIn = builtIns.contains(item.id);
        _sounds.append(item);
    }

    // Built-ins in manifest order, then the user's sounds by name (character codes).
    std::stable_sort(_sounds.begin(), _sounds.end(), [&](const SoundItem& a, const SoundItem& b) {
        const qsizetype ia = builtIns.indexOf(a.id);
        const qsizetype ib = builtIns.indexOf(b.id);
        if (ia >= 0 && ib >= 0)
            return ia < ib;
        if (ia >= 0 || ib >= 0)
            return ia >= 0;
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    _log.line(QStringLiteral("Loaded %1 sounds from storage").arg(_sounds.size()));
    emit changed();
}

QString SoundLibrary::baseNameOf(const QString& path) {
    return withoutExtension(lastComponent(path));
}

QString SoundLibrary::_computeHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString SoundLibrary::_capitalize(const QString& text) {
    if (text.isEmpty())
        return text;
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

int SoundLibrary::_getIconForSound(const QString& baseName) {
    const QString lower = baseName.toLower();
    for (const IconRule& rule : kIconRules)
        for (const char* keyword : rule.keywords)
            if (keyword && lower.contains(QLatin1String(keyword)))
                return rule.codePoint;
    return SoundIcon::kMusicNote;
}

void SoundLibrary::addSound() {
    if (_adding)
        return;
    _log.line(QStringLiteral("Opening file picker for new sound..."));
    _adding = true;
    QPointer<SoundLibrary> self(this);
    try {
        _picker.pickFile(kPickerExtensions, [self](const FilePickResult& picked) {
            if (self)
                self->finishAddSound(picked);
        });
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error adding sound: ") + errorText(e));
        endAddSound();
    }
}

void SoundLibrary::endAddSound() {
    _adding = false;
    emit addSoundFinished();
}

namespace {
// The user's file under a name that no built-in has, compared as ids (without case, blanks as
// "_"): "Rain.mp3" beside the built-in "rain" becomes "Rain 2.mp3", so it neither replaces the
// built-in's file nor is taken for it.
QString ownName(const QString& fileName, const std::vector<std::pair<QString, QString>>& manifest) {
    const auto builtIn = [&](const QString& name) {
        const QString id = idOf(withoutExtension(name));
        return std::any_of(manifest.begin(), manifest.end(),
                           [&](const auto& e) { return e.first.toLower() == id; });
    };
    const QString base = withoutExtension(fileName);
    const QString extension = fileName.mid(base.size());
    QString name = fileName;
    for (int n = 2; builtIn(name); ++n)
        name = base + QStringLiteral(" %1").arg(n) + extension;
    return name;
}
} // namespace

namespace {
// What the worker did, for the user-interface thread to log and act on.
struct CopyOutcome {
    QStringList logLines;
    QString error;
    bool refused = false; // the file is no sound this program can play; nothing was changed
};

// Whether the file opens as audio and gives its first frames.
bool decodes(AudioPlayerFactory& players, const QString& path, QString& error) {
    auto stream = players.openStream(path, error);
    if (!stream)
        return false;
    std::array<std::int16_t, 4096> frames{};
    const std::int64_t perRead = std::int64_t(frames.size()) / std::max(stream->channels(), 1);
    if (stream->read(frames.data(), perRead) > 0)
        return true;
    error = QStringLiteral("no sound could be decoded");
    return false;
}

// Replaces the user's sound in the folder: every earlier user sound (and any stray file) goes,
// then the picked file is copied in under its own name. Runs off the user-interface thread.
CopyOutcome copyUserSound(AudioPlayerFactory& players, const QString& picked, const QString& dir,
                          const QString& name, const QStringList& builtIns) {
    CopyOutcome out;
    try {
        const QString source = QFileInfo(picked).canonicalFilePath();
        // The earlier sound goes only when the new one can be read and decodes to sound.
        if (QFile probe(picked); !probe.open(QIODevice::ReadOnly))
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(picked, probe.errorString()));
        out.refused = !decodes(players, picked, out.error);
        if (out.refused)
            return out;
        if (QDir(dir).exists()) {
            for (const QFileInfo& file : plainFiles(dir)) {
                if (builtIns.contains(SoundLibrary::baseNameOf(file.fileName()).toLower()))
                    continue;
                // The picked file may itself live in the sounds folder: keep it.
                if (!source.isEmpty() && file.canonicalFilePath() == source)
                    continue;
                removeFile(file.filePath());
                out.logLines.append(QStringLiteral("Removed old custom sound: ") + file.fileName());
            }
        }
        const QString target = dir + QLatin1Char('/') + name;
        if (source.isEmpty() || QFileInfo(target).canonicalFilePath() != source)
            copyFile(picked, target);
        out.logLines.append(QStringLiteral("Copied sound to: ") + target);
    } catch (const std::exception& e) {
        out.error = errorText(e);
    }
    return out;
}
} // namespace

void SoundLibrary::finishAddSound(const FilePickResult& picked) {
    try {
        if (!picked.error.isEmpty())
            throw FileError(picked.error);
        if (picked.path.isEmpty()) {
            endAddSound();
            return;
        }
        const QString pickedName = picked.name.isEmpty() ? lastComponent(picked.path) : picked.name;
        _log.line(QStringLiteral("Selected file: ") + pickedName + QStringLiteral(", path: ") +
                  picked.path);
        if (!_soundsDir) {
            endAddSound();
            return;
        }
        const Manifest manifest = _loadSoundsManifest();
        const QString name = ownName(pickedName, manifest);
        QStringList builtIns;
        for (const auto& entry : manifest)
            builtIns.append(entry.first);

        // A long file would hold the window for its whole copy: the worker copies, and the
        // watcher (gone with this library) brings the outcome back to this thread.
        auto promise = std::make_shared<QPromise<CopyOutcome>>();
        auto* watcher = new QFutureWatcher<CopyOutcome>(this);
        watcher->setFuture(promise->future());
        connect(watcher, &QFutureWatcher<CopyOutcome>::finished, this, [this, watcher, name] {
            watcher->deleteLater();
            const CopyOutcome outcome = watcher->result();
            for (const QString& line : outcome.logLines)
                _log.line(line);
            if (!outcome.error.isEmpty()) {
                _log.line(QStringLiteral("Error adding sound: ") + outcome.error);
                if (outcome.refused)
                    emit soundRefused(name);
                endAddSound();
                return;
            }
            _picker.clearTemporaryFiles();
            _log.line(QStringLiteral("Cleared file picker temporary cache"));
            _loadSounds();
            emit soundAdded(idOf(withoutExtension(name)));
            endAddSound();
        });
        QThreadPool::globalInstance()->start(
            [promise, players = &_players, path = picked.path, dir = *_soundsDir, name, builtIns] {
                promise->start();
                promise->addResult(copyUserSound(*players, path, dir, name, builtIns));
                promise->finish();
            });
    } catch (const std::exception& e) {
        _log.line(QStringLiteral("Error adding sound: ") + errorText(e));
        endAddSound();
    }
}

} // namespace qb
