#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

// Writes ZIP archives for tests with libzip. Members are described first and
// written together:
//
//     ZipWriter().add("蜜柑.txt", text).addFile("挿絵/fig1.png", picture).write(archive);
//
// A name is stored byte for byte: libzip marks it as UTF-8 only when it is
// valid UTF-8 beyond ASCII, and leaves other bytes unmarked, as Japanese
// Windows archivers stored Shift_JIS names.
class ZipWriter
{
public:
    enum class Method
    {
        Store,
        Deflate,
    };

    ZipWriter& add(std::string name, std::string bytes, Method method = Method::Deflate)
    {
        m_members.push_back({std::move(name), std::move(bytes), {}, method, std::nullopt});
        return *this;
    }

    // The file is read when the archive is written.
    ZipWriter& addFile(std::string name, std::filesystem::path file, Method method = Method::Deflate)
    {
        m_members.push_back({std::move(name), {}, std::move(file), method, std::nullopt});
        return *this;
    }

    // A folder entry; the name should end in "/".
    ZipWriter& addFolder(std::string name)
    {
        m_members.push_back({std::move(name), {}, {}, Method::Store, S_IFDIR | 0755});
        return *this;
    }

    // An entry that Unix archivers restore as a symbolic link to target.
    ZipWriter& addSymlink(std::string name, std::string target)
    {
        m_members.push_back({std::move(name), std::move(target), {}, Method::Store, S_IFLNK | 0777});
        return *this;
    }

    // Writes the archive, replacing any file of that name. Throws
    // std::runtime_error with libzip's text when it cannot.
    void write(const std::filesystem::path& archive) const
    {
        int code = 0;
        ZipHandle zip(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!zip) {
            throw std::runtime_error("cannot create " + archive.string());
        }
        for (const Member& member : m_members) {
            addMember(zip.get(), member);
        }
        if (zip_close(zip.get()) != 0) {
            throw std::runtime_error(zipError(zip.get()));
        }
        static_cast<void>(zip.release());
    }

private:
    struct Member
    {
        std::string name;
        std::string bytes;
        std::filesystem::path file; // read from here when not empty
        Method method;
        std::optional<std::uint32_t> unixMode; // folders and links
    };

    struct ZipDiscard
    {
        void operator()(zip_t* zip) const { zip_discard(zip); }
    };
    using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

    static std::string zipError(zip_t* zip) { return zip_strerror(zip); }

    static void addMember(zip_t* zip, const Member& member)
    {
        zip_int64_t index = -1;
        if (member.unixMode && S_ISDIR(*member.unixMode)) {
            index = zip_dir_add(zip, member.name.c_str(), ZIP_FL_ENC_GUESS);
        } else {
            zip_source_t* source = member.file.empty()
                                       ? zip_source_buffer(zip, member.bytes.data(), member.bytes.size(), 0)
                                       : zip_source_file(zip, member.file.c_str(), 0, 0);
            if (source == nullptr) {
                throw std::runtime_error(zipError(zip));
            }
            index = zip_file_add(zip, member.name.c_str(), source, ZIP_FL_ENC_GUESS);
            if (index < 0) {
                zip_source_free(source);
            }
        }
        if (index < 0) {
            throw std::runtime_error(zipError(zip));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        const zip_int32_t method = member.method == Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(zip, at, method, 0) != 0 ||
            (member.unixMode &&
             zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, *member.unixMode << 16) != 0)) {
            throw std::runtime_error(zipError(zip));
        }
    }

    std::vector<Member> m_members;
};

// Edits a written archive byte by byte, for the archives that libzip will
// not write: sizes that lie, damaged data, bytes in names that no archiver
// would store. Covers the archives ZipWriter writes (no ZIP64, no
// encryption); throws std::runtime_error for a name it cannot find.
class ZipPatcher
{
public:
    explicit ZipPatcher(std::filesystem::path archive)
        : m_archive(std::move(archive))
    {
        std::ifstream in(m_archive, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Declares an inflated size in both the local and the central header.
    ZipPatcher& declareSize(std::string_view name, std::uint32_t size)
    {
        const Entry entry = find(name);
        put32(entry.central + 24, size);
        put32(entry.local + 22, size);
        return *this;
    }

    // Declares a CRC-32 in both the local and the central header.
    ZipPatcher& declareCrc(std::string_view name, std::uint32_t crc)
    {
        const Entry entry = find(name);
        put32(entry.central + 16, crc);
        put32(entry.local + 14, crc);
        return *this;
    }

    // Declares a compressed size in both the local and the central header.
    // Size 0 leaves a member with no data at all, whatever else its entry
    // declares; the bytes it had stay in the file, read by nobody.
    ZipPatcher& declareCompressedSize(std::string_view name, std::uint32_t size)
    {
        const Entry entry = find(name);
        put32(entry.central + 20, size);
        put32(entry.local + 18, size);
        return *this;
    }

    // Inverts a few bytes in the middle of the member's stored data.
    ZipPatcher& damageData(std::string_view name)
    {
        const Entry entry = find(name);
        const std::size_t data = entry.local + 30 + get16(entry.local + 26) + get16(entry.local + 28);
        const std::size_t size = get32(entry.central + 20);
        for (std::size_t i = size / 2; i < size && i < size / 2 + 4; ++i) {
            m_bytes[data + i] = static_cast<char>(~m_bytes[data + i]);
        }
        return *this;
    }

    // Gives a member a new name of the same length in both headers.
    ZipPatcher& rename(std::string_view name, std::string_view newName)
    {
        if (newName.size() != name.size()) {
            throw std::runtime_error("a new name must keep the length");
        }
        const Entry entry = find(name);
        m_bytes.replace(entry.central + 46, name.size(), newName);
        m_bytes.replace(entry.local + 30, name.size(), newName);
        return *this;
    }

    void save() const
    {
        std::ofstream out(m_archive, std::ios::binary | std::ios::trunc);
        out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + m_archive.string());
        }
    }

private:
    struct Entry
    {
        std::size_t central; // offset of the central directory header
        std::size_t local;   // offset of the local header
    };

    static constexpr std::size_t kEndRecordSize = 22;

    std::uint32_t get16(std::size_t at) const
    {
        return static_cast<unsigned char>(m_bytes.at(at)) | static_cast<unsigned char>(m_bytes.at(at + 1))
                                                                << 8;
    }
    std::uint32_t get32(std::size_t at) const { return get16(at) | get16(at + 2) << 16; }
    void put32(std::size_t at, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            m_bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }

    Entry find(std::string_view name) const
    {
        const std::size_t end = m_bytes.rfind(std::string_view("PK\x05\x06", 4));
        if (end == std::string::npos || m_bytes.size() - end < kEndRecordSize) {
            throw std::runtime_error("no end of central directory in " + m_archive.string());
        }
        std::size_t at = get32(end + 16);
        for (std::uint32_t i = 0; i < get16(end + 10); ++i) {
            const std::size_t nameLength = get16(at + 28);
            if (std::string_view(m_bytes).substr(at + 46, nameLength) == name) {
                return {at, get32(at + 42)};
            }
            at += 46 + nameLength + get16(at + 30) + get16(at + 32);
        }
        throw std::runtime_error("no member " + std::string(name) + " in " + m_archive.string());
    }

    std::filesystem::path m_archive;
    std::string m_bytes;
};
