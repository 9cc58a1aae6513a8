#pragma once

// The engine's workspace: opens databases and keeps the transaction the connection holds pending.

#include "common/result.h"
#include "mdb/database.h"

#include <functional>
#include <memory>
#include <vector>

namespace tolvik::app {

// The engine's workspace: opens databases and holds the transaction the connection keeps
// pending. Databases are only read, so a transaction has nothing to write; its begin, commit
// and rollback are still kept, in order, so that the sequence the program goes through can be
// checked. Virtual so that tests can make a step fail.
class Workspace {
public:
    enum class Event { Begin, Commit, Rollback, Close };

    explicit Workspace(mdb::OpenOptions options = {});
    virtual ~Workspace();

    virtual Result<void> beginTrans();
    // Commit and rollback end the pending transaction; without one they fail (3034).
    virtual Result<void> commitTrans();
    virtual Result<void> rollback();
    // `password` opens a database protected by one; it is not kept.
    virtual Result<std::shared_ptr<mdb::Database>> openDatabase(const QString& path, const Password& password = {});
    // Ends a pending transaction without committing it.
    virtual void close();

    bool inTransaction() const { return inTransaction_; }
    const std::vector<Event>& events() const { return events_; }

private:
    mdb::OpenOptions options_;
    bool inTransaction_ = false;
    std::vector<Event> events_;
};

// Where the connection takes the default workspace from: a new Workspace in the program,
// something else in tests.
using WorkspaceSource = std::function<Result<std::shared_ptr<Workspace>>()>;
Result<std::shared_ptr<Workspace>> defaultWorkspace();

}  // namespace tolvik::app
