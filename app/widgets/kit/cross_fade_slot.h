#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace qb {

// One place that shows one of two views at a time; a new view fades in while the old one fades
// out (ease in and out), then the old one is deleted. Children are centred, or, with a row
// height, centred in a row of that height along the bottom edge (a taller child stands on the
// bottom edge and reaches up). Only what the children take (their masks) receives clicks.
class CrossFadeSlot final : public QWidget {
    Q_OBJECT
public:
    CrossFadeSlot(int durationMs, QWidget* parent = nullptr);

    // Takes ownership of the child and shows it; the previous child leaves.
    void setChild(QWidget* child, bool animate);
    QWidget* current() const { return _current; }
    bool isFading() const;
    void setRowHeight(int height);
    // Takes the children's masks again; a child calls it when its own mask changes.
    void refreshMask();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void finishFade();
    void centre(QWidget* child);

    QPointer<QWidget> _current;
    QPointer<QWidget> _outgoing;
    QVariantAnimation* _fade;
    int _rowHeight = 0;
};

} // namespace qb
