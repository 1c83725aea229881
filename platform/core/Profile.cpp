#include "platform/core/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/core/FileUtil.h"

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Serialises read-modify-write cycles, so two writers in this process never lose
// each other's change.
std::mutex g_writeLock;

struct Line {
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& data)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            line.text = data.substr(pos, nl - pos);
            line.eol = "\n";
            pos = nl + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.eol = "\r" + line.eol;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The section name of a "[name]" line; false for any other line.
bool SectionName(const std::string& text, std::string_view& name)
{
    std::string_view t = TrimBlanks(text);
    if (t.empty() || t.front() != '[') return false;
    t.remove_prefix(1);
    size_t close = t.find(']');
    name = TrimBlanks(close == std::string_view::npos ? t : t.substr(0, close));
    return true;
}

// The key and value of a "key=value" line; false for comments and other lines.
bool KeyValue(const std::string& text, std::string_view& key, std::string_view& value)
{
    std::string_view t = TrimBlanks(text);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = TrimBlanks(t.substr(0, eq));
    value = TrimBlanks(t.substr(eq + 1));
    return true;
}

// Where a section and a key sit in the lines; npos when missing.
struct Place {
    size_t section = std::string::npos;  // index of the "[section]" line
    size_t end = 0;                      // first line after the section
    size_t key = std::string::npos;      // index of the key's line
};

const std::string& TextOf(const Line& line) { return line.text; }
const std::string& TextOf(const std::string& line) { return line; }

template <class L>
bool HasSectionLine(const std::vector<L>& lines, std::string_view section)
{
    std::string_view name;
    for (const L& line : lines)
        if (SectionName(TextOf(line), name) && EqualNoCase(name, section)) return true;
    return false;
}

// The first key line before every section line; npos when there is none.
template <class L>
size_t FirstLeadingKey(const std::vector<L>& lines)
{
    std::string_view name, k, v;
    for (size_t i = 0; i < lines.size() && !SectionName(TextOf(lines[i]), name); ++i)
        if (KeyValue(TextOf(lines[i]), k, v)) return i;
    return std::string::npos;
}

// adoptLeading: a section without a line of its own takes the keys before every
// section line.
template <class L>
Place Locate(const std::vector<L>& lines, std::string_view section, std::string_view key, bool adoptLeading = false)
{
    Place p;
    size_t i = 0;
    std::string_view name, k, v;
    for (; i < lines.size(); ++i) {
        if (SectionName(TextOf(lines[i]), name) && EqualNoCase(name, section)) break;
    }
    if (i == lines.size()) {
        for (size_t j = 0; adoptLeading && j < lines.size() && !SectionName(TextOf(lines[j]), name); ++j) {
            if (KeyValue(TextOf(lines[j]), k, v) && EqualNoCase(k, key)) {
                p.key = j;
                break;
            }
        }
        return p;
    }
    p.section = i;
    for (++i; i < lines.size(); ++i) {
        if (SectionName(TextOf(lines[i]), name)) break;
        if (p.key == std::string::npos && KeyValue(TextOf(lines[i]), k, v) && EqualNoCase(k, key)) p.key = i;
    }
    p.end = i;
    return p;
}

bool HasLineBreak(const char* s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

bool BadName(LPCSTR key)
{
    if (!key) return true;
    std::string_view k = TrimBlanks(key);
    return k.empty() || HasLineBreak(key) || k.find('=') != std::string_view::npos || k.front() == ';'
           || k.front() == '[';
}

// Puts the section's line back in front of the keys before every section line, when
// the file has no line for it: what a damaged first line left becomes whole again.
void AdoptLeadingKeys(std::vector<Line>& lines, std::string_view sec, const std::string& eol)
{
    size_t first = FirstLeadingKey(lines);
    if (first == std::string::npos || HasSectionLine(lines, sec)) return;
    lines.insert(lines.begin() + std::ptrdiff_t(first), Line{"[" + std::string(sec) + "]", eol});
}

// Sets one key (or deletes it for a NULL value) in the lines. adoptLeading: see
// Locate; a key that must be added then first puts the section's line back.
void SetKey(std::vector<Line>& lines, std::string_view sec, std::string_view k, LPCSTR value,
            const std::string& eol, bool adoptLeading)
{
    Place p = Locate(lines, sec, k, adoptLeading);
    if (!value) {
        if (p.key != std::string::npos) lines.erase(lines.begin() + std::ptrdiff_t(p.key));
        return;
    }
    std::string keyLine = std::string(k) + "=" + std::string(TrimBlanks(value));
    if (p.key != std::string::npos) {
        lines[p.key].text = keyLine;
        return;
    }
    if (adoptLeading) {
        AdoptLeadingKeys(lines, sec, eol);
        p = Locate(lines, sec, k);
    }
    size_t at;
    std::vector<Line> added;
    if (p.section == std::string::npos) {
        at = lines.size();
        added.push_back({"[" + std::string(sec) + "]", eol});
    } else {
        // After the section's last key, so comments and blanks before the next
        // section stay where they are.
        at = p.section + 1;
        std::string_view k2, v2;
        for (size_t i = p.section + 1; i < p.end; ++i)
            if (KeyValue(lines[i].text, k2, v2)) at = i + 1;
    }
    added.push_back({keyLine, eol});
    // A last line without a line feed gets a full one; a bare CR it ends in becomes
    // CRLF, so that a CR before it stays in the line's text.
    if (at > 0 && lines[at - 1].eol.find('\n') == std::string::npos)
        lines[at - 1].eol = lines[at - 1].eol.empty() ? eol : "\r\n";
    lines.insert(lines.begin() + std::ptrdiff_t(at), added.begin(), added.end());
}

enum class Got { File, None, Unreadable };

// The file's text without a byte-order mark in front, which goes to bom.
Got ReadProfileData(const char* fileName, std::string& data, std::string& bom)
{
    bom.clear();
    if (!platform::ReadWholeFile(fileName, data, PROFILE_MAX_SIZE)) {
        if (errno != ENOENT) return Got::Unreadable;
        struct stat st{};
        bool link = ::lstat(fileName, &st) == 0;  // a link to a missing file
        errno = ENOENT;
        return link ? Got::Unreadable : Got::None;
    }
    if (data.compare(0, 3, kByteOrderMark) == 0) {
        bom = kByteOrderMark;
        data.erase(0, 3);
    }
    return Got::File;
}

} // namespace

BOOL CProfileFile::Read(LPCSTR fileName, LPCSTR leadingSection)
{
    m_lines.clear();
    m_bExists = FALSE;
    m_strLeading = leadingSection ? std::string(TrimBlanks(leadingSection)) : std::string();
    if (!fileName) {
        errno = EINVAL;
        return FALSE;
    }
    std::string data, bom;
    Got got = ReadProfileData(fileName, data, bom);
    if (got != Got::File) return got == Got::None;
    m_bExists = TRUE;
    for (Line& line : SplitLines(data)) m_lines.push_back(std::move(line.text));
    return TRUE;
}

bool CProfileFile::Find(LPCSTR section, LPCSTR key, std::string& value) const
{
    if (!section || !key) return false;
    std::string_view sec = TrimBlanks(section);
    bool adopt = !m_strLeading.empty() && EqualNoCase(sec, m_strLeading);
    Place p = Locate(m_lines, sec, TrimBlanks(key), adopt);
    if (p.key == std::string::npos) return false;
    std::string_view k, v;
    KeyValue(m_lines[p.key], k, v);
    value.assign(v);
    return true;
}

BOOL CProfileFile::HasKey(LPCSTR section, LPCSTR key) const
{
    std::string value;
    return Find(section, key, value) ? TRUE : FALSE;
}

BOOL CProfileFile::GetText(LPCSTR section, LPCSTR key, std::string& value) const
{
    value.clear();
    return Find(section, key, value) ? TRUE : FALSE;
}

DWORD CProfileFile::GetString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPTSTR buffer, DWORD size) const
{
    if (!buffer || size == 0) return 0;
    std::string value;
    if (!Find(section, key, value)) value = defaultText ? defaultText : "";
    size_t n = value.size() < size_t(size - 1) ? value.size() : size_t(size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return DWORD(n);
}

UINT CProfileFile::GetInt(LPCSTR section, LPCSTR key, int nDefault) const
{
    std::string value;
    if (!Find(section, key, value)) return UINT(nDefault);
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    int64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > int64_t(INT_MAX) + 1) n = int64_t(INT_MAX) + 1;  // saturate, never overflow
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return UINT(int32_t(n));
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPTSTR buffer,
                               DWORD size, LPCSTR fileName, LPCSTR leadingSection)
{
    CProfileFile file;
    file.Read(fileName, leadingSection);  // one that cannot be read holds nothing: the default
    return file.GetString(section, key, defaultText, buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName, BOOL bAdoptLeading)
{
    PROFILEKEY one{key, value};
    return WritePrivateProfileKeys(section, &one, 1, fileName, bAdoptLeading);
}

BOOL WritePrivateProfileKeys(LPCSTR section, const PROFILEKEY* keys, size_t count, LPCSTR fileName,
                             BOOL bAdoptLeading)
{
    if (!section || !fileName || (count > 0 && !keys)) return FALSE;
    std::string_view sec = TrimBlanks(section);
    if (sec.empty() || HasLineBreak(section) || sec.find(']') != std::string_view::npos) return FALSE;
    for (size_t i = 0; i < count; ++i)
        if (BadName(keys[i].key) || HasLineBreak(keys[i].value)) return FALSE;

    std::lock_guard<std::mutex> lock(g_writeLock);
    std::string data, bom;
    Got got = ReadProfileData(fileName, data, bom);
    // Only a missing file starts empty: rewriting one that could not be read would
    // drop every other key in it.
    if (got == Got::Unreadable) return FALSE;
    bool exists = got == Got::File;
    std::vector<Line> lines = SplitLines(data);
    // New lines follow the file's own line ends; a new file gets CRLF.
    std::string eol = "\r\n";
    if (exists && data.find("\r\n") == std::string::npos && data.find('\n') != std::string::npos) eol = "\n";
    for (size_t i = 0; i < count; ++i)
        SetKey(lines, sec, TrimBlanks(keys[i].key), keys[i].value, eol, bAdoptLeading != FALSE);

    std::string out = bom;
    out.reserve(bom.size() + data.size() + 64 * (count + 2));
    for (const Line& l : lines) out += l.text + l.eol;
    if (exists ? out == bom + data : out.empty()) return TRUE;  // nothing changes
    return platform::WriteFileAtomic(fileName, out.data(), out.size()) ? TRUE : FALSE;
}
