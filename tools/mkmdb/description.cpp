#include "description.h"

namespace mkmdb {

tolvik::Result<Database> loadDescription(const std::string&)
{
    return tolvik::Error{0, "descriptions are not read yet"};
}

}  // namespace mkmdb
