#pragma once

#include <optional>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>

class QScreen;

namespace qb {

// One attached display, in logical pixels.
struct Display {
    QString id;
    QSizeF size;
    // Top-left corner of the area left free by task bars and docks; absent when unknown.
    std::optional<QPointF> visiblePosition;

    // The rectangle a window takes to cover this display: the visible area's corner (0, 0 when
    // unknown) with the display's full size.
    QRect bounds() const;

    bool operator==(const Display&) const = default;
};

// Lists the attached displays, primary first, and says when that list or a geometry changes.
class DisplayEnumerator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DisplayEnumerator() override = default;

    // All displays in a stable order; the primary display comes first.
    virtual QList<Display> displays() const = 0;

signals:
    // A display was added or removed, the primary changed, or a display's geometry changed.
    void displaysChanged();
};

// Follows the screens the GUI application knows about.
class QtDisplayEnumerator final : public DisplayEnumerator {
    Q_OBJECT
public:
    explicit QtDisplayEnumerator(QObject* parent = nullptr);

    QList<Display> displays() const override;

private:
    void watch(QScreen* screen);
};

// For tests: reports whatever it was given.
class FakeDisplayEnumerator final : public DisplayEnumerator {
    Q_OBJECT
public:
    using DisplayEnumerator::DisplayEnumerator;

    QList<Display> displays() const override { return _displays; }
    // Replaces the list and notifies.
    void setDisplays(QList<Display> displays) {
        _displays = std::move(displays);
        emit displaysChanged();
    }

private:
    QList<Display> _displays;
};

} // namespace qb
