/*
 * Writes the stored bytes of included files to host paths chosen by their export mode, and at game
 * end deletes the copies this run created. DataFile_Target turns a file's mode and name into a
 * host path. DataFile_Export applies the secure-mode refusals, writes the bytes and records each
 * newly created path in System().files.createdFiles. DataFile_Remove finds those records again and
 * deletes their paths. The records hold the CDataFile's address, so removal matches only the very
 * object that was exported, and nothing is removed unless an export created it first.
 */
#include "system/DataNew_Main.h"

#include "data/Game_Path.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_File.h"
#include "platform/Support_File.h"
#include "system/System_State.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace quarrow {

namespace {

// Uses lstat, which does not follow links, so a dangling link at the target still counts as
// existing.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string DataFile_Target(const CDataFile& file, const RDataFileContext& context) {
    std::optional<std::string> target;
    // Stored names are Windows-1252 and are joined to host paths as UTF-8.
    const std::string name = Windows1252ToUtf8(file.fileName);
    switch (file.exportMode) {
    case kExportTempFolder:
        target = platform::JoinInside(context.tempFolder, name);
        break;
    case kExportGameFolder:
        target = platform::JoinInside(platform::CurrentDirectory(), name);
        break;
    case kExportGivenFolder:
        if (std::optional<std::string> folder = GameHostPath(file.exportFolder))
            target = platform::JoinInside(*folder, name);
        break;
    default:
        break;
    }
    // Each of these gives the empty string: a mode other than the three above, a folder
    // GameHostPath cannot resolve, or a name JoinInside rejects.
    return target ? *target : std::string();
}

void DataFile_Export(CDataFile& file, const RDataFileContext& context) {
    // Returning here also skips the free-after-export step, so the data stays in memory.
    if (!file.stored || file.exportMode == kExportNone) return;
    auto report = [&](const std::string& m) {
        if (context.report) context.report(m);
    };
    if (context.secureMode && platform::HasFolderPart(file.fileName)) {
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
        if (file.exportMode == kExportGivenFolder) fs::create_directories(parent, ec);
        // Taken before writing, so a file that was already there is never recorded and therefore
        // never removed, even after it is overwritten.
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
                // Recorded only for a new file whose stream is still good after close, so a failed
                // write leaves no record.
                if (!existed && out) System().files.createdFiles.push_back({&file, target});
            }
        }
    }
    // Runs even when the target was empty or the write was refused or failed.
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
    if (context.secureMode && platform::HasFolderPart(file.fileName)) return;
    if (context.secureMode && file.exportMode == kExportGivenFolder) return;
    // Drops every record of this file whether or not the delete worked, because errors from remove
    // are only caught in ec.
    std::erase_if(System().files.createdFiles, [&](const RFileState::RCreatedFile& c) {
        if (c.file != &file) return false;
        std::error_code ec;
        fs::remove(c.path, ec);
        return true;
    });
}

void DataFiles_RemoveAll(const std::vector<CDataFile>& files, const RDataFileContext& context) {
    for (const CDataFile& f : files) DataFile_Remove(f, context);
}

} // namespace quarrow
