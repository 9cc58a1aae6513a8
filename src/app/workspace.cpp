// The workspace's transaction bookkeeping and the databases it opens.

#include "workspace.h"

#include "common/error_catalog.h"

namespace tolvik::app {

Workspace::Workspace(mdb::OpenOptions options) : options_(std::move(options)) {}

Workspace::~Workspace() = default;

// A begin while one is already pending is recorded again; there is no nesting count, so a single
// commit or rollback afterwards ends it.
Result<void> Workspace::beginTrans() {
    inTransaction_ = true;
    events_.push_back(Event::Begin);
    return {};
}

Result<void> Workspace::commitTrans() {
    // Without a pending transaction nothing is recorded, and the error built by commitWithoutBegin
    // comes back instead.
    if (!inTransaction_) return commitWithoutBegin();
    inTransaction_ = false;
    events_.push_back(Event::Commit);
    return {};
}

Result<void> Workspace::rollback() {
    // A rollback without a pending transaction answers the same error as a commit without a begin.
    if (!inTransaction_) return commitWithoutBegin();
    inTransaction_ = false;
    events_.push_back(Event::Rollback);
    return {};
}

Result<std::shared_ptr<mdb::Database>> Workspace::openDatabase(const QString& path, const Password& password) {
    // The password goes into a copy, so options_ never holds it and each open gets only its own.
    mdb::OpenOptions options = options_;
    options.password = password;
    return mdb::Database::open(path, options);
}

void Workspace::close() {
    // Clears a pending transaction without recording a Commit or Rollback, so events() shows only
    // Close.
    inTransaction_ = false;
    events_.push_back(Event::Close);
}

// The program's source never fails; the Result shape lets test sources fail.
Result<std::shared_ptr<Workspace>> defaultWorkspace() { return std::make_shared<Workspace>(); }

}  // namespace tolvik::app
