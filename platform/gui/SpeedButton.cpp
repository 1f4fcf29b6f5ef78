/*
 * Builds the button and its glyph: clicks go to OnClick, and each glyph pixel matching the
 * bottom-left pixel's colour is cleared before the image becomes the icon, sized to match.
 */
#include "SpeedButton.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

TSpeedButton::TSpeedButton(QWidget* parent) : TFontControl<QPushButton>(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFlat(false);
    connect(this, &QPushButton::clicked, this, [this] { CallEvent(OnClick, this); });
}

QPixmap TSpeedButton::GlyphPixmap(const QImage& glyph) {
    if (glyph.isNull()) return {};
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared below, so alpha never affects the match.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF)) line[x] = 0;
    }
    return QPixmap::fromImage(image);
}

void TSpeedButton::setGlyph(const QString& imagePath) {
    const QPixmap pixmap = GlyphPixmap(QImage(imagePath));
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
}
