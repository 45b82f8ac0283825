/*
 * Turns the bytes of an update feed into a list of releases and picks the one to offer.
 * parseAppcast walks the XML once as a stream, tracking the element depth and one pending item,
 * and gives either the whole list or nothing. bestAppcastItem then filters that list by system and
 * address and keeps the highest version, which AppcastItem::semver reads from the strings the
 * parser stored. An unusable version or address therefore costs one item, while malformed XML
 * costs the whole feed.
 */
#include "appcast.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace qb {

namespace {

const QString kSparkleNs = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
// Far more than any real feed; a longer list is read no further.
constexpr qsizetype kMaxItems = 1000;
constexpr qsizetype kMaxTextChars = 4096;

// The text of a simple element; nothing when it holds elements or is too long.
std::optional<QString> elementText(QXmlStreamReader& xml) {
    // readElementText also consumes the matching end tag, so a caller that counts depth has to
    // count that end itself. An empty element gives an empty string, not a failure.
    QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.hasError() || text.size() > kMaxTextChars)
        return std::nullopt;
    return text.trimmed();
}

QString attribute(const QXmlStreamAttributes& attrs, const QString& ns, QLatin1StringView name) {
    const QStringView v = attrs.value(ns, name);
    // An overlong attribute becomes empty, just like a missing one, and does not refuse the
    // document as an overlong element does.
    return v.size() > kMaxTextChars ? QString() : v.trimmed().toString();
}

} // namespace

std::optional<SemVer> AppcastItem::semver() const {
    // With version "2041" and shortVersion "2.4.1", the first has one number instead of three and
    // fails to parse, so 2.4.1 is compared.
    if (auto v = SemVer::parse(version))
        return v;
    return SemVer::parse(shortVersion);
}

std::optional<QList<AppcastItem>> parseAppcast(QByteArrayView document) {
    QXmlStreamReader xml(document.toByteArray());
    // Belt and braces: a declaration is refused below before any reference could be met.
    xml.setEntityExpansionLimit(64);
    QList<AppcastItem> items;
    bool seenRss = false;
    // Counts the open elements: rss is 1, channel 2, item 3 and the item's own children 4. The
    // same names at another depth are ignored.
    int depth = 0;
    bool inChannel = false;
    std::optional<AppcastItem> item;
    // Elements of the item that were set on the item itself, so the enclosure does not override.
    bool itemHasVersion = false;
    bool itemHasShort = false;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            const QStringView ns = xml.namespaceUri();
            if (depth == 1) {
                if (name != u"rss" || !ns.isEmpty())
                    return std::nullopt;
                seenRss = true;
            } else if (depth == 2 && name == u"channel" && ns.isEmpty()) {
                inChannel = true;
            } else if (depth == 3 && inChannel && name == u"item" && ns.isEmpty()) {
                item = AppcastItem{};
                itemHasVersion = itemHasShort = false;
            } else if (depth == 4 && item) {
                if (ns.isEmpty() && name == u"title") {
                    const auto t = elementText(xml);
                    if (!t)
                        return std::nullopt;
                    item->title = *t;
                    // elementText has already consumed the end tag, so the EndElement case never
                    // sees it. Without this step depth would stay at 4 and the next sibling would
                    // count as 5 and be skipped.
                    --depth;
                } else if (ns == kSparkleNs && name == u"version") {
                    const auto t = elementText(xml);
                    if (!t)
                        return std::nullopt;
                    item->version = *t;
                    itemHasVersion = true;
                    --depth;
                } else if (ns == kSparkleNs && name == u"shortVersionString") {
                    const auto t = elementText(xml);
                    if (!t)
                        return std::nullopt;
                    item->shortVersion = *t;
                    itemHasShort = true;
                    --depth;
                } else if (ns.isEmpty() && name == u"enclosure") {
                    const auto attrs = xml.attributes();
                    // The end of the enclosure is still reported by the reader, so depth is left
                    // alone here. A second enclosure in the same item overwrites the url and os of
                    // the first.
                    item->url = attribute(attrs, QString(), QLatin1StringView("url"));
                    item->os = attribute(attrs, kSparkleNs, QLatin1StringView("os"));
                    // The flags make the order irrelevant: an earlier element blocks the
                    // attribute, and a later element simply overwrites it. An element that is
                    // present but empty blocks it too.
                    if (!itemHasVersion)
                        item->version = attribute(attrs, kSparkleNs, QLatin1StringView("version"));
                    if (!itemHasShort)
                        item->shortVersion =
                            attribute(attrs, kSparkleNs, QLatin1StringView("shortVersionString"));
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Depth still counts the element being closed, so 3 means that an item ends; the
            // decrement has to come after these tests.
            if (depth == 3 && item) {
                // Items past the cap are still parsed and then dropped, so malformed XML behind
                // them refuses the feed as well.
                if (items.size() < kMaxItems)
                    items.append(*item);
                item.reset();
            } else if (depth == 2) {
                inChannel = false;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also stops on a reader error, such as a truncated document, so the error has to be
    // told apart from a normal end. An rss root without items gives an empty list, not a refusal.
    if (xml.hasError() || !seenRss)
        return std::nullopt;
    return items;
}

QStringList runningOsNames() {
#if defined(Q_OS_WIN)
#if defined(Q_PROCESSOR_X86_64)
    return {QStringLiteral("windows"), QStringLiteral("windows-x64")};
#else
    return {QStringLiteral("windows")};
#endif
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("macos")};
#else
    return {QStringLiteral("linux")};
#endif
}

std::optional<AppcastItem> bestAppcastItem(const QList<AppcastItem>& items,
                                           const QStringList& osNames) {
    std::optional<AppcastItem> best;
    std::optional<SemVer> bestVersion;
    for (const AppcastItem& item : items) {
        if (!item.os.isEmpty() && !osNames.contains(item.os, Qt::CaseInsensitive))
            continue;
        const QUrl url(item.url, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
            continue;
        const auto version = item.semver();
        if (!version)
            continue;
        // Strictly greater keeps the earlier item on a tie: 1.2.0+5 followed by 1.2.0+9 stays at
        // 1.2.0+5, because build metadata does not count.
        if (!bestVersion || *version > *bestVersion) {
            best = item;
            bestVersion = version;
        }
    }
    return best;
}

} // namespace qb
