#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace qb {

// Word-wrapped, centred text in one colour at a pixel size of the application font.
class WrappedText final : public QWidget {
    Q_OBJECT
public:
    WrappedText(int pixelSize, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    QString text() const { return _text; }
    QColor color() const { return _color; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

    int _pixelSize;
    QString _text;
    QColor _color;
};

} // namespace qb
