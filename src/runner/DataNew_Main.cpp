/*
 * Writes the stored bytes of included data files to disk and deletes, at game end, the files this
 * run created. DataFile_Target picks the destination from the export mode. DataFile_Export writes
 * to that destination and records each file it newly created in g_created. DataFile_Remove later
 * deletes only the paths recorded for that same file object. Records hold CDataFile addresses, so
 * the files vector must keep its elements in place between export and removal;
 * DataFiles_ForgetCreated drops every record without deleting anything.
 */
#include "runner/DataNew_Main.h"

#include "platform/Platform_File.h"
#include "platform/Support_File.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace quarrow {

namespace {

// The files this run created by exporting, each with the included file it came from, so that
// removal finds them also after the working directory changed.
struct RCreated {
    // Compared by address in DataFile_Remove and never dereferenced.
    const CDataFile* file;
    std::string path;
};
std::vector<RCreated> g_created;

// True for a slash or backslash anywhere, e.g. "sub/a.txt"; secure mode refuses such names.
bool HasFolderPart(const std::string& name) {
    return name.find_first_of("\\/") != std::string::npos;
}

// The host folder of a game folder path (mode 3).
std::optional<std::string> HostFolder(std::string folder) {
    // Backslashes become slashes first, so "Z:\x" and "Z:/x" are handled alike.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty()) return std::nullopt;
    // Only drive Z maps to a host path, by dropping the letter: "Z:\data" and "Z:data" both become
    // "/data", while "C:\data" gives no folder.
    if (folder.size() >= 2 && folder[1] == ':') {
        const char drive = folder[0];
        if (drive != 'Z' && drive != 'z') return std::nullopt;
        folder.erase(0, 2);
        if (folder.empty() || folder[0] != '/') folder.insert(0, "/");
        return folder;
    }
    if (folder[0] == '/') return folder;
    // A relative folder hangs off the current directory; with none known there is no host folder.
    const std::string cwd = platform::CurrentDirectory();
    if (cwd.empty()) return std::nullopt;
    return cwd + "/" + folder;
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat reports a dangling link as existing, so such a name counts as already there.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// Empty when the mode is none or unknown, when HostFolder gives nothing, or when JoinInside
// returns no value.
std::string DataFile_Target(const CDataFile& file, const RDataFileContext& context) {
    std::optional<std::string> target;
    switch (file.exportMode) {
    case kExportTempFolder:
        target = platform::JoinInside(context.tempFolder, file.fileName);
        break;
    case kExportGameFolder:
        target = platform::JoinInside(platform::CurrentDirectory(), file.fileName);
        break;
    case kExportGivenFolder:
        if (std::optional<std::string> folder = HostFolder(file.exportFolder))
            target = platform::JoinInside(*folder, file.fileName);
        break;
    default:
        break;
    }
    return target ? *target : std::string();
}

void DataFile_Export(CDataFile& file, const RDataFileContext& context) {
    // Nothing to write once an earlier export freed the data.
    if (!file.stored || file.exportMode == kExportNone) return;
    auto report = [&](const std::string& m) {
        if (context.report) context.report(m);
    };
    // Both secure-mode refusals return before the free step below, so the data stays stored.
    if (context.secureMode && HasFolderPart(file.fileName)) {
        report("In secure mode you cannot export a data file to " + file.fileName);
        return;
    }
    if (file.exportMode == kExportGivenFolder && context.secureMode) {
        report("In secure mode you cannot export a data file to an indicated directory.");
        return;
    }
    const std::string target = DataFile_Target(file, context);
    if (!target.empty()) {
        std::error_code ec;
        const fs::path parent = fs::path(target).parent_path();
        // Only the given-folder mode makes missing folders; errors are ignored and end as a failed
        // open.
        if (file.exportMode == kExportGivenFolder) fs::create_directories(parent, ec);
        // Taken before writing, so only files this run brought into being are recorded.
        const bool existed = Exists(target);
        // A link at the target could lead anywhere: such a name is left alone.
        const bool inside = file.exportMode != kExportTempFolder ||
                            platform::IsInsideFolder(context.tempFolder, target);
        if (inside && (!existed || file.overwrite) && !fs::is_symlink(target, ec)) {
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            if (out) {
                out.write(reinterpret_cast<const char*>(file.data.data()),
                          std::streamsize(file.data.size()));
                out.close();
                // Recorded only when writing and closing left the stream good.
                if (!existed && out) g_created.push_back(RCreated{&file, target});
            }
        }
    }
    // Runs even when there was no target or the write failed.
    if (file.freeAfterExport) {
        file.stored = false;
        file.data.clear();
        file.data.shrink_to_fit();
    }
}

void DataFiles_ExportAll(std::vector<CDataFile>& files, const RDataFileContext& context) {
    for (CDataFile& f : files) DataFile_Export(f, context);
}

void DataFile_Remove(const CDataFile& file, const RDataFileContext& context) {
    if (!file.removeAtGameEnd) return;
    if (context.secureMode && HasFolderPart(file.fileName)) return;
    if (context.secureMode && file.exportMode == kExportGivenFolder) return;
    // Each record of this file object is deleted from disk and dropped, whatever the remove error.
    std::erase_if(g_created, [&](const RCreated& c) {
        if (c.file != &file) return false;
        std::error_code ec;
        fs::remove(c.path, ec);
        return true;
    });
}

void DataFiles_RemoveAll(const std::vector<CDataFile>& files, const RDataFileContext& context) {
    for (const CDataFile& f : files) DataFile_Remove(f, context);
}

void DataFiles_ForgetCreated() {
    g_created.clear();
}

} // namespace quarrow
