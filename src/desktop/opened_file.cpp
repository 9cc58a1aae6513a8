// Taking the file the program was started on into the state.

#include "desktop/opened_file.h"

#include "common/error_catalog.h"
#include "condfile/condition_browser.h"
#include "condfile/condition_file.h"
#include "mdb/file_header.h"

#include <QFile>
#include <QFileInfo>

namespace tolvik::desktop {

namespace {

// The largest first page of any Access version; a shorter file is read whole.
constexpr qint64 kFirstPageBytes = 4096;

bool isAccessDatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return mdb::parseFileHeader(file.read(kFirstPageBytes)).has_value();
}

}  // namespace

OpenedFile takeOpenedFile(app::AppState& state, const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(absolute).isFile()) return {false, fileNotFound(absolute).message};
    if (condfile::hasConditionExtension(absolute)) {
        const Result<void> read = condfile::readConditionFile(absolute, state);
        if (!read.ok()) return {false, read.error().message};
        return {true, {}};
    }
    if (!isAccessDatabase(absolute)) return {false, unrecognisedFormat(absolute).message};
    state.DbName = absolute;
    return {};
}

}  // namespace tolvik::desktop
