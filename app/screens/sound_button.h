#pragma once

#include "theme/app_theme.h"

#include <QChar>
#include <QWidget>

namespace qb {

// The glyph that draws a sound icon (a stored code point, SoundIcon) in the shipped icon font,
// whose numbering differs. Unknown code points draw as the musical note.
QChar soundIconGlyph(int iconCodePoint);

// The sound control at the bottom of the timer screen. For now an empty rounded pill on the
// surface colour that holds the place; the row of sound choices comes later.
class SoundButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 48;

    explicit SoundButton(const AppColors& colors, QWidget* parent = nullptr);

    void setColors(const AppColors& colors);

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppColors _colors;
};

} // namespace qb
