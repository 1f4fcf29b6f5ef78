#pragma once
// What every control of the layer shares: the sender type of events, the one
// guarded way an event handler is called, and the description's font settings.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <functional>

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs the handler, if any. An exception that escapes it is shown in the
// exception box and goes no further: Qt's event loop never sees one.
void CallEvent(const TNotifyEvent& handler, TObject* sender) noexcept;

// The form description gives fonts as a character height in pixels stored
// negative (-14 is 14 px without internal leading) and a colour of their own.
template <class Base>
class TFontControl : public Base {
public:
    using Base::Base;
    void setFontHeight(int height) {
        QFont font = Base::font();
        font.setPixelSize(height < 0 ? -height : height);
        Base::setFont(font);
    }
    void setFontColor(const QColor& color) {
        QPalette palette = Base::palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::ButtonText, color);
        Base::setPalette(palette);
    }
};
