#pragma once

#include <string>
#include <string_view>

namespace yomikura {

// Why something failed. The kind is what the reader is told, in words of the
// command layer; code goes with some kinds (the HTTP status, the errno); the
// detail is the technical text of the library or system that failed (a
// libcurl or libzip message, strerror, an SQLite code), for the log.
enum class CauseKind
{
    Unknown,   // nothing more is known
    Cancelled, // the reader stopped the command

    // The network.
    TlsUnavailable,     // TLS cannot be initialised
    HostNotFound,       // the server's name does not resolve
    NoConnection,       // refused, unreachable, or no answer to the connect
    CertificateRefused, // the TLS handshake or the server's certificate failed
    InsecureRedirect,   // sent to another scheme, or from https to http
    HttpStatus,         // a final status other than 200; code holds it
    TooManyRedirects,
    Stalled,          // nothing received for too long
    TooLarge,         // larger than the program accepts
    ConnectionBroken, // any other failure of a transfer

    // What was received.
    NotAnArchive,   // not a ZIP file at all (an HTML page, say)
    DamagedArchive, // a ZIP file that cannot be read
    ArchiveRefused, // a member the program will not unpack (escapes its folder, over the cap)
    NoText,         // no text file in the archive
    NoCatalogue,    // no catalogue file in the archive
    NoRecords,      // the catalogue file holds no record that loads

    // The disk.
    DiskFull,    // ENOSPC, EDQUOT
    NotWritable, // EROFS, EACCES, EPERM
    FileSystem,  // any other system error; code holds errno

    // The library's record (SQLite).
    RecordNotWritable,
};

struct Cause
{
    CauseKind kind = CauseKind::Unknown;
    long code = 0;
    std::string detail{};

    // The kind a system error number stands for (DiskFull, NotWritable or
    // FileSystem), with the number as code and detail.
    static Cause ofErrno(int error, std::string detail);

    bool operator==(const Cause&) const = default;
};

// The enumerator's name, for the log and readable test failures.
std::string_view causeKindName(CauseKind kind) noexcept;

// One line for the log: the kind's name, the code when there is one, and the
// detail.
std::string logText(const Cause& cause);

} // namespace yomikura
