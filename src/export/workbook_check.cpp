/*
 * Checks a finished .xlsx file by reading its zip archive straight from the descriptor. It takes
 * the end-of-directory record from the file's last 22 bytes and reads the central directory that
 * the record points to. For each directory entry it reads the local header to find the part's
 * data, unpacks it into a map keyed by name, and compares the result with the recorded size and
 * CRC-32. The archive must also cover every PartName that [Content_Types].xml lists, and sheet1
 * must hold the row `lastRow`; any failed step gives false.
 */
#include "export/workbook_check.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace exports {

namespace {

// The zip format's records (little-endian), as far as a workbook uses them: no ZIP64,
// one disk, parts stored or deflated.
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Reads `size` bytes (at most 4) as a little-endian number, starting at the highest byte and
// shifting each lower one in. For example, the bytes 50 4B 05 06 give 0x06054b50. Callers check
// the bounds first.
std::uint32_t Number(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Loops because pread may return fewer bytes than asked. An error or end of file (0) gives false,
// so a file that is too short is refused rather than padded.
bool ReadAt(int descriptor, std::size_t at, std::size_t size, std::string &bytes) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(descriptor, bytes.data() + done, size - done, static_cast<off_t>(at + done));
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Negative window bits select raw deflate, with no zlib header, which is how zip stores a part.
// The output holds exactly `size` bytes, so a part longer than recorded cannot reach Z_STREAM_END
// and a shorter one fails the total_out test.
bool Inflate(std::string_view packed, std::size_t size, std::string &out) {
    out.resize(size);
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole;
}

// An XML part is whole when it closes the element it opened first.
bool XmlClosed(std::string_view text) {
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t open = text.find('<');
    // Skips the XML declaration `<?` and comments or doctypes `<!` to reach the first real
    // element.
    while (open != npos && open + 1 < text.size() &&
           (text[open + 1] == '?' || text[open + 1] == '!')) {
        open = text.find('<', open + 1); // the declaration, a comment
    }
    if (open == npos) {
        return false;
    }
    const std::size_t nameEnd = text.find_first_of(" \t\r\n/>", open + 1);
    const std::size_t tagEnd = text.find('>', open);
    // When nameEnd equals open + 1 the name is empty, as in "< " or "<>".
    if (nameEnd == npos || tagEnd == npos || nameEnd == open + 1) {
        return false;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    // If the first tag's `>` is the last character left, the whole part is that one tag, which
    // must be self-closing, as in `<a/>`.
    if (tagEnd + 1 == text.size()) {
        return text[tagEnd - 1] == '/'; // one empty element
    }
    // Example: `<?xml ...?><Types xmlns="...">...</Types>\r\n` gives the name "Types" and, after
    // trimming, ends with `</Types>`.
    return text.ends_with("</" + std::string(text.substr(open + 1, nameEnd - open - 1)) + '>');
}

} // namespace

bool WorkbookIsWhole(int descriptor, std::size_t lastRow) {
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 ||
        static_cast<std::size_t>(status.st_size) < kEndOfDirectorySize) {
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    std::string end;
    if (!ReadAt(descriptor, size - kEndOfDirectorySize, kEndOfDirectorySize, end) ||
        Number(end, 0, 4) != kEndOfDirectory) {
        return false;
    }
    const std::size_t entries = Number(end, 10, 2);
    const std::size_t directorySize = Number(end, 12, 4);
    const std::size_t directoryAt = Number(end, 16, 4);
    std::string directory;
    // The directory must lie wholly before the end record.
    if (directoryAt + directorySize > size - kEndOfDirectorySize ||
        !ReadAt(descriptor, directoryAt, directorySize, directory)) {
        return false;
    }

    // `std::less<>` lets find() take a literal without building a string. If a name appears twice,
    // the later part replaces the earlier one.
    std::map<std::string, std::string, std::less<>> parts;
    std::string header;
    std::string packed;
    for (std::size_t i = 0, at = 0; i < entries; ++i) {
        if (at + kDirectoryEntrySize > directory.size() ||
            Number(directory, at, 4) != kDirectoryEntry) {
            return false;
        }
        const auto method = static_cast<std::uint16_t>(Number(directory, at + 10, 2));
        const std::uint32_t checksum = Number(directory, at + 16, 4);
        const std::size_t packedSize = Number(directory, at + 20, 4);
        const std::size_t unpackedSize = Number(directory, at + 24, 4);
        const std::size_t nameSize = Number(directory, at + 28, 2);
        // Each entry is 46 bytes plus its name, extra and comment fields. A 19-byte name with no
        // extra or comment moves `at` on by 65.
        const std::size_t next = at + kDirectoryEntrySize + nameSize +
                                 Number(directory, at + 30, 2) + Number(directory, at + 32, 2);
        const std::size_t headerAt = Number(directory, at + 42, 4);
        if (next > directory.size()) {
            return false;
        }
        const std::string name = directory.substr(at + kDirectoryEntrySize, nameSize);
        at = next;

        if (!ReadAt(descriptor, headerAt, kLocalHeaderSize, header) ||
            Number(header, 0, 4) != kLocalHeader) {
            return false;
        }
        // The local header carries its own name and extra lengths at 26 and 28, which can differ
        // from the directory's, so the data offset is taken from them.
        const std::size_t dataAt =
            headerAt + kLocalHeaderSize + Number(header, 26, 2) + Number(header, 28, 2);
        if (dataAt + packedSize > directoryAt || !ReadAt(descriptor, dataAt, packedSize, packed)) {
            return false;
        }
        std::string &content = parts[name];
        if (method == kStored) {
            content = packed;
        } else if (method != kDeflated || !Inflate(packed, unpackedSize, content)) {
            return false;
        }
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(content.data()),
                                static_cast<uInt>(content.size()));
        // The size test matters for stored parts; deflated ones were already held to unpackedSize.
        if (content.size() != unpackedSize || crc != checksum ||
            ((name.ends_with(".xml") || name.ends_with(".rels")) && !XmlClosed(content))) {
            return false;
        }
    }

    // Every part the workbook names is there.
    const auto types = parts.find("[Content_Types].xml");
    if (types == parts.end()) {
        return false;
    }
    constexpr std::string_view kPartName = "PartName=\"/";
    // `at` is moved past each match before the next search. `PartName="/xl/workbook.xml"` gives
    // "xl/workbook.xml", which matches the zip name without its slash.
    for (std::size_t at = types->second.find(kPartName); at != std::string::npos;
         at = types->second.find(kPartName, at)) {
        at += kPartName.size();
        const std::size_t close = types->second.find('"', at);
        if (close == std::string::npos || !parts.contains(types->second.substr(at, close - at))) {
            return false;
        }
    }
    const auto sheet = parts.find("xl/worksheets/sheet1.xml");
    return sheet != parts.end() &&
           sheet->second.find("<row r=\"" + std::to_string(lastRow) + '"') != std::string::npos;
}

} // namespace exports
