// Included files at run time: exported at preparation (and by the file functions), removed at
// the end of the game. Only files this run created are ever removed: a file that was there
// before the game started, even one the export overwrote, stays. Which files the run created
// is kept by the current CSystem.
#pragma once

#include "data/DataNew_Class.h"

#include <functional>
#include <string>
#include <vector>

namespace quarrow {

struct RDataFileContext {
    std::string tempFolder; // host path of the temporary folder
    bool secureMode = false;
    // Reports a refusal of secure mode (not fatal).
    std::function<void(const std::string& message)> report;
};

// Exports one file as its mode says; free after export drops the data afterwards. Names that
// would leave their target folder and folders that name no place on this system are not
// written. Write failures are ignored.
void DataFile_Export(CDataFile& file, const RDataFileContext& context);
void DataFiles_ExportAll(std::vector<CDataFile>& files, const RDataFileContext& context);
// Deletes the file's exported copy when it is marked for removal at game end and this run
// created it.
void DataFile_Remove(const CDataFile& file, const RDataFileContext& context);
void DataFiles_RemoveAll(const std::vector<CDataFile>& files, const RDataFileContext& context);

// The host path an included file exports to; empty when it has none or it would leave its
// folder. Mode 3 folders are game paths: relative ones count from the working directory,
// "Z:" is the root of the file system and other drives do not exist here.
std::string DataFile_Target(const CDataFile& file, const RDataFileContext& context);

} // namespace quarrow
