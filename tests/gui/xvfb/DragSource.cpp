// A drag source for the tests under Xvfb: a small window that, pressed, starts a
// drag of the files named on its command line as a text/uri-list (no names: an
// empty list). It tells on stdout, one line each, when the drag starts
// ("dragging"), every answer of the window under the pointer ("status taken",
// "status refused": XDND's status messages, seen as they arrive, so a refusal is
// told as surely as an acceptance) and how the drag ended ("done copy", "done
// ignore"). It then stays up to hand the data to a target that asks late, until
// killed or after two minutes.
// Usage: drag-source [FILE...]
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

const char* ActionName(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return "copy";
    case Qt::MoveAction: return "move";
    case Qt::LinkAction: return "link";
    case Qt::IgnoreAction: return "ignore";
    default: return "other";
    }
}

void Tell(const char* what, const char* action = nullptr) {
    if (action) std::printf("%s %s\n", what, action);
    else std::printf("%s\n", what);
    std::fflush(stdout);
}

// Tells every XdndStatus that reaches this program.
class StatusWatch : public QAbstractNativeEventFilter {
public:
    explicit StatusWatch(xcb_connection_t* connection) {
        const char name[] = "XdndStatus";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (reply) status_ = reply->atom;
        free(reply);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || status_ == XCB_NONE) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == status_) Tell("status", client->data.data32[1] & 1 ? "taken" : "refused");
        return false; // Qt's drag handles it as ever
    }

private:
    xcb_atom_t status_ = XCB_NONE;
};

class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || dragged_) return;
        dragged_ = true;
        auto* data = new QMimeData;
        // Set as bytes, so that no names still offers the type with nothing in it.
        QByteArray list;
        for (const QUrl& url : urls_) list += url.toEncoded() + "\r\n";
        data->setData("text/uri-list", list);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        Tell("dragging");
        Tell("done", ActionName(drag->exec(Qt::CopyAction, Qt::CopyAction)));
    }

private:
    QList<QUrl> urls_;
    bool dragged_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "drag-source: not on X11\n");
        return 2;
    }
    StatusWatch watch(x11->connection());
    app.installNativeEventFilter(&watch);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) urls.append(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
    Source source(urls);
    source.setWindowTitle("drag source");
    source.setGeometry(0, 0, 160, 120);
    source.show();
    QTimer::singleShot(120 * 1000, &app, &QApplication::quit);
    return app.exec();
}
