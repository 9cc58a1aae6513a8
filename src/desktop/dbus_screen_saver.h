#pragma once

// The desktop's screen saver switched off and on through org.freedesktop.ScreenSaver.

#include "export/export_seams.h"

#include <cstdint>

namespace tolvik::desktop {

// The desktop's screen saver switched through org.freedesktop.ScreenSaver: off is an
// inhibition held until it is switched on again. Without a session bus or that service
// nothing happens.
class DBusScreenSaver final : public exporting::ScreenSaver {
public:
    ~DBusScreenSaver() override;
    void setActive(bool active) override;

private:
    uint32_t cookie_ = 0;
    bool inhibited_ = false;
};

}  // namespace tolvik::desktop
