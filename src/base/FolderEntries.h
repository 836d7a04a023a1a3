#pragma once

#include "base/FileDescriptor.h"

#include <string>
#include <vector>

namespace yomikura {

// Folder work relative to open folders, by the one rule the library keeps:
// what lies behind a link is never listed, emptied or deleted. A link met
// where a folder is looked for is removed as the link it is.

// Opens the folder name inside dir; a link in its place is refused.
FileDescriptor openFolderNoFollow(int dir, const std::string& name);

// Opens the folder name inside dir, through a link to a folder too: for
// writing into folders the reader may keep elsewhere.
FileDescriptor openFolderThroughLinks(int dir, const std::string& name);

// The names in an open folder, "." and ".." left out. False in ok when the
// listing failed part-way.
std::vector<std::string> entryNames(int folder, bool& ok);

// Deletes the entry name of dir: a file or a link at once, a folder with
// everything in it, depth first, each folder opened without following a
// link. Whether it is gone (true when it was never there).
bool removeEntry(int dir, const std::string& name);

// Deletes everything in the open folder, as removeEntry does. Whether the
// folder is empty now.
bool clearFolder(int folder);

} // namespace yomikura
