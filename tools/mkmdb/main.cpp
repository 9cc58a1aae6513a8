// mkmdb: writes the database a JSON description describes.

#include "description.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Exit code 2 is for wrong usage, and 1 for a description that does not load or a file that
    // cannot be written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkmdb DESCRIPTION.json OUT.mdb\n");
        return 2;
    }
    auto db = mkmdb::loadDescription(argv[1]);
    if (!db) {
        std::fprintf(stderr, "mkmdb: %s: %s\n", argv[1], qPrintable(db.error().message));
        return 1;
    }
    if (auto written = db->write(argv[2]); !written) {
        std::fprintf(stderr, "mkmdb: %s: %s\n", argv[1], qPrintable(written.error().message));
        return 1;
    }
    return 0;
}
