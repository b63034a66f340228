// SPDX-License-Identifier: MIT
#include "SaveHistory.h"

#include "FileHash.h"
#include "FileSystem.h"
#include "SaveLayout.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using String = fs::path::string_type;

// How much of the savegame's own name its folder's name keeps, in the system's code units.
constexpr size_t ShownLeafLength = 60;
// What the temporary file of a version being written starts with, in the version's folder.
constexpr std::string_view KeepingPrefix = ".keeping-";
// Every version's name ends with this; parseVersionName refuses any name that does not.
constexpr std::string_view VersionSuffix = ".sav";
// "2025-01-31_12-00-00.123": the time part of a version's name.
constexpr size_t TimeLength = 23;

// The folder name's letters for the savegame's leaf: what no file system or shell takes badly
// stays, the rest becomes '_'; a leading dot too, so the folder is not hidden.
String readableLeaf(const fs::path& savegame)
{
    // Built through fs::path so that it has the system's code units (wchar_t on Windows, char
    // elsewhere), once for the run.
    static const String unsafeLetters = fs::path("/\\:*?\"<>|").native();
    String leaf = savegame.filename().native();
    for (auto& c : leaf) {
        // Control codes and DEL become '_'; where char is signed, the bytes of multi-byte UTF-8
        // letters convert to large values here and so are kept.
        const auto code = static_cast<uint32_t>(c);
        if (code < 0x20 || code == 0x7F || unsafeLetters.find(c) != String::npos)
            c = '_';
    }
    if (!leaf.empty() && leaf.front() == '.')
        leaf.front() = '_';
    // On one-byte units the loop below drops every trailing byte above 0x7F, so a cut name ends on
    // an ASCII letter; on two-byte units it drops only a trailing high surrogate.
    if (leaf.size() > ShownLeafLength) {
        leaf.resize(ShownLeafLength);
        // Never half a UTF-16 pair (Windows) or half a UTF-8 letter (elsewhere).
        while (!leaf.empty()
               && ((sizeof(leaf.back()) == 2 && (static_cast<uint32_t>(leaf.back()) & 0xFC00) == 0xD800)
                   || (sizeof(leaf.back()) == 1 && (static_cast<uint32_t>(leaf.back()) & 0xC0) >= 0x80)))
            leaf.pop_back();
    }
    // A path with no file name part yields an empty leaf, which becomes "_" so the folder name
    // never starts with the hash's dash.
    return leaf.empty() ? String(1, '_') : leaf;
}

// The savegame's full path as the save resolves it (symbolic links followed), so that every name
// of one file gives one folder.
fs::path resolvedPath(const fs::path& savegame)
{
    std::error_code error;
    fs::path full = fs::absolute(savegame, error);
    // When the absolute path cannot be made, the path as given is resolved instead.
    if (error)
        full = savegame;
    // weakly_canonical follows links through the part that exists and keeps the rest as written;
    // on failure the absolute path stands, and lexically_normal then drops "." and ".." from
    // either.
    const fs::path resolved = fs::weakly_canonical(full, error);
    return (error ? full : resolved).lexically_normal();
}

// What tells one full path from another: Windows compares names without regard to letter case.
String pathKey(const fs::path& resolved)
{
    String key = resolved.native();
#ifdef _WIN32
    // Each UTF-16 unit is lower-cased on its own, so "C:\Games\A.SAV" and "c:\games\a.sav" give
    // one key and one hash.
    for (auto& c : key)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
#endif
    return key;
}

std::string hex16(uint64_t value)
{
    char text[17];
    // Sixteen zero-padded hex digits plus the terminator: 0x2a gives "000000000000002a".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

int16_t int16At(std::span<const uint8_t> bytes, Offset offset)
{
    // Too short a buffer reads as 0, so the name of a version of a short file shows turn0 and
    // year0.
    if (bytes.size() < static_cast<size_t>(offset) + 2)
        return 0;
    // Little-endian, signed: bytes 0x48 0xF2 give 0xF248, which is -3512.
    return static_cast<int16_t>(bytes[static_cast<size_t>(offset)] | bytes[static_cast<size_t>(offset) + 1] << 8);
}

std::string timePart(int64_t milliseconds)
{
    using namespace std::chrono;
    const sys_time<std::chrono::milliseconds> at{std::chrono::milliseconds(milliseconds)};
    // floor rounds toward the past, so a time before 1970 still gets a time of day from 0 to
    // 23:59:59.999.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::milliseconds> time{at - day};
    // For years 0 to 9999 the text is exactly TimeLength characters; the larger buffer only leaves
    // room for other years.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u_%02lld-%02lld-%02lld.%03lld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()), static_cast<long long>(time.seconds().count()),
                  static_cast<long long>(time.subseconds().count()));
    return text;
}

std::string versionName(int64_t milliseconds, int32_t turn, int32_t year)
{
    // For turn 5 and year -4000 the name ends "_turn5_year-4000.sav".
    return timePart(milliseconds) + "_turn" + std::to_string(turn) + "_year" + std::to_string(year)
           + std::string(VersionSuffix);
}

// On success `text` has lost the prefix and the number; from_chars takes a leading '-' but no '+'
// and needs at least one digit.
bool readNumber(std::string_view& text, std::string_view prefix, int64_t& value)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

// The time, turn and year a version's name holds; false for any other name.
bool parseVersionName(std::string_view name, HistoryVersion& version)
{
    // The name must hold more than the time part and end with the suffix.
    if (name.size() <= TimeLength || !name.ends_with(VersionSuffix))
        return false;
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    char tail = 0;
    const std::string time(name.substr(0, TimeLength));
    // Exactly seven fields: an eighth, the %c, would mean characters inside the time part after
    // the milliseconds.
    if (std::sscanf(time.c_str(), "%4u-%2u-%2u_%2u-%2u-%2u.%3u%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail) != 7)
        return false;
    using namespace std::chrono;
    const year_month_day date{year(int(y)), month(mo), day(d)};
    // ok() refuses days such as February 30; %3u keeps the milliseconds at most 999.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return false;
    const auto at = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + std::chrono::milliseconds(ms);
    // sscanf also takes a name with one-digit or space-padded fields; formatting the time again
    // and comparing refuses every such name.
    if (timePart(at.time_since_epoch().count()) != time)  // only the form this file writes
        return false;
    // What lies between the time part and the suffix, as "_turn12_year-3400".
    std::string_view rest = name.substr(TimeLength, name.size() - TimeLength - VersionSuffix.size());
    int64_t turn = 0;
    int64_t yearValue = 0;
    // Turn and year came from 16-bit fields, so a value outside that range, or anything after the
    // year, marks a name this code did not write.
    if (!readNumber(rest, "_turn", turn) || !readNumber(rest, "_year", yearValue) || !rest.empty() || turn < INT16_MIN
        || turn > INT16_MAX || yearValue < INT16_MIN || yearValue > INT16_MAX)
        return false;
    version.name = std::string(name);
    version.keptAtMilliseconds = at.time_since_epoch().count();
    version.turn = static_cast<int32_t>(turn);
    version.year = static_cast<int32_t>(yearValue);
    return true;
}

// The versions in one folder, oldest first; what is not a version is passed over.
std::vector<HistoryVersion> versionsIn(const fs::path& folder)
{
    std::vector<HistoryVersion> versions;
    std::error_code error;
    // A folder that is missing or cannot be read gives no versions; an error during the walk ends
    // it with what was gathered.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        HistoryVersion version;
        if (!parseVersionName(ShownName(entry->path().filename()), version))
            continue;
        std::error_code sizeError;
        // A version whose size cannot be read is left out, so it counts toward no limit.
        const uintmax_t size = fs::file_size(entry->path(), sizeError);
        if (sizeError)
            continue;
        version.file = entry->path();
        version.size = static_cast<int64_t>(size);
        versions.push_back(std::move(version));
    }
    // Name order is time order: the time part leads, has a fixed width, and Keep makes each new
    // time later than the last.
    std::sort(versions.begin(), versions.end(),
              [](const HistoryVersion& a, const HistoryVersion& b) { return a.name < b.name; });
    return versions;
}

bool startsWith(const String& text, std::string_view prefix)
{
    // The prefix is converted to the system's code units; a name shorter than the prefix compares
    // unequal.
    const String wanted = fs::path(prefix).native();
    return text.compare(0, wanted.size(), wanted) == 0;
}

// What a save killed while it wrote a version left: under the save's lock no other save of this
// savegame is keeping one now.
void removeLeftovers(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (startsWith(entry->path().filename().native(), KeepingPrefix))
            RemoveQuietly(entry->path());
}

fs::path temporaryIn(const fs::path& folder)
{
    // With the process id, the counter gives each temporary of this process its own name, as
    // ".keeping-4242-3".
    static unsigned counter = 0;
    return folder / (std::string(KeepingPrefix) + std::to_string(CurrentProcessId()) + "-" + std::to_string(++counter));
}

// Keeps the temporary file's name for the signal handlers while it exists.
class NotedHistoryTemporary {
public:
    // Noted from construction to destruction, so the name is known to the signal handlers until
    // the rename is over.
    explicit NotedHistoryTemporary(const fs::path& name) { NoteTemporaryFile(name, TemporaryRole::History); }
    ~NotedHistoryTemporary() { ForgetTemporaryFile(TemporaryRole::History); }
    NotedHistoryTemporary(const NotedHistoryTemporary&) = delete;
    NotedHistoryTemporary& operator=(const NotedHistoryTemporary&) = delete;
};

void writeVersion(const fs::path& temporary, const fs::path& version, std::span<const uint8_t> bytes)
{
    NotedHistoryTemporary noted(temporary);
    try {
        // The whole image is written at offset 0 and flushed before the rename, so the version's
        // name never stands for bytes still in flight.
        OpenFile file = OpenFile::CreateNew(temporary);
        int64_t done = 0;
        file.WriteAt(bytes, 0, done);
        file.Flush();
        file.Close();
        FileIdentity moved;
        RenameOver(temporary, version, moved);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
    // Outside the try: once renamed, the version is not removed even when this flush throws.
    FlushFolder(version.parent_path());
}

int64_t nowMilliseconds()
{
    using namespace std::chrono;
    // The system clock can go back; Keep makes up for that when it names a version.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

SaveHistory SaveHistory::ForUser(HistoryLimits limits)
{
    const fs::path data = UserDataFolder();
    // An empty root makes Usable false.
    SaveHistory history(data.empty() ? data : data / HistoryProgramFolder / HistoryFolderName, limits);
    if (data.empty())
        history.unusable_ = "no folder for the user's data is set (on Linux $XDG_DATA_HOME or $HOME, on Windows "
                            "%LOCALAPPDATA%), so the replaced savegame could not be kept";
    return history;
}

SaveHistory::SaveHistory(fs::path root, HistoryLimits limits)
    : root_(std::move(root))
    , limits_(limits)
    , unusable_("no history folder is set")
{
}

fs::path SaveHistory::FolderOf(const fs::path& savegame) const
{
    // Resolving first means a link and its target give one key and one hash; the readable part of
    // the name is the resolved file's name.
    const fs::path resolved = resolvedPath(savegame);
    const String key = pathKey(resolved);
    const auto* bytes = reinterpret_cast<const uint8_t*>(key.data());
    String leaf = readableLeaf(resolved);
    // The key's bytes are hashed in its code units, two bytes each on Windows, so the folder reads
    // as "A.sav-" followed by sixteen hex digits.
    leaf += fs::path("-" + hex16(HashOf(std::span(bytes, key.size() * sizeof(key[0]))))).native();
    return root_ / leaf;
}

KeptVersion SaveHistory::Keep(const fs::path& savegame, std::span<const uint8_t> bytes) const noexcept
{
    KeptVersion outcome;
    if (!Usable()) {
        outcome.reason = unusable_;
        return outcome;
    }
    try {
        const fs::path folder = FolderOf(savegame);
        std::error_code error;
        // A folder that exists already is not an error.
        fs::create_directories(folder, error);
        if (error) {
            outcome.reason = "cannot make the history folder " + ShownName(folder) + ": " + error.message();
            return outcome;
        }
        removeLeftovers(folder);
        // Later than every version there, so the names sort as the versions came even when the
        // clock went back.
        int64_t at = nowMilliseconds();
        const std::vector<HistoryVersion> before = versionsIn(folder);
        // Example: the newest version was kept at 1000123 ms and the clock now reads 1000050, so
        // the new one is named for 1000124.
        if (!before.empty())
            at = std::max(at, before.back().keptAtMilliseconds + 1);
        // Turn and year come from the replaced bytes, so the name tells what the version holds,
        // not what the save wrote.
        const std::string name = versionName(at, int16At(bytes, TurnOffset), int16At(bytes, YearOffset));
        const fs::path version = folder / name;
        try {
            writeVersion(temporaryIn(folder), version, bytes);
        } catch (const std::system_error& e) {
            outcome.reason = "cannot write a version in " + ShownName(folder) + ": " + e.code().message();
            return outcome;
        }
        // Set before pruning: the version exists whatever pruning then does.
        outcome.kept = true;
        outcome.version = name;
        // The new version is passed so that the size pass never removes it.
        prune(folder, version);
    } catch (const std::exception& e) {
        outcome.reason = e.what();
    } catch (...) {
        outcome.reason = "the history could not be written";
    }
    return outcome;
}

void SaveHistory::prune(const fs::path& folder, const fs::path& newest) const
{
    std::vector<HistoryVersion> own = versionsIn(folder);
    // The newest is last, so the oldest go first and at least one always stays; with 22 versions
    // and a limit of 20, the first two are removed.
    for (size_t k = 0; own.size() - k > static_cast<size_t>(std::max(1, limits_.versionsPerSavegame)); ++k)
        RemoveQuietly(own[k].file);

    // Then the oldest of all savegames' versions, until they fit together.
    std::vector<HistoryVersion> all;
    std::error_code error;
    // Every subfolder of the root counts, this savegame's too, whose removed versions no longer
    // appear.
    for (fs::directory_iterator entry(root_, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kindError;
        if (!entry->is_directory(kindError))
            continue;
        std::vector<HistoryVersion> versions = versionsIn(entry->path());
        all.insert(all.end(), std::make_move_iterator(versions.begin()), std::make_move_iterator(versions.end()));
    }
    // Oldest first across all savegames, since every name starts with its time.
    std::sort(all.begin(), all.end(), [](const HistoryVersion& a, const HistoryVersion& b) { return a.name < b.name; });
    int64_t total = 0;
    for (const HistoryVersion& v : all)
        total += v.size;
    for (const HistoryVersion& v : all) {
        if (total <= limits_.totalBytes)
            break;
        // The new version is passed over even when it alone exceeds totalBytes, so the total can
        // stay above the limit.
        if (v.file == newest)
            continue;
        RemoveQuietly(v.file);
        total -= v.size;
        std::error_code ignored;
        fs::remove(v.file.parent_path(), ignored);  // only when that was its last version
    }
}

KeepReplacedBytes SaveHistory::KeeperFor(const fs::path& savegame, KeptVersion& outcome) const
{
    // The keeper holds a copy of this history and of the path but a reference to `outcome`, which
    // must outlive the keeper.
    return [history = *this, savegame, &outcome](std::span<const uint8_t> replaced) {
        outcome = history.Keep(savegame, replaced);
    };
}

std::vector<HistoryVersion> SaveHistory::Versions(const fs::path& savegame) const
{
    // Unlike Keep, this throws when there is no history folder.
    if (!Usable())
        throw FileError("Cannot list the versions of " + ShownName(savegame) + ": " + unusable_);
    const fs::path folder = FolderOf(savegame);
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A folder that does not exist means nothing was kept yet: an empty list, not an error.
    if (error && !fs::exists(status))
        return {};
    if (error || !fs::is_directory(status))
        throw FileError("Cannot read the history folder " + ShownName(folder) + ": "
                        + (error ? error.message() : std::string("it is not a folder")));
    return versionsIn(folder);
}

std::string VersionTimeText(int64_t keptAtMilliseconds)
{
    std::string text = timePart(keptAtMilliseconds);
    // Turns "2025-01-31_12-00-00.123" into "2025-01-31 12:00:00.123" by place, which holds for
    // four-digit years.
    text[10] = ' ';
    text[13] = ':';
    text[16] = ':';
    return text + " UTC";
}

RestoreResult RestoreVersion(SaveDocument& document, const fs::path& savegame, const HistoryVersion& version,
                             const SaveHistory& history, KeptVersion& outcome)
{
    if (LoadSavegame(document, savegame) == LoadResult::Protected)
        return RestoreResult::Protected;
    // The check compares with the bytes just loaded, which the version's bytes replace in the image.
    std::optional<FileIdentity>& identity = document.LoadedIdentity;
    // Taken now, while the image still holds the loaded bytes; ReadImage below replaces them.
    const uint64_t current = document.Image.LoadedHash();
    identity->contentHash = current;
    identity->hashInImage = false;
    ReadImage(document.Image, version.file, OpenFile::Access::Read);
    // Equal hashes mean the savegame already holds the version's bytes, so nothing is written and
    // no version is kept.
    if (document.Image.LoadedHash() == current)
        return RestoreResult::AlreadyThere;
    // No lock-wait notice; the keeper keeps the bytes the restore replaces as a new version.
    WriteImage(document.Image, document.LoadedFile, identity, nullptr, history.KeeperFor(savegame, outcome));
    return RestoreResult::Restored;
}
