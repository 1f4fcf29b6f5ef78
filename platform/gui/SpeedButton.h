#pragma once
// The speed button: a raised push button that never takes the focus and shows
// its glyph left of its caption.
#include "ControlBase.h"

#include <QPushButton>

class TSpeedButton : public TFontControl<QPushButton> {
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    TNotifyEvent OnClick;

    // Form description: the glyph's image file (a resource). The colour of its
    // bottom-left pixel is drawn transparent wherever it occurs.
    void setGlyph(const QString& imagePath);
    // false: the button paints its whole face itself.
    void setTransparent(bool transparent) { setAutoFillBackground(!transparent); }

    // The picture as it is drawn: the glyph with its transparent colour removed.
    static QPixmap GlyphPixmap(const QImage& glyph);
};
