// Inhibiting and releasing the desktop's screen saver over D-Bus.

#include "dbus_screen_saver.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tolvik::desktop {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

}  // namespace

// Destruction lifts any inhibition still held, so the screen saver is not left off.
DBusScreenSaver::~DBusScreenSaver() { setActive(true); }

void DBusScreenSaver::setActive(bool active) {
    // True when the request matches the current state, either on while not inhibited or off while
    // inhibited; in both cases no call is made.
    const bool alreadyAsAsked = active != inhibited_;
    if (alreadyAsAsked) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusInterface screenSaver(kService, kPath, kService, bus);
    if (!screenSaver.isValid()) return;
    if (!active) {
        const QDBusReply<uint32_t> reply = screenSaver.call(
            QStringLiteral("Inhibit"), QStringLiteral("Tolvik for Access"), QStringLiteral("ＣＳＶファイル作成中"));
        // When Inhibit fails, inhibited_ stays false, so a later request to switch on makes no
        // UnInhibit call.
        if (!reply.isValid()) return;
        cookie_ = reply.value();
        inhibited_ = true;
    } else {
        // The cookie from Inhibit names the inhibition to lift; inhibited_ is cleared whatever the
        // reply.
        screenSaver.call(QStringLiteral("UnInhibit"), cookie_);
        inhibited_ = false;
    }
}

}  // namespace tolvik::desktop
