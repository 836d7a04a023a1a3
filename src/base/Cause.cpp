/*
 * Sorts a system error number into a Cause, names each CauseKind for the log, and joins kind, code
 * and detail into one log line; logText builds on causeKindName.
 */
#include "base/Cause.h"

#include <cerrno>
#include <utility>

namespace yomikura {

Cause Cause::ofErrno(int error, std::string detail)
{
    // Any errno not listed below, zero included, stays FileSystem; the number is kept as the code
    // in every case.
    CauseKind kind = CauseKind::FileSystem;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        kind = CauseKind::DiskFull;
        break;
    case EROFS:
    case EACCES:
    case EPERM:
        kind = CauseKind::NotWritable;
        break;
    default:
        break;
    }
    return {kind, error, std::move(detail)};
}

std::string_view causeKindName(CauseKind kind) noexcept
{
    switch (kind) {
    case CauseKind::Unknown:
        return "Unknown";
    case CauseKind::Cancelled:
        return "Cancelled";
    case CauseKind::TlsUnavailable:
        return "TlsUnavailable";
    case CauseKind::HostNotFound:
        return "HostNotFound";
    case CauseKind::NoConnection:
        return "NoConnection";
    case CauseKind::CertificateRefused:
        return "CertificateRefused";
    case CauseKind::InsecureRedirect:
        return "InsecureRedirect";
    case CauseKind::HttpStatus:
        return "HttpStatus";
    case CauseKind::TooManyRedirects:
        return "TooManyRedirects";
    case CauseKind::Stalled:
        return "Stalled";
    case CauseKind::TooLarge:
        return "TooLarge";
    case CauseKind::ConnectionBroken:
        return "ConnectionBroken";
    case CauseKind::NotAnArchive:
        return "NotAnArchive";
    case CauseKind::DamagedArchive:
        return "DamagedArchive";
    case CauseKind::ArchiveRefused:
        return "ArchiveRefused";
    case CauseKind::NoText:
        return "NoText";
    case CauseKind::NoCatalogue:
        return "NoCatalogue";
    case CauseKind::NoRecords:
        return "NoRecords";
    case CauseKind::DiskFull:
        return "DiskFull";
    case CauseKind::NotWritable:
        return "NotWritable";
    case CauseKind::FileSystem:
        return "FileSystem";
    case CauseKind::RecordNotWritable:
        return "RecordNotWritable";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; each
    // named kind returns inside the switch.
    return "?";
}

std::string logText(const Cause& cause)
{
    std::string text(causeKindName(cause.kind));
    // A zero code is left out: Cause{HttpStatus, 404, "not found"} gives "HttpStatus 404: not
    // found", while code 0 with detail "x" gives "Unknown: x".
    if (cause.code != 0)
        text.append(" ").append(std::to_string(cause.code));
    if (!cause.detail.empty())
        text.append(": ").append(cause.detail);
    return text;
}

} // namespace yomikura
