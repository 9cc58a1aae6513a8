#pragma once

// Date parameters in search keys (%%TODAY%%, %%TODAY-1M%% ...) replaced by dates.

#include "common/clock.h"

#include <QString>

namespace tolvik::query {

// Replaces the first date parameter of a search key with the date it stands for, as
// "yyyy/mm/dd": "%%TODAY%%", or "%%TODAY" sign digits unit "%%" with the unit D, M or Y
// (e.g. #%%TODAY-1M%%# → #2024/02/05# on 5 March 2024). Month and year moves keep the day
// and fall on the month's last day when the target month is shorter.
//
// Only the first "%%TODAY" is looked at. When it does not begin a well-formed token, or the
// move leaves the years 100 to 9999, the key comes back unchanged: the engine then reports
// what it makes of the text.
QString expandDateParam(const QString& key, const Clock& clock);

}  // namespace tolvik::query
