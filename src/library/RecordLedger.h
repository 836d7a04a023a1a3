#pragma once

#include "library/LibraryRecord.h"
#include "library/RecordedWork.h"
#include "library/StoreLedger.h"
#include "library/TextFingerprint.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace yomikura {

// The library's record as a store run sees it: it tells the run where each
// work goes and records what the run filed.
//
// - A recorded work goes where its text is recorded. When that text is
//   there, unchanged, and the work's archive is the one recorded, the plan
//   finds it stored; otherwise (a new archive, a text gone or altered) the
//   new text replaces the old one.
// - A work without a record goes to its usual path, unless that path is
//   recorded for another work or holds something other than a plain text:
//   then to the title (or subtitle) followed by its 作品ID in full-width
//   brackets, 序（044620）.txt, in the same folder. Names that only become
//   equal on the way to disk ("誰が?" and "誰が？", a 255-byte cut) meet as
//   equal paths here, so they are told apart the same way. An unrecorded
//   text at the chosen path counts as the work's own and is adopted.
//
// Rows are held until runFlushed and then written in one transaction. The
// ledger uses its record on the run's thread only.
class RecordLedger : public StoreLedger
{
public:
    explicit RecordLedger(LibraryRecord& record);

    FilingPlan planFiling(const MarkedWork& work, const std::filesystem::path& usual) override;
    void textFiled(const MarkedWork& work, const std::filesystem::path& relativePath) override;
    void runFlushed() override;

    // The path a work is filed under when its usual one is taken: the file
    // name's stem followed by the 作品ID in full-width brackets, cut to fit
    // without ever cutting the 作品ID. attempt 1 is the plain form; later
    // attempts add "-2", "-3" to the 作品ID, for a catalogue without IDs.
    static std::string alternativePath(const MarkedWork& work, const std::filesystem::path& usual,
                                       int attempt);

private:
    // What lay at the planned path when the plan was made.
    struct Plan
    {
        std::string path;
        std::optional<FileStamp> stamp{};
        bool replacing = false;
    };

    FilingPlan planRecorded(const std::string& key, const RecordedWork& recorded, const MarkedWork& work);
    FilingPlan planUnrecorded(const std::string& key, const MarkedWork& work,
                              const std::filesystem::path& usual);
    bool isFree(const std::string& path) const;
    void put(RecordedWork work);

    LibraryRecord& m_record;
    std::unordered_map<std::string, RecordedWork> m_byKey;
    std::unordered_map<std::string, std::string> m_keyByPath;
    std::unordered_map<std::string, Plan> m_plans;
    std::unordered_map<std::string, RecordedWork> m_pending;
};

} // namespace yomikura
