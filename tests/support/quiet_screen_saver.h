#pragma once

#include "export/export_seams.h"

namespace tolvik::test {

// The screen saver's switch for tests: remembers its setting and touches no desktop.
class QuietScreenSaver final : public exporting::ScreenSaver {
public:
    void setActive(bool on) override { active = on; }
    bool active = true;
};

}  // namespace tolvik::test
