#pragma once

// Whether libmdb can parse a property block of the catalog safely.

#include <QByteArrayView>

namespace tolvik::mdb {

// Whether libmdb can parse a property block (the LvProp value of a catalog row) safely.
// libmdb trusts every length in the block: a record length of zero makes it loop for ever and
// lengths past the end make it read outside the block. Checked before it reads the catalog.
bool propertiesSound(QByteArrayView block);

}  // namespace tolvik::mdb
