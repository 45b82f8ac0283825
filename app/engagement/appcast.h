#pragma once

#include "semver.h"

#include <optional>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb {

// One release in an appcast: an RSS 2.0 item with the appcast extensions. The version and the
// short version string may sit on the item or on its enclosure; the item's own element wins.
struct AppcastItem {
    QString title;
    QString version;      // the machine-readable version
    QString shortVersion; // the version as shown
    QString os;           // the enclosure's operating system; empty means any
    QString url;          // the enclosure's address

    // The version compared by the checker: the machine-readable one when it is a semantic
    // version, else the short version string when that is one.
    std::optional<SemVer> semver() const;
};

// Reads an appcast. Refuses, as a whole, a document with a document type declaration (so no
// entity is ever expanded and nothing external is loaded), anything that is not well-formed
// XML, and anything that is not an RSS document. Nothing for a refused document.
std::optional<QList<AppcastItem>> parseAppcast(QByteArrayView document);

// The operating-system names of the enclosures meant for this system ("linux"; "windows" and
// "windows-x64" on 64-bit Windows).
QStringList runningOsNames();

// The newest item for a system with these names: items for any system or for one of these, with
// a version, and with an https download address (a feed must not make the program open a local
// file or another scheme). The first of equal versions wins.
std::optional<AppcastItem> bestAppcastItem(const QList<AppcastItem>& items,
                                           const QStringList& osNames);

} // namespace qb
