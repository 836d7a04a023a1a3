#pragma once

#include "library/StoreOutcome.h"

#include <filesystem>

namespace yomikura {

// Where a store run files one work's text, relative to the library folder.
struct FilingPlan
{
    // Such as 作者/作品.txt, 作者/作品/副題.txt, or 作者/序（044620）.txt
    // for a work whose usual name another work holds already.
    std::filesystem::path relativePath;
    // The text there is an older revision of this very work: the new text
    // takes its place in one step, and the old one is kept aside, never
    // deleted. When filing fails, the old text stays where it was.
    bool replaceRevised = false;
};

// What a store run asks and tells the library's record. Every call comes on
// the run's thread, one work at a time, in the order of the works.
class StoreLedger
{
public:
    virtual ~StoreLedger() = default;

    // Where the work goes. usual is the path its names give, relative to
    // the library folder.
    virtual FilingPlan planFiling(const MarkedWork& work, const std::filesystem::path& usual) = 0;

    // The work's text is whole under relativePath (relative to the library
    // folder). Not yet flushed to the disk: nothing heard here may be made
    // durable before runFlushed.
    virtual void textFiled(const MarkedWork& work, const std::filesystem::path& relativePath) = 0;

    // Once at the end of a run, after the library's file system was flushed:
    // what was heard may now be committed.
    virtual void runFlushed() = 0;
};

} // namespace yomikura
