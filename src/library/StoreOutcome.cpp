/*
 * Sorts store outcomes into failures and non-failures, and names each enumerator for logs. Both
 * switches list every enumerator and have no default, so each outcome is decided in one place.
 */
#include "library/StoreOutcome.h"

namespace yomikura {

bool isFailure(StoreOutcome outcome) noexcept
{
    switch (outcome) {
    case StoreOutcome::Stored:
    case StoreOutcome::AlreadyStored:
    case StoreOutcome::Skipped:
        return false;
    case StoreOutcome::NoAddress:
    case StoreOutcome::FolderFailed:
    case StoreOutcome::TlsFailed:
    case StoreOutcome::DownloadFailed:
    case StoreOutcome::UnpackFailed:
    case StoreOutcome::MoveFailed:
    case StoreOutcome::Cancelled:
        return true;
    }
    // A value outside the enumerators, which a cast can produce, counts as a failure.
    return true;
}

std::string_view outcomeName(StoreOutcome outcome) noexcept
{
    switch (outcome) {
    case StoreOutcome::Stored:
        return "Stored";
    case StoreOutcome::AlreadyStored:
        return "AlreadyStored";
    case StoreOutcome::Skipped:
        return "Skipped";
    case StoreOutcome::NoAddress:
        return "NoAddress";
    case StoreOutcome::FolderFailed:
        return "FolderFailed";
    case StoreOutcome::TlsFailed:
        return "TlsFailed";
    case StoreOutcome::DownloadFailed:
        return "DownloadFailed";
    case StoreOutcome::UnpackFailed:
        return "UnpackFailed";
    case StoreOutcome::MoveFailed:
        return "MoveFailed";
    case StoreOutcome::Cancelled:
        return "Cancelled";
    }
    // That same out-of-range value is named "?" rather than left empty.
    return "?";
}

} // namespace yomikura
